/*
 * Keeps the open-till form's state and makes its calls to the core. build() returns a first state
 * at once and leaves loading to a microtask, where prime() reconciles the till and then reads the
 * suggestion, the till elsewhere and the open-bills notice side by side. The provider is
 * autoDispose, so the notifier may be gone after a co_await: methods that write state after one
 * take an AliveToken beforehand and check it first. Each write copies the current state with a few
 * fields replaced, so overlapping calls do not undo each other's fields.
 */
#include "feature_till/open_till_state.h"

#include "app_core/core_access.h"
#include "app_core/connectivity_state.h"
#include "app_core/shell_state.h"
#include "app_core/sign_out.h"
#include "app_core/ticks.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/api/sync.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "feature_till/till_common.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"

namespace kavro {

NotifierProvider<OpenTillNotifier> openTillProvider(Lifetime::autoDispose);

namespace {

// Empty when the status could not be read; the callers then leave the connectivity flags as they
// were.
std::optional<SyncStatusView> syncStatusOf(KavroBridge& core) {
  return readOr(std::optional<SyncStatusView>(), [&] { return core.syncStatus(); }, "open till sync status");
}

// A session that cannot be read counts as none, so the connectivity methods do nothing.
bool hasSession(KavroBridge& core) {
  return readOr(std::optional<SessionSnapshot>(), [&] { return core.currentSession(); }, "open till session")
      .has_value();
}

}  // namespace

OpenTillState OpenTillNotifier::build(Ref& ref) {
  ref.listen(connectivityPulseProvider, [this](qint64) { launch(reflectStatus(), "open till status"); });
  // refreshConnectivity() reads state(), which has no value until build() has returned, so the
  // work is put off to a microtask.
  clock().microtask([alive = alive(), this] {
    if (!alive) return;
    launch(prime(), "open till prime");
    // Checked again because prime() runs on the spot up to its first suspension, and the notifier
    // may have gone meanwhile.
    if (alive) launch(refreshConnectivity(), "open till connectivity");
  });
  OpenTillState initial;
  initial.canForceClose = tillAllows(*ref.read(bridgeProvider), QStringLiteral("till.force_close"));
  return initial;
}

// Only the amount changes; reasonNeeded() follows from it. With 5000 suggested, 4500 makes a
// reason necessary and going back to 5000 lifts that again.
OpenTillState OpenTillNotifier::setAmount(qint64 amount) {
  setState(state().with({.openingMinor = amount}));
  return state();
}

QCoro::Task<> OpenTillNotifier::reconcileTill() {
  co_await ref().notifier(shellProvider).reconcileTill();
}

QCoro::Task<> OpenTillNotifier::prime() {
  const AliveToken alive = this->alive();
  co_await reconcileTill();
  if (!alive) co_return;
  // A QCoro task starts when it is called, so the three reads are under way together and the
  // awaits below only wait for their ends. They write different fields, so it does not matter
  // which finishes first.
  auto prefill = loadPrefill();
  auto elsewhere = checkElsewhere();
  auto notice = loadNotice();
  co_await std::move(prefill);
  co_await std::move(elsewhere);
  co_await std::move(notice);
}

QCoro::Task<qint64> OpenTillNotifier::readSuggested() {
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  // A read that gives nothing becomes 0, which the form treats as no suggestion: no line, and no
  // reason asked.
  co_return (co_await quietRead(true, [&] { return core->suggestedOpeningCashMinor(); })).value_or(0);
}

void OpenTillNotifier::applySuggested(qint64 suggested) {
  const OpenTillState& now = state();
  // An amount the user typed stays; an empty field takes the suggestion.
  const qint64 opening = now.openingMinor == 0 && suggested >= 1 ? suggested : now.openingMinor;
  // Both fields change in one step, so the widgets never see a new suggestion beside an amount not
  // yet prefilled. From an empty field, 5000 sets both to 5000 and needs no reason; with 3000
  // typed, the amount stays and a reason is needed.
  setState(now.with({.openingMinor = opening, .suggestedMinor = suggested}));
}

// Applies the suggestion at hand first, so the form need not wait for the server, then reads it
// again after a reconcile if the session is online.
QCoro::Task<> OpenTillNotifier::loadPrefill() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  const qint64 first = co_await readSuggested();
  if (!alive) co_return;
  applySuggested(first);
  const std::optional<SessionSnapshot> session =
      readOr(std::optional<SessionSnapshot>(), [&] { return core->currentSession(); }, "open till session");
  if (!session || !session->online()) co_return;
  // A session backed by the service: the server may know a later close.
  co_await reconcileTill();
  if (!alive) co_return;
  const qint64 second = co_await readSuggested();
  if (!alive) co_return;
  applySuggested(second);
}

QCoro::Task<> OpenTillNotifier::checkElsewhere() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  const auto found = co_await quietRead(true, [&] { return core->checkTillElsewhere(); });
  // A read that gives nothing leaves the current panel as it is instead of clearing it.
  if (!alive || !found) co_return;
  setState(state().with({.elsewhere = *found}));
}

