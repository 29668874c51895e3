#include "design_system/tokens/kavro_controls.h"

#include <array>

namespace kavro {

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
  return {56, 12, 22};
}

}  // namespace kavro
