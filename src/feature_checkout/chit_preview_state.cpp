/*
 * Runs the previews' prints, each notifier turning down a second print while its printing flag is
 * set. Both chit notifiers hand run a print function and a clear function, so the order of
 * printing, clearing the notes, resetting the flag and telling the outcome is kept in one place; a
 * receipt has its own path with nothing to clear. Whatever is needed after a suspension is fetched
 * before the first co_await, because the notifier may be gone when the printer answers.
 */
#include "feature_checkout/chit_preview_state.h"

#include <QPointer>

#include "app_core/app_toast.h"
#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "app_core/printer_service.h"
#include "app_core/receipt_printing.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "toolkit/alive.h"

namespace kavro {

NotifierProvider<ChitPreviewNotifier> chitPreviewProvider(Lifetime::autoDispose);
NotifierProvider<CartChitPreviewNotifier> cartChitPreviewProvider(Lifetime::autoDispose);
NotifierProvider<ReceiptPreviewNotifier> receiptPreviewProvider(Lifetime::autoDispose);

QCoro::Task<> ChitPrintHolder::run(Print print, Clear clear, std::optional<CartId> cartId, QList<CartLineView> lines) {
  if (state().printing) co_return;
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  const std::shared_ptr<PrinterService> printer = ref().read(printerServiceProvider);
  const QPointer<AppToastNotifier> toasts = &ref().notifier(appToastProvider);
  const ClearingReport report = reportTo(ref().notifier(connectivityRefreshProvider));
  // Set before the first suspension, so a second call meets the test at the top while this print
  // runs.
  setState({.printing = true});
  // Built before the co_await: GCC 12 may destroy temporaries of a co_await expression twice.
  QCoro::Task<PrintResult> printing = print(core, printer);
  const PrintResult result = co_await std::move(printing);
  // Only a confirmed print leads to clearing. After a failed or unconfirmed one the notes stay in
  // the cart and can be printed again.
  if (result.state == PrintState::printed) {
    QCoro::Task<> settling =
        settleAfterKitchenChit(core, std::move(cartId), std::move(lines), [clear, core] { return clear(core); }, report);
    co_await std::move(settling);
  }
  // The holder goes with its sheet; the toast is still told.
  if (alive) setState({.printing = false});
  if (toasts) sayChitPrint(*toasts, *core, result);
}

ReceiptPreviewState ReceiptPreviewNotifier::build(Ref& ref) {
  return {.printing = false, .logoPath = ref.read(bridgeProvider)->orgLogoLocalPath()};
}

QCoro::Task<> ReceiptPreviewNotifier::print(ReceiptView receipt) {
  if (state().printing) co_return;
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  const std::shared_ptr<PrinterService> printer = ref().read(printerServiceProvider);
  const QPointer<AppToastNotifier> toasts = &ref().notifier(appToastProvider);
  // Copied from the current state so that logoPath is kept; a fresh state with just the flag would
  // drop the logo, and the sheet would rebuild its paper without it.
  ReceiptPreviewState busy = state();
  busy.printing = true;
  setState(busy);
  QCoro::Task<PrintResult> printing = printReceiptView(core, printer, std::move(receipt), false);
  const PrintResult printed = co_await std::move(printing);
  if (toasts) {
    switch (printed.state) {
      case PrintState::noPrinter:
        toasts->show(trKey(*core, QStringLiteral("receipt.no_printer")), QStringLiteral("exclamationmark.triangle"),
                     ChipTone::warning);
        break;
      case PrintState::printed:
        toasts->show(trKey(*core, QStringLiteral("receipt.printed")), QStringLiteral("checkmark.circle"),
                     ChipTone::success);
        break;
      case PrintState::unconfirmed:
        toasts->show(unconfirmedText(*core, printed.fault), QStringLiteral("printer"), ChipTone::warning);
        break;
      case PrintState::failed:
      // A result of idle or printing is told as a failure too, so the user is not left without a
      // toast.
      case PrintState::idle:
      case PrintState::printing:
        toasts->show(failedText(*core, QStringLiteral("receipt.print_failed"), printed.fault),
                     QStringLiteral("xmark.circle"), ChipTone::danger);
        break;
    }
  }
  // The holder goes with its sheet; the toast is still told.
  if (!alive) co_return;
  // Read again after the wait, so only the flag changes and not whatever else was set meanwhile.
  ReceiptPreviewState idle = state();
  idle.printing = false;
  setState(idle);
}

QCoro::Task<> ChitPreviewNotifier::print(CartLineChit chit, CartLineView line, std::optional<CartId> cartId) {
  // This method is no coroutine; it returns the task of run at once. The lambdas therefore hold
  // copies of the chit, the cart id and the line key, since the parameters end with the call.
  return run([chit](auto core, auto printer) { return printCartLineChit(core, printer, chit); },
             [cartId, lineId = line.lineKey()](auto core) { return core->cartClearLineKitchenNote(cartId, lineId); },
             cartId, {line});
}

QCoro::Task<> CartChitPreviewNotifier::print(CartKitchenChit chit, std::optional<CartId> cartId,
                                             QList<CartLineView> lines) {
  return run([chit](auto, auto printer) { return printCartKitchenChit(printer, chit); },
             [cartId](auto core) { return core->cartClearAllKitchenNotes(cartId); }, cartId, std::move(lines));
}

}  // namespace kavro
