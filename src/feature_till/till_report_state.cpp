/*
 * Reads, keeps and prints one till report for a sheet. The report is taken from the opener's
 * object when there is one, else from the core, while the orders are read once the list is open or
 * a print needs them. The reads and prints take an alive token before their first wait and test it
 * before touching the state again, because the holder can be gone by then. Both kinds of print
 * pass through startPrint and endPrint, which let one run at a time.
 */
#include "feature_till/till_report_state.h"

#include "app_core/core_access.h"
#include "app_core/printer_service.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "feature_till/till_common.h"
#include "platform/printer_transport.h"
#include "records/stamp.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"

namespace kavro {

NotifierFamily<TillReportNotifier, TillReportRequest> tillReportProvider(
    [](const TillReportRequest& request) { return std::make_unique<TillReportNotifier>(request); },
    Lifetime::autoDispose);

// Hashes the same things operator== compares: the report's address and the id. The has_value flag
// keeps "no id" apart from an empty id, which value_or alone would hash alike.
size_t qHash(const TillReportRequest& request, size_t seed) noexcept {
  return qHashMulti(seed, quintptr(request.report.get()), request.tillId.value_or(QString()), request.tillId.has_value());
}

TillReportSheetState TillReportNotifier::build(Ref& ref) {
  core_ = ref.read(bridgeProvider);
  printer_ = ref.read(printerServiceProvider);
  TillReportSheetState initial;
  if (request_.report) {
    initial.report = *request_.report;
    initial.takenAt = utcStamp(clock().wallNow());
  } else {
    // load() starts by reading state(), so it is put off until build has returned the first one.
    // The token covers a holder dropped in between.
    clock().microtask([this, alive = alive()] {
      if (alive) launch(load(), "till report load");
    });
  }
  return initial;
}

QCoro::Task<> TillReportNotifier::load() {
  const AliveToken alive = this->alive();
  setState(state().with({.loadError = std::nullopt}));
  try {
    // Each call awaited as its own statement: GCC 12 mishandles temporaries of a co_await in a condition.
    std::optional<TillReportView> report;
    if (request_.tillId) report = co_await core_->tillReportFor(*request_.tillId);
    else report = co_await core_->tillReport();
    if (!alive) co_return;
    setState(state().with({.report = std::move(report), .takenAt = utcStamp(clock().wallNow())}));
  } catch (const KavroError& error) {
    if (!alive) co_return;
    // A refusal hides the figures without a message; a report already held stays.
    if (error.tag() == KavroError::Tag::forbidden) setState(state().with({.figuresHidden = true}));
    else setState(state().with({.loadError = UiText::fromError(error)}));
  } catch (const std::exception&) {
    if (alive) setState(state().with({.loadError = tillFailure(std::current_exception())}));
  }
}

QCoro::Task<> TillReportNotifier::loadOrders() {
  const AliveToken alive = this->alive();
  // Only the old error is cleared; orders already held stay in place while they are read again and
  // when that read fails.
  setState(state().with({.ordersError = std::nullopt}));
  try {
    QList<OrderSummaryView> orders;
    if (request_.tillId) orders = co_await core_->listOrdersForTill(*request_.tillId);
    else orders = co_await core_->listTillOrders();
    if (!alive) co_return;
    setState(state().with({.orders = std::move(orders)}));
  } catch (const std::exception&) {
    if (alive) setState(state().with({.ordersError = tillFailure(std::current_exception())}));
  }
}

void TillReportNotifier::toggleExpanded() {
  const bool open = !state().expanded;
  setState(state().with({.expanded = open}));
  // A failed read leaves orders empty, so closing and opening the list tries again; orders once
  // read are not read again here.
  if (open && !state().orders) launch(loadOrders(), "till report orders");
}

void TillReportNotifier::retry() {
  if (!state().report) launch(load(), "till report retry");
  if (state().expanded && !state().orders) launch(loadOrders(), "till report orders retry");
}

QCoro::Task<> TillReportNotifier::reload() {
  // A QCoro task runs as soon as it is called, so both reads are under way before the first wait.
  QCoro::Task<> report = load();
  if (state().expanded) {
    QCoro::Task<> orders = loadOrders();
    co_await std::move(report);
    co_await std::move(orders);
  } else {
    co_await std::move(report);
  }
}

bool TillReportNotifier::startPrint() {
  if (state().print == TillPrintState::printing) return false;
  if (!printer_ || !printer_->activeTransport()) {
    // The fault is set to an empty optional on purpose: a field left out would keep the last
    // print's reason.
    setState(state().with({.print = TillPrintState::noPrinter, .printFault = std::optional<PrintFault>()}));
    return false;
  }
  setState(state().with({.print = TillPrintState::printing, .printFault = std::optional<PrintFault>()}));
  return true;
}

void TillReportNotifier::endPrint(PrintResult outcome) {
  setState(state().with({.print = outcome.state, .printFault = outcome.fault}));
}

QCoro::Task<> TillReportNotifier::printReport() {
  // Tested before startPrint, so that asking without a report leaves the last outcome as it was.
  if (!state().report || state().print == TillPrintState::printing) co_return;
  if (!startPrint()) co_return;
  const AliveToken alive = this->alive();
  // The printed report follows the sheet: with the list open it needs the orders, so they are read
  // first, already under the printing state. If that fails the print ends as failed instead of
  // going out without them.
  if (state().expanded && !state().orders) {
    co_await loadOrders();
    if (!alive) co_return;
    if (!state().orders) {
      endPrint(TillPrintState::failed);
      co_return;
    }
  }
  // Taken after the orders read, so the job includes what it brought.
  const TillReportSheetState s = state();
  TillReportPrint job{*s.report, s.expanded, s.orders, request_.tillId, std::nullopt};
  QCoro::Task<PrintResult> printing = printTillReport(core_, printer_, std::move(job));
  const PrintResult outcome = co_await std::move(printing);
  if (alive) endPrint(outcome);
}

QCoro::Task<> TillReportNotifier::printOrder(OrderSummaryView order) {
  if (!startPrint()) co_return;
  const AliveToken alive = this->alive();
  QCoro::Task<PrintResult> printing = printOrderReceipt(core_, printer_, order.id());
  const PrintResult outcome = co_await std::move(printing);
  if (alive) endPrint(outcome);
}

}  // namespace kavro
