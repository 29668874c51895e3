#pragma once
// The base of every leaf control that scales, fades or rotates (buttons, chips, rows, tabs, keys):
// one widget that paints itself, with the transform applied about its centre in paintEvent, and a
// pressable behaviour that springs it down to its pressed scale while a finger is down and back on
// release.

#include <QWidget>

#include <functional>
#include <optional>

#include "toolkit/clock.h"
#include "toolkit/pointer.h"
#include "toolkit/simulation.h"
#include "toolkit/tappable.h"

namespace kavro {

class AnimationController;

class PaintedControl : public QWidget, public Tappable {
 public:
  explicit PaintedControl(QWidget* parent = nullptr);
  ~PaintedControl() override;

  // The action of a tap and of a long press; with neither the control only shows the press.
  void setOnTap(std::function<void()> fn);
  void setOnLongPress(std::function<void()> fn);
  bool hasTap() const override;
  bool activate() override;

  // The press feel: while a finger is down the control springs to `pressedScale` with `spring`, and
  // back to 1 on release or cancel. Without a spring (the default) a press does not move it. A new
  // pressed scale takes effect at the next touch-down; under reduced motion it never shrinks.
  void setPressSpring(const SpringDescription& spring);
  void setPressedScale(qreal scale) { pressedScale_ = scale; }
  qreal pressedScale() const { return pressedScale_; }
  // Heard at every touch-down, before the spring starts (a choice's selection pulse).
  void setOnPressDown(std::function<void()> fn) { onPressDown_ = std::move(fn); }
  // The press spring's controller (unbounded, so it may overshoot either way); none until the first
  // press that moves the control.
  const AnimationController* pressController() const { return press_; }

  // The transform painted now. A spring or a fade sets these from outside on every frame.
  void setScale(qreal scale);
  qreal scale() const { return scale_; }
  void setOpacity(qreal opacity);
  qreal opacity() const { return opacity_; }
  void setRotation(qreal degrees);
  qreal rotation() const { return rotation_; }
  // A second scale an owner applies on top of the press (a pulse that wraps the control); both are
  // painted about the centre.
  void setOuterScale(qreal scale);
  qreal outerScale() const { return outerScale_; }

  Pressable& pressable() { return *pressable_; }

 protected:
  // Paints the control in its own, untransformed coordinates.
  virtual void paintContent(QPainter& painter) = 0;
  // Called when a press starts (true) and ends (false). The default runs the touch-down callback and
  // springs the scale from its current value and velocity, so a release mid-way turns around without
  // a jump; an override that keeps the press feel calls it.
  virtual void pressChanged(bool down);

  // The focus mark's corner radius: a control of another shape says how round it is.
  virtual qreal focusMarkRadius() const;

  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool claimsPresses() const;
  void springTo(double target);
  void updateFocusPolicy();

  Pressable* pressable_;
  AnimationController* press_ = nullptr;
  // How long a press shows at least when the finger is lifted before its first frame.
  static constexpr Millis kShortestPress{64};

  std::optional<SpringDescription> spring_;
  Timer releaseHeld_;
  Millis pressedAt_{0};
  double scaleAtPress_ = 1.0;
  bool lifted_ = false;
  std::function<void()> onTap_;
  std::function<void()> onLongPress_;
  std::function<void()> onPressDown_;
  qreal pressedScale_ = 1.0;
  qreal scale_ = 1.0;
  qreal outerScale_ = 1.0;
  qreal opacity_ = 1.0;
  qreal rotation_ = 0.0;
};

}  // namespace kavro
