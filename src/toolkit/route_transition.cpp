/*
 * Moves a value between 0 and 1 on the clock's frames and reports its changes and the status. A
 * run either settles at once or asks for a frame, and each tick asks for the next until settle
 * ends the run. One frame is pending at most, and a new run or setValue cancels it first.
 */
#include "toolkit/route_transition.h"

#include <algorithm>
#include <cmath>

namespace kavro {

RouteTransition::RouteTransition(Millis forward, Millis reverse, QObject* parent)
    : QObject(parent), forward_(forward), reverse_(reverse) {}

void RouteTransition::forward(bool instant) { run(1.0, forward_, Status::forward, Status::completed, instant); }

void RouteTransition::reverse(bool instant) { run(0.0, reverse_, Status::reverse, Status::dismissed, instant); }

void RouteTransition::setValue(double value) {
  frame_.cancel();
  settle(std::clamp(value, 0.0, 1.0), value >= 1.0 ? Status::completed : Status::dismissed);
}

void RouteTransition::run(double target, Millis duration, Status running, Status done, bool instant) {
  frame_.cancel();
  // Only what is left of the way takes time, so a turn-around mid-way runs at the same speed.
  const auto remaining = Millis(std::llround(std::abs(target - value_) * duration.count()));
  if (instant || remaining.count() <= 0) {
    settle(target, done);
    return;
  }
  from_ = value_;
  target_ = target;
  span_ = remaining;
  done_ = done;
  start_ = clock().now();
  if (status_ != running) {
    status_ = running;
    Q_EMIT statusChanged(status_);
  }
  frame_ = clock().nextFrame([this](Millis t) { tick(t); });
}

void RouteTransition::tick(Millis frameTime) {
  const double progress = std::clamp(double((frameTime - start_).count()) / double(span_.count()), 0.0, 1.0);
  if (progress >= 1.0) {
    settle(target_, done_);
    return;
  }
  value_ = from_ + (target_ - from_) * progress;
  // Asked for before the signal, so a slot that calls setValue, forward or reverse cancels this
  // frame instead of having its own replaced.
  frame_ = clock().nextFrame([this](Millis t) { tick(t); });
  Q_EMIT valueChanged(value_);
}

void RouteTransition::settle(double target, Status done) {
  const bool moved = value_ != target;
  value_ = target;
  if (moved) Q_EMIT valueChanged(value_);
  if (status_ != done) {
    status_ = done;
    Q_EMIT statusChanged(status_);
  }
}

}  // namespace kavro
