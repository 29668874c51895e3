/*
 * Weighs linearised colour channels into a luminance and picks one of two fixed teals by it.
 */
#include "design_system/brand.h"

#include <cmath>

namespace kavro {

namespace {
double linear(double channel) {
  return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}
}  // namespace

double relativeLuminance(const QColor& color) {
  const QColor rgb = color.toRgb();
  return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

QColor KavroBrandColors::satelliteFor(const QColor& color) {
  // Luminance is not channel value: a grey with channels at 0.5 gives about 0.21 and counts as
  // dark.
  return QColor::fromRgba(relativeLuminance(color) > 0.5 ? 0xFF2AA7B8 : 0xFF0D6273);
}

}  // namespace kavro
