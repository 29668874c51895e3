#pragma once
// A soft, blurred shape (a glow or a shadow): a rounded rectangle or an oval filled in one colour and
// blurred, drawn from an image kept by size, shape, colour and blur, so an animation that draws the
// same glow on every frame blurs it once.

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

namespace kavro {

struct SoftShape {
  QSizeF size;        // of the shape before blurring, in logical pixels
  bool oval = false;  // an oval in the size, else a rectangle with rounded corners
  qreal radius = 0;   // the corners' radius
  QColor color;
  qreal sigma = 0;    // the blur's standard deviation, in logical pixels
  bool operator==(const SoftShape&) const = default;
};

// How far the blur reaches beyond the shape's edge.
qreal softReach(qreal sigma);

// The blurred shape, `softReach` larger on every side, at `devicePixelRatio`; cached.
QImage softShapeImage(const SoftShape& shape, qreal devicePixelRatio);

// Draws the shape with its top-left corner at `shapeRect`'s and stretched to its size (a glow that grows
// reuses one image).
void paintSoftShape(QPainter& painter, const QRectF& shapeRect, const SoftShape& shape);

// How many images were blurred so far (tests: the cache keeps them).
quint64 softShapeBlurCount();

}  // namespace kavro
