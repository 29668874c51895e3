#pragma once
// Implicit animation of a value: animateTo() moves from wherever the value is now to the new target
// over the duration, so a change mid-flight carries on without a jump. Connect to controller()'s
// valueChanged to repaint; read value() in paintEvent.

#include "toolkit/animation_controller.h"
#include "toolkit/lerp.h"

namespace kavro {

template <class T>
class AnimatedValue {
 public:
  AnimatedValue(T initial, Millis duration, Curve curve = Curve())
      : from_(initial),
        to_(initial),
        curve_(std::move(curve)),
        controller_(AnimationController::Config{duration, std::nullopt, 0.0, 1.0, 1.0}) {}

  T value() const { return lerp(from_, to_, curve_.transform(controller_.value())); }
  const T& target() const { return to_; }

  void animateTo(T target) {
    if (target == to_) return;
    from_ = value();
    to_ = std::move(target);
    controller_.forward(0.0);
  }
  void jumpTo(T v) {
    from_ = to_ = std::move(v);
    controller_.setValue(1.0);
  }

  AnimationController& controller() { return controller_; }
  const AnimationController& controller() const { return controller_; }

 private:
  T from_;
  T to_;
  Curve curve_;
  AnimationController controller_;
};

}  // namespace kavro
