#pragma once
// The press feel shared by every tappable control: the haptic pulses and the spring that shrinks a
// painted control while a finger is down.

#include <QObject>

#include <functional>

namespace kavro {

class AnimationController;
class PaintedControl;

enum class HapticPulse { selection, impact, warning };

// One platform haptic pulse per call, fire and forget. A desktop has no haptic device, so with no
// device installed the calls do nothing.
struct KavroHaptics {
  static void selection();  // the selection click: choices and toggles
  static void impact();     // a medium impact: actions
  static void warning();    // a heavy impact
  static void play(HapticPulse pulse);

  using Device = std::function<void(HapticPulse)>;
  // Installs the device that produces the pulses (a phone's vibrator, a test's recorder); returns the
  // one it replaces.
  static Device setDevice(Device device);
};

// The action of a button-like control: the medium impact pulse, then `action` (a copy).
std::function<void()> impactThen(std::function<void()> action);

// Springs a painted control's scale to its pressed scale on touch-down and back on release or cancel,
// with the press spring on an unbounded controller (so it may overshoot either way). A release while
// the press-down spring runs turns it around from the current value and velocity. The control's own
// pressed scale is read at each touch-down. Owned by the control.
class TactileScale : public QObject {
 public:
  explicit TactileScale(PaintedControl* control, bool selectionHaptic = false);
  ~TactileScale() override;

  void setSelectionHaptic(bool on) { selectionHaptic_ = on; }
  const AnimationController& controller() const { return *controller_; }

 private:
  void handleDown();
  void handleUp();
  void springTo(double target);

  PaintedControl* control_;
  bool selectionHaptic_;
  AnimationController* controller_;
};

}  // namespace kavro
