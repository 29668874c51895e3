/*
 * Moves between two states: attached to the stream, or detached with a poll running and a timer
 * set for the next attempt. A failed subscribe, an error and the end of the stream all lead to
 * detached(), which schedules attach() again. Both advance generation_, so callbacks of a dropped
 * subscription do nothing.
 */
#include "app_core/table_change_watcher.h"

#include <algorithm>

#include "toolkit/failure.h"

namespace kavro {

TableChangeWatcher::TableChangeWatcher(Subscribe subscribe, OnChange onChange)
    : subscribe_(std::move(subscribe)), onChange_(std::move(onChange)) {}

void TableChangeWatcher::start() {
  if (disposed_ || subscription_ || reattachTimer_.isActive()) return;
  attach();
}

void TableChangeWatcher::dispose() {
  disposed_ = true;
  reattachTimer_.cancel();
  pollTimer_.cancel();
  subscription_.reset();
}

void TableChangeWatcher::attach() {
  reattachTimer_.cancel();
  if (disposed_) return;
  const quint64 generation = ++generation_;
  try {
    subscription_.emplace(subscribe_());
    subscription_->listen(
        [this, generation](const QStringList& tables) {
          if (generation != generation_ || disposed_) return;
          // Only a delivered item resets the back-off; a stream that opens and drops at once keeps
          // waiting longer.
          backoff_.reset();
          report(tables);
        },
        [this, generation](std::exception_ptr) { detached(generation); },
        [this, generation] { detached(generation); });
  } catch (...) {
    // Does nothing if a callback already detached this generation before the throw.
    detached(generation);
    return;
  }
  // A stream that failed while it was being listened to is detached already and polls.
  if (subscription_) pollTimer_.cancel();
}

void TableChangeWatcher::detached(quint64 generation) {
  if (generation != generation_) return;
  // Advanced first, so an error followed by the stream's end counts as one loss.
  ++generation_;
  subscription_.reset();
  if (disposed_) return;
  report({QStringLiteral("*")});
  // onChange_ may have called dispose() during the report; timers started now would outlive it.
  if (disposed_) return;
  // A poll already running is kept, so failed attempts do not push the next report back.
  if (!pollTimer_.isActive())
    pollTimer_ = clock().every(pollInterval, [this] { report({QStringLiteral("*")}); });
  // Successive losses wait 1000, 2000, 4000, 8000, 16000 and then 30000 ms, as 32000 is clamped.
  const Millis next = backoff_ ? std::clamp(*backoff_ * 2, initialBackoff, maxBackoff) : initialBackoff;
  backoff_ = next;
  reattachTimer_ = clock().after(next, [this] { attach(); });
}

void TableChangeWatcher::report(const QStringList& tables) {
  try {
    onChange_(tables);
  } catch (...) {
    // Swallowed here because a throw would leave detached() before it sets its timers.
    reportUnhandled(std::current_exception(), "table change");
  }
}

}  // namespace kavro
