#pragma once
// Widgets that read state but may be built before they sit in the widget tree (a sheet's content is
// placed in its card after it is built): their first rebuild waits until a container is above them.

#include <QEvent>
#include <QWidget>

#include <functional>

#include "state/widget_ref.h"

namespace kavro {

namespace detail {

class PlacedWire : public QObject {
 public:
  PlacedWire(QWidget* widget, std::function<void()> wire) : QObject(widget), widget_(widget), wire_(std::move(wire)) {
    widget->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != widget_ || !wire_) return false;
    if (event->type() != QEvent::ParentChange && event->type() != QEvent::Show) return false;
    if (!containerFor(widget_)) return false;
    widget_->removeEventFilter(this);
    std::function<void()> wire = std::move(wire_);
    wire_ = nullptr;
    deleteLater();
    wire();
    return false;
  }

 private:
  QWidget* widget_;
  std::function<void()> wire_;
};

}  // namespace detail

// Call once from the constructor: runs `wire` once, as soon as `widget` sits below a provided
// container (at once when it already does).
inline void whenPlaced(QWidget* widget, std::function<void()> wire) {
  if (containerFor(widget)) {
    wire();
    return;
  }
  new detail::PlacedWire(widget, std::move(wire));
}

}  // namespace kavro
