#pragma once
// Where failures go that nobody above could catch: a timer callback, a listener, a started task.
// Nothing may escape into Qt's event loop; everything lands here instead.

#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace kavro {

// `where` names the kind of entry point ("timer", "task", ...); it is a string literal.
using UnhandledReporter = std::function<void(std::exception_ptr error, const char* where)>;

// Never throws. The default reporter logs a critical message.
void reportUnhandled(std::exception_ptr error, const char* where) noexcept;

// Installs a reporter (the crash reporter, a test) and returns the previous one.
UnhandledReporter setUnhandledReporter(UnhandledReporter reporter);

// The exception's own text, or a fixed phrase for anything that is not a std::exception.
QString describeException(std::exception_ptr error);

// Runs a callback from inside Qt's event delivery (nothing it throws may reach it); an empty one is
// skipped.
template <class... Args, class... Given>
void callReported(const std::function<void(Args...)>& fn, const char* where, Given&&... args) {
  if (!fn) return;
  try {
    fn(std::forward<Given>(args)...);
  } catch (...) {
    reportUnhandled(std::current_exception(), where);
  }
}

}  // namespace kavro
