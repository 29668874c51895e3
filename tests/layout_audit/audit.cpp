#include "layout_audit/audit.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QImage>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QHash>
#include <QSet>
#include <QStyle>
#include <QStyleOptionFrame>

#include <cxxabi.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <typeinfo>

#include "design_system/clipped_text.h"
#include "design_system/toast.h"
#include "harness/screens.h"
#include "toolkit/accessible_control.h"
#include "toolkit/keyboard_focus.h"
#include "toolkit/painted_control.h"
#include "toolkit/reorder_strip.h"
#include "toolkit/tap_guard.h"
#include "toolkit/tappable.h"
#include "toolkit/text_watch.h"

namespace kavro::audit {
namespace {

// Rounding in the shaper and in the layouts: less than this over an edge is not a fault.
constexpr qreal kSlack = 0.5;
constexpr qreal kPlacementSlack = 2;

// The room the shown siblings in `w`'s row have beyond what they ask for, when it is at least what
// `w` lacks: then a cut there is the layout's sharing, not want of room (a row of equal shares on a
// phone cuts one label while its neighbours stand half empty).
std::optional<int> roomBeside(const QWidget* w, const QSet<const QWidget*>& shown) {
  const QWidget* parent = w->parentWidget();
  const int need = w->sizeHint().width() - w->width();
  if (parent == nullptr || need <= 0) return std::nullopt;
  int spare = 0;
  for (const QObject* o : parent->children()) {
    const auto* sibling = qobject_cast<const QWidget*>(o);
    if (sibling == nullptr || sibling == w || !shown.contains(sibling)) continue;
    const QRect g = sibling->geometry();
    if (g.bottom() < w->geometry().top() || g.top() > w->geometry().bottom()) continue;
    const int asks = sibling->sizeHint().width();
    if (asks > 0) spare += std::max(0, g.width() - std::max(asks, sibling->minimumWidth()));
  }
  return spare >= need ? std::optional(spare) : std::nullopt;
}

// A text as one widget painted it, in the widget's coordinates.
struct Painted {
  QString text;
  QRectF box;
  QList<QRectF> lines;
  bool cut = false;
  std::optional<QRectF> clip;
  bool rightToLeft = false;
};

// A device that draws nothing: painting a widget into it runs its paint code (and so its text
// painters) and no rasterising.
class NullEngine : public QPaintEngine {
 public:
  NullEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPath(const QPainterPath&) override {}
  void drawTextItem(const QPointF&, const QTextItem&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawRects(const QRectF*, int) override {}
  void drawLines(const QLineF*, int) override {}
  void drawEllipse(const QRectF&) override {}
  void drawPoints(const QPointF*, int) override {}
  void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
  Type type() const override { return QPaintEngine::User; }
};

class NullDevice : public QPaintDevice {
 public:
  explicit NullDevice(QSize size) : size_(size) {}
  QPaintEngine* paintEngine() const override { return &engine_; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return size_.width();
      case PdmHeight: return size_.height();
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
      case PdmDepth: return 32;
      case PdmNumColors: return INT_MAX;
      default: return QPaintDevice::metric(metric);
    }
  }

