/*
 * Gathers what the till tab shows into one published state, and runs the two acts on other tills.
 * build() subscribes to the triggers and queues the first refresh; refresh() settles the shell's
 * till first, then reads the core and publishes. fetchDrawerReport() and forceClose() each put the
 * id they work on into the state, which both shows progress and locks out a second call. The
 * coroutines take an AliveToken before their first co_await and test it before touching the state
 * again, because the notifier may be gone by then.
 */
#include "feature_till/till_state.h"

#include "app_core/core_access.h"
#include "app_core/app_toast.h"
#include "app_core/connectivity_state.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/api/orders.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "feature_till/till_common.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"

namespace kavro {

NotifierProvider<TillNotifier> tillProvider(Lifetime::autoDispose);

// Two passes instead of a sort keep each group's order: closed A, open B, closed C, open D comes
// out as B, D, A, C.
QList<TillSummaryView> openDrawersFirst(const QList<TillSummaryView>& tills) {
  QList<TillSummaryView> out;
  for (const TillSummaryView& t : tills)
    if (t.open()) out.append(t);
  for (const TillSummaryView& t : tills)
    if (!t.open()) out.append(t);
  return out;
}

TillState TillNotifier::build(Ref& ref) {
  // A shell change refreshes even while the tab is hidden; the pulse and the drawer tick below ask
  // screens_ first.
  const auto again = [this](auto&&...) { launch(refresh(), "till refresh"); };
  const auto ticked = [this](auto&&...) {
    if (screens_.tick()) launch(refresh(), "till refresh");
  };
  ref.listen(shellProvider, again);
  ref.listen(connectivityPulseProvider, ticked);
  ref.listen(drawerTickProvider, ticked);
  // Put off until build() has returned, because refresh() works on state(), which has no initial
  // value before that. The token covers a notifier disposed before the microtask runs.
  clock().microtask([alive = alive(), this] {
    if (alive) launch(refresh(), "till refresh");
  });
  KavroBridge& core = *ref.read(bridgeProvider);
  TillState initial;
  // Rights are read at once so the first face already respects them; the other fields wait for the
  // refresh.
  initial.isManager = tillAllows(core, QStringLiteral("till.read.branch"));
  initial.canForceClose = tillAllows(core, QStringLiteral("till.force_close"));
  return initial;
}

QCoro::Task<> TillNotifier::refresh() {
  const AliveToken alive = this->alive();
  // A ticket for this run: if run 1 is still waiting when run 2 raises refreshes_ to 2, run 1
  // finds 1 != 2 at the end and drops its results.
  const quint64 mine = ++refreshes_;
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  const bool isManager = tillAllows(*core, QStringLiteral("till.read.branch"));
  // Must come before ownTill is read, since that value decides which of the reads below are made
  // at all.
  co_await ref().notifier(shellProvider).reconcileTill();
  if (!alive) co_return;
  const bool hasTill = ref().read(shellProvider).ownTill.has_value();

  // Started together; each runs on its own while the others are awaited.
  auto branchTills = quietRead(true, [&] { return core->branchOpenTills(); });
  auto report = quietRead(hasTill, [&] { return core->tillReport(); });
  auto orders = quietRead(hasTill, [&] { return core->listTillOrders(); });
  auto movements = quietRead(hasTill, [&] { return core->listCashMovements(); });
  auto tills = quietRead(isManager, [&] { return core->listTills(); });
  auto notice = quietRead(true, [&] { return core->openBillsNotice(); });
  std::optional<QList<BranchOpenTillView>> gotBranchTills = co_await std::move(branchTills);
  std::optional<TillReportView> gotReport = co_await std::move(report);
  std::optional<QList<OrderSummaryView>> gotOrders = co_await std::move(orders);
  std::optional<QList<CashMovementView>> gotMovements = co_await std::move(movements);
  std::optional<QList<TillSummaryView>> gotTills = co_await std::move(tills);
  // The outer optional is empty when the read failed, the inner one when there is no notice; both
  // are published as no notice.
  std::optional<std::optional<OpenBillsNoticeView>> gotNotice = co_await std::move(notice);
  if (!alive) co_return;

  std::optional<TillStatsView> stats;
  // The statistics are computed from the orders just read, so they cannot start with the other
  // reads. If the visibility check fails, the figures count as hidden.
  if (gotOrders && readOr(false, [&] { return core->tillFiguresVisible(); }, "till figures visible")) {
    stats = co_await quietRead(true, [&] { return core->tillStatsChecked(*gotOrders); });
    if (!alive) co_return;
  }
  int queued = 0;
  if (gotOrders)
    for (const OrderSummaryView& o : *gotOrders) queued += o.queued() ? 1 : 0;
  const bool canForceClose = tillAllows(*core, QStringLiteral("till.force_close"));
  // A refresh that started later has the fresher answer.
  if (mine != refreshes_) co_return;

  // Fields not named here keep their values, so forceClosingId and drawerReportLoadingId survive a
  // refresh that ends during either act. A failed read publishes an empty value, not the previous
  // one.
  setState(state().with({
      .loading = false,
      .branchTills = gotBranchTills.value_or(QList<BranchOpenTillView>()),
      .notice = gotNotice ? *gotNotice : std::nullopt,
      .report = gotReport,
      .stats = stats,
      .queuedOrders = queued,
      .movements = gotMovements.value_or(QList<CashMovementView>()),
      .isManager = isManager,
      .canForceClose = canForceClose,
      .drawers = openDrawersFirst(gotTills.value_or(QList<TillSummaryView>())),
  }));
  // A superseded refresh has returned before this point and so takes no notices.
  sayPayOutNotices();
}

void TillNotifier::viewShown() {
  // shown() stands first so that screens_ learns of the showing even when the notifier is
  // disposed.
  if (screens_.shown() && !disposed()) launch(refresh(), "till refresh");
}

void TillNotifier::viewHidden() {
  screens_.hidden();
}

void TillNotifier::sayPayOutNotices() {
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  const QStringList notices = readOr(QStringList(), [&] { return core->takePayOutNotices(); }, "pay-out notices");
  if (notices.isEmpty()) return;
  // Several notices share one toast, one per line.
  ref().notifier(appToastProvider)
      .show(notices.join(QLatin1Char('\n')), QStringLiteral("exclamationmark.triangle"), ChipTone::warning);
}

QCoro::Task<std::optional<TillReportView>> TillNotifier::fetchDrawerReport(QString tillId) {
  if (state().drawerReportLoadingId) co_return std::nullopt;
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  // Set before the first co_await, so a second call made while this one waits meets the guard
  // above.
  setState(state().with({.drawerReportLoadingId = tillId}));
  bool forbidden = false;
  try {
    TillReportView report = co_await core->tillReportFor(tillId);
    // The report still goes to the caller when the notifier is gone; only the state is left alone.
    if (alive) setState(state().with({.drawerReportLoadingId = std::nullopt}));
    co_return report;
  } catch (const KavroError& e) {
    forbidden = e.tag() == KavroError::Tag::forbidden;
  } catch (const OwnerGone&) {
    // Passed on to the caller without a report or a toast.
    throw;
  } catch (...) {
    reportUnhandled(std::current_exception(), "drawer report");
  }
  if (!alive) co_return std::nullopt;
  setState(state().with({.drawerReportLoadingId = std::nullopt}));
  AppToastNotifier& toasts = ref().notifier(appToastProvider);
  if (forbidden) {
    toasts.show(trKey(*core, QStringLiteral("spot.blind")), QStringLiteral("lock"), ChipTone::warning);
  } else {
    toasts.show(trKey(*core, QStringLiteral("err.generic")), QStringLiteral("xmark.circle"), ChipTone::danger);
  }
  co_return std::nullopt;
}

QCoro::Task<bool> TillNotifier::forceClose(QString tillId, QString reason) {
  if (state().forceClosingId) co_return false;
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  setState(state().with({.forceClosingId = tillId}));
  std::optional<UiText> failure;
  try {
    co_await core->forceCloseTill(tillId, reason);
  } catch (...) {
    // The failure is kept as a UiText and turned into words only for the toast, after the liveness
    // test.
    failure = tillFailure(std::current_exception());
  }
  // Even without a notifier the caller learns whether the core closed the till.
  if (!alive) co_return !failure;
  // Cleared on success and failure alike, and before the refresh, so another force close may start
  // while the tab rereads.
  setState(state().with({.forceClosingId = std::nullopt}));
  if (failure) {
    ref().notifier(appToastProvider).show(failure->of(*core), QStringLiteral("xmark.circle"), ChipTone::danger);
    co_return false;
  }
  co_await refresh();
  co_return true;
}

}  // namespace kavro
