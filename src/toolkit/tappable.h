#pragma once
// A control as the keyboard and assistive technology reach it: whether a tap acts on it now, and the
// tap itself. The painted controls are such; the keys and the accessibility nodes know them by this.

namespace kavro {

class Tappable {
 public:
  virtual ~Tappable() = default;
  // Whether a tap acts now. Such a control is a Tab stop, and Return or Space presses it.
  virtual bool hasTap() const = 0;
  // Runs the tap's action as a press by keyboard or assistive technology does; false when none acts.
  virtual bool activate() = 0;
};

}  // namespace kavro
