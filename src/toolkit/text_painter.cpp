#include "toolkit/text_painter.h"

#include <QCache>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>
#include <memory>
#include <vector>

namespace kavro {
namespace {

struct Laid {
  std::vector<std::unique_ptr<QTextLayout>> layouts;  // one per painted line
  TextMetrics metrics;
  qreal lineHeight = 0;
  qreal baselineShift = 0;  // centres the font's own height inside the line height
};

QTextOption optionFor(const TextOptions& options, const QString& text) {
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  Qt::LayoutDirection dir = options.direction;
  if (dir == Qt::LayoutDirectionAuto) dir = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
  option.setTextDirection(dir);
  option.setAlignment(QStyle::visualAlignment(dir, options.alignment & Qt::AlignHorizontal_Mask));
  return option;
}

// One line laid out with no wrapping; returns its natural width.
qreal layOne(QTextLayout& layout, const QFont& font, const QTextOption& option, qreal width) {
  QTextOption single = option;
  single.setWrapMode(QTextOption::NoWrap);
  layout.setFont(font);
  layout.setTextOption(single);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  qreal natural = 0;
  if (line.isValid()) {
    line.setLineWidth(width);
    line.setPosition({0, 0});
    natural = line.naturalTextWidth();
  }
  layout.endLayout();
  return natural;
}

Laid layOut(const QString& text, const KavroTextStyle& style, qreal width, const TextOptions& options) {
  Laid out;
  const int maxLines = std::max(1, options.maxLines);
  const QTextOption option = optionFor(options, text);
  QFontMetricsF fm(style.font);
  out.lineHeight = style.lineHeight();
  out.baselineShift = (out.lineHeight - fm.height()) / 2;

  // Wrap the whole text first to learn where the lines break. The allowance applies here once, to the
  // breaks and to the cut alike: a fitting text neither wraps to a line too many nor counts as cut.
  const qreal fit = width + TextPainter::kCutAllowance;
  QTextLayout all(text, style.font);
  all.setTextOption(option);
  all.beginLayout();
  std::vector<std::pair<int, int>> spans;  // start, length
  qreal widest = 0;
  for (QTextLine line = all.createLine(); line.isValid(); line = all.createLine()) {
    line.setLineWidth(fit);
    spans.emplace_back(line.textStart(), line.textLength());
    widest = std::max(widest, line.naturalTextWidth());
  }
  all.endLayout();

  bool cut = widest > fit;
  if (static_cast<int>(spans.size()) > maxLines) {
    cut = true;
    spans.resize(maxLines);
  }
  for (size_t i = 0; i < spans.size(); ++i) {
    QString part = text.mid(spans[i].first, spans[i].second);
    const bool last = i + 1 == spans.size();
    if (last && cut) {
      // The last line takes the rest of the text, cut with an ellipsis to fit.
      part = fm.elidedText(text.mid(spans[i].first).simplified(), Qt::ElideRight, width);
    } else if (!last) {
      part = part.trimmed();
    }
    auto layout = std::make_unique<QTextLayout>(part);
    const qreal natural = layOne(*layout, style.font, option, width);
    widest = std::max(widest, std::min(natural, width));
    out.layouts.push_back(std::move(layout));
  }
  out.metrics.lines = static_cast<int>(out.layouts.size());
  out.metrics.cut = cut;
  out.metrics.size = {std::min(widest, width), out.metrics.lines * out.lineHeight};
  return out;
}

// Shaping is most of what painting a label costs, and a screen paints the same labels frame after
// frame (and a rebuilt row the same texts), so laid-out texts are kept, the least used dropped first.
// Fonts are all loaded before the first paint, so a kept layout never outlives its font.
struct LaidKey {
  QString text;
  QFont font;
  qreal size;
  qreal height;  // -1: the font's own
  qreal width;
  int maxLines;
  int alignment;
  int direction;
  friend bool operator==(const LaidKey&, const LaidKey&) = default;
};

size_t qHash(const LaidKey& k, size_t seed = 0) {
  return qHashMulti(seed, k.text, k.font, k.size, k.height, k.width, k.maxLines, k.alignment, k.direction);
}

constexpr int kKeptLayouts = 2048;

const Laid& laidOut(const QString& text, const KavroTextStyle& style, qreal width, const TextOptions& options) {
  thread_local QCache<LaidKey, Laid> kept(kKeptLayouts);
  LaidKey key{text, style.font, style.size, style.height.value_or(-1), width, options.maxLines, int(options.alignment),
              int(options.direction)};
  if (const Laid* found = kept.object(key)) return *found;
  auto* laid = new Laid(layOut(text, style, width, options));
  kept.insert(std::move(key), laid);
  return *laid;
}

}  // namespace

qreal KavroTextStyle::lineHeight() const {
  return height ? size * *height : QFontMetricsF(font).height();
}

TextMetrics TextPainter::measure(const QString& text, const KavroTextStyle& style, qreal width,
                                 const TextOptions& options) {
  return laidOut(text, style, width, options).metrics;
}

TextMetrics TextPainter::paint(QPainter& painter, const QRectF& box, const QString& text,
                               const KavroTextStyle& style, const TextOptions& options) {
  const Laid& laid = laidOut(text, style, box.width(), options);
  qreal top = box.top();
  const qreal block = laid.metrics.size.height();
  if (options.alignment & Qt::AlignBottom) {
    top = box.bottom() - block;
  } else if (options.alignment & Qt::AlignVCenter) {
    top = box.top() + (box.height() - block) / 2;
  }
  for (size_t i = 0; i < laid.layouts.size(); ++i) {
    laid.layouts[i]->draw(&painter, {box.left(), top + laid.baselineShift + i * laid.lineHeight});
  }
  return laid.metrics;
}

}  // namespace kavro
