/*
 * Keeps what the person has chosen on the floor page and turns taps and picked actions into calls
 * on the order, floor, tickets and drafts notifiers. derive() computes what the page shows from
 * the two states and these choices; a change of choice only stores it and calls the changed
 * callback. A tap enters at onTable(), which may go through inspect() to perform(), and a closed
 * bill page can lead back to onTable(). Dialogs, sheets and pages are reached through the views.
 * Waiting can outlast the page, so the coroutines check an alive token before they use the
 * controller again.
 */
#include "feature_floor/floor_controller.h"

#include "app_core/ticks.h"
#include "feature_floor/ticket_void.h"
#include "order_hub/drafts_state.h"
#include "order_hub/floor_state.h"
#include "order_hub/order_providers.h"
#include "order_hub/tickets_state.h"
#include "records/floor_rules.h"
#include "state/widget_ref.h"
#include "toolkit/async.h"

namespace kavro::floor {

namespace {

const QString kDot = QStringLiteral(" · ");

}  // namespace

std::optional<FloorTableStateView> floorTableIn(const FloorState& floor, const TableId& id) {
  return floor.table(id);
}

// The steps build on each other: the choices give the shown section, its tables give the rows, and
// the rows give the urgency counts. Without a loaded layout everything is derived from an empty
// one.
FloorDerived deriveFloor(const TicketsState& tickets, const FloorState& floor, const std::optional<QString>& selectedSection,
                         std::optional<FloorUrgency> urgencyFilter, const QString& noSectionName,
                         WallTime now) {
  FloorDerived d;
  const FloorLayoutView layout = floor.floorLayout.value_or(FloorLayoutView({}, {}));
  d.hasTables = !layout.tables().isEmpty();
  d.choices = sectionChoices(layout, noSectionName);
  for (const SectionChoice& choice : d.choices) d.sectionCounts[choice.id] = countIn(layout, choice.id);
  d.active = shownSection(d.choices, selectedSection, layout);
  d.activeInfo = sectionInfoOf(layout, d.active);
  d.shown = tablesIn(layout, d.active);
  d.rows = buildFloorRows(now, d.shown, tickets.openTickets);
  for (const FloorRow& row : d.rows) d.counts[row.urgency] += 1;
  // A filter is taken over only while a shown row has that urgency, so it cannot leave the list
  // empty. The rows themselves stay unfiltered here; the filter is just reported next to them.
  if (urgencyFilter && d.counts.value(*urgencyFilter) > 0) d.filter = urgencyFilter;
  return d;
}

FloorController::FloorController(WidgetRef& ref, bool teller, FloorViews views, std::function<void()> changed)
    : ref_(ref), teller_(teller), views_(std::move(views)), changed_(std::move(changed)) {}

void FloorController::changed() {
  if (changed_) changed_();
}

QString FloorController::w(const QString& key) {
  return ref_.notifier(orderProvider).text(key);
}

const FloorDerived& FloorController::derive(const TicketsState& tickets, const FloorState& floor,
                                            const QString& noSectionName, WallTime now) {
  // The device decides the view on the first call only; from then on the stored choice stands,
  // even if the tablet test changes.
  if (!view_) view_ = views_.tablet() ? FloorView::plan : FloorView::list;
  // Kept because toggleUrgency() reads it. The returned reference shows the new result after the
  // next call, so it is not a snapshot.
  derived_ = deriveFloor(tickets, floor, selectedSection_, urgencyFilter_, noSectionName, now);
  return derived_;
}

void FloorController::showView(FloorView view) {
  view_ = view;
  changed();
}

void FloorController::chooseSection(const QString& id) {
  selectedSection_ = id;
  // The counts belong to the shown section, so a filter picked for the former one is dropped.
  urgencyFilter_.reset();
  changed();
}

void FloorController::toggleUrgency(FloorUrgency urgency) {
  // Compares with the filter in effect, not the stored one. If "late" is stored but was dropped
  // for having no rows, choosing it stores it again instead of clearing it; choosing the one in
  // effect clears it.
  urgencyFilter_ = derived_.filter == urgency ? std::nullopt : std::optional(urgency);
  changed();
}

void FloorController::cancelMove() {
  movingFrom_.reset();
  changed();
}

void FloorController::selectTable(const TableId& id) {
  selectedTable_ = id;
  changed();
}

void FloorController::closeTable() {
  selectedTable_.reset();
  // The walk-in state belongs to the open table and would otherwise still be set when that table
  // is opened again.
  walkInTable_.reset();
  changed();
}

// The floor is synced only after the order notifier is initialised. Both the controller and the
// notifier may go away during that wait, hence two tokens.
QCoro::Task<> FloorController::start() {
  const AliveToken alive = alive_.token();
  OrderNotifier& hub = ref_.notifier(orderProvider);
  const AliveToken hubAlive = hub.alive();
  co_await hub.ensureInit();
  if (!alive || !hubAlive) co_return;
  co_await ref_.notifier(floorProvider).syncFloor();
}

// The listeners capture this, so each checks the token before using it. The tick's value is
// ignored: a floor tick syncs the floor, a ticket tick loads the open tickets again.
void FloorController::followTicks() {
  ref_.listen(floorTickProvider, [this, alive = alive_.token()](qint64) {
    if (alive) sync();
  });
  ref_.listen(ticketTickProvider, [this, alive = alive_.token()](qint64) {
    if (alive) launch(ref_.notifier(ticketsProvider).loadOpenTickets(), "open tickets");
  });
}

void FloorController::sync() {
  launch(ref_.notifier(floorProvider).syncFloor(), "floor sync");
}

// Three cases in this order: a running move takes the tap as its destination, a table without a
// held draft is shown, and a held draft is resumed. The table is taken by value, since the
// caller's object may be gone by the time the coroutine resumes.
QCoro::Task<> FloorController::onTable(FloorTableStateView table) {
  const AliveToken alive = alive_.token();
  if (movingFrom_) {
    QCoro::Task<bool> moving = moveParty(ref_.notifier(orderProvider), ref_.notifier(floorProvider),
                                         ref_.read(ticketsProvider).openTickets, views_.confirm, *movingFrom_, table.id());
    const bool moved = co_await std::move(moving);
    // When the move did not happen, the source stays marked, so another table can be tapped or the
    // move cancelled.
    if (!alive || !moved) co_return;
    movingFrom_.reset();
    selectedTable_ = table.id();
    changed();
    co_return;
  }
  if (!table.heldDraftId()) {
    // A tablet shows the selected table within the page, so storing the selection is enough;
    // elsewhere a sheet asks for the action.
    if (!views_.tablet()) {
      co_await inspect(table.id(), false);
      co_return;
    }
    selectedTable_ = table.id();
    // A plain tap shows the table itself, not the walk-in step left over from an earlier action.
    walkInTable_.reset();
    changed();
    co_return;
  }
  OrderNotifier& hub = ref_.notifier(orderProvider);
  // A locked table's draft is not resumed; the person only gets a message.
  if (table.locked()) {
    hub.showToast(w(QStringLiteral("tables.locked")), {.icon = QStringLiteral("lock"), .tone = ChipTone::warning});
    co_return;
  }
  QCoro::Task<std::optional<HeldOrders::Opened>> resuming = ref_.notifier(draftsProvider).resumeDraft(*table.heldDraftId());
  const std::optional<HeldOrders::Opened> opened = co_await std::move(resuming);
  if (!alive || !opened) co_return;
  // The draft may name its own table, which then goes before the tapped one.
  co_await views_.openTable(opened->place.table().value_or(table.id()));
}

// Carries out one action on a table. Most branches wait for their work, so the notice at the end
// comes after it; a move is the exception, as it only marks the source and is finished by the next
// onTable().
QCoro::Task<> FloorController::perform(FloorAction action, FloorTableStateView table, std::optional<int> covers,
                                       bool takeOrder) {
  const AliveToken alive = alive_.token();
  FloorNotifier& tables = ref_.notifier(floorProvider);
  // Looked up before the first wait; only voiding the bill uses it, and without a live ticket that
  // does nothing.
  const std::optional<TicketView> ticket = liveTicketOf(table.id(), ref_.read(ticketsProvider).openTickets);
  switch (action) {
    case FloorAction::seat: {
      // Seating ends the walk-in step of this table; one open for another table stays.
      if (walkInTable_ == table.id()) walkInTable_.reset();
      // Without a chosen number of guests the table counts as full: a table with 4 seats is seated
      // with 4.
      QCoro::Task<> seating = tables.seatTable(table, covers.value_or(table.seats()));
      co_await std::move(seating);
      if (alive && takeOrder) co_await views_.openTable(table.id());
      break;
    }
    case FloorAction::takeOrder:
    case FloorAction::addRound:
      co_await views_.openTable(table.id());
      break;
    case FloorAction::openBill:
      co_await openBillOn(table.id());
      break;
    case FloorAction::charge:
      co_await chargeOn(table);
      break;
    case FloorAction::move:
      movingFrom_ = table.id();
      changed();
      break;
    case FloorAction::unseat:
      co_await confirmUnseat(table);
      break;
    case FloorAction::cleared:
      co_await tables.clearTable(table.id());
      break;
    case FloorAction::seatBooking:
      // Only a booking that holds the table at this moment is seated directly. Otherwise the
      // person picks from the arrivals, with this table as the destination.
      if (tableHasBooking(table) && tableIsReserved(table, clock().wallNow())) {
        // Stored before the booking is seated, so that the party size is already there. A missing
        // or zero size leaves the pending covers alone.
        if (table.bookingPartySize().value_or(0) > 0) tables.setPendingCovers(table.id(), *table.bookingPartySize());
        co_await tables.seatBooking(table);
      } else {
        co_await pickArrivalFor(table);
      }
      break;
    case FloorAction::noShow:
      if (table.bookingId()) co_await tables.noShowBooking(*table.bookingId());
      break;
    case FloorAction::walkIn:
      // The sheet is opened in its walk-in form; on a tablet the same step is shown in the page
      // through the two stored ids.
      if (!views_.tablet()) {
        co_await inspect(table.id(), true);
      } else {
        walkInTable_ = table.id();
        selectedTable_ = table.id();
        changed();
      }
      break;
    case FloorAction::voidBill:
      if (ticket) co_await voidBill(*ticket);
      break;
    case FloorAction::history: {
      QCoro::Task<> history = views_.history(table.label(), table.id());
      co_await std::move(history);
      break;
    }
  }
  // Seating clears the walk-in step without a notice of its own, so this one makes the page show
  // it.
  if (alive) changed();
}

// Ends without effect when the sheet is closed without a pick. Picking the walk-in action off a
// tablet leads through perform() back here, with the walk-in form.
QCoro::Task<> FloorController::inspect(TableId tableId, bool walkIn) {
  const AliveToken alive = alive_.token();
  QCoro::Task<std::optional<FloorActionPick>> sheet = views_.inspect(tableId, walkIn);
  const std::optional<FloorActionPick> pick = co_await std::move(sheet);
  if (!alive || !pick) co_return;
  // Read again after the sheet closed: the table may have changed or disappeared while it was
  // open, and the action must work on its present state.
  const std::optional<FloorTableStateView> table = floorTableIn(ref_.read(floorProvider), tableId);
  if (!table) co_return;
  co_await perform(pick->action, *table, pick->covers, pick->takeOrder);
}

QCoro::Task<> FloorController::pickArrivalFor(std::optional<FloorTableStateView> table) {
  const AliveToken alive = alive_.token();
  FloorNotifier* hub = &ref_.notifier(floorProvider);
  const AliveToken hubAlive = hub->alive();
  const std::optional<QString> subtitle = table ? std::optional(table->label()) : std::nullopt;
  // Captures the notifier and its token instead of the controller, so a no-show can still be
  // recorded after the page has gone.
  QCoro::Task<std::optional<BookingView>> sheet = views_.pickArrival(subtitle, [hub, hubAlive](QString id) {
    if (hubAlive) launch(hub->noShowBooking(std::move(id)), "no-show");
  });
  const std::optional<BookingView> picked = co_await std::move(sheet);
  if (!alive || !hubAlive || !picked) co_return;
  // Seating is started but not waited for, so this returns before it is done. Without a table the
  // notifier is given the booking alone.
  if (table)
    launch(hub->seatArrivalAt(*picked, *table), "seat an arrival");
  else
    launch(hub->seatArrival(*picked), "seat an arrival");
}

QCoro::Task<> FloorController::openWaitlist() {
  const AliveToken alive = alive_.token();
  // Entries can be cancelled while the sheet is still waiting for a pick. This handler needs the
  // controller for its question, so it checks the controller's token.
  QCoro::Task<std::optional<TransferQueueView>> sheet = views_.pickWaiting([this, alive](QString id) {
    if (alive) launch(confirmCancelTransfer(std::move(id)), "cancel a waitlist entry");
  });
  const std::optional<TransferQueueView> picked = co_await std::move(sheet);
  if (!alive || !picked) co_return;
  co_await fulfill(*picked);
}

QCoro::Task<> FloorController::fulfill(TransferQueueView entry) {
  const AliveToken alive = alive_.token();
  FloorNotifier& hub = ref_.notifier(floorProvider);
  // A wished table is used without asking; only an entry without one needs the table picker.
  if (entry.wishTableId()) {
    QCoro::Task<bool> done = hub.fulfillTransfer(entry.id(), *entry.wishTableId());
    co_await std::move(done);
    co_return;
  }
  QCoro::Task<std::optional<TablePick>> picking = views_.pickTable({.allowClear = false});
  const std::optional<TablePick> pick = co_await std::move(picking);
  // The pick's table is optional even though clearing is not offered, so it is checked before use.
  if (!alive || !pick || !pick->tableId) co_return;
  QCoro::Task<bool> done = ref_.notifier(floorProvider).fulfillTransfer(entry.id(), *pick->tableId);
  co_await std::move(done);
}

QCoro::Task<> FloorController::confirmCancelTransfer(QString entryId) {
  FloorNotifier* hub = &ref_.notifier(floorProvider);
  const AliveToken hubAlive = hub->alive();
  QCoro::Task<bool> asking = views_.confirm(w(QStringLiteral("common.cancel")), w(QStringLiteral("tables.cancel_wish")),
                                            w(QStringLiteral("transfer.cancel_title")),
                                            w(QStringLiteral("transfer.cancel_body")));
  // The answer is acted on even when the page has gone meanwhile.
  if (co_await std::move(asking) && hubAlive) co_await hub->cancelTransfer(entryId);
}

QCoro::Task<> FloorController::confirmUnseat(FloorTableStateView table) {
  FloorNotifier* hub = &ref_.notifier(floorProvider);
  // After the answer only the notifier is used, so its token is the one that counts, not the
  // controller's. Unseating is started without waiting for it.
  const AliveToken hubAlive = hub->alive();
  QCoro::Task<bool> asking =
      views_.confirm(w(QStringLiteral("common.cancel")), w(QStringLiteral("floor.unseat")),
                     w(QStringLiteral("floor.unseat")) + kDot + table.label(), w(QStringLiteral("floor.unseat_confirm")));
  if (co_await std::move(asking) && hubAlive) launch(hub->unseatTable(table.id()), "unseat");
}

// Looks in the loaded tickets first and asks for a new load only when the table has none there.
// Empty means there is still no live ticket after loading, or the notifier went away meanwhile.
QCoro::Task<std::optional<TicketView>> FloorController::liveTicketLoading(TableId tableId) {
  TicketsNotifier& tickets = ref_.notifier(ticketsProvider);
  std::optional<TicketView> ticket = liveTicketOf(tableId, tickets.state().openTickets);
  if (ticket) co_return ticket;
  const AliveToken ticketsAlive = tickets.alive();
  co_await tickets.loadOpenTickets();
  if (!ticketsAlive) co_return std::nullopt;
  // The state is read afresh, as the load may have replaced the ticket list.
  co_return liveTicketOf(tableId, tickets.state().openTickets);
}

QCoro::Task<> FloorController::chargeOn(FloorTableStateView table) {
  const AliveToken alive = alive_.token();
  QCoro::Task<std::optional<TicketView>> looking = liveTicketLoading(table.id());
  const std::optional<TicketView> ticket = co_await std::move(looking);
  if (!alive) co_return;
  OrderNotifier& hub = ref_.notifier(orderProvider);
  // A table can be seated before it has a ticket; there is nothing to charge then, and the person
  // is told so.
  if (!ticket) {
    hub.showToast(w(QStringLiteral("floor.no_bill_yet")), {.icon = QStringLiteral("doc.text")});
    co_return;
  }
  QCoro::Task<bool> charging = chargeBill(ref_, views_.charge, *ticket, table.label());
  co_await std::move(charging);
}

// Finds the ticket the same way as chargeOn(), with the same message when there is none, and then
// hands over to openBill() by id.
QCoro::Task<> FloorController::openBillOn(TableId tableId) {
  const AliveToken alive = alive_.token();
  QCoro::Task<std::optional<TicketView>> looking = liveTicketLoading(tableId);
  const std::optional<TicketView> ticket = co_await std::move(looking);
  if (!alive) co_return;
  if (!ticket) {
    ref_.notifier(orderProvider).showToast(w(QStringLiteral("floor.no_bill_yet")), {.icon = QStringLiteral("doc.text")});
    co_return;
  }
  co_await openBill(ticket->id());
}

// The page answers whether the person wants the table's actions. If so, the table is treated as if
// it had just been tapped, which includes ending a running move on it.
QCoro::Task<> FloorController::openBill(TicketId ticketId) {
  const AliveToken alive = alive_.token();
  QCoro::Task<bool> page = views_.openBill(ticketId);
  const bool tableActions = co_await std::move(page);
  if (!alive || !tableActions) co_return;
  // The ticket's table as it is now; nothing when the ticket has been settled meanwhile.
  const TicketsState tickets = ref_.read(ticketsProvider);
  for (const TicketView& ticket : tickets.openTickets) {
    // A ticket without a table has no actions to show, so it is passed over. The search ends with
    // the first match, even if its table is no longer on the floor.
    if (ticket.id() != ticketId || !ticket.tableId()) continue;
    if (const std::optional<FloorTableStateView> table = floorTableIn(ref_.read(floorProvider), *ticket.tableId()))
      co_await onTable(*table);
    co_return;
  }
}

QCoro::Task<> FloorController::voidBill(TicketView ticket) {
  const AliveToken alive = alive_.token();
  QCoro::Task<std::optional<VoidTicketResult>> sheet = views_.askVoid(ticket);
  const std::optional<VoidTicketResult> result = co_await std::move(sheet);
  // Closing the sheet without a result leaves the ticket as it is; a result supplies the reason
  // passed on with the void.
  if (!alive || !result) co_return;
  co_await ref_.notifier(ticketsProvider).voidTicket(ticket.id(), result->reason);
}

}  // namespace kavro::floor
