#include "toolkit/loop_gate.h"

#include <QEvent>
#include <QWidget>

#include "toolkit/failure.h"
#include "toolkit/media.h"

namespace kavro {

LoopGate::LoopGate(QWidget* widget, std::function<void()> sync)
    : QObject(widget), widget_(widget), sync_(std::move(sync)) {
  widget->installEventFilter(this);
  connect(&MediaSignals::instance(), &MediaSignals::changed, this,
          [this] { callReported(sync_, "loop gate"); });
}

bool LoopGate::visible() const {
  return widget_->isVisible();
}

bool LoopGate::reduced() const {
  return motionReduced(widget_);
}

bool LoopGate::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget_) {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::ParentChange:
        callReported(sync_, "loop gate");
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace kavro
