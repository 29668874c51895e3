// The hub's table, booking, waitlist and bill operations: each makes its core call, changes what the
// hub keeps (waiting covers, the clear-table prompt), reads again what the core may have changed and
// says the outcome.
#include "app_core/shell_state.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/kavro_error_message.h"
#include "order_hub/order_providers.h"
#include "toolkit/async.h"

namespace kavro {

namespace {

const QString kDone = QStringLiteral("checkmark.circle");
const QString kFailed = QStringLiteral("xmark.circle");

// Cuts a booking's table list down to one entry, or to none when the list is empty.
std::optional<QString> firstOf(const QStringList& list) {
  if (list.isEmpty()) return std::nullopt;
  return list.first();
}

}  // namespace

// Runs a core call and turns its outcome into a bool, toasting a KavroError if the hub is still
// there. `start` is called inside the try, so an error thrown while starting is caught as well;
// other exceptions pass through. Callers await the result at once, which keeps the locals their
// lambdas capture by reference alive.
template <class Start>
QCoro::Task<bool> OrderNotifier::shown(Start start) {
  const AliveToken alive = this->alive();
  try {
    co_await start();
    co_return true;
  } catch (const KavroError& error) {
    if (alive) showToast(KavroErrorMessage::humanMessage(*core_, error), {.icon = kFailed, .tone = ChipTone::danger});
  }
  co_return false;
}

void OrderNotifier::refreshShell() {
  // Does nothing once the hub is disposed, so it can be called at the end of a wait.
  if (!disposed()) ref().notifier(shellProvider).refresh();
}

// ---- seating and bookings --------------------------------------------------------------------------

QCoro::Task<> OrderNotifier::seatTable(FloorTableStateView table, int covers) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  const QString id = table.id();
  const bool seated = co_await shown([&] { return core->seatTable(id, covers); });
  if (!alive) co_return;
  // Covers are noted only for a table that was really seated and from one guest up. With 0 an
  // earlier entry is left as it was.
  if (seated && covers >= 1) setPendingCovers(id, covers);
  // Read again after a failure too, so the floor shows what the core holds.
  co_await loadFloor();
  if (alive && seated) refreshShell();
}

QCoro::Task<> OrderNotifier::seatBookingAt(QString bookingId, std::optional<QString> guestName,
                                           std::optional<QString> tableId, std::optional<QString> tableLabel) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  const bool seated = co_await shown([&] { return core->seatBooking(bookingId, tableId); });
  // A failed seating leaves the cart untouched; the error has already been shown.
  if (!alive || !seated) co_return;
  std::optional<QString> name;
  // A missing or blank guest name leaves `name` empty, so no blank text is written as the order's
  // name.
  if (guestName && !guestName->trimmed().isEmpty()) name = guestName->trimmed();
  std::function<CartMeta(const CartMeta&)> change = [bookingId, name, tableLabel](const CartMeta& meta) {
    CartMetaEdit edit{.name = name, .bookingId = std::optional(bookingId), .guestName = name};
    if (tableLabel) edit.tableLabel = tableLabel;
    return cartMetaWith(meta, edit);
  };
  // The booking goes onto the cart of the table, or onto the counter cart when there is no table
  // id. It is written after the core has seated the booking, so a cart does not carry one the core
  // refused.
  QCoro::Task<bool> write = cartOf(tableId).updateMeta(std::move(change));
  co_await std::move(write);
  if (!alive) co_return;
  showToast(text(QStringLiteral("tables.booking_seated")), {.icon = kDone, .tone = ChipTone::success});
  co_await loadFloor();
  if (alive) refreshShell();
}

QCoro::Task<> OrderNotifier::seatBooking(FloorTableStateView table) {
  if (!table.bookingId()) co_return;
  QCoro::Task<> seat = seatBookingAt(*table.bookingId(), table.bookingName(), table.id(), table.label());
  co_await std::move(seat);
}

QCoro::Task<> OrderNotifier::seatArrival(BookingView booking) {
  // A booking for several tables is seated through its first id and label only. One without tables
  // passes none, and its details go to the counter cart.
  QCoro::Task<> seat =
      seatBookingAt(booking.id(), booking.guestName(), firstOf(booking.tableIds()), firstOf(booking.tableLabels()));
  co_await std::move(seat);
}

