/*
 * Hands failures to one process-wide reporter, which logs until setUnhandledReporter swaps it.
 * softAssert and the library overload both go through the two-argument reportUnhandled, which
 * drops the endings that are no failure and contains whatever the reporter throws.
 */
#include "toolkit/failure.h"

#include <QByteArray>
#include <QtGlobal>

#include <string>
#include <utility>

namespace kavro {
namespace {

void logUnhandled(std::exception_ptr error, const char* where) {
  qCritical("unhandled failure in %s: %s", where, qPrintable(describeException(error)));
}

UnhandledReporter& reporter() {
  // Built on first use, so it is ready even for a report made during static initialisation.
  static UnhandledReporter current = logUnhandled;
  return current;
}

bool& quitting() {
  static bool value = false;
  return value;
}

// Rethrowing is how the type behind an exception_ptr is found out. An abandoned completer is
// excused only while quitting; before that it is reported.
bool isOwnerGone(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const OwnerGone&) {
    return true;
  } catch (const CompleterAbandoned&) {
    return quitting();
  } catch (...) {
    return false;
  }
}

}  // namespace

// A null error is not filtered out: it reaches the reporter, and describeException has a phrase
// for it.
void reportUnhandled(std::exception_ptr error, const char* where) noexcept {
  // A coroutine ended because its owner went: nothing failed.
  if (error && isOwnerGone(error)) return;
  try {
    if (reporter()) reporter()(error, where);
  } catch (...) {
    // A failing reporter must not take the event loop down with it.
    qCritical("unhandled failure in %s: reporter failed", where);
  }
}

void reportUnhandled(std::exception_ptr error, const char* library, const char* context) noexcept {
  try {
    // Kept for the call only: reporters copy what they keep.
    const QByteArray where = QByteArray(library) + ": " + context;
    reportUnhandled(error, where.constData());
  } catch (...) {
    // Building the joined text can run out of memory; `context` alone needs no allocation here.
    reportUnhandled(error, context);
  }
}

bool softAssert(bool condition, const char* what, std::source_location where) noexcept {
  if (condition) return true;
  try {
    const std::string text = std::string(what) + " at " + where.file_name() + ':' + std::to_string(where.line());
    reportUnhandled(std::make_exception_ptr(InvariantBroken(text)), "invariant");
  } catch (...) {
    // Reached when the message or its exception could not be built, so only the bare text is
    // logged.
    qCritical("invariant: %s", what);
  }
  return false;
}

void noteQuitting(bool value) {
  quitting() = value;
}

UnhandledReporter setUnhandledReporter(UnhandledReporter next) {
  // The previous reporter is moved out to the caller, who can install it again later.
  return std::exchange(reporter(), std::move(next));
}

QString describeException(std::exception_ptr error) {
  if (!error) return QStringLiteral("no exception");
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown exception");
  }
}

}  // namespace kavro
