#pragma once
// What a manager's PIN approves, apart from the sheet that takes it: an act on an order (a refund with
// its amount, a void) or a caller's own approval call, and the cash spot check.

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core_bridge/generated/api/approvals.h"
#include "core_bridge/generated/api/ids.h"

namespace kavro {

class KavroBridge;

// The core's approval for a manager's PIN; fails with the core's KavroError.
using CoreApproval = std::function<QCoro::Task<ApprovalView>(std::shared_ptr<KavroBridge> core, QString pin)>;

struct ManagerAct {
  QString act = {};  // "refunds.create", "orders.void"; sent only without `approve`
  std::optional<OrderId> orderId = std::nullopt;
  std::optional<qint64> amountMinor = std::nullopt;
  // The caller's own approval call (waste, staff drinks); the act key then goes nowhere.
  CoreApproval approve = nullptr;
};

// The act's approval: the caller's own call, else `approveOrderAct` with the act key, the order and
// the amount.
CoreApproval approvalOf(ManagerAct act);
// The cash spot check's (`approveCashSpot`).
CoreApproval cashSpotApproval();

}  // namespace kavro
