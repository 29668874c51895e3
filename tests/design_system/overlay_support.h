#pragma once
// What the overlay tests share: the answer a sheet or panel page gave its caller.

#include <optional>
#include <string>

#include <QCoro/QCoroTask>

namespace kavro::test {

struct Outcome {
  std::optional<std::string> value;
  bool done = false;
};

// Awaits `task` and records its answer in `out`, which must outlive the answer.
inline QCoro::Task<> collect(QCoro::Task<std::optional<std::string>> task, Outcome* out) {
  out->value = co_await std::move(task);
  out->done = true;
}

}  // namespace kavro::test
