#pragma once
// Printing core-rendered bytes: a sale's receipt (with the cash drawer after a cash sale), the kitchen
// chits of a whole cart and of one line (to the line's own kitchen printer when it names one), and
// the chits of a round fired to the kitchen. The core renders; this decides the command set, the
// route, the 15 s bound and what each outcome is. The print functions never fail: every failure is
// a state.

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/api/orders.h"
#include "core_bridge/generated/api/printing.h"
#include "core_bridge/generated/api/till_review.h"
#include "app_core/print_result.h"
#include "toolkit/clock.h"

namespace kavro {

class AppToastNotifier;
class KavroBridge;
class PrinterService;
class PrinterTransport;

// The key of the text that says a fault ("Out of paper").
QString printFaultKey(PrintFault fault);
// The text of `failedKey`, followed by the printer's reason when it gave one ("Print failed · Out of paper").
QString failedText(KavroBridge& core, const QString& failedKey, std::optional<PrintFault> fault);
// "Sent, not confirmed: check the printer", followed by the printer's reason when it gave one.
QString unconfirmedText(KavroBridge& core, std::optional<PrintFault> fault);

// Tells how a print the person asked for ended in a toast: printed, no printer, or failed with the
// printer's reason. Nothing while none has ended.
void toastPrintOutcome(AppToastNotifier& toasts, KavroBridge& core, const PrintResult& result);

// Every wait on a printer (the receipt's render, send and drawer kick together; a chit's send).
inline constexpr Millis kPrintLimit{15000};

// Bytes already rendered, through `transport` within kPrintLimit: printed, or failed when it did not
// answer in time (the send given up on is cancelled; one the core has begun is waited for).
QCoro::Task<PrintResult> sendWithinLimit(std::shared_ptr<PrinterTransport> transport, QByteArray bytes);

// The receipt's bytes through the active transport and, when asked and the sale was paid in cash,
// the drawer kick after them (its failure is ignored). No transport: noPrinter, nothing rendered.
QCoro::Task<PrintResult> printReceiptView(std::shared_ptr<KavroBridge> core,
                                         std::shared_ptr<PrinterService> printer, ReceiptView receipt,
                                         bool openDrawer);

// A stored order's receipt (the till's order lists reprint with it), within the limit; no drawer.
QCoro::Task<PrintResult> printOrderReceipt(std::shared_ptr<KavroBridge> core,
                                          std::shared_ptr<PrinterService> printer, OrderId orderId);

// The chits as the core builds them, at 32 columns in the device's command set. Fail with the core's
// KavroError.
QCoro::Task<CartKitchenChit> buildCartKitchenChit(std::shared_ptr<KavroBridge> core,
                                                  std::optional<CartId> cartId,
                                                  std::optional<QString> tableLabel,
                                                  std::optional<QString> ticketRef);
QCoro::Task<CartLineChit> buildCartLineChit(std::shared_ptr<KavroBridge> core, QString lineKey,
                                            std::optional<CartId> cartId, std::optional<QString> tableLabel,
                                            std::optional<QString> ticketRef);
QCoro::Task<CartLineChit> buildCartLineRecipeChit(std::shared_ptr<KavroBridge> core, QString lineKey,
                                                  std::optional<CartId> cartId,
                                                  std::optional<QString> tableLabel,
                                                  std::optional<QString> ticketRef);

// A line chit to the printer its target names (a host without a port fails), else to the active
// transport; a whole-cart chit always to the active transport.
QCoro::Task<PrintResult> printCartLineChit(std::shared_ptr<KavroBridge> core,
                                          std::shared_ptr<PrinterService> printer, CartLineChit chit);
QCoro::Task<PrintResult> printCartKitchenChit(std::shared_ptr<PrinterService> printer, CartKitchenChit chit);

// Where a kitchen-note clearing that failed after its chit printed is told (the connectivity service).
using ClearingReport = std::function<void(const KavroError&)>;

class ConnectivityRefreshNotifier;
// The report into the connectivity service (dropped once the service is gone).
ClearingReport reportTo(ConnectivityRefreshNotifier& connectivity);

// After a kitchen chit of unsent lines printed: the core keeps `lines` (as the chit was built from them)
// on the kitchen's paper at their quantities, so the round leaves them out, and `clear` clears the notes
// the chit carried. A call that fails goes to `report` (the round may send the line again, the notes
// stay); the chit still counts as printed, so nobody prints it twice.
QCoro::Task<> settleAfterKitchenChit(std::shared_ptr<KavroBridge> core, std::optional<CartId> cartId,
                                     QList<CartLineView> lines, std::function<QCoro::Task<>()> clear,
                                     ClearingReport report);

// Build and print one line's kitchen chit, then settle it (above) once it was printed; or its recipe
// chit (nothing settles: the note stays). Any failure before the chit is out is failed.
enum class LineChitKind { kitchen, recipe };
QCoro::Task<PrintResult> printLineChit(std::shared_ptr<KavroBridge> core,
                                      std::shared_ptr<PrinterService> printer, LineChitKind kind,
                                      std::optional<CartId> cartId, CartLineView line,
                                      std::optional<QString> tableLabel, std::optional<QString> ticketRef,
                                      ClearingReport report);
// Build and print the whole cart's chit, then settle its `lines` and clear all its kitchen notes once
// it was printed.
QCoro::Task<PrintResult> printWholeCartChit(std::shared_ptr<KavroBridge> core,
                                           std::shared_ptr<PrinterService> printer,
                                           std::optional<CartId> cartId, QList<CartLineView> lines,
                                           std::optional<QString> tableLabel, std::optional<QString> ticketRef,
                                           ClearingReport report);

// The toast of a chit print: printed says `sentKey`, no printer and a job sent unconfirmed warn, anything
// else is a failure (with the printer's reason when it gave one).
void sayChitPrint(AppToastNotifier& toasts, KavroBridge& core, PrintResult result,
                  const QString& sentKey = QStringLiteral("printing.chit_sent"));

// A fired round's chits, line by line in cart order, each line's chits in the core's order, all to
// the active transport. The first line whose chits cannot be built, rendered or sent stops the round
// and is named in the outcome.
struct RoundPrint {
  // nothingToPrint: no lines, or no printer; unconfirmed: the line's chits went out unconfirmed.
  enum class Result { nothingToPrint, printed, failed, unconfirmed };
  Result result = Result::nothingToPrint;
  std::optional<QString> failedLine;  // the name of the line the round stopped at
  std::optional<PrintFault> fault;    // the printer's reason, when it gave one
  bool operator==(const RoundPrint&) const = default;
};
QCoro::Task<RoundPrint> printRound(std::shared_ptr<KavroBridge> core, std::shared_ptr<PrinterService> printer,
                                   QList<CartLineView> lines, std::optional<QString> tableLabel,
                                   std::optional<QString> ticketRef);
// A stopped round says "printing.failed" (or "printing.unconfirmed") with the line it stopped at and the
// printer's reason; otherwise nothing is said.
void sayRoundPrint(AppToastNotifier& toasts, KavroBridge& core, const RoundPrint& outcome);

// A till report as the report sheet and the drawer rows print it: the orders go with it only when the
// sheet's order list is expanded (loaded first when they are not yet: the open till's, or `tillId`'s;
// a failure fails the print). A spot check's report that printed is recorded with the core (its
// answer and failure ignored). No transport: noPrinter, nothing rendered.
struct TillReportPrint {
  TillReportView report;
  bool ordersExpanded = false;
  std::optional<QList<OrderSummaryView>> orders;
  std::optional<QString> tillId;
  std::optional<QString> spotId;
};
QCoro::Task<PrintResult> printTillReport(std::shared_ptr<KavroBridge> core, std::shared_ptr<PrinterService> printer,
                                        TillReportPrint job);

}  // namespace kavro
