/*
 * Holds the cash in/out form and the shift's movement list as one state that is replaced whole at
 * each change. Building the notifier schedules the first load(); the setters edit the form;
 * record() sends what the form held when it was called and then runs load() again. Each coroutine
 * takes an alive token before it waits and checks it before it writes afterwards, because the
 * provider disposes itself and may be gone when the core answers.
 */
#include "feature_till/cash_movements_state.h"

#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "feature_till/till_common.h"
#include "records/till_rules.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"

namespace kavro {

NotifierProvider<CashMovementsNotifier> cashMovementsProvider(Lifetime::autoDispose);

CashMovementsState CashMovementsNotifier::build(Ref& ref) {
  core_ = ref.read(bridgeProvider);
  // load() starts by writing the state, which exists only once build() has returned, so it is put
  // off to a microtask; by then the notifier may be gone, hence the token.
  clock().microtask([this, alive = alive()] {
    if (alive) launch(load(), "cash movements load");
  });
  return {};
}

QCoro::Task<> CashMovementsNotifier::load() {
  const AliveToken alive = this->alive();
  setState(state().with({.loading = true}));
  try {
    QCoro::Task<QList<CashMovementView>> reading = core_->listCashMovements();
    QList<CashMovementView> movements = co_await std::move(reading);
    if (!alive) co_return;
    setState(state().with({.movements = std::move(movements), .loading = false, .loadError = std::nullopt}));
  } catch (const std::exception&) {
    // A failed read leaves the movements already held in place and adds only the error; the next
    // successful read clears it.
    if (alive) setState(state().with({.loading = false, .loadError = tillFailure(std::current_exception())}));
  }
}

void CashMovementsNotifier::setDirection(bool isIn) {
  CashMovementsState::Change change{.isIn = isIn, .kind = isIn ? CashMovementKind::payIn : CashMovementKind::payOut};
  // An advance is a pay-out: going in drops the person.
  if (isIn) {
    change.advanceTo = std::optional<QString>();
    change.advanceToName = std::optional<QString>();
  }
  setState(state().with(change));
}

void CashMovementsNotifier::setAmount(qint64 amountMinor) {
  // A negative amount becomes 0, so -500 is kept as 0 and canRecord() stays false.
  setState(state().with({.amountMinor = std::max<qint64>(amountMinor, 0)}));
}

void CashMovementsNotifier::setNote(const QString& note) {
  setState(state().with({.note = note}));
}

void CashMovementsNotifier::setAdvanceTo(std::optional<QString> id, std::optional<QString> name) {
  setState(state().with({.advanceTo = std::move(id), .advanceToName = std::move(name)}));
}

void CashMovementsNotifier::fail(UiText text) {
  setState(state().with({.error = std::move(text)}));
}

QCoro::Task<bool> CashMovementsNotifier::record() {
  const CashMovementsState s = state();
  if (!s.canRecord()) co_return false;
  const AliveToken alive = this->alive();
  // Held past the call: the shell and the till's figures learn of the movement even when the page went.
  ShellNotifier& shell = ref().notifier(shellProvider);
  const AliveToken shellAlive = shell.alive();
  TickNotifier& drawerTick = ref().notifier(drawerTickProvider);
  const AliveToken tickAlive = drawerTick.alive();
  const std::shared_ptr<KavroBridge> core = core_;
  // Busy makes canRecord() false, so a second press during the call sends nothing.
  setState(state().with({.busy = true, .error = std::nullopt}));
  const QString note = s.note.trimmed();
  try {
    if (!s.isIn && s.kind == CashMovementKind::payOut && s.advanceTo) {
      QCoro::Task<CashMovementView> sending = core->recordExpenseAdvance(s.amountMinor, note, *s.advanceTo);
      co_await std::move(sending);
    } else {
      // The sign carries the direction: 1500 is sent as 1500 for a pay-in and as -1500 for a
      // pay-out.
      const qint64 amount = s.isIn ? s.amountMinor : -s.amountMinor;
      const std::optional<QString> kind = QString(wireText(s.kind));
      const std::optional<QString> reference;
      QCoro::Task<CashMovementView> sending = core->recordCashMovement(amount, note, kind, reference);
      co_await std::move(sending);
    }
  } catch (const std::exception&) {
    if (alive) setState(state().with({.busy = false, .error = tillFailure(std::current_exception())}));
    co_return false;
  }
  if (alive) {
    // load() turns a failed read into loadError itself, so a list that cannot be read again does
    // not make a recorded movement look refused.
    co_await load();
  }
  if (shellAlive) shell.refresh();
  if (tickAlive) drawerTick.bump();
  if (!alive) co_return false;
  setState(state().with({.amountMinor = 0,
                         .note = QString(),
                         .busy = false,
                         .advanceTo = std::optional<QString>(),
                         .advanceToName = std::optional<QString>()}));
  co_return true;
}

QString cashMovementTitle(KavroBridge& core, const CashMovementView& movement) {
  return till::movementTitle(movement, [&core](const QString& key) { return trKey(core, key); });
}

// An empty list means the core answered with nobody; no value means it refused, and the refusal
// then becomes the form's error while the notifier lives.
QCoro::Task<std::optional<QList<BranchPersonView>>> CashMovementsNotifier::branchPeople() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  try {
    QCoro::Task<QList<BranchPersonView>> reading = core->branchPeople();
    co_return co_await std::move(reading);
  } catch (const KavroError& error) {
    if (alive) fail(UiText::fromError(error));
  }
  co_return std::nullopt;
}

}  // namespace kavro
