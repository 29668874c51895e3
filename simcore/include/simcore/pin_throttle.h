#pragma once
// Wrong PINs in a row: the `freeAttempts`-th wrong PIN starts a wait, and each further one a wait twice
// as long, up to the longest. A right PIN clears the count.

#include <QtGlobal>

#include "simcore/demo_data.h"
#include "simcore/export.h"

namespace simcore {

class SIMCORE_EXPORT PinThrottle {
 public:
  explicit PinThrottle(ThrottleRule rule) : rule_(rule) {}

  // Whole seconds before another PIN may be tried (rounded up), 0 when it may be tried now.
  quint32 waitSeconds(qint64 nowMs) const;
  // Counts a wrong PIN; returns the wait it starts (0 while attempts are still free).
  quint32 recordFailure(qint64 nowMs);
  void recordSuccess();

 private:
  ThrottleRule rule_;
  int failures_ = 0;
  qint64 blockedUntilMs_ = 0;
};

}  // namespace simcore
