#include "toolkit/keyboard_focus.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

#include "toolkit/failure.h"
#include "toolkit/modal_scope.h"
#include "toolkit/tappable.h"
#include "toolkit/scroll_into_view.h"

namespace kavro {
namespace {

bool& marks() {
  static bool shown = false;
  return shown;
}

void setMarks(bool shown) {
  if (marks() == shown) return;
  marks() = shown;
  if (QWidget* focus = QApplication::focusWidget()) focus->update();
}

bool isControl(const QWidget* w) {
  return dynamic_cast<const Tappable*>(w) != nullptr;
}

// The control the last press landed on, while no key has been pressed since: a tap takes no focus,
// yet a sheet it opens must give the focus back to it, not to whatever held it before.
struct LastPress {
  QPointer<QWidget> control;
  quint64 timestamp = 0;
};
LastPress& lastPress() {
  static LastPress press;
  return press;
}

void notePress(QObject* watched, const QInputEvent* event) {
  // The window sees the press before the widget under the finger does.
  if (!watched->isWidgetType()) return;
  LastPress& last = lastPress();
  // The same press travelling up to the parents was already weighed at the widget it landed on.
  if (event->timestamp() == last.timestamp && last.timestamp != 0) return;
  last.timestamp = event->timestamp();
  last.control = nullptr;
  for (auto* w = static_cast<QWidget*>(watched); w != nullptr && !w->isWindow(); w = w->parentWidget()) {
    if (isControl(w) && w->focusPolicy() != Qt::NoFocus) {
      last.control = w;
      return;
    }
  }
}

bool isTabStop(const QWidget* w) {
  if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) return false;
  // A widget that hands its focus on is reached through the one it hands it to; a scroll area is
  // a way through to what it holds.
  return w->focusProxy() == nullptr && qobject_cast<const QAbstractScrollArea*>(w) == nullptr;
}

// Siblings in reading order: rows top to bottom (a sibling whose top lies above the middle of a row's
// first one belongs to that row), each row from the start side.
QList<QWidget*> readingOrder(const QWidget* parent) {
  QList<QWidget*> kids;
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w != nullptr && !w->isWindow() && w->isVisible()) kids.append(w);
  }
  std::stable_sort(kids.begin(), kids.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
  const bool rtl = parent->layoutDirection() == Qt::RightToLeft;
  QList<QWidget*> out;
  for (qsizetype at = 0; at < kids.size();) {
    const QRect first = kids[at]->geometry();
    qsizetype end = at + 1;
    while (end < kids.size() && kids[end]->y() < first.center().y()) ++end;
    QList<QWidget*> row = kids.mid(at, end - at);
    std::stable_sort(row.begin(), row.end(), [rtl](QWidget* a, QWidget* b) {
      return rtl ? a->geometry().right() > b->geometry().right() : a->x() < b->x();
    });
    out.append(row);
    at = end;
  }
  return out;
}

void collect(QWidget* parent, QList<QWidget*>& out) {
  for (QWidget* w : readingOrder(parent)) {
    const qsizetype before = out.size();
    const bool stop = isTabStop(w);
    if (stop) out.append(w);
    collect(w, out);
    // A container that takes the focus only to hold it (a page) steps aside for the controls in it.
    if (stop && out.size() > before + 1 && !isControl(w)) out.removeAt(before);
  }
}

// Scrolls `area` up or down by the least that shows all of `widget` with `margin` around it (its top
// when it is taller than the view).
void showInside(QAbstractScrollArea& area, const QWidget& widget, int margin) {
  QScrollBar* bar = area.verticalScrollBar();
  const int top = widget.mapTo(area.viewport(), QPoint(0, 0)).y() - margin;
  const int bottom = top + widget.height() + 2 * margin;
  const int view = area.viewport()->height();
  if (top < 0) bar->setValue(bar->value() + top);
  else if (bottom > view) bar->setValue(bar->value() + std::min(top, bottom - view));
}

// Into sight in every area it lies in, the nearest first: a grid that builds only the rows in view
// then builds the next row, which the next arrow can reach.
void bringIntoSight(QWidget* widget) {
  for (QAbstractScrollArea* area = enclosingScrollArea(widget); area != nullptr; area = enclosingScrollArea(area)) {
    if (auto* plain = qobject_cast<QScrollArea*>(area)) plain->ensureWidgetVisible(widget, 8, 8);
    else showInside(*area, *widget, 8);
  }
}

// A view that shrinks under the control a person reached by keys (a bar come in below it) scrolls it
// back into sight, once the area has laid its content out for the new size.
void keepFocusInSight(QObject* resized) {
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr || !resized->isWidgetType()) return;
  auto* view = static_cast<QWidget*>(resized);
  auto* area = qobject_cast<QAbstractScrollArea*>(view->parentWidget());
  if (area == nullptr || area->viewport() != view || !view->isAncestorOf(focus)) return;
  QMetaObject::invokeMethod(
      focus, [focus] { if (focus->hasFocus()) bringIntoSight(focus); }, Qt::QueuedConnection);
}

QPointF centreIn(const QWidget* w, const QWidget* window) {
  return QRectF(w->mapTo(window, QPoint(0, 0)), QSizeF(w->size())).center();
}

