#pragma once
// The base of every leaf control that scales, fades or rotates (buttons, chips, rows, tabs, keys):
// one widget that paints itself, with the transform applied about its centre in paintEvent, and a
// pressable behaviour that springs it down to its pressed scale while a finger is down and back on
// release (the spring the design system gives it).

#include <QWidget>

#include <functional>

#include "toolkit/pointer.h"
#include "toolkit/simulation.h"

namespace kavro {

class AnimationController;

class PaintedControl : public QWidget {
 public:
  explicit PaintedControl(QWidget* parent = nullptr);

  // The action of a tap and of a long press; with neither the control only shows the press.
  void setOnTap(std::function<void()> fn);
  void setOnLongPress(std::function<void()> fn);
  // 1 keeps the control still when pressed. Under reduced motion it never shrinks.
  void setPressedScale(qreal scale) { pressedScale_ = scale; }
  qreal pressedScale() const { return pressedScale_; }
  void setPressSpring(const SpringDescription& spring) { pressSpring_ = spring; }

  // The transform painted now. A spring or a fade sets these from outside on every frame.
  void setScale(qreal scale);
  qreal scale() const { return scale_; }
  void setOpacity(qreal opacity);
  qreal opacity() const { return opacity_; }
  void setRotation(qreal degrees);
  qreal rotation() const { return rotation_; }

  Pressable& pressable() { return *pressable_; }

 protected:
  // Paints the control in its own, untransformed coordinates.
  virtual void paintContent(QPainter& painter) = 0;
  // Called when a press starts (true) and ends (false); the default springs the scale, from its
  // current value and velocity, so a release mid-way turns around without a jump.
  virtual void pressChanged(bool down);

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool claimsPresses() const;

  Pressable* pressable_;
  AnimationController* press_;
  std::function<void()> onTap_;
  std::function<void()> onLongPress_;
  qreal pressedScale_ = 0.97;
  SpringDescription pressSpring_;
  qreal scale_ = 1.0;
  qreal opacity_ = 1.0;
  qreal rotation_ = 0.0;
};

}  // namespace kavro
