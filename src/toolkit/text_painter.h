#pragma once
// Draws a label of one or more lines in a text style (its letter spacing and line height), cutting
// the last line with an ellipsis when the text does not fit, and says whether it cut anything: a cut
// label offers its full text elsewhere.

#include <QRectF>
#include <QString>

#include "toolkit/text_style.h"

class QPainter;

namespace kavro {

struct TextOptions {
  int maxLines = 1;
  // Horizontal: AlignLeading / AlignTrailing follow the direction; vertical: within the box.
  Qt::Alignment alignment = Qt::AlignLeading | Qt::AlignVCenter;
  // Auto: from the text's own first strong character.
  Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
};

struct TextMetrics {
  QSizeF size;    // of the painted text block
  int lines = 0;  // lines painted
  bool cut = false;
};

class TextPainter {
 public:
  // Rounding in the shaper may make a fitting text a fraction wider than its box: up to this much over
  // is neither wrapped nor cut.
  static constexpr qreal kCutAllowance = 0.5;

  // What paint() would draw in a box `width` wide.
  static TextMetrics measure(const QString& text, const KavroTextStyle& style, qreal width,
                             const TextOptions& options = {});
  // Paints with the painter's pen inside `box`.
  static TextMetrics paint(QPainter& painter, const QRectF& box, const QString& text,
                           const KavroTextStyle& style, const TextOptions& options = {});
  // Where paint() would put the first line's baseline, as a y in `box`'s coordinates.
  static qreal firstBaseline(const QRectF& box, const QString& text, const KavroTextStyle& style,
                             const TextOptions& options = {});
};

}  // namespace kavro
