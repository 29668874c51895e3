#include "toolkit/text_painter.h"
#include "toolkit/elided_text.h"
#include "toolkit/text_faces.h"
#include "toolkit/text_watch.h"

#include <QCache>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace kavro {
namespace {

struct Laid {
  std::vector<std::unique_ptr<QTextLayout>> layouts;  // one per painted line
  TextMetrics metrics;
  qreal lineHeight = 0;
  qreal faces = 0;          // the ascent and descent of the faces used
  qreal baselineShift = 0;  // centres the faces' height inside the line height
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
      part = elidedText(fm, text.mid(spans[i].first).simplified(), width, option.textDirection());
    } else if (!last) {
      part = part.trimmed();
    }
    auto layout = std::make_unique<QTextLayout>(part);
    const qreal natural = layOne(*layout, style.font, option, width);
    widest = std::max(widest, std::min(natural, width));
    out.layouts.push_back(std::move(layout));
  }
  // The faces the glyphs use, fallbacks included (Arabic in a Latin face), centred in the line height.
  out.faces = fm.height();
  for (const auto& layout : out.layouts)
    if (layout->lineCount() > 0) out.faces = std::max(out.faces, layout->lineAt(0).ascent() + layout->lineAt(0).descent());
  out.baselineShift = (out.lineHeight - out.faces) / 2;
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

thread_local TextWatch::Watcher watcher;

}  // namespace

TextWatch::Watcher TextWatch::set(Watcher w) {
  std::swap(w, watcher);
  return w;
}

bool TextWatch::active() { return bool(watcher); }

void TextWatch::note(const QPainter& painter, const PaintedText& text) {
  if (watcher) watcher(painter, text);
}

QString elidedText(const QFontMetricsF& metrics, const QString& text, qreal width, Qt::LayoutDirection direction) {
  const QString cut = metrics.elidedText(text, Qt::ElideRight, width);
  constexpr QChar kEllipsis(0x2026);
  if (cut == text || !cut.endsWith(kEllipsis)) return cut;
  // The ellipsis is neutral: beside the line's edge it takes the line's direction. Marking it with the
  // direction of the last letter before it keeps it with that letter.
  for (qsizetype i = cut.size() - 2; i >= 0; --i) {
    const QChar::Direction d = cut.at(i).direction();
    if (d == QChar::DirL) return direction == Qt::RightToLeft ? cut + QChar(0x200E) : cut;
    if (d == QChar::DirR || d == QChar::DirAL) return direction == Qt::LeftToRight ? cut + QChar(0x200F) : cut;
  }
  return cut;
}

qreal faceHeight(const QString& text, const KavroTextStyle& style) {
  return laidOut(text, style, 1e6, {}).faces;
}

qreal KavroTextStyle::lineHeight() const {
  return height ? size * *height : QFontMetricsF(font).height();
}

TextMetrics TextPainter::measure(const QString& text, const KavroTextStyle& style, qreal width,
                                 const TextOptions& options) {
  return laidOut(text, style, width, options).metrics;
}

namespace {

// The top of the block of lines inside `box`.
qreal blockTop(const Laid& laid, const QRectF& box, const TextOptions& options) {
  const qreal block = laid.metrics.size.height();
  // A line height under the faces' own (a heading's) lets them reach past the block; at the top or
  // the bottom of the box the block keeps them inside it.
  const qreal overhang = std::max<qreal>(0, -laid.baselineShift);
  if (options.alignment & Qt::AlignBottom) return box.bottom() - block - overhang;
  if (options.alignment & Qt::AlignVCenter) return box.top() + (box.height() - block) / 2;
  return box.top() + overhang;
}

}  // namespace

qreal TextPainter::firstBaseline(const QRectF& box, const QString& text, const KavroTextStyle& style,
                                 const TextOptions& options) {
  const Laid& laid = laidOut(text, style, box.width(), options);
  const qreal ascent = !laid.layouts.empty() && laid.layouts.front()->lineCount() > 0
                           ? laid.layouts.front()->lineAt(0).ascent()
                           : QFontMetricsF(style.font).ascent();
  return blockTop(laid, box, options) + laid.baselineShift + ascent;
}

TextMetrics TextPainter::paint(QPainter& painter, const QRectF& box, const QString& text,
                               const KavroTextStyle& style, const TextOptions& options) {
  const Laid& laid = laidOut(text, style, box.width(), options);
  const qreal top = blockTop(laid, box, options);
  PaintedText watched;
  const bool watching = TextWatch::active();
  for (size_t i = 0; i < laid.layouts.size(); ++i) {
    const QPointF at(box.left(), top + laid.baselineShift + i * laid.lineHeight);
    laid.layouts[i]->draw(&painter, at);
    if (watching && laid.layouts[i]->lineCount() > 0)
      watched.lines.append(laid.layouts[i]->lineAt(0).naturalTextRect().translated(at));
  }
  if (watching) {
    watched.text = text;
    watched.box = box;
    watched.cut = laid.metrics.cut;
    watched.rightToLeft = options.direction == Qt::LayoutDirectionAuto ? text.isRightToLeft()
                                                                        : options.direction == Qt::RightToLeft;
    TextWatch::note(painter, watched);
  }
  return laid.metrics;
}

}  // namespace kavro
