/*
 * Keeps one process-wide factor, read at the moment of each call, so styles scaled earlier keep
 * their size when it changes.
 */
#include "toolkit/text_scaler.h"

#include <QtDebug>

#include <cmath>

namespace kavro {
namespace {

qreal& current() {
  static qreal factor = 1.0;
  return factor;
}

}  // namespace

qreal TextScaler::factor() {
  return current();
}

void TextScaler::setFactor(qreal factor) {
  if (!std::isfinite(factor) || factor <= 0) {
    qWarning("text scaler: refused the factor %g", factor);
    return;
  }
  current() = factor;
}

qreal TextScaler::scale(qreal size) {
  return size * current();
}

KavroTextStyle TextScaler::apply(const KavroTextStyle& style) {
  if (current() == 1.0) return style;
  KavroTextStyle scaled = style;
  scaled.size = scale(style.size);
  // Qt takes no pixel size below 1. A size of 13 at a factor of 1.25 becomes 16.25, while the font
  // rounds to 16.
  scaled.font.setPixelSize(std::max(1, qRound(scaled.size)));
  return scaled;
}

ScopedTextScale::ScopedTextScale(qreal factor) : previous_(TextScaler::factor()) {
  TextScaler::setFactor(factor);
}

ScopedTextScale::~ScopedTextScale() {
  TextScaler::setFactor(previous_);
}

}  // namespace kavro
