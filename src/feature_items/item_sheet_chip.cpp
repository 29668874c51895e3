/*
 * Paints a choice as a label over a caption, on a chip that lives through rebuilds and is updated
 * in place. Texts and selection arrive through setData, which refreshes the accessible name, the
 * size and the painting when something differs; the tap action is replaced separately through
 * setAction. The face comes from the add-on chips' paintChipFace, so both kinds look alike.
 */
#include "feature_items/item_sheet_chip.h"

#include <QPainter>

#include <cmath>

#include "design_system/clipped_text.h"
#include "design_system/control_row.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "feature_items/item_sheet_addon_chips.h"
#include "toolkit/text_painter.h"
#include "toolkit/text_scaler.h"

namespace kavro {
namespace {

constexpr qreal kLineGap = 2;

KavroTextStyle labelStyle() {
  return TextScaler::apply(styleWith(KavroType::bodySm(), {.size = 15, .weight = QFont::DemiBold}));
}

KavroTextStyle captionStyle() {
  return TextScaler::apply(KavroType::label());
}

}  // namespace

ItemSheetChip::ItemSheetChip(const QString& label, const QString& caption, bool selected, std::function<void()> onTap,
                             QWidget* parent)
    : PaintedControl(parent),
      label_(std::make_unique<ClippedLabel>(this)),
      caption_(std::make_unique<ClippedLabel>(this)) {
  new TactileScale(this, true, 0.97);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAction(std::move(onTap));
  // Comes after the two labels exist, since setData compares the new texts with theirs.
  setData(label, caption, selected);
}

// Defined here because the header only forward-declares ClippedLabel, and unique_ptr needs the
// full type to delete it.
ItemSheetChip::~ItemSheetChip() = default;

void ItemSheetChip::setData(const QString& label, const QString& caption, bool selected) {
  // Every rebuild sets every chip: only a change may repaint it.
  if (label == label_->text() && caption == caption_->text() && selected == selected_) return;
  label_->setText(label);
  caption_->setText(caption);
  selected_ = selected;
  // Must follow the assignments above, as accessibleLabel() reads the stored texts.
  markAccessibleButton(this, accessibleLabel(), true, selected_);
  // The size hint depends on both texts, so the parent layout has to ask for it again; update()
  // alone would repaint at the old size.
  updateGeometry();
  update();
}

// Kept apart from setData so that a new action asks for no repaint. An empty action still gives
// the pulse.
void ItemSheetChip::setAction(std::function<void()> onTap) {
  onTap_ = std::move(onTap);
  setOnTap([this] {
    KavroHaptics::selection();
    if (onTap_) onTap_();
  });
}

QString ItemSheetChip::accessibleLabel() const {
  return caption_->text().isEmpty() ? label_->text() : label_->text() + QStringLiteral(", ") + caption_->text();
}

QSize ItemSheetChip::sizeHint() const {
  TextOptions one;
  one.maxLines = 1;
  const qreal labelWidth = TextPainter::measure(label_->text(), labelStyle(), 1e6, one).size.width();
  one.direction = Qt::LeftToRight;
  const qreal captionWidth = TextPainter::measure(caption_->text(), captionStyle(), 1e6, one).size.width();
  // The caption's line is counted even when it is empty, so chips with and without one are equally
  // high. Lines of 18 and 14 need 50 and get 56; doubled by the text scale they need 82.
  const qreal height =
      std::max(kMinHeight, labelStyle().lineHeight() + kLineGap + captionStyle().lineHeight() + 16);
  // One more for the half-pixel border inset on each side.
  return {int(std::ceil(std::max(labelWidth, captionWidth) + 2 * kPaddingX + 1)), int(std::ceil(height))};
}

void ItemSheetChip::paintContent(QPainter& p) {
  const KavroColors& c = KavroColors::of(this);
  const QRectF box = addon_chip::paintChipFace(p, this, selected_, c.surface);

  const KavroTextStyle top = labelStyle();
  const KavroTextStyle bottom = captionStyle();
  const qreal block = top.lineHeight() + (caption_->text().isEmpty() ? 0 : kLineGap + bottom.lineHeight());
  const QRectF inner = box.adjusted(kPaddingX, 0, -kPaddingX, 0);
  const qreal y = inner.center().y() - block / 2;
  TextOptions options;
  options.maxLines = 1;
  options.alignment = Qt::AlignCenter;
  options.direction = layoutDirection();
  // Style and options are set at every paint, so a new text scale or layout direction takes effect
  // at the next one.
  label_->setStyle(top);
  label_->setOptions(options);
  p.setPen(selected_ ? c.onInk : c.text);
  label_->paint(p, QRectF(inner.left(), y, inner.width(), top.lineHeight()));
  if (caption_->text().isEmpty()) return;
  // The same options serve the caption with just the direction replaced, so this must stay after
  // the label is painted.
  options.direction = Qt::LeftToRight;
  caption_->setStyle(bottom);
  caption_->setOptions(options);
  p.setPen(selected_ ? withOpacity(c.onInk, 0.8) : c.textSecondary);
  caption_->paint(p, QRectF(inner.left(), y + top.lineHeight() + kLineGap, inner.width(), bottom.lineHeight()));
}

}  // namespace kavro
