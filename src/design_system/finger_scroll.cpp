#include "design_system/finger_scroll.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

#include <cmath>

#include "toolkit/animation_controller.h"
#include "toolkit/failure.h"
#include "toolkit/pointer.h"
#include "toolkit/simulation.h"

namespace kavro {

namespace {

// A fling slows down by friction: its speed falls to kDrag of itself every second.
constexpr double kDrag = 0.135;
// Slower than this (pixels per second) a release only stops, and a fling comes to rest.
constexpr double kMinFlingVelocity = 50.0;

bool fromFinger(const QMouseEvent* e) {
  return e->deviceType() == QInputDevice::DeviceType::TouchScreen;
}

QScrollBar* barOf(QAbstractScrollArea* area, Qt::Orientation axis) {
  return axis == Qt::Vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
}

// The scroll position that a finger movement of `delta` (pixels, right or down positive) asks for.
// Content follows the finger: a finger moving up or towards the start shows what lies further on.
double scrollDelta(const QAbstractScrollArea* area, Qt::Orientation axis, QPointF delta) {
  if (axis == Qt::Vertical) return -delta.y();
  return area->isRightToLeft() ? delta.x() : -delta.x();
}

class FingerScroller final : public QObject {
 public:
  static FingerScroller& instance() {
    static auto* scroller = new FingerScroller;
    return *scroller;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    // The second of two quick presses comes as a double click instead of a press.
    const bool pressed = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    if (!pressed && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
    if (sending_ || !watched->isWidgetType()) return false;
    try {
      auto* e = static_cast<QMouseEvent*>(event);
      if (pressed) return press(static_cast<QWidget*>(watched), e);
      if (type == QEvent::MouseMove) return move(e);
      return release(e);
    } catch (...) {
      reportUnhandled(std::current_exception(), "finger scrolling");
      return false;
    }
  }

 private:
  FingerScroller() {
    // The scroll bar's listeners (the area, its content) run inside this frame's slot.
    connect(&fling_, &AnimationController::valueChanged, this,
            [this](double v) { runReported("finger fling", [&] { flingTo(v); }); });
  }

  bool press(QWidget* target, QMouseEvent* e) {
    // A press (of any kind) inside a flinging area stops the fling where it is.
    if (flung_ && (flung_->viewport() == target || flung_->viewport()->isAncestorOf(target))) stopFling();
    if (!fromFinger(e) || e->button() != Qt::LeftButton) return false;
    // The event comes by again for every parent it is passed on to; the first one is the target.
    if (down_ && pressed_ && target->isAncestorOf(pressed_) && e->timestamp() == pressStamp_) return false;
    pressStamp_ = e->timestamp();
    down_ = true;
    dragging_ = false;
    pressed_ = target;
    start_ = e->globalPosition();
    pressedAt_ = clock().now();
    tracker_.reset();
    tracker_.addPosition(pressedAt_, start_);
    return false;
  }

  bool move(QMouseEvent* e) {
    if (!down_ || !fromFinger(e)) return false;
    if (!(e->buttons() & Qt::LeftButton)) {
      down_ = dragging_ = false;
      return false;
    }
    const QPointF at = e->globalPosition();
    if (dragging_) {
      tracker_.addPosition(clock().now(), at);
      if (!area_) {
        down_ = dragging_ = false;
        return true;
      }
      QScrollBar* bar = barOf(area_, axis_);
      bar->setValue(int(std::lround(from_ + scrollDelta(area_, axis_, at - origin_))));
      return true;
    }
    const QPointF delta = at - start_;
    if (std::abs(delta.x()) <= kTouchSlop && std::abs(delta.y()) <= kTouchSlop) {
      tracker_.addPosition(clock().now(), at);
      return false;
    }
    // Past the slop: a scroll, or not ours for the rest of this press.
    down_ = false;
    if (clock().now() - pressedAt_ >= kLongPressDelay || QWidget::mouseGrabber() || !pressed_) return false;
    axis_ = std::abs(delta.y()) >= std::abs(delta.x()) ? Qt::Vertical : Qt::Horizontal;
    area_ = areaFor(pressed_, axis_, delta);
    if (!area_) return false;
    down_ = dragging_ = true;
    // Measured from where the slop was crossed, so the content does not jump by the slop.
    const qreal along = axis_ == Qt::Vertical ? delta.y() : delta.x();
    const QPointF slop = axis_ == Qt::Vertical ? QPointF(0, std::copysign(kTouchSlop, along))
                                               : QPointF(std::copysign(kTouchSlop, along), 0);
    origin_ = start_ + slop;
    from_ = barOf(area_, axis_)->value();
    letGo();
    tracker_.addPosition(clock().now(), at);
    barOf(area_, axis_)->setValue(int(std::lround(from_ + scrollDelta(area_, axis_, at - origin_))));
    return true;
  }

  bool release(QMouseEvent* e) {
    if (!down_ || e->button() != Qt::LeftButton || !fromFinger(e)) return false;
    const bool wasDragging = dragging_;
    down_ = dragging_ = false;
    if (!wasDragging) return false;
    if (area_) {
      const QPointF v = tracker_.velocity();
      const double speed = scrollDelta(area_, axis_, v);
      if (std::abs(speed) >= kMinFlingVelocity) startFling(speed);
    }
    return true;
  }

  // The innermost area holding `target` in its viewport that can scroll along `axis` the way the
  // finger moved.
  static QAbstractScrollArea* areaFor(QWidget* target, Qt::Orientation axis, QPointF delta) {
    for (QWidget* w = target; w; w = w->parentWidget()) {
      auto* area = qobject_cast<QAbstractScrollArea*>(w);
      if (!area || !(area->viewport() == target || area->viewport()->isAncestorOf(target))) continue;
      const QScrollBar* bar = barOf(area, axis);
      const double want = scrollDelta(area, axis, delta);
      if ((want > 0 && bar->value() < bar->maximum()) || (want < 0 && bar->value() > bar->minimum())) return area;
    }
    return nullptr;
  }

  // The control under the finger lets go without a tap: a release far outside it.
  void letGo() {
    if (!pressed_) return;
    const QPointF far(-1e6, -1e6);
    QMouseEvent cancel(QEvent::MouseButtonRelease, far, far, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    sending_ = true;
    QApplication::sendEvent(pressed_, &cancel);
    sending_ = false;
  }

  void startFling(double velocity) {
    flung_ = area_;
    flingAxis_ = axis_;
    const double from = barOf(flung_, flingAxis_)->value();
    fling_.animateWith(std::make_unique<FrictionSimulation>(kDrag, from, velocity, kMinFlingVelocity));
  }

  void flingTo(double value) {
    if (!flung_) return stopFling();
    QScrollBar* bar = barOf(flung_, flingAxis_);
    bar->setValue(int(std::lround(value)));
    // Stops at the ends: nothing scrolls past them.
    if (value <= bar->minimum() || value >= bar->maximum()) stopFling();
  }

  void stopFling() {
    flung_ = nullptr;
    if (fling_.isAnimating()) fling_.stop();
  }

  AnimationController fling_{AnimationController::unbounded(0)};
  QPointer<QAbstractScrollArea> flung_;
  Qt::Orientation flingAxis_ = Qt::Vertical;

  bool down_ = false;
  bool dragging_ = false;
  bool sending_ = false;
  QPointer<QWidget> pressed_;
  QPointer<QAbstractScrollArea> area_;
  Qt::Orientation axis_ = Qt::Vertical;
  QPointF start_;
  QPointF origin_;
  double from_ = 0;
  Millis pressedAt_{0};
  quint64 pressStamp_ = 0;
  VelocityTracker tracker_;
};

}  // namespace

void installFingerScrolling() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  qApp->installEventFilter(&FingerScroller::instance());
}

}  // namespace kavro
