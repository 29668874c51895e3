/*
 * Paints a widget as one picture, transformed and faded, over an optional underlay. Setting a
 * motion or an underlay stores it, enables the effect and refreshes its bounds; draw() then paints
 * the source pixmap through the stored values. MotionSlot creates the effect on first use, and at
 * rest resets it before detaching it.
 */
#include "toolkit/motion_effect.h"

#include <QPainter>
#include <QWidget>

namespace kavro {

MotionEffect::MotionEffect(QObject* parent) : QGraphicsEffect(parent) {
  setEnabled(false);
}

void MotionEffect::setMotion(const QTransform& transform, qreal opacity) {
  // A disabled effect passes even with equal values, since only changed() enables it.
  if (transform == transform_ && opacity == opacity_ && isEnabled()) return;
  transform_ = transform;
  opacity_ = opacity;
  changed();
}

void MotionEffect::setUnderlay(Underlay underlay, const QMarginsF& reach) {
  underlay_ = std::move(underlay);
  reach_ = reach;
  changed();
}

void MotionEffect::rest() {
  transform_ = QTransform();
  opacity_ = 1.0;
  underlay_ = nullptr;
  reach_ = {};
  setEnabled(false);
  updateBoundingRect();
  update();
}

void MotionEffect::changed() {
  setEnabled(true);
  // The area the parent repaints follows the new bounds; the old ones were repainted already.
  updateBoundingRect();
  update();
}

QRectF MotionEffect::boundingRectFor(const QRectF& rect) const {
  QRectF out = transform_.mapRect(rect);
  // The reach grows the untransformed rectangle, because the underlay does not move with the
  // picture.
  if (underlay_) out |= rect.marginsAdded(reach_);
  // A pixel of antialiasing around a rotated or scaled picture.
  return out.adjusted(-1, -1, 1, 1);
}

void MotionEffect::draw(QPainter* painter) {
  if (transform_.isIdentity() && opacity_ == 1.0 && !underlay_) {
    drawSource(painter);
    return;
  }
  QPoint offset;
  const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  // Painted before opacity and transform are set, so neither applies to it.
  if (underlay_) underlay_(*painter, sourceBoundingRect(Qt::LogicalCoordinates));
  painter->setOpacity(painter->opacity() * opacity_);
  painter->setTransform(transform_, true);
  painter->drawPixmap(offset, picture);
  painter->restore();
}

MotionEffect& MotionSlot::effect() {
  if (!effect_) {
    effect_ = new MotionEffect(widget_);
    widget_->setGraphicsEffect(effect_);
  }
  return *effect_;
}

void MotionSlot::rest() {
  if (!effect_) return;
  effect_->rest();
  // The QPointer clears with the deletion, so the next effect() call makes a new one.
  widget_->setGraphicsEffect(nullptr);  // deletes it
}

QTransform transformAbout(const QPointF& pivot, qreal scale, qreal degrees, const QPointF& offset) {
  QTransform t;
  // Points pass through these calls last to first: with pivot (10,10), scale 2 and offset (5,0),
  // (12,10) lands on (19,10).
  t.translate(pivot.x() + offset.x(), pivot.y() + offset.y());
  t.rotate(degrees);
  t.scale(scale, scale);
  t.translate(-pivot.x(), -pivot.y());
  return t;
}

}  // namespace kavro
