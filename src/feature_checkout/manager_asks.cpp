#include "feature_checkout/manager_asks.h"

#include <QPointer>
#include <QWidget>

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "feature_checkout/manager_approval.h"
#include "state/widget_ref.h"

namespace kavro {

namespace {

ApprovalAsker askerWith(QWidget* context, CoreApproval approve) {
  return [guard = QPointer<QWidget>(context),
          approve = std::move(approve)](const QString& detail) -> QCoro::Task<std::optional<ApprovalView>> {
    if (!guard) co_return std::nullopt;
    const std::shared_ptr<detail::ContainerImpl> container = containerFor(guard);
    if (!container) co_return std::nullopt;
    std::shared_ptr<KavroBridge> core = detail::readState<std::shared_ptr<KavroBridge>>(*container, bridgeProvider.id);
    ApproveWithPin withPin = [core, approve](QString pin) { return approve(core, std::move(pin)); };
    QCoro::Task<std::optional<ApprovalView>> asked = askManagerWith(guard, std::move(withPin), detail);
    co_return co_await std::move(asked);
  };
}

}  // namespace

ApprovalAsker askManager(QWidget* context, ManagerAct act) { return askerWith(context, approvalOf(std::move(act))); }

ApprovalAsker askCashSpotPin(QWidget* context) { return askerWith(context, cashSpotApproval()); }

}  // namespace kavro
