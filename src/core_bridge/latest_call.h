#pragma once
// Calls of which only the newest answer counts: the live price preview, the combo quote, the recipe.
// Answers may arrive in any order; each call takes the next number, and its answer is given only while
// no later call has started. Without this, a slow early answer arriving last would overwrite the
// answer to the newest choices.
//
//   std::optional<LinePreviewView> p = co_await previews_.run([&] { return core->previewConfiguredLine(...); });
//   if (!alive || !p) co_return;   // the owner's own check first, then a stale answer is dropped

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace kavro {

class LatestCall {
 public:
  // Starts the call (`start` returns its task) and gives its value, or none when a later call started
  // or dropAll ran meanwhile. The newest call's failure is thrown; an older call's is dropped.
  // The counter outlives its owner, so the task may be awaited after the owner has gone.
  template <class Start>
  auto run(Start start) -> QCoro::Task<std::optional<typename decltype(start())::value_type>> {
    using T = typename decltype(start())::value_type;
    const std::shared_ptr<quint64> counter = counter_;
    const quint64 mine = ++*counter;
    std::optional<T> value;
    try {
      value = co_await start();
    } catch (...) {
      if (*counter != mine) co_return std::nullopt;
      throw;
    }
    if (*counter != mine) co_return std::nullopt;
    co_return value;
  }

  // Answers to calls started so far no longer count (the sheet closed or started again).
  void dropAll() { ++*counter_; }

 private:
  std::shared_ptr<quint64> counter_ = std::make_shared<quint64>(0);
};

}  // namespace kavro
