/*
 * Moves a value over time by sampling a simulation on clock frames. Timed, repeating and spring
 * runs all go through start(), which replaces the current run and asks for a frame; onFrame() then
 * publishes a value and asks for the next until the simulation is done, when finish() lands on its
 * end. Signals are emitted in the middle of these steps, and a listener may start another run or
 * delete the controller, so the order of steps around each publish matters.
 */
#include "toolkit/animation_controller.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "toolkit/media.h"

namespace kavro {
namespace {

double seconds(Millis ms) {
  return static_cast<double>(ms.count()) / 1000.0;
}

// From `begin` to `end` over `duration` seconds along `curve`.
class Interpolation final : public Simulation {
 public:
  Interpolation(double begin, double end, double duration, Curve curve)
      : begin_(begin), end_(end), duration_(duration), curve_(std::move(curve)) {}
  double x(double t) const override {
    // Tested before the division below, so a zero duration gives the end value and never divides
    // by zero.
    if (t >= duration_) return end_;
    return begin_ + (end_ - begin_) * curve_.transform(t / duration_);
  }
  double dx(double t) const override {
    constexpr double h = 1e-3;
    // The slope between two samples around t. At t = 0 the earlier sample stays at 0, so the
    // divisor is 0.001 instead of 0.002.
    return (x(t + h) - x(std::max(0.0, t - h))) / (t + h - std::max(0.0, t - h));
  }
  bool isDone(double t) const override { return t >= duration_; }
  std::optional<double> end() const override { return end_; }

 private:
  double begin_, end_, duration_;
  Curve curve_;
};

// Never ends, and starts at the phase that matches the initial value, so the motion does not jump.
// From 0 to 1 with period 2 and initial 0.25, initialT_ is 0.5 and x(0) is 0.25. At t = 2 the
// total is 2.5, or 1.25 cycles: with reverse this odd cycle runs backward and gives 0.75, without
// it 0.25.
class Repeating final : public Simulation {
 public:
  Repeating(double initial, double min, double max, bool reverse, double period)
      : min_(min),
        max_(max),
        reverse_(reverse),
        period_(period),
        initialT_(max == min ? 0.0 : std::clamp((initial - min) / (max - min), 0.0, 1.0) * period) {}
  double x(double t) const override {
    const double total = t + initialT_;
    const double cycles = total / period_;
    const double f = cycles - std::floor(cycles);
    const bool backward = reverse_ && (static_cast<long long>(std::floor(cycles)) % 2 == 1);
    return backward ? max_ + (min_ - max_) * f : min_ + (max_ - min_) * f;
  }
  double dx(double t) const override {
    constexpr double h = 1e-3;
    return (x(t + h) - x(t)) / h;
  }
  bool isDone(double) const override { return false; }
  std::optional<double> end() const override { return std::nullopt; }

