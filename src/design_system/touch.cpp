#include "design_system/touch.h"

#include "design_system/tokens/motion.h"
#include "toolkit/animation_controller.h"
#include "toolkit/media.h"
#include "toolkit/painted_control.h"

namespace kavro {
namespace {

KavroHaptics::Device& device() {
  static KavroHaptics::Device d;
  return d;
}

}  // namespace

void KavroHaptics::selection() {
  play(HapticPulse::selection);
}
void KavroHaptics::impact() {
  play(HapticPulse::impact);
}
void KavroHaptics::warning() {
  play(HapticPulse::warning);
}

void KavroHaptics::play(HapticPulse pulse) {
  if (device()) device()(pulse);
}

KavroHaptics::Device KavroHaptics::setDevice(Device d) {
  std::swap(device(), d);
  return d;
}

std::function<void()> impactThen(std::function<void()> action) {
  return [action = std::move(action)] {
    KavroHaptics::impact();
    if (action) action();
  };
}

TactileScale::TactileScale(PaintedControl* control, bool selectionHaptic)
    : QObject(control),
      control_(control),
      selectionHaptic_(selectionHaptic),
      controller_(new AnimationController(AnimationController::unbounded(1.0), this)) {
  control->setPressSpring(SpringDescription::from(MotionSpec::press));
  connect(controller_, &AnimationController::valueChanged, this, [this](double v) { control_->setScale(v); });
  Pressable& p = control->pressable();
  p.onDown = [this] { handleDown(); };
  p.onUp = [this] { handleUp(); };
  p.onCancel = [this] { handleUp(); };
}

TactileScale::~TactileScale() = default;

void TactileScale::handleDown() {
  if (selectionHaptic_) KavroHaptics::selection();
  if (!motionReduced(control_)) springTo(control_->pressedScale());
}

void TactileScale::handleUp() {
  springTo(1.0);
}

void TactileScale::springTo(double target) {
  if (controller_->value() == target && !controller_->isAnimating()) return;
  controller_->springTo(target, SpringDescription::from(MotionSpec::press));
}

}  // namespace kavro
