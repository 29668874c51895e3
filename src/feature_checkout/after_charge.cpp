#include "feature_checkout/after_charge.h"

namespace kavro {

Provider<std::shared_ptr<AfterChargeSteps>> afterChargeStepsProvider(
    [](Ref&) { return std::make_shared<AfterChargeSteps>(); });

QCoro::Task<> AfterChargeSteps::run(QString tableId, QCoro::Task<> step) {
  const std::shared_ptr<AfterChargeSteps> self = shared_from_this();  // the steps outlive any screen
  Completer<> ended;
  const Future<void> mine = ended.future();
  running_[tableId].append(mine);
  auto forget = [self, tableId, mine, ended]() mutable {
    ended.complete();
    auto found = self->running_.find(tableId);
    if (found == self->running_.end()) return;
    found->removeAll(mine);
    if (found->isEmpty()) self->running_.erase(found);
  };
  try {
    co_await std::move(step);
  } catch (...) {
    forget();
    throw;
  }
  forget();
}

QCoro::Task<> AfterChargeSteps::settled(QString tableId) {
  const QList<Future<void>> waiting = running_.value(tableId);
  for (const Future<void>& step : waiting) co_await Future<void>(step);
}

}  // namespace kavro
