// The floor's state and acts: each act makes its core call, changes what the floor keeps (waiting
// covers, the clear-table prompt), reads again what the core may have changed and says the outcome
// through the hub's call conventions.
#include "order_hub/floor_state.h"

#include <algorithm>
#include <vector>

#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/kavro_error_message.h"
#include "order_hub/order_providers.h"
#include "toolkit/async.h"

namespace kavro {

// Reads the floor and carries out the acts on its tables. An act typically takes an alive token
// and its own pointer to the core, awaits the core call, tests the token, changes the kept state,
// then reloads and shows a toast. After an await the token has to be tested before the notifier or
// its state is touched again. Changes go through update, which publishes a copy of the state with
// just the named fields replaced. Waiting covers are set at seating, exchanged by a swap and
// dropped by unseating or clearing; coversOn falls back to them when the floor has no count.
NotifierProvider<FloorNotifier> floorProvider;

namespace {

const QString kDone = QStringLiteral("checkmark.circle");
const QString kFailed = QStringLiteral("xmark.circle");

// An empty list gives none; for seatArrival this means a booking without tables goes to the
// counter cart.
template <class T>
std::optional<T> firstOf(const QList<T>& list) {
  if (list.isEmpty()) return std::nullopt;
  return list.first();
}

}  // namespace

// ---- FloorState ------------------------------------------------------------------------------------

// Moves stay noexcept, as the implicit ones were: lists of states move their elements on growth.
static_assert(std::is_nothrow_move_constructible_v<FloorState> && std::is_nothrow_move_assignable_v<FloorState>);
FloorState::FloorState(const FloorState&) = default;
FloorState::FloorState(FloorState&&) noexcept = default;
FloorState& FloorState::operator=(const FloorState&) = default;
FloorState& FloorState::operator=(FloorState&&) noexcept = default;
FloorState::~FloorState() = default;

// A loaded plan without sections and tables counts as no floor, just like a plan not read yet.
bool FloorState::hasFloor() const {
  return floorLayout && (!floorLayout->sections().isEmpty() || !floorLayout->tables().isEmpty());
}

std::optional<FloorTableStateView> FloorState::table(const TableId& tableId) const {
  if (!floorLayout) return std::nullopt;
  for (const FloorTableStateView& t : floorLayout->tables()) {
    if (t.id() == tableId) return t;
  }
  return std::nullopt;
}

// ---- FloorNotifier ---------------------------------------------------------------------------------

QCoro::Task<> FloorNotifier::loadFloor() {
  co_await readFloor();
}

QCoro::Task<bool> FloorNotifier::readFloor() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  OrderNotifier& hub = this->hub();
  // Each read may fail by itself without stopping the next; an empty optional marks the failure.
  std::optional<FloorLayoutView> layout = co_await hub.quiet([&] { return core->floorLayout(); });
  if (!alive) co_return false;
  std::optional<QList<TransferQueueView>> waitlist = co_await hub.quiet([&] { return core->listTransferQueue(); });
  if (!alive) co_return false;
  std::optional<QList<BookingView>> arrivals = co_await hub.quiet([&] { return core->listArrivals(); });
  if (!alive) co_return false;
  // Only what was read goes into the change. If the plan and arrivals arrive but the waitlist
  // fails, the first two are published, the old waitlist stays and the result is false.
  FloorState::Change change;
  if (arrivals) change.arrivals = *arrivals;
  if (layout) change.floorLayout = std::optional<FloorLayoutView>(*layout);
  if (waitlist) change.transferQueue = *waitlist;
  update(change);
  co_return layout && waitlist && arrivals;
}

QCoro::Task<> FloorNotifier::syncFloor() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  OrderNotifier& hub = this->hub();
  // The outcome is not looked at: after a failed pull the floor and tickets are still read from
  // what the core has.
  co_await hub.quietDone([&] { return core->refreshFloor(); });
  if (!alive) co_return;
  co_await whenAll(loadFloor(), hub.reloadTickets());
}

// ---- seating and bookings --------------------------------------------------------------------------

