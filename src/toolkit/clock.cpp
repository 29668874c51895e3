/*
 * Keeps a time-ordered queue of shared slots and runs their callbacks one at a time, with frames
 * and microtasks layered on top. A Timer and the queue (or the frame list) hold the same slot, so
 * cancelling only marks it inactive and its entry is dropped or skipped later. A frame is itself
 * one queue entry, which runs the frame callbacks and then the post-frame ones. Microtasks are
 * drained after each callback. QtClock supplies the time and wakes the queue from a single QTimer.
 */
#include "toolkit/clock.h"

#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "toolkit/failure.h"

namespace kavro {
namespace detail {

struct ClockSlot {
  std::function<void()> fn;
  std::function<void(Millis)> frameFn;
  // Zero marks a one-shot; every() raises its period to at least 1 ms, so the two cannot be
  // confused.
  Millis period{0};
  bool active = true;
};

}  // namespace detail

using detail::ClockSlot;

// ---- Timer ---------------------------------------------------------------------------------------

Timer::Timer(std::shared_ptr<ClockSlot> slot) : slot_(std::move(slot)) {}
Timer::~Timer() {
  cancel();
}
Timer::Timer(Timer&& other) noexcept : slot_(std::move(other.slot_)) {}

Timer& Timer::operator=(Timer&& other) noexcept {
  if (this != &other) {
    // The timer held until now is cancelled, so assigning a new one to a member replaces the old
    // callback.
    cancel();
    slot_ = std::move(other.slot_);
  }
  return *this;
}

void Timer::cancel() {
  if (!slot_) return;
  slot_->active = false;
  // Drop the captures now; a callback that is running holds its own copy.
  slot_->fn = nullptr;
  slot_->frameFn = nullptr;
  slot_.reset();
}

bool Timer::isActive() const {
  return slot_ && slot_->active;
}
void Timer::detach() {
  // The slot stays active and the queue or frame list still holds it, so the callback runs.
  slot_.reset();
}

// ---- Clock ---------------------------------------------------------------------------------------

struct Clock::Impl {
  // Equal due times keep their insertion order (multimap inserts at the end of an equal range).
  std::multimap<Millis, std::shared_ptr<ClockSlot>> queue;
  std::vector<std::shared_ptr<ClockSlot>> frameCallbacks;
  std::vector<std::function<void()>> postFrame;
  std::deque<std::function<void()>> microtasks;
  std::shared_ptr<ClockSlot> frameSlot;
  std::optional<Millis> lastFrame;
  quint64 frames = 0;
  bool microtaskWakePending = false;
  bool drainingMicrotasks = false;
  bool inFrameCallbacks = false;
};

Clock::Clock() : d_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is complete, as unique_ptr needs to delete it.
Clock::~Clock() = default;

void Clock::schedule(const std::shared_ptr<ClockSlot>& slot, Millis due) {
  d_->queue.emplace(due, slot);
  wakeAt(due);
}

Timer Clock::after(Millis delay, std::function<void()> fn) {
  auto slot = std::make_shared<ClockSlot>();
  slot->fn = std::move(fn);
  schedule(slot, now() + std::max(delay, Millis{0}));
  return Timer(slot);
}

Timer Clock::every(Millis period, std::function<void()> fn) {
  auto slot = std::make_shared<ClockSlot>();
  slot->fn = std::move(fn);
  slot->period = std::max(period, Millis{1});
  schedule(slot, now() + slot->period);
  return Timer(slot);
}

Timer Clock::nextFrame(std::function<void(Millis)> fn) {
  auto slot = std::make_shared<ClockSlot>();
  slot->frameFn = std::move(fn);
  d_->frameCallbacks.push_back(slot);
  requestFrame();
  return Timer(slot);
}

void Clock::postFrame(std::function<void()> fn) {
  d_->postFrame.push_back(std::move(fn));
  requestFrame();
}

void Clock::microtask(std::function<void()> fn) {
  d_->microtasks.push_back(std::move(fn));
  if (!d_->drainingMicrotasks && !d_->microtaskWakePending) {
    d_->microtaskWakePending = true;
    wakeForMicrotasks();
  }
}

bool Clock::frameScheduled() const {
  // Cancelling a request leaves the frame's own entry queued, so both conditions are needed.
  return d_->frameSlot && d_->frameSlot->active && frameWanted();
}

bool Clock::frameWanted() const {
  return !d_->postFrame.empty() || std::any_of(d_->frameCallbacks.begin(), d_->frameCallbacks.end(),
                                               [](const auto& slot) { return slot->active; });
}
bool Clock::inFrameCallbacks() const {
  return d_->inFrameCallbacks;
}

quint64 Clock::frameCount() const {
  return d_->frames;
}

void Clock::requestFrame() {
  if (d_->frameSlot && d_->frameSlot->active) return;
  const Millis t = now();
  // Frames start at least 16 ms apart: after one at 1000, a request at 1005 is due at 1016, one at
  // 1050 at once.
  const Millis due = d_->lastFrame ? std::max(t, *d_->lastFrame + kFrameInterval) : t;
  d_->frameSlot = std::make_shared<ClockSlot>();
  d_->frameSlot->fn = [this] { runFrame(); };
  schedule(d_->frameSlot, due);
}

std::optional<Millis> Clock::nextDue() {
  auto& q = d_->queue;
  while (!q.empty() && !q.begin()->second->active) q.erase(q.begin());
  if (q.empty()) return std::nullopt;
  return q.begin()->first;
}

void Clock::runNext() {
  if (!nextDue()) return;
  auto it = d_->queue.begin();
  std::shared_ptr<ClockSlot> slot = it->second;
  d_->queue.erase(it);
  std::function<void()> fn;
  if (slot->period > Millis{0}) {
    fn = slot->fn;  // a copy: the callback may cancel its own timer
    // Counted from now, not from the missed due time: a 100 ms timer due at 1000 but run at 1030
    // comes next at 1130, with no burst to catch up. Queued before the call, so a cancel inside
    // the callback also stops this entry.
    schedule(slot, now() + slot->period);
  } else {
    // Cleared before the call, so a frame callback that asks for another frame gets a new entry
    // from requestFrame().
    slot->active = false;
    fn = std::move(slot->fn);
  }
  try {
    if (fn) fn();
  } catch (...) {
    reportUnhandled(std::current_exception(), "timer");
  }
  runMicrotasks();
}

void Clock::runFrame() {
  // Everyone who asked for this frame has cancelled: the ticker stays idle.
  if (!frameWanted()) return;
  const Millis frameTime = now();
  d_->lastFrame = frameTime;
  ++d_->frames;
  // The list is taken whole: a callback registered while this frame runs waits for the next one.
  auto callbacks = std::exchange(d_->frameCallbacks, {});
  d_->inFrameCallbacks = true;
  for (const auto& slot : callbacks) {
    // An earlier callback of the same frame may have cancelled this one.
    if (!slot->active) continue;
    slot->active = false;
    auto fn = std::move(slot->frameFn);
    try {
      if (fn) fn(frameTime);
    } catch (...) {
      reportUnhandled(std::current_exception(), "frame callback");
    }
    runMicrotasks();
  }
  d_->inFrameCallbacks = false;
  // Taken only now, so work posted by the frame callbacks still runs in this frame, while work
  // posted by post-frame callbacks waits for the next.
  auto post = std::exchange(d_->postFrame, {});
  for (auto& fn : post) {
    try {
      fn();
    } catch (...) {
      reportUnhandled(std::current_exception(), "post-frame callback");
    }
    runMicrotasks();
  }
}

void Clock::runMicrotasks() {
  d_->microtaskWakePending = false;
  // A nested call leaves the work to the outer loop, which also picks up microtasks added while it
  // drains.
  if (d_->drainingMicrotasks) return;
  d_->drainingMicrotasks = true;
  while (!d_->microtasks.empty()) {
    auto fn = std::move(d_->microtasks.front());
    d_->microtasks.pop_front();
    try {
      fn();
    } catch (...) {
      reportUnhandled(std::current_exception(), "microtask");
    }
  }
  d_->drainingMicrotasks = false;
}

// ---- the real clock ------------------------------------------------------------------------------

namespace {

class QtClock final : public Clock {
 public:
  Millis now() const override {
    return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now().time_since_epoch());
  }
  WallTime wallNow() const override { return std::chrono::system_clock::now(); }

