/*
 * Steps a test clock through due work, moving now() up to each due time before that work runs.
 */
#include "toolkit/fake_clock.h"

namespace kavro {

FakeClock::FakeClock()
    : wallAtZero_(std::chrono::sys_days{std::chrono::year{2026} / 1 / 5} + std::chrono::hours{9}) {}

void FakeClock::advance(Millis by) {
  const Millis target = now_ + std::max(by, Millis{0});
  runMicrotasks();
  while (const auto due = nextDue()) {
    if (*due > target) break;
    // Overdue work runs at the present time; the clock does not step back.
    if (*due > now_) now_ = *due;
    runNext();
  }
  now_ = target;
}

}  // namespace kavro