QCoro::Task<> OrderNotifier::seatArrivalAt(BookingView booking, FloorTableStateView table) {
  // The party size becomes the table's waiting covers, for coversOn to use while the floor gives
  // no number. A size of zero writes none.
  if (booking.partySize() > 0) setPendingCovers(table.id(), booking.partySize());
  QCoro::Task<> seat = seatBookingAt(booking.id(), booking.guestName(), table.id(), table.label());
  co_await std::move(seat);
}

QCoro::Task<> OrderNotifier::noShowBooking(QString bookingId) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  const bool marked = co_await shown([&] { return core->noShowBooking(bookingId); });
  if (!alive || !marked) co_return;
  // The counter cart is checked in any case, then the tables the loaded floor shows with this
  // booking. The ids are gathered first because the loop below waits, and the floor may be
  // replaced meanwhile.
  std::vector<std::optional<QString>> carts{std::nullopt};
  if (state().floorLayout) {
    for (const FloorTableStateView& table : state().floorLayout->tables()) {
      if (table.bookingId() == bookingId) carts.push_back(table.id());
    }
  }
  for (const std::optional<QString>& tableId : carts) {
    CartNotifier& cart = cartOf(tableId);
    // A cart may have moved on to another booking or carry none; its details are then left alone.
    if (cart.state().meta.bookingId() != bookingId) continue;
    std::function<CartMeta(const CartMeta&)> change = [](const CartMeta& meta) {
      // The explicit empty optional removes the booking id, and the fields not named keep their
      // values.
      return cartMetaWith(meta, {.bookingId = std::optional<QString>()});
    };
    QCoro::Task<bool> write = cart.updateMeta(std::move(change));
    co_await std::move(write);
    if (!alive) co_return;
  }
  showToast(text(QStringLiteral("tables.booking_no_show")), {.icon = kFailed, .tone = ChipTone::warning});
  co_await loadFloor();
}

// ---- moves, clearing and the waitlist ----------------------------------------------------------------

QCoro::Task<> OrderNotifier::unseatTable(QString tableId) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  const bool unseated = co_await shown([&] { return core->unseatTable(tableId); });
  if (!alive) co_return;
  // Still seated in the core: its unfired lines and covers stay.
  if (unseated) {
    // The cart is emptied only after the core freed the table, then its waiting covers go.
    co_await cartOf(tableId).clear();
    if (!alive) co_return;
    dropPendingCovers(tableId);
  }
  co_await loadFloor();
  if (alive && unseated) refreshShell();
}

QCoro::Task<bool> OrderNotifier::swapTables(QString fromId, QString toId) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  // The error is kept rather than handled in the catch, so both outcomes go through the same
  // reloads below.
  std::optional<KavroError> failed;
  try {
    co_await core->swapFloorTables(fromId, toId);
  } catch (const KavroError& error) {
    failed = error;
  }
  if (!alive) co_return false;
  if (failed) {
    showToast(text(QStringLiteral("tables.move_failed")) + QStringLiteral(" · ") +
                  KavroErrorMessage::humanMessage(*core, *failed),
              {.icon = kFailed, .tone = ChipTone::danger});
  } else {
    QMap<QString, int> covers = state().pendingCovers;
    // Waiting covers follow the parties. With 4 on the first table and none on the second, the
    // second ends with 4 and the first with no entry; with 4 and 2 they change places. Both
    // entries are removed first, so a side without covers does not keep the old number.
    const std::optional<int> leaving = covers.contains(fromId) ? std::optional(covers.value(fromId)) : std::nullopt;
    const std::optional<int> staying = covers.contains(toId) ? std::optional(covers.value(toId)) : std::nullopt;
    covers.remove(fromId);
    covers.remove(toId);
    if (leaving) covers.insert(toId, *leaving);
    if (staying) covers.insert(fromId, *staying);
    update({.pendingCovers = covers});
  }
  // Drafts, floor and tickets are all read again, after a refused swap as well; only then is the
  // result given.
  co_await whenAll(loadDrafts(), loadFloor(), loadOpenTickets());
  if (!alive || failed) co_return false;
  showToast(text(QStringLiteral("tables.moved")), {.icon = kDone, .tone = ChipTone::success});
  co_return true;
}

