#include "feature_checkout/manager_acts.h"

#include "core_bridge/generated/kavro_bridge.h"

namespace kavro {

CoreApproval approvalOf(ManagerAct act) {
  if (act.approve) return std::move(act.approve);
  return [act](std::shared_ptr<KavroBridge> core, QString pin) -> QCoro::Task<ApprovalView> {
    const OrderId orderId = act.orderId.value_or(OrderId());
    QCoro::Task<ApprovalView> approval = core->approveOrderAct(pin, act.act, orderId, act.amountMinor);
    co_return co_await std::move(approval);
  };
}

CoreApproval cashSpotApproval() {
  return [](std::shared_ptr<KavroBridge> core, QString pin) -> QCoro::Task<ApprovalView> {
    QCoro::Task<ApprovalView> approval = core->approveCashSpot(pin);
    co_return co_await std::move(approval);
  };
}

}  // namespace kavro
