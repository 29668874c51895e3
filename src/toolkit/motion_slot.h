#pragma once

#include <QPointer>

class QWidget;

namespace kavro {

class MotionEffect;

// The motion effect of a widget that moves now and then (a bell's swing, a nudge's pop): set on the
// widget by its first motion and taken off at rest. Qt paints a widget under a graphics effect, even a
// disabled one, from the window down at every repaint of anything inside it, so a looping piece held
// by a resting wrapper (a badge's halo) would repaint the whole window's path to it at every step.
class MotionSlot {
 public:
  explicit MotionSlot(QWidget* widget) : widget_(widget) {}
  // The widget's effect, set on it when it has none.
  MotionEffect& effect();
  // Back to rest: the area the moved picture covered is repainted and the effect taken off.
  void rest();
  bool moving() const { return !effect_.isNull(); }

 private:
  QWidget* widget_;
  QPointer<MotionEffect> effect_;
};

}  // namespace kavro
