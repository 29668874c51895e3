#pragma once
// The measures of the shared controls, in logical pixels: buttons by size, the two chip forms, tags,
// glyph tiles, banners and status pieces, cards, rows, the money bar and headers. Controls take them from here, as they take colours, type and motion from their tokens.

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

// A notice banner, and the action pill at its end.
struct KavroBannerSpec {
  qreal paddingX;
  qreal paddingY;
  qreal radius;
  qreal iconSize;
  qreal gap;            // after the icon, before the trailing pill
  qreal borderOpacity;  // of the tone's foreground
  qreal pressedScale;
  const KavroTextStyle& textStyle;
  qreal pillPaddingX;
  qreal pillPaddingY;
  qreal pillGap;
  qreal pillIconSize;
  const KavroTextStyle& pillLabelStyle;
};
const KavroBannerSpec& bannerSpec();

// The tinted status pill with a dot or an icon.
struct KavroStatusChipSpec {
  qreal paddingX;
  qreal paddingY;
  qreal iconSize;
  qreal dotSize;
  qreal gap;
  qreal borderOpacity;
  const KavroTextStyle& labelStyle;
};
const KavroStatusChipSpec& statusChipSpec();

// The pill of a status value.
struct KavroStatusPillSpec {
  qreal height;
  qreal paddingStart;
  qreal paddingEnd;
  qreal glyphSize;
  qreal gap;
  const KavroTextStyle& labelStyle;
};
const KavroStatusPillSpec& statusPillSpec();

// The metric card, compact or regular.
struct KavroStatCardSpec {
  qreal padding;
  qreal valueGap;  // between the header and the value
  qreal glyphSize;
  qreal headerGap;
  qreal captionGap;
  const KavroTextStyle& labelStyle;
  const KavroTextStyle& valueStyle;
};
const KavroStatCardSpec& statCardSpec(bool compact);

struct KavroCardSpec {
  qreal radius;
  qreal padding;  // when none is given and the card is not flush
};
inline constexpr KavroCardSpec kCardSpec{16, 20};

// The settings row, compact or regular.
struct KavroRowSpec {
  qreal minHeight;
  qreal inset;  // at both ends
  qreal glyphSize;
  qreal leadingGap;
  qreal textPadding;  // above and below the text block
  qreal gap;          // before the value and the trailing view
  qreal chevronGap;
  qreal chevronSize;
  qreal pressedScale;
};
const KavroRowSpec& rowSpec(bool compact);

// The money bar: `bar` gives the slimmer form, any other size the regular one.
struct KavroMoneyBarSpec {
  qreal height;
  qreal padding;  // at both ends
  qreal radius;
  const KavroTextStyle& labelStyle;
  qreal gap;        // between the label and what follows it
  qreal amountGap;  // between the label and the amount of the slim form
  qreal spinnerSize;
  qreal busyOpacity;
};
const KavroMoneyBarSpec& moneyBarSpec(KavroButtonSize size);

struct KavroSectionHeaderSpec {
  qreal minHeight;
  qreal markSize;
  qreal gap;
  const KavroTextStyle& labelStyle;
};
const KavroSectionHeaderSpec& sectionHeaderSpec();

// The minus / count / plus stepper, regular or compact.
struct KavroStepperSpec {
  qreal height;
  qreal keyWidth;
  qreal glyphSize;
  qreal valueWidth;
  qreal radius;
  qreal pressedScale;
  const KavroTextStyle& valueStyle;
};
const KavroStepperSpec& stepperSpec(bool compact);

// The page header and where a page places it.
struct KavroHeaderSpec {
  int titleRowMinHeight;
  int backBox;  // the square holding the back tile
  int backGap;
  int actionGap;
  int subtitleGap;
  int bottomGap;
  int pageTop;  // above the header on a page
  int bodyGap;  // between the header and a framed body
};
inline constexpr KavroHeaderSpec kHeaderSpec{48, 44, 12, 8, 2, 12, 12, 16};

}  // namespace kavro
