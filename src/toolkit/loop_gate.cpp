#include "toolkit/loop_gate.h"

#include <QEvent>
#include <QWidget>

#include "toolkit/failure.h"
#include "toolkit/media.h"

namespace kavro {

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
  // The window's own state: minimised, nothing of it is seen.
  if (watched == window_ && event->type() == QEvent::WindowStateChange) callReported(sync_, "loop gate");
  return false;
}

}  // namespace kavro
