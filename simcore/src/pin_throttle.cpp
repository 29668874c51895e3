#include "simcore/pin_throttle.h"

#include <algorithm>

namespace simcore {

quint32 PinThrottle::waitSeconds(qint64 nowMs) const {
  if (blockedUntilMs_ <= nowMs) return 0;
  return quint32((blockedUntilMs_ - nowMs + 999) / 1000);
}

quint32 PinThrottle::recordFailure(qint64 nowMs) {
  ++failures_;
  const int over = failures_ - rule_.freeAttempts;  // 0 for the first wrong PIN that waits
  if (over < 0) return 0;
  qint64 wait = rule_.firstWaitSeconds;
  for (int i = 0; i < over && wait < rule_.maxWaitSeconds; ++i) wait *= 2;
  wait = std::min<qint64>(wait, rule_.maxWaitSeconds);
  blockedUntilMs_ = nowMs + wait * 1000;
  return quint32(wait);
}

void PinThrottle::recordSuccess() {
  failures_ = 0;
  blockedUntilMs_ = 0;
}

}  // namespace simcore
