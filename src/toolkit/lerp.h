#pragma once
// Linear interpolation of the values animations move: t = 0 gives a, t = 1 gives b, and a curve
// that overshoots may pass t outside [0, 1].

#include <QColor>
#include <QPointF>
#include <QRectF>

namespace kavro {

inline double lerp(double a, double b, double t) {
  return a + (b - a) * t;
}
QPointF lerp(const QPointF& a, const QPointF& b, double t);
QRectF lerp(const QRectF& a, const QRectF& b, double t);
// Channel by channel (alpha, red, green, blue), rounded and clamped to 0..255.
QColor lerp(const QColor& a, const QColor& b, double t);

}  // namespace kavro
