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

void launch(QCoro::Task<> task, const char* where) {
  // The returned task is dropped on purpose: QCoro keeps a running coroutine until it finishes.
  guarded(std::move(task), where);
}

namespace {

// Awaits one task of a join and keeps its failure if it is the first to fail.
QCoro::Task<> joined(QCoro::Task<> task, std::shared_ptr<std::exception_ptr> first) {
  try {
    co_await std::move(task);
  } catch (...) {
    if (!*first) *first = std::current_exception();
  }
}

}  // namespace

QCoro::Task<> whenAll(std::vector<QCoro::Task<>> tasks) {
  auto first = std::make_shared<std::exception_ptr>();
  std::vector<QCoro::Task<>> waits;
  waits.reserve(tasks.size());
  for (QCoro::Task<>& task : tasks) waits.push_back(joined(std::move(task), first));
  for (QCoro::Task<>& wait : waits) co_await std::move(wait);
  if (*first) std::rethrow_exception(*first);
}

}  // namespace kavro