 protected:
  void wakeAt(Millis due) override {
    QTimer* t = timer();
    // An earlier wake-up is enough, since onTimeout() arms again for whatever remains.
    if (armedFor_ && *armedFor_ <= due && t->isActive()) return;
    armedFor_ = due;
    // An overdue time gives 0; a wait over 24 hours is cut to 24, and that timeout finds nothing
    // due and arms again.
    t->start(static_cast<int>(std::clamp<qint64>((due - now()).count(), 0, 24 * 3600 * 1000)));
  }

  void wakeForMicrotasks() override {
    QMetaObject::invokeMethod(
        timer(), [this] { runMicrotasks(); }, Qt::QueuedConnection);
  }

 private:
  QTimer* timer() {
    if (!timer_) {
      // Lives as long as the process, like this clock.
      timer_ = new QTimer();
      timer_->setSingleShot(true);
      timer_->setTimerType(Qt::PreciseTimer);
      QObject::connect(timer_, &QTimer::timeout, timer_, [this] { onTimeout(); });
    }
    return timer_;
  }

  void onTimeout() {
    // The timer has fired, so the next wakeAt() must start it anew.
    armedFor_.reset();
    // Bounded, so a flood of due work still lets the event loop breathe.
    for (int i = 0; i < 1000; ++i) {
      const auto due = nextDue();
      if (!due || *due > now()) break;
      runNext();
    }
    if (const auto due = nextDue()) wakeAt(*due);
  }

  QTimer* timer_ = nullptr;
  std::optional<Millis> armedFor_;
};

// Returned by reference so that ScopedClock can swap the pointer; null means the real clock.
Clock*& installedClock() {
  static Clock* installed = nullptr;
  return installed;
}

}  // namespace

Clock& clock() {
  if (Clock* c = installedClock()) return *c;
  static Clock* const real = new QtClock();  // never destroyed: timers may fire until exit
  return *real;
}

ScopedClock::ScopedClock(Clock& c) : previous_(std::exchange(installedClock(), &c)) {}
// Nested scopes must end in reverse order, or a clock already replaced would be put back.
ScopedClock::~ScopedClock() {
  installedClock() = previous_;
}

}  // namespace kavro