 private:
  QSize size_;
  mutable NullEngine engine_;
};

// Paints the window and all it shows once and keeps, by widget, what the text painters said: each
// widget paints through a painter of its own, on itself, in its own coordinates.
QHash<const QWidget*, QList<Painted>> paintAll(QWidget* window) {
  QHash<const QWidget*, QList<Painted>> out;
  const TextWatch::Watcher before = TextWatch::set([&out](const QPainter& p, const PaintedText& t) {
    const auto* w = dynamic_cast<const QWidget*>(p.device());
    if (w == nullptr) return;
    const QTransform m = p.worldTransform();
    Painted one{t.text, m.mapRect(t.box), {}, t.cut, std::nullopt, t.rightToLeft};
    for (const QRectF& line : t.lines) one.lines << m.mapRect(line);
    if (p.hasClipping()) one.clip = m.mapRect(p.clipBoundingRect());
    out[w] << one;
  });
  NullDevice nothing(window->size());
  window->render(&nothing, QPoint(), QRegion(), QWidget::DrawChildren);
  TextWatch::set(before);
  return out;
}

// A line edit paints its own text: what it shows (the placeholder while empty) against its room.
std::optional<Painted> editText(QLineEdit* edit) {
  const QString text = edit->text().isEmpty() ? edit->placeholderText() : edit->displayText();
  if (text.isEmpty()) return std::nullopt;
  QStyleOptionFrame option;
  option.initFrom(edit);
  option.rect = edit->rect();
  option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
  QRectF room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
  room = room.marginsRemoved(edit->textMargins());
  // The line edit keeps two pixels clear at each side of its text.
  room.adjust(2, 0, -2, 0);
  const QFontMetricsF fm(edit->font());
  Painted one;
  one.text = text;
  one.box = room;
  one.cut = fm.horizontalAdvance(text) > room.width() + kSlack;
  const qreal top = room.center().y() - fm.height() / 2;
  one.lines << QRectF(room.left(), top, std::min(room.width(), fm.horizontalAdvance(text)), fm.height());
  return one;
}

// Whether `w` offers `text` in full on a long press.
bool offers(const QWidget* w, const QString& text) {
  // The hints carry no meta-object of their own.
  for (const QObject* child : w->children())
    if (const auto* hint = dynamic_cast<const KavroHoldHint*>(child);
        hint != nullptr && hint->isActive() && hint->message().contains(text.trimmed()))
      return true;
  return false;
}

bool isViewport(const QWidget* w) {
  const auto* area = w == nullptr ? nullptr : qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
  return area != nullptr && area->viewport() == w;
}

// Whether `w` lies in what scrolls: a scroll view's content, a lazily built list filling the view,
// a strip that scrolls its items itself. Such a widget may lie partly out of sight.
bool isScrollContent(const QWidget* w) {
  const QWidget* parent = w->parentWidget();
  if (parent == nullptr) return false;
  if (isViewport(parent)) return true;
  if (isViewport(parent->parentWidget()) && parent->geometry() == parent->parentWidget()->rect()) return true;
  return dynamic_cast<const ReorderStrip*>(parent) != nullptr;
}

// Whether a person can scroll `control` wholly out from under `pill` (window coordinates) and still see
// it: a row that scrolls sideways, or a list that can move it above or below the pill within its view.
// The last button of a page already scrolled to its end cannot be.
bool scrollsFromUnder(const QWidget* control, const QRect& pill, const QWidget* window) {
  const QRect box(control->mapTo(window, QPoint(0, 0)), control->size());
  for (const QWidget* up = control->parentWidget(); up != nullptr; up = up->parentWidget()) {
    const auto* view = qobject_cast<const QAbstractScrollArea*>(up);
    if (view == nullptr) continue;
    if (view->horizontalScrollBar()->maximum() > 0) return true;
    const QScrollBar* bar = view->verticalScrollBar();
    if (bar->maximum() <= 0) continue;
    const QRect sight(view->viewport()->mapTo(window, QPoint(0, 0)), view->viewport()->size());
    const int lift = box.bottom() - pill.top() + 1;
    const int drop = pill.bottom() - box.top() + 1;
    return lift <= std::min(bar->maximum() - bar->value(), box.top() - sight.top()) ||
           drop <= std::min(bar->value(), sight.bottom() - box.bottom());
  }
  return false;
}

QRect inWindow(const QWidget* w, const QWidget* window, const QRectF& r) {
  return QRect(w->mapTo(window, r.toAlignedRect().topLeft()), r.toAlignedRect().size());
}

QString shortened(const QString& text) {
  QString one = text;
  one.replace(QLatin1Char('\n'), QLatin1Char(' '));
  for (const char16_t mark : {u'\u2066', u'\u2067', u'\u2068', u'\u2069', u'\u200E', u'\u200F', u'\u061C'})
    one.remove(QChar(mark));
  return one.size() > 80 ? one.left(79) + QChar(0x2026) : one;
}

}  // namespace

QString Look::describe() const {
  return QStringLiteral("%1 at %2x%3, %4, %5").arg(screen).arg(size.width()).arg(size.height()).arg(language, theme);
}

QString Look::fileName() const {
  QString name = screen;
  name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("_"));
  return QStringLiteral("audit_%1_%2x%3_%4_%5").arg(name).arg(size.width()).arg(size.height()).arg(language, theme);
}

