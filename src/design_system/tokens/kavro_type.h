#pragma once

#include "toolkit/text_style.h"

namespace kavro {

// The 19 text styles, built on first use. Sans styles cover Latin and Arabic; mono styles are for
// figures (the mono face's digits are all one width, so columns of figures line up).
struct KavroType {
  static const KavroTextStyle& display();
  static const KavroTextStyle& h1();
  static const KavroTextStyle& h2();
  static const KavroTextStyle& h3();
  static const KavroTextStyle& title();
  static const KavroTextStyle& body();
  static const KavroTextStyle& bodySm();
  static const KavroTextStyle& label();
  static const KavroTextStyle& labelSm();
  static const KavroTextStyle& button();
  static const KavroTextStyle& buttonSm();
  static const KavroTextStyle& num();
  static const KavroTextStyle& numMd();
  static const KavroTextStyle& numLg();
  static const KavroTextStyle& numXl();
  static const KavroTextStyle& money();
  static const KavroTextStyle& moneyMd();
  static const KavroTextStyle& moneyLg();
  static const KavroTextStyle& moneyDisplay();
};

// A copy of a text style with some measures changed (the font follows).
struct StyleChange {
  std::optional<qreal> size = std::nullopt;
  std::optional<QFont::Weight> weight = std::nullopt;
  std::optional<qreal> height = std::nullopt;
  std::optional<qreal> letterSpacing = std::nullopt;
};
KavroTextStyle styleWith(const KavroTextStyle& base, const StyleChange& change);

}  // namespace kavro
