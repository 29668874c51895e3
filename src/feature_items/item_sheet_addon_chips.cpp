/*
 * Builds add-on choices as single widgets that measure and paint their own text, with no child
 * labels. The helpers in addon_chip format a price, measure its pill and paint the face and the
 * pill; the chips combine them with a name in the scaled style. Label, price, selection and
 * quantity are set in the constructors and have no setters, so a new state needs a new chip. A tap
 * changes nothing in the chip itself: it gives a haptic pulse and runs the callback it was built
 * with.
 */
#include "feature_items/item_sheet_addon_chips.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

#include "design_system/control_row.h"
#include "design_system/format.h"
#include "design_system/icons.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "toolkit/text_painter.h"
#include "toolkit/text_scaler.h"

namespace kavro {

namespace addon_chip {

// Kept unscaled because the static is built just once; scaledName applies the text scale at each
// call, so measuring and painting must go through that instead.
const KavroTextStyle& nameStyle() {
  static const KavroTextStyle style = styleWith(KavroType::bodySm(), {.size = 15, .weight = QFont::DemiBold});
  return style;
}

namespace {

constexpr qreal kPillHeight = 24;
constexpr qreal kPillPadding = 8;
constexpr qreal kIcon = 16;

KavroTextStyle pillStyle() {
  return TextScaler::apply(styleWith(KavroType::label(), {.weight = QFont::DemiBold}));
}

TextOptions oneLine(Qt::LayoutDirection direction = Qt::LayoutDirectionAuto,
                    Qt::Alignment alignment = Qt::AlignLeading | Qt::AlignVCenter) {
  TextOptions o;
  o.maxLines = 1;
  o.direction = direction;
  o.alignment = alignment;
  return o;
}

// The limit of 1e6 is far wider than a label, so the result is the text's natural width and not a
// clipped one.
qreal widthOf(const QString& text, const KavroTextStyle& style, Qt::LayoutDirection direction) {
  return TextPainter::measure(text, style, 1e6, oneLine(direction)).size.width();
}

KavroTextStyle scaledName() {
  return TextScaler::apply(nameStyle());
}

// The chip's box inset by half the border so a 1-unit line stays crisp.
QRectF boxOf(const QWidget* w) {
  return QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
}

// Lays pieces of the given widths from the leading edge; returns their x positions.
QList<qreal> runFrom(const QRectF& inner, const QList<qreal>& widths, qreal gap, bool rtl) {
  // `at` is the distance from the leading edge. In right-to-left the piece's own width is
  // subtracted too, since the results are left edges: with inner from 0 to 100, widths 16 and 40
  // and a gap of 8, the result is 0 and 24, or 84 and 36 when mirrored.
  QList<qreal> xs;
  qreal at = 0;
  for (qreal w : widths) {
    xs << (rtl ? inner.right() - at - w : inner.left() + at);
    at += w + gap;
  }
  return xs;
}

}  // namespace

// Leaves its own pen and brush on the painter, so a caller must set the pen before it paints text
// on the face.
QRectF paintChipFace(QPainter& p, const QWidget* host, bool selected, const QColor& plainFill) {
  const KavroColors& c = KavroColors::of(host);
  const QRectF box = QRectF(host->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setRenderHint(QPainter::Antialiasing);
  if (selected) {
    p.setPen(Qt::NoPen);
    p.setBrush(c.ink);
  } else {
    // The 1-unit pen straddles the path, half on each side; the half-unit inset of the box keeps
    // its outer half inside the widget.
    p.setPen(QPen(c.line, 1));
    p.setBrush(plainFill);
  }
  p.drawRoundedRect(box, kRadius, kRadius);
  return box;
}

// The plus is added whatever the amount is, so the chips here call this just for amounts above
// zero and keep an empty string otherwise.
QString priceText(qint64 amountMinor, const QString& currency, const QWidget* host) {
  return QStringLiteral("+") + Money::format(amountMinor, currency, KavroFormat::localeOf(host));
}

// The text width is rounded up before the padding is added: a text 50.3 wide gives a pill of 51 +
// 16 = 67 by 24.
QSizeF pricePillSize(const QString& text) {
  return {std::ceil(widthOf(text, pillStyle(), Qt::LeftToRight)) + 2 * kPillPadding, kPillHeight};
}

// `onSelected` must match the face underneath: the translucent on-ink fill shows up against ink,
// the soft ink fill against the plain face. The forced direction keeps sign, currency and figures
// in order in a right-to-left layout.
void paintPricePill(QPainter& p, const QWidget* host, const QRectF& pill, const QString& text, bool onSelected) {
  const KavroColors& c = KavroColors::of(host);
  p.setPen(Qt::NoPen);
  p.setBrush(onSelected ? withOpacity(c.onInk, 0.2) : c.inkSoft);
  p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
  p.setPen(onSelected ? c.onInk : c.ink);
  TextPainter::paint(p, pill, text, pillStyle(), oneLine(Qt::LeftToRight, Qt::AlignCenter));
}

}  // namespace addon_chip

using namespace addon_chip;

// ---- option chip

AddonOptionChip::AddonOptionChip(const QString& label, qint64 priceMinor, bool selected, Lead lead,
                                 const QString& currency, std::function<void()> onTap, QWidget* parent)
    : PaintedControl(parent),
      label_(label),
      price_(priceMinor > 0 ? priceText(priceMinor, currency, parent) : QString()),
      selected_(selected),
      lead_(lead) {
  new TactileScale(this, true, 0.97);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setOnTap([fn = std::move(onTap)] {
    KavroHaptics::selection();
    if (fn) fn();
  });
  setAccessibleName(price_.isEmpty() ? label_ : label_ + QStringLiteral(", ") + price_);
  // A plus chip offers an action and holds no state, so it reports no selected state; the other
  // leads report theirs.
  markAccessibleButton(this, accessibleName(), true,
                       lead_ == Lead::plus ? std::nullopt : std::optional<bool>(selected_));
}

// Adds the widths of the pieces, a gap between neighbours, the padding and 1 for the half-unit
// inset on both sides. With a 16 icon, an 80 name and a 67 pill that is 163 + 16 + 28 + 1 = 208.
// The height grows past 56 once the scaled name line is taller than 40.
QSize AddonOptionChip::sizeHint() const {
  QList<qreal> widths;
  if (lead_ != Lead::none) widths << kIcon;
  widths << widthOf(label_, scaledName(), layoutDirection());
  if (!price_.isEmpty()) widths << pricePillSize(price_).width();
  qreal total = 0;
  for (qreal w : widths) total += w;
  total += kGap * (widths.size() - 1) + 2 * kPaddingX + 1;
  return {int(std::ceil(total)), int(std::max(kMinHeight, scaledName().lineHeight() + 16))};
}

void AddonOptionChip::paintContent(QPainter& p) {
  const KavroColors& c = KavroColors::of(this);
  const QRectF box = paintChipFace(p, this, selected_, c.surfaceSunken);

  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const QRectF inner = box.adjusted(kPaddingX, 0, -kPaddingX, 0);
  const KavroTextStyle name = scaledName();
  const qreal pillWidth = price_.isEmpty() ? 0 : pricePillSize(price_).width();
  const qreal fixed = (lead_ != Lead::none ? kIcon + kGap : 0) + (price_.isEmpty() ? 0 : kGap + pillWidth);
  // The icon and the pill keep their full width and the name alone gives way. In the example of
  // 208, inner is 179 and the fixed part 99, which leaves the name its 80; at a width of 180 it
  // gets 52. The floor of zero prevents a negative width.
  const qreal nameWidth = std::min(widthOf(label_, name, layoutDirection()), std::max(0.0, inner.width() - fixed));
  // The pieces are pushed in the order in which `i` reads them back below, under the same
  // conditions; a change to one side must be made on the other, or texts land at the wrong x.
  QList<qreal> widths;
  if (lead_ != Lead::none) widths << kIcon;
  widths << nameWidth;
  if (!price_.isEmpty()) widths << pillWidth;
  const QList<qreal> xs = runFrom(inner, widths, kGap, rtl);
  const QColor text = selected_ ? c.onInk : c.text;
  int i = 0;
  if (lead_ != Lead::none) {
    const QRectF icon(xs[i++], box.center().y() - kIcon / 2, kIcon, kIcon);
    if (lead_ == Lead::plus) {
      paintIconFor(this, p, icon, u"plus", withOpacity(text, 0.6));
    } else {
      paintIconFor(this, p, icon, selected_ ? u"checkmark.circle.fill" : u"circle", text);
    }
  }
  p.setPen(text);
  TextPainter::paint(p, QRectF(xs[i++], box.top(), nameWidth, box.height()), label_, name,
                     oneLine(layoutDirection()));
  if (!price_.isEmpty())
    paintPricePill(p, this, QRectF(xs[i], box.center().y() - pricePillSize(price_).height() / 2, pillWidth,
                                   pricePillSize(price_).height()),
                   price_, selected_);
}

// ---- quantity chip and its steps

ChipStep::ChipStep(const QString& glyph, std::function<void()> onTap, QWidget* parent)
    : PaintedControl(parent), glyph_(glyph) {
  setPressedScale(1.0);
  setFixedSize(36, 56);
  setOnTap([fn = std::move(onTap)] {
    KavroHaptics::selection();
    if (fn) fn();
  });
  // The bare glyph name serves until the owner marks the button again with a fuller one, as
  // AddonQtyChip does.
  markAccessibleButton(this, glyph, true);
}

void ChipStep::paintContent(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF icon(width() / 2.0 - 8, height() / 2.0 - 8, 16, 16);
  paintIconFor(this, p, icon, glyph_, KavroColors::of(this).onInk);
}

// The price shown is for the whole quantity: a unit of 200 at quantity 3 is formatted from 600.
// The steps are children of the chip and just run their callbacks; qty_ stays as built.
AddonQtyChip::AddonQtyChip(const QString& label, qint64 unitPriceMinor, qint64 qty, const QString& currency,
                           std::function<void()> onMinus, std::function<void()> onPlus, QWidget* parent)
    : QWidget(parent),
      label_(label),
      line_(unitPriceMinor > 0 ? priceText(unitPriceMinor * qty, currency, parent) : QString()),
      qty_(QString::number(qty)),
      minus_(new ChipStep(QStringLiteral("minus"), std::move(onMinus), this)),
      plus_(new ChipStep(QStringLiteral("plus"), std::move(onPlus), this)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(label_ + QStringLiteral(" ×") + qty_);
  // The steps are read by their signs and what they change, in every language.
  markAccessibleButton(minus_, QStringLiteral("\u2212 ") + label_, true);
  markAccessibleButton(plus_, QStringLiteral("+ ") + label_, true);
}

// From one side to the other: step 36, air 4, the wider text, the gap, the quantity pill, air 4,
// step 36, and 1 spare. A text of 80 with a 24 pill gives 193. The 36 and 4 must agree with the 40
// that middle() takes off each side.
QSize AddonQtyChip::sizeHint() const {
  const qreal text = std::max(widthOf(label_, scaledName(), layoutDirection()),
                              widthOf(line_, KavroType::label(), Qt::LeftToRight));
  const qreal qtyPill = std::max<qreal>(24, widthOf(qty_, KavroType::label(), Qt::LeftToRight) + 12);
  return {int(std::ceil(36 + 4 + text + kGap + qtyPill + 4 + 36 + 1)), int(kMinHeight)};
}

QRectF AddonQtyChip::middle() const {
  return QRectF(rect()).adjusted(40, 0, -40, 0);
}

// Puts minus at the leading edge and plus at the trailing one. The event is not read, which lets
// changeEvent pass null.
void AddonQtyChip::resizeEvent(QResizeEvent*) {
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const int top = (height() - 56) / 2;
  minus_->move(rtl ? width() - 36 : 0, top);
  plus_->move(rtl ? 0 : width() - 36, top);
}

void AddonQtyChip::changeEvent(QEvent* event) {
  // A change of direction swaps the steps' places without changing the size, so no resize event
  // would move them.
  if (event->type() == QEvent::LayoutDirectionChange) resizeEvent(nullptr);
  QWidget::changeEvent(event);
}

void AddonQtyChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const KavroColors& c = KavroColors::of(this);
  p.setPen(Qt::NoPen);
  p.setBrush(c.ink);
  p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);

  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const QRectF mid = middle();
  const KavroTextStyle qtyStyle = styleWith(KavroType::label(), {.weight = QFont::Black});
  const qreal pillW = std::max<qreal>(24, widthOf(qty_, qtyStyle, Qt::LeftToRight) + 12);
  // The pill sits at the trailing end and the text gets the rest, less the gap. At a width of 193
  // the middle runs from 40 to 153: the pill takes 129 to 153 and the text 40 to 121, or 40 to 64
  // and 72 to 153 when mirrored.
  const QRectF pill(rtl ? mid.left() : mid.right() - pillW, mid.center().y() - 12, pillW, 24);
  const QRectF text = rtl ? mid.adjusted(pillW + kGap, 0, 0, 0) : mid.adjusted(0, 0, -pillW - kGap, 0);