QString faultName(Fault fault) {
  switch (fault) {
    case Fault::cut: return QStringLiteral("text cut");
    case Fault::hiddenCut: return QStringLiteral("text cut without offering it in full");
    case Fault::clippedLetters: return QStringLiteral("letters cut at the top or bottom");
    case Fault::outside: return QStringLiteral("outside its parent");
    case Fault::overlap: return QStringLiteral("overlaps a sibling");
    case Fault::otherLanguage: return QStringLiteral("text of the language left behind");
    case Fault::cutBesideRoom: return QStringLiteral("text cut beside room to spare");
    case Fault::toastOverControl: return QStringLiteral("toast over a control");
    case Fault::toastOverText: return QStringLiteral("toast over a card's text");
    case Fault::needlessBar: return QStringLiteral("scroll bar where all fits");
    case Fault::unnamed: return QStringLiteral("control without a name");
    case Fault::noAction: return QStringLiteral("button without a press");
    case Fault::notReached: return QStringLiteral("control Tab does not reach");
    case Fault::figureUnspoken: return QStringLiteral("figure shown but not spoken");
    case Fault::focusEscapes: return QStringLiteral("Tab leaves the open sheet");
    case Fault::brokenUnit: return QStringLiteral("reference taken apart by the line's direction");
    case Fault::movedUnderTap: return QStringLiteral("control moved under a pending tap");
  }
  return {};
}

QString Finding::describe() const {
  QString out = faultName(fault) + QStringLiteral(": ") + widget;
  if (!text.isEmpty()) out += QStringLiteral(" \"") + shortened(text) + QLatin1Char('"');
  out += QStringLiteral(" [%1,%2 %3x%4]").arg(where.x()).arg(where.y()).arg(where.width()).arg(where.height());
  if (!detail.isEmpty()) out += QStringLiteral(" ") + detail;
  out += QStringLiteral(" (") + path + QLatin1Char(')');
  return out;
}

QList<Finding> Audit::toastOver(QWidget* window) const {
  QList<Finding> out;
  // The host has no meta-object of its own: found by its C++ type.
  for (QWidget* child : window->findChildren<QWidget*>()) {
    auto* toast = dynamic_cast<ToastHost*>(child);
    if (toast == nullptr || !toast->isVisible() || toast->phase() != ToastHost::Phase::showing) continue;
    const QRect pill(toast->mapTo(window, QPoint(0, 0)), toast->size());
    // The sticky alert stays until answered: a person does not scroll a list to reach the row under it,
    // so it may lie over no control or row at all, scrolling or not.
    const bool sticky = toast->shown() && toast->shown()->sticky;
    // What a tap reaches with the pill out of the way (no show or hide, which would place it again).
    const bool wasTransparent = toast->testAttribute(Qt::WA_TransparentForMouseEvents);
    toast->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QHash<const QWidget*, QRect> covered;
    constexpr int kStep = 4;
    for (int y = pill.top(); y <= pill.bottom(); y += kStep) {
      for (int x = pill.left(); x <= pill.right(); x += kStep) {
        const QPoint at(x, y);
        QWidget* hit = window->childAt(at);
        const QWidget* control = nullptr;
        for (QWidget* w = hit; w != nullptr && w != window; w = w->parentWidget()) {
          if (isEnabledControl(w)) {
            control = w;
            break;
          }
        }
        if (control == nullptr) continue;
        if (!sticky && ToastHost::cardHolding(control) == nullptr && scrollsFromUnder(control, pill, window)) continue;
        covered[control] |= QRect(at, QSize(1, 1));
      }
    }
    toast->setAttribute(Qt::WA_TransparentForMouseEvents, wasTransparent);
    // On a card, what it shows counts too: any line of text painted on it under the pill.
    const QHash<const QWidget*, QList<Painted>> painted = paintAll(window);
    for (auto it = painted.constBegin(); it != painted.constEnd(); ++it) {
      const QWidget* w = it.key();
      if (w == toast || toast->isAncestorOf(w) || ToastHost::cardHolding(w) == nullptr) continue;
      // A control's own label is told with the control.
      bool inControl = false;
      for (const QWidget* up = w; up != nullptr && !inControl; up = up->parentWidget()) inControl = covered.contains(up);
      if (inControl) continue;
      QRectF seen(QPointF(w->mapTo(window, QPoint(0, 0))), QSizeF(w->size()));
      for (const QWidget* up = w->parentWidget(); up != nullptr && up != window; up = up->parentWidget())
        seen &= QRectF(QPointF(up->mapTo(window, QPoint(0, 0))), QSizeF(up->size()));
      const QPointF origin(w->mapTo(window, QPoint(0, 0)));
      for (const Painted& text : *it) {
        for (const QRectF& line : text.lines) {
          QRectF at = line.translated(origin) & seen;
          if (text.clip) at &= text.clip->translated(origin);
          if (at.isEmpty() || !at.intersects(QRectF(pill))) continue;
          out << Finding{Fault::toastOverText, widgetName(w), namePath(w, window), text.text,
                         at.toAlignedRect() & pill,
                         QStringLiteral("the toast at [%1,%2 %3x%4]")
                             .arg(pill.x())
                             .arg(pill.y())
                             .arg(pill.width())
                             .arg(pill.height())};
          break;
        }
      }
    }
    for (auto it = covered.constBegin(); it != covered.constEnd(); ++it) {
      const QString message = toast->shown() ? toast->shown()->message : QString();
      out << Finding{Fault::toastOverControl, widgetName(it.key()), namePath(it.key(), window), message, *it,
                     QString::fromLatin1(sticky ? "the sticky alert at [%1,%2 %3x%4]" : "the toast at [%1,%2 %3x%4]")
                         .arg(pill.x())
                         .arg(pill.y())
                         .arg(pill.width())
                         .arg(pill.height())};
    }
  }
  return out;
}

