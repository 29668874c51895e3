/*
 * Tracks the coroutines still running for each table, so that clearing a charged table can wait
 * for them. A step is entered in the map when it starts and removed when it returns or throws;
 * core errors become an empty receipt or a readable message.
 */
#include "feature_checkout/after_charge.h"

#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/kavro_error_message.h"

namespace kavro {

Provider<std::shared_ptr<AfterChargeSteps>> afterChargeStepsProvider(
    [](Ref&) { return std::make_shared<AfterChargeSteps>(); });

QCoro::Task<> AfterChargeSteps::run(TableId tableId, QCoro::Task<> step) {
  const std::shared_ptr<AfterChargeSteps> self = shared_from_this();  // the steps outlive any screen
  Completer<> ended;
  const Future<void> mine = ended.future();
  // Entered before the step is awaited, so a settled() call made meanwhile finds it.
  running_[tableId].append(mine);
  auto forget = [self, tableId, mine, ended]() mutable {
    ended.complete();
    // Looked up afresh, since other steps may have changed the map while this one ran.
    auto found = self->running_.find(tableId);
    if (found == self->running_.end()) return;
    found->removeAll(mine);
    // Dropping the empty list is what makes isRunning() false again.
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

QCoro::Task<> AfterChargeSteps::settled(TableId tableId) {
  // A copy, so steps that start or end during the wait do not disturb the loop.
  const QList<Future<void>> waiting = running_.value(tableId);
  for (const Future<void>& step : waiting) co_await Future<void>(step);
}

QCoro::Task<std::optional<ReceiptView>> readOrderReceipt(std::shared_ptr<KavroBridge> core, OrderId orderId) {
  try {
    co_return co_await core->orderReceiptView(orderId);
  } catch (const KavroError&) {
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> clearChargedTable(std::shared_ptr<KavroBridge> core,
                                                      std::shared_ptr<AfterChargeSteps> steps, TableId tableId) {
  // The caller's after-charge step marks the table dirty; a clear sent before it would be undone.
  QCoro::Task<> marked = steps->settled(tableId);
  co_await std::move(marked);
  try {
    co_await core->clearTable(tableId);
  } catch (const KavroError& error) {
    co_return KavroErrorMessage::humanMessage(*core, error);
  }
  co_return std::nullopt;
}

}  // namespace kavro
