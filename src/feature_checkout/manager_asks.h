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
#include "feature_checkout/manager_acts.h"

class QWidget;

namespace kavro {

class KavroBridge;

ApprovalAsker askManager(QWidget* context, ManagerAct act);

// The cash spot check's approval (`approveCashSpot`).
ApprovalAsker askCashSpotPin(QWidget* context);

}  // namespace kavro
