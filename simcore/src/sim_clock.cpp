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

// Calls the tick about once a second until the process ends.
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
  void set(std::function<void()> tick) {
    std::lock_guard guard(lock_);
    tick_ = std::move(tick);
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
  }
  void runOnce() {
    std::function<void()> tick;
    {
      std::lock_guard guard(lock_);
      tick = tick_;
    }
    if (tick) tick();
  }

 private:
  void loop() {
    std::unique_lock guard(lock_);
    while (!stopping_) {
      wake_.wait_for(guard, std::chrono::seconds(1), [this] { return stopping_; });
      if (stopping_) break;
      const std::function<void()> tick = tick_;
      guard.unlock();
      tick();
      guard.lock();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::function<void()> tick_;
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
}

void SimClock::advance(std::chrono::milliseconds by) {
  manualMs.fetch_add(by.count());
  ticker().runOnce();
}

void SimClock::setTicker(std::function<void()> tick) {
  ticker().set(std::move(tick));
}

quint64 SimClock::generation() {
  return clockGeneration.load();
}

void SimClock::useSystem() {
  manual.store(false);
  ++clockGeneration;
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
