#pragma once
// The application's text scaler: one factor (1.0 unless set) by which text sizes grow. A desktop has no
// system text size, so it is one value for the whole application. Text measured for a layout decision
// and the heights that must hold such text scale with it.

#include "toolkit/text_style.h"

namespace kavro {

struct TextScaler {
  static qreal factor();
  // Factors that are not finite or not above zero are refused (the factor stays).
  static void setFactor(qreal factor);
  // `size` grown by the factor.
  static qreal scale(qreal size);
  // A copy of `style` at the scaled size (letter spacing and line height multiple stay).
  static KavroTextStyle apply(const KavroTextStyle& style);
};

// Sets the factor for its lifetime (tests); restores the previous one after.
class ScopedTextScale {
 public:
  explicit ScopedTextScale(qreal factor);
  ~ScopedTextScale();
  ScopedTextScale(const ScopedTextScale&) = delete;
  ScopedTextScale& operator=(const ScopedTextScale&) = delete;

 private:
  qreal previous_;
};

}  // namespace kavro
