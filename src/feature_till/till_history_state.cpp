/*
 * Holds the data behind the past tills page and runs its calls to the core. Each load marks itself
 * in the state, waits for the core, then writes either the result or the error and clears its
 * mark. Every coroutine here takes an alive token before it waits and leaves the notifier's
 * members alone afterwards if the token has lapsed. Reprints are tracked in printing_, outside the
 * state, and end in a toast.
 */
#include "feature_till/till_history_state.h"

#include <chrono>

#include "app_core/app_toast.h"
#include "app_core/core_access.h"
#include "app_core/printer_service.h"
#include "app_core/receipt_printing.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "feature_till/till_common.h"
#include "records/stamp.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"

namespace kavro {

NotifierProvider<TillHistoryNotifier> tillHistoryProvider(Lifetime::autoDispose);

TillHistoryState TillHistoryNotifier::build(Ref& ref) {
  core_ = ref.read(bridgeProvider);
  // load() starts by reading and changing the state, which gets its first value only when build
  // returns, so it is put off to a microtask. The notifier may go before that runs, hence the
  // token.
  clock().microtask([this, alive = alive()] {
    if (alive) launch(load(), "past tills load");
  });
  return {};
}

QCoro::Task<> TillHistoryNotifier::load() {
  const AliveToken alive = this->alive();
  // Clears the old error but leaves tills alone, so the page can go on showing them during the
  // read.
  setState(state().with({.loading = true, .loadError = std::optional<UiText>()}));
  try {
    QCoro::Task<QList<TillSummaryView>> reading = core_->listTills();
    QList<TillSummaryView> tills = co_await std::move(reading);
    if (!alive) co_return;
    setState(state().with({.tills = std::move(tills), .loading = false, .loadError = std::optional<UiText>()}));
  } catch (const std::exception&) {
    if (alive) setState(state().with({.loading = false, .loadError = tillFailure(std::current_exception())}));
  }
}

QCoro::Task<> TillHistoryNotifier::loadTillOrders(QString tillId) {
  const AliveToken alive = this->alive();
  QHash<QString, UiText> errors = state().ordersErrors;
  errors.remove(tillId);
  setState(state().with({.ordersErrors = errors, .ordersLoadingId = std::optional<QString>(tillId)}));
  try {
    QCoro::Task<QList<OrderSummaryView>> reading = core_->listOrdersForTill(tillId);
    QList<OrderSummaryView> orders = co_await std::move(reading);
    if (!alive) co_return;
    // The map is copied from the state after the wait, not before it. If till A's orders arrive
    // while till B's are being read, B's copy already holds A's and the insert keeps both.
    QHash<QString, QList<OrderSummaryView>> byTill = state().ordersByTill;
    byTill.insert(tillId, std::move(orders));
    setState(state().with({.ordersByTill = byTill, .ordersLoadingId = std::optional<QString>()}));
  } catch (const std::exception&) {
    if (!alive) co_return;
    QHash<QString, UiText> failed = state().ordersErrors;
    failed.insert(tillId, tillFailure(std::current_exception()));
    setState(state().with({.ordersErrors = failed, .ordersLoadingId = std::optional<QString>()}));
  }
}

QCoro::Task<std::optional<TillReportView>> TillHistoryNotifier::fetchReport(QString tillId) {
  // No wait stands between this test and setting the id below, so a second call cannot slip in and
  // start another fetch.
  if (state().reportLoadingId) co_return std::nullopt;
  const AliveToken alive = this->alive();
  setState(state().with({.reportLoadingId = std::optional<QString>(tillId)}));
  try {
    QCoro::Task<TillReportView> reading = core_->tillReportFor(tillId);
    TillReportView report = co_await std::move(reading);
    // The report is returned even when the notifier has gone; only the state is left untouched,
    // and the caller makes its own alive test.
    if (alive) setState(state().with({.reportLoadingId = std::optional<QString>()}));
    co_return report;
  } catch (const std::exception& error) {
    if (!alive) co_return std::nullopt;
    setState(state().with({.reportLoadingId = std::optional<QString>()}));
    const auto* failure = dynamic_cast<const KavroError*>(&error);
    // A KavroError is the core's answer and gets a toast only; anything else is reported as well.
    // A forbidden answer has its own, milder toast.
    if (!failure) reportUnhandled(std::current_exception(), "till report");
    if (failure && failure->asForbidden()) toast("spot.blind", "lock", ChipTone::warning);
    else toast("till.report_load_failed", "xmark.circle", ChipTone::danger);
  }
  co_return std::nullopt;
}

QCoro::Task<> TillHistoryNotifier::printOrder(OrderSummaryView order) {
  const OrderId id = order.id();
  if (printing_.contains(id)) co_return;
  const AliveToken alive = this->alive();
  // Marked before the wait, so a second tap finds the id. The mark comes off once the outcome is
  // known, whatever it is, and the order can then be printed again.
  printing_.insert(id);
  const std::shared_ptr<PrinterService> printer = ref().read(printerServiceProvider);
  QCoro::Task<PrintResult> printing = printOrderReceipt(core_, printer, id);
  const PrintResult outcome = co_await std::move(printing);
  if (!alive) co_return;
  printing_.remove(id);
  switch (outcome.state) {
    case PrintState::printed: toast("receipt.printed", "checkmark.circle", ChipTone::success); break;
    case PrintState::noPrinter: toast("receipt.no_printer", "printer", ChipTone::warning); break;
    // This case and the default build their text from the printer's fault, so they go to the toast
    // provider directly instead of through toast(), which takes only a key.
    case PrintState::unconfirmed:
      ref().notifier(appToastProvider)
          .show(unconfirmedText(*core_, outcome.fault), QStringLiteral("printer"), ChipTone::warning);
      break;
    default:
      ref().notifier(appToastProvider)
          .show(failedText(*core_, QStringLiteral("receipt.print_failed"), outcome.fault), QStringLiteral("xmark.circle"),
                ChipTone::danger);
      break;
  }
}

void TillHistoryNotifier::toast(const char* key, const char* icon, ChipTone tone) {
  ref().notifier(appToastProvider).show(trKey(*core_, QString::fromLatin1(key)), QString::fromLatin1(icon), tone);
}

QString tillLengthText(KavroBridge& core, const TillSummaryView& till) {
  const std::optional<WallTime> opened = parseStamp(till.openedAt());
  if (!opened) return QStringLiteral("\u2014");
  const std::optional<WallTime> closed = till.closedAt() ? parseStamp(*till.closedAt()) : std::nullopt;
  if (!closed) return core.formatElapsedSince(till.openedAt());
  // Opened at 08:00 and closed at 16:30 gives 30600 seconds. A closing stamp one minute before the
  // opening gives -60, which is raised to 0.
  const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(*closed - *opened).count();
  return core.formatElapsed(std::max<qint64>(seconds, 0));
}

}  // namespace kavro
