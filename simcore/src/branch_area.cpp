#include "simcore/branch_area.h"

#include "simcore/store.h"

namespace simcore {

namespace {

SecretHash secretOf(const SQLite::Column& salt, const SQLite::Column& hash) {
  return {QByteArray(static_cast<const char*>(salt.getBlob()), salt.getBytes()),
          QByteArray(static_cast<const char*>(hash.getBlob()), hash.getBytes())};
}

}  // namespace

BranchInfo BranchArea::info() const {
  SQLite::Statement q(store_.db(),
                      "SELECT id, name, currency, tax_rate, tax_inclusive, require_table_for_orders, "
                      "kitchen_routing_mode, utc_offset_minutes, service_charge_rate FROM branch LIMIT 1");
  BranchInfo b;
  if (!q.executeStep()) return b;
  b.id = sql::text(q.getColumn(0));
  b.name = sql::text(q.getColumn(1));
  b.currency = sql::text(q.getColumn(2));
  b.taxRate = q.getColumn(3).getDouble();
  b.taxInclusive = q.getColumn(4).getInt() != 0;
  b.requireTableForOrders = q.getColumn(5).getInt() != 0;
  b.kitchenRoutingMode = sql::optText(q.getColumn(6)).value_or(QString());
  b.utcOffsetMinutes = q.getColumn(7).getInt();
  b.serviceChargeRate = q.getColumn(8).getDouble();
  return b;
}

QList<StaffMember> BranchArea::staff() const {
  QList<StaffMember> out;
  SQLite::Statement q(
      store_.db(),
      "SELECT id, display_name, role, email, pin_salt, pin_hash, password_salt, password_hash "
      "FROM staff WHERE active = 1 ORDER BY rowid");
  while (q.executeStep()) {
    StaffMember m;
    m.id = sql::text(q.getColumn(0));
    m.displayName = sql::text(q.getColumn(1));
    m.role = sql::text(q.getColumn(2));
    m.email = sql::optText(q.getColumn(3)).value_or(QString());
    m.pin = secretOf(q.getColumn(4), q.getColumn(5));
    if (!q.getColumn(6).isNull() && !q.getColumn(7).isNull())
      m.password = secretOf(q.getColumn(6), q.getColumn(7));
    out << m;
  }
  return out;
}

RolePermissions BranchArea::permissionsOf(const QString& role) const {
  RolePermissions p;
  SQLite::Statement q(store_.db(), "SELECT key, grant_kind FROM role_permissions WHERE role = ?");
  sql::bind(q, 1, role);
  while (q.executeStep()) {
    const QString key = sql::text(q.getColumn(0));
    (q.getColumn(1).getString() == "can" ? p.can : p.askManager).insert(key);
  }
  return p;
}

void BranchArea::renewSecret(const StaffMember& member, SecretKind kind, const QString& secret) {
  const SecretHash* stored = kind == SecretKind::pin ? &member.pin : member.password ? &*member.password : nullptr;
  if (stored == nullptr || !Secrets::isOutdated(*stored)) return;
  try {
    const SecretHash made = Secrets::derive(secret);
    store_.write({}, [&](SQLite::Database& db) {
      SQLite::Statement q(db, kind == SecretKind::pin
                                  ? "UPDATE staff SET pin_salt = ?, pin_hash = ? WHERE id = ?"
                                  : "UPDATE staff SET password_salt = ?, password_hash = ? WHERE id = ?");
      // The current form keeps its salt inside the verifier: the salt column is an empty blob.
      q.bind(1, made.salt.constData(), int(made.salt.size()));
      q.bind(2, made.hash.constData(), int(made.hash.size()));
      sql::bind(q, 3, member.id);
      q.exec();
    });
  } catch (const std::exception& e) {
    qWarning("simcore: the verifier of %s could not be renewed: %s", qPrintable(member.id), e.what());
  }
}

}  // namespace simcore
