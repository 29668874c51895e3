#pragma once
// The two entry points that bind the manager approval sheet to a core approval: acts on orders (a
// refund with its amount, a void) or a caller's own approval call, and the cash spot check. Each
// gives an asker: called with the detail text, it opens the sheet over its context and completes
// with the approval, or none when the sheet was dismissed or the context went.

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core_bridge/generated/api/approvals.h"
#include "feature_checkout/held_orders.h"

class QWidget;

namespace kavro {

class KavroBridge;

struct ManagerAct {
  QString act = {};  // "refunds.create", "orders.void"; sent only without `approve`
  std::optional<QString> orderId = std::nullopt;
  std::optional<qint64> amountMinor = std::nullopt;
  // The caller's own approval call (waste, staff drinks); the act key then goes nowhere.
  std::function<QCoro::Task<ApprovalView>(std::shared_ptr<KavroBridge> core, QString pin)> approve = nullptr;
};

ApprovalAsker askManager(QWidget* context, ManagerAct act);

// The cash spot check's approval (`approveCashSpot`).
ApprovalAsker askCashSpotPin(QWidget* context);

}  // namespace kavro
