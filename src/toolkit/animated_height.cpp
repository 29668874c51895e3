/*
 * Turns changes of a child's wanted height into a moving fixed height of the widget itself. Layout
 * requests and the child being shown or hidden lead to refresh(), which gives height_ a new
 * target; each value its controller publishes becomes the fixed height, and the resize that
 * follows lays the child out again.
 */
#include "toolkit/animated_height.h"

#include <QEvent>

#include <cmath>

namespace kavro {

AnimatedHeight::AnimatedHeight(QWidget* parent, Millis duration, Curve curve)
    : QWidget(parent), height_(0.0, duration, std::move(curve)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  height_.controller().setMotionScope(this);
  connect(&height_.controller(), &AnimationController::valueChanged, this, [this] {
    setFixedHeight(currentHeight());
    updateGeometry();
  });
}

void AnimatedHeight::setChild(QWidget* child) {
  if (child_) child_->deleteLater();
  child_ = child;
  child->setParent(this);
  child->installEventFilter(this);
  child->show();  // reparenting hides; it shows with this widget
  // The show() above reaches eventFilter and may set an animation going; the jump ends it, so a
  // new child starts at its full height.
  height_.jumpTo(targetHeight());
  setFixedHeight(currentHeight());
  placeChild();
}

int AnimatedHeight::targetHeight() const {
  if (!child_ || child_->isHidden()) return 0;
  const int w = width() > 0 ? width() : child_->sizeHint().width();
  return child_->hasHeightForWidth() ? child_->heightForWidth(w) : child_->sizeHint().height();
}

int AnimatedHeight::currentHeight() const {
  return static_cast<int>(std::lround(std::max(0.0, height_.value())));
}

void AnimatedHeight::refresh() {
  height_.animateTo(targetHeight());
  placeChild();
}

void AnimatedHeight::snap() {
  height_.jumpTo(targetHeight());
  setFixedHeight(currentHeight());
  placeChild();
}

QSize AnimatedHeight::sizeHint() const {
  return {child_ ? child_->sizeHint().width() : 0, currentHeight()};
}

void AnimatedHeight::placeChild() {
  if (!child_) return;
  // Growing from 40 to 100, the child gets 100 at once and is clipped; shrinking back, it starts
  // at 100 and follows the widget down to 40, so no gap opens below it.
  const int h = std::max(targetHeight(), currentHeight());
  child_->setGeometry(0, 0, width(), h);
}

bool AnimatedHeight::event(QEvent* e) {
  // A child's updateGeometry() arrives here.
  if (e->type() == QEvent::LayoutRequest) refresh();
  return QWidget::event(e);
}

bool AnimatedHeight::eventFilter(QObject* watched, QEvent* e) {
  if (watched == child_ && (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent))
    refresh();
  return QWidget::eventFilter(watched, e);
}

void AnimatedHeight::resizeEvent(QResizeEvent*) {
  placeChild();
}

}  // namespace kavro
