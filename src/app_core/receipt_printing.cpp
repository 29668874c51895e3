/*
 * Sends receipts, till reports and kitchen chits to a printer and turns the way each ends into a
 * result and a toast. Receipts and reports go through runPrintJob, which finds the transport,
 * reads the device's settings and puts rendering and sending under one time limit. Chits arrive
 * from the core with their bytes ready, so just their send is bounded, in sendWithinLimit; a round
 * renders and sends its chits line by line. Caught exceptions pass through failure(), which sorts
 * them into states. Kitchen chits have a fixed order: print, then mark the lines as printed, then
 * clear the notes, and the last two happen only after a confirmed print. Nothing is kept here
 * between calls.
 */
#include "app_core/receipt_printing.h"

#include <QPointer>

#include "app_core/connectivity_state.h"

#include "app_core/app_toast.h"
#include "app_core/printer_service.h"
#include "core_bridge/bridge_exception.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/api/device.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "records/printing_rules.h"
#include "core_bridge/uitext.h"
#include "platform/printer_transport.h"
#include "toolkit/async.h"
#include "toolkit/failure.h"

namespace kavro {

using printing::kColumns;

namespace {

// A print that fails for a reason of the core or the printer is failed, with the printer's reason when it
// gave one; anything else is a fault on this side, reported as well.
PrintResult failure(std::exception_ptr error) {
  // Rethrowing is how the stored exception gets sorted by type. A BridgeException falls through
  // its empty handler to the plain failed at the end, with no fault and no report. The pointer
  // must not be null, as rethrowing a null one is undefined.
  try {
    std::rethrow_exception(error);
  } catch (const BridgeException&) {
  } catch (const PrinterTransportException& e) {
    // The one path that yields something other than a bare failed: bytes that went out without an
    // answer must not read as failed, or someone would print the same paper twice.
    return {e.sentUnconfirmed() ? PrintState::unconfirmed : PrintState::failed, e.fault()};
  } catch (...) {
    reportUnhandled(std::current_exception(), "printing");
  }
  return PrintState::failed;
}

// Bytes already rendered, to the active transport within the limit.
QCoro::Task<PrintResult> printOnActive(std::shared_ptr<PrinterService> printer, QByteArray bytes) {
  // The unique_ptr becomes a shared_ptr here so that the send can hold the transport for itself.
  // The lookup may throw, and nothing catches it at this level: the chit functions that call this
  // do.
  const std::shared_ptr<PrinterTransport> transport = printer->activeTransport();
  if (!transport) co_return PrintState::noPrinter;
  co_return co_await sendWithinLimit(transport, std::move(bytes));
}

// The signed-in session's currency; the empty text when nobody is signed in.
QString sessionCurrency(KavroBridge& core) {
  const std::optional<SessionSnapshot> session = core.currentSession();
  return session ? session->currency() : QString();
}

// Reads the configuration on each call, so a changed command set applies from the next chit built.
PrinterBrand brandNow(KavroBridge& core) {
  return printing::printerBrandOf(core.deviceConfig().printerBrand());
}

// Parameters are taken by value because they must live in the coroutine's frame across every
// suspension. A failed render throws before any byte is sent, and a failure of the receipt's own
// send leaves this job before the drawer is reached.
QCoro::Task<> receiptJob(std::shared_ptr<KavroBridge> core, std::shared_ptr<PrinterTransport> transport,
                         ReceiptView receipt, QString branch, PrinterBrand brand, bool kickDrawer,
                         Cancellation cancel) {
  co_await transport->send(
      co_await core->renderReceipt(receipt, branch, sessionCurrency(*core), kColumns, brand), cancel);
  if (!kickDrawer) co_return;
  // A receipt that went out after the bound was told as failed: no drawer opens for it.
  cancel.check();
  // The receipt is out: a drawer that will not open does not make the print a failure.
  try {
    // The kick is a second send, made only once the receipt's send has ended without throwing. It
    // still runs inside the job's time limit.
    co_await transport->send(co_await core->cashDrawerKick(brand), cancel);
  } catch (const BridgeException&) {
  } catch (const PrinterTransportException&) {
  }
}

// Takes just the order's id, since the core renders from its stored order. There is no drawer
// step, so a reprint never opens it.
QCoro::Task<> orderReceiptJob(std::shared_ptr<KavroBridge> core, std::shared_ptr<PrinterTransport> transport,
                              OrderId orderId, QString branch, PrinterBrand brand, Cancellation cancel) {
  co_await transport->send(
      co_await core->renderOrderReceipt(orderId, branch, sessionCurrency(*core), kColumns, brand), cancel);
}

QCoro::Task<> tillReportJob(std::shared_ptr<KavroBridge> core, std::shared_ptr<PrinterTransport> transport,
                            TillReportPrint job, QString branch, PrinterBrand brand, Cancellation cancel) {
  QList<OrderSummaryView> orders;
  // With the list collapsed, `orders` stays empty and nothing is loaded. Expanded, a list already
  // in the job wins, even an empty one, then the till named by `tillId`, then the open till.
  // Loading happens inside the job, so its time counts towards the same 15 seconds as rendering
  // and sending.
  if (job.ordersExpanded) {
    if (job.orders) orders = *job.orders;
    else if (job.tillId) orders = co_await core->listOrdersForTill(*job.tillId);
    else orders = co_await core->listTillOrders();
  }
  co_await transport->send(
      co_await core->renderTillReport(job.report, branch, sessionCurrency(*core), kColumns, brand, orders), cancel);
}

}  // namespace

// Bytes already rendered, through `transport` within the limit; a send given up on is cancelled. The
// send holds its transport for as long as it runs.
QCoro::Task<PrintResult> sendWithinLimit(std::shared_ptr<PrinterTransport> transport, QByteArray bytes) {
  // Named, not a temporary of the co_await: GCC 12 destroys such temporaries twice.
  std::function<QCoro::Task<>(Cancellation)> send = [transport, bytes](Cancellation cancel) {
    return transport->send(bytes, cancel);
  };
  // Set only by the handler below, so the dereference at the end is reached only with a value.
  // Exceptions other than the transport's are not turned into a result here: they reach the
  // caller, and the chit functions pass them to failure().
  std::optional<PrintResult> ended;
  try {
    // False means the limit ran out. That gives failed without a fault, so the toast shows no
    // reason after it.
    const bool inTime = co_await waitAtMost(kPrintLimit, std::move(send));
    co_return inTime ? PrintState::printed : PrintState::failed;
  } catch (const PrinterTransportException& e) {
    ended = PrintResult(e.sentUnconfirmed() ? PrintState::unconfirmed : PrintState::failed, e.fault());
  }
  co_return *ended;
}

// The general `error` breaks out to the shared return at the end, which also catches a value
// outside the enum. The switch has no default, so a compiler that warns about unhandled
// enumerators can point out a new fault that has no text.
QString printFaultKey(PrintFault fault) {
  switch (fault) {
    case PrintFault::paperOut: return QStringLiteral("settings.printer_paper_out");
    case PrintFault::coverOpen: return QStringLiteral("settings.printer_cover_open");
    case PrintFault::offline: return QStringLiteral("settings.printer_offline");
    case PrintFault::error: break;
    case PrintFault::stoppedAnswering: return QStringLiteral("settings.printer_stopped_answering");
    case PrintFault::notAPrinter: return QStringLiteral("settings.printer_not_a_printer");
  }
  return QStringLiteral("settings.printer_error");
}

// Both parts are looked up through the core and joined here. For example, "receipt.print_failed"
// with paperOut gives that key's text, the dot separator, then the text of
// "settings.printer_paper_out"; without a fault there is no separator either.
QString failedText(KavroBridge& core, const QString& failedKey, std::optional<PrintFault> fault) {
  const QString failed = trKey(core, failedKey);
  if (!fault) return failed;
  return failed + QStringLiteral(" · ") + trKey(core, printFaultKey(*fault));
}

QString unconfirmedText(KavroBridge& core, std::optional<PrintFault> fault) {
  return failedText(core, QStringLiteral("printing.unconfirmed"), fault);
}

// The idle and printing states are silent here, unlike in sayChitPrint, where they end in the
// failure toast.
void toastPrintOutcome(AppToastNotifier& toasts, KavroBridge& core, const PrintResult& result) {
  switch (result.state) {
    case PrintState::printed:
      toasts.show(trKey(core, QStringLiteral("receipt.printed")), QStringLiteral("checkmark.circle"), ChipTone::success);
      break;
    case PrintState::noPrinter:
      toasts.show(trKey(core, QStringLiteral("receipt.no_printer")), QStringLiteral("exclamationmark.triangle"),
                  ChipTone::warning);
      break;
    case PrintState::failed:
      toasts.show(failedText(core, QStringLiteral("receipt.print_failed"), result.fault),
                  QStringLiteral("exclamationmark.triangle"), ChipTone::danger);
      break;
    case PrintState::unconfirmed:
      toasts.show(unconfirmedText(core, result.fault), QStringLiteral("printer"), ChipTone::warning);
      break;
    case PrintState::idle:
    case PrintState::printing:
      break;
  }
}

namespace {

// What a job prints once the set-up has found its transport, the branch's name and the command set.
using PrintJob =
    std::function<QCoro::Task<>(std::shared_ptr<PrinterTransport>, QString branch, PrinterBrand, Cancellation)>;

// Every print job's set-up: the active transport (none: no printer), the branch and the command set
// from the device's settings, then the job within the print limit.
QCoro::Task<PrintResult> runPrintJob(std::shared_ptr<KavroBridge> core, std::shared_ptr<PrinterService> printer,
                                    PrintJob job) {
  std::exception_ptr error;
  try {
    // The transport comes first: without one the job is never called, so nothing is loaded or
    // rendered. This lookup and the settings read sit inside the try so that their failures become
    // a result too.
    const std::shared_ptr<PrinterTransport> transport = printer->activeTransport();
    if (!transport) co_return PrintState::noPrinter;
    // Branch name and command set come from this one reading, so they belong to the same
    // configuration. A device without a branch name prints with an empty one.
    const DeviceConfigView config = core->deviceConfig();
    const QString branch = config.branchName().value_or(QString());
    const PrinterBrand brand = printing::printerBrandOf(config.printerBrand());
    // Copies the job, transport, branch and brand into the function, so it does not depend on this
    // frame's locals. The cancellation is supplied by waitAtMost when it calls the function.
    std::function<QCoro::Task<>(Cancellation)> print = [=](Cancellation cancel) {
      return job(transport, branch, brand, cancel);
    };
    // The limit spans whatever the job does: loading, rendering, sending and the drawer kick
    // together, not 15 seconds for each step.
    const bool inTime = co_await waitAtMost(kPrintLimit, std::move(print));
    co_return inTime ? PrintState::printed : PrintState::failed;
  } catch (...) {
    error = std::current_exception();
  }
  co_return failure(error);
}

}  // namespace

QCoro::Task<PrintResult> printReceiptView(std::shared_ptr<KavroBridge> core,
                                         std::shared_ptr<PrinterService> printer, ReceiptView receipt,
                                         bool openDrawer) {
  // A cash sale of nothing (a staff drink on the house) moves no cash: the drawer stays shut.
  const bool movesCash = receipt.cashTenderedMinor() > 0 || receipt.totalMinor() + receipt.tipMinor() > 0;
  // All three must hold. With total 0, tip 0 and nothing tendered, the drawer stays shut even for
  // a cash sale; with total 0 and tip 200, the sum is 200 and it opens. Cash tendered above zero
  // is enough by itself, whatever the total.
  const bool kickDrawer = openDrawer && receipt.paidCash() && movesCash;
  // The lambda is a plain function that passes copies on to receiptJob. If it were a coroutine
  // itself, its captures would live in the closure rather than in the frame, and would dangle if
  // the closure went away first.
  PrintJob job = [core, receipt, kickDrawer](std::shared_ptr<PrinterTransport> transport, QString branch,
                                             PrinterBrand brand, Cancellation cancel) {
    return receiptJob(core, std::move(transport), receipt, std::move(branch), brand, kickDrawer, cancel);
  };
  // Calling first and awaiting in a separate statement leaves no temporary of the call alive
  // across the suspension, which is the rule noted in sendWithinLimit. The other callers of
  // runPrintJob keep to it as well.
  QCoro::Task<PrintResult> printing = runPrintJob(core, std::move(printer), std::move(job));
  co_return co_await std::move(printing);
}

QCoro::Task<PrintResult> printOrderReceipt(std::shared_ptr<KavroBridge> core,
                                          std::shared_ptr<PrinterService> printer, OrderId orderId) {
  PrintJob job = [core, orderId](std::shared_ptr<PrinterTransport> transport, QString branch, PrinterBrand brand,
                                 Cancellation cancel) {
    return orderReceiptJob(core, std::move(transport), orderId, std::move(branch), brand, cancel);
  };
  QCoro::Task<PrintResult> printing = runPrintJob(core, std::move(printer), std::move(job));
  co_return co_await std::move(printing);
}

QCoro::Task<PrintResult> printTillReport(std::shared_ptr<KavroBridge> core, std::shared_ptr<PrinterService> printer,
                                        TillReportPrint job) {
  const std::optional<QString> spotId = job.spotId;
  PrintJob report = [core, job](std::shared_ptr<PrinterTransport> transport, QString branch, PrinterBrand brand,
                                Cancellation cancel) {
    return tillReportJob(core, std::move(transport), job, std::move(branch), brand, cancel);
  };
  QCoro::Task<PrintResult> printing = runPrintJob(core, std::move(printer), std::move(report));
  const PrintResult result = co_await std::move(printing);
  // An unconfirmed or failed report leaves the spot check unrecorded. The recording runs after the
  // print limit has ended, and a BridgeException from it does not change the result, because the
  // paper is already out.
  if (result.state == PrintState::printed && spotId) {
    try {
      co_await core->recordCashSpotPrint(*spotId);
    } catch (const BridgeException&) {
    }
  }
  co_return result;
}

// Width and command set are fixed when the chit is built; the print functions later send its bytes
// as they are. A failure of the core leaves this function as an exception, so a caller that needs
// a state has to catch it.
QCoro::Task<CartKitchenChit> buildCartKitchenChit(std::shared_ptr<KavroBridge> core,
                                                  std::optional<CartId> cartId,
                                                  std::optional<QString> tableLabel,
                                                  std::optional<QString> ticketRef) {
  const PrinterBrand brand = brandNow(*core);
  co_return co_await core->cartKitchenChit(cartId, tableLabel, ticketRef, kColumns, brand);
}

QCoro::Task<CartLineChit> buildCartLineChit(std::shared_ptr<KavroBridge> core, QString lineKey,
                                            std::optional<CartId> cartId, std::optional<QString> tableLabel,
                                            std::optional<QString> ticketRef) {
  const PrinterBrand brand = brandNow(*core);
  // The core takes the cart id before the line key, the reverse of this function's own parameters.
  co_return co_await core->cartLineChit(cartId, lineKey, tableLabel, ticketRef, kColumns, brand);
}

// Returns the same type as the kitchen chit, so printCartLineChit routes both alike, by the target
// inside the chit.
QCoro::Task<CartLineChit> buildCartLineRecipeChit(std::shared_ptr<KavroBridge> core, QString lineKey,
                                                  std::optional<CartId> cartId,
                                                  std::optional<QString> tableLabel,
                                                  std::optional<QString> ticketRef) {
  const PrinterBrand brand = brandNow(*core);
  co_return co_await core->cartLineRecipeChit(cartId, lineKey, tableLabel, ticketRef, kColumns, brand);
}

QCoro::Task<PrintResult> printCartLineChit(std::shared_ptr<KavroBridge> core,
                                          std::shared_ptr<PrinterService> printer, CartLineChit chit) {
  std::exception_ptr error;
  try {
    // A reference into `chit`, which is a by-value parameter and so lives in the coroutine's frame
    // for as long as the sends below run.
    const ChitPrinterTarget& target = chit.target();
    // A missing port ends as failed with nothing sent, rather than falling back to the active
    // printer, where the chit could come out in the wrong place. Dereferencing host and port below
    // relies on chitRoute answering ownPrinter only when both are present.
    switch (printing::chitRoute(target)) {
      case printing::ChitRoute::missingPort:
        co_return PrintState::failed;
      case printing::ChitRoute::ownPrinter: {
        // Through the printer's own queue, like every other job for it.
        const std::shared_ptr<PrinterTransport> own =
            std::make_shared<TcpPrinterTransport>(core, *target.host(), quint16(*target.port()));
        co_return co_await sendWithinLimit(own, chit.printerBytes());
      }
      case printing::ChitRoute::activeTransport:
        break;
    }
    // The only route that can end in noPrinter, since a chit with its own printer does not need
    // the active one.
    co_return co_await printOnActive(printer, chit.printerBytes());
  } catch (...) {
    error = std::current_exception();
  }
  co_return failure(error);
}

QCoro::Task<PrintResult> printCartKitchenChit(std::shared_ptr<PrinterService> printer, CartKitchenChit chit) {
  std::exception_ptr error;
  try {
    // sendWithinLimit has already turned transport failures of the send into results, so the
    // handler below is left with the rest, such as an exception from looking up the transport.
    co_return co_await printOnActive(printer, chit.printerBytes());
  } catch (...) {
    error = std::current_exception();
  }
  co_return failure(error);
}

ClearingReport reportTo(ConnectivityRefreshNotifier& connectivity) {
  // A QPointer becomes null when its object is destroyed, so the callback may safely outlive the
  // service; a raw reference captured here would dangle.
  return [service = QPointer<ConnectivityRefreshNotifier>(&connectivity)](const KavroError& error) {
    if (service) service->reportError(error);
  };
}

namespace {

// Awaits the call and swallows a KavroError after passing it on; an empty `report` just drops it.
// Other exceptions pass through. `report` is a reference, so the caller must keep it alive until
// this task has ended, as settleAfterKitchenChit does by holding it in its own frame.
QCoro::Task<> reported(QCoro::Task<> call, const ClearingReport& report) {
  try {
    co_await std::move(call);
  } catch (const KavroError& error) {
    if (report) report(error);
  }
}

}  // namespace

QCoro::Task<> settleAfterKitchenChit(std::shared_ptr<KavroBridge> core, std::optional<CartId> cartId,
                                     QList<CartLineView> lines, std::function<QCoro::Task<>()> clear,
                                     ClearingReport report) {
  // Marking finishes before `clear` is even called, as `clear` is a function and not a task
  // already made. A KavroError while marking is reported and swallowed, so the notes are still
  // cleared afterwards.
  QCoro::Task<> marking = reported(core->cartMarkLinesPrinted(cartId, lines), report);
  co_await std::move(marking);
  QCoro::Task<> clearing = reported(clear(), report);
  co_await std::move(clearing);
}

QCoro::Task<PrintResult> printLineChit(std::shared_ptr<KavroBridge> core,
                                      std::shared_ptr<PrinterService> printer, LineChitKind kind,
                                      std::optional<CartId> cartId, CartLineView line,
                                      std::optional<QString> tableLabel, std::optional<QString> ticketRef,
                                      ClearingReport report) {
  std::exception_ptr error;
  try {
    const QString lineKey = line.lineKey();
    std::optional<CartLineChit> chit;
    if (kind == LineChitKind::kitchen)
      chit = co_await buildCartLineChit(core, lineKey, cartId, tableLabel, ticketRef);
    else
      chit = co_await buildCartLineRecipeChit(core, lineKey, cartId, tableLabel, ticketRef);
    // Only printed leads to settling. After noPrinter, failed or unconfirmed, the line stays
    // unmarked and keeps its note, so the next round still includes it.
    const PrintResult result = co_await printCartLineChit(core, printer, *chit);
    // The line and its note went to the kitchen with the chit; a recipe chit carries neither.
    if (result.state == PrintState::printed && kind == LineChitKind::kitchen) {
      // The settling is awaited outside the print limit. A KavroError in it goes to `report` and
      // leaves `result` as printed.
      QCoro::Task<> settling = settleAfterKitchenChit(
          core, cartId, {line}, [core, cartId, lineKey] { return core->cartClearLineKitchenNote(cartId, lineKey); },
          report);
      co_await std::move(settling);
    }
    co_return result;
  } catch (...) {
    error = std::current_exception();
  }
  co_return failure(error);
}

QCoro::Task<PrintResult> printWholeCartChit(std::shared_ptr<KavroBridge> core,
                                           std::shared_ptr<PrinterService> printer,
                                           std::optional<CartId> cartId, QList<CartLineView> lines,
                                           std::optional<QString> tableLabel, std::optional<QString> ticketRef,
                                           ClearingReport report) {
  std::exception_ptr error;
  try {
    const CartKitchenChit chit = co_await buildCartKitchenChit(core, cartId, tableLabel, ticketRef);
    const PrintResult result = co_await printCartKitchenChit(printer, chit);
    if (result.state == PrintState::printed) {
      // The core built the chit from the cart id, not from `lines`, so the caller must pass the
      // lines as they stood for that chit. They are marked at these quantities, and a mismatch
      // would make the round leave out the wrong amount.
      QCoro::Task<> settling = settleAfterKitchenChit(
          core, cartId, std::move(lines), [core, cartId] { return core->cartClearAllKitchenNotes(cartId); }, report);
      co_await std::move(settling);
    }
    co_return result;
  } catch (...) {
    error = std::current_exception();
  }
  co_return failure(error);
}

// States that should not occur at the end of a print, idle and printing, share the failure toast
// with failed, so a chit that was not printed is never passed over in silence.
void sayChitPrint(AppToastNotifier& toasts, KavroBridge& core, PrintResult result, const QString& sentKey) {
  switch (result.state) {
    case PrintState::printed:
      toasts.show(trKey(core, sentKey), QStringLiteral("printer"), ChipTone::success);
      return;
    case PrintState::noPrinter:
      toasts.show(trKey(core, QStringLiteral("printing.no_printer")), QStringLiteral("printer"),
                  ChipTone::warning);
      return;
    case PrintState::unconfirmed:
      toasts.show(unconfirmedText(core, result.fault), QStringLiteral("printer"), ChipTone::warning);
      return;
    case PrintState::idle:
    case PrintState::printing:
    case PrintState::failed:
      break;
  }
  toasts.show(failedText(core, QStringLiteral("printing.failed"), result.fault), QStringLiteral("xmark.circle"),
              ChipTone::danger);
}

QCoro::Task<RoundPrint> printRound(std::shared_ptr<KavroBridge> core, std::shared_ptr<PrinterService> printer,
                                   QList<CartLineView> lines, std::optional<QString> tableLabel,
                                   std::optional<QString> ticketRef) {
  using Result = RoundPrint::Result;
  // Returns before the printer is looked up, and guarantees that lines.first() below has an
  // element.
  if (lines.isEmpty()) co_return RoundPrint{};
  std::shared_ptr<PrinterTransport> transport;
  // Only a starting value: it is replaced whenever there is a transport, and without one the
  // function returns before using it. One reading serves the whole round, so its chits share a
  // command set.
  PrinterBrand brand = PrinterBrand::epson;
  try {
    transport = printer->activeTransport();
    if (transport) brand = brandNow(*core);
  } catch (...) {
    // Called for its reporting of unexpected exceptions; the result is dropped. Nothing has been
    // sent yet, so the round is told as stopped at its first line.
    failure(std::current_exception());
    co_return RoundPrint{Result::failed, lines.first().name(), std::nullopt};
  }
  if (!transport) co_return RoundPrint{};
  for (const CartLineView& line : lines) {
    // A line whose chits cannot be had is reported like one that cannot be sent: the kitchen must
    // not miss it unnoticed.
    std::exception_ptr error;
    try {
      // A line's chits are all rendered before the first is sent, so a render failure on the
      // second chit does not leave the first on paper alone.
      QList<QByteArray> blocks;
      for (const KitchenChit& chit : core->kitchenChitsForLine(line, tableLabel, ticketRef))
        blocks << co_await core->renderKitchenChit(chit, kColumns, brand);
      for (const QByteArray& block : blocks) co_await transport->send(block);
    } catch (...) {
      error = std::current_exception();
    }
    if (error) {
      // failure() yields only failed or unconfirmed, so the two-way choice below covers its
      // results.
      const PrintResult ended = failure(error);
      co_return RoundPrint{ended.state == PrintState::unconfirmed ? Result::unconfirmed : Result::failed, line.name(),
                           ended.fault};
    }
  }
  co_return RoundPrint{Result::printed, std::nullopt, std::nullopt};
}

void sayRoundPrint(AppToastNotifier& toasts, KavroBridge& core, const RoundPrint& outcome) {
  const bool unconfirmed = outcome.result == RoundPrint::Result::unconfirmed;
  // Silent for printed and for nothingToPrint, so a round fired without a printer set up shows no
  // toast.
  if (outcome.result != RoundPrint::Result::failed && !unconfirmed) return;
  QString message = trKey(core, unconfirmed ? QStringLiteral("printing.unconfirmed") : QStringLiteral("printing.failed"));
  // An empty name is skipped, as it would leave two separators in a row. With a line named Soup
  // and a paperOut fault, the message has three parts: the failure text, Soup and the paper text.
  if (outcome.failedLine && !outcome.failedLine->isEmpty())
    message += QStringLiteral(" · ") + *outcome.failedLine;
  if (outcome.fault) message += QStringLiteral(" · ") + trKey(core, printFaultKey(*outcome.fault));
  if (unconfirmed) toasts.show(message, QStringLiteral("printer"), ChipTone::warning);
  else toasts.show(message, QStringLiteral("xmark.circle"), ChipTone::danger);
}

}  // namespace kavro
