#pragma once
// The measures of the shared controls, in logical pixels: buttons by size, the two chip forms, tags and
// glyph tiles. Controls take them from here, as they take colours, type and motion from their tokens.

#include "design_system/tokens/kavro_type.h"

namespace kavro {

enum class KavroButtonSize { regular, compact, dense, tool, bar };

struct KavroButtonSizeSpec {
  qreal height;   // also the minimum width
  qreal padding;  // horizontal, at both ends
  qreal radius;
  qreal iconSize;
  qreal gap;  // between icon, label and trailing
  const KavroTextStyle& labelStyle;
};
const KavroButtonSizeSpec& buttonSizeSpec(KavroButtonSize size);
// The horizontal padding of a ghost button of any size but dense.
inline constexpr qreal kGhostButtonPadding = 12;

// A chip: the rounded pill, or the larger squared key of numeric choices.
struct KavroChipSpec {
  qreal height;
  qreal minWidth;
  qreal padding;  // horizontal
  qreal radius;   // the pill's is clamped to half its height: fully rounded
  qreal glyphSize;
  qreal gap;
  const KavroTextStyle& labelStyle;
};
const KavroChipSpec& chipSpec(bool large);

// The small tinted status label.
struct KavroTagSpec {
  qreal height;
  qreal padding;  // horizontal
  qreal radius;
  qreal glyphSize;
  qreal gap;
  const KavroTextStyle& labelStyle;
};
const KavroTagSpec& tagSpec();

struct KavroGlyphTileSpec {
  qreal side;
  qreal radius;
  qreal glyphSize;
  bool operator==(const KavroGlyphTileSpec&) const = default;
};
// The tile of a button size; `dense` gives the dense measures whatever the size.
KavroGlyphTileSpec glyphTileSpec(KavroButtonSize size, bool dense);

}  // namespace kavro