 private:
  double min_, max_;
  bool reverse_;
  double period_, initialT_;
};

}  // namespace

AnimationController::AnimationController(Config config, QObject* parent)
    : QObject(parent),
      lower_(config.lowerBound),
      upper_(config.upperBound),
      duration_(config.duration),
      reverseDuration_(config.reverseDuration),
      value_(clamp(config.value.value_or(std::isfinite(config.lowerBound) ? config.lowerBound : 0.0))) {
  // Only a start exactly at the upper bound counts as completed; a value in between starts as
  // dismissed.
  status_ = value_ == upper_ ? AnimationStatus::completed : AnimationStatus::dismissed;
}

AnimationController::~AnimationController() = default;

void AnimationController::setMotionScope(const QWidget* scope) {
  scoped_ = true;
  scope_ = scope;
}

bool AnimationController::motionReduced() const {
  return scoped_ && kavro::motionReduced(scope_.data());
}

double AnimationController::clamp(double v) const {
  return std::clamp(v, lower_, upper_);
}

// Returns false only when a listener deleted the controller, after which the caller must not touch
// a member. An unchanged value emits nothing and returns true.
bool AnimationController::publishValue(double v) {
  if (v == value_) return true;
  value_ = v;
  QPointer<AnimationController> self(this);
  Q_EMIT valueChanged(v);
  return !self.isNull();
}

bool AnimationController::publishStatus(AnimationStatus s) {
  if (s == status_) return true;
  status_ = s;
  QPointer<AnimationController> self(this);
  Q_EMIT statusChanged(s);
  return !self.isNull();
}

void AnimationController::stop() {
  simulation_.reset();
  ticker_.cancel();
  velocity_ = 0.0;
}

void AnimationController::setValue(double v) {
  stop();
  if (!publishValue(clamp(v))) return;
  if (value_ == lower_) {
    publishStatus(AnimationStatus::dismissed);
  } else if (value_ == upper_) {
    publishStatus(AnimationStatus::completed);
  } else {
    // Between the bounds there is no resting status, so the direction of the last run decides.
    publishStatus(direction_ == Direction::forward ? AnimationStatus::forward : AnimationStatus::reverse);
  }
}

void AnimationController::forward(std::optional<double> from) {
  if (from) setValue(*from);
  animate(upper_, duration_, true, Curve(), Direction::forward);
}

void AnimationController::reverse(std::optional<double> from) {
  if (from) setValue(*from);
  animate(lower_, reverseDuration_.value_or(duration_), true, Curve(), Direction::reverse);
}

void AnimationController::animateTo(double target, std::optional<Millis> duration, Curve curve) {
  animate(target, duration.value_or(duration_), !duration, std::move(curve), Direction::forward);
}

void AnimationController::animateBack(double target, std::optional<Millis> duration, Curve curve) {
  animate(target, duration.value_or(reverseDuration_.value_or(duration_)), !duration, std::move(curve),
          Direction::reverse);
}

void AnimationController::animate(double target, Millis duration, bool scaled, Curve curve,
                                  Direction direction) {
  target = clamp(target);
  double total = seconds(duration);
  // Half-way back takes half the time; a duration given with the target is used as is.
  const double range = upper_ - lower_;
  // With bounds 0 and 1 and a duration of 200 ms, going forward from 0.25 takes 0.75 of it, 150
  // ms. A target between the bounds takes the full duration.
  if (scaled && std::isfinite(range) && range > 0.0 && (target == upper_ || target == lower_)) {
    total *= std::abs(target - value_) / range;
  }
  start(std::make_unique<Interpolation>(value_, target, total, std::move(curve)), direction);
}

void AnimationController::repeat(std::optional<double> min, std::optional<double> max, bool reverse,
                                 std::optional<Millis> period) {
  const double lo = min.value_or(lower_);
  const double hi = max.value_or(upper_);
  const double p = seconds(period.value_or(duration_));
  // The call is ignored here, before start(), so a run already under way goes on.
  if (p <= 0.0 || !std::isfinite(lo) || !std::isfinite(hi)) return;
  start(std::make_unique<Repeating>(value_, lo, hi, reverse, p), Direction::forward);
}

void AnimationController::animateWith(std::unique_ptr<Simulation> simulation) {
  start(std::move(simulation), Direction::forward);
}

void AnimationController::springTo(double target, const SpringDescription& spring) {
  // velocity_ is read before start() replaces the run, so the spring takes over the speed of the
  // motion it interrupts.
  animateWith(std::make_unique<SpringSimulation>(spring, value_, target, velocity_));
}

void AnimationController::start(std::unique_ptr<Simulation> simulation, Direction direction) {
  // stop() zeroes the velocity; it is kept and put back so that a spring begun before this run's
  // first frame still inherits it.
  const double velocity = velocity_;
  stop();
  direction_ = direction;
  simulation_ = std::move(simulation);
  velocity_ = velocity;
  startTime_ = clock().now();
  const Simulation* mine = simulation_.get();
  if (!publishStatus(direction == Direction::forward ? AnimationStatus::forward : AnimationStatus::reverse))
    return;
  if (simulation_.get() != mine) return;  // a status listener changed course
  // A run with nothing to do, such as one of zero length, ends here without waiting for a frame.
  if (motionReduced() || simulation_->isDone(0.0)) {
    if (!simulation_->end()) {
      stop();  // a repeating motion stays where it is
      return;
    }
    finish();
    return;
  }
  // A run started between frames (a tap) gets a frame at once: that frame shows a frame's worth of
  // motion, not the start already on the screen, so what a tap sets going shows in the first frame
  // after it rather than the second. A run started inside a frame keeps its time: its first frame is
  // a frame after its start.
  ticker_ = clock().nextFrame([this](Millis t) {
    // If the interval were 16 ms, a run started at 1000 with a frame at 1005 would have its start
    // moved to 989 and show 16 ms of motion instead of 5.
    if (t - startTime_ < Clock::kFrameInterval) startTime_ = t - Clock::kFrameInterval;
    onFrame(t);
  });
}

void AnimationController::onFrame(Millis frameTime) {
  const double t = seconds(frameTime - startTime_);
  // Asked on every frame, because reduced motion may be switched on during a run.
  if (motionReduced()) {
    if (simulation_->end()) {
      finish();
    } else {
      stop();
    }
    return;
  }
  if (simulation_->isDone(t)) {
    finish();
    return;
  }
  velocity_ = simulation_->dx(t);
  // The next frame is booked before the value is published. A listener that stops or restarts the
  // run can then cancel the booking, and nothing here touches the controller after a listener may
  // have deleted it.
  ticker_ = clock().nextFrame([this](Millis next) { onFrame(next); });
  publishValue(clamp(simulation_->x(t)));
}

bool AnimationController::finish() {
  // Needs a simulation that has an end, and reads it before stop() destroys the simulation. The
  // status below follows the direction, not the value: animateTo(0.3) ends completed,
  // animateBack(0.3) dismissed.
  const double end = clamp(*simulation_->end());
  stop();
  if (!publishValue(end)) return false;
  return publishStatus(direction_ == Direction::forward ? AnimationStatus::completed
                                                        : AnimationStatus::dismissed);
}

}  // namespace kavro
