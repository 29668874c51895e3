#pragma once
// The press feel shared by every tappable control: the haptic pulses and the spring that shrinks a
// painted control while a finger is down.

#include <QObject>

#include <functional>
#include <optional>

namespace kavro {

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

// The press feel of a painted control: the press spring of the motion tokens, the pressed scale
// (the shared press scale unless given; the control's setPressedScale changes it later) and,
// optionally, the selection pulse at every touch-down. The control runs the spring itself
// (PaintedControl::pressChanged). Owned by the control.
class TactileScale : public QObject {
 public:
  explicit TactileScale(PaintedControl* control, bool selectionHaptic = false,
                        std::optional<double> pressedScale = std::nullopt);

  void setSelectionHaptic(bool on) { selectionHaptic_ = on; }

 private:
  bool selectionHaptic_;
};

}  // namespace kavro
