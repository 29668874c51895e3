/*
 * Parks carts as held orders and opens, renames, moves or discards them through the core. Parking
 * and opening run as actions inside one shared single-flight slot and hand back an Outcome, from
 * which the public calls take their part: `held` for a park, `opened` for an open. The other
 * actions bypass that slot. Each action follows the same path: call the core, toast what went
 * wrong, then reload through the hooks, so carts, drafts and floor are read again after the
 * change. The object can go while an action waits, so the actions check an alive token before
 * touching members again.
 */
#include "order_hub/held_orders.h"

#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/kavro_error_message.h"
#include "core_bridge/uitext.h"
#include "records/held_order_rules.h"

namespace kavro {

namespace {

const QString kLock = QStringLiteral("lock");
const QString kTable = QStringLiteral("table");
const QString kFailed = QStringLiteral("xmark.circle");
const QString kDone = QStringLiteral("checkmark.circle");

// A task that is already finished, so a caller can await a fixed set of reloads even when one of
// them is not needed.
QCoro::Task<> nothing() {
  co_return;
}

}  // namespace

// The words go to the core's decideDraftAct, so they have to stay the ones the core knows.
QString draftActWord(DraftAct act) {
  switch (act) {
    case DraftAct::resume:
      return QStringLiteral("resume");
    case DraftAct::discard:
      return QStringLiteral("discard");
  }
  // Reached only with a value outside the enum; the act word is then a null string.
  return {};
}

HeldOrders::HeldOrders(std::shared_ptr<KavroBridge> core, HeldOrderHooks hooks)
    : core_(std::move(core)), hooks_(std::move(hooks)) {}

// Killing the guard before the members are destroyed makes waiting actions see their token as dead
// and return without using `hooks_` or `core_`.
HeldOrders::~HeldOrders() {
  guard_.kill();
}

void HeldOrders::refuse(const QString& reason) {
  hooks_.toast(reason, ChipTone::warning, kLock);
}

void HeldOrders::failed(const KavroError& error) {
  hooks_.toast(KavroErrorMessage::humanMessage(*core_, error), ChipTone::danger, kFailed);
}

// Returns a copy, so the result stays usable when a reload replaces the list. It knows only the
// list as last loaded, and a missing id may just mean the list is stale.
std::optional<DraftView> HeldOrders::findDraft(const QString& id) const {
  for (const DraftView& d : hooks_.drafts())
    if (d.id() == id) return d;
  return std::nullopt;
}

// Parks with the place's own table as the target and without a success toast. If an open is
// already running, this receives that action's Outcome, whose `held` is false, so the caller is
// told nothing was parked.
QCoro::Task<bool> HeldOrders::hold(CartPlace place) {
  // Named, not a temporary of the co_await (GCC 12 destroys those twice).
  std::function<QCoro::Task<Outcome>()> action = [this, place] { return park(place, place.table(), std::nullopt, false); };
  QCoro::Task<Outcome> parked = flight_.run(std::move(action));
  const Outcome outcome = co_await std::move(parked);
  co_return outcome.held;
}

QCoro::Task<bool> HeldOrders::holdOn(CartPlace place, std::optional<TableId> tableId,
                                     std::optional<QString> tableLabel) {
  // The arguments are captured by value, because the action may still be running after its caller
  // has gone.
  std::function<QCoro::Task<Outcome>()> action = [this, place, tableId, tableLabel] {
    return park(place, tableId, tableLabel, true);
  };
  QCoro::Task<Outcome> parked = flight_.run(std::move(action));
  const Outcome outcome = co_await std::move(parked);
  co_return outcome.held;
}

QCoro::Task<HeldOrders::Outcome> HeldOrders::park(CartPlace place, std::optional<TableId> onTableId,
                                                  std::optional<QString> toastLabel, bool toast) {
  const AliveToken alive = guard_.token();
  // An empty cart is not parked: the answer is not held, and no toast or reload follows.
  if (!hooks_.cartHasLines(place)) co_return Outcome{};
  const CartMeta meta = hooks_.cartMeta(place);
  bool taken = false;
  try {
    taken = co_await core_->holdCartOnTable(place.cart(), meta.name(), meta.draftId(), meta.startedAt(), onTableId);
  } catch (const KavroError& error) {
    // An error ends the park here without reloads, so the cart stays as it is shown.
    if (alive) failed(error);
    co_return Outcome{};
  }
  if (!alive) co_return Outcome{};
  // `taken` means the core found the table occupied. That is no exception, so the reloads below
  // still run, but the Outcome says not held.
  if (taken) hooks_.toast(trKey(*core_, QStringLiteral("tables.taken")), ChipTone::warning, kTable);
  co_await hooks_.reloadCart(place);
  if (!alive) co_return Outcome{};
  // QCoro tasks start when they are created, so both reloads are under way before the first is
  // awaited.
  QCoro::Task<> drafts = hooks_.reloadDrafts();
  QCoro::Task<> floor = hooks_.reloadFloor();
  co_await drafts;
  co_await floor;
  if (!alive) co_return Outcome{};
  // Success is told only for a chosen table. Parking on the strip, with no table id, stays silent,
  // and a missing label leaves an empty text in place of {table}.
  if (!taken && toast && onTableId)
    hooks_.toast(fillPlaceholder(trKey(*core_, QStringLiteral("drafts.on_table")), QStringLiteral("{table}"),
                                 toastLabel.value_or(QString())),
                 ChipTone::success, kDone);
  co_return Outcome{!taken, std::nullopt};
}

QCoro::Task<std::optional<HeldOrders::Opened>> HeldOrders::resume(QString draftId, CartPlace from,
                                                                  bool parkInHand) {
  if (flight_.isRunning()) {
    // Joins the running park or open, and is dropped.
    co_await flight_.run([] { return QCoro::Task<Outcome>(); });
    co_return std::nullopt;
  }
  // Opening never asks a manager: no asker, so only an allowed opening goes ahead.
  const ActDecisionView decision = core_->decideDraftAct(draftActWord(DraftAct::resume), draftId);
  const ActClearance clearance = co_await clearAct(decision, nullptr, [this](const QString& reason) { refuse(reason); });
  if (!clearance.ok) co_return std::nullopt;
  std::function<QCoro::Task<Outcome>()> action = [this, draftId, from, parkInHand] {
    return open(draftId, from, parkInHand);
  };
  QCoro::Task<Outcome> opened = flight_.run(std::move(action));
  const Outcome outcome = co_await std::move(opened);
  co_return outcome.opened;
}

QCoro::Task<HeldOrders::Outcome> HeldOrders::open(QString draftId, CartPlace from,
                                                  bool parkInHand) {
  const AliveToken alive = guard_.token();
  // A draft missing from the loaded list gets one reload and a second look. If it is still
  // missing, the open goes on with the bare id and leaves the verdict to the core.
  std::optional<DraftView> draft = findDraft(draftId);
  if (!draft) {
    co_await hooks_.reloadDrafts();
    if (!alive) co_return Outcome{};
    draft = findDraft(draftId);
  }
  if (draft && draft->locked()) {
    hooks_.toast(trKey(*core_, QStringLiteral("tables.locked")), ChipTone::warning, kLock);
    co_return Outcome{};
  }
  // The cart on the order's table (the counter cart when it is on none, or was not found) is parked
  // in exchange too.
  const CartPlace orderPlace = CartPlace::at(draft ? draft->tableId() : std::nullopt);
  // With `parkInHand` false no details are sent for the cart in hand, while those of the cart at
  // the order's place are sent either way. Both are read before the switch, as the carts are
  // reloaded after it.
  const std::optional<HeldParkInput> inHand =
      parkInHand ? std::optional<HeldParkInput>(held::parkInputOf(hooks_.cartMeta(from))) : std::nullopt;
  const HeldParkInput atTable = held::parkInputOf(hooks_.cartMeta(orderPlace));

  std::optional<DraftSwitchView> answer;
  try {
    answer = co_await core_->switchToDraft(from.cart(), draftId, inHand, atTable, std::nullopt);
  } catch (const KavroError& error) {
    if (!alive) co_return Outcome{};
    // `answer` stays empty after an error, so the check below reloads the drafts and gives up. The
    // reload cannot be awaited here, as C++ forbids co_await inside a catch block.
    failed(error);
  }
  if (!alive) co_return Outcome{};
  if (!answer) {
    co_await hooks_.reloadDrafts();
    co_return Outcome{};
  }
  if (answer->tableTaken()) hooks_.toast(trKey(*core_, QStringLiteral("tables.taken")), ChipTone::warning, kTable);

  // The core's answer decides where the order was opened, not the table the draft list gave before
  // the call.
  const CartPlace opened = CartPlace::at(answer->tableId());
  QCoro::Task<> inHandCart = hooks_.reloadCart(from);
  // Opening from the counter an order that lands on a table reloads two carts. When it lands in
  // the cart it was opened from, the second reload is replaced by an empty task, so the same cart
  // is not loaded twice.
  QCoro::Task<> openedCart = opened != from ? hooks_.reloadCart(opened) : nothing();
  QCoro::Task<> drafts = hooks_.reloadDrafts();
  QCoro::Task<> floor = hooks_.reloadFloor();
  co_await inHandCart;
  co_await openedCart;
  co_await drafts;
  co_await floor;
  if (!alive) co_return Outcome{};
  co_await hooks_.refreshShell();
  co_return Outcome{false, Opened{opened}};
}

QCoro::Task<> HeldOrders::discard(QString draftId, ApprovalAsker ask) {
  const AliveToken alive = guard_.token();
  const ActDecisionView decision = core_->decideDraftAct(draftActWord(DraftAct::discard), draftId);
  const ActClearance clearance =
      co_await clearAct(decision, std::move(ask), [this](const QString& reason) { refuse(reason); });
  // A refusal was already told through the callback, so nothing more is said or reloaded.
  if (!alive || !clearance.ok) co_return;
  try {
    co_await core_->discardDraft(draftId, clearance.approval);
  } catch (const KavroError& error) {
    if (!alive) co_return;
    // Runs on into the reloads after an error, so the list and the floor show what the core holds
    // even when the discard failed.
    failed(error);
  }
  if (!alive) co_return;
  QCoro::Task<> drafts = hooks_.reloadDrafts();
  QCoro::Task<> floor = hooks_.reloadFloor();
  co_await drafts;
  co_await floor;
}

QCoro::Task<> HeldOrders::rename(QString draftId, QString name) {
  const AliveToken alive = guard_.token();
  try {
    // A name of spaces only reaches the core as an empty text.
    co_await core_->renameDraft(draftId, name.trimmed());
  } catch (const KavroError& error) {
    if (alive) failed(error);
    co_return;
  }
  if (!alive) co_return;
  co_await hooks_.reloadDrafts();
}

QCoro::Task<bool> HeldOrders::assignTable(QString draftId, std::optional<TableId> tableId,
                                          std::optional<QString> tableLabel) {
  const AliveToken alive = guard_.token();
  // Two empty table ids also compare equal, so taking an order off a table when it has none sends
  // nothing. An id missing from the loaded list is still sent.
  if (const std::optional<DraftView> draft = findDraft(draftId); draft && draft->tableId() == tableId) co_return false;
  try {
    co_await core_->assignDraftTable(draftId, tableId);
  } catch (const KavroError& error) {
    // Shown as a warning with the table icon, where failed() would show a danger toast.
    if (alive) hooks_.toast(KavroErrorMessage::humanMessage(*core_, error), ChipTone::warning, kTable);
    co_return false;
  }
  if (!alive) co_return false;
  QCoro::Task<> drafts = hooks_.reloadDrafts();
  QCoro::Task<> floor = hooks_.reloadFloor();
  co_await drafts;
  co_await floor;
  if (!alive) co_return false;
  // Without a label the move is not announced, but it still counts as moved.
  if (tableLabel)
    hooks_.toast(fillPlaceholder(trKey(*core_, QStringLiteral("drafts.on_table")), QStringLiteral("{table}"), *tableLabel),
                 ChipTone::success, kDone);
  co_return true;
}

}  // namespace kavro
