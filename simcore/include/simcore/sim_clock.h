#pragma once
// simcore's time: the system clock, or a manual clock that tests set and move (thread safe, since
// asynchronous operations read it on the worker thread).

#include <QDateTime>

#include <chrono>
#include <functional>
#include <optional>

#include "simcore/export.h"

namespace simcore {

class SIMCORE_EXPORT SimClock {
 public:
  // Wall time now, UTC, with milliseconds.
  static QDateTime now();
  // Milliseconds since the epoch; every wait (PIN throttling) is measured on it.
  static qint64 nowMs();

  // Tests: freeze time at `start` (UTC); afterwards only advance() moves it.
  static void useManual(const QDateTime& start);
  static void advance(std::chrono::milliseconds by);
  // Back to the system clock.
  static void useSystem();

  // On the thread that makes one, now() reads the moment it was set to until it ends: simcore's own
  // records of the past (the demo's history) are written by the same code as today's.
  class SIMCORE_EXPORT Backdate {
   public:
    explicit Backdate(const QDateTime& at);
    ~Backdate();
    Backdate(const Backdate&) = delete;
    Backdate& operator=(const Backdate&) = delete;
    void moveTo(const QDateTime& at);

   private:
    std::optional<qint64> outer_;
  };

  // Changes whenever the clock is switched or set (useManual, useSystem): time measured before does
  // not carry over.
  static quint64 generation();

  // Work simcore does on its own as time passes (online orders arriving): run at the end of every
  // advance() and, on the system clock, on a thread of simcore's when `due` says it is next wanted
  // (milliseconds since the epoch; nothing: not until something changes). The thread sleeps until then.
  // A later call replaces both.
  static void setTicker(std::function<void()> tick, std::function<std::optional<qint64>()> due);
  // When the ticker's work is next wanted, as `due` answers now.
  static std::optional<qint64> tickDue();
};

}  // namespace simcore
