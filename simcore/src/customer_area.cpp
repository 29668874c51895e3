/*
 * Reads and writes customers in the SQLite store and links them to orders and tickets. Customer
 * lookups and searches go through read(), so their results carry the same columns, member and
 * pending state. A customer id to link or to list addresses for is checked first by
 * requireCustomer(). Creating a customer and linking one to an order also pass a JSON payload to
 * the caller's send callback inside the store write; linking to a ticket changes the local row
 * only.
 */
#include "customer_area.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include "core_bridge/generated/api/error.h"
#include "keys.h"
#include "simcore/sim_clock.h"
#include "simcore/store.h"

namespace simcore {

using namespace kavro;

namespace {

// The columns every customer read takes; the first member of the customer, and whether the service
// still waits for it.
constexpr const char* kCustomerColumns =
    "SELECT c.id, c.name, c.phone, c.alt_contact, "
    "(SELECT m.id FROM loyalty_members m WHERE m.customer_id = c.id ORDER BY m.rowid LIMIT 1), "
    "c.pending OR EXISTS (SELECT 1 FROM outbox x WHERE x.kind = 'create_customer' AND "
    "json_extract(x.payload, '$.customerId') = c.id) FROM customers c ";

// The pending check in kCustomerColumns reads customerId from the top level of this text, so the
// create payload has to keep that key.
QString customerJson(const QJsonObject& o) {
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// A LIKE pattern that finds `text` anywhere, its own % and _ taken as they are.
QString containing(const QString& text) {
  QString escaped = text;
  // The backslash goes first, since doubling it later would also double the ones added for % and
  // _. Typing 5% gives the pattern %5\%%, which finds a literal 5%.
  escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
  escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
  return QLatin1Char('%') + escaped + QLatin1Char('%');
}

}  // namespace

// The where text is joined into the SQL as it stands, so typed text belongs in values, one per
// placeholder and in the same order. The limit takes the next index: three patterns use 1 to 3 and
// the limit is 4. Equal names fall back to row order.
QList<CustomerView> CustomerArea::read(const std::string& where, const QList<QString>& values, int limit) const {
  SQLite::Statement q(store_.db(), kCustomerColumns + where + " ORDER BY c.name, c.rowid LIMIT ?");
  int i = 0;
  for (const QString& v : values) sql::bind(q, ++i, v);
  q.bind(++i, limit);
  QList<CustomerView> out;
  while (q.executeStep()) {
    const std::optional<QString> memberId = sql::optText(q.getColumn(4));
    out.append(CustomerView({.customerId = sql::text(q.getColumn(0)),
                             .name = sql::text(q.getColumn(1)),
                             .phone = sql::optText(q.getColumn(2)),
                             .altContact = sql::optText(q.getColumn(3)),
                             .memberId = memberId,
                             .pending = q.getColumn(5).getInt() != 0,
                             .member = memberId.has_value()}));
  }
  return out;
}

std::optional<CustomerView> CustomerArea::find(const QString& customerId) const {
  const QList<CustomerView> found = read("WHERE c.id = ?", {customerId}, 1);
  if (found.isEmpty()) return std::nullopt;
  return found.first();
}

std::optional<CustomerView> CustomerArea::forMember(const QString& memberId) const {
  SQLite::Statement q(store_.db(), "SELECT customer_id FROM loyalty_members WHERE id = ?");
  sql::bind(q, 1, memberId);
  if (!q.executeStep()) throw KavroError::validation(QStringLiteral("member_id"), QStringLiteral("names no member"));
  const std::optional<QString> customerId = sql::optText(q.getColumn(0));
  // Ends this SELECT before find() runs its own. A null customer_id means a member without a
  // customer, unlike a missing row, which has thrown above.
  q.reset();
  if (!customerId) return std::nullopt;
  return find(*customerId);
}

QList<CustomerView> CustomerArea::search(const QString& query) const {
  const QString typed = query.trimmed();
  // With no WHERE clause the list still stops at kSearchLimit, so it holds at most the first 50
  // customers by name.
  if (typed.isEmpty()) return read("", {}, kSearchLimit);
  // LIKE ignores the case of ASCII letters only; lower() on both sides covers the rest SQLite knows.
  const QString pattern = containing(typed.toLower());
  return read("WHERE lower(c.name) LIKE ? ESCAPE '\\' OR c.phone LIKE ? ESCAPE '\\' OR c.alt_contact LIKE ? "
              "ESCAPE '\\'",
              {pattern, pattern, pattern}, kSearchLimit);
}

CustomerView CustomerArea::create(const QString& name, const std::optional<QString>& phone, const Send& send) {
  if (name.trimmed().isEmpty()) throw KavroError::validation(QStringLiteral("name"), QStringLiteral("is required"));
  std::optional<QString> number;
  // A blank phone is stored as null rather than as empty text. The name is only checked for blanks
  // and is stored untrimmed.
  if (phone && !phone->trimmed().isEmpty()) number = phone->trimmed();
  const QString id = QStringLiteral("cus-") + QUuid::createUuid().toString(QUuid::Id128).left(16);
  const QString at = SimClock::now().toString(Qt::ISODateWithMs);
  store_.write({QStringLiteral("customers")}, [&](SQLite::Database& db) {
    SQLite::Statement q(db, "INSERT INTO customers (id, name, phone, created_at) VALUES (?, ?, ?, ?)");
    sql::bind(q, 1, id);
    sql::bind(q, 2, name);
    sql::bind(q, 3, number);
    sql::bind(q, 4, at);
    q.exec();
    // Runs after the insert and inside the same write, so a failed insert sends nothing.
    send(outbox_kind::kCreateCustomer, customerJson(QJsonObject{{"customerId", id}}));
  });
  // Read back so that the pending flag and member come from the same query as any later lookup.
  return *find(id);
}

// No id passes, which lets the attach methods unlink; an id that matches no row throws before the
// caller writes.
void CustomerArea::requireCustomer(const std::optional<QString>& customerId) const {
  if (customerId && !find(*customerId))
    throw KavroError::validation(QStringLiteral("customer_id"), QStringLiteral("names no customer"));
}

QList<CustomerAddressView> CustomerArea::addresses(const QString& customerId) const {
  // Without this an unknown id would look like a customer with no addresses, since both give an
  // empty list.
  requireCustomer(customerId);
  SQLite::Statement q(store_.db(),
                      "SELECT id, label, line, note, uses FROM customer_addresses WHERE customer_id = ? "
                      "ORDER BY uses DESC, rowid");
  sql::bind(q, 1, customerId);
  QList<CustomerAddressView> out;
  while (q.executeStep())
    out.append(CustomerAddressView({.auxRef = sql::text(q.getColumn(0)),
                                    .label = sql::optText(q.getColumn(1)),
                                    .line = sql::text(q.getColumn(2)),
                                    .note = sql::optText(q.getColumn(3)),
                                    .uses = q.getColumn(4).getInt()}));
  return out;
}

std::optional<CustomerView> CustomerArea::ofOrder(const QString& orderId) const {
  SQLite::Statement q(store_.db(), "SELECT customer_id FROM orders WHERE id = ?");
  sql::bind(q, 1, orderId);
  if (!q.executeStep()) throw KavroError::validation(QStringLiteral("order_id"), QStringLiteral("names no order"));
  const std::optional<QString> customerId = sql::optText(q.getColumn(0));
  q.reset();
  if (!customerId) return std::nullopt;
  return find(*customerId);
}

void CustomerArea::attachToOrder(const QString& orderId, const std::optional<QString>& customerId, const Send& send) {
  requireCustomer(customerId);
  store_.write({QStringLiteral("orders")}, [&](SQLite::Database& db) {
    SQLite::Statement q(db, "UPDATE orders SET customer_id = ? WHERE id = ?");
    sql::bind(q, 1, customerId);
    sql::bind(q, 2, orderId);
    // exec() returns the number of rows changed, so 0 means no such order, and throwing here keeps
    // the payload from being sent.
    if (q.exec() != 1) throw KavroError::validation(QStringLiteral("order_id"), QStringLiteral("names no order"));
    QJsonObject sent{{"orderId", orderId}};
    // Unlinking sends customerId as an explicit JSON null, so the key is present either way.
    sent.insert(QStringLiteral("customerId"), customerId ? QJsonValue(*customerId) : QJsonValue());
    send(outbox_kind::kAttachCustomer, customerJson(sent));
  });
}

void CustomerArea::attachToTicket(const QString& ticketId, const std::optional<QString>& customerId) {
  requireCustomer(customerId);
  store_.write({QStringLiteral("tickets")}, [&](SQLite::Database& db) {
    // A closed ticket matches no row, so it fails with the same error as an unknown id.
    SQLite::Statement q(db, "UPDATE tickets SET customer_id = ? WHERE id = ? AND closed_at IS NULL");
    sql::bind(q, 1, customerId);
    sql::bind(q, 2, ticketId);
    if (q.exec() != 1) throw KavroError::validation(QStringLiteral("ticket_id"), QStringLiteral("names no open bill"));
  });
}

}  // namespace simcore
