#pragma once
// What a manager's PIN approves, apart from the sheet that takes it: an act on an order (a refund with
// its amount, a void) or a caller's own approval call, and the cash spot check.

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "app_core/act_clearance.h"
#include "core_bridge/generated/api/approvals.h"
#include "core_bridge/generated/api/ids.h"

namespace kavro {

class KavroBridge;

struct ManagerAct {
  QString act = {};  // "refunds.create", "orders.void"; sent only without `approve`
  std::optional<OrderId> orderId = std::nullopt;
  std::optional<qint64> amountMinor = std::nullopt;
  // The caller's own approval call (waste, a held order); the act key then goes nowhere.
  ApproveWithPin approve = nullptr;
};

// The manager's sheet for an act: the asker that clears it (`askManager` over a screen; a script in
// tests).
using ManagerAsker = std::function<ApprovalAsker(ManagerAct act)>;

// The act's approval: the caller's own call, else `approveOrderAct` on `core` with the act key, the
// order and the amount.
ApproveWithPin approvalOf(std::shared_ptr<KavroBridge> core, ManagerAct act);
// The cash spot check's (`approveCashSpot`).
ApproveWithPin cashSpotApproval(std::shared_ptr<KavroBridge> core);

}  // namespace kavro
