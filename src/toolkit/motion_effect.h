#pragma once
// Moves, scales, rotates or fades a live widget with its children as one picture, and may paint beneath
// it, all beyond the widget's own bounds (only its parent clips). A wrapper that pops or swings what it
// holds sets this on itself through a MotionSlot; the wrapped widgets keep their input and state. At
// rest the effect is taken off and the widget paints as usual.

#include <QGraphicsEffect>
#include <QMarginsF>
#include <QTransform>

#include <functional>

#include "toolkit/motion_slot.h"

namespace kavro {

class MotionEffect : public QGraphicsEffect {
 public:
  // Paints beneath the widget in its own coordinates; `box` is the widget's rectangle.
  using Underlay = std::function<void(QPainter& painter, const QRectF& box)>;

  explicit MotionEffect(QObject* parent = nullptr);

  // `transform` maps the widget's own coordinates (its rectangle at rest) to where it is painted.
  void setMotion(const QTransform& transform, qreal opacity = 1.0);
  // `reach`: how far the underlay may paint beyond the widget's rectangle.
  void setUnderlay(Underlay underlay, const QMarginsF& reach);
  // Back to rest: no transform, no underlay; the widget paints itself.
  void rest();

  const QTransform& transform() const { return transform_; }
  qreal opacity() const { return opacity_; }

  QRectF boundingRectFor(const QRectF& rect) const override;

 protected:
  void draw(QPainter* painter) override;

 private:
  void changed();

  QTransform transform_;
  qreal opacity_ = 1.0;
  Underlay underlay_;
  QMarginsF reach_;
};

// A transform about `pivot`: `scale`, then `degrees` of clockwise rotation, then a move by `offset`.
QTransform transformAbout(const QPointF& pivot, qreal scale, qreal degrees = 0, const QPointF& offset = {});

}  // namespace kavro
