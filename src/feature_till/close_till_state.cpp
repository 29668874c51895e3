/*
 * Keeps what the close page has loaded beside what the teller has entered, and carries the close
 * through to the core. Loading starts just after build and runs again on each drawer tick or
 * locale change; it replaces only the parts that arrived, so entered counts stay. Each edit swaps
 * in a changed copy of the state, and close() gathers that state into one form, checks it and
 * hands it to TillCloser. The coroutines take an alive token before their first wait and test it
 * before touching state afterwards, because the notifier may be disposed meanwhile.
 */
#include "feature_till/close_till_state.h"

#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "core_bridge/bridge_exception.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"
#include "toolkit/failure.h"

namespace kavro {

NotifierProvider<CloseTillNotifier> closeTillProvider(Lifetime::autoDispose);

namespace {

const QString kCounted = wireText(ReconcileStatus::counted);
const QString kChecked = wireText(ReconcileStatus::checked);
const QString kDisagreed = wireText(ReconcileStatus::disagreed);

// The core refused the close because the branch's last open till was not confirmed.
bool lastTillRefused(const std::optional<UiText>& message) {
  // Decided by the validation error's field, not its wording; no message or another kind of error
  // gives false.
  if (!message || !message->error()) return false;
  const KavroError::Validation* v = message->error()->asValidation();
  return v && v->field == QStringLiteral("last_till");
}

}  // namespace

QList<CloseTillMethodView> CloseTillState::methodsToCheck() const {
  return preview ? till::methodsToCheck(preview->methods()) : QList<CloseTillMethodView>();
}

till::MethodCheck CloseTillState::checkFor(const MethodId& methodId) const {
  // A method not touched yet yields a default check, which the setters below use as their starting
  // point.
  return checks.value(methodId);
}

till::CloseForm CloseTillState::form(const QString& reason) const {
  till::CloseForm f;
  f.countedMinor = countedMinor;
  f.note = reason;
  f.blind = blind;
  if (report) f.expectedCashMinor = report->expectedCashMinor();
  if (preview) f.methods = preview->methods();
  f.checks = checks;
  return f;
}

CloseTillState CloseTillNotifier::build(Ref& ref) {
  ref.listen(drawerTickProvider, [this](qint64) { launch(load(), "close till reload"); });
  // The methods' names are the core's, in the language they were read in; the counts stay.
  ref.listen(localeGenerationProvider, [this](qint64) { launch(load(), "close till reload"); });
  // Deferred because build's return value becomes the first state, and load() writes on top of it.
  clock().microtask([alive = alive(), this] {
    if (alive) launch(load(), "close till load");
  });
  return CloseTillState{};
}

QCoro::Task<> CloseTillNotifier::load() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  CloseLoad got;
  try {
    got = co_await loadClose(core);
  } catch (const std::exception&) {
    // Only a failure of another kind than the core's own reaches here (the report's read).
    if (alive) setState(state().with({.loadError = UiText::fromKey(QStringLiteral("err.generic"))}));
    co_return;
  }
  if (!alive) co_return;
  // Starts from the state as it is after the wait, so edits made during the load are kept. A
  // failed report sets loadError but leaves the earlier report in place.
  CloseTillState next = state().with({.blind = got.blind});
  if (got.report) next = next.with({.loadError = std::nullopt, .report = got.report});
  if (got.reportError) next = next.with({.loadError = UiText::fromError(*got.reportError)});
  if (got.preview) next = next.with({.preview = got.preview});
  if (got.orderCount) next = next.with({.orderCount = got.orderCount});
  setState(next);
}

QCoro::Task<> CloseTillNotifier::reloadPreview() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  try {
    CloseTillPreviewView preview = co_await core->closeTillPreview();
    if (alive) setState(state().with({.preview = preview}));
  } catch (const BridgeException&) {
  }
}

void CloseTillNotifier::setCounted(std::optional<qint64> amount) {
  setState(state().with({.countedMinor = amount}));
}

