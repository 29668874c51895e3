/*
 * Decides whether a table can take a party and carries the move through. moveParty looks the
 * tables up in the current layout, stops with a warning toast on a refusal, asks when the target
 * is not free, then has the floor hub swap the two tables and offers the undo. One reading of the
 * clock serves both the refusal and the question, so they judge the target at the same moment.
 * Both hubs are held by reference across suspensions, which is why their alive tokens are checked
 * after each wait before they are used again.
 */
#include "feature_floor/party_move_controller.h"

#include "order_hub/floor_state.h"
#include "order_hub/order_providers.h"
#include "toolkit/async.h"

namespace kavro::floor {

std::optional<FloorTableStateView> tableById(const QList<FloorTableStateView>& tables, const TableId& id) {
  for (const FloorTableStateView& t : tables)
    if (t.id() == id) return t;
  return std::nullopt;
}

FloorUrgency urgencyWithTicket(const FloorTableStateView& table, const QList<TicketView>& tickets,
                               WallTime now) {
  return urgencyOf(table, liveTicketOf(table.id(), tickets), now);
}

bool tableIsMoveTarget(const FloorTableStateView& table, const TableId& fromId,
                       const QList<TicketView>& tickets, WallTime now) {
  // The source is ruled out before its urgency is looked at, so it is no target even when it would
  // otherwise qualify.
  if (table.id() == fromId) return false;
  const FloorUrgency urgency = urgencyWithTicket(table, tickets, now);
  return urgency != FloorUrgency::needsClearing && urgency != FloorUrgency::reserved;
}

bool tableIsMoveTarget(const FloorTableStateView& table, const TableId& fromId,
                       const QList<TicketView>& tickets) {
  return tableIsMoveTarget(table, fromId, tickets, clock().wallNow());
}

std::optional<QString> moveRefusalKey(const FloorTableStateView& table, const TableId& fromId,
                                      const QList<TicketView>& tickets, WallTime now) {
  if (table.id() == fromId) return QStringLiteral("err.move_same");
  if (tableIsMoveTarget(table, fromId, tickets, now)) return std::nullopt;
  // The source and the valid targets have already returned, so what is left needs clearing or is
  // reserved; a table that is not waiting to be cleared gets the booked message.
  if (tableNeedsClearing(table)) return QStringLiteral("err.move_dirty");
  return QStringLiteral("err.move_booked");
}

QCoro::Task<bool> moveParty(OrderNotifier& hub, FloorNotifier& floorHub, QList<TicketView> tickets, FloorAsk ask,
                            TableId fromId, TableId toId) {
  // Taken before the first co_await, while both hubs are certain to exist.
  const AliveToken hubAlive = hub.alive();
  const AliveToken floorAlive = floorHub.alive();
  const QList<FloorTableStateView> tables =
      floorHub.state().floorLayout ? floorHub.state().floorLayout->tables() : QList<FloorTableStateView>{};
  const std::optional<FloorTableStateView> target = tableById(tables, toId);
  // Without a layout the list is empty, so an unknown target ends here with false and no toast.
  if (!target) co_return false;
  const std::optional<FloorTableStateView> source = tableById(tables, fromId);
  const WallTime now = clock().wallNow();
  if (const std::optional<QString> refusal = moveRefusalKey(*target, fromId, tickets, now)) {
    hub.showToast(hub.text(*refusal), {.icon = QStringLiteral("xmark.circle"), .tone = ChipTone::warning});
    co_return false;
  }
  // A free target skips the question; a seated or food-ready one needs a yes, because its party
  // changes places with the source's.
  if (urgencyWithTicket(*target, tickets, now) != FloorUrgency::free) {
    const QString swap = hub.text(QStringLiteral("tables.swap"));
    const QString title = swap + QLatin1Char(' ') + (source ? source->label() : QString()) +
                          QStringLiteral(" ↔ ") + target->label() + QLatin1Char('?');
    QCoro::Task<bool> asking = ask(hub.text(QStringLiteral("common.cancel")), swap, title, std::nullopt);
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !floorAlive) co_return false;
  }
  QCoro::Task<bool> swapping = floorHub.swapTables(fromId, toId);
  const bool moved = co_await std::move(swapping);
  // The result is returned even when a hub has gone during the swap, so the caller still learns
  // whether the party moved; only the toast is dropped.
  if (!hubAlive || !floorAlive || !moved) co_return moved;
  FloorNotifier* floorPtr = &floorHub;
  hub.showToast(hub.text(QStringLiteral("tables.moved")),
                {.icon = QStringLiteral("checkmark.circle"),
                 .tone = ChipTone::success,
                 .actionLabel = hub.text(QStringLiteral("order.undo")),
                 .action =
                     [floorPtr, floorAlive, fromId, toId] {
                       // This runs after the coroutine may have ended, so it works on captured
                       // copies and checks the token before using the pointer. The ids are
                       // reversed: a move from 4 to 7 is undone by swapping 7 with 4.
                       if (floorAlive) launch(floorPtr->swapTables(toId, fromId), "undo a table move");
                     },
                 .seconds = 5});
  co_return true;
}

}  // namespace kavro::floor
