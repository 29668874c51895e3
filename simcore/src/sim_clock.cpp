#include "simcore/sim_clock.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace simcore {

namespace {

std::atomic<bool> manual{false};
std::atomic<qint64> manualMs{0};
std::atomic<quint64> clockGeneration{0};
// A Backdate's moment on its thread.
thread_local std::optional<qint64> backdatedMs;

// Calls the tick on a thread of its own when the work is next due, and sleeps in between: nothing
// wakes while nothing is due.
class Ticker {
 public:
  ~Ticker() {
    {
      std::lock_guard guard(lock_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  void set(std::function<void()> tick, std::function<std::optional<qint64>()> due) {
    std::lock_guard guard(lock_);
    tick_ = std::move(tick);
    due_ = std::move(due);
    ++changes_;
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
    wake_.notify_all();
  }
  // What is due may have moved (the clock was switched or set): the thread asks again.
  void poke() {
    {
      std::lock_guard guard(lock_);
      ++changes_;
    }
    wake_.notify_all();
  }
  void runOnce() {
    std::function<void()> tick;
    {
      std::lock_guard guard(lock_);
      tick = tick_;
    }
    if (tick) tick();
  }
  std::optional<qint64> due() {
    std::function<std::optional<qint64>()> due;
    {
      std::lock_guard guard(lock_);
      due = due_;
    }
    return due ? due() : std::nullopt;
  }

 private:
  void loop() {
    std::unique_lock guard(lock_);
    while (!stopping_) {
      const quint64 seen = changes_;
      const std::function<std::optional<qint64>()> due = due_;
      // Asked outside the lock: the schedule takes its own lock and sets the ticker under it.
      guard.unlock();
      // A manual clock moves only by advance(), which runs the tick itself.
      const std::optional<qint64> next = due && !manual.load() ? due() : std::nullopt;
      guard.lock();
      const auto changed = [&] { return stopping_ || changes_ != seen; };
      if (!next) {
        wake_.wait(guard, changed);
        continue;
      }
      // The system clock's own time, so a wall clock set forwards or back is followed.
      const auto at = std::chrono::system_clock::time_point(std::chrono::milliseconds(*next));
      if (wake_.wait_until(guard, at, changed)) continue;
      const std::function<void()> tick = tick_;
      guard.unlock();
      tick();
      guard.lock();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::function<void()> tick_;
  std::function<std::optional<qint64>()> due_;
  quint64 changes_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

Ticker& ticker() {
  static Ticker t;
  return t;
}

}  // namespace

qint64 SimClock::nowMs() {
  if (backdatedMs) return *backdatedMs;
  if (manual.load()) return manualMs.load();
  return QDateTime::currentMSecsSinceEpoch();
}

QDateTime SimClock::now() {
  return QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::UTC);
}

void SimClock::useManual(const QDateTime& start) {
  manualMs.store(start.toMSecsSinceEpoch());
  manual.store(true);
  ++clockGeneration;
  ticker().poke();
}

void SimClock::advance(std::chrono::milliseconds by) {
  manualMs.fetch_add(by.count());
  ticker().runOnce();
}

void SimClock::setTicker(std::function<void()> tick, std::function<std::optional<qint64>()> due) {
  ticker().set(std::move(tick), std::move(due));
}

std::optional<qint64> SimClock::tickDue() {
  return ticker().due();
}

quint64 SimClock::generation() {
  return clockGeneration.load();
}

void SimClock::useSystem() {
  manual.store(false);
  ++clockGeneration;
  ticker().poke();
}

SimClock::Backdate::Backdate(const QDateTime& at) : outer_(backdatedMs) {
  backdatedMs = at.toMSecsSinceEpoch();
}

SimClock::Backdate::~Backdate() {
  backdatedMs = outer_;
}

void SimClock::Backdate::moveTo(const QDateTime& at) {
  backdatedMs = at.toMSecsSinceEpoch();
}

}  // namespace simcore
