/*
 * Turns raw mouse events into presses, taps, long presses, hovers and vertical drags, and tells
 * watchers about presses anywhere in the application. Pressable and VerticalDragRecognizer each
 * filter one target widget; the first lets every event through, while the second consumes moves
 * and the release once a drag has begun. A drag feeds its positions to a VelocityTracker, which is
 * read at the release. PointerWatch is a movable handle to a callback held by the single
 * PressWatcher. Callbacks run after the state they depend on has been updated.
 */
#include "toolkit/pointer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <cmath>
#include <map>

#include "toolkit/failure.h"

namespace kavro {
namespace {

constexpr Millis kVelocityHorizon{100};
constexpr Millis kAssumePointerStopped{40};

bool beyondSlop(const QPointF& from, const QPointF& to) {
  return QLineF(from, to).length() > kTouchSlop;
}

}  // namespace

Pressable::Pressable(QWidget* target) : QObject(target), target_(target) {
  target->installEventFilter(this);
}

void Pressable::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // A press cut short by disabling ends in onCancel, so a reported onDown is not left open.
  if (!enabled && pressed_) cancel();
}

bool Pressable::eventFilter(QObject* watched, QEvent* event) {
  if (watched != target_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so without this case the second of two
    // quick taps would be lost.
    case QEvent::MouseButtonDblClick: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() == Qt::LeftButton && enabled_ && !pressed_) press(e->position());
      break;
    }
    case QEvent::MouseMove:
      // Leaving the slop ends the press for good: coming back does not revive it, and the release
      // then reports nothing.
      if (pressed_ && beyondSlop(origin_, static_cast<QMouseEvent*>(event)->position())) cancel();
      break;
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() == Qt::LeftButton && pressed_) release(e->position());
      break;
    }
    case QEvent::TouchCancel:
    case QEvent::UngrabMouse:
    case QEvent::Hide:
    case QEvent::EnabledChange:
      if (pressed_) cancel();
      // Hover is cleared here without waiting for a Leave event.
      if (event->type() == QEvent::Hide) setHovered(false);
      break;
    case QEvent::Enter:
      setHovered(true);
      break;
    case QEvent::Leave:
      setHovered(false);
      break;
    default:
      break;
  }
  return false;
}

void Pressable::press(const QPointF& pos) {
  pressed_ = true;
  longPressed_ = false;
  origin_ = pos;
  // Tested at the press: a long press handler set while the button is already down starts no timer
  // for this press.
  if (onLongPress) {
    longPressTimer_ = clock().after(kLongPressDelay, [this] {
      // Set before the callback, so the later release still reports onUp but no tap.
      longPressed_ = true;
      callReported(onLongPress, "long press");
    });
  }
  callReported(onDown, "press");
}

void Pressable::release(const QPointF& pos) {
  pressed_ = false;
  longPressTimer_.cancel();
  // Decided before onUp runs, since that callback may resize the target or start a new press. The
  // rectangle test catches a press near the edge that is lifted just outside, still within the
  // slop.
  const bool tap = !longPressed_ && target_->rect().contains(pos.toPoint());
  callReported(onUp, "press");
  if (tap) callReported(onTap, "tap");
}

void Pressable::cancel() {
  // Cleared before the callback, so a Hide event it causes does not cancel twice.
  pressed_ = false;
  longPressTimer_.cancel();
  callReported(onCancel, "press");
}

void Pressable::setHovered(bool hovered) {
  if (hovered_ == hovered) return;
  hovered_ = hovered;
  callReported(onHover, "hover", hovered);
}

void VelocityTracker::addPosition(Millis time, const QPointF& position) {
  // A ring: once it is full, the new sample overwrites the oldest.
  samples_[next_] = {time, position};
  next_ = (next_ + 1) % kCapacity;
  count_ = std::min(count_ + 1, kCapacity);
}

QPointF VelocityTracker::velocity() const {
  if (count_ < 2) return {};
  // Walk back from the newest sample while samples are recent and the pointer kept moving.
  const int newest = (next_ + kCapacity - 1) % kCapacity;
  const Millis end = samples_[newest].time;
  double st = 0, sx = 0, sy = 0, stt = 0, stx = 0, sty = 0;
  int n = 0;
  Millis previous = end;
  for (int i = 0; i < count_; ++i) {
    const Sample& s = samples_[(newest - i + kCapacity) % kCapacity];
    // Stops at samples over 100 ms old or at a gap over 40 ms. With samples at 0, 10 and 60 ms the
    // gap of 50 leaves only the newest, and the velocity is zero.
    if (end - s.time > kVelocityHorizon || previous - s.time > kAssumePointerStopped) break;
    previous = s.time;
    const double t = std::chrono::duration<double>(s.time - end).count();
    st += t;
    sx += s.position.x();
    sy += s.position.y();
    stt += t * t;
    stx += t * s.position.x();
    sty += t * s.position.y();
    ++n;
  }
  // The slope of a least-squares line through the samples, in pixels per second. For y = 0, 10, 20
  // at -0.02, -0.01 and 0 s it is 0.6 / 0.0006 = 1000. Samples that all share one time make the
  // denominator 0.
  const double denom = n * stt - st * st;
  if (n < 2 || denom <= 0) return {};
  QPointF v((n * stx - st * sx) / denom, (n * sty - st * sy) / denom);
  const double length = std::hypot(v.x(), v.y());
  // Both components shrink by the same factor, which keeps the direction.
  if (length > kMaxFlingVelocity) v *= kMaxFlingVelocity / length;
  return v;
}

