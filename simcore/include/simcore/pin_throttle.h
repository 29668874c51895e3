#pragma once
// Wrong secrets in a row on one sign-in channel ("pin", "email"): the `freeAttempts`-th wrong one
// starts a wait, and each further one a wait twice as long, up to the longest. A right one clears
// the count. Kept in the store, so a restart or a second core instance gives no fresh guesses.

#include <QString>
#include <QtGlobal>

#include "simcore/demo_data.h"
#include "simcore/export.h"

namespace simcore {

class Store;

class SIMCORE_EXPORT PinThrottle {
 public:
  PinThrottle(Store& store, QString channel, ThrottleRule rule)
      : store_(store), channel_(std::move(channel)), rule_(rule) {}

  // Whole seconds before another attempt may be made (rounded up), 0 when it may be made now.
  quint32 waitSeconds(qint64 nowMs) const;
  // Counts a wrong secret; returns the wait it starts (0 while attempts are still free).
  quint32 recordFailure(qint64 nowMs);
  void recordSuccess();

 private:
  Store& store_;
  QString channel_;
  ThrottleRule rule_;
};

}  // namespace simcore
