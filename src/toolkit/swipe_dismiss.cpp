/*
 * Follows a sideways drag through an event filter on this widget and the watched ones, and turns
 * it into one offset from which the row and its background are placed. While the pointer drags,
 * moves change the offset directly; after the release the animation drives it from from_ to to_. A
 * release that counts as a dismissal goes through ask() first, whose answer picks the slide back
 * or the slide out that ends in onDismissed_.
 */
#include "toolkit/swipe_dismiss.h"

#include <QMouseEvent>

#include <cmath>

#include "toolkit/async.h"
#include "toolkit/curves.h"
#include "toolkit/failure.h"

namespace kavro {

namespace {
constexpr Millis kSlide{220};
}

SwipeDismiss::SwipeDismiss(QWidget* child, QWidget* background, Confirm confirm, std::function<void()> onDismissed,
                           QWidget* parent)
    : QWidget(parent),
      child_(child),
      background_(background),
      confirm_(std::move(confirm)),
      onDismissed_(std::move(onDismissed)),
      motion_(AnimationController::Config{kSlide}, this) {
  background_->setParent(this);
  child_->setParent(this);
  background_->hide();
  child_->raise();
  setSizePolicy(child_->sizePolicy());
  installEventFilter(this);
  watch(child_);
  connect(&motion_, &AnimationController::valueChanged, this, [this](double t) {
    // An eased value of 0.5 on a slide from 40 to 0 puts the row at 20.
    setOffset(from_ + (to_ - from_) * curves::easeOut().transform(t));
  });
  connect(&motion_, &AnimationController::statusChanged, this, [this](AnimationStatus status) {
    if (status != AnimationStatus::completed || !then_) return;
    // Emptied before the call, so the action runs once and may itself start another slide.
    callReported(std::exchange(then_, {}), "swipe");
  });
}

SwipeDismiss::~SwipeDismiss() {
  // The children outlive this object's members while QWidget deletes them: they must not call back.
  for (const QPointer<QWidget>& handle : handles_) {
    if (handle) handle->removeEventFilter(this);
  }
  removeEventFilter(this);
}

void SwipeDismiss::watch(QWidget* handle) {
  handle->installEventFilter(this);
  handles_ << handle;
}

QSize SwipeDismiss::sizeHint() const { return child_ ? child_->sizeHint() : QSize(); }
QSize SwipeDismiss::minimumSizeHint() const { return child_ ? child_->minimumSizeHint() : QSize(); }
bool SwipeDismiss::hasHeightForWidth() const { return child_ && child_->hasHeightForWidth(); }
int SwipeDismiss::heightForWidth(int width) const { return child_ ? child_->heightForWidth(width) : -1; }

void SwipeDismiss::resizeEvent(QResizeEvent*) { place(); }

void SwipeDismiss::place() {
  if (!child_) return;
  const int shift = int(std::lround(layoutDirection() == Qt::RightToLeft ? offset_ : -offset_));
  child_->setGeometry(QRect(QPoint(shift, 0), size()));
  background_->setGeometry(rect());
  background_->setVisible(offset_ > 0);
}

void SwipeDismiss::setOffset(qreal offset) {
  // Dragging back past the resting place stays at 0, and as lastX_ keeps following the pointer,
  // the next move towards the start shifts the row at once.
  offset_ = std::max<qreal>(0, offset);
  place();
}

bool SwipeDismiss::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWidgetType()) return false;
  // The size hints come from the child, so a change in it must reach the layout around this
  // widget.
  if (event->type() == QEvent::LayoutRequest && watched == child_) updateGeometry();
  if (asking_ || dismissed_ || motion_.isAnimating()) {
    // While the owner decides or the row moves, the row takes no new drag.
    return dragging_ && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease);
  }
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton) return false;
      down_ = true;
      dragging_ = false;
      // Global positions, because the row moves under the pointer and local ones would shift with
      // it.
      startX_ = lastX_ = e->globalPosition().x();
      startY_ = e->globalPosition().y();
      tracker_.reset();
      tracker_.addPosition(clock().now(), e->globalPosition());
      return false;
    }
    case QEvent::MouseMove: {
      if (!down_) return false;
      auto* e = static_cast<QMouseEvent*>(event);
      const QPointF at = e->globalPosition();
      tracker_.addPosition(clock().now(), at);
      if (!dragging_) {
        const qreal dx = at.x() - startX_;
        // Only a sideways move towards the start, past the slop, and more sideways than up or down.
        if (towardStart(dx) <= kTouchSlop || std::abs(dx) < std::abs(at.y() - startY_)) return false;
        dragging_ = true;
        // Counts from the edge of the slop, so the row does not jump: with a slop of 10 and a
        // press at 300, a move left to 285 shifts it by 5.
        lastX_ = startX_ + (dx > 0 ? kTouchSlop : -kTouchSlop);
      }
      setOffset(offset_ + towardStart(at.x() - lastX_));
      lastX_ = at.x();
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton || !down_) return false;
      down_ = false;
      if (!dragging_) return false;
      dragging_ = false;
      tracker_.addPosition(clock().now(), e->globalPosition());
      release(towardStart(tracker_.velocity().x()));
      return true;
    }
    case QEvent::UngrabMouse:
    case QEvent::Hide:
      // A drag that loses the mouse or is hidden springs back without asking.
      if (dragging_) slideTo(0, {});
      down_ = dragging_ = false;
      return false;
    default:
      return false;
  }
}

void SwipeDismiss::release(qreal velocityTowardStart) {
  const bool far = offset_ >= width() * kDismissFraction;
  const bool flung = velocityTowardStart >= kFlingVelocity;
  // In a row 300 wide, 120 is far enough, but a fling of 700 back towards the end still cancels
  // it.
  if ((far || flung) && velocityTowardStart > -kFlingVelocity) {
    launch(ask(), "swipe to remove");
  } else {
    slideTo(0, {});
  }
}

QCoro::Task<> SwipeDismiss::ask() {
  // This widget may be deleted while the confirmation is awaited, so members are touched after it
  // only if the token still says alive.
  const AliveToken alive = alive_.token();
  asking_ = true;
  bool yes = false;
  try {
    yes = confirm_ ? co_await confirm_() : true;
  } catch (...) {
    if (alive) asking_ = false;
    if (alive) slideTo(0, {});
    throw;
  }
  if (!alive) co_return;
  asking_ = false;
  if (!yes) {
    slideTo(0, {});
    co_return;
  }
  dismissed_ = true;
  slideTo(width(), [this] {
    if (onDismissed_) onDismissed_();
  });
}

void SwipeDismiss::slideTo(qreal target, std::function<void()> then) {
  from_ = offset_;
  to_ = target;
  // Replaces the action of an earlier slide; a spring back passes an empty one, so nothing runs at
  // its end.
  then_ = std::move(then);
  motion_.forward(0.0);
}

}  // namespace kavro
