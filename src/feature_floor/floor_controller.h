#pragma once
// The floor page's state and flows, apart from its widgets: the chosen section, table and view, a move
// in progress, a walk-in being seated and the urgency filter. Every act goes through the order hub;
// what needs a person (a sheet, a question, another page) goes through the views the page hands in,
// so the flows run without a widget.

#include <QList>
#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/bookings.h"
#include "core_bridge/generated/api/floor.h"
#include "core_bridge/generated/api/tickets.h"
#include "feature_floor/bill_charge.h"
#include "feature_floor/floor_list.h"
#include "feature_floor/floor_sections.h"
#include "feature_floor/party_move_controller.h"
#include "feature_order/order_seams.h"
#include "toolkit/alive.h"
#include "toolkit/clock.h"

namespace kavro {

struct FloorState;
struct TicketsState;
struct VoidTicketResult;
class WidgetRef;

namespace floor {

enum class FloorView { plan, list };

// What one build of the page shows, derived from the hub's state and the page's choices.
struct FloorDerived {
  QList<SectionChoice> choices;
  QString active;  // a section id or kNoSection
  std::optional<FloorSectionInfo> activeInfo;
  QList<FloorTableStateView> shown;
  QList<FloorRow> rows;
  QMap<QString, int> sectionCounts;    // by choice id
  QMap<FloorUrgency, int> counts;      // only urgencies with rows
  std::optional<FloorUrgency> filter;  // the stored one while it has rows
  bool hasTables = false;
};
FloorDerived deriveFloor(const TicketsState& tickets, const FloorState& floor, const std::optional<QString>& selectedSection,
                         std::optional<FloorUrgency> urgencyFilter, const QString& noSectionName,
                         WallTime now);

// The table of that id in the floor's layout, none without a layout or such a table.
std::optional<FloorTableStateView> floorTableIn(const FloorState& floor, const TableId& id);

// An action the inspector reported, with the covers chosen and whether the order is taken after seating.
struct FloorActionPick {
  FloorAction action;
  std::optional<int> covers;
  bool takeOrder = false;
  bool operator==(const FloorActionPick&) const = default;
};

// What the flows ask of the page. Each opens a sheet, a question or another page and ends when it
// has closed.
struct FloorViews {
  // The inspector sits in the page's panel (a tablet), else in a sheet.
  std::function<bool()> tablet;
  FloorAsk confirm;
  // The inspector in a sheet: the action tapped, none when dismissed or the table has gone.
  std::function<QCoro::Task<std::optional<FloorActionPick>>(TableId tableId, bool walkIn)> inspect;
  // The arrivals, following the hub; a row's no-show goes to `noShow` and leaves the sheet open.
  std::function<QCoro::Task<std::optional<BookingView>>(std::optional<QString> subtitle,
                                                        std::function<void(QString bookingId)> noShow)>
      pickArrival;
  // The waitlist, following the hub; an entry's cancel goes to `cancel`.
  std::function<QCoro::Task<std::optional<TransferQueueView>>(std::function<void(QString entryId)> cancel)>
      pickWaiting;
  std::function<QCoro::Task<std::optional<TablePick>>(TablePickerOptions options)> pickTable;
  TicketCharge charge;
  // The ticket's bill page: true when it closed asking for its table's actions.
  std::function<QCoro::Task<bool>(TicketId ticketId)> openBill;
  // Why the ticket is voided; none when the sheet was closed without a void.
  std::function<QCoro::Task<std::optional<VoidTicketResult>>(TicketView ticket)> askVoid;
  // The table's order page.
  std::function<QCoro::Task<>(TableId tableId)> openTable;
  std::function<QCoro::Task<>(QString label, TableId tableId)> history;
};

class FloorController {
 public:
  // `ref` reaches the hub and outlives the controller; `changed` runs after every change of the state.
  FloorController(WidgetRef& ref, bool teller, FloorViews views, std::function<void()> changed);

  bool teller() const { return teller_; }
  std::optional<FloorView> view() const { return view_; }
  const std::optional<QString>& selectedSection() const { return selectedSection_; }
  const std::optional<TableId>& selectedTable() const { return selectedTable_; }
  const std::optional<TableId>& movingFrom() const { return movingFrom_; }
  const std::optional<TableId>& walkInTable() const { return walkInTable_; }
  std::optional<FloorUrgency> urgencyFilter() const { return urgencyFilter_; }
  const FloorDerived& derived() const { return derived_; }

  // Called by every build of the page: the default view for the device, then what it shows.
  const FloorDerived& derive(const TicketsState& tickets, const FloorState& floor, const QString& noSectionName,
                             WallTime now);

  void showView(FloorView view);
  void chooseSection(const QString& id);  // drops the urgency filter
  void toggleUrgency(FloorUrgency urgency);
  void cancelMove();
  void selectTable(const TableId& id);
  void closeTable();  // back to the worklist

  // The hub's first load then a floor sync; the floor and ticket ticks while `ref` lives.
  QCoro::Task<> start();
  void followTicks();
  void sync();

  // A tap on a table anywhere on the page.
  QCoro::Task<> onTable(FloorTableStateView table);
  // Runs one action on a table.
  QCoro::Task<> perform(FloorAction action, FloorTableStateView table, std::optional<int> covers = std::nullopt,
                        bool takeOrder = false);
  // The arrivals for a table (or for any table); the pick is seated there.
  QCoro::Task<> pickArrivalFor(std::optional<FloorTableStateView> table);
  // The waitlist; the pick is seated at its wished table or one picked.
  QCoro::Task<> openWaitlist();

 private:
  QCoro::Task<> inspect(TableId tableId, bool walkIn);
  QCoro::Task<> fulfill(TransferQueueView entry);
  QCoro::Task<> confirmCancelTransfer(QString entryId);
  QCoro::Task<> confirmUnseat(FloorTableStateView table);
  QCoro::Task<> chargeOn(FloorTableStateView table);
  QCoro::Task<> openBillOn(TableId tableId);
  QCoro::Task<> openBill(TicketId ticketId);
  QCoro::Task<> voidBill(TicketView ticket);
  QCoro::Task<std::optional<TicketView>> liveTicketLoading(TableId tableId);
  QString w(const QString& key);
  void changed();

  WidgetRef& ref_;
  bool teller_;
  FloorViews views_;
  std::function<void()> changed_;
  std::optional<QString> selectedSection_;
  std::optional<FloorView> view_;
  std::optional<TableId> movingFrom_;
  std::optional<TableId> selectedTable_;
  std::optional<TableId> walkInTable_;
  std::optional<FloorUrgency> urgencyFilter_;
  FloorDerived derived_;
  AliveGuard alive_;
};

}  // namespace floor

}  // namespace kavro
