/*
 * Filters mouse events for the whole application, dropping presses that land in a rectangle marked
 * shortly before and noting where the latest press or scroll fell. changedBySelf() stores the
 * marks, in window coordinates with an end time, and the filter checks presses on widgets against
 * them. dropping_ carries the decision from a press to its moves and release. The free functions
 * have no effect without an application object.
 */
#include "toolkit/tap_guard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace kavro::tap_guard {
namespace {

// One application-wide filter, made on the first change and gone with the application.
class Guard final : public QObject {
 public:
  static Guard& instance() {
    // Owned by the application; the QPointer turns null when that goes, so a later application
    // gets a filter of its own.
    static QPointer<Guard> guard;
    if (!guard) {
      guard = new Guard(qApp);
      qApp->installEventFilter(guard);
    }
    return *guard;
  }

  void hold(const QWidget* window, const QRect& rect, Millis until) {
    prune();
    held_.push_back({const_cast<QWidget*>(window), rect, until});
  }

  bool holds(const QWidget* window, QPointF globalPos) {
    prune();
    for (const Held& h : held_) {
      if (h.window != window) continue;
      if (h.rect.contains(h.window->mapFromGlobal(globalPos).toPoint())) return true;
    }
    return false;
  }

  std::optional<Millis> lastTouchIn(const QWidget* area) const {
    const QWidget* window = area->window();
    // One touch is kept for all windows together, so a later press in another window gives none
    // here.
    if (!last_.window || last_.window != window) return std::nullopt;
    const QRect box(area->mapTo(window, QPoint(0, 0)), area->size());
    if (!box.contains(window->mapFromGlobal(last_.globalPos).toPoint())) return std::nullopt;
    return last_.at;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Wheel:
        if (watched->isWidgetType()) note(static_cast<QWidget*>(watched), static_cast<QWheelEvent*>(event)->globalPosition());
        return false;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        // An application filter also sees events sent to windows that are not widgets; these pass.
        if (!watched->isWidgetType()) return false;
        auto* e = static_cast<QMouseEvent*>(event);
        // Noted before the hold is checked, so a dropped press counts as a touch too.
        note(static_cast<QWidget*>(watched), e->globalPosition());
        // A new press decides anew: a gesture whose release never came ends here.
        dropping_ &= ~e->button();
        if (held_.empty() || !holds(static_cast<QWidget*>(watched)->window(), e->globalPosition())) return false;
        dropping_ |= e->button();
        return true;
      }
      case QEvent::MouseMove:
        return dropping_ != Qt::NoButton && watched->isWidgetType();
      case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Tracked by button: a release is dropped only if the press of that same button was.
        if (!(dropping_ & e->button()) || !watched->isWidgetType()) return false;
        dropping_ &= ~e->button();
        return true;
      }
      default:
        return false;
    }
  }

 private:
  explicit Guard(QObject* parent) : QObject(parent) {}

  struct Held {
    QPointer<QWidget> window;
    QRect rect;  // in the window
    Millis until;
  };

  void prune() {
    const Millis now = clock().now();
    // The end is exclusive: a hold of 500 set at 1000 drops a press at 1499 and lets one at 1500
    // through.
    std::erase_if(held_, [now](const Held& h) { return !h.window || now >= h.until; });
  }

  void note(QWidget* receiver, QPointF globalPos) {
    last_ = {receiver->window(), globalPos, clock().now()};
  }

  struct Touch {
    QPointer<QWidget> window;
    QPointF globalPos;
    Millis at{0};
  };

  std::vector<Held> held_;
  Touch last_;
  Qt::MouseButtons dropping_ = Qt::NoButton;
};

}  // namespace

void changedBySelf(const QWidget* area, Millis hold) {
  if (!area || !qApp) return;
  const QWidget* window = area->window();
  changedBySelf(window, QRect(area->mapTo(window, QPoint(0, 0)), area->size()), hold);
}

void changedBySelf(const QWidget* window, const QRect& rect, Millis hold) {
  if (!window || !qApp || rect.isEmpty()) return;
  Guard::instance().hold(window, rect, clock().now() + hold);
}

bool holds(const QWidget* window, QPointF globalPos) {
  if (!window || !qApp) return false;
  return Guard::instance().holds(window, globalPos);
}

void watchPresses() {
  // Making the filter is what starts the watch.
  if (qApp) Guard::instance();
}

std::optional<Millis> lastTouchIn(const QWidget* area) {
  if (!area || !qApp) return std::nullopt;
  return Guard::instance().lastTouchIn(area);
}

}  // namespace kavro::tap_guard
