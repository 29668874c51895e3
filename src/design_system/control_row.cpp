#include "design_system/control_row.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QWidget>

#include "design_system/clipped_text.h"
#include "design_system/icons.h"
#include "toolkit/direction.h"
#include "toolkit/text_painter.h"

namespace kavro {
namespace {

const char* const kButton = "kavroButton";
const char* const kLabel = "kavroLabel";
const char* const kInteractive = "kavroInteractive";
const char* const kSelected = "kavroSelected";

class ButtonAccessible : public QAccessibleWidget {
 public:
  explicit ButtonAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Button) {}
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    const bool interactive = widget()->property(kInteractive).toBool();
    s.disabled = !interactive;
    s.focusable = interactive;
    const QVariant selected = widget()->property(kSelected);
    if (selected.isValid()) {
      s.checkable = true;
      s.checked = selected.toBool();
    }
    return s;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
      return widget()->property(kLabel).toString();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  auto* w = qobject_cast<QWidget*>(object);
  if (w && w->property(kButton).toBool()) return new ButtonAccessible(w);
  return nullptr;
}

}  // namespace

ControlRow ControlRow::of(std::optional<KavroGlyph> glyph, qreal iconSize, const ClippedLabel* label,
                          qreal gap) {
  ControlRow row;
  row.glyph = glyph;
  row.iconSize = iconSize;
  row.label = const_cast<ClippedLabel*>(label);
  row.gap = gap;
  return row;
}

bool ControlRow::hasLeading() const {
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
  const qreal labelWidth = std::max<qreal>(0, naturalLabel - std::max<qreal>(0, natural - inner.width()));
  spread = spread && hasTrailing && natural < inner.width();
  // Laid out left to right, then mirrored.
  qreal x = spread ? inner.left() : inner.left() + std::max<qreal>(0, (inner.width() - natural) / 2);
  auto place = [&](qreal w) { return mirrorRect(QRectF(x, inner.top(), w, inner.height()), width, dir); };

  if (hasLeading()) {
    const QRectF slot = place(iconSize);
    const QRectF area(slot.center() - QPointF(iconSize, iconSize) / 2, QSizeF(iconSize, iconSize));
    std::optional<KavroGlyph> g = glyph;
    char32_t codepoint = 0;
    if (!g) {
      const ResolvedIcon icon = resolveIcon(iconName, dir == Qt::RightToLeft);
      if (icon.kind == ResolvedIcon::Kind::glyph) g = icon.glyph;
      codepoint = icon.codepoint;
    }
    if (g) {
      paintGlyphFor(host, painter, area, *g, content, false);
    } else {
      paintFontIcon(painter, area, codepoint, content);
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
    if (spread) x = inner.right() - trailingWidth;
    TextOptions options;
    options.direction = trailingLeftToRight ? Qt::LeftToRight : dir;
    painter.save();
    painter.setFont(trailingStyle->font);
    TextPainter::paint(painter, place(trailingWidth), trailing, *trailingStyle, options);
    painter.restore();
  }
}

void markAccessibleButton(QWidget* widget, const QString& label, bool interactive,
                          std::optional<bool> selected) {
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    return true;
  }();
  Q_UNUSED(installed);
  widget->setProperty(kButton, true);
  widget->setProperty(kLabel, label);
  widget->setProperty(kInteractive, interactive);
  widget->setProperty(kSelected, selected ? QVariant(*selected) : QVariant());
  if (QAccessible::isActive()) {
    QAccessible::State changed;
    changed.disabled = true;
    changed.checked = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
  }
}

}  // namespace kavro