QCoro::Task<> FloorNotifier::seatTable(FloorTableStateView table, int covers) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  // The id is kept in the coroutine for use on both sides of the await.
  const TableId id = table.id();
  const bool seated = co_await hub().shown([&] { return core->seatTable(id, covers); });
  if (!alive) co_return;
  // Covers wait only when the core accepted the seating; a count of 0 leaves an earlier entry for
  // the table untouched.
  if (seated && covers >= 1) setPendingCovers(id, covers);
  // The floor is read again after a refusal too, as the refusal may mean that the plan shown is
  // out of date.
  co_await loadFloor();
  if (alive && seated) hub().refreshShell();
}

QCoro::Task<> FloorNotifier::seatBookingAt(QString bookingId, std::optional<QString> guestName,
                                           std::optional<TableId> tableId, std::optional<QString> tableLabel) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  const bool seated = co_await hub().shown([&] { return core->seatBooking(bookingId, tableId); });
  // A refused booking ends here, before any cart is written or the floor reloaded.
  if (!alive || !seated) co_return;
  std::optional<QString> name;
  // A name of blanks only is treated as no name; "  Guest " becomes "Guest".
  if (guestName && !guestName->trimmed().isEmpty()) name = guestName->trimmed();
  // The change captures copies, so it does not depend on this coroutine's variables when the cart
  // applies it.
  std::function<CartMeta(const CartMeta&)> change = [bookingId, name, tableLabel](const CartMeta& meta) {
    CartMetaEdit edit{.name = name, .bookingId = std::optional(bookingId), .guestName = name};
    if (tableLabel) edit.tableLabel = tableLabel;
    return cartMetaWith(meta, edit);
  };
  QCoro::Task<bool> write = hub().cartOf(CartPlace::at(tableId)).updateMeta(std::move(change));
  co_await std::move(write);
  if (!alive) co_return;
  hub().showToast(hub().text(QStringLiteral("tables.booking_seated")), {.icon = kDone, .tone = ChipTone::success});
  co_await loadFloor();
  if (alive) hub().refreshShell();
}

QCoro::Task<> FloorNotifier::seatBooking(FloorTableStateView table) {
  if (!table.bookingId()) co_return;
  QCoro::Task<> seat = seatBookingAt(*table.bookingId(), table.bookingName(), table.id(), table.label());
  co_await std::move(seat);
}

QCoro::Task<> FloorNotifier::seatArrival(BookingView booking) {
  QCoro::Task<> seat =
      seatBookingAt(booking.id(), booking.guestName(), firstOf(booking.tableIds()), firstOf(booking.tableLabels()));
  co_await std::move(seat);
}

QCoro::Task<> FloorNotifier::seatArrivalAt(BookingView booking, FloorTableStateView table) {
  // The party size replaces covers already waiting at the table; a size of 0 leaves them as they
  // are.
  if (booking.partySize() > 0) setPendingCovers(table.id(), booking.partySize());
  QCoro::Task<> seat = seatBookingAt(booking.id(), booking.guestName(), table.id(), table.label());
  co_await std::move(seat);
}

QCoro::Task<> FloorNotifier::noShowBooking(QString bookingId) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  const bool marked = co_await hub().shown([&] { return core->noShowBooking(bookingId); });
  if (!alive || !marked) co_return;
  // The carts are collected before the first write: each write awaits, and a floor read meanwhile
  // could replace the layout being looped over.
  std::vector<CartPlace> carts{CartPlace::counter()};
  if (state().floorLayout) {
    for (const FloorTableStateView& table : state().floorLayout->tables()) {
      if (table.bookingId() == bookingId) carts.push_back(table.id());
    }
  }
  for (const CartPlace& place : carts) {
    CartNotifier& cart = hub().cartOf(place);
    // The cart's own meta decides, not the floor: a cart that holds another booking, or none, is
    // left alone.
    if (cart.state().meta.bookingId() != bookingId) continue;
    std::function<CartMeta(const CartMeta&)> change = [](const CartMeta& meta) {
      // The empty optional is a given value that takes the booking off; leaving the field out
      // would not.
      return cartMetaWith(meta, {.bookingId = std::optional<QString>()});
    };
    QCoro::Task<bool> write = cart.updateMeta(std::move(change));
    co_await std::move(write);
    if (!alive) co_return;
  }
  hub().showToast(hub().text(QStringLiteral("tables.booking_no_show")), {.icon = kFailed, .tone = ChipTone::warning});
  co_await loadFloor();
}

