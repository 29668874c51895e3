#include "simcore/sim_clock.h"

#include <atomic>

namespace simcore {

namespace {

std::atomic<bool> manual{false};
std::atomic<qint64> manualMs{0};

}  // namespace

qint64 SimClock::nowMs() {
  if (manual.load()) return manualMs.load();
  return QDateTime::currentMSecsSinceEpoch();
}

QDateTime SimClock::now() {
  return QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::UTC);
}

void SimClock::useManual(const QDateTime& start) {
  manualMs.store(start.toMSecsSinceEpoch());
  manual.store(true);
}

void SimClock::advance(std::chrono::milliseconds by) {
  manualMs.fetch_add(by.count());
}

void SimClock::useSystem() {
  manual.store(false);
}

}  // namespace simcore