  const KavroTextStyle name = scaledName();
  const KavroTextStyle caption = KavroType::label();
  // A free add-on has no price line, so its name alone is centred.
  const qreal block = name.lineHeight() + (line_.isEmpty() ? 0 : 2 + caption.lineHeight());
  const qreal y = text.center().y() - block / 2;
  p.setPen(c.onInk);
  TextPainter::paint(p, QRectF(text.left(), y, text.width(), name.lineHeight()), label_, name,
                     oneLine(layoutDirection()));
  if (!line_.isEmpty()) {
    p.setPen(withOpacity(c.onInk, 0.8));
    // With the direction forced to left-to-right, a leading alignment would mean left, so the side
    // is chosen here to keep the price under the name in right-to-left.
    TextPainter::paint(p, QRectF(text.left(), y + name.lineHeight() + 2, text.width(), caption.lineHeight()), line_,
                       caption, oneLine(Qt::LeftToRight, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
  }
  p.setPen(Qt::NoPen);
  p.setBrush(withOpacity(c.onInk, 0.2));
  p.drawRoundedRect(pill, 12, 12);
  p.setPen(c.onInk);
  TextPainter::paint(p, pill, qty_, qtyStyle, oneLine(Qt::LeftToRight, Qt::AlignCenter));
}

// ---- unavailable chip

UnavailableChip::UnavailableChip(const QString& label, const QString& reason, QWidget* parent)
    : QWidget(parent), label_(label), reason_(reason) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(label_ + QStringLiteral(", ") + reason_);
  markAccessibleButton(this, accessibleName(), false);
}

QSize UnavailableChip::sizeHint() const {
  const qreal w = std::max(widthOf(label_, scaledName(), layoutDirection()),
                           widthOf(reason_, KavroType::labelSm(), layoutDirection()));
  return {int(std::ceil(w + 2 * kPaddingX + 1)), int(kMinHeight)};
}

void UnavailableChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Applies to all that is painted after it, so face, border and both texts fade alike.
  p.setOpacity(0.55);
  const KavroColors& c = KavroColors::of(this);
  const QRectF box = boxOf(this);
  p.setPen(QPen(c.line, 1));
  p.setBrush(c.surfaceSunken);
  p.drawRoundedRect(box, kRadius, kRadius);
  const QRectF inner = box.adjusted(kPaddingX, 0, -kPaddingX, 0);
  const KavroTextStyle name = scaledName();
  const KavroTextStyle small = KavroType::labelSm();
  // The reason's line is counted even when the reason is empty, so the name then sits above the
  // centre.
  const qreal y = inner.center().y() - (name.lineHeight() + 2 + small.lineHeight()) / 2;
  p.setPen(c.textMuted);
  TextPainter::paint(p, QRectF(inner.left(), y, inner.width(), name.lineHeight()), label_, name,
                     oneLine(layoutDirection()));
  TextPainter::paint(p, QRectF(inner.left(), y + name.lineHeight() + 2, inner.width(), small.lineHeight()), reason_,
                     small, oneLine(layoutDirection()));
}

}  // namespace kavro
