/*
 * Keeps a device's own settings, and the branch it belongs to, in the single row with id 1 of the
 * device table. Setters check their input first and throw a validation error before anything is
 * written; single values then go through set(), which picks the binding by type. Activating with a
 * code and choosing a branch both end in bindTo(), which also finishes a reconfiguration. The row
 * must already exist: config() throws without it, and the updates would match nothing.
 */
#include "simcore/device_store.h"

#include "core_bridge/generated/api/device.h"
#include "core_bridge/generated/api/error.h"
#include "migrations.h"
#include "simcore/store.h"

namespace simcore {

using kavro::KavroError;

namespace {

const QString kDevice = QStringLiteral("device");

// Trims the text and turns what is left blank into no value: " hub " becomes "hub", and three
// spaces become nothing.
std::optional<QString> nonEmpty(std::optional<QString> text) {
  if (text) *text = text->trimmed();
  if (!text || text->isEmpty()) return std::nullopt;
  return text;
}

// These overloads let set() take any of its value types. A bool needs its own so that it is stored
// as 1 or 0.
void bindValue(SQLite::Statement& q, const QString& v) {
  sql::bind(q, 1, v);
}
void bindValue(SQLite::Statement& q, const std::optional<QString>& v) {
  sql::bind(q, 1, v);
}
// Takes the optional numbers; for an optional string the plain overload above is preferred over
// this template.
template <typename T>
void bindValue(SQLite::Statement& q, const std::optional<T>& v) {
  sql::bind(q, 1, v);
}
void bindValue(SQLite::Statement& q, bool v) {
  q.bind(1, v ? 1 : 0);
}

}  // namespace

// A column name cannot be a bound parameter, so it is joined into the statement while the value is
// bound. The setters that change several columns call this from inside a write of their own.
template <typename T>
void DeviceStore::set(const char* column, const T& value) {
  m_store.write({kDevice}, [&](SQLite::Database& db) {
    // `column` is one of this file's literals, never outside input.
    SQLite::Statement q(db, std::string("UPDATE device SET ") + column + " = ? WHERE id = 1");
    bindValue(q, value);
    q.exec();
  });
}

kavro::DeviceConfigView DeviceStore::config() const {
  SQLite::Statement& q = m_store.prepared(
      "SELECT branch_id, branch_name, printer_host, printer_port, printer_brand, printer_transport, "
      "printer_bt_address, printer_bt_name, paper_dots, reconfiguring, lan_hub, receipt_stub, "
      "receipt_get_kavro FROM device WHERE id = 1");
  // The column numbers below follow the order of the SELECT list, so a column added in the middle
  // shifts all those after it.
  if (!q.executeStep()) throw KavroError::internal(QStringLiteral("the device row is missing"));
  kavro::DeviceConfigView config({.branchId = sql::optText(q.getColumn(0)),
                                  .branchName = sql::optText(q.getColumn(1)),
                                  .printerHost = sql::optText(q.getColumn(2)),
                                  .printerPort = sql::opt<quint16>(q.getColumn(3)),
                                  .printerBrand = sql::optText(q.getColumn(4)),
                                  .printerTransport = sql::optText(q.getColumn(5)),
                                  .printerBtAddress = sql::optText(q.getColumn(6)),
                                  .printerBtName = sql::optText(q.getColumn(7)),
                                  .paperDots = sql::opt<quint32>(q.getColumn(8)),
                                  .reconfiguring = q.getColumn(9).getInt() != 0,
                                  .lanHub = sql::optText(q.getColumn(10)),
                                  .receiptStub = q.getColumn(11).getInt() != 0,
                                  .receiptGetKavro = q.getColumn(12).getInt() != 0});
  q.reset();  // an unfinished statement would keep its read snapshot open
  return config;
}

QString DeviceStore::deviceCode() const {
  return sql::text(m_store.db().execAndGet("SELECT device_code FROM device WHERE id = 1"));
}

std::optional<QString> DeviceStore::branchId() const {
  return sql::optText(m_store.db().execAndGet("SELECT branch_id FROM device WHERE id = 1"));
}

// An empty branch id counts as unbound, just like a missing one.
bool DeviceStore::isBound() const {
  const std::optional<QString> id = branchId();
  return id && !id->isEmpty();
}

bool DeviceStore::reconfiguring() const {
  return m_store.db().execAndGet("SELECT reconfiguring FROM device WHERE id = 1").getInt() != 0;
}

// A device without an id yet gives an empty string rather than a null.
QString DeviceStore::deviceId() const {
  return sql::text(m_store.db().execAndGet("SELECT COALESCE(device_id, '') FROM device WHERE id = 1"));
}

void DeviceStore::setDeviceCode(const QString& code) {
  set("device_code", code);
}

void DeviceStore::setPrinter(std::optional<QString> host, std::optional<quint16> port,
                             std::optional<QString> brand) {
  // Port 0 is refused, but no port at all is accepted and replaces the stored one.
  if (port && *port == 0)
    throw KavroError::validation(QStringLiteral("printerPort"),
                                 QStringLiteral("port 0 is not a printer port"));
  if (brand && *brand != QStringLiteral("star") && *brand != QStringLiteral("epson"))
    throw KavroError::validation(QStringLiteral("printerBrand"), QStringLiteral("unknown printer brand"));
  // One write around the separate updates, so that host, port and brand are changed together.
  m_store.write({kDevice}, [&](SQLite::Database&) {
    set("printer_host", nonEmpty(std::move(host)));
    set("printer_port", port);
    // Leaving out the brand keeps the stored one, whereas leaving out the host or port overwrites
    // theirs.
    if (brand) set("printer_brand", brand);
  });
}

// Unlike the network host, the address and name are stored as given, without trimming.
void DeviceStore::setPrinterBt(std::optional<QString> address, std::optional<QString> name) {
  m_store.write({kDevice}, [&](SQLite::Database&) {
    set("printer_bt_address", address);
    set("printer_bt_name", name);
  });
}

void DeviceStore::setPaper(std::optional<quint32> dots) {
  if (dots && *dots == 0)
    throw KavroError::validation(QStringLiteral("paperDots"), QStringLiteral("paper width 0"));
  set("paper_dots", dots);
}

void DeviceStore::setTransport(const QString& transport) {
  if (!kavro::printerTransportKindFromWire(transport))
    throw KavroError::validation(QStringLiteral("printerTransport"),
                                 QStringLiteral("unknown printer transport"));
  set("printer_transport", transport);
}

void DeviceStore::setReceiptStub(bool on) {
  set("receipt_stub", on);
}

void DeviceStore::setReceiptGetKavro(bool on) {
  set("receipt_get_kavro", on);
}

void DeviceStore::setLanHub(std::optional<QString> hub) {
  set("lan_hub", nonEmpty(std::move(hub)));
}

// Only raises the flag and leaves the branch as it is; bindTo() lowers it again.
void DeviceStore::startReconfigure() {
  set("reconfiguring", true);
}

void DeviceStore::bindTo(const QString& branchId, const std::optional<QString>& branchName) {
  m_store.write({kDevice}, [&](SQLite::Database& db) {
    // Branch and flag change in the same statement, so the device is never seen with its new
    // branch while still marked as reconfiguring.
    SQLite::Statement u(db,
                        "UPDATE device SET branch_id = ?, branch_name = ?, reconfiguring = 0 WHERE id = 1");
    sql::bind(u, 1, branchId);
    sql::bind(u, 2, branchName);
    u.exec();
    // A device set up is given its own salt for the PIN keys: a copied database then says nothing of
    // another device's.
    seed::ownPinSalt(db);
  });
}

kavro::BranchView DeviceStore::activate(const QString& code) {
  const QString typed = code.trimmed();
  SQLite::Statement q(m_store.db(),
                      "SELECT b.id, b.name FROM activation_codes c JOIN branch_list b ON b.id = c.branch_id "
                      "WHERE c.code = ?");
  sql::bind(q, 1, typed);
  // An empty code is turned away before the query runs, and an unknown one because it finds no
  // row.
  if (typed.isEmpty() || !q.executeStep())
    throw KavroError::validation(QStringLiteral("activationCode"),
                                 QStringLiteral("activation code not valid"));
  // Copied out of the row before bindTo() starts writing, as both are needed again for the view
  // returned.
  const QString id = sql::text(q.getColumn(0));
  const QString name = sql::text(q.getColumn(1));
  bindTo(id, name);
  return kavro::BranchView(id, name, false, std::nullopt);
}

QList<kavro::BranchView> DeviceStore::branches() const {
  QList<kavro::BranchView> out;
  SQLite::Statement q(m_store.db(), "SELECT id, name FROM branch_list ORDER BY rowid");
  while (q.executeStep())
    out << kavro::BranchView(sql::text(q.getColumn(0)), sql::text(q.getColumn(1)), false, std::nullopt);
  return out;
}

void DeviceStore::setBranch(const QString& branchId, std::optional<QString> branchName) {
  SQLite::Statement listed(m_store.db(), "SELECT 1 FROM branch_list WHERE id = ?");
  sql::bind(listed, 1, branchId);
  // The branch already bound is accepted even if the list no longer has it, so a device can be
  // confirmed where it is. The this-> is needed because the parameter hides the method of the same
  // name.
  if (branchId.isEmpty() || (!listed.executeStep() && this->branchId() != branchId))
    throw KavroError::validation(QStringLiteral("branchId"), QStringLiteral("unknown branch"));
  bindTo(branchId, branchName);
}

}  // namespace simcore
