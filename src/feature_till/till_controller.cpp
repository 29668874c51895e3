/*
 * Runs the till tab's guarded actions: a question goes out through the injected confirm view, and
 * on a yes the work passes to a notifier, whose result becomes the flow's own. Both flows take
 * their alive token before any wait and test it once the person has answered, because the
 * controller may be gone by then and ref_ must not be used after that.
 */
#include "feature_till/till_controller.h"

#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "feature_till/cash_movements_state.h"
#include "state/widget_ref.h"

namespace kavro {

TillController::TillController(WidgetRef& ref, TillViews views) : ref_(ref), views_(std::move(views)) {}

QString TillController::text(const char* key) const {
  return trKey(*ref_.read(bridgeProvider), QString::fromLatin1(key));
}

QCoro::Task<bool> TillController::forceClose(QString tillId, QString tellerName) {
  const AliveToken alive = alive_.token();
  const QString title = text("till.force_close_elsewhere");
  QCoro::Task<bool> asked = views_.confirm(text("common.cancel"), title, title, tellerName);
  const bool confirmed = co_await std::move(asked);
  if (!confirmed || !alive) co_return false;
  QCoro::Task<bool> closing = ref_.notifier(tillProvider).forceClose(tillId, title);
  co_return co_await std::move(closing);
}

QCoro::Task<bool> TillController::recordCash() {
  const AliveToken alive = alive_.token();
  const CashMovementsState state = ref_.read(cashMovementsProvider);
  // Tested before the question, so nobody is asked to confirm a movement that cannot be recorded.
  if (!state.canRecord()) co_return false;
  // Only a pay out is confirmed; a pay in goes straight to record().
  if (!state.isIn) {
    const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
    const ShellState shell = ref_.read(shellProvider);
    const QString currency = shell.session ? shell.session->currency() : QString();
    const QString title = text("cash.confirm_pay_out")
                              .replace(QStringLiteral("{amount}"), core->formatMoney(state.amountMinor, currency, false));
    QCoro::Task<bool> asked =
        views_.confirm(text("common.cancel"), text("cash.record_pay_out"), title, state.note.trimmed());
    const bool confirmed = co_await std::move(asked);
    if (!confirmed || !alive) co_return false;
  }
  QCoro::Task<bool> recording = ref_.notifier(cashMovementsProvider).record();
  co_return co_await std::move(recording);
}

}  // namespace kavro
