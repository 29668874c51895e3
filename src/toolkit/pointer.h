#pragma once
// Pointer input for painted controls: a pressable behaviour (tap, long press, cancel, hover), a
// velocity tracker for flings, a vertical drag recogniser and an application-wide watch on presses.
// Time comes from the clock, so tests drive long presses and flings with the fake clock.

#include <QObject>
#include <QPointF>

#include <array>
#include <functional>

#include "toolkit/clock.h"

class QWidget;

namespace kavro {

// How far a finger may wander before a press stops being a tap (and a drag may begin).
inline constexpr qreal kTouchSlop = 18.0;
inline constexpr Millis kLongPressDelay{500};
inline constexpr qreal kMaxFlingVelocity = 8000.0;

// Watches a widget's presses without consuming them: the widget and its parents (a scroll area) still
// receive every event. A press that wanders beyond the slop, or that the widget loses (a grab taken
// by someone else, the widget hidden), is cancelled.
class Pressable : public QObject {
 public:
  explicit Pressable(QWidget* target);

  std::function<void()> onDown;
  std::function<void()> onUp;      // a press that ended with the finger lifted (tap or not)
  std::function<void()> onCancel;  // a press that ended any other way
  std::function<void()> onTap;     // lifted inside, within the slop, and no long press fired
  // Fires once the press is held kLongPressDelay without moving; the release then taps nothing.
  std::function<void()> onLongPress;
  std::function<void(bool hovered)> onHover;

  bool isPressed() const { return pressed_; }
  bool isHovered() const { return hovered_; }
  // A disabled pressable ignores new presses; one in progress is cancelled.
  void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void press(const QPointF& pos);
  void release(const QPointF& pos);
  void cancel();
  void setHovered(bool hovered);

  QWidget* target_;
  bool enabled_ = true;
  bool pressed_ = false;
  bool hovered_ = false;
  bool longPressed_ = false;
  QPointF origin_;
  Timer longPressTimer_;
};

// Estimates a pointer's velocity from its recent positions: a straight-line fit over the samples of
// the last 100 ms, ignoring samples before a pause of more than 40 ms (the finger stopped there).
class VelocityTracker {
 public:
  void addPosition(Millis time, const QPointF& position);
  // Pixels per second, at most kMaxFlingVelocity in length; zero with fewer than two usable samples.
  QPointF velocity() const;
  void reset() { count_ = 0; }

 private:
  struct Sample {
    Millis time;
    QPointF position;
  };
  static constexpr int kCapacity = 20;
  std::array<Sample, kCapacity> samples_{};
  int next_ = 0;
  int count_ = 0;
};

// Recognises a vertical drag on a widget once the press has moved more than the slop up or down;
// from then on it consumes the moves and the release. Updates report the movement since the last one.
class VerticalDragRecognizer : public QObject {
 public:
  explicit VerticalDragRecognizer(QWidget* target);

  std::function<void()> onStart;
  std::function<void(qreal dy)> onUpdate;
  std::function<void(qreal velocityY)> onEnd;  // pixels per second, positive downwards
  std::function<void()> onCancel;

  bool isDragging() const { return dragging_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void cancel();

  QWidget* target_;
  bool down_ = false;
  bool dragging_ = false;
  qreal startY_ = 0;
  qreal lastY_ = 0;
  VelocityTracker tracker_;
};

// Keeps a callback that hears every press anywhere in the application (for "a press anywhere outside
// dismisses"); the press still goes where it was going. Destroying the watch stops it.
class [[nodiscard]] PointerWatch {
 public:
  using Callback = std::function<void(const QPointF& globalPos, QWidget* target)>;
  PointerWatch() = default;
  explicit PointerWatch(Callback callback);
  ~PointerWatch();
  PointerWatch(PointerWatch&& other) noexcept;
  PointerWatch& operator=(PointerWatch&& other) noexcept;
  PointerWatch(const PointerWatch&) = delete;
  PointerWatch& operator=(const PointerWatch&) = delete;

 private:
  quint64 id_ = 0;
};

}  // namespace kavro
