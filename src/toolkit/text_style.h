#pragma once

#include <QFont>

#include <optional>

namespace kavro {

// A named text style: a font with its size, weight and letter spacing, and an optional line height as
// a multiple of the size. Styles carry no colour; callers paint them with a palette role. The design
// system's type tokens fill them in.
struct KavroTextStyle {
  QFont font;
  qreal size = 0;               // logical pixels
  qreal letterSpacing = 0;      // logical pixels; the font holds it rounded to 1/64 pixel
  std::optional<qreal> height;  // unset: the font's natural line height

  // The distance between baselines of two lines in this style.
  qreal lineHeight() const;
};

}  // namespace kavro
