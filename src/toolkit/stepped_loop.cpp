#include "toolkit/stepped_loop.h"

#include <algorithm>
#include <utility>

namespace kavro {

SteppedLoop::SteppedLoop(int steps, Millis period, std::function<void(int)> onStep, Millis beat)
    : steps_(std::max(steps, 1)),
      period_(std::max(period, Millis{1})),
      beat_(std::max(beat, Millis{0})),
      onStep_(std::move(onStep)) {}

SteppedLoop::~SteppedLoop() = default;

Millis SteppedLoop::offsetOf(qint64 index) const {
  return Millis{index * period_.count() / steps_};
}

void SteppedLoop::start() {
  if (running_ || steps_ < 2) return;
  running_ = true;
  index_ = step_;
  origin_ = clock().now() - offsetOf(index_);
  arm();
}

void SteppedLoop::stop() {
  running_ = false;
  wake_.cancel();
  frame_.cancel();
}

void SteppedLoop::arm() {
  Millis due = origin_ + offsetOf(index_ + 1);
  if (beat_.count() > 0) due = Millis{(due.count() + beat_.count() - 1) / beat_.count() * beat_.count()};
  const Millis wait = due - clock().now();
  wake_ = clock().after(wait, [this] { frame_ = clock().nextFrame([this](Millis t) { onFrame(t); }); });
}

void SteppedLoop::onFrame(Millis frameTime) {
  // A late frame shows the step of its own time, skipping the ones it missed: the last step whose
  // beginning, as `offsetOf` rounds it, is not after the frame.
  const qint64 reached = (((frameTime - origin_).count() + 1) * steps_ - 1) / period_.count();
  index_ = std::max(index_ + 1, reached);
  step_ = int(index_ % steps_);
  arm();
  onStep_(step_);
}

}  // namespace kavro
