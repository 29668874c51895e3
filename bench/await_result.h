#pragma once

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

namespace kavro::bench {

// QCoro::waitFor needs a default-constructible result, which the core's records are not: wait for an
// optional instead.
template <typename T>
T awaitResult(QCoro::Task<T> task) {
  auto boxed = [](QCoro::Task<T> t) -> QCoro::Task<std::optional<T>> { co_return co_await std::move(t); };
  return *QCoro::waitFor(boxed(std::move(task)));
}

}  // namespace kavro::bench
