#pragma once
// Screens of the order family that a lower library opens and a higher one owns: the parked strip
// (selling) opens a table's order screen and the floor's table picker. Each seam is a function
// provider that the application binds in its ready scope; read unbound, it throws a StateFailure.

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/ids.h"
#include "state/provider.h"

class QWidget;

namespace kavro {

class WidgetRef;

// A table (id and label), or no table (both absent).
struct TablePick {
  std::optional<TableId> tableId;
  std::optional<QString> label;
  bool operator==(const TablePick&) const = default;
};

struct TablePickerOptions {
  std::optional<TableId> currentTableId = {};  // drawn selected
  bool allowClear = true;                      // offers "no table"
  bool forMove = false;                        // only valid move targets can be tapped
};

// The table picker sheet over `context`: nothing when no floor plan is loaded or the sheet is
// dismissed, the empty pick for "no table".
using TablePicker =
    std::function<QCoro::Task<std::optional<TablePick>>(QWidget* context, WidgetRef& ref, TablePickerOptions options)>;
extern Provider<TablePicker> tablePickerProvider;

// A new order screen of the table, to push.
using TableOrderScreenBuilder = std::function<QWidget*(const TableId& tableId)>;
extern Provider<TableOrderScreenBuilder> tableOrderScreenProvider;

}  // namespace kavro
