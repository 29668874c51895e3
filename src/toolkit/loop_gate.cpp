#include "toolkit/loop_gate.h"

#include <QApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>

#include "toolkit/failure.h"
#include "toolkit/media.h"

namespace kavro {

namespace {

// Kept on the window by every gate watching it, so that a gate made later knows it too.
constexpr char kBehind[] = "_kavro_behind";

bool behind(const QWidget* window) {
  const QVariant known = window->property(kBehind);
  if (known.isValid()) return known.toBool();
  // Shown and not the active one while another of this application's is.
  return window->isVisible() && !window->isActiveWindow() && QApplication::activeWindow() != nullptr;
}

}  // namespace

LoopGate::LoopGate(QWidget* widget, std::function<void()> sync)
    : QObject(widget), widget_(widget), sync_(std::move(sync)) {
  widget->installEventFilter(this);
  watchWindow();
  connect(&MediaSignals::instance(), &MediaSignals::changed, this,
          [this] { callReported(sync_, "loop gate"); });
}

void LoopGate::watchWindow() {
  QWidget* window = widget_->window();
  if (window == window_) return;
  if (window_ && window_ != widget_) window_->removeEventFilter(this);
  window_ = window;
  if (window != widget_) window->installEventFilter(this);
}

bool LoopGate::visible() const {
  return widget_->isVisible() && !widget_->window()->isMinimized();
}

bool LoopGate::inFront() const {
  return !behind(widget_->window());
}

bool LoopGate::reduced() const {
  return motionReduced(widget_);
}

bool LoopGate::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget_) {
    switch (event->type()) {
      // Its window may have changed with its own parent or an ancestor's, which it hears as a show.
      case QEvent::ParentChange:
      case QEvent::Show:
        watchWindow();
        callReported(sync_, "loop gate");
        break;
      case QEvent::Hide:
        callReported(sync_, "loop gate");
        break;
      default:
        break;
    }
  }
  // The window's own state: minimised, nothing of it is seen. Another window came in front of it (one
  // of this application's or another's: the platform deactivates it) or left. A window just shown is in
  // front; a display without a window manager may never tell it is active, nor that it is not.
  if (watched == window_) {
    switch (event->type()) {
      case QEvent::WindowStateChange:
        callReported(sync_, "loop gate");
        break;
      case QEvent::WindowActivate:
      case QEvent::WindowDeactivate:
      case QEvent::Show:
        window_->setProperty(kBehind, event->type() == QEvent::WindowDeactivate);
        callReported(sync_, "loop gate");
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace kavro
