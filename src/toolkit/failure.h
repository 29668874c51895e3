#pragma once
// Where failures go that nobody above could catch: a timer callback, a listener, a started task.
// Nothing may escape into Qt's event loop; everything lands here instead.

#include <QString>

#include <exception>
#include <functional>
#include <source_location>
#include <stdexcept>
#include <utility>

namespace kavro {

// `where` names the kind of entry point ("timer", "task", ...); it is a string literal.
using UnhandledReporter = std::function<void(std::exception_ptr error, const char* where)>;

// Never throws. The default reporter logs a critical message.
void reportUnhandled(std::exception_ptr error, const char* where) noexcept;

// The same for a failure inside a library's own flow: the reporter hears "<library>: <context>" (both
// string literals).
void reportUnhandled(std::exception_ptr error, const char* library, const char* context) noexcept;

// From here on the application is quitting: a sheet or page torn down with it leaves its awaiters
// without a result, and that is no failure.
void noteQuitting(bool quitting = true);

// Installs a reporter (the crash reporter, a test) and returns the previous one.
UnhandledReporter setUnhandledReporter(UnhandledReporter reporter);

// The exception's own text, or a fixed phrase for anything that is not a std::exception.
QString describeException(std::exception_ptr error);

// What a broken invariant hands the reporter (never thrown): the invariant and where it broke.
class InvariantBroken : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The project's assert on a path a person walks: when `condition` is false the reporter hears
// "invariant: <what> at <file>:<line>" and false comes back, for the caller to refuse the act. Kept in
// every build (unlike Q_ASSERT), and it never stops a till.
bool softAssert(bool condition, const char* what,
                std::source_location where = std::source_location::current()) noexcept;

// Runs `fn` at an entry point from Qt's event delivery (an event handler, filter or slot that runs
// code it does not own): what it throws is reported. Returns whether it ran to its end.
template <class F>
bool runReported(const char* where, F&& fn) noexcept {
  try {
    std::forward<F>(fn)();
    return true;
  } catch (...) {
    reportUnhandled(std::current_exception(), where);
    return false;
  }
}

// Unwinds a coroutine whose owner went while it waited (the reader of a stream its owner dropped):
// nothing after its co_await runs, its locals are destroyed and the coroutines awaiting it end as
// well. Not a std::exception, so handlers of failures let it pass; reportUnhandled ignores it.
struct OwnerGone {};

// Thrown into awaiters of a Completer (toolkit/async.h) whose every copy was dropped without
// completing it; once the application is quitting, reportUnhandled ignores it.
class CompleterAbandoned : public std::logic_error {
 public:
  CompleterAbandoned() : std::logic_error("completer dropped without a result") {}
};

// Runs `fn` whose failure the caller can do without: a failure of the kind `Expected` (what the
// service says when it cannot) is handed to `onExpected` (which may log it) and ends it, any other is
// reported; an owner gone passes. Returns whether it ran to its end.
template <class Expected, class F, class OnExpected>
bool runTolerating(const char* where, F&& fn, OnExpected&& onExpected) {
  try {
    std::forward<F>(fn)();
    return true;
  } catch (const Expected& expected) {
    std::forward<OnExpected>(onExpected)(expected);
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    reportUnhandled(std::current_exception(), where);
  }
  return false;
}
// The same, ending quietly on the expected failure.
template <class Expected, class F>
bool runTolerating(const char* where, F&& fn) {
  return runTolerating<Expected>(where, std::forward<F>(fn), [](const Expected&) {});
}

// Runs a callback from inside Qt's event delivery (nothing it throws may reach it); an empty one is
// skipped.
template <class... Args, class... Given>
void callReported(const std::function<void(Args...)>& fn, const char* where, Given&&... args) {
  if (fn) runReported(where, [&] { fn(std::forward<Given>(args)...); });
}

}  // namespace kavro
