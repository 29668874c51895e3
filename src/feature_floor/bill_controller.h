#pragma once
// The bill page's flows, apart from its widgets: it follows its ticket among the hub's open tickets and
// runs the acts on it (charge, add a round, void a line or the bill, move, unseat, the table's history,
// back to the table's actions). What needs a person (the charge sheet, a sheet of acts, a question,
// another page) goes through the views the page hands in, so the flows run without a widget.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/tickets.h"
#include "feature_floor/bill_charge.h"
#include "feature_floor/party_move_controller.h"
#include "feature_order/order_seams.h"
#include "feature_floor/ticket_void.h"
#include "toolkit/alive.h"

namespace kavro {

class WidgetRef;
struct FloorState;
struct TicketsState;

// What the page asks of its opener when it closes itself: the actions of the ticket's table.
enum class BillExit { tableActions };

namespace bill {

// The page's ticket among the open tickets, whatever its status.
std::optional<TicketView> ticketOf(const TicketsState& tickets, const TicketId& ticketId);
// The label of the ticket's table in the floor plan; none without a plan or a match.
std::optional<QString> tableLabelOf(const FloorState& floor, const TicketView& ticket);
// The table label, else the guest name, else the reference, else empty.
QString titleOf(const TicketView& ticket, const std::optional<QString>& tableLabel);

// The acts on a bill besides charging and adding a round.
enum class Act { history, move, unseat, tableActions, voidBill };
// The tablet header's tiles before "more".
QList<Act> headerTiles(const TicketView& ticket, const std::optional<QString>& tableLabel, bool hasFloor);
// The more sheet's buttons.
QList<Act> moreActs(const TicketView& ticket, const std::optional<QString>& tableLabel, bool hasFloor, bool phone);
// The element key of a header tile ("bill.history") and its label key ("tables.history").
QString tileKey(Act act);
QString actLabelKey(Act act);

// While `ref` lives: the open tickets read again at each ticket tick, and after the first frame the
// hub started (once per sign-in) and the open tickets read.
void keepTicketsFresh(WidgetRef& ref);
// The line's title: the quantity, "× ", the name.
QString lineTitle(const TicketLineView& line);

}  // namespace bill

// What the flows ask of the page. Each opens a sheet, a question or another page and ends when it
// has closed.
struct BillViews {
  // The page is laid out for a phone (the more sheet then offers the history and unseat too).
  std::function<bool()> phone;
  TicketCharge charge;
  // The sheet of the acts offered: the one tapped, none when dismissed.
  std::function<QCoro::Task<std::optional<bill::Act>>(QList<bill::Act> acts)> chooseAct;
  // Why the ticket (or the line of that title) is voided; none when the sheet was closed without a void.
  std::function<QCoro::Task<std::optional<VoidTicketResult>>(TicketView ticket, std::optional<QString> lineTitle)>
      askVoid;
  floor::FloorAsk confirm;
  std::function<QCoro::Task<std::optional<TablePick>>(TablePickerOptions options)> pickTable;
  std::function<QCoro::Task<>(QString label, TableId tableId)> history;
  // The table's order page; the counter's selling page.
  std::function<QCoro::Task<>(TableId tableId)> openTable;
  std::function<QCoro::Task<>()> openCounter;
  // Closes the page with its exit, when it can be closed.
  std::function<void(std::optional<BillExit> exit)> close;
};

class BillController {
 public:
  // `ref` reaches the hub and outlives the controller.
  BillController(WidgetRef& ref, TicketId ticketId, BillViews views);

  const TicketId& ticketId() const { return ticketId_; }
  // The ticket as it is now among the open tickets.
  std::optional<TicketView> current();
  // The page's title when it last charged from its ticket (a charge without a table names the bill so).
  void setTitle(QString title) { title_ = std::move(title); }

  // Once the page is placed: follows the ticket (the page closes when it leaves the open tickets,
  // saying so unless its own charge or void took it) and keeps the open tickets fresh.
  void start();

  QCoro::Task<> charge();
  QCoro::Task<> addRound();
  QCoro::Task<> voidLine(TicketLineView line);
  QCoro::Task<> voidBill();
  QCoro::Task<> more();
  QCoro::Task<> move();
  QCoro::Task<> unseat();
  QCoro::Task<> history();
  void tableActions();
  // Runs one act of the header or the more sheet.
  void runAct(bill::Act act);

 private:
  void watchTicket(const TicketsState& tickets);
  void close(std::optional<BillExit> exit = std::nullopt);
  QString w(const QString& key);

  WidgetRef& ref_;
  TicketId ticketId_;
  BillViews views_;
  QString title_;
  std::optional<TicketView> seen_;  // the ticket at the last change the listener saw
  bool leaving_ = false;            // the page's own charge or void runs: its disappearance is expected
  AliveGuard alive_;
};

}  // namespace kavro
