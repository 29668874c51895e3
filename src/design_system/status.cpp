/*
 * Sizes and paints three widgets, a chip, a status pill and a metric card, out of shared spec
 * values and the palette found for the widget. Setters store what they are given and schedule a
 * repaint; the size hints and paintEvent later read the stored state back, so both must count the
 * same pieces. Positions are worked out as if the layout ran left to right, and mirrorRect flips
 * the finished rectangles for right-to-left. The card has no pill widget inside it: it draws its
 * pill through the pill's static paint, with a label piece of its own.
 */
#include "design_system/status.h"

#include <QPainter>

#include <cmath>

#include "design_system/cards.h"
#include "design_system/control_row.h"
#include "design_system/format.h"
#include "design_system/icons.h"
#include "design_system/money.h"
#include "design_system/tokens/kavro_controls.h"
#include "toolkit/direction.h"
#include "toolkit/text_painter.h"

namespace kavro {
namespace {

const KavroStatusChipSpec& chip() {
  return statusChipSpec();
}

const KavroStatusPillSpec& pill() {
  return statusPillSpec();
}

// Rounds up so that a fractional text width never loses its last pixel: 41.2 by 26 becomes 42 by
// 26.
QSize ceilSize(qreal w, qreal h) {
  return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

}  // namespace

// The Maximum policy lets a layout squeeze the chip below its hint but not stretch it, while the
// height stays fixed.
StatusChip::StatusChip(const QString& label, ChipTone tone, QWidget* parent)
    : QWidget(parent), label_(this), tone_(tone) {
  label_.setText(label);
  label_.setStyle(chip().labelStyle);
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  setAccessibleName(label);
}

void StatusChip::setLabel(const QString& label) {
  label_.setText(label);
  setAccessibleName(label);
  updateGeometry();
  update();
}

// The tone changes colours alone and no hint reads it, so a repaint is enough.
void StatusChip::setTone(ChipTone tone) {
  tone_ = tone;
  update();
}

// A dot and an icon differ in width, so the hint has to be asked for again, not just the picture.
void StatusChip::setIcon(const QString& name) {
  icon_ = name;
  updateGeometry();
  update();
}

// The hints and paintEvent all ask here, so the room kept for the mark matches the mark drawn. An
// unknown icon name falls back to the dot instead of leaving a hole.
bool StatusChip::showsDot() const {
  return icon_.isEmpty() || resolveIcon(icon_, false).kind == ResolvedIcon::Kind::none;
}

QSize StatusChip::sizeHint() const {
  const qreal mark = showsDot() ? chip().dotSize : chip().iconSize;
  // 1e6 stands for unlimited width: the label is measured as it would run without being cut.
  const TextMetrics text = label_.measure(1e6);
  // The height counts the icon size even when the dot shows, so switching between dot and icon
  // does not change the chip's height.
  return ceilSize(2 * chip().paddingX + mark + chip().gap + text.size.width(),
                  2 * chip().paddingY + std::max(chip().iconSize, chip().labelStyle.lineHeight()));
}

QSize StatusChip::minimumSizeHint() const {
  // The label shrinks to nothing before the mark does.
  const qreal mark = showsDot() ? chip().dotSize : chip().iconSize;
  return QSize(int(std::ceil(2 * chip().paddingX + mark)), sizeHint().height());
}

void StatusChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ToneColors pair = toneColors(tone_, KavroColors::of(this));
  QColor border = pair.foreground;
  border.setAlphaF(chip().borderOpacity);
  // A 1-wide pen straddles its path, so half a pixel of inset keeps the whole border inside the
  // widget. On an 80 wide chip the box runs from 0.5 to 79.5. Half the height as radius makes the
  // ends round.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(border, 1));
  painter.setBrush(pair.fill);
  painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);

