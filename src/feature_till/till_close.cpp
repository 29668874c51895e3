/*
 * Runs the close of a till and the cash spot check as coroutines over the bridge, leaving every
 * sheet and question to callables from the caller. loadClose() gathers what the page shows and
 * lets single reads fail. TillCloser::close() sends run() through a SingleFlight; run() takes its
 * steps in a fixed order and returns a CloseOutcome at the first one that stops it. The two
 * guarded reads share cleared(), which obtains the clearance and then calls the bridge method it
 * was given.
 */
#include "feature_till/till_close.h"

#include "core_bridge/bridge_exception.h"
#include "core_bridge/generated/api/orders.h"
#include "core_bridge/generated/kavro_bridge.h"

namespace kavro {

namespace {

// An empty result means the check itself failed, which is not the same as a result with a
// heldCount() of 0.
std::optional<ClosePreflightView> preflight(KavroBridge& core) {
  try {
    return core.closePreflight();
  } catch (const BridgeException&) {
    return std::nullopt;
  }
}

}  // namespace

QCoro::Task<CloseLoad> loadClose(std::shared_ptr<KavroBridge> core) {
  CloseLoad load;
  try {
    load.blind = !core->tillFiguresVisible();
  } catch (const BridgeException&) {
    // Not knowing whether figures may be seen, show none.
    load.blind = true;
  }
  if (!load.blind) {
    try {
      load.report = co_await core->tillReport();
    } catch (const KavroError& e) {
      // Kept, unlike the failures of the other reads, so the page can show it.
      load.reportError = e;
    }
  }
  try {
    // Read for a blind close too, since the methods to check and the last-till question come from
    // it.
    load.preview = co_await core->closeTillPreview();
  } catch (const BridgeException&) {
  }
  if (!load.blind) {
    try {
      const QList<OrderSummaryView> orders = co_await core->listTillOrders();
      // Set only when both calls succeed; after a failure the count stays empty, so it cannot be
      // taken for zero orders.
      load.orderCount = (co_await core->tillStatsChecked(orders)).orderCount();
    } catch (const KavroError&) {
    }
  }
  co_return load;
}

QCoro::Task<std::optional<SpotClearance>> clearCashSpot(std::shared_ptr<KavroBridge> core, ApprovalAsker ask,
                                                        ActRefused refused) {
  std::optional<ActDecisionView> decision;
  try {
    decision = core->cashSpotAccess();
  } catch (const BridgeException&) {
  }
  // A decision that could not be read is a refusal with no reason of its own.
  QCoro::Task<ActClearance> clearing =
      clearAct(decision.value_or(ActDecisionView(wireText(ActDecision::deny), QString())), std::move(ask),
               std::move(refused));
  // The approval may be empty in a clearance that is ok, so it is `ok` that decides and not the
  // approval.
  ActClearance clearance = co_await std::move(clearing);
  if (!clearance.ok) co_return std::nullopt;
  co_return SpotClearance{std::move(clearance.approval)};
}

namespace {

// The guarded read once the spot check is cleared; nothing when it was not, or the core refused.
template <typename T>
QCoro::Task<std::optional<T>> cleared(std::shared_ptr<KavroBridge> core, ApprovalAsker ask, ActRefused refused,
                                      QCoro::Task<T> (KavroBridge::*read)(const std::optional<ApprovalView>&)) {
  // `core` is copied here, not moved, because the read below still needs it.
  const std::optional<SpotClearance> clearance = co_await clearCashSpot(core, std::move(ask), std::move(refused));
  if (!clearance) co_return std::nullopt;
  try {
    // Awaited inside the try, so an error thrown while the read runs is caught here; returning the
    // task unawaited would let it escape.
    co_return co_await ((*core).*read)(clearance->approval);
  } catch (const KavroError&) {
    co_return std::nullopt;
  }
}

}  // namespace

QCoro::Task<std::optional<CloseTillPreviewView>> unlockCloseFigures(std::shared_ptr<KavroBridge> core,
                                                                    ApprovalAsker ask, ActRefused refused) {
  return cleared(std::move(core), std::move(ask), std::move(refused), &KavroBridge::closeFigures);
}

QCoro::Task<std::optional<CashSpotView>> openCashSpot(std::shared_ptr<KavroBridge> core, ApprovalAsker ask,
                                                      ActRefused refused) {
  return cleared(std::move(core), std::move(ask), std::move(refused), &KavroBridge::cashSpotView);
}

QCoro::Task<CloseOutcome> TillCloser::close(till::CloseForm form, std::optional<LastTillWarningView> lastTillWarning,
                                            std::optional<QString> ownTillId, CloseHooks hooks) {
  // The lambda owns the arguments and is mutable so it can move them on; run() takes them by
  // value, so they live in its own frame across the waits.
  return flight_.run([this, form = std::move(form), lastTillWarning = std::move(lastTillWarning),
                      ownTillId = std::move(ownTillId), hooks = std::move(hooks)]() mutable {
    return run(std::move(form), std::move(lastTillWarning), std::move(ownTillId), std::move(hooks));
  });
}

QCoro::Task<CloseOutcome> TillCloser::run(till::CloseForm form, std::optional<LastTillWarningView> lastTillWarning,
                                          std::optional<QString> ownTillId, CloseHooks hooks) {
  using Result = CloseOutcome::Result;
  const std::shared_ptr<KavroBridge> core = core_;  // the closer may go while a sheet is up

  std::optional<ClosePreflightView> held = preflight(*core);
  if (!held) held = preflight(*core);
  if (!held) co_return CloseOutcome{Result::failed, UiText::fromKey(QStringLiteral("till.preflight_failed")), {}};
  // With no held orders the sheet is skipped. Declining returns a default outcome, which is
  // `stopped` and has no message.
  if (held->heldCount() > 0 && !co_await hooks.heldLeftOpen(*held)) co_return CloseOutcome{};

  bool lastTillConfirmed = false;
  if (till::asksLastTill(lastTillWarning, false, form)) {
    // Reading the warning relies on asksLastTill() being true only when there is one.
    if (!co_await hooks.lastTill(*lastTillWarning)) co_return CloseOutcome{};
    lastTillConfirmed = true;
  }

  // Has to come before closeTill(), which reads form.countedMinor without checking it and so
  // depends on a form without a count being turned away here.
  if (const std::optional<QString> error = till::closeValidation(form))
    co_return CloseOutcome{Result::invalid, UiText::fromKey(*error), {}};
  if (!ownTillId) co_return CloseOutcome{Result::failed, UiText::fromKey(QStringLiteral("err.no_shift")), {}};

  try {
    co_await core->closeTill(*form.countedMinor, till::closingReason(form.note),
                             till::reconciliationInputs(form.methods, form.checks), lastTillConfirmed);
  } catch (const KavroError& e) {
    co_return CloseOutcome{Result::failed, UiText::fromError(e), {}};
  }
  // The id is the one passed in by the caller, so the page can show that till's report although
  // the shell may no longer list it as open.
  co_return CloseOutcome{Result::closed, std::nullopt, *ownTillId};
}

QCoro::Task<> recordSpotPrint(std::shared_ptr<KavroBridge> core, QString spotId) {
  try {
    co_await core->recordCashSpotPrint(spotId);
  } catch (const BridgeException&) {
  }
}

}  // namespace kavro
