#pragma once
// A clock for tests: time stands still until advance(), which fires everything due in order,
// instantly. Microtasks queued outside a callback run at the next advance() or flush().

#include "toolkit/clock.h"

namespace kavro {

class FakeClock : public Clock {
 public:
  FakeClock();

  Millis now() const override { return now_; }
  WallTime wallNow() const override { return wallAtZero_ + now_; }
  void setWallNow(WallTime wall) { wallAtZero_ = wall - now_; }

  // Moves time forward by `by`, running every timer and frame due on the way at its own time.
  void advance(Millis by);
  // Runs queued microtasks and anything due now.
  void flush() { advance(Millis{0}); }

 protected:
  void wakeAt(Millis) override {}
  void wakeForMicrotasks() override {}

 private:
  Millis now_{0};
  WallTime wallAtZero_;
};

// A FakeClock that is the process clock for its lifetime.
class ScopedFakeClock : public FakeClock {
 private:
  ScopedClock scope_{*this};
};

}  // namespace kavro
