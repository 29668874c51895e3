/*
 * Holds the light and dark palettes and the arithmetic that derives other colours from them. Each
 * palette is built once and handed out by reference, and a table of member pointers lets a blend
 * walk the colour roles without naming them. Tones resolve to a pair of colours taken from
 * whichever palette the caller passes in, so the same tone follows the theme, even halfway through
 * a blend.
 */
#include "design_system/tokens/kavro_colors.h"

#include "records/catalog_rules.h"

#include <algorithm>

#include <QString>

#include <cmath>

namespace kavro {

namespace {

// The top byte is alpha, and fromRgba keeps it where QColor's own QRgb constructor would force the
// colour opaque. A literal written without its leading FF would therefore come out fully
// transparent.
QColor argb(QRgb value) {
  return QColor::fromRgba(value);
}

// Rounds to the nearest step and clamps, so a `t` outside 0 to 1 extrapolates but stays a valid
// channel. From 13 to 211, t = 0.5 gives 112, while t = 1.3 reaches 270 and is cut to 255.
int lerpChannel(int a, int b, double t) {
  return std::clamp(static_cast<int>(std::lround(a + (b - a) * t)), 0, 255);
}

}  // namespace

// Built on the first call and alive until the program ends, so callers may keep the reference.
// Designated initialisers must follow the order in which the fields are declared.
const KavroColors& KavroColors::light() {
  static const KavroColors colors{
      .canvas = argb(0xFFF1F3F3),
      .surface = argb(0xFFFFFFFF),
      .surfaceSunken = argb(0xFFE4E9EA),
      .surfaceRaised = argb(0xFFFFFFFF),
      .line = argb(0xFFD3DADB),
      .hairline = argb(0xFFE6EBEC),
      .text = argb(0xFF101820),
      .textSecondary = argb(0xFF4F5F66),
      .textMuted = argb(0xFF7A8890),
      .onInk = argb(0xFFFFFFFF),
      .ink = argb(0xFF0D1A1E),
      .inkMid = argb(0xFF1E353B),
      .inkSoft = argb(0xFFDDE4E6),
      .slate = argb(0xFF1E353B),
      .slateSoft = argb(0xFFDDE4E6),
      .success = argb(0xFF178A4C),
      .successSoft = argb(0xFFDCF2E4),
      .danger = argb(0xFFD0392C),
      .dangerSoft = argb(0xFFFBE3E0),
      .warning = argb(0xFFBF5F07),
      .warningSoft = argb(0xFFFBEBD5),
      .chrome = argb(0xFF0D1A1E),
      .chromeRaised = argb(0xFF15272C),
      .chromeActive = argb(0xFF1E353B),
      .onChrome = argb(0xFFEAF0F1),
      .onChromeMuted = argb(0xFF9DB0B6),
      .accent = argb(0xFF0F7A8A),
      .onAccent = argb(0xFFFFFFFF),
      .info = argb(0xFF2563C9),
      .infoSoft = argb(0xFFE1EBFA),
  };
  return colors;
}

// The ink pair swaps brightness here: ink turns pale and onInk dark, so code must pair the two
// rather than assume white on ink. The chrome colours stay dark in both palettes.
const KavroColors& KavroColors::dark() {
  static const KavroColors colors{
      .canvas = argb(0xFF0F1A1E),
      .surface = argb(0xFF16252A),
      .surfaceSunken = argb(0xFF213238),
      .surfaceRaised = argb(0xFF16252A),
      .line = argb(0xFF2C4048),
      .hairline = argb(0xFF243740),
      .text = argb(0xFFEEF3F4),
      .textSecondary = argb(0xFFB3C2C7),
      .textMuted = argb(0xFF7E929A),
      .onInk = argb(0xFF0D1A1E),
      .ink = argb(0xFFD3DEE1),
      .inkMid = argb(0xFFB2C3C8),
      .inkSoft = argb(0xFF26393F),
      .slate = argb(0xFFB2C3C8),
      .slateSoft = argb(0xFF26393F),
      .success = argb(0xFF3BCB7E),
      .successSoft = argb(0xFF123324),
      .danger = argb(0xFFF26B5E),
      .dangerSoft = argb(0xFF3D1C1C),
      .warning = argb(0xFFF0A23F),
      .warningSoft = argb(0xFF3A2A12),
      .chrome = argb(0xFF0A1417),
      .chromeRaised = argb(0xFF0F1D21),
      .chromeActive = argb(0xFF173036),
      .onChrome = argb(0xFFEAF0F1),
      .onChromeMuted = argb(0xFF8FA4AB),
      .accent = argb(0xFF2AA7B8),
      .onAccent = argb(0xFF06191D),
      .info = argb(0xFF6EA3F5),
      .infoSoft = argb(0xFF172F4D),
  };
  return colors;
}

// `lerp` fills its result from this list alone, so a colour missing here would be left unset in a
// blended palette. Raise the size with each new entry: too many entries fail to compile, but too
// few leave blank ones at the end whose member pointer `lerp` would follow.
const std::array<KavroColors::Role, 30>& KavroColors::roles() {
  static const std::array<Role, 30> list{{
      {"canvas", &KavroColors::canvas},
      {"surface", &KavroColors::surface},
      {"surfaceSunken", &KavroColors::surfaceSunken},
      {"surfaceRaised", &KavroColors::surfaceRaised},
      {"line", &KavroColors::line},
      {"hairline", &KavroColors::hairline},
      {"text", &KavroColors::text},
      {"textSecondary", &KavroColors::textSecondary},
      {"textMuted", &KavroColors::textMuted},
      {"onInk", &KavroColors::onInk},
      {"ink", &KavroColors::ink},
      {"inkMid", &KavroColors::inkMid},
      {"inkSoft", &KavroColors::inkSoft},
      {"slate", &KavroColors::slate},
      {"slateSoft", &KavroColors::slateSoft},
      {"success", &KavroColors::success},
      {"successSoft", &KavroColors::successSoft},
      {"danger", &KavroColors::danger},
      {"dangerSoft", &KavroColors::dangerSoft},
      {"warning", &KavroColors::warning},
      {"warningSoft", &KavroColors::warningSoft},
      {"chrome", &KavroColors::chrome},
      {"chromeRaised", &KavroColors::chromeRaised},
      {"chromeActive", &KavroColors::chromeActive},
      {"onChrome", &KavroColors::onChrome},
      {"onChromeMuted", &KavroColors::onChromeMuted},
      {"accent", &KavroColors::accent},
      {"onAccent", &KavroColors::onAccent},
      {"info", &KavroColors::info},
      {"infoSoft", &KavroColors::infoSoft},
  }};
  return list;
}

// Scales the alpha the colour already has instead of replacing it: a half-transparent colour at
// 0.5 ends at about 0.25.
QColor withOpacity(QColor color, qreal opacity) {
  color.setAlphaF(std::clamp(color.alphaF() * opacity, 0.0, 1.0));
  return color;
}

// Alpha is blended like the other channels, each on its own and not premultiplied.
QColor lerpColor(const QColor& a, const QColor& b, double t) {
  return QColor(lerpChannel(a.red(), b.red(), t), lerpChannel(a.green(), b.green(), t),
                lerpChannel(a.blue(), b.blue(), t), lerpChannel(a.alpha(), b.alpha(), t));
}

// With no other palette the result is a plain copy, whatever `t` is. Otherwise 0 gives this
// palette's colours and 1 the other's.
KavroColors KavroColors::lerp(const KavroColors* other, double t) const {
  if (!other) return *this;
  KavroColors result;
  for (const Role& role : roles())
    result.*role.member = lerpColor(this->*role.member, other->*role.member, t);
  return result;
}

ToneColors toneColors(ChipTone tone, const KavroColors& c) {
  switch (tone) {
    // Info takes the slate pair and accent the ink pair, not the palette's own info and accent
    // colours; changing those two leaves these tones as they are.
    case ChipTone::info:
      return {c.slate, c.slateSoft};
    case ChipTone::accent:
      return {c.ink, c.inkSoft};
    case ChipTone::success:
      return {c.success, c.successSoft};
    case ChipTone::warning:
      return {c.warning, c.warningSoft};
    case ChipTone::danger:
      return {c.danger, c.dangerSoft};
    case ChipTone::neutral:
      return {c.textSecondary, c.surfaceSunken};
  }
  // Reached only by a value outside the cases above. With no default label in the switch,
  // compilers can warn when a new tone is left out.
  return {c.textSecondary, c.surfaceSunken};
}

// Goes through the chip tones so that both enums share one mapping.
ToneColors toneColors(KavroTone tone, const KavroColors& c) {
  switch (tone) {
    case KavroTone::neutral:
      return toneColors(ChipTone::neutral, c);
    case KavroTone::accent:
      return toneColors(ChipTone::accent, c);
    case KavroTone::success:
      return toneColors(ChipTone::success, c);
    case KavroTone::warning:
      return toneColors(ChipTone::warning, c);
    case KavroTone::danger:
      return toneColors(ChipTone::danger, c);
  }
  return toneColors(ChipTone::neutral, c);
}

QColor hexColor(QStringView text) {
  // One reading of colour text for the whole front-end: the catalogue's.
  return argb(catalog::parseColor(text.toString()));
}

}  // namespace kavro
