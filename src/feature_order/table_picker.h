#pragma once
// The table picker: one table of the floor plan, or no table.

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>

class QWidget;

namespace kavro {

class WidgetRef;

// A table (id and label), or no table (both absent).
struct TablePick {
  std::optional<QString> tableId;
  std::optional<QString> label;
  bool operator==(const TablePick&) const = default;
};

struct TablePickerOptions {
  std::optional<QString> currentTableId = {};  // marked as picked
  bool allowClear = true;                      // offers "no table"
  bool forMove = false;                        // the current table cannot be picked
};

// Nothing when the branch has no floor plan or the sheet is dismissed. The hub's state is read once.
QCoro::Task<std::optional<TablePick>> showTablePickerSheet(QWidget* context, WidgetRef& ref,
                                                           TablePickerOptions options = {});

}  // namespace kavro