// ---- moves, clearing and the waitlist ----------------------------------------------------------------

QCoro::Task<> FloorNotifier::unseatTable(TableId tableId) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  const bool unseated = co_await hub().shown([&] { return core->unseatTable(tableId); });
  if (!alive) co_return;
  // Still seated in the core: its unfired lines and covers stay.
  if (unseated) {
    co_await hub().cartOf(tableId).clear();
    if (!alive) co_return;
    // The waiting covers go only after the cart is cleared, so they are not left for the next
    // party.
    dropPendingCovers(tableId);
  }
  co_await loadFloor();
  if (alive && unseated) hub().refreshShell();
}

QCoro::Task<bool> FloorNotifier::swapTables(TableId fromId, TableId toId) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  // The error is kept for later because co_await is not allowed inside a catch block, and the
  // reloads below have to run after a failure too.
  std::optional<KavroError> failed;
  try {
    co_await core->swapFloorTables(fromId, toId);
  } catch (const KavroError& error) {
    failed = error;
  }
  if (!alive) co_return false;
  OrderNotifier& hub = this->hub();
  // The hub is used again after the reloads, so it needs a token of its own beside the notifier's.
  const AliveToken hubAlive = hub.alive();
  if (failed) {
    hub.showToast(hub.text(QStringLiteral("tables.move_failed")) + QStringLiteral(" · ") +
                      KavroErrorMessage::humanMessage(*core, *failed),
                  {.icon = kFailed, .tone = ChipTone::danger});
  } else {
    QMap<TableId, int> covers = state().pendingCovers;
    // Both counts are read before either is removed. With 4 waiting at fromId and 2 at toId, toId
    // ends with 4 and fromId with 2; with none at toId, fromId ends without an entry.
    const std::optional<int> leaving = covers.contains(fromId) ? std::optional(covers.value(fromId)) : std::nullopt;
    const std::optional<int> staying = covers.contains(toId) ? std::optional(covers.value(toId)) : std::nullopt;
    covers.remove(fromId);
    covers.remove(toId);
    if (leaving) covers.insert(toId, *leaving);
    if (staying) covers.insert(fromId, *staying);
    update({.pendingCovers = covers});
  }
  co_await whenAll(hub.reloadDrafts(), loadFloor(), hub.reloadTickets());
  // A failure has already shown its toast, so after the reloads it only returns false.
  if (!alive || !hubAlive || failed) co_return false;
  hub.showToast(hub.text(QStringLiteral("tables.moved")), {.icon = kDone, .tone = ChipTone::success});
  co_return true;
}

QCoro::Task<> FloorNotifier::clearTable(TableId tableId) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  const bool cleared = co_await hub().shown([&] { return core->clearTable(tableId); });
  if (!alive) co_return;
  co_await loadFloor();
  if (!alive || !cleared) co_return;
  // Dropped only when the core cleared the table; a refusal keeps the waiting covers, though the
  // floor has been read again.
  dropPendingCovers(tableId);
  hub().showToast(hub().text(QStringLiteral("tables.cleared")), {.icon = kDone, .tone = ChipTone::success});
}

