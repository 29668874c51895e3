#pragma once
// A row that can be swiped away sideways, from the end edge towards the start only (right to left,
// mirrored in right-to-left). What lies behind the row (`background`) shows while it is moved. A
// release past 40 % of the width, or a fling towards the start, asks the owner first: a yes slides
// the row out and reports it dismissed, a no springs it back. Mouse and touch alike; the drag starts
// once the press has moved past the slop sideways, so taps and vertical scrolls pass untouched.

#include <QCoro/QCoroTask>

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "toolkit/alive.h"
#include "toolkit/animation_controller.h"
#include "toolkit/pointer.h"

namespace kavro {

class SwipeDismiss : public QWidget {
 public:
  using Confirm = std::function<QCoro::Task<bool>()>;

  // Takes both widgets. `confirm` decides whether a completed swipe dismisses the row.
  SwipeDismiss(QWidget* child, QWidget* background, Confirm confirm, std::function<void()> onDismissed,
               QWidget* parent = nullptr);
  ~SwipeDismiss() override;

  // Also follows drags that start on `handle` (a descendant that keeps its presses to itself).
  void watch(QWidget* handle);

  // How far the row is moved now, in pixels towards the start (never below 0).
  qreal offset() const { return offset_; }
  bool isAsking() const { return asking_; }
  QWidget* child() const { return child_; }
  QWidget* background() const { return background_; }

  static constexpr qreal kDismissFraction = 0.4;
  static constexpr qreal kFlingVelocity = 700;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Pixels towards the start for a pointer movement of `dx` (positive to the right).
  qreal towardStart(qreal dx) const { return layoutDirection() == Qt::RightToLeft ? dx : -dx; }
  void setOffset(qreal offset);
  void place();
  void release(qreal velocityTowardStart);
  QCoro::Task<> ask();
  void slideTo(qreal target, std::function<void()> then);

  QPointer<QWidget> child_;
  QList<QPointer<QWidget>> handles_;
  QPointer<QWidget> background_;
  Confirm confirm_;
  std::function<void()> onDismissed_;
  AnimationController motion_;
  qreal offset_ = 0;
  qreal from_ = 0;
  qreal to_ = 0;
  std::function<void()> then_;
  bool down_ = false;
  bool dragging_ = false;
  bool asking_ = false;
  bool dismissed_ = false;
  qreal startX_ = 0;
  qreal startY_ = 0;
  qreal lastX_ = 0;
  VelocityTracker tracker_;
  AliveGuard alive_;
};

}  // namespace kavro
