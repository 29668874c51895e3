/*
 * Runs the queue's flows that wait for a person, as coroutines: open a sheet, wait for the answer,
 * then act on it. While a sheet is open the controller, the queue or the shell may go away, so
 * tokens are taken before the first wait and checked after it. A sheet closed without a charge
 * ends the flow with nothing reloaded.
 */
#include "feature_queue/queue_controller.h"

#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "feature_queue/incoming_state.h"
#include "feature_queue/kds_state.h"
#include "state/widget_ref.h"

namespace kavro {

QueueController::QueueController(WidgetRef& ref, QueueViews views) : ref_(ref), views_(std::move(views)) {}

QString QueueController::text(const char* key) const {
  return trKey(*ref_.read(bridgeProvider), QString::fromLatin1(key));
}

// Once the sheet has been awaited this uses only locals, so it can finish after the controller is
// gone. A member read added below that wait would need a token of its own, as in chargeOnline.
QCoro::Task<> QueueController::chargeBill(TicketView ticket, std::optional<QString> label) {
  if (ticket.queued()) co_return;
  IncomingNotifier& queue = ref_.notifier(incomingProvider);
  const AliveToken queueAlive = queue.alive();
  ShellNotifier& shell = ref_.notifier(shellProvider);
  const AliveToken shellAlive = shell.alive();
  queue.clearError();
  QCoro::Task<std::optional<ChargeOutcome>> sheet = views_.charge(BillChargeTarget{ticket, label});
  const std::optional<ChargeOutcome> outcome = co_await std::move(sheet);
  if (!outcome) co_return;
  // Money came in: the tickets and the shell learn of it even when the segment went meanwhile.
  if (queueAlive) {
    QCoro::Task<> reload = queue.loadOpenTickets();
    co_await std::move(reload);
  }
  // Checked only now because the reload above waits too, and the shell may have gone during it.
  if (shellAlive) shell.refresh();
}

QCoro::Task<> QueueController::chargeOnline(DeliveryOrderView order) {
  if (chargingOnline_) co_return;
  // Set before the first wait, so a second tap while the sheet is open returns at the check above.
  chargingOnline_ = true;
  const AliveToken alive = alive_.token();
  IncomingNotifier& queue = ref_.notifier(incomingProvider);
  const AliveToken queueAlive = queue.alive();
  ShellNotifier& shell = ref_.notifier(shellProvider);
  const AliveToken shellAlive = shell.alive();
  queue.clearError();
  try {
    QCoro::Task<std::optional<ChargeOutcome>> sheet = views_.charge(OnlineChargeTarget{order});
    const std::optional<ChargeOutcome> outcome = co_await std::move(sheet);
    // Money came in: the queue and the shell learn of it even when the segment went meanwhile.
    if (outcome) {
      if (queueAlive) co_await queue.loadDeliveryOrders();
      if (shellAlive) shell.refresh();
    }
  } catch (...) {
    // The flag is a member, so it is written only while the controller lives. It is cleared on the
    // failing path too, or one error would block online charges for good; the error then goes on
    // to the caller.
    if (alive) chargingOnline_ = false;
    throw;
  }
  if (alive) chargingOnline_ = false;
}

QCoro::Task<> QueueController::viewOnline(DeliveryOrderView order) {
  const AliveToken alive = alive_.token();
  QCoro::Task<bool> details = views_.details(order);
  const bool charge = co_await std::move(details);
  // Both the answer and the controller must hold: chargeOnline reads members at once, so it cannot
  // be started on a controller that went while the details were open.
  if (!charge || !alive) co_return;
  QCoro::Task<> charging = chargeOnline(order);
  co_await std::move(charging);
}

QCoro::Task<> QueueController::discardRefused() {
  const AliveToken alive = alive_.token();
  QCoro::Task<bool> asking = views_.confirm(text("common.cancel"), text("kds.discard"), text("kds.discard_refused_title"),
                                            text("kds.discard_refused_body"));
  const bool yes = co_await std::move(asking);
  // ref_ is reached through the controller, hence the check before the notifier is looked up.
  // Anything but a yes leaves the refused bumps as they are.
  if (!yes || !alive) co_return;
  QCoro::Task<> discarding = ref_.notifier(kdsProvider(std::nullopt)).discardRefused();
  co_await std::move(discarding);
}

}  // namespace kavro
