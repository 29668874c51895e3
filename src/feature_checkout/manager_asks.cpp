/*
 * Turns a widget and an approval step into an asker that looks up the core when it is called and
 * then lets the sheet run. The two public functions differ in the step they hand to the shared
 * builder.
 */
#include "feature_checkout/manager_asks.h"

#include <QPointer>
#include <QWidget>

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "feature_checkout/manager_approval.h"
#include "state/widget_ref.h"

namespace kavro {

namespace {

// `approval` turns the core the sheet's context reaches into what the PIN approves.
template <class Approval>
ApprovalAsker askerWith(QWidget* context, Approval approval) {
  return [guard = QPointer<QWidget>(context),
          approval = std::move(approval)](const QString& detail) -> QCoro::Task<std::optional<ApprovalView>> {
    if (!guard) co_return std::nullopt;
    const std::shared_ptr<detail::ContainerImpl> container = containerFor(guard);
    if (!container) co_return std::nullopt;
    std::shared_ptr<KavroBridge> core = detail::readState<std::shared_ptr<KavroBridge>>(*container, bridgeProvider.id);
    // The text, the guard and the approval step are all read here, before the first wait, so the
    // await below depends on nothing but the task.
    QCoro::Task<std::optional<ApprovalView>> asked = askManagerWith(guard, approval(std::move(core)), detail);
    co_return co_await std::move(asked);
  };
}

}  // namespace

ApprovalAsker askManager(QWidget* context, ManagerAct act) {
  return askerWith(context, [act = std::move(act)](std::shared_ptr<KavroBridge> core) { return approvalOf(std::move(core), act); });
}

ApprovalAsker askCashSpotPin(QWidget* context) {
  return askerWith(context, [](std::shared_ptr<KavroBridge> core) { return cashSpotApproval(std::move(core)); });
}

}  // namespace kavro
