#include "design_system/control_row.h"
#include "design_system/control_marks.h"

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
const char* const kExpanded = "kavroExpanded";

class ButtonAccessible : public QAccessibleWidget {
 public:
  explicit ButtonAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Button) {}
  // Read at each call: a control may become a button or stop being one after its interface was made.
  bool isButton() const { return widget() != nullptr && widget()->property(kButton).toBool(); }
  QAccessible::Role role() const override { return isButton() ? QAccessible::Button : QAccessible::StaticText; }
  QAccessible::State state() const override {
    if (widget() == nullptr) {
      QAccessible::State gone;
      gone.invalid = true;
      return gone;
    }
    QAccessible::State s = QAccessibleWidget::state();
    if (!isButton()) return s;
    const bool interactive = widget()->property(kInteractive).toBool();
    s.disabled = !interactive;
    s.focusable = interactive;
    const QVariant selected = widget()->property(kSelected);
    if (selected.isValid()) {
      s.checkable = true;
      s.checked = selected.toBool();
    }
    const QVariant expanded = widget()->property(kExpanded);
    if (expanded.isValid()) {
      s.expandable = true;
      s.expanded = expanded.toBool();
      s.collapsed = !expanded.toBool();
    }
    return s;
  }
  QString text(QAccessible::Text t) const override {
    if (widget() == nullptr) return QString();
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
      return widget()->property(kLabel).toString();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  auto* w = qobject_cast<QWidget*>(object);
  // Marked once, as a button or not: the interface follows later changes of the mark.
  if (w && w->property(kButton).isValid()) return new ButtonAccessible(w);
  return nullptr;
}

void installFactory() {
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    return true;
  }();
  Q_UNUSED(installed);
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
                          std::optional<bool> selected, std::optional<bool> expanded) {
  installFactory();
  widget->setProperty(kButton, true);
  widget->setProperty(kLabel, label);
  widget->setProperty(kInteractive, interactive);
  widget->setProperty(kSelected, selected ? QVariant(*selected) : QVariant());
  widget->setProperty(kExpanded, expanded ? QVariant(*expanded) : QVariant());
  if (QAccessible::isActive()) {
    QAccessible::State changed;
    changed.disabled = true;
    changed.checked = true;
    changed.expanded = true;
    accessibleInterfaceOf(widget);  // the event is sent to the widget's interface
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
  }
}

QAccessibleInterface* accessibleInterfaceOf(QObject* object) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
  if (iface == nullptr || iface->object() == object) return iface;
  QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
  iface = QAccessible::queryAccessibleInterface(object);
  return iface != nullptr && iface->object() == object ? iface : nullptr;
}

std::optional<bool> markedInteractive(const QWidget* widget) {
  if (!widget->property(kButton).toBool()) return std::nullopt;
  return widget->property(kInteractive).toBool();
}

void unmarkAccessibleButton(QWidget* widget) {
  installFactory();
  widget->setProperty(kButton, false);
}

QString accessibleLabelOf(const QWidget* widget) {
  const QString name = widget->accessibleName();
  return name.isEmpty() ? widget->property(kLabel).toString() : name;
}

}  // namespace kavro