QCoro::Task<bool> FloorNotifier::fulfillTransfer(QString entryId, TableId tableId) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  try {
    co_await core->fulfillTransfer(entryId, tableId);
  } catch (const KavroError& error) {
    if (alive) {
      hub().showToast(KavroErrorMessage::humanMessage(*core, error),
                      {.icon = QStringLiteral("table"), .tone = ChipTone::warning});
    }
    // A refused transfer skips the reloads; its message is shown only while the notifier lives.
    co_return false;
  }
  if (!alive) co_return false;
  OrderNotifier& hub = this->hub();
  hub.showToast(hub.text(QStringLiteral("tables.moved")), {.icon = kDone, .tone = ChipTone::success});
  co_await whenAll(hub.reloadDrafts(), loadFloor());
  // True means the core took the transfer; the outcome of the reloads does not change it, and no
  // member is touched after them.
  co_return true;
}

QCoro::Task<> FloorNotifier::cancelTransfer(QString entryId) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  co_await hub().quietDone([&] { return core->cancelTransfer(entryId); });
  // The floor is read whether or not the cancel went through, so the waitlist follows the core.
  if (alive) co_await loadFloor();
}

QCoro::Task<> FloorNotifier::mirrorStatus(TableId tableId, QString status) {
  const std::shared_ptr<KavroBridge> core = core_;
  // Nothing is reloaded here: the published floor shows the new status only after a later floor
  // read.
  co_await hub().quietDone([&] { return core->mirrorTableStatus(tableId, status); });
}

QCoro::Task<> FloorNotifier::busTableLocally(TableId tableId) {
  return mirrorStatus(std::move(tableId), wireText(TableStatus::dirty));
}

QCoro::Task<> FloorNotifier::freeTableLocally(TableId tableId) {
  return mirrorStatus(std::move(tableId), wireText(TableStatus::free));
}

// ---- covers ----------------------------------------------------------------------------------------

void FloorNotifier::setPendingCovers(const TableId& tableId, int covers) {
  QMap<TableId, int> next = state().pendingCovers;
  // Insert replaces an earlier count, so a table has at most one entry.
  next.insert(tableId, covers);
  update({.pendingCovers = next});
}

void FloorNotifier::dropPendingCovers(const CartPlace& place) {
  const std::optional<TableId>& tableId = place.table();
  // Returning early for the counter or a table without an entry avoids a publish that would
  // rebuild the watching screens for nothing.
  if (!tableId || !state().pendingCovers.contains(*tableId)) return;
  QMap<TableId, int> next = state().pendingCovers;
  next.remove(*tableId);
  update({.pendingCovers = next});
}

std::optional<int> FloorNotifier::coversOn(const CartPlace& place) const {
  const std::optional<TableId>& tableId = place.table();
  if (!tableId) return std::nullopt;
  // The floor's own count wins: with 3 on the floor and 4 waiting, the answer is 3.
  if (const std::optional<FloorTableStateView> table = state().table(*tableId); table && table->covers())
    return *table->covers();
  const auto it = state().pendingCovers.find(*tableId);
  if (it == state().pendingCovers.end()) return std::nullopt;
  return *it;
}

// ---- the clear-table prompt ------------------------------------------------------------------------

void FloorNotifier::askToClear(const TableId& tableId, std::optional<QString> label) {
  // Without a loaded layout the table cannot be checked, so the prompt is set with the label as
  // given, even none.
  if (state().floorLayout) {
    const std::optional<FloorTableStateView> table = state().table(tableId);
    if (!table) return;
    if (!label) label = table->label();
  }
  update({.pendingTableClear = std::optional(PendingTableClear{tableId, std::move(label)})});
}

QCoro::Task<> FloorNotifier::clearPendingTable() {
  // Copied first, because the update below empties the field. The prompt is gone before the core
  // is asked, so a second call meanwhile finds nothing to clear, and a refusal does not bring it
  // back.
  const std::optional<PendingTableClear> pending = state().pendingTableClear;
  update({.pendingTableClear = std::optional<PendingTableClear>()});
  if (!pending) co_return;
  QCoro::Task<> clear = clearTable(pending->tableId);
  co_await std::move(clear);
}

void FloorNotifier::dismissPendingTableClear() {
  // The typed empty optional sets the field to none, where a field left out would keep the prompt.
  update({.pendingTableClear = std::optional<PendingTableClear>()});
}

}  // namespace kavro
