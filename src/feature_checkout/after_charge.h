#pragma once
// The steps a caller runs for a table right after its bill was charged (the floor's and the bill
// page's reloads, which leave the table dirty). Clearing the table from the done view waits for them,
// so a late dirty mark never undoes the clear. And the done view's reads and writes of the core.

#include <QHash>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "core_bridge/generated/api/orders.h"
#include "state/provider.h"
#include "toolkit/async.h"

namespace kavro {

class AfterChargeSteps : public std::enable_shared_from_this<AfterChargeSteps> {
 public:
  // Runs `step` as one of `tableId`'s after-charge steps: it counts as running until it has ended,
  // however it ends. Its failure is the caller's, passed on unchanged.
  QCoro::Task<> run(TableId tableId, QCoro::Task<> step);
  // Completes once every step running for `tableId` now has ended; at once when none runs. Never fails.
  QCoro::Task<> settled(TableId tableId);
  bool isRunning(const TableId& tableId) const { return running_.contains(tableId); }

 private:
  QHash<TableId, QList<Future<void>>> running_;
};

extern Provider<std::shared_ptr<AfterChargeSteps>> afterChargeStepsProvider;

class KavroBridge;

// An order's receipt as the core holds it now; none when the core could not tell. Any other failure
// goes on.
QCoro::Task<std::optional<ReceiptView>> readOrderReceipt(std::shared_ptr<KavroBridge> core, OrderId orderId);

// Clears the charged table once its after-charge steps have ended; the core's refusal as the person
// reads it, none once cleared.
QCoro::Task<std::optional<QString>> clearChargedTable(std::shared_ptr<KavroBridge> core,
                                                      std::shared_ptr<AfterChargeSteps> steps, TableId tableId);

}  // namespace kavro
