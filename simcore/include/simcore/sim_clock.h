#pragma once
// simcore's time: the system clock, or a manual clock that tests set and move (thread safe, since
// asynchronous operations read it on the worker thread).

#include <QDateTime>

#include <chrono>

#include "simcore/export.h"

namespace simcore {

class SIMCORE_EXPORT SimClock {
 public:
  // Wall time now, UTC, with milliseconds.
  static QDateTime now();
  // Milliseconds since the epoch; every wait (PIN throttling) is measured on it.
  static qint64 nowMs();

  // Tests: freeze time at `start` (UTC); afterwards only advance() moves it.
  static void useManual(const QDateTime& start);
  static void advance(std::chrono::milliseconds by);
  // Back to the system clock.
  static void useSystem();
};

}  // namespace simcore