class KeyFilter final : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::TouchBegin:
        setMarks(false);
        notePress(watched, static_cast<QInputEvent*>(event));
        return false;
      case QEvent::Resize:
        if (marks()) keepFocusInSight(watched);
        return false;
      case QEvent::KeyPress:
        break;
      default:
        return false;
    }
    if (!watched->isWidgetType()) return false;
    auto* e = static_cast<QKeyEvent*>(event);
    auto* target = static_cast<QWidget*>(watched);
    // The first delivery only: a key travelling up from the focused widget to its parents was
    // already weighed.
    if (QWidget* focus = QApplication::focusWidget();
        focus != nullptr && focus != target && target->isAncestorOf(focus))
      return false;
    setMarks(true);
    lastPress() = {};
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool forward = e->key() == Qt::Key_Tab && mods == Qt::NoModifier;
    const bool backward = e->key() == Qt::Key_Backtab || (e->key() == Qt::Key_Tab && mods == Qt::ShiftModifier);
    if (forward || backward) {
      bool taken = false;
      runReported("tab key", [&] { taken = KeyboardFocus::step(target->window(), forward); });
      return taken;
    }
    const bool arrowKey = e->key() == Qt::Key_Left || e->key() == Qt::Key_Right || e->key() == Qt::Key_Up ||
                          e->key() == Qt::Key_Down;
    if (arrowKey && mods == Qt::NoModifier && isControl(target) && target->focusPolicy() == Qt::TabFocus) {
      if (QWidget* next = KeyboardFocus::arrowTarget(target, Qt::Key(e->key()))) {
        KeyboardFocus::focus(next, Qt::OtherFocusReason);
        return true;
      }
    }
    return false;
  }
};

}  // namespace

void KeyboardFocus::ensure() {
  static KeyFilter* filter = [] {
    auto* f = new KeyFilter;
    qApp->installEventFilter(f);
    return f;
  }();
  Q_UNUSED(filter)
}

bool KeyboardFocus::marksShown() {
  return marks();
}

QWidget* KeyboardFocus::pressedControl() {
  return lastPress().control;
}

QWidget* KeyboardFocus::scopeOf(QWidget* window) {
  QWidget* scope = window;
  for (;;) {
    QWidget* inner = nullptr;
    for (QWidget* w : scope->findChildren<QWidget*>()) {
      const auto* holder = dynamic_cast<const ModalScope*>(w);
      if (holder == nullptr) continue;
      if (QWidget* view = holder->openModalView()) {
        inner = view;
        break;
      }
    }
    if (inner == nullptr) return scope;
    scope = inner;
  }
}

QList<QWidget*> KeyboardFocus::order(QWidget* scope) {
  QList<QWidget*> out;
  if (scope != nullptr) collect(scope, out);
  return out;
}

void KeyboardFocus::focus(QWidget* widget, Qt::FocusReason reason) {
  bringIntoSight(widget);
  widget->setFocus(reason);
}

bool KeyboardFocus::step(QWidget* window, bool forward) {
  if (window == nullptr) return false;
  const QList<QWidget*> stops = order(scopeOf(window));
  if (stops.isEmpty()) return false;
  QWidget* current = QApplication::focusWidget();
  // The focused widget, or the Tab stop it lies in (a field's inner editor is its own stop).
  qsizetype at = -1;
  for (qsizetype i = 0; current != nullptr && i < stops.size(); ++i) {
    if (stops[i] == current || stops[i]->isAncestorOf(current)) at = i;
  }
  qsizetype next;
  if (at < 0) {
    next = forward ? 0 : stops.size() - 1;
  } else {
    next = (at + (forward ? 1 : stops.size() - 1)) % stops.size();
  }
  focus(stops[next], forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

QWidget* KeyboardFocus::arrowTarget(QWidget* from, Qt::Key key) {
  QWidget* window = from->window();
  // The group: the nearest parent holding other stops besides `from`, within the focus scope.
  QWidget* scope = scopeOf(window);
  QList<QWidget*> group;
  for (QWidget* p = from->parentWidget(); p != nullptr; p = p->parentWidget()) {
    group = order(p);
    group.removeAll(from);
    if (!group.isEmpty() || p == scope || p == window) break;
  }
  const QPointF origin = centreIn(from, window);
  QPointF way;
  switch (key) {
    case Qt::Key_Left: way = {-1, 0}; break;
    case Qt::Key_Right: way = {1, 0}; break;
    case Qt::Key_Up: way = {0, -1}; break;
    default: way = {0, 1}; break;
  }
  QWidget* best = nullptr;
  qreal bestScore = std::numeric_limits<qreal>::max();
  for (QWidget* w : group) {
    const QPointF d = centreIn(w, window) - origin;
    const qreal along = d.x() * way.x() + d.y() * way.y();
    const qreal across = std::abs(d.x() * way.y() - d.y() * way.x());
    // Only what lies that way: within the quarter that opens from the control in that direction.
    if (along < 1 || across > along) continue;
    // A stop straight ahead beats a nearer one off to the side.
    const qreal score = along + 2 * across;
    if (score < bestScore) {
      bestScore = score;
      best = w;
    }
  }
  return best;
}

}  // namespace kavro
