/*
 * Sends haptic pulses through one device function shared by the whole process, and gives a painted
 * control the shared press spring, pressed scale and optional touch-down pulse.
 */
#include "design_system/touch.h"

#include "design_system/tokens/motion.h"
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
  // After the swap `d` holds the previous device, so a caller can keep the returned value and
  // install it again later.
  std::swap(device(), d);
  return d;
}

std::function<void()> impactThen(std::function<void()> action) {
  return [action = std::move(action)] {
    KavroHaptics::impact();
    if (action) action();
  };
}

TactileScale::TactileScale(PaintedControl* control, bool selectionHaptic, std::optional<double> pressedScale)
    : QObject(control), selectionHaptic_(selectionHaptic) {
  control->setPressSpring(SpringDescription::from(MotionSpec::press));
  control->setPressedScale(pressedScale.value_or(MotionSpec::pressScale));
  control->setOnPressDown([this] {
    // Read at each touch-down, so a call to setSelectionHaptic counts from the next press on.
    if (selectionHaptic_) KavroHaptics::selection();
  });
}

}  // namespace kavro
