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

}  // namespace

QCoro::Task<bool> waitAtMost(Millis limit, QCoro::Task<> work) {
  co_return (co_await detail::boundedOutcome(limit, std::move(work))).has_value();
}

void launch(QCoro::Task<> task, const char* where) {
  // The returned task is dropped on purpose: QCoro keeps a running coroutine until it finishes.
  guarded(std::move(task), where);
}

}  // namespace kavro
