/*
 * Turns wheel, pinch and drag input into one scale and translation that the content paints
 * through. Events come from the filter on the content, or straight from event() when there is
 * none. zoomBy() and panBy() clamp the result and store it in the controller, whose changed signal
 * runs the callback. A value set on the controller directly reaches the callback the same way but
 * is not clamped, and new limits or a new content size count only from the next zoom or pan.
 */
#include "toolkit/pan_zoom.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace kavro {

void TransformController::setValue(const QTransform& value) {
  // An equal value emits nothing, so a listener that writes the same value back does not loop.
  if (value == value_) return;
  value_ = value;
  Q_EMIT changed();
}

PanZoomView::PanZoomView(QWidget* parent) : QWidget(parent) {
  grabGesture(Qt::PinchGesture);
  setController(nullptr);
}

void PanZoomView::setContent(QWidget* content) {
  if (content == content_) return;
  if (content_) content_->removeEventFilter(this);
  content_ = content;
  // A press begun on the old content must not go on as a drag over the new one.
  pressed_ = panning_ = false;
  if (!content_) return;
  content_->setParent(this);
  content_->installEventFilter(this);
  content_->setGeometry(rect());
  content_->show();
}

void PanZoomView::setController(TransformController* controller) {
  // Only this view's own connection is dropped, so other listeners of the old controller stay. The
  // view does not own a controller passed in, which must stay alive while it is set.
  disconnect(listening_);
  controller_ = controller ? controller : &own_;
  listening_ = connect(controller_, &TransformController::changed, this, [this] { apply(); });
  apply();
}

void PanZoomView::setOnTransform(std::function<void(const QTransform&)> apply) {
  apply_ = std::move(apply);
  // The parameter hides the method of the same name, hence this->.
  this->apply();
}

void PanZoomView::apply() {
  if (apply_) apply_(controller_->value());
}

void PanZoomView::resizeEvent(QResizeEvent* event) {
  if (content_) content_->setGeometry(rect());
  QWidget::resizeEvent(event);
}

QTransform PanZoomView::clamped(qreal scale, QPointF t) const {
  const qreal s = std::clamp(scale, limits_.minScale, limits_.maxScale);
  const qreal m = limits_.boundaryMargin;
  const QRectF boundary = QRectF(QPointF(0, 0), contentSize_).adjusted(-m, -m, m, m);
  const auto axis = [s](qreal translation, qreal view, qreal lo, qreal hi) {
    // The view, in content units, stays inside the boundary; a boundary smaller than the view is centred.
    if (view / s <= hi - lo) return std::clamp(translation, view - hi * s, -lo * s);
    return (view - (lo + hi) * s) / 2;
  };
  // Without a content size the translation is free and only the scale is limited.
  if (!contentSize_.isEmpty()) {
    t.setX(axis(t.x(), width(), boundary.left(), boundary.right()));
    t.setY(axis(t.y(), height(), boundary.top(), boundary.bottom()));
  }
  return QTransform(s, 0, 0, s, t.x(), t.y());
}

void PanZoomView::zoomBy(qreal factor, const QPointF& focus) {
  const QTransform& now = controller_->value();
  const qreal s = now.m11();
  // Clamped before the translation is worked out, so at a limit the ratio is 1 and the content
  // does not drift. From scale 1 and translation 0, doubling about x = 100 gives -100, and content
  // point 100 stays at 2 * 100 - 100 = 100.
  const qreal next = std::clamp(s * factor, limits_.minScale, limits_.maxScale);
  const QPointF t(now.dx(), now.dy());
  const QPointF moved = focus - (focus - t) * (next / s);
  controller_->setValue(clamped(next, moved));
}

void PanZoomView::panBy(const QPointF& delta) {
  const QTransform& now = controller_->value();
  controller_->setValue(clamped(now.m11(), QPointF(now.dx(), now.dy()) + delta));
}

bool PanZoomView::event(QEvent* event) {
  if (event->type() == QEvent::Gesture) {
    gesture(static_cast<QGestureEvent*>(event));
    return true;
  }
  // With content the filter has seen the event already; what the content left comes up here again.
  if (!content_ && handle(event)) return true;
  return QWidget::event(event);
}

bool PanZoomView::eventFilter(QObject* watched, QEvent* event) {
  if (content_ && watched == content_.data() && handle(event)) return true;
  return QWidget::eventFilter(watched, event);
}

void PanZoomView::gesture(QGestureEvent* event) {
  auto* pinch = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture));
  if (!pinch) return;
  if (pinch->state() == Qt::GestureStarted) pinchScale_ = 1;
  const qreal total = pinch->totalScaleFactor();
  // The total counts from the start of the pinch, so dividing by the last total gives this step:
  // totals of 1.2 and then 1.5 zoom by 1.2 and then 1.25.
  if (pinchScale_ > 0 && total > 0) zoomBy(total / pinchScale_, mapFromGlobal(pinch->centerPoint()));
  pinchScale_ = total;
  event->accept(pinch);
}

bool PanZoomView::handle(QEvent* event) {
  switch (event->type()) {
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      // One notch of 120 zooms by 1.1, two by 1.21, and a notch back divides by 1.1. A purely
      // horizontal wheel gives 0 and is left to the content.
      const qreal steps = wheel->angleDelta().y() / 120.0;
      if (steps == 0) return false;
      zoomBy(std::pow(1.1, steps), mapFromGlobal(wheel->globalPosition()));
      return true;
    }
    case QEvent::NativeGesture: {
      auto* native = static_cast<QNativeGestureEvent*>(event);
      if (native->gestureType() != Qt::ZoomNativeGesture) return false;
      zoomBy(1 + native->value(), mapFromGlobal(native->globalPosition()));
      return true;
    }
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      pressed_ = true;
      panning_ = false;
      pressAt_ = lastAt_ = mouse->globalPosition();
      return false;  // the content sees the press: it may be a tap
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (!pressed_) return false;
      // Moves within the slop are kept from the content. lastAt_ still holds the press point, so
      // the first pan covers the whole distance: crossing at 9 pixels pans by 9.
      if (!panning_ && QLineF(pressAt_, mouse->globalPosition()).length() < kDragSlop) return true;
      panning_ = true;
      panBy(mouse->globalPosition() - lastAt_);
      lastAt_ = mouse->globalPosition();
      return true;
    }
    case QEvent::MouseButtonRelease: {
      const bool wasPanning = panning_;
      pressed_ = panning_ = false;
      return wasPanning;  // a drag is not a tap
    }
    default: return false;
  }
}

}  // namespace kavro
