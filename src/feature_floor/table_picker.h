#pragma once
// Moving a party to another table (or swapping two parties) with its refusals, question and undo, and
// the one table picker: the floor plan section by section, returning the table tapped.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/floor.h"
#include "core_bridge/generated/api/tickets.h"
#include "feature_order/order_seams.h"
#include "toolkit/clock.h"

class QWidget;

namespace kavro {

class FloorNotifier;
class OrderNotifier;
class WidgetRef;

// Nothing when no floor plan is loaded or the sheet is dismissed; the empty pick for "no table".
QCoro::Task<std::optional<TablePick>> showTablePickerSheet(QWidget* context, WidgetRef& ref,
                                                           TablePickerOptions options = {});

namespace floor {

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
// The same, asking in a confirmation over `context`.
QCoro::Task<bool> moveParty(QWidget* context, WidgetRef& ref, TableId fromId, TableId toId);

// The section the picker opens on: the current table's, else the layout's first; none without sections.
std::optional<QString> pickerFirstSection(const FloorLayoutView& layout,
                                          const std::optional<TableId>& currentTableId);
// Whether the picker lets a table be tapped.
bool pickerCanTap(const FloorTableStateView& table, const TablePickerOptions& options,
                  const QList<TicketView>& tickets, WallTime now);

}  // namespace floor

}  // namespace kavro
