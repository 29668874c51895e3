#pragma once
// Each item's last sale as the store keeps it, set against what the sales themselves say: the newest order
// not voided (its time, then the order written later), the item's last line in it.

#include <QString>
#include <QStringList>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace kavro::test {

// Every item (of the menu or of a past line) whose kept last sale differs from the history's, as
// "item: kept ≠ history", with "-" for none; empty when all agree.
inline QStringList lastSalesAgainstHistory(SQLite::Database& db) {
  SQLite::Statement q(db,
                      "SELECT i.item_id, COALESCE((SELECT line_id FROM item_last_sold WHERE item_id = i.item_id), '-'), "
                      "  COALESCE((SELECT l.id FROM order_lines l JOIN orders o ON o.id = l.order_id "
                      "            WHERE l.item_id = i.item_id AND l.kind = 'item' AND o.voided_at IS NULL "
                      "            ORDER BY o.created_at DESC, o.rowid DESC, l.position DESC LIMIT 1), '-') "
                      "FROM (SELECT id AS item_id FROM items UNION SELECT item_id FROM order_lines "
                      "      WHERE item_id IS NOT NULL UNION SELECT item_id FROM item_last_sold) i");
  QStringList out;
  while (q.executeStep()) {
    const QString kept = QString::fromStdString(q.getColumn(1).getString());
    const QString history = QString::fromStdString(q.getColumn(2).getString());
    if (kept != history)
      out << QString::fromStdString(q.getColumn(0).getString()) + QStringLiteral(": ") + kept +
                 QStringLiteral(" ≠ ") + history;
  }
  return out;
}

}  // namespace kavro::test
