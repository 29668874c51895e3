#include "simcore/branch_area.h"

#include "simcore/pin_throttle.h"
#include "simcore/sim_clock.h"
#include "simcore/store.h"

namespace simcore {

namespace {

QByteArray blobOf(const SQLite::Column& column) {
  return QByteArray(static_cast<const char*>(column.getBlob()), column.getBytes());
}

SecretHash secretOf(const SQLite::Column& form, const SQLite::Column& salt, const SQLite::Column& hash) {
  SecretHash secret{SecretForm::pbkdf2, blobOf(salt), blobOf(hash)};
  // A form this build does not know is kept as the older one, which matches nothing.
  if (!Secrets::formNamed(sql::text(form), &secret.form)) secret.form = SecretForm::pbkdf2;
  return secret;
}

constexpr const char* kStaffColumns =
    "SELECT id, display_name, role, email, pin_form, pin_salt, pin_hash, password_form, password_salt, "
    "password_hash FROM staff ";

StaffMember memberOf(SQLite::Statement& q) {
  StaffMember m;
  m.id = sql::text(q.getColumn(0));
  m.displayName = sql::text(q.getColumn(1));
  m.role = sql::text(q.getColumn(2));
  m.email = sql::optText(q.getColumn(3)).value_or(QString());
  m.pin = secretOf(q.getColumn(4), q.getColumn(5), q.getColumn(6));
  if (!q.getColumn(7).isNull() && !q.getColumn(9).isNull())
    m.password = secretOf(q.getColumn(7), q.getColumn(8), q.getColumn(9));
  return m;
}

// What work set aside is given, told apart from other inputs: each part with its length before it.
QByteArray inputsOf(const QList<QByteArray>& parts) {
  QByteArray out;
  for (const QByteArray& part : parts) out += QByteArray::number(part.size()) + ':' + part;
  return out;
}

QByteArray costText(const SecretCost& cost) {
  return QByteArray::number(cost.passes) + ',' + QByteArray::number(qulonglong(cost.memoryKiB));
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
  SQLite::Statement q(store_.db(), std::string(kStaffColumns) + "WHERE active = 1 ORDER BY rowid");
  while (q.executeStep()) out << memberOf(q);
  return out;
}

PinIndexSetting BranchArea::pinIndex() const {
  SQLite::Statement q(store_.db(), "SELECT salt, passes, memory_kib FROM pin_index WHERE id = 1");
  PinIndexSetting setting;
  if (!q.executeStep()) return setting;
  setting.salt = blobOf(q.getColumn(0));
  setting.cost.passes = quint64(q.getColumn(1).getInt64());
  setting.cost.memoryKiB = std::size_t(q.getColumn(2).getInt64());
  return setting;
}

PinOwners BranchArea::ownersOfPin(const QString& pin) {
  const PinIndexSetting index = pinIndex();
  // `pin`'s key under `salt` (the index's cost), and the people whose key under that salt it is.
  const auto keyedUnder = [&](const QByteArray& salt, QList<StaffMember>& people) {
    const PinIndexSetting under{salt, index.cost};
    QByteArray key = setAside<QByteArray>(inputsOf({"pin key", pin.toUtf8(), salt, costText(index.cost)}),
                                          [pin, under] { return Secrets::pinKey(pin, under); });
    // A key in the index has no salt beside it; one made under a salt before keeps that salt.
    const bool current = salt == index.salt;
    SQLite::Statement q(store_.db(), std::string(kStaffColumns) + "WHERE active = 1 AND pin_form = 'key' AND pin_hash = ? AND " +
                                         (current ? "length(pin_salt) = 0" : "pin_salt = ?"));
    q.bind(1, key.constData(), int(key.size()));
    if (!current) q.bind(2, salt.constData(), int(salt.size()));
    while (q.executeStep()) people << memberOf(q);
    return key;
  };
  PinOwners owners;
  owners.key = keyedUnder(index.salt, owners.people);
  if (!owners.people.isEmpty()) return owners;

  // Outside the index: keys made under the salt the device had before its own (until their owner's next
  // sign-in), then the older forms; every one of them, so that two who share the PIN are both found.
  {
    QList<QByteArray> earlier;
    SQLite::Statement q(store_.db(),
                        "SELECT DISTINCT pin_salt FROM staff WHERE active = 1 AND pin_form = 'key' AND length(pin_salt) > 0");
    while (q.executeStep()) earlier << blobOf(q.getColumn(0));
    for (const QByteArray& salt : earlier) keyedUnder(salt, owners.people);
  }

  QList<StaffMember> older;
  for (const StaffMember& member : staff())
    if (member.pin.form != SecretForm::pinKey) older << member;
  if (older.isEmpty()) return owners;
  // Every one of them, without an early exit: two who share the PIN are both found.
  QList<QByteArray> inputs{"older pins", pin.toUtf8()};
  QList<SecretHash> verifiers;
  for (const StaffMember& member : older) {
    inputs << member.id.toUtf8() << Secrets::formName(member.pin.form).toUtf8() << member.pin.salt << member.pin.hash;
    verifiers << member.pin;
  }
  const QList<bool> right = setAside<QList<bool>>(inputsOf(inputs), [pin, verifiers] {
    QList<bool> out;
    for (const SecretHash& verifier : verifiers) out << Secrets::matches(verifier, pin);
    return out;
  });
  for (qsizetype i = 0; i < older.size() && i < right.size(); ++i)
    if (right[i]) owners.people << older[i];
  return owners;
}

void BranchArea::renewPin(const StaffMember& member, const QByteArray& key) {
  // People enter the index only here, once their PIN was found to be theirs alone among everyone
  // outside it (or when a new branch is seeded, with everyone in it, or when the device takes a salt of
  // its own, which takes everyone out of it at once); the index is unique and nobody leaves it
  // otherwise. So nobody in it shares a PIN with anybody outside it, and a PIN found in the index needs
  // no check of the others.
  if ((member.pin.form == SecretForm::pinKey && member.pin.salt.isEmpty()) || key.isEmpty()) return;
  try {
    store_.write({}, [&](SQLite::Database& db) {
      SQLite::Statement q(db, "UPDATE staff SET pin_form = 'key', pin_salt = ?, pin_hash = ? WHERE id = ?");
      q.bind(1, "", 0);
      q.bind(2, key.constData(), int(key.size()));
      sql::bind(q, 3, member.id);
      q.exec();
    });
    store_.clearLog();
  } catch (const std::exception& e) {
    qWarning("simcore: the PIN of %s could not be renewed: %s", qPrintable(member.id), e.what());
  }
}

PinCheck BranchArea::checkPin(const QString& pin, PinThrottle& throttle) {
  // A count that waited for room is written before this attempt is judged, right PIN or wrong alike.
  store_.writeRetries();
  PinCheck check;
  const qint64 now = SimClock::nowMs();
  if ((check.waitSeconds = throttle.waitSeconds(now)) > 0) {
    check.outcome = PinCheck::Outcome::throttled;
    return check;
  }
  const PinOwners owners = ownersOfPin(pin);
  if (owners.people.size() > 1) {
    check.outcome = PinCheck::Outcome::shared;
    return check;
  }
  if (owners.people.isEmpty()) {
    check.waitSeconds = throttle.recordFailure(now);
    check.outcome = check.waitSeconds > 0 ? PinCheck::Outcome::throttled : PinCheck::Outcome::wrong;
    return check;
  }
  throttle.recordSuccess();
  renewPin(owners.people.first(), owners.key);
  check.outcome = PinCheck::Outcome::person;
  check.person = owners.people.first();
  return check;
}

PasswordProof BranchArea::provePassword(const StaffMember& member, const QString& password) {
  if (!member.password) return {};
  const SecretHash stored = *member.password;
  const QByteArray inputs = inputsOf({"password", member.id.toUtf8(), Secrets::formName(stored.form).toUtf8(), stored.salt,
                                      stored.hash, password.toUtf8(), costText(Secrets::cost())});
  return setAside<PasswordProof>(inputs, [stored, password] {
    PasswordProof proof;
    proof.right = Secrets::matches(stored, password);
    if (proof.right && Secrets::isOutdated(stored)) proof.renewed = Secrets::derive(password);
    return proof;
  });
}

void BranchArea::renewPassword(const StaffMember& member, const PasswordProof& proof) {
  if (!proof.right || !proof.renewed) return;
  try {
    store_.write({}, [&](SQLite::Database& db) {
      SQLite::Statement q(db,
                          "UPDATE staff SET password_form = ?, password_salt = ?, password_hash = ? WHERE id = ?");
      sql::bind(q, 1, Secrets::formName(proof.renewed->form));
      q.bind(2, proof.renewed->salt.constData(), int(proof.renewed->salt.size()));
      q.bind(3, proof.renewed->hash.constData(), int(proof.renewed->hash.size()));
      sql::bind(q, 4, member.id);
      q.exec();
    });
    store_.clearLog();
  } catch (const std::exception& e) {
    qWarning("simcore: the password of %s could not be renewed: %s", qPrintable(member.id), e.what());
  }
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

}  // namespace simcore
