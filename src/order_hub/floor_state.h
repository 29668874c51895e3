#pragma once
// The floor of the order family: the plan with its tables, the waitlist and the arrivals, the covers
// chosen at seating and the clear-table prompt, with the acts that seat, move, clear and free
// tables. A state of its own, so a screen that watches the floor rebuilds only when the floor
// changes, not with the catalogue or the tickets. The order hub reads it once per start; the carts
// read a table's label and covers from it.

#include <QCoro/QCoroTask>

#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

#include "core_bridge/generated/api/bookings.h"
#include "core_bridge/generated/api/floor.h"
#include "state/copy_with.h"
#include "order_hub/hub_domain.h"
#include "records/cart_place.h"
#include "state/provider.h"

namespace kavro {

class KavroBridge;
class OrderNotifier;

// A table the user should be offered to clear.
struct PendingTableClear {
  TableId tableId;
  std::optional<QString> label;
  bool operator==(const PendingTableClear&) const = default;
};

// Published anew on every change (no equality of its own).
struct FloorState {
  // Copied in many files: its copies and moves are compiled once, in floor_state.cpp.
  FloorState() = default;
  FloorState(const FloorState&);
  FloorState(FloorState&&) noexcept;
  FloorState& operator=(const FloorState&);
  FloorState& operator=(FloorState&&) noexcept;
  ~FloorState();

  std::optional<FloorLayoutView> floorLayout;
  QList<TransferQueueView> transferQueue;
  QList<BookingView> arrivals;
  QMap<TableId, int> pendingCovers;  // table id to covers, until the table's first round is fired
  std::optional<PendingTableClear> pendingTableClear;

  // A copy with the given fields replaced (the Change: each field above as a `Given`); a field left
  // out keeps its value, the floor layout and the pending clear are cleared by none.
  struct Change;
  FloorState with(const Change& change) const;

  // A floor plan with at least one section or one table.
  bool hasFloor() const;
  // The plan's table of that id.
  std::optional<FloorTableStateView> table(const TableId& tableId) const;
};

class FloorNotifier : public HubDomainNotifier<FloorState> {
 public:

  // ---- reads (quiet: a read that fails keeps the previous value) ----------------------------------
  // The floor plan, the waitlist and the arrivals, read one after another, published in one change.
  QCoro::Task<> loadFloor();
  // The same; whether all three reads went through.
  QCoro::Task<bool> readFloor();
  // The core's pull of the floor, then the floor and the open tickets together.
  QCoro::Task<> syncFloor();

  // ---- tables, bookings and the waitlist (each says its own failure; none throws a KavroError) ---
  // Seats the table; covers of 1 or more wait for its first round.
  QCoro::Task<> seatTable(FloorTableStateView table, int covers);
  // Seats the booking the table holds, if any.
  QCoro::Task<> seatBooking(FloorTableStateView table);
  // Seats an arrival at its first assigned table (the counter cart takes its details when none).
  QCoro::Task<> seatArrival(BookingView booking);
  // Seats an arrival at a chosen table; its party waits there as the table's covers.
  QCoro::Task<> seatArrivalAt(BookingView booking, FloorTableStateView table);
  // The booking comes off the counter cart and the carts of the tables holding it.
  QCoro::Task<> noShowBooking(QString bookingId);
  // A refused unseat keeps the table's cart and covers (it is still seated).
  QCoro::Task<> unseatTable(TableId tableId);
  // The party of `fromId` moves to `toId` (or the two swap); its waiting covers go with it.
  QCoro::Task<bool> swapTables(TableId fromId, TableId toId);
  QCoro::Task<> clearTable(TableId tableId);
  // Says "moved" as soon as the core took it, answers after the reloads.
  QCoro::Task<bool> fulfillTransfer(QString entryId, TableId tableId);
  QCoro::Task<> cancelTransfer(QString entryId);
  // The table's new status in the core at once (quiet).
  QCoro::Task<> busTableLocally(TableId tableId);
  QCoro::Task<> freeTableLocally(TableId tableId);

  // ---- covers waiting for a table's first round ----------------------------------------------
  void setPendingCovers(const TableId& tableId, int covers);
  void dropPendingCovers(const CartPlace& place);
  // The floor table's covers, else the waiting ones; none at the counter.
  std::optional<int> coversOn(const CartPlace& place) const;

  // ---- the clear-table prompt ----------------------------------------------------------------
  // Nothing for a table missing from a loaded layout; the label falls back to the layout's.
  void askToClear(const TableId& tableId, std::optional<QString> label);
  QCoro::Task<> clearPendingTable();
  void dismissPendingTableClear();

 private:
  QCoro::Task<> seatBookingAt(QString bookingId, std::optional<QString> guestName, std::optional<TableId> tableId,
                              std::optional<QString> tableLabel);
  QCoro::Task<> mirrorStatus(TableId tableId, QString status);
  void update(const FloorState::Change& change) { setState(state().with(change)); }
};

extern NotifierProvider<FloorNotifier> floorProvider;

// ---- a cart's table, as the floor has it ----------------------------------------------------------

struct CartState;
struct TicketsState;
// None for the counter cart; else the floor's label of the table, else the meta's.
std::optional<QString> cartTableLabel(const FloorState& floor, const CartState& cart);
// The first count of at least 1: the ticket's guests; for a table cart then the floor table's covers,
// the covers waiting for its first round, the meta's covers.
std::optional<int> cartGuests(const TicketsState& tickets, const FloorState& floor, const CartState& cart);

}  // namespace kavro

// The Change of the states above, written from their fields.
#include "order_hub/floor_state_change.h"