  const QRectF inner = QRectF(rect()).adjusted(chip().paddingX, chip().paddingY, -chip().paddingX, -chip().paddingY);
  const qreal mark = showsDot() ? chip().dotSize : chip().iconSize;
  const QRectF markBox(inner.left(), inner.center().y() - mark / 2, mark, mark);
  if (showsDot()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(pair.foreground);
    painter.drawEllipse(mirrorRect(this, markBox));
  } else {
    paintIconFor(this, painter, mirrorRect(this, markBox), icon_, pair.foreground);
  }
  const qreal x = inner.left() + mark + chip().gap;
  painter.setPen(pair.foreground);
  label_.setOptions({1, Qt::AlignLeading | Qt::AlignVCenter, layoutDirection()});
  // In a squeezed chip x can lie past the inner edge; with an edge of 20 and x at 24 the width is
  // held at 0 instead of becoming -4.
  label_.paint(painter, mirrorRect(this, QRectF(x, inner.top(), std::max<qreal>(0, inner.right() - x), inner.height())));
}

// A glyph set on the status wins; otherwise the tone picks one, so states differ by shape as well
// as by colour.
KavroGlyph KavroStatus::resolvedGlyph() const {
  if (glyph) return *glyph;
  switch (tone) {
    case KavroTone::neutral:
      return KavroGlyph::hollow;
    case KavroTone::accent:
      return KavroGlyph::half;
    case KavroTone::success:
      return KavroGlyph::checkCircle;
    case KavroTone::warning:
      return KavroGlyph::alertTriangle;
    case KavroTone::danger:
      return KavroGlyph::xCircle;
  }
  // Reached only by a value that no case names. Leaving out a default lets a compiler warn when a
  // tone is added without a glyph.
  return KavroGlyph::hollow;
}

KavroStatusPill::KavroStatusPill(const KavroStatus& status, QWidget* parent) : QWidget(parent), label_(this) {
  label_.setStyle(pill().labelStyle);
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  setFixedHeight(int(pill().height));
  // Goes through the setter so that the stored status, the label piece and the accessible name are
  // filled in one place and cannot drift apart.
  setStatus(status);
}

void KavroStatusPill::setStatus(const KavroStatus& status) {
  status_ = status;
  label_.setText(status.label);
  // Announced as its label alone; the glyph is decoration.
  setAccessibleName(status.label);
  updateGeometry();
  update();
}

// Static and fed with a label so that the card can measure a pill it has no widget for. The label
// must already carry the pill's label style, or the width will not match what paint draws.
qreal KavroStatusPill::naturalWidth(const ClippedLabel& label) {
  return pill().paddingStart + pill().glyphSize + pill().gap + label.measure(1e6).size.width() + pill().paddingEnd;
}

// The box is given in the host's left-to-right coordinates and mirrored against the host's full
// width, so callers must not mirror it first. The text comes from the label piece, not from the
// status, and the caller keeps the two in step. Save and restore leave the caller's pen and brush
// as they were.
void KavroStatusPill::paint(QPainter& painter, const QWidget* host, const QRectF& box, const KavroStatus& status,
                            ClippedLabel& label) {
  const ToneColors pair = toneColors(status.tone, KavroColors::of(host));
  const qreal width = host->width();
  const Qt::LayoutDirection dir = host->layoutDirection();
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(pair.fill);
  painter.drawRoundedRect(mirrorRect(box, width, dir), box.height() / 2, box.height() / 2);
  const QRectF glyph(box.left() + pill().paddingStart, box.center().y() - pill().glyphSize / 2, pill().glyphSize, pill().glyphSize);
  paintGlyphFor(host, painter, mirrorRect(glyph, width, dir), status.resolvedGlyph(), pair.foreground, false);
  const qreal x = glyph.right() + pill().gap;
  painter.setPen(pair.foreground);
  label.setOptions({1, Qt::AlignLeading | Qt::AlignVCenter, dir});
  label.paint(painter, mirrorRect(QRectF(x, box.top(), std::max<qreal>(0, box.right() - pill().paddingEnd - x), box.height()),
                                  width, dir));
  painter.restore();
}

QSize KavroStatusPill::sizeHint() const {
  return ceilSize(naturalWidth(label_), pill().height);
}

// Only the glyph and the outer paddings are kept; the gap and the label may vanish.
QSize KavroStatusPill::minimumSizeHint() const {
  return ceilSize(pill().paddingStart + pill().glyphSize + pill().paddingEnd, pill().height);
}

