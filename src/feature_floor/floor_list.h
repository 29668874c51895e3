#pragma once
// The floor's table model: a table's urgency, occupied time, party, amount and actions read through the
// floor rules, the floor's sorted rows, which of them need attention, the tone of a wait, and a bill's
// rounds. Pure functions; the only core call is the words of DurationUnits.

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include "design_system/tokens/kavro_colors.h"
#include "records/cart_rules.h"
#include "records/floor_rules.h"

namespace kavro::floor {

// What a user may do with a table, in the order the inspector lists them.
enum class FloorAction {
  seat,
  takeOrder,
  openBill,
  charge,
  addRound,
  move,
  unseat,
  cleared,
  seatBooking,
  noShow,
  walkIn,
  voidBill,
  history,
};
// The action's name as written in code ("seatBooking"), for element keys.
QString floorActionName(FloorAction action);

using Duration = std::chrono::microseconds;

// The party's name: the ticket's guest name, else the table's party name, trimmed; none when empty.
std::optional<QString> partyNameOf(const FloorTableStateView& table, const std::optional<TicketView>& ticket);
// What the table owes: its live ticket's amount, none without a ticket or below 1.
std::optional<qint64> tableAmountOf(const std::optional<TicketView>& ticket);

// One table seen with its live ticket at a time (none: the current time whenever a rule needs one).
// Made where it is needed, never stored.
class FloorTableModel {
 public:
  FloorTableModel(FloorTableStateView table, std::optional<TicketView> ticket,
                  std::optional<WallTime> now = std::nullopt)
      : table_(std::move(table)), ticket_(std::move(ticket)), now_(now) {}

  const FloorTableStateView& table() const { return table_; }
  const std::optional<TicketView>& ticket() const { return ticket_; }
  std::optional<WallTime> now() const { return now_; }

  FloorUrgency urgency() const;
  bool occupied() const { return isOccupied(urgency()); }
  std::optional<Duration> seatedFor(WallTime time) const { return seatedForOf(table_, ticket_, time, occupied()); }
  // The ticket's waiter, trimmed; none when empty or without a ticket.
  std::optional<QString> server() const;
  std::optional<QString> partyName() const { return partyNameOf(table_, ticket_); }
  std::optional<qint64> amount() const { return tableAmountOf(ticket_); }
  std::optional<qint32> covers() const { return guestsShown(table_, ticket_, std::nullopt); }
  // What may be done now; `canCharge` for a teller, who takes payments. history is always last.
  QList<FloorAction> actions(bool canCharge) const;

  static std::optional<Duration> seatedForOf(const FloorTableStateView& table, const std::optional<TicketView>& ticket,
                                             WallTime time, bool occupied);
  static std::optional<QString> sinceOf(const FloorTableStateView& table, const std::optional<TicketView>& ticket) {
    return occupiedSince(table, ticket);
  }

 private:
  WallTime nowOrClock() const;

  FloorTableStateView table_;
  std::optional<TicketView> ticket_;
  std::optional<WallTime> now_;
};

// One entry of the floor's sorted list; the urgency is read once, when the row is built.
struct FloorRow {
  FloorTableStateView table;
  std::optional<TicketView> ticket;
  FloorUrgency urgency;

  std::optional<Duration> seatedFor(WallTime time) const {
    return FloorTableModel::seatedForOf(table, ticket, time, isOccupied(urgency));
  }
  FloorTableModel model() const { return FloorTableModel(table, ticket); }
};

// The first live ticket of each table, made once per build so every table finds its own without a
// search of the list.
QHash<TableId, TicketView> liveTicketsByTable(const QList<TicketView>& tickets);

// The key labels sort by: a trimmed label's prefix and rest in lower case around its first run of ASCII
// digits padded to six ("T2" is "t000002"); a label without digits is its lower case.
QString naturalLabel(const QString& label);

// The rows sorted by urgency, then (occupied rows) the longest occupied first with unknown times last,
// then the natural label; ties keep the given order.
QList<FloorRow> buildFloorRows(WallTime now, const QList<FloorTableStateView>& tables,
                               const std::function<std::optional<TicketView>(const TableId&)>& ticketOf);
QList<FloorRow> buildFloorRows(WallTime now, const QList<FloorTableStateView>& tables, const QList<TicketView>& tickets);

// Rows to act on, in order: food ready, to clear, reserved, and seated for 45 minutes or more.
QList<FloorRow> needsAttention(const QList<FloorRow>& rows, WallTime now);

// How a wait reads: from 90 minutes danger, from 45 warning, else (and unknown) neutral.
KavroTone waitTone(std::optional<Duration> duration);

// A bill's rounds are the cart's fired rounds.
using BillRound = cart::TicketRound;
inline QList<BillRound> groupBillByRound(const QList<TicketLineView>& lines) {
  return cart::groupRounds(lines);
}

}  // namespace kavro::floor
