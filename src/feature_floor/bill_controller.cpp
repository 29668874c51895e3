/*
 * Drives one bill page by its ticket id: small helpers derive labels, titles and act lists from
 * the hub's state, and the controller runs the acts as coroutines. An act such as voiding looks
 * the ticket up afresh, asks through a view the page supplied, then calls the hub, and checks
 * after the wait that the controller still lives. A listener compares each new list of open
 * tickets with the last one and closes the page when the ticket drops out. `leaving_` is shared by
 * the acts and that listener, so it is set before the hub can remove the ticket.
 */
#include "feature_floor/bill_controller.h"

#include "app_core/ticks.h"
#include "order_hub/floor_state.h"
#include "order_hub/order_providers.h"
#include "order_hub/tickets_state.h"
#include "state/widget_ref.h"
#include "toolkit/async.h"
#include "toolkit/bidi_text.h"

namespace kavro {

namespace bill {

std::optional<TicketView> ticketOf(const TicketsState& tickets, const TicketId& ticketId) {
  for (const TicketView& ticket : tickets.openTickets)
    if (ticket.id() == ticketId) return ticket;
  return std::nullopt;
}

std::optional<QString> tableLabelOf(const FloorState& floor, const TicketView& ticket) {
  if (!ticket.tableId()) return std::nullopt;
  // A ticket with a table still gives none when the plan does not hold that table, so callers need
  // a fallback, as charge() has in the page title.
  if (const std::optional<FloorTableStateView> table = floor.table(*ticket.tableId())) return table->label();
  return std::nullopt;
}

QString titleOf(const TicketView& ticket, const std::optional<QString>& tableLabel) {
  if (tableLabel) return *tableLabel;
  if (ticket.guestName()) return *ticket.guestName();
  if (ticket.ref()) return bidi::ltr(*ticket.ref());
  return QString();
}

// Each tile needs a table, so a counter bill gets an empty list. A seated ticket with a known
// label and a floor gives history, move, unseat, tableActions, in that order.
QList<Act> headerTiles(const TicketView& ticket, const std::optional<QString>& tableLabel, bool hasFloor) {
  QList<Act> tiles;
  const bool table = ticket.tableId().has_value();
  if (table && tableLabel) tiles << Act::history;
  if (table && hasFloor) tiles << Act::move;
  if (table) tiles << Act::unseat;
  if (table && hasFloor) tiles << Act::tableActions;
  return tiles;
}

// On a tablet history and unseat are left out, since the header has them, while move is offered on
// both. A counter bill gives voidBill alone.
QList<Act> moreActs(const TicketView& ticket, const std::optional<QString>& tableLabel, bool hasFloor, bool phone) {
  QList<Act> acts;
  const bool table = ticket.tableId().has_value();
  if (phone && table && tableLabel) acts << Act::history;
  if (table && hasFloor) acts << Act::move;
  if (phone && table) acts << Act::unseat;
  acts << Act::voidBill;
  return acts;
}

QString tileKey(Act act) {
  switch (act) {
    case Act::history: return QStringLiteral("bill.history");
    case Act::move: return QStringLiteral("bill.move");
    case Act::unseat: return QStringLiteral("bill.unseat");
    case Act::tableActions: return QStringLiteral("bill.table_actions");
    // Falls to the return after the switch. With no default, a compiler can warn when a new act is
    // missing here.
    case Act::voidBill: break;
  }
  return QStringLiteral("bill.void_bill");
}

QString actLabelKey(Act act) {
  switch (act) {
    case Act::history: return QStringLiteral("tables.history");
    case Act::move: return QStringLiteral("tables.move");
    case Act::unseat: return QStringLiteral("floor.unseat");
    case Act::tableActions: return QStringLiteral("floor.table_actions");
    case Act::voidBill: break;
  }
  return QStringLiteral("bill.void_bill");
}

void keepTicketsFresh(WidgetRef& ref) {
  ref.listen(ticketTickProvider, [&ref](qint64) { launch(ref.notifier(ticketsProvider).loadOpenTickets(), "open tickets"); });
  // `ref` is captured by reference and may have died by the time the frame is done, hence the
  // token beside it.
  clock().postFrame([&ref, alive = ref.alive()] {
    if (!alive) return;
    // State goes in as parameters because a coroutine keeps those in its frame; captures would
    // belong to this temporary closure, which is gone after the statement.
    launch([](OrderNotifier& hub, TicketsNotifier& tickets, AliveToken alive) -> QCoro::Task<> {
      co_await hub.ensureInit();
      if (!alive) co_return;
      co_await tickets.loadOpenTickets();
    }(ref.notifier(orderProvider), ref.notifier(ticketsProvider), alive), "open tickets");
  });
}

QString lineTitle(const TicketLineView& line) { return QString::number(line.qty()) + QStringLiteral("× ") + line.name(); }

}  // namespace bill

using bill::Act;

BillController::BillController(WidgetRef& ref, TicketId ticketId, BillViews views)
    : ref_(ref), ticketId_(std::move(ticketId)), views_(std::move(views)) {}

QString BillController::w(const QString& key) {
  return ref_.notifier(orderProvider).text(key);
}

std::optional<TicketView> BillController::current() { return bill::ticketOf(ref_.read(ticketsProvider), ticketId_); }

void BillController::start() {
  ref_.listen(ticketsProvider, [this, alive = alive_.token()](const TicketsState& tickets) {
    if (alive) watchTicket(tickets);
  });
  bill::keepTicketsFresh(ref_);
  // A ticket not yet in the list leaves seen_ empty, so the page waits for it instead of closing.
  seen_ = current();
}

// Acts only on a change from present to absent. seen_ is updated before the close, so a further
// change without the ticket does not close or announce it again.
void BillController::watchTicket(const TicketsState& tickets) {
  std::optional<TicketView> now = bill::ticketOf(tickets, ticketId_);
  const bool vanished = seen_.has_value() && !now.has_value();
  seen_ = std::move(now);
  if (!vanished) return;
  // The page's own charge or void closes it quietly; anyone else's is announced.
  if (!leaving_) {
    ref_.notifier(orderProvider)
        .showToast(w(QStringLiteral("bill.gone")), {.icon = QStringLiteral("xmark.circle"), .tone = ChipTone::warning});
  }
  close();
}

void BillController::close(std::optional<BillExit> exit) {
  if (views_.close) views_.close(exit);
}

void BillController::runAct(Act act) {
  switch (act) {
    case Act::history: return launch(history(), "bill history");
    case Act::move: return launch(move(), "bill move");
    case Act::unseat: return launch(unseat(), "bill unseat");
    case Act::tableActions: return tableActions();
    case Act::voidBill: return launch(voidBill(), "bill void");
  }
}

QCoro::Task<> BillController::charge() {
  const AliveToken alive = alive_.token();
  const std::optional<TicketView> ticket = current();
  if (!ticket) co_return;
  // For a counter bill this is the title, so the guest name or the reference.
  const QString label = bill::tableLabelOf(ref_.read(floorProvider), *ticket).value_or(title_);
  // The page's own charge removes its ticket: the page then closes without saying the bill is gone.
  leaving_ = true;
  QCoro::Task<bool> charging = chargeBill(ref_, views_.charge, *ticket, label);
  const bool charged = co_await std::move(charging);
  if (!alive) co_return;
  if (!charged) {
    // Nothing was charged, so a later disappearance is again someone else's doing and has to be
    // announced.
    leaving_ = false;
    co_return;
  }
  // watchTicket() may have closed the page already; BillScreen::close returns early when its route
  // is no longer active.
  close();
}

QCoro::Task<> BillController::addRound() {
  const AliveToken alive = alive_.token();
  const std::optional<TicketView> ticket = current();
  if (!ticket) co_return;
  if (const std::optional<TableId> tableId = ticket->tableId()) {
    co_await views_.openTable(*tableId);
    co_return;
  }
  // A counter bill: the counter cart's next round joins this ticket while the selling page is open.
  CartNotifier& counter = ref_.notifier(orderProvider).cartOf(CartPlace::counter());
  const AliveToken cartAlive = counter.alive();
  // The selection lasts only while the counter page is open, so a later counter sale does not join
  // this bill. Clearing it needs both tokens, since the controller or the cart may have gone
  // during the wait.
  counter.selectTicket(ticket->id());
  co_await views_.openCounter();
  if (alive && cartAlive) counter.selectTicket(std::nullopt);
}

QCoro::Task<> BillController::voidLine(TicketLineView line) {
  if (line.voided()) co_return;
  const AliveToken alive = alive_.token();
  const std::optional<TicketView> ticket = current();
  if (!ticket) co_return;
  QCoro::Task<std::optional<VoidTicketResult>> asking = views_.askVoid(*ticket, bill::lineTitle(line));
  const std::optional<VoidTicketResult> result = co_await std::move(asking);
  if (!result || !alive) co_return;
  QCoro::Task<> voiding = ref_.notifier(ticketsProvider).voidTicketLine(ticket->id(), line.id(), result->reason);
  co_await std::move(voiding);
}

QCoro::Task<> BillController::voidBill() {
  const AliveToken alive = alive_.token();
  const std::optional<TicketView> ticket = current();
  if (!ticket) co_return;
  QCoro::Task<std::optional<VoidTicketResult>> asking = views_.askVoid(*ticket, std::nullopt);
  const std::optional<VoidTicketResult> result = co_await std::move(asking);
  if (!result || !alive) co_return;
  // Set only once a reason was given, and before the hub is called, because the ticket can vanish
  // during the wait below.
  leaving_ = true;
  QCoro::Task<> voiding = ref_.notifier(ticketsProvider).voidTicket(ticket->id(), result->reason);
  co_await std::move(voiding);
  if (!alive) co_return;
  // A void the core refused keeps the ticket open: the page stays (the hub has said why).
  if (current()) {
    // voidTicket() yields no result, so the outcome is read from whether the ticket is still open.
    leaving_ = false;
    co_return;
  }
  close();
}

QCoro::Task<> BillController::more() {
  const AliveToken alive = alive_.token();
  const std::optional<TicketView> ticket = current();
  if (!ticket) co_return;
  const FloorState floor = ref_.read(floorProvider);
  const std::optional<QString> label = bill::tableLabelOf(floor, *ticket);
  // The offer is fixed when the sheet opens. The chosen act looks the ticket up again, so one that
  // has gone by then is not acted on.
  QCoro::Task<std::optional<Act>> asking =
      views_.chooseAct(bill::moreActs(*ticket, label, floor.hasFloor(), views_.phone()));
  const std::optional<Act> chosen = co_await std::move(asking);
  if (chosen && alive) runAct(*chosen);
}

QCoro::Task<> BillController::move() {
  const AliveToken alive = alive_.token();
  const std::optional<TicketView> ticket = current();
  if (!ticket || !ticket->tableId()) co_return;
  const TableId from = *ticket->tableId();
  QCoro::Task<std::optional<TablePick>> picking =
      views_.pickTable({.currentTableId = from, .allowClear = false, .forMove = true});
  const std::optional<TablePick> pick = co_await std::move(picking);
  // The picker is told not to offer clearing, yet a pick can still come without a table, and a
  // move needs a target.
  if (!alive || !pick || !pick->tableId) co_return;
  // The page follows its ticket by id wherever it went.
  QCoro::Task<bool> moving = floor::moveParty(ref_.notifier(orderProvider), ref_.notifier(floorProvider),
                                                    ref_.read(ticketsProvider).openTickets, views_.confirm, from, *pick->tableId);
  co_await std::move(moving);
}

// Unseating a table that has a bill means voiding the bill: after this question voidBill() asks
// for the reason too, so nothing changes until both are answered.
QCoro::Task<> BillController::unseat() {
  const AliveToken alive = alive_.token();
  QCoro::Task<bool> asking = views_.confirm(w(QStringLiteral("common.cancel")), w(QStringLiteral("bill.void_bill")),
                                            w(QStringLiteral("floor.unseat")), w(QStringLiteral("bill.unseat_has_bill")));
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || !alive) co_return;
  co_await voidBill();
}

QCoro::Task<> BillController::history() {
  const std::optional<TicketView> ticket = current();
  if (!ticket || !ticket->tableId()) co_return;
  const std::optional<QString> label = bill::tableLabelOf(ref_.read(floorProvider), *ticket);
  // The acts offer history only with a label, but the plan may have changed since they were drawn.
  if (!label) co_return;
  co_await views_.history(*label, *ticket->tableId());
}

// Leaves the ticket as it is; the exit travels back to the opener as the result of the page's
// route.
void BillController::tableActions() { close(BillExit::tableActions); }

}  // namespace kavro