QList<Audit::Place> Audit::controlPlaces(QWidget* window) const {
  QList<Place> out;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible() || !isEnabledControl(w)) continue;
    const QRect where(w->mapTo(window, QPoint(0, 0)), w->size());
    // Only what a tap at its middle reaches: not scrolled away, not under a sheet's scrim.
    QWidget* hit = window->childAt(where.center());
    if (hit == nullptr || (hit != w && !w->isAncestorOf(hit))) continue;
    out << Place{w, where};
  }
  return out;
}

QList<Finding> Audit::movedUnderTap(QWidget* window, const QList<Place>& before, const QString& change) const {
  QList<Finding> out;
  for (const Place& p : before) {
    QWidget* w = p.control;
    if (w == nullptr || !w->isVisible() || !isEnabledControl(w)) continue;
    const QRect now(w->mapTo(window, QPoint(0, 0)), w->size());
    if (now.topLeft() == p.where.topLeft()) continue;
    if (tap_guard::holds(window, QPointF(window->mapToGlobal(p.where.center())))) continue;
    out << Finding{Fault::movedUnderTap, widgetName(w), namePath(w, window), {}, now,
                   QStringLiteral("from [%1,%2] when %3").arg(p.where.x()).arg(p.where.y()).arg(change)};
  }
  return out;
}

QString widgetName(const QWidget* w) {
  if (!w->objectName().isEmpty()) return w->objectName();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeid(*w).name(), nullptr, nullptr, &status),
                                                   std::free);
  QString type = status == 0 ? QString::fromLatin1(demangled.get()) : QString::fromLatin1(typeid(*w).name());
  type.remove(QStringLiteral("kavro::"));
  for (const QWidget* up = w->parentWidget(); up != nullptr; up = up->parentWidget())
    if (!up->objectName().isEmpty()) return type + QStringLiteral(" in ") + up->objectName();
  return type;
}

QString brokenUnit(const QString& text, bool rightToLeft) {
  static const QRegularExpression arabic(QStringLiteral("[\u0600-\u06FF]"));
  if (!rightToLeft && !text.contains(arabic)) return {};
  static const QRegularExpression unit(QStringLiteral(
      R"((?<![A-Za-z0-9])(?:#[A-Za-z0-9]+(?:-[A-Za-z0-9]+)*|\+[0-9]+(?:[ -][0-9]+)*|[A-Za-z]+[0-9]*-[A-Za-z0-9]*[0-9][A-Za-z0-9]*)(?![A-Za-z0-9]))"));
  for (auto it = unit.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    int depth = 0;
    for (qsizetype i = 0; i < m.capturedStart(); ++i) {
      const char16_t c = text[i].unicode();
      if (c >= 0x2066 && c <= 0x2068) ++depth;
      if (c == 0x2069 && depth > 0) --depth;
    }
    if (depth == 0) return m.captured();
  }
  return {};
}

