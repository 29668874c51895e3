#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>

class QImage;
class QPainter;

namespace kavro {

// Elevation levels; the system casts a shadow only from `raised` (toasts, sheet cards, modals and the
// floating cards of the features).
enum class KavroElevation { flat, low, raised };

struct BoxShadow {
  QColor color;
  QPointF offset;
  qreal blurRadius = 0;
  qreal spread = 0;

  bool operator==(const BoxShadow&) const = default;

  // The standard deviation of the Gaussian that a blur radius stands for.
  qreal sigma() const;
};

struct KavroElevationX {
  static QList<BoxShadow> shadows(KavroElevation level, bool dark);
};

// Paints `shadow` under a rounded box (the box itself is not drawn). The blurred image is made once per
// colour, corner radius and blur and then stretched as nine slices, so a shadow costs nine image draws;
// a box too small for the slices to meet exactly gets an exact image of its own size.
void paintBoxShadow(QPainter& painter, const QRectF& box, qreal cornerRadius, const BoxShadow& shadow);

}  // namespace kavro
