/*
 * Wraps the core's approval calls as functions that need only a PIN, so the sheet taking the PIN
 * need not know what is approved.
 */
#include "feature_checkout/manager_acts.h"

#include "core_bridge/generated/kavro_bridge.h"

namespace kavro {

ApproveWithPin approvalOf(std::shared_ptr<KavroBridge> core, ManagerAct act) {
  if (act.approve) return std::move(act.approve);
  return [core, act](QString pin) -> QCoro::Task<ApprovalView> {
    // The core call takes a plain id, so an act without an order goes out with a default one.
    const OrderId orderId = act.orderId.value_or(OrderId());
    QCoro::Task<ApprovalView> approval = core->approveOrderAct(pin, act.act, orderId, act.amountMinor);
    co_return co_await std::move(approval);
  };
}

ApproveWithPin cashSpotApproval(std::shared_ptr<KavroBridge> core) {
  return [core](QString pin) -> QCoro::Task<ApprovalView> {
    QCoro::Task<ApprovalView> approval = core->approveCashSpot(pin);
    co_return co_await std::move(approval);
  };
}

}  // namespace kavro
