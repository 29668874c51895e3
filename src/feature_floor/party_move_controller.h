#pragma once
// A party's move to another table (or a swap of two parties), apart from any widget: its refusals, the
// question when the table is taken, the move and its undo. The floor's and the bill page's
// controllers run it; the question goes through the ask they are handed.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/floor.h"
#include "core_bridge/generated/api/tickets.h"
#include "records/floor_rules.h"
#include "toolkit/clock.h"

namespace kavro {

class FloorNotifier;
class OrderNotifier;

namespace floor {

// The table of `id` among `tables`, if any.
std::optional<FloorTableStateView> tableById(const QList<FloorTableStateView>& tables, const TableId& id);
// A table's urgency with its live ticket among `tickets`.
FloorUrgency urgencyWithTicket(const FloorTableStateView& table, const QList<TicketView>& tickets, WallTime now);

// Free, seated and food-ready tables other than the source take a party.
bool tableIsMoveTarget(const FloorTableStateView& table, const TableId& fromId,
                       const QList<TicketView>& tickets, WallTime now);
bool tableIsMoveTarget(const FloorTableStateView& table, const TableId& fromId,
                       const QList<TicketView>& tickets);
// Why a table cannot take the party ("err.move_same", "err.move_dirty", "err.move_booked"), or none.
std::optional<QString> moveRefusalKey(const FloorTableStateView& table, const TableId& fromId,
                                      const QList<TicketView>& tickets, WallTime now);

// Asks a yes-or-no question (cancel label, confirm label, title, body): true when confirmed.
using FloorAsk = std::function<QCoro::Task<bool>(QString cancelLabel, QString confirmLabel, QString title,
                                                 std::optional<QString> body)>;

// Moves the party at `fromId` to `toId`, asking first when that table is taken (a swap); a move that
// went through offers an undo for 5 s. The hub's state is read once, at the start.
QCoro::Task<bool> moveParty(OrderNotifier& hub, FloorNotifier& floorHub, QList<TicketView> tickets, FloorAsk ask,
                            TableId fromId, TableId toId);

}  // namespace floor

}  // namespace kavro