QCoro::Task<> OpenTillNotifier::loadNotice() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  const auto notice = co_await quietRead(true, [&] { return core->openBillsNotice(); });
  if (!alive || !notice) co_return;
  setState(state().with({.notice = *notice}));
}

QCoro::Task<> OpenTillNotifier::refreshConnectivity() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  if (!hasSession(*core)) co_return;
  // Taken before the wait, to tell a return of the connection from one that never dropped. The
  // state starts as online, so a first probe that succeeds does not repeat the reconcile prime()
  // makes.
  const bool wasOnline = state().online;
  // A probe that fails is tolerated: the status is read afterwards either way, and that is how the
  // form learns it is offline.
  co_await awaitTolerated([&] { return core->refreshConnectivity(); }, "open till connectivity");
  const std::optional<SyncStatusView> status = syncStatusOf(*core);
  if (!alive) co_return;
  if (status) setState(state().with({.online = status->online(), .authPaused = status->authPaused()}));
  if (!wasOnline && state().online) co_await reconcileTill();
}

// Runs on each connectivity pulse and reads the status without probing.
QCoro::Task<> OpenTillNotifier::reflectStatus() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  if (!hasSession(*core)) co_return;
  const bool wasOnline = state().online;
  const std::optional<SyncStatusView> status = syncStatusOf(*core);
  if (!status) co_return;
  // Nothing has been awaited up to here, so the token need not be checked yet.
  setState(state().with({.online = status->online(), .authPaused = status->authPaused()}));
  // Only a change from offline to online goes on; pulses while the connection stays up end here.
  if (wasOnline || !status->online()) co_return;
  // Back online: the server may know of this user's till elsewhere.
  co_await reconcileTill();
  if (!alive) co_return;
  co_await checkElsewhere();
}

QCoro::Task<> OpenTillNotifier::submit(QString reason) {
  // A reason of nothing but spaces counts as missing, though the text is otherwise sent untrimmed.
  if (state().reasonNeeded() && reason.trimmed().isEmpty()) {
    setState(state().with({.error = UiText::fromKey(QStringLiteral("till.opening_reason_required"))}));
    co_return;
  }
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  // Held past the open: the tick and the shell refresh happen even when this form has gone.
  ShellNotifier& shell = ref().notifier(shellProvider);
  const AliveToken shellAlive = shell.alive();
  TickNotifier& alreadyOpen = ref().notifier(tillAlreadyOpenProvider);
  const AliveToken tickAlive = alreadyOpen.alive();
  // The shell already has an own till, so the core is not asked to open one; the tick tells the
  // teller.
  if (shell.state().ownTill) {
    alreadyOpen.bump();
    shell.refresh();
    co_return;
  }
  setState(state().with({.busy = true, .error = std::nullopt}));
  const OpenTillState now = state();
  // Text left in the hidden reason field is not sent once the amount matches the suggestion again.
  const std::optional<QString> sent = now.reasonNeeded() ? std::optional(reason) : std::nullopt;
  std::optional<UiText> failure;
  std::optional<OpenTillOutcome> outcome;
  try {
    outcome = co_await core->openTill(now.openingMinor, sent);
  } catch (...) {
    failure = tillFailure(std::current_exception());
  }
  if (failure) {
    if (alive) setState(state().with({.busy = false, .error = failure}));
    co_return;
  }
  // A till found on another device is an answer, not an error: the panel appears, and the shell is
  // not refreshed because nothing was opened.
  if (outcome->elsewhere()) {
    if (alive) setState(state().with({.elsewhere = outcome->elsewhere(), .busy = false}));
    co_return;
  }
  if (alive) setState(state().with({.elsewhere = std::nullopt, .busy = false}));
  if (outcome->alreadyOpen() && tickAlive) alreadyOpen.bump();
  // The refresh lets the shell report the new till, which is what the open-till page waits for
  // before it leaves.
  if (shellAlive) shell.refresh();
}

QCoro::Task<> OpenTillNotifier::forceCloseElsewhere(QString reason) {
  // forceClosing is set before the first co_await, so a second press returns here while the first
  // is still running.
  if (!state().elsewhere || state().forceClosing) co_return;
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  // Copied before the wait, since `elsewhere` may be replaced while the close runs.
  const QString tillId = state().elsewhere->tillId();
  setState(state().with({.forceClosing = true, .error = std::nullopt}));
  std::optional<UiText> failure;
  try {
    co_await core->forceCloseTill(tillId, reason);
  } catch (...) {
    failure = tillFailure(std::current_exception());
  }
  if (!alive) co_return;
  if (failure) {
    // `elsewhere` is kept, so the panel stays up for another try.
    setState(state().with({.forceClosing = false, .error = failure}));
    co_return;
  }
  setState(state().with({.elsewhere = std::nullopt, .forceClosing = false}));
  // Asks again after the close; if the core still reports a till elsewhere, the panel returns with
  // that one.
  co_await checkElsewhere();
}

QCoro::Task<> OpenTillNotifier::signOut() {
  co_await signOutSession(ref().read(bridgeProvider), ref().notifier(shellProvider));
}

}  // namespace kavro
