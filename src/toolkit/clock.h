#pragma once
// The one source of time, timers and frames. Nothing else touches QTimer or the system clock, so a
// test installs a FakeClock and drives minutes of timers in microseconds.
//
// Call kavro::clock() at the point of use; do not keep a Clock& beyond a call (a test may swap it).

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kavro {

using Millis = std::chrono::milliseconds;
using WallTime = std::chrono::system_clock::time_point;

namespace detail {
struct ClockSlot;
}

// Owns one scheduled callback (timer, periodic timer or frame callback). Destroying it or calling
// cancel() stops the callback; detach() lets it run with no owner.
class [[nodiscard]] Timer {
 public:
  Timer() = default;
  ~Timer();
  Timer(Timer&& other) noexcept;
  Timer& operator=(Timer&& other) noexcept;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void cancel();
  // A one-shot timer is active until it fires; a periodic one until it is cancelled.
  bool isActive() const;
  void detach();

 private:
  friend class Clock;
  explicit Timer(std::shared_ptr<detail::ClockSlot> slot);
  std::shared_ptr<detail::ClockSlot> slot_;
};

class Clock {
 public:
  // About 60 frames a second; frames run only while a frame or post-frame callback waits.
  static constexpr Millis kFrameInterval{16};

  virtual ~Clock();
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  // Monotonic time since an arbitrary origin; every interval is measured on it.
  virtual Millis now() const = 0;
  // Wall time, only for stamps that are shown or sent.
  virtual WallTime wallNow() const = 0;

  Timer after(Millis delay, std::function<void()> fn);
  Timer every(Millis period, std::function<void()> fn);
  // Runs fn once at the next frame with the frame's time; animations register again each frame.
  Timer nextFrame(std::function<void(Millis frameTime)> fn);
  // Runs fn after the next frame's frame callbacks (and requests that frame).
  void postFrame(std::function<void()> fn);
  // Runs fn after the current callback, before any timer or frame.
  void microtask(std::function<void()> fn);

  // Whether a frame will run: one was asked for and not every request has been cancelled since.
  bool frameScheduled() const;
  quint64 frameCount() const;
  // True while a frame runs its frame callbacks (animations stepping), not yet its post-frame ones.
  bool inFrameCallbacks() const;

 protected:
  Clock();
  // Earliest time something is due (frames included), or nothing.
  std::optional<Millis> nextDue();
  // Runs the earliest due entry (which must be due at now()), then the microtasks it queued.
  void runNext();
  void runMicrotasks();
  // Arrange for the owner to call runNext() once now() reaches `due`.
  virtual void wakeAt(Millis due) = 0;
  // Arrange for runMicrotasks() soon (real clock: next event-loop turn).
  virtual void wakeForMicrotasks() = 0;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
  void schedule(const std::shared_ptr<detail::ClockSlot>& slot, Millis due);
  void requestFrame();
  void runFrame();
  bool frameWanted() const;
};

// The process clock: the real one unless a test installed another.
Clock& clock();

// Installs a clock for its lifetime (tests); restores the previous one after.
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  Clock* previous_;
};

}  // namespace kavro
