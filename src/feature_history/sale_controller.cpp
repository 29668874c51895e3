/*
 * Runs a sale's acts as coroutines over the core, the history and the views it was handed, with no
 * widget of its own. Preview and reprint both get their receipt through receipt(); refund and void
 * share one path that opens a sheet and reloads the history when it answers true. The controller
 * and the history can each go away during a wait, so each has its own alive token, and what would
 * touch the one that is gone is skipped.
 */
#include "feature_history/sale_controller.h"

#include "app_core/core_access.h"
#include "app_core/printer_service.h"
#include "app_core/receipt_printing.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "feature_history/history_state.h"
#include "state/widget_ref.h"

namespace kavro {

SaleController::SaleController(WidgetRef& ref, OrderSummaryView sale, SaleViews views, std::function<void()> changed)
    : ref_(ref), sale_(std::move(sale)), views_(std::move(views)), changed_(std::move(changed)) {}

void SaleController::changed() {
  if (changed_) changed_();
}

QCoro::Task<std::optional<ReceiptView>> SaleController::receipt() {
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  HistoryNotifier& history = ref_.notifier(historyProvider);
  const AliveToken historyAlive = history.alive();
  // Copied before the wait, since setSale may replace sale_ meanwhile.
  const OrderId id = sale_.id();
  std::optional<ReceiptView> kept = ref_.read(historyProvider).receipt;
  // The history's receipt may belong to another sale, so it serves only on a matching id;
  // otherwise the core is asked.
  if (kept && kept->orderId() == id) co_return kept;
  try {
    co_return co_await core->orderReceiptView(id);
  } catch (const KavroError& error) {
    if (historyAlive) history.surfaceError(error);
  }
  co_return std::nullopt;
}

QCoro::Task<> SaleController::previewReceipt() {
  const AliveToken alive = alive_.token();
  QCoro::Task<std::optional<ReceiptView>> resolving = receipt();
  const std::optional<ReceiptView> read = co_await std::move(resolving);
  if (!alive || !read) co_return;
  QCoro::Task<> shown = views_.showReceipt(*read);
  co_await std::move(shown);
}

QCoro::Task<> SaleController::reprint() {
  if (reprinting_) co_return;
  // Raised before the first wait, so a second call ends at the test above. Each later exit with a
  // live controller lowers it again and reports the change.
  reprinting_ = true;
  changed();
  const AliveToken alive = alive_.token();
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  HistoryNotifier& history = ref_.notifier(historyProvider);
  const AliveToken historyAlive = history.alive();
  QCoro::Task<std::optional<ReceiptView>> resolving = receipt();
  const std::optional<ReceiptView> read = co_await std::move(resolving);
  if (!alive) co_return;
  if (!read) {
    reprinting_ = false;
    changed();
    co_return;
  }
  // A reprint never opens the drawer.
  QCoro::Task<PrintResult> printing = printReceiptView(core, ref_.read(printerServiceProvider), *read, false);
  const PrintResult printed = co_await std::move(printing);
  if (!alive) co_return;
  reprinting_ = false;
  changed();
  // Works from locals alone and depends on the history's token, as the toast is shown there and
  // not by the controller.
  const auto toast = [&](const char* key, ChipTone tone, const char* icon) {
    if (historyAlive)
      history.showToast(failedText(*core, QString::fromLatin1(key), printed.fault), tone, QString::fromLatin1(icon));
  };
  switch (printed.state) {
    case PrintState::printed:
      toast("receipt.printed", ChipTone::success, "checkmark.circle");
      break;
    case PrintState::noPrinter:
      toast("receipt.no_printer", ChipTone::warning, "exclamationmark.triangle");
      break;
    case PrintState::failed:
      toast("receipt.print_failed", ChipTone::danger, "exclamationmark.triangle");
      break;
    case PrintState::unconfirmed:
      toast("printing.unconfirmed", ChipTone::warning, "printer");
      break;
    case PrintState::idle:
    case PrintState::printing:
      break;
  }
}

QCoro::Task<> SaleController::actThenReload(bool refund) {
  const AliveToken alive = alive_.token();
  HistoryNotifier& history = ref_.notifier(historyProvider);
  const AliveToken historyAlive = history.alive();
  // The views take the sale by value, so a setSale while the sheet is open does not reach it.
  QCoro::Task<bool> shown = refund ? views_.refundSheet(sale_, views_.manager()) : views_.voidSheet(sale_, views_.manager());
  const bool done = co_await std::move(shown);
  // Serves the refund as well, despite the name. A sheet that answers false leaves the history as
  // it is.
  if (done && alive && historyAlive) co_await history.reloadAfterVoid();
}

QCoro::Task<> SaleController::refund() { return actThenReload(true); }

QCoro::Task<> SaleController::voidSale() { return actThenReload(false); }

void attachSaleCustomer(WidgetRef& ref, const OrderId& saleId, const std::optional<CustomerView>& customer) {
  const std::shared_ptr<KavroBridge> core = bridge(ref);
  HistoryNotifier& history = ref.notifier(historyProvider);
  try {
    // An empty id takes the present customer off; only attaching one shows a toast.
    core->attachCustomer(saleId, customer ? std::optional(customer->customerId()) : std::nullopt);
    if (customer)
      history.showToast(trKey(*core, QStringLiteral("customers.attached")), ChipTone::success,
                        QStringLiteral("checkmark.circle"));
  } catch (const KavroError& error) {
    history.surfaceError(error);
  }
}

}  // namespace kavro
