#include "toolkit/painted_control.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "toolkit/accessible_control.h"
#include "toolkit/animation_controller.h"
#include "toolkit/keyboard_focus.h"
#include "toolkit/media.h"

namespace kavro {

PaintedControl::PaintedControl(QWidget* parent) : QWidget(parent), pressable_(new Pressable(this)) {
  pressable_->onDown = [this] { pressChanged(true); };
  pressable_->onUp = [this] {
    lifted_ = true;
    pressChanged(false);
    lifted_ = false;
  };
  pressable_->onCancel = [this] { pressChanged(false); };
  installControlAccess();
  KeyboardFocus::ensure();
}

PaintedControl::~PaintedControl() = default;

void PaintedControl::setPressSpring(const SpringDescription& spring) {
  spring_ = spring;
}

void PaintedControl::setOnTap(std::function<void()> fn) {
  onTap_ = std::move(fn);
  pressable_->onTap = onTap_;
  updateFocusPolicy();
}

bool PaintedControl::hasTap() const {
  return isEnabled() && pressable_->isEnabled() && onTap_ != nullptr;
}

bool PaintedControl::activate() {
  if (!hasTap()) return false;
  // A copy: the action may replace the control's own.
  const std::function<void()> tap = onTap_;
  tap();
  return true;
}

void PaintedControl::updateFocusPolicy() {
  // Reached by Tab, never by a tap: a tap on a key must not take the focus from the field it types in.
  const Qt::FocusPolicy policy = onTap_ ? Qt::TabFocus : Qt::NoFocus;
  if (focusPolicy() == policy || focusPolicy() == Qt::StrongFocus) return;
  if (policy == Qt::NoFocus && hasFocus()) focusNextPrevChild(true);
  setFocusPolicy(policy);
}

void PaintedControl::keyPressEvent(QKeyEvent* event) {
  const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
  if (press && !event->isAutoRepeat() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
      activate()) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

qreal PaintedControl::focusMarkRadius() const {
  return std::min<qreal>(12, height() / 2.0);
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
  releaseHeld_.cancel();
  // A finger lifted before any frame has shown the press (a click, a tap quicker than a frame) would
  // spring back from where nothing has moved and the tap would show nothing: the press goes on for
  // the shortest press a finger makes, then turns around from where it has got to. The tap itself
  // has run already.
  if (!down && lifted_ && press_ && press_->isAnimating() && press_->value() == scaleAtPress_ &&
      pressedScale_ != scaleAtPress_) {
    const Millis left = kShortestPress - (clock().now() - pressedAt_);
    if (left > Millis{0}) {
      releaseHeld_ = clock().after(left, [this] { springTo(1.0); });
      return;
    }
  }
  // Under reduced motion a touch-down does not shrink it; the release still springs to 1 (where it
  // already is, unless the setting changed while the finger was down).
  const double target = down && !motionReduced(this) ? pressedScale_ : 1.0;
  if (down) pressedAt_ = clock().now(), scaleAtPress_ = press_ ? press_->value() : scale_;
  springTo(target);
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
  if (hasFocus() && KeyboardFocus::marksShown()) {
    // Two rings, the highlight outside and its text colour inside, so the mark shows on any fill.
    const qreal r = focusMarkRadius();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 3));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), r, r);
    painter.setPen(QPen(palette().color(QPalette::HighlightedText), 1.5));
    painter.drawRoundedRect(QRectF(rect()).adjusted(3.75, 3.75, -3.75, -3.75), std::max<qreal>(0, r - 2.25),
                            std::max<qreal>(0, r - 2.25));
  }
}

}  // namespace kavro