void KavroStatusPill::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paint(painter, this, rect(), status_, label_);
}

KavroStatCard::KavroStatCard(const QString& label, QWidget* parent)
    : QWidget(parent), label_(this), pillLabel_(this), caption_(this) {
  // The label takes the regular spec's style even on a compact card, which is why setCompact has
  // no label to restyle and headerHeight reads the same spec.
  label_.setStyle(statCardSpec(false).labelStyle);
  pillLabel_.setStyle(pill().labelStyle);
  caption_.setStyle(KavroType::bodySm());
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setLabel(label);
}

void KavroStatCard::setLabel(const QString& label) {
  // Capitals are made here, not while painting, so the hint measures the very text that is drawn.
  label_.setText(label.toUpper());
  update();
}

void KavroStatCard::setValue(const QString& value) {
  value_ = value;
  update();
}

// The value text is kept beside the amount, so passing no amount brings it back.
void KavroStatCard::setAmount(std::optional<qint64> amount, const QString& currency) {
  amount_ = amount;
  currency_ = currency;
  update();
}

void KavroStatCard::setCaption(const QString& caption) {
  caption_.setText(caption);
  updateGeometry();
  update();
}

void KavroStatCard::setGlyph(std::optional<KavroGlyph> glyph) {
  glyph_ = glyph;
  update();
}

void KavroStatCard::setStatus(std::optional<KavroStatus> status) {
  status_ = std::move(status);
  // Reads the member because the parameter has been moved from. Without a status the pill label is
  // emptied.
  pillLabel_.setText(status_ ? status_->label : QString());
  updateGeometry();
  update();
}

void KavroStatCard::setCompact(bool compact) {
  compact_ = compact;
  updateGeometry();
  update();
}

const KavroTextStyle& KavroStatCard::valueStyle() const {
  return spec().valueStyle;
}

QString KavroStatCard::shownValue() const {
  if (amount_) return KavroFormat::money(*amount_, currency_, KavroFormat::localeOf(this));
  return value_;
}

const KavroStatCardSpec& KavroStatCard::spec() const {
  return statCardSpec(compact_);
}

qreal KavroStatCard::padding() const {
  return spec().padding;
}

// The tallest piece present sets the row, and the label's line counts even when nothing else is
// there. With a 16 line, a 20 glyph and a 26 pill it is 26; without the pill, 20.
qreal KavroStatCard::headerHeight() const {
  qreal h = std::max(glyph_ ? spec().glyphSize : 0.0, statCardSpec(false).labelStyle.lineHeight());
  return status_ ? std::max(h, pill().height) : h;
}

qreal KavroStatCard::valueNaturalWidth() const {
  if (amount_) {
    // The look holds a pointer to the style, which works because valueStyle returns a reference
    // into the spec and not a copy.
    MoneyLook look{*amount_, currency_, false, false, &valueStyle(), std::nullopt};
    return MoneyLayout(look, KavroFormat::localeOf(this)).naturalSize().width();
  }
  return TextPainter::measure(value_, valueStyle(), 1e6).size.width();
}

// Never above 1, so short values are not blown up. A card 152 wide with padding 16 has room for
// 120; a value 160 wide then gets 120 / 160 = 0.75. The test on natural also keeps an empty value
// from dividing by zero.
qreal KavroStatCard::valueScale() const {
  const qreal room = width() - 2 * padding();
  const qreal natural = valueNaturalWidth();
  return natural > room && natural > 0 ? std::max<qreal>(0, room) / natural : 1.0;
}

QSize KavroStatCard::sizeHint() const {
  const qreal pad = padding();
  qreal h = pad + headerHeight() + spec().valueGap + valueStyle().lineHeight();
  if (!caption_.text().isEmpty()) h += spec().captionGap + KavroType::bodySm().lineHeight();
  h += pad;
  // The glyph's place is counted with or without a glyph, so the width asked for does not depend
  // on it.
  const qreal header = spec().glyphSize + spec().headerGap + label_.measure(1e6).size.width() +
                       (status_ ? spec().headerGap + KavroStatusPill::naturalWidth(pillLabel_) : 0);
  return ceilSize(2 * pad + std::max(header, valueNaturalWidth()), h);
}