QCoro::Task<> OrderNotifier::clearTable(QString tableId) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  const bool cleared = co_await shown([&] { return core->clearTable(tableId); });
  if (!alive) co_return;
  co_await loadFloor();
  // The floor is read again in either case, but covers and the success toast depend on the core
  // having cleared the table.
  if (!alive || !cleared) co_return;
  dropPendingCovers(tableId);
  showToast(text(QStringLiteral("tables.cleared")), {.icon = kDone, .tone = ChipTone::success});
}

QCoro::Task<bool> OrderNotifier::fulfillTransfer(QString entryId, QString tableId) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  try {
    co_await core->fulfillTransfer(entryId, tableId);
  } catch (const KavroError& error) {
    // A refused transfer is shown as a warning and nothing is read again.
    if (alive) {
      showToast(KavroErrorMessage::humanMessage(*core, error),
                {.icon = QStringLiteral("table"), .tone = ChipTone::warning});
    }
    co_return false;
  }
  if (!alive) co_return false;
  showToast(text(QStringLiteral("tables.moved")), {.icon = kDone, .tone = ChipTone::success});
  co_await whenAll(loadDrafts(), loadFloor());
  co_return true;
}

QCoro::Task<> OrderNotifier::cancelTransfer(QString entryId) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  // The outcome is not looked at; the floor is read again afterwards whichever way it went.
  co_await quietDone([&] { return core->cancelTransfer(entryId); });
  if (alive) co_await loadFloor();
}

// ---- covers ----------------------------------------------------------------------------------------

void OrderNotifier::setPendingCovers(const QString& tableId, int covers) {
  // The map is copied, changed and put back through update(), so the change goes out as a state
  // change.
  QMap<QString, int> next = state().pendingCovers;
  next.insert(tableId, covers);
  update({.pendingCovers = next});
}

void OrderNotifier::dropPendingCovers(const std::optional<QString>& tableId) {
  // The counter has no covers, and a table without an entry needs no change, so neither causes a
  // state update.
  if (!tableId || !state().pendingCovers.contains(*tableId)) return;
  QMap<QString, int> next = state().pendingCovers;
  next.remove(*tableId);
  update({.pendingCovers = next});
}

// The loaded floor comes first and the waiting covers only fill the gap. If the floor says 3 and 4
// are waiting, the answer is 3; if the floor has no number, it is 4; with neither, or at the
// counter, there is none.
std::optional<int> OrderNotifier::coversOn(const std::optional<QString>& tableId) const {
  if (!tableId) return std::nullopt;
  if (state().floorLayout) {
    for (const FloorTableStateView& table : state().floorLayout->tables()) {
      if (table.id() == *tableId && table.covers()) return *table.covers();
    }
  }
  const auto it = state().pendingCovers.find(*tableId);
  if (it == state().pendingCovers.end()) return std::nullopt;
  return *it;
}

// ---- the clear-table prompt ------------------------------------------------------------------------

void OrderNotifier::askToClear(const QString& tableId, std::optional<QString> label) {
  // With a floor loaded, a table that is not on it gets no prompt, and a missing label is taken
  // from it. Without one the prompt is raised as asked, perhaps with no label.
  if (state().floorLayout) {
    const QList<FloorTableStateView>& tables = state().floorLayout->tables();
    const auto table = std::find_if(tables.begin(), tables.end(),
                                    [&](const FloorTableStateView& t) { return t.id() == tableId; });
    if (table == tables.end()) return;
    if (!label) label = table->label();
  }
  update({.pendingTableClear = std::optional(PendingTableClear{tableId, std::move(label)})});
}

QCoro::Task<> OrderNotifier::clearPendingTable() {
  // Copied out before the prompt is reset, because the next line empties it. Resetting before the
  // wait also means a second call finds nothing to clear.
  const std::optional<PendingTableClear> pending = state().pendingTableClear;
  update({.pendingTableClear = std::optional<PendingTableClear>()});
  if (!pending) co_return;
  QCoro::Task<> clear = clearTable(pending->tableId);
  co_await std::move(clear);
}

void OrderNotifier::dismissPendingTableClear() {
  update({.pendingTableClear = std::optional<PendingTableClear>()});
}

// ---- tickets and bills -----------------------------------------------------------------------------