QString namePath(const QWidget* w, const QWidget* window) {
  QStringList names;
  for (const QWidget* up = w; up != nullptr && up != window; up = up->parentWidget())
    if (!up->objectName().isEmpty()) names.prepend(up->objectName());
  return names.join(QLatin1Char('/'));
}

Audit::Audit(QList<AllowedCut> allowed, Floats floats) : allowed_(std::move(allowed)), floats_(std::move(floats)) {}

const AllowedCut* Audit::allowance(const QString& path, const QString& text, int windowWidth) const {
  for (const AllowedCut& a : allowed_) {
    if (a.narrowOnly && windowWidth >= kWideFrom) continue;
    if (!a.path.match(path).hasMatch()) continue;
    if (!a.text.pattern().isEmpty() && !a.text.match(text).hasMatch()) continue;
    if (!a.except.pattern().isEmpty() && a.except.match(text).hasMatch()) continue;
    return &a;
  }
  return nullptr;
}

QList<Finding> Audit::check(QWidget* window, const std::function<void()>& afterPaint) const {
  QList<Finding> out;
  const int windowWidth = window->width();
  const QHash<const QWidget*, QList<Painted>> painted = paintAll(window);
  if (afterPaint) afterPaint();
  // What shows after that frame; a widget painted then and gone since is not looked at.
  QList<QWidget*> shown;
  QSet<const QWidget*> isShown;
  for (QWidget* w : window->findChildren<QWidget*>())
    if (w->isVisible() && !w->size().isEmpty()) {
      shown << w;
      isShown.insert(w);
    }
  for (QWidget* w : shown) {
    const auto add = [&](Fault fault, const QString& text, const QRectF& local, const QString& detail) {
      out << Finding{fault, widgetName(w), namePath(w, window), text, inWindow(w, window, local), detail};
    };

    // What it paints.
    QList<Painted> texts = painted.value(w);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      if (auto one = editText(edit)) texts << *one;
    }
    for (const Painted& t : texts) {
      if (t.text.trimmed().isEmpty()) continue;
      if (const QString unit = brokenUnit(t.text, t.rightToLeft); !unit.isEmpty())
        add(Fault::brokenUnit, t.text, t.box, QStringLiteral("\"%1\" is not in an isolate").arg(unit));
      const QRectF seen = t.clip ? QRectF(w->rect()).intersected(*t.clip) : QRectF(w->rect());
      bool wide = false;
      bool tall = false;
      QRectF across;
      for (const QRectF& line : t.lines) {
        if (line.width() <= 0) continue;
        across |= line;
        const qreal over = std::max<qreal>(0, seen.left() - line.left()) + std::max<qreal>(0, line.right() - seen.right());
        // A line that fits may still sit a pixel or so past an edge (letter spacing after the last
        // glyph, side bearings): nothing a person sees.
        wide = wide || line.width() > seen.width() + kSlack || over > kPlacementSlack;
        tall = tall || line.top() < seen.top() - kSlack || line.bottom() > seen.bottom() + kSlack;
      }
      if (tall) {
        QRectF lines;
        for (const QRectF& line : t.lines) lines |= line;
        add(Fault::clippedLetters, t.text, lines,
            QStringLiteral("lines %1..%2 shown %3..%4")
                .arg(lines.top(), 0, 'f', 1)
                .arg(lines.bottom(), 0, 'f', 1)
                .arg(seen.top(), 0, 'f', 1)
                .arg(seen.bottom(), 0, 'f', 1));
      }
      if (t.cut || wide) {
        const QString detail = t.cut ? QStringLiteral("elided in a box %1 wide").arg(t.box.width(), 0, 'f', 1)
                                     : QStringLiteral("lines %1..%2 wide, shown %3..%4")
                                           .arg(across.left(), 0, 'f', 1)
                                           .arg(across.right(), 0, 'f', 1)
                                           .arg(seen.left(), 0, 'f', 1)
                                           .arg(seen.right(), 0, 'f', 1);
        if (const std::optional<int> spare = roomBeside(w, isShown)) {
          add(Fault::cutBesideRoom, t.text, t.box,
              detail + QStringLiteral("; needs %1 more, its row has %2 to spare")
                           .arg(w->sizeHint().width() - w->width())
                           .arg(*spare));
        } else if (const AllowedCut* allowed = allowance(namePath(w, window), t.text, windowWidth)) {
          if (!offers(w, t.text)) add(Fault::hiddenCut, t.text, t.box, detail + QStringLiteral("; allowed: ") + allowed->reason);
        } else {
          add(Fault::cut, t.text, t.box, detail);
        }
      }
    }

    // A bar that takes a column's width for nothing: the content fits the view at its full width, as
    // tall as it asks to be there. (A bar taken while the view was short narrows the content, wraps its
    // text taller and so may keep itself.)
    if (auto* area = qobject_cast<QScrollArea*>(w); area != nullptr && area->widgetResizable() && area->widget()) {
      const QScrollBar* bar = area->verticalScrollBar();
      if (bar->isVisible()) {
        const QRect room = area->contentsRect();
        const QWidget* content = area->widget();
        const int needs = std::max(content->minimumHeight(), content->hasHeightForWidth()
                                                                 ? content->heightForWidth(room.width())
                                                                 : content->minimumSizeHint().height());
        if (needs <= room.height())
          add(Fault::needlessBar, {}, QRectF(bar->mapTo(area, QPoint(0, 0)), bar->size()),
              QStringLiteral("content needs %1 at the full width %2, the view has %3")
                  .arg(needs)
                  .arg(room.width())
                  .arg(room.height()));
      }
    }

    // Where it lies.
    if (floats_(w)) continue;
    QWidget* parent = w->parentWidget();
    if (parent == nullptr || isScrollContent(w)) continue;
    // A pixel over is the rounding of layouts that share out fractions (nothing a person sees).
    const QRect inParent = parent->rect().adjusted(-1, -1, 1, 1);
    if (!inParent.contains(w->geometry()))
      add(Fault::outside, {}, w->rect(),
          QStringLiteral("at %1,%2 %3x%4 in %5 of %6x%7")
              .arg(w->x())
              .arg(w->y())
              .arg(w->width())
              .arg(w->height())
              .arg(widgetName(parent))
              .arg(parent->width())
              .arg(parent->height()));
    bool after = false;
    for (QObject* o : parent->children()) {
      auto* sibling = qobject_cast<QWidget*>(o);
      // Each pair once: the siblings after this one in the parent's order.
      if (o == w) after = true;
      if (!after || sibling == nullptr || sibling == w || !isShown.contains(sibling) || floats_(sibling)) continue;
      const QRect both = w->geometry().intersected(sibling->geometry());
      if (both.width() < 1 || both.height() < 1) continue;
      add(Fault::overlap, {}, QRect(w->mapFromParent(both.topLeft()), both.size()),
          QStringLiteral("with %1 by %2x%3").arg(widgetName(sibling)).arg(both.width()).arg(both.height()));
    }
  }
  return out;
}