// The width may fall to the bare paddings because the value scales and the header pieces shrink to
// what is left; the height is never given up.
QSize KavroStatCard::minimumSizeHint() const {
  return QSize(int(2 * padding()), sizeHint().height());
}

void KavroStatCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const KavroColors& c = KavroColors::of(this);
  paintCardBox(painter, rect(), c);
  const qreal pad = padding();
  const qreal w = width();
  const Qt::LayoutDirection dir = layoutDirection();
  const QRectF inner = QRectF(rect()).adjusted(pad, pad, -pad, -pad);

  // Header: glyph, label, status pill at the end.
  const qreal headerH = headerHeight();
  // x and end close in from both sides and the label gets what remains. With an inner row of 0 to
  // 200, a 20 glyph, gaps of 8 and a 90 pill, x moves to 28, the pill takes 110 to 200, end
  // becomes 102 and the label has 74.
  qreal x = inner.left();
  qreal end = inner.right();
  if (glyph_) {
    const QRectF g(x, inner.top() + (headerH - spec().glyphSize) / 2, spec().glyphSize, spec().glyphSize);
    paintGlyphFor(this, painter, mirrorRect(g, w, dir), *glyph_, c.textSecondary, false);
    x += spec().glyphSize + spec().headerGap;
  }
  if (status_) {
    // The pill may not grow back over the glyph: on a narrow card it is cut to the room after x,
    // down to nothing.
    const qreal pillW = std::min(KavroStatusPill::naturalWidth(pillLabel_), std::max<qreal>(0, end - x));
    const QRectF box(end - pillW, inner.top() + (headerH - pill().height) / 2, pillW, pill().height);
    KavroStatusPill::paint(painter, this, box, *status_, pillLabel_);
    end = box.left() - spec().headerGap;
  }
  painter.setPen(c.textSecondary);
  label_.setOptions({1, Qt::AlignLeading | Qt::AlignVCenter, dir});
  label_.paint(painter, mirrorRect(QRectF(x, inner.top(), std::max<qreal>(0, end - x), headerH), w, dir));

  // The value, scaled down to the width and kept at the start.
  const qreal valueTop = inner.top() + headerH + spec().valueGap;
  const QRectF valueBox(inner.left(), valueTop, inner.width(), valueStyle().lineHeight());
  // The direction is already resolved into left or right here, and AlignAbsolute stops Qt from
  // flipping it a second time.
  const Qt::Alignment start = Qt::AlignAbsolute | (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
  if (amount_) {
    MoneyLook look{*amount_, currency_, false, false, &valueStyle(), c.text};
    MoneyLayout(look, KavroFormat::localeOf(this)).paint(painter, valueBox, c.text, start);
  } else {
    const qreal natural = valueNaturalWidth();
    const qreal scale = valueScale();
    const qreal left = dir == Qt::RightToLeft ? valueBox.right() - natural * scale : valueBox.left();
    painter.save();
    painter.setPen(c.text);
    painter.translate(left, valueBox.center().y() - valueBox.height() * scale / 2);
    painter.scale(scale, scale);
    // The extra unit keeps rounding from making the text too wide for its own measured width.
    TextPainter::paint(painter, QRectF(0, 0, natural + 1, valueBox.height()), value_, valueStyle(),
                       {1, Qt::AlignLeading | Qt::AlignVCenter, dir});
    painter.restore();
  }

  // The same test as in sizeHint, so the caption is drawn only when height was asked for it.
  if (!caption_.text().isEmpty()) {
    painter.setPen(c.textSecondary);
    caption_.setOptions({1, Qt::AlignLeading | Qt::AlignVCenter, dir});
    caption_.paint(painter, mirrorRect(QRectF(inner.left(), valueBox.bottom() + spec().captionGap, inner.width(),
                                              KavroType::bodySm().lineHeight()),
                                       w, dir));
  }
}

}  // namespace kavro
