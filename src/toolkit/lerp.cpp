/*
 * Extends the scalar lerp to points, rectangles and colours by interpolating each component on its
 * own, with t passed on unclamped.
 */
#include "toolkit/lerp.h"

#include <algorithm>
#include <cmath>

namespace kavro {
namespace {

// Going from 200 to 250 at t = 1.2 gives 260, which is held at 255.
int lerpChannel(int a, int b, double t) {
  return std::clamp(static_cast<int>(std::lround(lerp(a, b, t))), 0, 255);
}

}  // namespace

QPointF lerp(const QPointF& a, const QPointF& b, double t) {
  return {lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t)};
}

QRectF lerp(const QRectF& a, const QRectF& b, double t) {
  return {lerp(a.topLeft(), b.topLeft(), t),
          QSizeF(lerp(a.width(), b.width(), t), lerp(a.height(), b.height(), t))};
}

QColor lerp(const QColor& a, const QColor& b, double t) {
  const QRgb x = a.rgba();
  const QRgb y = b.rgba();
  return QColor(lerpChannel(qRed(x), qRed(y), t), lerpChannel(qGreen(x), qGreen(y), t),
                lerpChannel(qBlue(x), qBlue(y), t), lerpChannel(qAlpha(x), qAlpha(y), t));
}

}  // namespace kavro
