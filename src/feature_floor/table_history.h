#pragma once
// A table's past sittings as the core keeps them, read for the table history sheet.

#include <QCoro/QCoroTask>

#include <QString>

#include <memory>
#include <optional>

#include "core_bridge/generated/api/bookings.h"
#include "core_bridge/generated/api/error.h"

namespace kavro {

class KavroBridge;

// The message key of a failed history read.
QString tableHistoryErrorKey(const KavroError& error);

// The history, or the key of the text saying why it could not be read.
struct TableHistoryRead {
  std::optional<TableHistoryView> history;
  QString errorKey;
};
QCoro::Task<TableHistoryRead> readTableHistory(std::shared_ptr<KavroBridge> core, TableId tableId);

}  // namespace kavro
