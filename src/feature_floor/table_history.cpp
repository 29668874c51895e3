/*
 * Reads a table's past sittings from the core and turns failures into message keys, so the
 * awaiting caller gets a record instead of an exception.
 */
#include "feature_floor/table_history.h"

#include "core_bridge/generated/kavro_bridge.h"
#include "toolkit/failure.h"

namespace kavro {

QString tableHistoryErrorKey(const KavroError& error) {
  switch (error.tag()) {
    case KavroError::Tag::offline:
    case KavroError::Tag::transient:
      return QStringLiteral("tables.history_offline");
    case KavroError::Tag::server:
      // Only status 404 means the history is missing; a 500, for example, gets the general text.
      return error.asServer()->status == 404 ? QStringLiteral("tables.history_missing") : QStringLiteral("err.generic");
    case KavroError::Tag::forbidden:
      return QStringLiteral("tables.history_forbidden");
    case KavroError::Tag::internal:
      return QStringLiteral("tables.history_unreadable");
    case KavroError::Tag::validation:
    case KavroError::Tag::unauthenticated:
      break;
  }
  return QStringLiteral("err.generic");
}

QCoro::Task<TableHistoryRead> readTableHistory(std::shared_ptr<KavroBridge> core, TableId tableId) {
  TableHistoryRead read;
  try {
    read.history = co_await core->tableHistory(tableId);
  } catch (const KavroError& error) {
    read.errorKey = tableHistoryErrorKey(error);
  } catch (...) {
    // Anything other than a KavroError is reported here, because the caller sees only the general
    // key and could not tell what happened.
    reportUnhandled(std::current_exception(), "table history");
    read.errorKey = QStringLiteral("err.generic");
  }
  co_return read;
}

}  // namespace kavro
