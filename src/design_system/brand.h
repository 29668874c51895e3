#pragma once

#include <QColor>

namespace kavro {

struct KavroBrandColors {
  // The colour of the small dot orbiting the animated brand mark drawn in `color`: light teal on a
  // light mark, deep teal on a dark one.
  static QColor satelliteFor(const QColor& color);
};

// WCAG relative luminance of an sRGB colour, 0 (black) to 1 (white).
double relativeLuminance(const QColor& color);

}  // namespace kavro
