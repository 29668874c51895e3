#include "toolkit/async.h"

namespace kavro {
namespace {

QCoro::Task<> guarded(QCoro::Task<> task, const char* where) {
  try {
    co_await std::move(task);
  } catch (...) {
    reportUnhandled(std::current_exception(), where);
  }
}

// Runs the work to its end; a failure after the wait gave up (its cancellation among them) is dropped.
QCoro::Task<> watched(QCoro::Task<> work, Completer<> done, Cancellation cancel) {
  try {
    co_await std::move(work);
    done.complete();
  } catch (...) {
    if (cancel.isCancelled()) co_return;
    done.fail(std::current_exception());
  }
}

}  // namespace

QCoro::Task<> delayFor(Millis delay) {
  Completer<> done;
  const Timer timer = clock().after(delay, [done]() mutable { done.complete(); });
  co_await done.future();
}

namespace detail {
std::shared_ptr<void> afterLimit(Millis limit, std::function<void()> expired) {
  return std::make_shared<Timer>(clock().after(limit, std::move(expired)));
}
}  // namespace detail

QCoro::Task<bool> waitAtMost(Millis limit, std::function<QCoro::Task<>(Cancellation)> work) {
  Cancellation cancel;
  Completer<> done;
  launch(watched(work(cancel), done, cancel), "wait at most");
  Future<void> ended = done.future();
  const bool inTime = (co_await waitAtMost(limit, std::move(ended))).has_value();
  if (!inTime) cancel.cancel();
  co_return inTime;
}

void launch(QCoro::Task<> task, const char* where) {
  // The returned task is dropped on purpose: QCoro keeps a running coroutine until it finishes.
  guarded(std::move(task), where);
}

}  // namespace kavro
