#include "toolkit/painted_control.h"

#include <QMouseEvent>
#include <QPainter>

#include "toolkit/animation_controller.h"
#include "toolkit/media.h"

namespace kavro {

PaintedControl::PaintedControl(QWidget* parent) : QWidget(parent), pressable_(new Pressable(this)) {
  pressable_->onDown = [this] { pressChanged(true); };
  pressable_->onUp = [this] { pressChanged(false); };
  pressable_->onCancel = [this] { pressChanged(false); };
}

PaintedControl::~PaintedControl() = default;

void PaintedControl::setPressSpring(const SpringDescription& spring) {
  spring_ = spring;
}

void PaintedControl::setOnTap(std::function<void()> fn) {
  onTap_ = std::move(fn);
  pressable_->onTap = onTap_;
}

void PaintedControl::setOnLongPress(std::function<void()> fn) {
  onLongPress_ = std::move(fn);
  pressable_->onLongPress = onLongPress_;
}

void PaintedControl::setScale(qreal scale) {
  if (scale_ == scale) return;
  scale_ = scale;
  update();
}

void PaintedControl::setOuterScale(qreal scale) {
  if (outerScale_ == scale) return;
  outerScale_ = scale;
  update();
}

void PaintedControl::setOpacity(qreal opacity) {
  if (opacity_ == opacity) return;
  opacity_ = opacity;
  update();
}

void PaintedControl::setRotation(qreal degrees) {
  if (rotation_ == degrees) return;
  rotation_ = degrees;
  update();
}

void PaintedControl::pressChanged(bool down) {
  if (down && onPressDown_) onPressDown_();
  // Under reduced motion a touch-down does not shrink it; the release still springs to 1 (where it
  // already is, unless the setting changed while the finger was down).
  springTo(down && !motionReduced(this) ? pressedScale_ : 1.0);
}

void PaintedControl::springTo(double target) {
  if (!spring_) return;
  if (!press_) {
    if (target == scale_) return;  // nothing to move: no controller for a control never pressed
    // Unbounded: the spring may overshoot below the pressed scale and above 1.
    press_ = new AnimationController(AnimationController::unbounded(scale_), this);
    connect(press_, &AnimationController::valueChanged, this, &PaintedControl::setScale);
  }
  if (press_->value() == target && !press_->isAnimating()) return;
  press_->springTo(target, *spring_);
}

bool PaintedControl::claimsPresses() const {
  return isEnabled() && (onTap_ || onLongPress_);
}

void PaintedControl::mousePressEvent(QMouseEvent* event) {
  // A control with an action keeps the press (and so receives its release); one without lets it
  // travel on to the parents.
  event->setAccepted(claimsPresses() && event->button() == Qt::LeftButton);
}

void PaintedControl::mouseReleaseEvent(QMouseEvent* event) {
  event->setAccepted(claimsPresses());
}

void PaintedControl::paintEvent(QPaintEvent*) {
  if (opacity_ <= 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(opacity_);
  const qreal scale = scale_ * outerScale_;
  if (scale != 1.0 || rotation_ != 0.0) {
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.rotate(rotation_);
    painter.scale(scale, scale);
    painter.translate(-centre);
  }
  paintContent(painter);
}

}  // namespace kavro