QCoro::Task<> OrderNotifier::voidTicket(QString ticketId, std::optional<QString> reason) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  // The table is looked up before the void, as the ticket may be gone from the list once it is
  // read again.
  std::optional<QString> tableId;
  for (const TicketView& ticket : state().openTickets) {
    if (ticket.id() == ticketId) tableId = ticket.tableId();
  }
  bool voided = false;
  // Two answers come back: `answered` says the call went through, `voided` says whether the core
  // really closed the ticket. An error has had its toast and ends here, while an answered call
  // without a void goes on to the reloads and the warning at the end.
  const bool answered = co_await shown([&]() -> QCoro::Task<> { voided = co_await core->voidTicket(ticketId, reason); });
  if (!alive || !answered) co_return;
  // A ticket the core kept open keeps its table taken.
  if (voided && tableId) {
    QCoro::Task<> free = freeTableLocally(*tableId);
    co_await std::move(free);
    if (!alive) co_return;
  }
  co_await loadOpenTickets();
  if (!alive) co_return;
  co_await loadFloor();
  if (alive && !voided) {
    showToast(text(QStringLiteral("err.generic")),
              {.icon = QStringLiteral("exclamationmark.triangle"), .tone = ChipTone::warning});
  }
}

QCoro::Task<> OrderNotifier::voidTicketLine(QString ticketId, QString lineId, std::optional<QString> reason) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  // The call's own result is dropped; what counts is that it raised no error, and then the open
  // tickets are read again.
  const bool answered = co_await shown([&]() -> QCoro::Task<> { co_await core->voidTicketLine(ticketId, lineId, reason); });
  if (alive && answered) co_await loadOpenTickets();
}

QCoro::Task<> OrderNotifier::setBillCustomer(QString ticketId, std::optional<CustomerView> customer) {
  std::optional<QString> customerId;
  if (customer) customerId = customer->customerId();
  try {
    // A plain call without a wait, so the hub cannot go in between and no alive token is taken.
    // Without a customer an empty id is passed.
    core_->setTicketCustomer(ticketId, customerId);
  } catch (const KavroError& error) {
    fail(error);
    co_return;
  }
  co_await loadOpenTickets();
}

QCoro::Task<> OrderNotifier::startNewBill(QString guestName, std::optional<CustomerView> customer) {
  CartNotifier& counter = cartOf(std::nullopt);
  // The counter cart lets go of its selected ticket before the new name and customer are written
  // to it.
  counter.selectTicket(std::nullopt);
  std::optional<QString> customerId;
  if (customer) customerId = customer->customerId();
  std::function<CartMeta(const CartMeta&)> change = [name = guestName.trimmed(), customerId](const CartMeta& meta) {
    // Given as a text, so a blank name replaces the last bill's.
    return cartMetaWith(meta, {.name = name, .customerId = customerId});
  };
  QCoro::Task<bool> write = counter.updateMeta(std::move(change));
  co_await std::move(write);
}

QCoro::Task<> OrderNotifier::afterBillCharged(QString ticketId) {
  const AliveToken alive = this->alive();
  // Found before the tickets are read again, since a charged bill may no longer be among the open
  // ones. A ticket without a table skips the status change.
  std::optional<QString> tableId;
  for (const TicketView& ticket : state().openTickets) {
    if (ticket.id() == ticketId) tableId = ticket.tableId();
  }
  if (tableId) {
    QCoro::Task<> bus = busTableLocally(*tableId);
    co_await std::move(bus);
    if (!alive) co_return;
  }
  co_await whenAll(loadOpenTickets(), loadFloor());
  if (alive) refreshShell();
}

// Both texts are taken by value, so they live in the coroutine while the lambda refers to them
// across the wait. The outcome is not reported to the caller.
QCoro::Task<> OrderNotifier::mirrorStatus(QString tableId, QString status) {
  const std::shared_ptr<KavroBridge> core = core_;
  co_await quietDone([&] { return core->mirrorTableStatus(tableId, status); });
}

// A charged bill leaves its table dirty, to be cleared later, whereas a voided ticket sets its
// table straight to free.
QCoro::Task<> OrderNotifier::busTableLocally(QString tableId) {
  return mirrorStatus(std::move(tableId), wireText(TableStatus::dirty));
}

QCoro::Task<> OrderNotifier::freeTableLocally(QString tableId) {
  return mirrorStatus(std::move(tableId), wireText(TableStatus::free));
}

}  // namespace kavro
