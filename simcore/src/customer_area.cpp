#include "customer_area.h"

#include "core_bridge/generated/api/error.h"
#include "simcore/store.h"

namespace simcore {

using namespace kavro;

std::optional<CustomerView> CustomerArea::find(const QString& customerId) const {
  SQLite::Statement q(store_.db(),
                      "SELECT c.id, c.name, c.phone, c.alt_contact, m.id, c.pending FROM customers c "
                      "LEFT JOIN loyalty_members m ON m.customer_id = c.id WHERE c.id = ? ORDER BY m.rowid LIMIT 1");
  sql::bind(q, 1, customerId);
  if (!q.executeStep()) return std::nullopt;
  const std::optional<QString> memberId = sql::optText(q.getColumn(4));
  return CustomerView(sql::text(q.getColumn(0)), sql::text(q.getColumn(1)), sql::optText(q.getColumn(2)),
                      sql::optText(q.getColumn(3)), memberId, q.getColumn(5).getInt() != 0, memberId.has_value(),
                      std::nullopt, std::nullopt);
}

std::optional<CustomerView> CustomerArea::forMember(const QString& memberId) const {
  SQLite::Statement q(store_.db(), "SELECT customer_id FROM loyalty_members WHERE id = ?");
  sql::bind(q, 1, memberId);
  if (!q.executeStep()) throw KavroError::validation(QStringLiteral("member_id"), QStringLiteral("names no member"));
  const std::optional<QString> customerId = sql::optText(q.getColumn(0));
  q.reset();
  if (!customerId) return std::nullopt;
  return find(*customerId);
}

}  // namespace simcore
