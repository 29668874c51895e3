/*
 * Measures and paints one line of up to three pieces. `paint` uses the same presence tests and
 * measurements as `naturalWidth`, so the width it fits against is the sum of what it draws.
 * Shortage is worked out first, then a single x cursor walks the pieces in left-to-right terms,
 * and each rectangle is mirrored only as it is placed.
 */
#include "design_system/control_row.h"

#include <QPainter>
#include <QWidget>

#include "design_system/clipped_text.h"
#include "design_system/icons.h"
#include "toolkit/direction.h"
#include "toolkit/text_painter.h"

namespace kavro {

ControlRow ControlRow::of(std::optional<KavroGlyph> glyph, qreal iconSize, const ClippedLabel* label,
                          qreal gap) {
  ControlRow row;
  row.glyph = glyph;
  row.iconSize = iconSize;
  // Kept non-const because `paint` writes the direction into the label's options. The row does not
  // delete it, so it must outlive the row.
  row.label = const_cast<ClippedLabel*>(label);
  row.gap = gap;
  return row;
}

bool ControlRow::hasLeading() const {
  // An icon name that resolves to nothing takes neither room nor a gap.
  return glyph.has_value() ||
         (!iconName.isEmpty() && resolveIcon(iconName, false).kind != ResolvedIcon::Kind::none);
}

bool ControlRow::hasLabel() const {
  return label && !label->text().isEmpty();
}

qreal ControlRow::naturalWidth() const {
  qreal w = 0;
  int pieces = 0;
  if (hasLeading()) {
    w += iconSize;
    ++pieces;
  }
  if (hasLabel()) {
    w += label->measure(1e6).size.width();
    ++pieces;
  }
  if (!trailing.isEmpty() && trailingStyle) {
    w += TextPainter::measure(trailing, *trailingStyle, 1e6).size.width();
    ++pieces;
  }
  // Three pieces have two gaps; the clamp keeps an empty row at 0 instead of minus one gap.
  return w + std::max(0, pieces - 1) * gap;
}

void ControlRow::paint(QPainter& painter, const QWidget* host, const QRectF& inner, const QColor& content,
                       bool spread) const {
  const qreal width = host->width();
  const Qt::LayoutDirection dir = host->layoutDirection();
  const bool hasTrailing = !trailing.isEmpty() && trailingStyle;
  const qreal trailingWidth =
      hasTrailing ? TextPainter::measure(trailing, *trailingStyle, 1e6).size.width() : 0;
  const qreal naturalLabel = hasLabel() ? label->measure(1e6).size.width() : 0;
  const qreal natural = naturalWidth();
  // Only the label shrinks: a 20 icon, gap 8 and a 100 label need 128, so an inner width of 90
  // leaves the label 62. Once it reaches 0, the other pieces can still overrun `inner`.
  const qreal labelWidth = std::max<qreal>(0, naturalLabel - std::max<qreal>(0, natural - inner.width()));
  spread = spread && hasTrailing && natural < inner.width();
  // Laid out left to right, then mirrored.
  qreal x = spread ? inner.left() : inner.left() + std::max<qreal>(0, (inner.width() - natural) / 2);
  // Reads x by reference, so advance x only after placing a piece.
  auto place = [&](qreal w) { return mirrorRect(QRectF(x, inner.top(), w, inner.height()), width, dir); };

  if (hasLeading()) {
    const QRectF slot = place(iconSize);
    const QRectF area(slot.center() - QPointF(iconSize, iconSize) / 2, QSizeF(iconSize, iconSize));
    if (glyph) {
      paintGlyphFor(host, painter, area, *glyph, content, false);
    } else {
      paintIconFor(host, painter, area, iconName, content);
    }
    x += iconSize + gap;
  }
  painter.setPen(content);
  if (hasLabel()) {
    TextOptions options = label->options();
    options.direction = dir;
    label->setOptions(options);
    label->paint(painter, place(labelWidth));
    x += labelWidth + gap;
  }
  if (hasTrailing) {
    // Ends the trailing text at the inner edge: right 200 and width 40 start it at 160.
    if (spread) x = inner.right() - trailingWidth;
    TextOptions options;
    options.direction = trailingLeftToRight ? Qt::LeftToRight : dir;
    painter.save();
    painter.setFont(trailingStyle->font);
    TextPainter::paint(painter, place(trailingWidth), trailing, *trailingStyle, options);
    painter.restore();
  }
}

}  // namespace kavro
