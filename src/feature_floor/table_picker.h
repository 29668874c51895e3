#pragma once
// The one table picker: the floor plan section by section, returning the table tapped; and a party's
// move (party_move_controller.h) asked over a widget.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/floor.h"
#include "core_bridge/generated/api/tickets.h"
#include "feature_floor/party_move_controller.h"
#include "feature_order/order_seams.h"
#include "toolkit/clock.h"

class QWidget;

namespace kavro {

class WidgetRef;

// Nothing when no floor plan is loaded or the sheet is dismissed; the empty pick for "no table".
QCoro::Task<std::optional<TablePick>> showTablePickerSheet(QWidget* context, WidgetRef& ref,
                                                           TablePickerOptions options = {});

namespace floor {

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
