/*
 * Holds the measure tables behind the shared controls. Specs are built once as function-local
 * statics and handed out by reference; only the glyph tile measures are returned by value. Specs
 * refer to their text styles instead of owning them, so a style altered with styleWith gets a
 * static of its own, declared before the spec that binds to it.
 */
#include "design_system/tokens/kavro_controls.h"

#include <array>

namespace kavro {

// The enumerator is the index, with no range check: rows must stay in the order regular, compact,
// dense, tool, bar. `tool` is 3 and picks the row 48 high. A new size needs a row at its own
// position and a larger array.
const KavroButtonSizeSpec& buttonSizeSpec(KavroButtonSize size) {
  static const KavroTextStyle denseLabel = styleWith(KavroType::bodySm(), {.weight = QFont::DemiBold});
  static const std::array<KavroButtonSizeSpec, 5> specs{{
      {56, 22, 12, 20, 10, KavroType::button()},
      {44, 16, 10, 18, 8, KavroType::buttonSm()},
      {36, 4, 10, 16, 4, denseLabel},
      {48, 16, 12, 20, 8, KavroType::buttonSm()},
      {60, 18, 14, 20, 10, KavroType::button()},
  }};
  return specs[size_t(size)];
}

// The key's label is numLg raised from 16 to 17 pixels; the pill takes buttonSm as it is.
const KavroChipSpec& chipSpec(bool large) {
  static const KavroChipSpec pill{44, 0, 18, 999, 18, 8, KavroType::buttonSm()};
  static const KavroTextStyle keyLabel = styleWith(KavroType::numLg(), {.size = 17});
  static const KavroChipSpec key{52, 64, 14, 12, 18, 8, keyLabel};
  return large ? key : pill;
}

const KavroTagSpec& tagSpec() {
  static const KavroTextStyle label = styleWith(KavroType::label(), {.letterSpacing = 0.3});
  static const KavroTagSpec spec{26, 10, 8, 14, 6, label};
  return spec;
}

// `dense` is tested first, so it overrides even `bar`: 36 instead of 60.
KavroGlyphTileSpec glyphTileSpec(KavroButtonSize size, bool dense) {
  if (dense) return {36, 10, 18};
  switch (size) {
    case KavroButtonSize::regular:
      return {56, 12, 22};
    case KavroButtonSize::compact:
      return {44, 10, 22};
    case KavroButtonSize::dense:
      return {36, 10, 18};
    case KavroButtonSize::tool:
      return {48, 12, 20};
    case KavroButtonSize::bar:
      return {60, 14, 18};
  }
  // Reached only by a value outside the enumerators, which gets the regular measures.
  return {56, 12, 22};
}

const KavroBannerSpec& bannerSpec() {
  static const KavroTextStyle text = styleWith(KavroType::bodySm(), {.weight = QFont::DemiBold});
  static const KavroTextStyle pill = styleWith(KavroType::label(), {.weight = QFont::Bold});
  static const KavroBannerSpec spec{14, 12, 10, 18, 10, 0.25, 0.97, text, 10, 5, 4, 14, pill};
  return spec;
}

const KavroStatusChipSpec& statusChipSpec() {
  static const KavroStatusChipSpec spec{10, 5, 14, 6, 5, 0.25, KavroType::labelSm()};
  return spec;
}

const KavroStatusPillSpec& statusPillSpec() {
  static const KavroTextStyle label = styleWith(KavroType::bodySm(), {.weight = QFont::DemiBold, .height = 1.0});
  static const KavroStatusPillSpec spec{26, 8, 10, 14, 6, label};
  return spec;
}

// The two forms differ in padding, value gap and value style (20 or 30 pixels); the label is
// shared.
const KavroStatCardSpec& statCardSpec(bool compact) {
  static const KavroTextStyle label = styleWith(KavroType::label(), {.letterSpacing = 0.8});
  static const KavroTextStyle compactValue = styleWith(KavroType::moneyMd(), {.height = 1.1});
  static const KavroTextStyle regularValue = styleWith(KavroType::numXl(), {.height = 1.1});
  static const KavroStatCardSpec compactSpec{16, 8, 16, 8, 4, label, compactValue};
  static const KavroStatCardSpec regularSpec{20, 12, 16, 8, 4, label, regularValue};
  return compact ? compactSpec : regularSpec;
}

// Only the minimum height differs, 56 against 64, so a change to another measure belongs in both.
const KavroRowSpec& rowSpec(bool compact) {
  static const KavroRowSpec regular{64, 20, 22, 16, 8, 16, 12, 18, 0.985};
  static const KavroRowSpec slim{56, 20, 22, 16, 8, 16, 12, 18, 0.985};
  return compact ? slim : regular;
}

const KavroMoneyBarSpec& moneyBarSpec(KavroButtonSize size) {
  static const KavroTextStyle regularLabel = styleWith(KavroType::button(), {.size = 18});
  static const KavroMoneyBarSpec regular{64, 24, 12, regularLabel, 16, 8, 20, 0.4};
  static const KavroMoneyBarSpec bar{60, 18, 14, KavroType::button(), 16, 8, 20, 0.4};
  return size == KavroButtonSize::bar ? bar : regular;
}

const KavroSectionHeaderSpec& sectionHeaderSpec() {
  static const KavroTextStyle label = styleWith(KavroType::label(), {.letterSpacing = 0.8});
  static const KavroSectionHeaderSpec spec{20, 14, 10, label};
  return spec;
}

// Both forms share radius and pressed scale; the compact one also drops its figures from 16 to 13
// pixels.
const KavroStepperSpec& stepperSpec(bool compact) {
  static const KavroStepperSpec regular{44, 44, 18, 32, 10, 0.92, KavroType::numLg()};
  static const KavroStepperSpec small{36, 32, 16, 22, 10, 0.92, KavroType::num()};
  return compact ? small : regular;
}

}  // namespace kavro
