/*
 * Lets a test steer the simulated world: it registers interceptions per operation with Runtime,
 * sets World's connection state and clock skew, and pushes events through Feeds. These settings
 * outlast the call that made them, so reset has to put them back between tests.
 */
#include "simcore/test_control.h"

#include <cstdlib>

#include "simcore/runtime.h"
#include "simcore/session_core.h"
#include "simcore/sim_clock.h"

namespace simcore {

void TestControl::failWith(int32_t operation, const CoreError& error) {
  kavro::WireWriter w = kavro::WireWriter::onHeap(32);
  error.encode(w);
  const kavro::WireWriter::Finished bytes = w.finish();
  QByteArray payload(reinterpret_cast<const char*>(bytes.data), bytes.length);
  // QByteArray has made its own copy by now, and the heap buffer from finish() is the caller's to
  // free.
  std::free(bytes.data);
  Runtime::instance().intercept(operation, {Runtime::Interception::Kind::Fail, payload});
}

void TestControl::panicWith(int32_t operation, const QString& message) {
  Runtime::instance().intercept(operation, {Runtime::Interception::Kind::Panic, message.toUtf8()});
}

void TestControl::delayReplies(int32_t operation) {
  Runtime::instance().intercept(operation, {Runtime::Interception::Kind::Hold, {}});
}

void TestControl::dropReplies(int32_t operation) {
  Runtime::instance().intercept(operation, {Runtime::Interception::Kind::Drop, {}});
}

int TestControl::releaseDelayed() {
  return Runtime::instance().releaseHeld();
}

void TestControl::setOffline(bool offline) {
  // Repeating the current state sends no second connectionChanged.
  if (World::offline() == offline) return;
  World::setOffline(offline);
  Feeds::instance().connectionChanged(!offline);
}

void TestControl::pushAlert(const Alert& alert) {
  Feeds::instance().alert(alert);
}

void TestControl::pushTableChange(const QStringList& areas) {
  Feeds::instance().tablesChanged(areas);
}

void TestControl::setClockSkewMinutes(qint32 minutes) {
  World::setClockSkewMinutes(minutes);
}

void TestControl::reset() {
  Runtime::instance().clearInterceptions();
  Runtime::instance().releaseHeld();
  // Set on World directly, which skips the connectionChanged call that setOffline makes.
  World::setOffline(false);
  World::setClockSkewMinutes(0);
  World::forgetCachedSessions();
  SimClock::useSystem();
}

}  // namespace simcore
