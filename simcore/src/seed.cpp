// Fills a new database from the demo branch in simcore/data (compiled in as resources). Each function
// fills the tables its migration created; ids in the files tie the rows together, so a file that
// names something that does not exist fails on its foreign key instead of seeding half a branch.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <stdexcept>

#include "migrations.h"
#include "core_bridge/generated/api/catalog.h"
#include "owner_only.h"
#include "keys.h"
#include "core_bridge/generated/api/floor.h"
#include "simcore/demo_data.h"
#include "simcore/secrets.h"
#include "simcore/sim_clock.h"
#include "simcore/store.h"

namespace simcore::seed {

namespace {

QJsonObject readJson(const char* name) {
  QFile file(QStringLiteral(":/simcore/data/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(std::string("simcore data missing: ") + name);
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject())
    throw std::runtime_error(std::string("simcore data does not parse: ") + name);
  return doc.object();
}

QString str(const QJsonObject& o, const char* key) {
  return o.value(QLatin1String(key)).toString();
}

std::optional<QString> optStr(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (!v.isString()) return std::nullopt;
  return v.toString();
}

std::optional<qint64> optInt(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (!v.isDouble()) return std::nullopt;
  return v.toInteger();
}

qint64 integer(const QJsonObject& o, const char* key, qint64 fallback = 0) {
  return o.value(QLatin1String(key)).toInteger(fallback);
}

bool flag(const QJsonObject& o, const char* key, bool fallback = false) {
  return o.value(QLatin1String(key)).toBool(fallback);
}

QJsonArray array(const QJsonObject& o, const char* key) {
  return o.value(QLatin1String(key)).toArray();
}

// A demo item's picture (or a step's animation) copied from the resources into the media folder
// beside the database; its path there, relative to the database's folder, or none (an in-memory
// database, or a copy that failed: the item is then shown without a picture).
std::optional<QString> mediaPicture(SQLite::Database& db, const std::optional<QString>& name) {
  if (!name) return std::nullopt;
  const QString dbPath = QString::fromStdString(db.getFilename());
  if (dbPath.isEmpty()) return std::nullopt;
  const QString file = QFileInfo(*name).fileName();
  const QDir folder = QFileInfo(dbPath).dir();
  const QString relative = QStringLiteral("media/") + file;
  if (!ownerOnly::folder(folder.filePath(QStringLiteral("media")))) {
    qWarning("simcore: no media folder beside %s", qPrintable(dbPath));
    return std::nullopt;
  }
  const QString target = folder.filePath(relative);
  if (!QFileInfo::exists(target) && !QFile::copy(QStringLiteral(":/simcore/media/") + file, target)) {
    qWarning("simcore: the picture %s could not be copied", qPrintable(file));
    return std::nullopt;
  }
  QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return relative;
}

// Binds the values in order and runs the statement once.
class Insert {
 public:
  Insert(SQLite::Database& db, const char* sql) : q_(db, sql) {}
  template <typename... V>
  void operator()(const V&... values) {
    q_.reset();
    q_.clearBindings();
    int i = 0;
    (bindOne(++i, values), ...);
    q_.exec();
  }

 private:
  void bindOne(int i, const QString& v) { sql::bind(q_, i, v); }
  void bindOne(int i, const std::optional<QString>& v) { sql::bind(q_, i, v); }
  void bindOne(int i, const std::optional<qint64>& v) { sql::bind(q_, i, v); }
  void bindOne(int i, const QByteArray& v) { q_.bind(i, v.constData(), int(v.size())); }
  void bindOne(int i, const std::optional<QByteArray>& v) {
    if (v)
      bindOne(i, *v);
    else
      q_.bind(i);
  }
  void bindOne(int i, qint64 v) { q_.bind(i, static_cast<int64_t>(v)); }
  void bindOne(int i, int v) { q_.bind(i, v); }
  void bindOne(int i, bool v) { q_.bind(i, v ? 1 : 0); }
  void bindOne(int i, double v) { q_.bind(i, v); }
  void bindOne(int i, const std::optional<double>& v) {
    if (v)
      q_.bind(i, *v);
    else
      q_.bind(i);
  }

  SQLite::Statement q_;
};

// The branch's PIN index a new database starts with: a salt of its own at the demo data's cost, or at the
// set cost when tests seed from PINs of their own.
PinIndexSetting newPinIndex() {
  PinIndexSetting index = DemoData::get().pinIndex;
  index.salt = Secrets::newPinSalt();
  if (!Secrets::demoSeedSecrets().pins.isEmpty()) index.cost = Secrets::cost();
  return index;
}

// The PINs the seed gave the staff, by staff id: the tests' own, else the demo data's.
QHash<QString, QString> seededPins() {
  QHash<QString, QString> pins = Secrets::demoSeedSecrets().pins;
  return pins.isEmpty() ? DemoData::get().demoPins : pins;
}

QByteArray blobOf(SQLite::Statement& q, int column) {
  return QByteArray(static_cast<const char*>(q.getColumn(column).getBlob()), q.getColumn(column).getBytes());
}

PinIndexSetting pinIndexOf(SQLite::Database& db) {
  SQLite::Statement q(db, "SELECT salt, passes, memory_kib FROM pin_index WHERE id = 1");
  PinIndexSetting index;
  if (!q.executeStep()) return index;
  index.salt = blobOf(q, 0);
  index.cost = {.passes = quint64(q.getColumn(1).getInt64()), .memoryKiB = std::size_t(q.getColumn(2).getInt64())};
  return index;
}

// Whether `pin` is the PIN whose key `stored` is, under the salt it was made under.
bool seededPinHolds(const SecretHash& stored, const QString& pin, const PinIndexSetting& keyedUnder) {
  return stored.form == SecretForm::pinKey && !stored.hash.isEmpty() && Secrets::pinKey(pin, keyedUnder) == stored.hash;
}

// Every PIN key the seed knows the PIN of, whatever salt it is under now, made again under `index`; a key
// of another PIN (its person changed it) is left as it is, and so is an older form (made current at its
// owner's next right PIN).
void keyUnder(SQLite::Database& db, const PinIndexSetting& index, const QByteArray& before) {
  const QHash<QString, QString> pins = seededPins();
  struct Rekey {
    QString id;
    QByteArray key;
  };
  QList<Rekey> rekeyed;
  SQLite::Statement q(db, "SELECT id, pin_form, pin_salt, pin_hash FROM staff");
  while (q.executeStep()) {
    const QString id = sql::text(q.getColumn(0));
    const auto pin = pins.constFind(id);
    if (pin == pins.cend()) continue;
    SecretHash stored{SecretForm::pbkdf2, blobOf(q, 2), blobOf(q, 3)};
    if (!Secrets::formNamed(sql::text(q.getColumn(1)), &stored.form) || stored.form != SecretForm::pinKey) continue;
    const PinIndexSetting earlier{stored.salt.isEmpty() ? before : stored.salt, index.cost};
    if (seededPinHolds(stored, *pin, earlier)) rekeyed << Rekey{id, Secrets::pinKey(*pin, index)};
  }
  Insert update(db, "UPDATE staff SET pin_form = 'key', pin_salt = ?, pin_hash = ? WHERE id = ?");
  for (const Rekey& r : rekeyed) update(QByteArray(), r.key, r.id);
}

// A verifier a database before the forms' columns holds, as it is kept from now on: the older form made
// memory-hard over itself; an Argon2id string as it is; and the one thing else a PIN can be there, a
// new database's key.
SecretHash inCurrentForm(const QByteArray& salt, const QByteArray& hash, bool pin) {
  if (!salt.isEmpty()) return Secrets::overOlderForm({SecretForm::pbkdf2, salt, hash});
  if (pin && !hash.startsWith("$argon2id$")) return {SecretForm::pinKey, {}, hash};
  return {SecretForm::argon2id, {}, hash};
}

// The branches a manager may pick from and the activation codes, from the one list in branch.json.
void branchList(SQLite::Database& db, const QJsonObject& file) {
  Insert branch(db, "INSERT INTO branch_list (id, name) VALUES (?, ?)");
  for (const QJsonValue& v : array(file, "branches")) branch(str(v.toObject(), "id"), str(v.toObject(), "name"));
  Insert code(db, "INSERT INTO activation_codes (code, branch_id) VALUES (?, ?)");
  for (const QJsonValue& v : array(file, "activationCodes"))
    code(str(v.toObject(), "code"), str(v.toObject(), "branch"));
}

}  // namespace

void oneBranchList(SQLite::Database& db) {
  const QJsonObject file = readJson("branch.json");
  db.exec("DELETE FROM activation_codes");
  db.exec("DELETE FROM branch_list");
  branchList(db, file);
  // A device left unbound by the older list starts in the demo branch, as a new database does.
  const std::optional<QString> home = optStr(file.value(QLatin1String("device")).toObject(), "branchId");
  Insert(db,
         "UPDATE device SET branch_id = ?, branch_name = (SELECT name FROM branch_list WHERE id = ?) "
         "WHERE id = 1 AND branch_id IS NULL AND reconfiguring = 0")(home, home);
}

void secretForms(SQLite::Database& db) {
  const PinIndexSetting index = newPinIndex();
  Insert(db, "INSERT INTO pin_index (id, salt, passes, memory_kib) VALUES (1, ?, ?, ?)")(
      index.salt, qint64(index.cost.passes), qint64(index.cost.memoryKiB));
  struct Row {
    QString id;
    SecretHash pin;
    std::optional<SecretHash> password;
  };
  QList<Row> rows;
  SQLite::Statement q(db, "SELECT id, pin_salt, pin_hash, password_salt, password_hash FROM staff");
  const auto blob = [&q](int column) {
    return QByteArray(static_cast<const char*>(q.getColumn(column).getBlob()), q.getColumn(column).getBytes());
  };
  const QHash<QString, QString> pins = seededPins();
  while (q.executeStep()) {
    Row row{sql::text(q.getColumn(0)), inCurrentForm(blob(1), blob(2), true), std::nullopt};
    // A new database's PIN is not made yet: its key, under the index's salt, from the PIN seeded.
    if (row.pin.form == SecretForm::pinKey && row.pin.hash.isEmpty() && pins.contains(row.id))
      row.pin.hash = Secrets::pinKey(pins.value(row.id), index);
    if (!q.getColumn(4).isNull()) row.password = inCurrentForm(blob(3), blob(4), false);
    rows << row;
  }
  Insert update(db,
                "UPDATE staff SET pin_form = ?, pin_salt = ?, pin_hash = ?, password_form = ?, password_salt = ?, "
                "password_hash = ? WHERE id = ?");
  for (const Row& r : rows) {
    const auto part = [&r](QByteArray SecretHash::*field) {
      return r.password ? std::optional<QByteArray>((*r.password).*field) : std::nullopt;
    };
    update(Secrets::formName(r.pin.form), r.pin.salt, r.pin.hash,
           r.password ? std::optional<QString>(Secrets::formName(r.password->form)) : std::nullopt,
           part(&SecretHash::salt), part(&SecretHash::hash), r.id);
  }
}

void deviceIdentity(SQLite::Database& db) {
  const QString id = QStringLiteral("dv-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  Insert(db, "UPDATE device SET device_id = ? WHERE id = 1")(id);
  Insert(db,
         "UPDATE tills SET device_id = ? "
         "WHERE COALESCE(device_code, '') = (SELECT device_code FROM device WHERE id = 1)")(id);
  Insert(db, "UPDATE held_orders SET locked_by = ? WHERE locked_by = (SELECT device_code FROM device WHERE id = 1)")(id);
}

void ownPinSalt(SQLite::Database& db) {
  // A database not yet at the version that keeps it (being upgraded) gets it at that step.
  if (db.execAndGet("SELECT count(*) FROM pragma_table_info('pin_index') WHERE name = 'own'").getInt() == 0) return;
  SQLite::Statement index(db, "SELECT salt, own FROM pin_index WHERE id = 1");
  if (!index.executeStep() || index.getColumn(1).getInt() != 0) return;
  const QByteArray before = blobOf(index, 0);
  index.reset();
  PinIndexSetting own = pinIndexOf(db);
  own.salt = Secrets::newPinSalt();
  // A key keeps the salt it was made under beside it...
  Insert(db, "UPDATE staff SET pin_salt = ? WHERE pin_form = 'key' AND length(pin_salt) = 0")(before);
  // ...but the seed knows what it seeded: every such key is made again under the new salt now, not at its
  // owner's next sign-in, so none is left under a salt another device (or the program) has.
  keyUnder(db, own, before);
  Insert(db, "UPDATE pin_index SET salt = ?, own = 1 WHERE id = 1")(own.salt);
}

void seededKeysUnderOwnSalt(SQLite::Database& db) {
  SQLite::Statement index(db, "SELECT own FROM pin_index WHERE id = 1");
  if (!index.executeStep() || index.getColumn(0).getInt() == 0) return;  // made at activation
  index.reset();
  const PinIndexSetting own = pinIndexOf(db);
  // Keys still under an earlier salt (each beside its own): made again under the device's.
  keyUnder(db, own, own.salt);
}

void ownPinSaltOnceBound(SQLite::Database& db) {
  if (!db.execAndGet("SELECT branch_id FROM device WHERE id = 1").isNull()) ownPinSalt(db);
}

void tillDay(SQLite::Database& db) {
  const QJsonObject b = readJson("branch.json").value(QLatin1String("branch")).toObject();
  Insert(db, "UPDATE branch SET opening_float_minor = ?, attendance_punch = ?")(integer(b, "openingFloatMinor"),
                                                                               flag(b, "attendancePunch", true));
  // Grants added to roles.json since the database was made (the till figures among them).
  newGrants(db);
}

void newGrants(SQLite::Database& db) {
  const QJsonObject roles = readJson("roles.json").value(QLatin1String("roles")).toObject();
  Insert grant(db,
               "INSERT OR IGNORE INTO role_permissions (role, key, grant_kind) "
               "SELECT role, ?, ? FROM roles WHERE role = ?");
  for (auto it = roles.begin(); it != roles.end(); ++it) {
    const QJsonObject r = it.value().toObject();
    for (const QJsonValue& key : array(r, "can")) grant(key.toString(), QStringLiteral("can"), it.key());
    for (const QJsonValue& key : array(r, "askManager"))
      grant(key.toString(), QStringLiteral("ask_manager"), it.key());
  }
}

void foundation(SQLite::Database& db) {
  const QJsonObject file = readJson("branch.json");
  const QJsonObject b = file.value(QLatin1String("branch")).toObject();
  Insert(db,
         "INSERT INTO branch (id, name, currency, tax_rate, tax_inclusive, require_table_for_orders, "
         "kitchen_routing_mode, utc_offset_minutes) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")(
      str(b, "id"), str(b, "name"), str(b, "currency"), b.value(QLatin1String("taxRate")).toDouble(),
      flag(b, "taxInclusive", true), flag(b, "requireTableForOrders"), optStr(b, "kitchenRoutingMode"),
      integer(b, "utcOffsetMinutes"));

  const QJsonObject roles = readJson("roles.json").value(QLatin1String("roles")).toObject();
  Insert role(db, "INSERT INTO roles (role) VALUES (?)");
  Insert grant(db, "INSERT INTO role_permissions (role, key, grant_kind) VALUES (?, ?, ?)");
  for (auto it = roles.begin(); it != roles.end(); ++it) {
    role(it.key());
    const QJsonObject r = it.value().toObject();
    for (const QJsonValue& key : array(r, "can")) grant(it.key(), key.toString(), QStringLiteral("can"));
    for (const QJsonValue& key : array(r, "askManager"))
      grant(it.key(), key.toString(), QStringLiteral("ask_manager"));
  }

  // The current forms, without a salt column: a PIN's key in the branch's index, a password's Argon2id
  // string (the step that adds the forms' columns names them).
  Insert staff(db,
               "INSERT INTO staff (id, display_name, role, email, pin_salt, pin_hash, password_salt, "
               "password_hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  const Secrets::ClearSecrets clear = Secrets::demoSeedSecrets();
  for (const QJsonValue& v : array(file, "staff")) {
    const QJsonObject s = v.toObject();
    const QString id = str(s, "id");
    // Made once the database has its PIN index, under the salt it makes for itself.
    const QByteArray pinKey;
    const QJsonObject password = s.value(QLatin1String("password")).toObject();
    std::optional<QByteArray> passwordHash;
    if (clear.passwords.contains(id))
      passwordHash = Secrets::derive(clear.passwords.value(id)).hash;
    else if (!password.isEmpty())
      passwordHash = str(password, "verifier").toLatin1();
    staff(id, str(s, "displayName"), str(s, "role"), optStr(s, "email"), QByteArray(), pinKey,
          passwordHash ? std::optional<QByteArray>(QByteArray()) : std::nullopt, passwordHash);
  }

  branchList(db, file);
  // The device starts bound to the branch the data names, as a till set up in that branch.
  Insert(db,
         "INSERT INTO device (id, branch_id, branch_name) "
         "SELECT 1, ?, (SELECT name FROM branch_list WHERE id = ?)")(
      optStr(file.value(QLatin1String("device")).toObject(), "branchId"),
      optStr(file.value(QLatin1String("device")).toObject(), "branchId"));
  db.exec("INSERT INTO sync_counters (id) VALUES (1)");
}

void menu(SQLite::Database& db) {
  const QJsonObject file = readJson("menu.json");
  int order = 0;
  Insert category(db,
                  "INSERT INTO categories (id, name, alt_name, sort_order, color) VALUES (?, ?, ?, ?, ?)");
  for (const QJsonValue& v : array(file, "categories")) {
    const QJsonObject c = v.toObject();
    category(str(c, "id"), str(c, "name"), optStr(c, "altName"), ++order, optStr(c, "color"));
  }
  Insert addon(db, "INSERT INTO addons (id, name, alt_name, addon_type, price_minor) VALUES (?, ?, ?, ?, ?)");
  for (const QJsonValue& v : array(file, "addons")) {
    const QJsonObject a = v.toObject();
    addon(str(a, "id"), str(a, "name"), optStr(a, "altName"), str(a, "type"), integer(a, "priceMinor"));
  }
  Insert group(db,
               "INSERT INTO modifier_groups (id, name, alt_name, kind, addon_type, required, min_picks, "
               "max_picks, default_option_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  Insert option(db, "INSERT INTO modifier_options (group_id, addon_id, sort_order) VALUES (?, ?, ?)");
  for (const QJsonValue& v : array(file, "modifierGroups")) {
    const QJsonObject g = v.toObject();
    group(str(g, "id"), str(g, "name"), optStr(g, "altName"), str(g, "kind"), optStr(g, "addonType"),
          flag(g, "required"), integer(g, "minPicks"), optInt(g, "maxPicks"), optStr(g, "defaultOptionId"));
    int pos = 0;
    for (const QJsonValue& o : array(g, "options")) option(str(g, "id"), o.toString(), ++pos);
  }
  Insert ingredient(
      db, "INSERT INTO ingredients (id, name, default_unit, cost_minor_per_unit) VALUES (?, ?, ?, ?)");
  for (const QJsonValue& v : array(file, "ingredients")) {
    const QJsonObject i = v.toObject();
    ingredient(str(i, "id"), str(i, "name"), str(i, "unit"), optInt(i, "costMinorPerUnit"));
  }

  Insert item(
      db,
      "INSERT INTO items (id, name, alt_name, category_id, price_minor, default_milk_id, kind, sort_order, "
      "image_path) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  Insert size(db,
              "INSERT INTO item_sizes (id, item_id, label, price_minor, sort_order) VALUES (?, ?, ?, ?, ?)");
  Insert itemGroup(db, "INSERT INTO item_modifier_groups (item_id, group_id, sort_order) VALUES (?, ?, ?)");
  Insert optional(db,
                  "INSERT INTO optionals (id, item_id, name, alt_name, price_minor, sort_order) "
                  "VALUES (?, ?, ?, ?, ?, ?)");
  Insert recipe(
      db,
      "INSERT INTO recipe_lines (item_id, size_label, ingredient_id, quantity, unit, tag, sort_order) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)");
  Insert step(db, "INSERT INTO recipe_steps (item_id, step, text, animation_path) VALUES (?, ?, ?, ?)");
  Insert combo(db, "INSERT INTO combos (id, item_id, kind, price_minor) VALUES (?, ?, ?, ?)");
  Insert slot(db,
              "INSERT INTO combo_slots (id, combo_id, label, alt_label, qty, sort_order) VALUES (?, ?, ?, ?, ?, ?)");
  Insert choice(db,
                "INSERT INTO combo_choices (slot_id, item_id, size_label, upcharge_minor, is_default) "
                "VALUES (?, ?, ?, ?, ?)");
  // Combos name other items: put every item in first, then their parts.
  order = 0;
  for (const QJsonValue& v : array(file, "items")) {
    const QJsonObject i = v.toObject();
    const QString id = str(i, "id");
    item(id, str(i, "name"), optStr(i, "altName"), optStr(i, "category"), integer(i, "priceMinor"),
         optStr(i, "defaultMilk"),
         i.contains(QLatin1String("kind")) ? str(i, "kind") : QString(kavro::wireText(kavro::ItemKind::item)), ++order,
         mediaPicture(db, optStr(i, "image")));
    int pos = 0;
    for (const QJsonValue& s : array(i, "sizes")) {
      const QJsonObject so = s.toObject();
      ++pos;
      size(QStringLiteral("%1-s%2").arg(id).arg(pos), id, str(so, "label"), integer(so, "priceMinor"), pos);
    }
    pos = 0;
    for (const QJsonValue& g : array(i, "groups")) itemGroup(id, g.toString(), ++pos);
    pos = 0;
    for (const QJsonValue& o : array(i, "optionals")) {
      const QJsonObject oo = o.toObject();
      ++pos;
      optional(QStringLiteral("%1-o%2").arg(id).arg(pos), id, str(oo, "name"), optStr(oo, "altName"),
               integer(oo, "priceMinor"), pos);
    }
    pos = 0;
    for (const QJsonValue& r : array(i, "recipe")) {
      const QJsonObject ro = r.toObject();
      recipe(id, optStr(ro, "size"), str(ro, "ingredient"), ro.value(QLatin1String("quantity")).toDouble(),
             str(ro, "unit"), optStr(ro, "tag"), ++pos);
    }
    pos = 0;
    // A step is its text, or an object with the text and the animation copied into the media folder.
    for (const QJsonValue& s : array(i, "steps")) {
      const QJsonObject so = s.toObject();
      if (s.isString()) {
        step(id, ++pos, s.toString(), std::optional<QString>());
      } else {
        step(id, ++pos, str(so, "text"), mediaPicture(db, optStr(so, "animation")));
      }
    }
  }
  for (const QJsonValue& v : array(file, "items")) {
    const QJsonObject i = v.toObject();
    const QJsonObject c = i.value(QLatin1String("combo")).toObject();
    if (c.isEmpty()) continue;
    const QString comboId = QStringLiteral("cb-") + str(i, "id");
    combo(comboId, str(i, "id"), str(c, "kind"), integer(c, "priceMinor"));
    int pos = 0;
    for (const QJsonValue& s : array(c, "slots")) {
      const QJsonObject so = s.toObject();
      const QString slotId = QStringLiteral("%1-%2").arg(comboId).arg(++pos);
      slot(slotId, comboId, str(so, "label"), optStr(so, "altLabel"), integer(so, "picks", 1), pos);
      for (const QJsonValue& ch : array(so, "choices")) {
        const QJsonObject co = ch.toObject();
        choice(slotId, str(co, "item"), optStr(co, "size"), integer(co, "upchargeMinor"),
               flag(co, "default"));
      }
    }
  }

  Insert deal(db,
              "INSERT INTO deals (id, name, alt_name, kind, buy_count, price_minor, percent, amount_minor) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  Insert dealItem(db, "INSERT INTO deal_items (deal_id, item_id) VALUES (?, ?)");
  for (const QJsonValue& v : array(file, "deals")) {
    const QJsonObject d = v.toObject();
    const QJsonValue percent = d.value(QLatin1String("percent"));
    deal(str(d, "id"), str(d, "name"), optStr(d, "altName"), str(d, "kind"), integer(d, "buyCount", 1),
         optInt(d, "priceMinor"),
         percent.isDouble() ? std::optional<double>(percent.toDouble()) : std::nullopt,
         optInt(d, "amountMinor"));
    for (const QJsonValue& it : array(d, "items")) dealItem(str(d, "id"), it.toString());
  }

  Insert method(
      db,
      "INSERT INTO payment_methods (id, name, is_cash, icon, color, sort_order) VALUES (?, ?, ?, ?, ?, ?)");
  order = 0;
  for (const QJsonValue& v : array(file, "paymentMethods")) {
    const QJsonObject m = v.toObject();
    method(str(m, "id"), str(m, "name"), flag(m, "isCash"), str(m, "icon"), str(m, "color"), ++order);
  }
  Insert discount(db, "INSERT INTO discounts (id, name, kind, value) VALUES (?, ?, ?, ?)");
  for (const QJsonValue& v : array(file, "discounts")) {
    const QJsonObject d = v.toObject();
    discount(str(d, "id"), str(d, "name"), str(d, "kind"), d.value(QLatin1String("value")).toDouble());
  }
}

void service(SQLite::Database& db) {
  const QJsonObject floor = readJson("floor.json");
  Insert section(db, "INSERT INTO sections (id, name, sort_order, width, height) VALUES (?, ?, ?, ?, ?)");
  int order = 0;
  for (const QJsonValue& v : array(floor, "sections")) {
    const QJsonObject s = v.toObject();
    section(str(s, "id"), str(s, "name"), ++order, integer(s, "width"), integer(s, "height"));
  }
  Insert table(
      db,
      "INSERT INTO floor_tables (id, section_id, label, seats, shape, x, y, width, height, rotation) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  for (const QJsonValue& v : array(floor, "tables")) {
    const QJsonObject t = v.toObject();
    auto real = [&](const char* key) { return t.value(QLatin1String(key)).toDouble(); };
    table(str(t, "id"), optStr(t, "section"), str(t, "label"), integer(t, "seats"), str(t, "shape"),
          real("x"), real("y"), real("width"), real("height"), real("rotation"));
  }
  Insert station(db,
                 "INSERT INTO kitchen_stations (id, name, is_default, printer_host, printer_port, printer_label) "
                 "VALUES (?, ?, ?, ?, ?, ?)");
  Insert routed(db, "UPDATE items SET station_id = ? WHERE id = ?");
  for (const QJsonValue& v : array(floor, "kitchenStations")) {
    const QJsonObject s = v.toObject();
    // A station may have its own printer on the network; its items' chits go there.
    station(str(s, "id"), str(s, "name"), flag(s, "isDefault"), optStr(s, "printerHost"),
            s.contains(QLatin1String("printerPort")) ? std::optional<qint64>(integer(s, "printerPort")) : std::nullopt,
            optStr(s, "printerLabel"));
    for (const QJsonValue& item : array(s, "items")) routed(str(s, "id"), item.toString());
  }
  const QJsonObject d = floor.value(QLatin1String("deliverySettings")).toObject();
  Insert(db,
         "INSERT INTO delivery_settings (id, in_mall_enabled, in_mall_mode, in_mall_prep_minutes, "
         "outside_enabled, outside_mode, outside_prep_minutes) VALUES (1, ?, ?, ?, ?, ?, ?)")(
      flag(d, "inMallEnabled"), str(d, "inMallMode"), integer(d, "inMallPrepMinutes"),
      flag(d, "outsideEnabled"), str(d, "outsideMode"), integer(d, "outsidePrepMinutes"));
  Insert reason(db, "INSERT INTO waste_reasons (code, label) VALUES (?, ?)");
  for (const QJsonValue& v : array(floor, "wasteReasons"))
    reason(str(v.toObject(), "code"), str(v.toObject(), "label"));

  const QJsonObject people = readJson("customers.json");
  Insert customer(db,
                  "INSERT INTO customers (id, name, phone, alt_contact, created_at, pending) VALUES (?, ?, ?, ?, ?, ?)");
  Insert address(
      db, "INSERT INTO customer_addresses (id, customer_id, label, line, note, uses) VALUES (?, ?, ?, ?, ?, ?)");
  for (const QJsonValue& v : array(people, "customers")) {
    const QJsonObject c = v.toObject();
    customer(str(c, "id"), str(c, "name"), optStr(c, "phone"), optStr(c, "altContact"), str(c, "createdAt"),
             flag(c, "pending"));
    int pos = 0;
    for (const QJsonValue& a : array(c, "addresses")) {
      const QJsonObject ao = a.toObject();
      address(QStringLiteral("%1-a%2").arg(str(c, "id")).arg(++pos), str(c, "id"), optStr(ao, "label"),
              str(ao, "line"), optStr(ao, "note"), integer(ao, "uses"));
    }
  }
  const QJsonObject loyalty = people.value(QLatin1String("loyalty")).toObject();
  Insert(db, "INSERT INTO loyalty_programme (id, enabled, name, unit_kind, goal) VALUES (1, ?, ?, ?, ?)")(
      flag(loyalty, "enabled"), str(loyalty, "name"), str(loyalty, "unitKind"), integer(loyalty, "goal"));
  Insert member(db,
                "INSERT INTO loyalty_members (id, customer_id, name, card_code, phone, balance) "
                "VALUES (?, ?, ?, ?, ?, ?)");
  for (const QJsonValue& v : array(loyalty, "members")) {
    const QJsonObject m = v.toObject();
    member(str(m, "id"), optStr(m, "customer"), str(m, "name"), optStr(m, "cardCode"), optStr(m, "phone"),
           integer(m, "balance"));
  }
  Insert reward(db, "INSERT INTO loyalty_rewards (id, name, cost_units, item_id) VALUES (?, ?, ?, ?)");
  for (const QJsonValue& v : array(loyalty, "rewards")) {
    const QJsonObject r = v.toObject();
    reward(str(r, "id"), str(r, "name"), integer(r, "costUnits"), optStr(r, "item"));
  }
}

void onlineTender(SQLite::Database& db) {
  // A database seeded before the method existed gets it at the end of its list.
  Insert add(db,
             "INSERT OR IGNORE INTO payment_methods (id, name, is_cash, icon, color, sort_order) "
             "VALUES (?, ?, 0, ?, ?, (SELECT COALESCE(MAX(sort_order), 0) + 1 FROM payment_methods))");
  Insert mark(db, "UPDATE payment_methods SET online = 1, is_cash = 0 WHERE id = ?");
  for (const QJsonValue& v : array(readJson("menu.json"), "paymentMethods")) {
    const QJsonObject m = v.toObject();
    if (!flag(m, "online")) continue;
    add(str(m, "id"), str(m, "name"), str(m, "icon"), str(m, "color"));
    mark(str(m, "id"));
  }
}

void staffPool(SQLite::Database& db) {
  // The grants of the key this step brings, for databases whose roles were seeded before it.
  const QString key = permission::kOrdersHeldDiscard;
  const QJsonObject roles = readJson("roles.json").value(QLatin1String("roles")).toObject();
  Insert grant(db, "INSERT OR IGNORE INTO role_permissions (role, key, grant_kind) SELECT role, ?, ? FROM roles WHERE role = ?");
  for (auto it = roles.begin(); it != roles.end(); ++it) {
    const QJsonObject r = it.value().toObject();
    if (array(r, "can").contains(QJsonValue(key))) grant(key, QStringLiteral("can"), it.key());
    if (array(r, "askManager").contains(QJsonValue(key))) grant(key, QStringLiteral("ask_manager"), it.key());
  }

  const QJsonObject pool = readJson("menu.json").value(QLatin1String("staffPool")).toObject();
  Insert(db, "INSERT INTO staff_pool (id, enabled, daily_drinks, note_required) VALUES (1, ?, ?, ?)")(
      flag(pool, "enabled"), integer(pool, "dailyDrinks"), flag(pool, "noteRequired"));
  Insert item(db, "INSERT INTO staff_pool_items (item_id) VALUES (?)");
  for (const QJsonValue& id : array(pool, "items")) item(id.toString());
}

namespace {

// The demo bookings around `now`: one given "inMinutes" starts that long after it (before it when
// negative), so one is due, one comes later and one is seated; those given a clock time "at" keep it
// today while the first of them is still to come, else all move later together so that the first
// starts an hour after now. So they fall later the same day whenever the demo starts, not the next.
struct DemoBooking {
  QJsonObject data;
  QDateTime start;
  qint64 minutes = 90;
  QString status;
};
QList<DemoBooking> demoBookings(const QJsonObject& floor, const QDateTime& now, int offsetMinutes) {
  const QDateTime localNow = now.toOffsetFromUtc(offsetMinutes * 60);
  QList<DemoBooking> list;
  std::optional<QDateTime> firstAt;
  for (const QJsonValue& v : array(floor, "bookings")) {
    const QJsonObject b = v.toObject();
    DemoBooking booking{b, {}, integer(b, "minutes", 90),
                        b.contains(QLatin1String("status")) ? str(b, "status") : QStringLiteral("confirmed")};
    if (b.contains(QLatin1String("inMinutes"))) {
      booking.start = now.addSecs(60 * integer(b, "inMinutes"));
    } else {
      const QTime at = QTime::fromString(str(b, "at"), QStringLiteral("HH:mm"));
      booking.start = QDateTime(localNow.date(), at, Qt::OffsetFromUTC, offsetMinutes * 60).toUTC();
      if (!firstAt || booking.start < *firstAt) firstAt = booking.start;
    }
    list << booking;
  }
  if (firstAt && *firstAt <= now) {
    // Whole five minutes, as a booking is made.
    const qint64 late = firstAt->secsTo(now.addSecs(3600));
    const qint64 shift = (late + 299) / 300 * 300;
    for (DemoBooking& b : list)
      if (!b.data.contains(QLatin1String("inMinutes"))) b.start = b.start.addSecs(shift);
  }
  return list;
}

int branchOffsetMinutes(SQLite::Database& db) {
  SQLite::Statement offset(db, "SELECT utc_offset_minutes FROM branch LIMIT 1");
  return offset.executeStep() ? offset.getColumn(0).getInt() : 0;
}

QString floorStamp(const QDateTime& at) {
  return at.toUTC().toString(Qt::ISODateWithMs);
}

}  // namespace

void tableService(SQLite::Database& db) {
  // The demo bookings fall later on the day the database was made (see demoBookings); the waitlist's
  // requests were made a few minutes before it.
  const QJsonObject floor = readJson("floor.json");
  const QDateTime now = SimClock::now();
  Insert booking(db,
                 "INSERT INTO bookings (id, code, party_size, time, ends_at, status, guest_name, phone, note, "
                 "source) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  Insert bookingTable(db, "INSERT INTO booking_tables (booking_id, table_id) VALUES (?, ?)");
  Insert seatTable(db, "UPDATE floor_tables SET status = 'seated', seated_at = ? WHERE id = ?");
  for (const DemoBooking& d : demoBookings(floor, now, branchOffsetMinutes(db))) {
    const QJsonObject& b = d.data;
    booking(str(b, "id"), str(b, "code"), integer(b, "partySize"), floorStamp(d.start),
            floorStamp(d.start.addSecs(d.minutes * 60)), d.status, str(b, "guest"), str(b, "phone"), optStr(b, "note"),
            str(b, "source"));
    for (const QJsonValue& t : array(b, "tables")) {
      bookingTable(str(b, "id"), t.toString());
      if (d.status == kavro::TableStatus::seated) seatTable(floorStamp(d.start), t.toString());
    }
  }
  Insert wait(db,
              "INSERT INTO waitlist (id, source, guest_name, contact, party_size, wish_section_id, wish_table_id, "
              "from_table_id, note, status, requested_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'waiting', ?)");
  for (const QJsonValue& v : array(floor, "waitlist")) {
    const QJsonObject w = v.toObject();
    wait(str(w, "id"), str(w, "source"), optStr(w, "guest"), optStr(w, "contact"), optInt(w, "partySize"),
         optStr(w, "wishSection"), optStr(w, "wishTable"), optStr(w, "fromTable"), optStr(w, "note"),
         floorStamp(now.addSecs(-60 * integer(w, "minutesAgo"))));
  }
}

void placeDemoFloor(SQLite::Database& db, const QDateTime& now) {
  const QJsonObject floor = readJson("floor.json");
  Insert booking(db, "UPDATE bookings SET time = ?, ends_at = ? WHERE id = ?");
  Insert seated(db,
                "UPDATE floor_tables SET seated_at = ? WHERE status = 'seated' AND id IN "
                "(SELECT table_id FROM booking_tables WHERE booking_id = ?)");
  for (const DemoBooking& d : demoBookings(floor, now, branchOffsetMinutes(db))) {
    const QString id = str(d.data, "id");
    booking(floorStamp(d.start), floorStamp(d.start.addSecs(d.minutes * 60)), id);
    if (d.status == kavro::TableStatus::seated) seated(floorStamp(d.start), id);
  }
  Insert wait(db, "UPDATE waitlist SET requested_at = ? WHERE id = ?");
  for (const QJsonValue& v : array(floor, "waitlist")) {
    const QJsonObject w = v.toObject();
    wait(floorStamp(now.addSecs(-60 * integer(w, "minutesAgo"))), str(w, "id"));
  }
}

}  // namespace simcore::seed