namespace {

// Bidi marks and the kinds of spaces a text may carry, taken out or made plain.
QString plain(QString text) {
  for (const char16_t mark : {u'\u2066', u'\u2067', u'\u2068', u'\u2069', u'\u200E', u'\u200F', u'\u061C'})
    text.remove(QChar(mark));
  text.replace(QChar(0x00A0), QLatin1Char(' '));
  text.replace(QChar(0x202F), QLatin1Char(' '));
  return text.simplified();
}

// Whether `text` is written in the letters of `language` (two in a row, so a lone "x" or "#" is not).
bool inLettersOf(const QString& text, const QString& language) {
  static const QRegularExpression latin(QStringLiteral("[A-Za-z]{2,}"));
  static const QRegularExpression arabic(QStringLiteral("[\\x{0621}-\\x{064A}]{2,}"));
  return (language == QLatin1String("ar") ? arabic : latin).match(text).hasMatch();
}

}  // namespace

LanguageTexts::LanguageTexts(const QHash<QString, QString>& texts, const QHash<QString, QString>& shown,
                             const QString& language, const QSet<QString>& everyLanguage) {
  QSet<QString> same;
  for (const QString& t : shown) same.insert(plain(t));
  for (const QString& t : everyLanguage) same.insert(plain(t));
  static const QRegularExpression place(QStringLiteral("\\{[A-Za-z_0-9]+\\}"));
  for (auto it = texts.begin(); it != texts.end(); ++it) {
    const QString text = plain(it.value());
    if (text.isEmpty() || same.contains(text)) continue;
    if (!text.contains(place)) {
      if (inLettersOf(text, language)) whole_.insert(text, it.key());
      continue;
    }
    // Its places filled with anything; what stays must be in the language's letters.
    QString pattern;
    QString fixed;
    qsizetype at = 0;
    for (auto m = place.globalMatch(text); m.hasNext();) {
      const auto match = m.next();
      const QString part = text.mid(at, match.capturedStart() - at);
      // A count is filled with a number ("Office order" is no "{count} order"); any other place with anything.
      const bool count = match.captured() == QLatin1String("{count}");
      pattern += QRegularExpression::escape(part) +
                 (count ? QStringLiteral("[0-9\\x{2066}-\\x{2069},]+") : QStringLiteral(".+?"));
      fixed += part;
      at = match.capturedEnd();
    }
    pattern += QRegularExpression::escape(text.mid(at));
    fixed += text.mid(at);
    if (inLettersOf(fixed, language))
      filled_.append({QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$")), it.key()});
  }
}

QString LanguageTexts::keyOf(const QString& piece) const {
  if (const auto it = whole_.find(piece); it != whole_.end()) return it.value();
  for (const auto& [pattern, key] : filled_)
    if (pattern.match(piece).hasMatch()) return key;
  return {};
}

QList<Finding> Audit::leftBehind(QWidget* window, const LanguageTexts& left, const QList<KeptText>& kept) const {
  QList<Finding> out;
  const QHash<const QWidget*, QList<Painted>> painted = paintAll(window);
  // A text is looked at whole and in the pieces it is joined from.
  static const QRegularExpression joins(QStringLiteral("\\s*(?:\\n|·|—|–|•|: )\\s*"));
  QSet<QString> seen;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->size().isEmpty()) continue;
    QList<Painted> texts = painted.value(w);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      if (auto one = editText(edit)) texts << *one;
    }
    const QString path = namePath(w, window);
    for (const Painted& t : texts) {
      const QString text = plain(t.text);
      if (text.isEmpty()) continue;
      QStringList pieces{text};
      for (const QString& piece : text.split(joins, Qt::SkipEmptyParts))
        if (piece != text) pieces << piece.trimmed();
      for (const QString& piece : pieces) {
        const QString key = left.keyOf(piece);
        if (key.isEmpty()) continue;
        const bool isKept = std::any_of(kept.begin(), kept.end(), [&](const KeptText& k) {
          return k.path.match(path).hasMatch() && (k.text.pattern().isEmpty() || k.text.match(piece).hasMatch());
        });
        if (isKept || seen.contains(path + piece)) break;
        seen.insert(path + piece);
        out << Finding{Fault::otherLanguage, widgetName(w), path, text, inWindow(w, window, t.box),
                       QStringLiteral("\"%1\" is the text of %2").arg(piece, key)};
        break;
      }
    }
  }
  return out;
}

