/*
 * Builds the text styles, each on its first call and then kept for the life of the program. The
 * sans and mono helpers make the base styles, and styleWith derives variants while keeping the
 * font in step with the measures stored beside it.
 */
#include "design_system/tokens/kavro_type.h"

#include "design_system/kavro_fonts.h"

namespace kavro {

namespace {

// Without letter spacing the font is left untouched and 0 is recorded; a missing height stays
// missing.
KavroTextStyle sans(int size, QFont::Weight weight, std::optional<qreal> letterSpacing = {},
                    std::optional<qreal> height = {}) {
  // Any style may be the first requested, so fonts are loaded before a face is asked for.
  KavroFonts::load();
  KavroTextStyle style{KavroFonts::sansFont(size, weight), qreal(size), letterSpacing.value_or(0), height};
  if (letterSpacing) style.font.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
  return style;
}

KavroTextStyle mono(int size, QFont::Weight weight) {
  KavroFonts::load();
  return KavroTextStyle{KavroFonts::monoFont(size, weight), qreal(size), 0, std::nullopt};
}

}  // namespace

// The local static delays building until the first call, so no QFont is made during static
// initialisation, before the application object exists.
#define KAVRO_STYLE(name, ...)                       \
  const KavroTextStyle& KavroType::name() {          \
    static const KavroTextStyle style = __VA_ARGS__; \
    return style;                                    \
  }

KAVRO_STYLE(display, sans(34, QFont::Bold, -0.5))
KAVRO_STYLE(h1, sans(28, QFont::Bold, -0.4, 1.0))
KAVRO_STYLE(h2, sans(22, QFont::Bold, -0.2, 1.1))
KAVRO_STYLE(h3, sans(18, QFont::DemiBold, std::nullopt, 1.2))
KAVRO_STYLE(title, sans(16, QFont::DemiBold))
KAVRO_STYLE(body, sans(15, QFont::Medium))
KAVRO_STYLE(bodySm, sans(13, QFont::Medium))
KAVRO_STYLE(label, sans(12, QFont::Bold))
KAVRO_STYLE(labelSm, sans(11, QFont::DemiBold))
KAVRO_STYLE(button, sans(17, QFont::Bold))
KAVRO_STYLE(buttonSm, sans(15, QFont::DemiBold))
KAVRO_STYLE(num, mono(13, QFont::DemiBold))
KAVRO_STYLE(numMd, mono(15, QFont::DemiBold))
KAVRO_STYLE(numLg, mono(16, QFont::DemiBold))
KAVRO_STYLE(numXl, mono(30, QFont::Bold))
KAVRO_STYLE(money, mono(15, QFont::Bold))
KAVRO_STYLE(moneyMd, mono(20, QFont::Bold))
KAVRO_STYLE(moneyLg, mono(22, QFont::Bold))

#undef KAVRO_STYLE

// The same style as numXl under the name that money displays use.
const KavroTextStyle& KavroType::moneyDisplay() {
  return numXl();
}

// Unset fields keep the base's values, so a change can replace a height but not clear it.
KavroTextStyle styleWith(const KavroTextStyle& base, const StyleChange& change) {
  KavroTextStyle s = base;
  if (change.size) {
    s.size = *change.size;
    // The font takes whole pixels while `size` keeps the fraction: 17.5 gives an 18 pixel font.
    s.font.setPixelSize(qRound(*change.size));
  }
  if (change.weight) s.font.setWeight(*change.weight);
  if (change.height) s.height = change.height;
  if (change.letterSpacing) {
    s.letterSpacing = *change.letterSpacing;
    s.font.setLetterSpacing(QFont::AbsoluteSpacing, *change.letterSpacing);
  }
  return s;
}

}  // namespace kavro