void CloseTillNotifier::showFigures(CloseTillPreviewView figures) {
  setState(state().with({.figures = figures}));
}

void CloseTillNotifier::setCheck(const MethodId& methodId, till::MethodCheck check) {
  till::MethodChecks checks = state().checks;
  checks.insert(methodId, std::move(check));
  setState(state().with({.checks = checks}));
}

void CloseTillNotifier::countMethod(const MethodId& methodId, std::optional<qint64> amount) {
  till::MethodCheck check = state().checkFor(methodId);
  check.status = kCounted;
  check.amountMinor = amount;
  setCheck(methodId, check);
}

void CloseTillNotifier::markChecked(const MethodId& methodId) {
  till::MethodCheck check = state().checkFor(methodId);
  check.status = kChecked;
  // Drops the amount but keeps the note: after a declared 1250, checked leaves no amount, and a
  // later markDisagreed starts empty.
  check.amountMinor.reset();
  setCheck(methodId, check);
}

void CloseTillNotifier::markDisagreed(const MethodId& methodId) {
  till::MethodCheck check = state().checkFor(methodId);
  // Keeps any amount already there, so a count of 500 stays as the declared 500 until setDeclared
  // changes it.
  check.status = kDisagreed;
  setCheck(methodId, check);
}

void CloseTillNotifier::setDeclared(const MethodId& methodId, std::optional<qint64> amount) {
  till::MethodCheck check = state().checkFor(methodId);
  check.status = kDisagreed;
  check.amountMinor = amount;
  setCheck(methodId, check);
}

void CloseTillNotifier::setMethodNote(const MethodId& methodId, const QString& note) {
  till::MethodCheck check = state().checkFor(methodId);
  check.note = note;
  setCheck(methodId, check);
}

QCoro::Task<bool> CloseTillNotifier::close(QString reason, CloseHooks hooks) {
  // The busy flag is set before the first wait, so a second press during the call ends here.
  if (state().busy) co_return false;
  // A snapshot: edits made while the close runs do not reach it.
  const till::CloseForm form = state().form(reason);
  if (const std::optional<QString> missing = till::closeValidation(form)) {
    setState(state().with({.error = UiText::fromKey(*missing), .attempted = true}));
    co_return false;
  }
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  const std::optional<TillView> ownTill = ref().read(shellProvider).ownTill;
  // Held past the close: the carts are cleared even when the page has gone.
  TickNotifier& cartsCleared = ref().notifier(cartsClearedTickProvider);
  // The carts' notifier has its own token, since it may outlive this one.
  const AliveToken cartsAlive = cartsCleared.alive();
  setState(state().with({.busy = true, .error = std::nullopt, .attempted = true}));

  std::optional<LastTillWarningView> warning;
  if (state().preview) warning = state().preview->lastTillWarning();
  std::optional<QString> ownTillId;
  if (ownTill) ownTillId = ownTill->tillId();
  CloseOutcome outcome;
  try {
    TillCloser closer(core);
    outcome = co_await closer.close(form, warning, ownTillId, std::move(hooks));
  } catch (...) {
    reportUnhandled(std::current_exception(), "till close");
    // Clears busy as well, or no later attempt could pass the first check.
    if (alive) setState(state().with({.busy = false, .error = UiText::fromKey(QStringLiteral("err.generic"))}));
    co_return false;
  }
  using Result = CloseOutcome::Result;
  if (outcome.result == Result::closed) {
    if (cartsAlive) cartsCleared.bump();
    // Still true with the page gone, because the till did close.
    if (!alive) co_return true;
    setState(state().with({.closedTillId = outcome.tillId, .busy = false}));
    co_return true;
  }
  if (!alive) co_return false;
  setState(state().with({.busy = false, .error = outcome.message}));
  // The warning passed to the closer comes from the preview, so a stale one without it is fetched
  // again before the next attempt.
  if (lastTillRefused(outcome.message)) co_await reloadPreview();
  co_return false;
}

}  // namespace kavro