QString Audit::writeOutlined(QWidget* window, const Look& look, const QList<Finding>& findings) {
  QImage image = window->grab().toImage();
  {
    QPainter p(&image);
    p.scale(image.devicePixelRatio(), image.devicePixelRatio());
    p.setRenderHint(QPainter::Antialiasing);
    for (const Finding& f : findings) {
      const QColor colour = f.fault == Fault::overlap || f.fault == Fault::outside ? QColor(0, 120, 255) : QColor(230, 0, 60);
      p.setPen(QPen(colour, 2));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(f.where).adjusted(-1, -1, 1, 1));
    }
  }
  const QString path = test::screenPath(look.fileName());
  image.save(path);
  return path;
}

}  // namespace kavro::audit

namespace kavro::audit {
namespace {

// The figures of a text with the digits made Latin and the marks around them gone: "SAR 9.00" and
// "٩٫٠٠ ر.س" both give "9.00"; a thousands separator is dropped.
QStringList figuresOf(const QString& text) {
  QString plain;
  for (const QChar c : text) {
    if (c.unicode() >= 0x0660 && c.unicode() <= 0x0669) plain += QChar('0' + (c.unicode() - 0x0660));
    else if (c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9) plain += QChar('0' + (c.unicode() - 0x06F0));
    else if (c.unicode() == 0x066B) plain += QLatin1Char('.');
    else if (c.unicode() == 0x066C || c == QLatin1Char(',')) continue;
    else plain += c;
  }
  static const QRegularExpression figure(QStringLiteral("\\d+(?:[.:]\\d+)*"));
  QStringList out;
  for (auto it = figure.globalMatch(plain); it.hasNext();) out << it.next().captured();
  return out;
}

}  // namespace

QList<Finding> Audit::accessibility(QWidget* window) const {
  QList<Finding> out;
  const QHash<const QWidget*, QList<Painted>> painted = paintAll(window);
  QWidget* scope = KeyboardFocus::scopeOf(window);
  const QList<QWidget*> stops = KeyboardFocus::order(scope);
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->size().isEmpty() || !w->isEnabled()) continue;
    auto* control = dynamic_cast<PaintedControl*>(w);
    auto* edit = qobject_cast<QLineEdit*>(w);
    // A widget announced as a button a person can press is a control too, whatever it is made of.
    const bool announced = markedInteractive(w).value_or(false);
    const bool taps = (control != nullptr && control->hasTap()) || announced;
    if (!taps && !(edit != nullptr && !edit->isReadOnly())) continue;
    // Below an open sheet a control is out of reach of hands and keys alike.
    if (scope != window && !scope->isAncestorOf(w)) continue;
    const auto add = [&](Fault fault, const QString& text, const QString& detail) {
      out << Finding{fault, widgetName(w), namePath(w, window), text, QRect(w->mapTo(window, QPoint(0, 0)), w->size()),
                     detail};
    };
    QAccessibleInterface* node = accessibleInterfaceOf(w);
    const QString name = node != nullptr ? node->text(QAccessible::Name).trimmed() : QString();
    const QString description = node != nullptr ? node->text(QAccessible::Description) : QString();
    // A name says what the control is: a placeholder of figures ("0.00") says nothing of it.
    const bool saysAWord = std::any_of(name.begin(), name.end(), [](QChar c) { return c.isLetter(); });
    if (name.isEmpty() || (edit != nullptr && !saysAWord))
      add(Fault::unnamed, name, QStringLiteral("role %1").arg(node != nullptr ? int(node->role()) : -1));
    if (taps) {
      QAccessibleActionInterface* actions = node != nullptr ? node->actionInterface() : nullptr;
      const QStringList names = actions != nullptr ? actions->actionNames() : QStringList();
      const auto* tappable = dynamic_cast<const Tappable*>(w);
      if (!names.contains(QAccessibleActionInterface::pressAction()) &&
          !names.contains(QAccessibleActionInterface::toggleAction()))
        add(Fault::noAction, name, QStringLiteral("actions: ") + names.join(QStringLiteral(", ")));
      else if (tappable == nullptr || !tappable->hasTap())
        add(Fault::noAction, name, QStringLiteral("its press runs nothing: no tap behind it"));
    }
    const bool reached = std::any_of(stops.begin(), stops.end(), [w](QWidget* s) { return s == w || s->isAncestorOf(w); });
    if (!reached) add(Fault::notReached, name, QString());
    if (control != nullptr) {
      const QStringList spoken = figuresOf(name + QLatin1Char(' ') + description);
      for (const Painted& t : painted.value(w)) {
        for (const QString& figure : figuresOf(t.text)) {
          if (!spoken.contains(figure)) add(Fault::figureUnspoken, t.text, QStringLiteral("name \"%1\"").arg(name));
        }
      }
    }
  }
  if (scope != window) {
    // Round the sheet and once more, by the keys a person presses.
    for (qsizetype i = 0; i <= stops.size(); ++i) {
      QWidget* at = QApplication::focusWidget();
      QTest::keyClick(at != nullptr ? at : window, Qt::Key_Tab);
      QWidget* now = QApplication::focusWidget();
      if (now == nullptr || (now != scope && !scope->isAncestorOf(now))) {
        out << Finding{Fault::focusEscapes, now != nullptr ? widgetName(now) : QStringLiteral("nothing"),
                       now != nullptr ? namePath(now, window) : QString(), QString(), QRect(), QString()};
        break;
      }
    }
  }
  return out;
}

}  // namespace kavro::audit