VerticalDragRecognizer::VerticalDragRecognizer(QWidget* target) : QObject(target), target_(target) {
  target->installEventFilter(this);
}

bool VerticalDragRecognizer::eventFilter(QObject* watched, QEvent* event) {
  if (watched != target_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton) return false;
      down_ = true;
      dragging_ = false;
      startY_ = lastY_ = e->globalPosition().y();
      tracker_.reset();
      tracker_.addPosition(clock().now(), e->globalPosition());
      return false;
    }
    case QEvent::MouseMove: {
      if (!down_) return false;
      auto* e = static_cast<QMouseEvent*>(event);
      const qreal y = e->globalPosition().y();
      tracker_.addPosition(clock().now(), e->globalPosition());
      if (!dragging_) {
        // Only vertical distance counts, so a sideways move does not start a drag. The moves
        // before the start pass through to the target.
        if (std::abs(y - startY_) <= kTouchSlop) return false;
        // Measured from where the slop was crossed, so the card does not jump by the slop.
        dragging_ = true;
        lastY_ = startY_ + (y > startY_ ? kTouchSlop : -kTouchSlop);
        callReported(onStart, "drag");
      }
      // A press at y = 100 that moves at once to 103 plus the slop reports 3, not the whole
      // distance.
      const qreal dy = y - lastY_;
      lastY_ = y;
      if (dy != 0) callReported(onUpdate, "drag", dy);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton || !down_) return false;
      down_ = false;
      if (!dragging_) return false;
      // Cleared before onEnd, so a callback that hides the target does not also set off onCancel.
      dragging_ = false;
      // The release adds a sample at the current time, so a finger that rested over 40 ms before
      // lifting ends the drag with velocity zero.
      tracker_.addPosition(clock().now(), e->globalPosition());
      callReported(onEnd, "drag", tracker_.velocity().y());
      return true;
    }
    case QEvent::TouchCancel:
    case QEvent::UngrabMouse:
    case QEvent::Hide:
      cancel();
      return false;
    default:
      return false;
  }
}

void VerticalDragRecognizer::cancel() {
  const bool was = dragging_;
  down_ = dragging_ = false;
  if (was) callReported(onCancel, "drag");
}

namespace {

// Holds the callbacks of the live PointerWatch handles. Its filter sits on the application object,
// which must exist before the first add(), and stays there only while a callback is registered.
class PressWatcher final : public QObject {
 public:
  static PressWatcher& instance() {
    static auto* watcher = new PressWatcher;
    return *watcher;
  }
  quint64 add(PointerWatch::Callback callback) {
    if (callbacks_.empty()) qApp->installEventFilter(this);
    // Ids start at 1, which leaves 0 to mark a PointerWatch that holds nothing.
    callbacks_.emplace(++lastId_, std::move(callback));
    return lastId_;
  }
  void remove(quint64 id) {
    callbacks_.erase(id);
    if (callbacks_.empty()) qApp->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType()) return false;
    auto* e = static_cast<QMouseEvent*>(event);
    // A press that nobody accepts travels up the parents and passes here once per parent.
    if (e->timestamp() == lastTimestamp_ && e->globalPosition() == lastPos_ && seenOnce_) return false;
    // Without this flag a first press that matched the initial zero timestamp and position would
    // pass for a repeat.
    seenOnce_ = true;
    lastTimestamp_ = e->timestamp();
    lastPos_ = e->globalPosition();
    // A callback may delete the pressed widget; the ones after it then get null.
    QPointer<QWidget> target = static_cast<QWidget*>(watched);
    // The ids are copied because a callback may add or remove watches. One added now first hears
    // the next press.
    std::vector<quint64> ids;
    for (const auto& [id, _] : callbacks_) ids.push_back(id);
    for (quint64 id : ids) {
      auto it = callbacks_.find(id);
      if (it == callbacks_.end()) continue;  // removed by an earlier callback
      // A copy, so a callback that removes its own watch does not destroy the function while it
      // runs.
      PointerWatch::Callback fn = it->second;
      callReported(fn, "pointer watch", lastPos_, target.data());
    }
    return false;
  }

 private:
  std::map<quint64, PointerWatch::Callback> callbacks_;
  quint64 lastId_ = 0;
  bool seenOnce_ = false;
  quint64 lastTimestamp_ = 0;
  QPointF lastPos_;
};

}  // namespace

PointerWatch::PointerWatch(Callback callback) : id_(PressWatcher::instance().add(std::move(callback))) {}

PointerWatch::~PointerWatch() {
  if (id_) PressWatcher::instance().remove(id_);
}

PointerWatch::PointerWatch(PointerWatch&& other) noexcept : id_(std::exchange(other.id_, 0)) {}

PointerWatch& PointerWatch::operator=(PointerWatch&& other) noexcept {
  // Without this test, assigning a watch to itself would unregister its callback and keep a dead
  // id.
  if (this != &other) {
    if (id_) PressWatcher::instance().remove(id_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

}  // namespace kavro
