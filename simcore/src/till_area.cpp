/*
 * Runs the cash side of a person's shift over the store: opening a till with its float, moving
 * cash in and out, force-closing a till left on another device, and recording attendance punches.
 * The caller's open till on this device is the hinge: cash movements and sales figures are refused
 * without it, while the movement and notice lists just come back empty. Openings, force-closes,
 * movements and punches insert or update their row and queue an outbox item inside one store
 * write. openSync later reads that queue to tell whether the opening has gone out. One shared SQL
 * test decides which tills belong to this device.
 */
#include "till_area.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUuid>

#include "core_bridge/generated/api/error.h"
#include "keys.h"
#include "simcore/branch_area.h"
#include "simcore/formatting.h"
#include "simcore/outbox.h"
#include "simcore/sim_clock.h"
#include "simcore/store.h"
#include "text_fields.h"

namespace simcore {

using namespace kavro;

// An open till as the store holds it; named outside the anonymous namespace because the class
// returns it.
struct TillArea::OpenTill {
  QString id;
  // The person whose shift this is; own tills are found by matching it with the caller's id.
  QString staffId;
  QString tellerName;
  // Empty when the row has no code, because the select turns NULL into an empty string;
  // elsewhere() turns that back into none.
  QString deviceCode;
  QString label;
  // In minor units, as are all the amounts here whose names end in Minor.
  qint64 floatMinor = 0;
  QString openedAt;
  // Why the float differed from the suggested one; none when no reason was given at opening.
  std::optional<QString> reason;
};

namespace {

// These names are what the write and markChanged calls pass as changed. The SQL spells its table
// names out itself, so editing a constant does not redirect a query.
const QString kTills = QStringLiteral("tills");
const QString kCash = QStringLiteral("cash_movements");

// One format for the stamps written here matters because the queries sort and compare them as
// text, milliseconds included.
QString tillStamp() {
  return SimClock::now().toString(Qt::ISODateWithMs);
}

// The prefix is followed by the first twelve characters of a random UUID: eight hex digits, the
// dash and three more, as in "till-3f2a9c10-4b7".
QString newId(const char* prefix) {
  return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::WithoutBraces).left(12);
}

// The outbox body for a till carries its id and nothing else, as compact JSON such as
// {"tillId":"till-3f2a9c10-4b7"}; amounts and reasons stay in the store's rows.
QString payloadOf(const QString& tillId) {
  return QString::fromUtf8(QJsonDocument(QJsonObject{{"tillId", tillId}}).toJson(QJsonDocument::Compact));
}

// Works on its own copy of the text and replaces each occurrence of the placeholder. A text
// without the placeholder comes back as it was, so a translation may leave one out.
QString withValue(QString text, const QString& placeholder, const QString& value) {
  return text.replace(placeholder, value);
}

// A name (of either direction) in a first-strong isolate; a code or time in a left-to-right one.
QString isolated(const QString& text) {
  // U+2068 opens the isolate and U+2069 closes it. Without the pair, a right-to-left name in a
  // left-to-right sentence could reorder the punctuation and numbers beside it.
  return QChar(0x2068) + text + QChar(0x2069);
}
QString leftToRight(const QString& text) {
  // U+2066 fixes the direction instead of taking it from the first strong letter, so a code or
  // time reads left to right inside an Arabic or Hebrew sentence too.
  return QChar(0x2066) + text + QChar(0x2069);
}

// Whether till `t` is this device's: by the device's identity; a row written without one (before the
// identity, or by hand) by the code it was opened under, as it always was.
#define KAVRO_TILL_HERE(t)                                                                        \
  "(" t ".device_id = (SELECT device_id FROM device WHERE id = 1) OR (" t ".device_id IS NULL AND " \
  "COALESCE(" t ".device_code, '') = (SELECT device_code FROM device WHERE id = 1)))"

// The open-till columns, read by openTillOf and the listings; the last says whether it is this device's.
constexpr const char* kOpenTillColumns =
    "t.id, t.staff_id, s.display_name, COALESCE(t.device_code, ''), COALESCE(t.label, ''), "
    "t.opening_float_minor, t.opened_at, t.opening_reason, " KAVRO_TILL_HERE("t") " "
    "FROM tills t JOIN staff s ON s.id = t.staff_id ";

// The open tills' select with its own condition and order. Appended, not `std::string(...) + ...`: GCC 12 at
// -O2 takes that sum for an overflow and warns on every release build.
std::string openTillSelect(const char* rest) {
  // The column list already ends with its FROM and JOIN, so the caller's text has to start at
  // WHERE or ORDER BY.
  std::string sql("SELECT ");
  sql.append(kOpenTillColumns).append(rest);
  return sql;
}

// Which way each kind moves the drawer's cash; a new kind does not build until it is given one.
enum class CashWay { in, out, either };

CashWay wayOf(CashMovementKind kind) {
  switch (kind) {
    case CashMovementKind::payIn: return CashWay::in;
    case CashMovementKind::payOut:
    case CashMovementKind::safeDrop:
    case CashMovementKind::expenseAdvance: return CashWay::out;
    // A correction may add or remove cash, so recordMovement accepts either sign for it.
    case CashMovementKind::correction: return CashWay::either;
  }
  // Reached only by a value outside the enumerators. The switch has no default on purpose of the
  // build check: a default would hide a kind that was not given a way.
  return CashWay::either;
}

// Both limits are themselves allowed, and the lower one is there because movements are signed.
// Zero and, for an opening, negative amounts pass here, so callers that must refuse those check
// them separately.
void requireAmountInRange(qint64 amountMinor) {
  if (amountMinor > TillArea::kMaxAmountMinor || amountMinor < -TillArea::kMaxAmountMinor)
    throw KavroError::validation(QStringLiteral("amount"), QStringLiteral("amount is out of range"));
}

}  // namespace

// The store is held by reference and has to outlive this object; the caller's details are moved in
// and kept.
TillArea::TillArea(Store& store, TillCaller caller) : store_(store), caller_(std::move(caller)) {}

// The prepared statement is borrowed from the store, so the text is taken out before the reset and
// the statement is not left standing on a row. Without a device row the answer is an empty string.
QString TillArea::deviceCode() const {
  SQLite::Statement& q = store_.prepared("SELECT device_code FROM device WHERE id = 1");
  const QString code = q.executeStep() ? sql::text(q.getColumn(0)) : QString();
  q.reset();
  return code;
}

// Read the same way as deviceCode(); a missing row and a NULL identity both come back as an empty
// string.
QString TillArea::deviceId() const {
  SQLite::Statement& q = store_.prepared("SELECT COALESCE(device_id, '') FROM device WHERE id = 1");
  const QString id = q.executeStep() ? sql::text(q.getColumn(0)) : QString();
  q.reset();
  return id;
}

// Finds the caller's own open till, with the flag choosing the side of the device test. Other
// people's tills are never returned; should several match, the one opened last wins.
std::optional<TillArea::OpenTill> TillArea::openTillOf(bool onThisDevice) const {
  SQLite::Statement q(store_.db(), openTillSelect("WHERE t.status = 'open' AND t.staff_id = ? "
                                                  "AND " KAVRO_TILL_HERE("t") " = ? "
                                                  "ORDER BY t.opened_at DESC LIMIT 1"));
  sql::bind(q, 1, caller_.staffId);
  q.bind(2, onThisDevice ? 1 : 0);
  if (!q.executeStep()) return std::nullopt;
  // Fields are filled by position, so the order here has to follow both the struct and
  // kOpenTillColumns. Column 8, the device test, is left out because the WHERE clause has already
  // used it.
  return OpenTill{sql::text(q.getColumn(0)), sql::text(q.getColumn(1)), sql::text(q.getColumn(2)),
                  sql::text(q.getColumn(3)), sql::text(q.getColumn(4)), q.getColumn(5).getInt64(),
                  sql::text(q.getColumn(6)), sql::optText(q.getColumn(7))};
}

// The gate for work that needs a running shift: recordMovement, recordAdvance and stats call it
// before anything else and stop with its validation error.
TillArea::OpenTill TillArea::requireOwnTill() const {
  std::optional<OpenTill> till = openTillOf(true);
  if (!till) throw KavroError::validation(QStringLiteral("till"), QStringLiteral("no open shift"));
  return *till;
}

// The status and the open flag are constants because openTillOf selects open tills only. None
// means the caller has no shift on this device, which callers treat as an ordinary case and not an
// error.
std::optional<TillView> TillArea::ownOpenTill() const {
  const std::optional<OpenTill> t = openTillOf(true);
  if (!t) return std::nullopt;
  return TillView({.tillId = t->id,
                   .auxText = t->deviceCode,
                   .auxName = t->staffId,
                   .tellerName = t->tellerName,
                   .openingFloatMinor = t->floatMinor,
                   .openedAt = t->openedAt,
                   .status = QStringLiteral("open"),
                   .open = true,
                   .auxNote = t->reason,
                   .tillLabel = t->label});
}

std::optional<TillElsewhereView> TillArea::elsewhere() const {
  const std::optional<OpenTill> t = openTillOf(false);
  if (!t) return std::nullopt;
  // The other device is known here by its code only.
  return TillElsewhereView(
      {.tillId = t->id,
       .deviceCode = t->deviceCode.isEmpty() ? std::nullopt : std::optional<QString>(t->deviceCode),
       .openedAt = t->openedAt,
       .auxText = t->label});
}

// Answers in order of precedence. Another person's till on this drawer locks it outright, but is
// looked for only when the caller has no till here. Next comes the caller's own till on another
// device, which locks with canOpen set. Otherwise the drawer is free. open() relies on that
// difference between the two locks.
TillLockView TillArea::lock() const {
  if (!ownOpenTill()) {
    SQLite::Statement other(store_.db(),
                            "SELECT s.display_name FROM tills t JOIN staff s ON s.id = t.staff_id "
                            "WHERE t.status = 'open' AND " KAVRO_TILL_HERE("t") " AND t.staff_id <> ? "
                            "ORDER BY t.opened_at LIMIT 1");
    // The caller's own tills are excluded by this id, and the oldest of the remaining ones
    // supplies the name shown in the message.
    sql::bind(other, 1, caller_.staffId);
    if (other.executeStep())
      return TillLockView({.locked = true,
                           .auxCode = QStringLiteral("in_use"),
                           .title = caller_.tr(QStringLiteral("till.lock.in_use_title")),
                           .message = withValue(caller_.tr(QStringLiteral("till.lock.in_use_body")),
                                                QStringLiteral("{name}"), sql::text(other.getColumn(0)))});
  }
  if (std::optional<TillElsewhereView> away = elsewhere())
    return TillLockView({.locked = true,
                         .auxCode = QStringLiteral("elsewhere"),
                         .title = caller_.tr(QStringLiteral("till.lock.elsewhere_title")),
                         .message = caller_.tr(QStringLiteral("till.lock.elsewhere_body")),
                         .canOpen = true,
                         .elsewhere = away});
  // Also the answer when the caller's own till is already open here; open() then reports
  // "already_open" before it ever looks at the lock.
  return TillLockView({.canOpen = true});
}

// Finds the float a new shift is expected to start with. Only tills closed with a declared count
// qualify, so a force-closed till is passed over and the count before it still stands.
qint64 TillArea::suggestedOpeningMinor() const {
  // What the last count on this drawer found stays in it for the next shift.
  SQLite::Statement last(store_.db(),
                         "SELECT declared_minor FROM tills WHERE status = 'closed' AND declared_minor IS NOT NULL "
                         "AND " KAVRO_TILL_HERE("tills") " ORDER BY closed_at DESC LIMIT 1");
  if (last.executeStep()) return last.getColumn(0).getInt64();
  // No counted till on this drawer yet, so the branch's standard float is used.
  return store_.db().execAndGet("SELECT opening_float_minor FROM branch LIMIT 1").getInt64();
}

// Builds the notice about unpaid bills left from before the caller's shift. None is returned only
// when no bill is open at all; if the open bills are all newer than the shift, the notice still
// comes back with a billCount of 0 and the full number in auxCount.
std::optional<OpenBillsNoticeView> TillArea::openBillsNotice() const {
  SQLite::Statement all(store_.db(), "SELECT count(*) FROM tickets WHERE closed_at IS NULL");
  // An aggregate without GROUP BY always gives one row, so the step's result needs no check.
  all.executeStep();
  const qint64 allOpen = all.getColumn(0).getInt64();
  if (allOpen == 0) return std::nullopt;

  // Bills older than the caller's shift; before it opens, every open bill.
  const std::optional<TillView> own = ownOpenTill();
  const QString shiftStart = own ? own->openedAt() : QString();
  // Written in the same format as the stored stamps, because the SQL compares the two as text.
  const QString oldBefore = SimClock::now().addSecs(-kOldBillHours * 3600).toString(Qt::ISODateWithMs);
  SQLite::Statement q(store_.db(),
                      "SELECT count(*), min(k.opened_at), "
                      "COALESCE(sum(k.opened_at < ?), 0), "
                      "COALESCE(sum((SELECT COALESCE(sum(l.total_minor), 0) FROM ticket_lines l "
                      "              WHERE l.ticket_id = k.id AND l.voided = 0)), 0) "
                      "FROM tickets k WHERE k.closed_at IS NULL AND (? = '' OR k.opened_at < ?)");
  // The first parameter counts old bills inside the selection; the next two are both the shift's
  // start, once to test whether there is one and once as the limit.
  sql::bind(q, 1, oldBefore);
  sql::bind(q, 2, shiftStart);
  sql::bind(q, 3, shiftStart);
  q.executeStep();
  const qint64 count = q.getColumn(0).getInt64();
  const std::optional<QString> since = sql::optText(q.getColumn(1));
  // Each comparison in the SQL yields 1 or 0, so their sum is the number of bills past the age
  // limit. It counts within the selected bills, not within all open ones.
  const qint64 old = q.getColumn(2).getInt64();
  // Adds up the lines that are not voided, bill by bill. A bill whose lines are all voided adds 0
  // but is still counted as open.
  const qint64 owedMinor = q.getColumn(3).getInt64();
  // The last till closed is when the bills were left: the stamp to show when none is older.
  SQLite::Statement lastClose(store_.db(), "SELECT max(closed_at) FROM tills WHERE closed_at IS NOT NULL");
  // With no closed till, max() still gives a row holding NULL, which becomes none.
  lastClose.executeStep();
  return OpenBillsNoticeView({.billCount = count,
                              .auxCount = allOpen,
                              .sinceFallback = sql::optText(lastClose.getColumn(0)),
                              .oldBillCount = old,
                              .oldHours = kOldBillHours,
                              .auxMinor = owedMinor,
                              .since = since});
}

// Opens a till for the caller and queues it. Two refusals are ordinary outcomes, not errors: a
// shift already open here, and one open elsewhere. A bad amount, a drawer held by somebody else or
// a missing reason throws.
OpenTillOutcome TillArea::open(qint64 openingMinor, const std::optional<QString>& reason, Outbox& outbox) {
  // Checked apart from the range, which lets negative amounts through for cash movements.
  if (openingMinor < 0) throw KavroError::validation(QStringLiteral("opening"), QStringLiteral("amount is out of range"));
  requireAmountInRange(openingMinor);
  return store_.write({kTills}, [&](SQLite::Database& db) {
    // Opening twice is harmless: the second call gets the till that is already there, with no new
    // row and no new outbox item.
    if (std::optional<TillView> already = ownOpenTill())
      return OpenTillOutcome(already, QStringLiteral("already_open"), std::nullopt, true);
    // Only the "in use" lock has canOpen unset and throws below. The "elsewhere" lock passes that
    // test and is answered by the next step, together with the details of the other till.
    const TillLockView locked = lock();
    // The drawer holds one till at a time, whatever the screen offered.
    if (locked.locked() && !locked.canOpen())
      throw KavroError::forbidden(QStringLiteral("TILL_LOCKED"), locked.message());
    if (std::optional<TillElsewhereView> away = elsewhere())
      return OpenTillOutcome(std::nullopt, QStringLiteral("elsewhere"), away, false);

    const qint64 suggested = suggestedOpeningMinor();
    const std::optional<QString> why = trimmedOrNone(reason);
    // With 10000 suggested, opening at 9000 needs a reason and opening at 10000 does not. With 0
    // suggested there is nothing to override, so any float goes without one. The suggestion is
    // read inside the write, not taken from the screen.
    if (suggested >= 1 && openingMinor != suggested && !why)
      throw KavroError::validation(
          QStringLiteral("reason"),
          QStringLiteral("required \u2014 an override with no reason is indistinguishable from a mistake"));

    const QString id = newId("till-");
    // The label's number is the count of till rows of any status plus one, padded to four digits:
    // with 6 rows stored the next label is "T-0007".
    const qint64 number = db.execAndGet("SELECT count(*) FROM tills").getInt64() + 1;
    SQLite::Statement insert(db,
                             "INSERT INTO tills (id, staff_id, device_code, label, opening_float_minor, opened_at, "
                             "status, suggested_minor, opening_reason, device_id) "
                             "VALUES (?, ?, ?, ?, ?, ?, 'open', ?, ?, ?)");
    sql::bind(insert, 1, id);
    sql::bind(insert, 2, caller_.staffId);
    sql::bind(insert, 3, deviceCode());
    sql::bind(insert, 4, QStringLiteral("T-%1").arg(number, 4, 10, QLatin1Char('0')));
    insert.bind(5, static_cast<int64_t>(openingMinor));
    sql::bind(insert, 6, tillStamp());
    // The suggestion is stored beside the float, so a later reader can see what was overridden and
    // not just the reason.
    insert.bind(7, static_cast<int64_t>(suggested));
    sql::bind(insert, 8, why);
    sql::bind(insert, 9, deviceId());
    insert.exec();
    // openSync looks for an item of this kind to tell whether the opening is still on its way.
    outbox.enqueue(outbox_kind::kOpenTill, tillStamp(), payloadOf(id));
    // Reads the till back through ownOpenTill, so the answer has the same shape as any later look
    // at it.
    return OpenTillOutcome(ownOpenTill(), QStringLiteral("opened"), std::nullopt, false);
  });
}

// Ends a till left open on another device, without a count. The caller is recorded as the one who
// closed it, whoever's till it was, and a reason that is blank after trimming is refused before
// the write begins.
void TillArea::forceClose(const QString& tillId, const QString& reason, Outbox& outbox) {
  if (reason.trimmed().isEmpty()) throw KavroError::validation(QStringLiteral("reason"), QStringLiteral("is required"));
  store_.write({kTills}, [&](SQLite::Database& db) {
    SQLite::Statement find(db, "SELECT " KAVRO_TILL_HERE("tills") " FROM tills WHERE id = ? AND status = 'open'");
    sql::bind(find, 1, tillId);
    // An unknown id and a till that is already closed end here alike, so repeating a force-close
    // fails and leaves the first closing stamp and note in place.
    if (!find.executeStep())
      throw KavroError::validation(QStringLiteral("till_id"), QStringLiteral("is not an open till"));
    // A till on this drawer is closed with a count, never by force.
    if (find.getColumn(0).getInt() != 0)
      throw KavroError::validation(QStringLiteral("till_id"), QStringLiteral("is open on this device"));
    // Releases the row just read before the same table is updated.
    find.reset();
    // Status "force_closed" keeps this till out of suggestedOpeningMinor, which asks for "closed".
    // No declared amount or difference is written, as nobody counted the drawer.
    SQLite::Statement close(db,
                            "UPDATE tills SET status = 'force_closed', closed_at = ?, closed_by = ?, note = ? "
                            "WHERE id = ?");
    sql::bind(close, 1, tillStamp());
    sql::bind(close, 2, caller_.staffId);
    sql::bind(close, 3, reason.trimmed());
    sql::bind(close, 4, tillId);
    close.exec();
    outbox.enqueue(outbox_kind::kForceCloseTill, tillStamp(), payloadOf(tillId));
  });
}

// Lists tills of every status, newest first, with rowid settling equal stamps. Without wholeBranch
// only the caller's own are listed. The LEFT JOIN keeps a till whose staff row is gone; its teller
// name is then none.
QList<TillSummaryView> TillArea::tills(bool wholeBranch) const {
  QList<TillSummaryView> out;
  SQLite::Statement q(store_.db(),
                      "SELECT t.id, t.device_code, s.display_name, t.opened_at, t.closed_at, t.opening_float_minor, "
                      "t.declared_minor, t.difference_minor, t.status, t.label, t.note "
                      "FROM tills t LEFT JOIN staff s ON s.id = t.staff_id "
                      "WHERE ? OR t.staff_id = ? ORDER BY t.opened_at DESC, t.rowid DESC");
  // A 1 here makes the WHERE clause true for each row, so the staff condition after it no longer
  // matters.
  q.bind(1, wholeBranch ? 1 : 0);
  sql::bind(q, 2, caller_.staffId);
  while (q.executeStep()) {
    const QString status = sql::text(q.getColumn(8));
    out << TillSummaryView({.tillId = sql::text(q.getColumn(0)),
                            .auxRef = sql::optText(q.getColumn(1)),
                            .tellerName = sql::optText(q.getColumn(2)),
                            .openedAt = sql::text(q.getColumn(3)),
                            .closedAt = sql::optText(q.getColumn(4)),
                            .openingFloatMinor = q.getColumn(5).getInt64(),
                            .declaredMinor = sql::opt<qint64>(q.getColumn(6)),
                            .differenceMinor = sql::opt<qint64>(q.getColumn(7)),
                            .status = status,
                            .open = status == TillStatus::open,
                            .auxLabel = sql::optText(q.getColumn(9)),
                            .auxNote = sql::optText(q.getColumn(10))});
  }
  return out;
}

// Covers the open tills of everybody in the store, not just the caller's. The columns are read by
// their position in kOpenTillColumns.
QList<BranchOpenTillView> TillArea::branchOpenTills() const {
  QList<BranchOpenTillView> out;
  SQLite::Statement q(store_.db(), openTillSelect("WHERE t.status = 'open' "
                                                  "ORDER BY NOT " KAVRO_TILL_HERE("t") ", t.opened_at, t.rowid"));
  while (q.executeStep()) {
    const QString code = sql::text(q.getColumn(3));
    out << BranchOpenTillView({.tillId = sql::text(q.getColumn(0)),
                               .auxText = sql::text(q.getColumn(4)),
                               .tellerName = sql::text(q.getColumn(2)),
                               .deviceCode = code.isEmpty() ? std::nullopt : std::optional<QString>(code),
                               .openedAt = sql::text(q.getColumn(6)),
                               .thisDevice = q.getColumn(8).getInt() != 0,
                               .auxCode = sql::text(q.getColumn(1))});
  }
  return out;
}

// Reads one movement back with the name of the person who recorded it. The id has to belong to a
// stored movement whose staff row exists, since the columns are read straight after the step.
CashMovementView TillArea::movementView(const QString& id) const {
  SQLite::Statement q(store_.db(),
                      "SELECT m.id, m.kind, m.amount_minor, m.note, s.display_name, m.at "
                      "FROM cash_movements m JOIN staff s ON s.id = m.staff_id WHERE m.id = ?");
  sql::bind(q, 1, id);
  q.executeStep();
  return CashMovementView({.movementId = sql::text(q.getColumn(0)),
                           .kind = sql::text(q.getColumn(1)),
                           .amountMinor = q.getColumn(2).getInt64(),
                           .note = sql::text(q.getColumn(3)),
                           .actorName = sql::text(q.getColumn(4)),
                           .at = sql::text(q.getColumn(5))});
}

// The movements of the caller's current shift in the order they were made; rowid separates two
// with the same stamp. Without an open till the list is empty.
QList<CashMovementView> TillArea::movements() const {
  QList<CashMovementView> out;
  const std::optional<TillView> own = ownOpenTill();
  if (!own) return out;
  SQLite::Statement q(store_.db(), "SELECT id FROM cash_movements WHERE till_id = ? ORDER BY at, rowid");
  sql::bind(q, 1, own->tillId());
  while (q.executeStep()) out << movementView(sql::text(q.getColumn(0)));
  return out;
}

QList<BranchPersonView> TillArea::people() const {
  QList<BranchPersonView> out;
  for (const StaffMember& member : BranchArea(store_).staff()) out << BranchPersonView(member.id, member.displayName);
  return out;
}

// Inserts the row for both recordMovement and recordAdvance, which have validated the values and
// call it inside their write. The amount arrives signed, negative for cash leaving the drawer,
// because expectedCashMinor simply adds it up.
QString TillArea::insertMovement(const QString& tillId, const QString& kind, qint64 amountMinor, const QString& note,
                              const std::optional<QString>& personId, const std::optional<QString>& reference) {
  SQLite::Statement insert(store_.db(),
                           "INSERT INTO cash_movements (id, till_id, kind, amount_minor, note, staff_id, at, "
                           "person_id, reference) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  const QString id = newId("cash-");
  sql::bind(insert, 1, id);
  sql::bind(insert, 2, tillId);
  sql::bind(insert, 3, kind);
  insert.bind(4, static_cast<int64_t>(amountMinor));
  sql::bind(insert, 5, note);
  sql::bind(insert, 6, caller_.staffId);
  sql::bind(insert, 7, tillStamp());
  sql::bind(insert, 8, personId);
  sql::bind(insert, 9, reference);
  insert.exec();
  // Both callers open their write naming only the tills, so the change to the cash movements is
  // announced here.
  store_.markChanged(kCash);
  return id;
}

// What the drawer should hold: the float, plus cash payments on orders not voided, minus cash
// refunds, plus the signed movements. A float of 10000, sales of 25000, refunds of 3000 and a
// pay-out stored as -5000 give 27000. Each COALESCE matters, since one empty sum would otherwise
// make the whole result NULL. An unknown till gives 0.
qint64 TillArea::expectedCashMinor(const QString& tillId) const {
  SQLite::Statement q(store_.db(),
                      "SELECT t.opening_float_minor "
                      " + COALESCE((SELECT sum(p.amount_minor) FROM payments p JOIN orders o ON o.id = p.order_id "
                      "             JOIN payment_methods m ON m.id = p.method_id "
                      "             WHERE o.till_id = t.id AND m.is_cash = 1 AND o.voided_at IS NULL), 0) "
                      " - COALESCE((SELECT sum(r.amount_minor) FROM refunds r JOIN payment_methods m "
                      "             ON m.id = r.method_id WHERE r.till_id = t.id AND m.is_cash = 1), 0) "
                      " + COALESCE((SELECT sum(c.amount_minor) FROM cash_movements c WHERE c.till_id = t.id), 0) "
                      "FROM tills t WHERE t.id = ?");
  sql::bind(q, 1, tillId);
  return q.executeStep() ? q.getColumn(0).getInt64() : 0;
}

// Leaves a notice when a withdrawal takes the drawer below zero; it never refuses the withdrawal.
// It has to run after the movement is inserted, because the expected figure must already include
// it. Float 5000 and a pay-out of 8000 give -3000, so the notice names 8000 taken and 3000 short.
void TillArea::noteIfShort(const QString& tillId, qint64 takenMinor) {
  store_.requireWrite("TillArea::noteIfShort");
  const qint64 expected = expectedCashMinor(tillId);
  if (expected >= 0) return;
  QString text = caller_.tr(QStringLiteral("cash.notice.drawer_short"));
  text = withValue(withValue(text, QStringLiteral("{amount}"), caller_.money(takenMinor)), QStringLiteral("{short}"),
                caller_.money(-expected));
  SQLite::Statement insert(store_.db(), "INSERT INTO till_notices (till_id, text) VALUES (?, ?)");
  sql::bind(insert, 1, tillId);
  sql::bind(insert, 2, text);
  insert.exec();
}

// Records cash moved in the caller's till, positive for in and negative for out. The till, amount,
// note and kind are checked in that order, and the row is inserted only once they all hold.
CashMovementView TillArea::recordMovement(qint64 amountMinor, const QString& note, const std::optional<QString>& kind,
                                          const std::optional<QString>& reference, Outbox& outbox) {
  return store_.write({kTills}, [&](SQLite::Database&) {
    const OpenTill till = requireOwnTill();
    // Zero has to be refused here: it passes the range and sign checks, and without a kind it
    // would be taken for a pay-out.
    if (amountMinor == 0) throw KavroError::validation(QStringLiteral("amount"), QStringLiteral("amount cannot be zero"));
    requireAmountInRange(amountMinor);
    if (note.trimmed().isEmpty())
      throw KavroError::validation(QStringLiteral("note"), QStringLiteral("a note is required for cash movements"));
    // Without a kind the sign picks one: 500 becomes a pay-in and -500 a pay-out. A kind that is
    // given but not recognised stays none and is refused below.
    const std::optional<CashMovementKind> k =
        kind ? cashMovementKindFromWire(*kind) : amountMinor > 0 ? CashMovementKind::payIn : CashMovementKind::payOut;
    if (!k)
      throw KavroError::validation(QStringLiteral("kind"), QStringLiteral("is not a kind of cash movement"));
    // The kind says which way the cash went; the sign has to agree.
    const CashWay way = wayOf(*k);
    // A safe drop of 500 is refused and one of -500 accepted. Storing the wrong sign would put the
    // expected cash out by twice the amount.
    if ((way == CashWay::in && amountMinor < 0) || (way == CashWay::out && amountMinor > 0))
      throw KavroError::validation(QStringLiteral("amount"), QStringLiteral("goes the other way than its kind"));
    const QString id =
        insertMovement(till.id, wireText(*k), amountMinor, note.trimmed(), std::nullopt, trimmedOrNone(reference));
    // Only cash going out can leave the drawer short; the amount is turned positive for the
    // message.
    if (amountMinor < 0) noteIfShort(till.id, -amountMinor);
    outbox.enqueue(outbox_kind::kCashMovement, tillStamp(), payloadOf(till.id));
    return movementView(id);
  });
}

// Records cash handed to a member of staff. Unlike recordMovement it takes a positive amount and
// negates it when storing, so an advance of 2000 is kept as -2000.
CashMovementView TillArea::recordAdvance(qint64 amountMinor, const QString& note, const QString& personId,
                                         Outbox& outbox) {
  return store_.write({kTills}, [&](SQLite::Database& db) {
    const OpenTill till = requireOwnTill();
    if (amountMinor <= 0)
      throw KavroError::validation(QStringLiteral("amount"), QStringLiteral("must be greater than zero"));
    requireAmountInRange(amountMinor);
    if (note.trimmed().isEmpty())
      throw KavroError::validation(QStringLiteral("note"), QStringLiteral("a note is required for cash movements"));
    // The receiver must be an active member of staff; the row's staff_id stays the caller, who
    // hands the money over.
    SQLite::Statement person(db, "SELECT 1 FROM staff WHERE id = ? AND active = 1");
    sql::bind(person, 1, personId);
    if (!person.executeStep())
      throw KavroError::validation(QStringLiteral("person_id"), QStringLiteral("is not a person of this branch"));
    person.reset();
    // The same constant is stored as the movement's kind and used as the outbox kind, so renaming
    // it for the queue would change the stored kinds too.
    const QString id = insertMovement(till.id, outbox_kind::kExpenseAdvance, -amountMinor, note.trimmed(),
                                      personId, std::nullopt);
    noteIfShort(till.id, amountMinor);
    outbox.enqueue(outbox_kind::kExpenseAdvance, tillStamp(), payloadOf(till.id));
    return movementView(id);
  });
}

// Hands the caller the shortage notices of the open till, oldest first, and removes them, so a
// second call returns nothing until a new one is written.
QStringList TillArea::takePayOutNotices() {
  QStringList out;
  const std::optional<TillView> own = ownOpenTill();
  if (!own) return out;
  SQLite::Statement q(store_.db(), "SELECT seq, text FROM till_notices WHERE till_id = ? ORDER BY seq");
  sql::bind(q, 1, own->tillId());
  qint64 last = 0;
  while (q.executeStep()) {
    last = q.getColumn(0).getInt64();
    out << sql::text(q.getColumn(1));
  }
  // Ends the read before the write below deletes from the same table.
  q.reset();
  if (out.isEmpty()) return out;
  // Handed over once: the notices go as they are taken (nothing to announce: no screen lists them).
  store_.write({}, [&](SQLite::Database& db) {
    // Deletes only up to the last notice read. If 4 and 7 were read and 8 has been added since, 8
    // stays for the next call.
    SQLite::Statement drop(db, "DELETE FROM till_notices WHERE till_id = ? AND seq <= ?");
    sql::bind(drop, 1, own->tillId());
    drop.bind(2, static_cast<int64_t>(last));
    drop.exec();
  });
  return out;
}

// Adds up the sales of the caller's till from a list of orders. The list only says which orders to
// look at; amounts and eligibility come from the store, and an order that is unknown, voided,
// failed or of another till is passed over.
TillStatsView TillArea::stats(const QList<OrderSummaryView>& orders) const {
  const OpenTill till = requireOwnTill();
  // The listed orders are checked against the store: only this till's sales count, each once, at
  // the totals stored (which leave the tips out: they are the staff's, not sales).
  SQLite::Statement q(store_.db(),
                      "SELECT total_minor FROM orders WHERE id = ? AND till_id = ? "
                      "AND voided_at IS NULL AND status NOT IN ('voided', 'failed')");
  QSet<QString> seen;
  qint64 sales = 0;
  qint64 count = 0;
  for (const OrderSummaryView& order : orders) {
    // An order listed twice counts once; its second appearance is skipped before the query runs.
    if (seen.contains(order.id().wire())) continue;
    seen.insert(order.id().wire());
    // The statement is reused for each order and has to be reset before new values can be bound.
    q.reset();
    sql::bind(q, 1, order.id().wire());
    sql::bind(q, 2, till.id);
    if (!q.executeStep()) continue;
    sales += q.getColumn(0).getInt64();
    ++count;
  }
  return TillStatsView(sales, count);
}

// Tells how far the opening of the caller's till has got: "idle" without a till, "running" or
// "stale" while its item is in the queue, "done" afterwards. It is not const because the first
// "done" is written to the store.
TillOpenSyncView TillArea::openSync(const Outbox& outbox, bool online) {
  const std::optional<TillView> own = ownOpenTill();
  if (!own) return TillOpenSyncView({.phase = QStringLiteral("idle")});
  const QList<Outbox::Item> items = outbox.itemsOfTill(own->tillId());
  // Counts everything queued for the till, cash movements included, so "done" can come with a
  // count above zero.
  const auto waiting = static_cast<quint32>(items.size());
  std::optional<Outbox::Item> opening;
  for (const Outbox::Item& item : items)
    if (item.kind == outbox_kind::kOpenTill) opening = item;
  const auto stale = [&](const char* reason) {
    return TillOpenSyncView({.phase = QStringLiteral("stale"),
                             .tillId = own->tillId(),
                             .startedAt = own->openedAt(),
                             .staleReason = QString::fromLatin1(reason),
                             .pendingCount = waiting,
                             .auxTotal = waiting});
  };
  if (opening) {
    // The order decides the reason shown. A refused opening is reported as such even offline,
    // since a connection alone will not help it; a failed one reads "offline" until the connection
    // is back and "no_answer" after that.
    if (opening->state == Outbox::State::dead) return stale("refused");
    if (!online) return stale("offline");
    if (opening->state == Outbox::State::failed) return stale("no_answer");
    return TillOpenSyncView({.phase = QStringLiteral("running"),
                             .tillId = own->tillId(),
                             .startedAt = own->openedAt(),
                             .pendingCount = waiting,
                             .auxTotal = waiting});
  }
  // The opening has reached the service: the first time that is seen is when the sync finished.
  SQLite::Statement q(store_.db(), "SELECT synced_at FROM tills WHERE id = ?");
  sql::bind(q, 1, own->tillId());
  q.executeStep();
  std::optional<QString> finished = sql::optText(q.getColumn(0));
  q.reset();
  // Later calls find the stamp and write nothing, so the finish time stays that of the first
  // sighting.
  if (!finished) {
    finished = tillStamp();
    store_.write({kTills}, [&](SQLite::Database& db) {
      // The NULL condition keeps an earlier stamp from being overwritten.
      SQLite::Statement mark(db, "UPDATE tills SET synced_at = ? WHERE id = ? AND synced_at IS NULL");
      sql::bind(mark, 1, *finished);
      sql::bind(mark, 2, own->tillId());
      mark.exec();
    });
  }
  return TillOpenSyncView({.phase = QStringLiteral("done"),
                           .tillId = own->tillId(),
                           .startedAt = own->openedAt(),
                           .finishedAt = finished,
                           .pendingCount = waiting,
                           .auxTotal = waiting});
}

// Sends the refused items of one till again and passes on the outbox's figure. Only the person
// whose till it is may do so; the till's status is not looked at, so a closed one qualifies too.
quint32 TillArea::retryOutbox(const QString& tillId, Outbox& outbox) {
  SQLite::Statement q(store_.db(), "SELECT staff_id FROM tills WHERE id = ?");
  sql::bind(q, 1, tillId);
  if (!q.executeStep()) throw KavroError::validation(QStringLiteral("till_id"), QStringLiteral("is not a till"));
  if (sql::text(q.getColumn(0)) != caller_.staffId)
    throw KavroError::forbidden(QStringLiteral("till"), QStringLiteral("retry_outbox"));
  q.reset();
  return outbox.retryRefusedOfTill(tillId);
}

// Each open till on this device blocks reconfiguring it, whoever opened it, and gets its own
// message with the till's id as the reference.
QList<ReconfigureBlockerView> TillArea::reconfigureBlockers() const {
  QList<ReconfigureBlockerView> out;
  SQLite::Statement q(store_.db(), openTillSelect("WHERE t.status = 'open' AND " KAVRO_TILL_HERE("t") " "
                                                  "ORDER BY t.opened_at"));
  while (q.executeStep()) {
    const QString id = sql::text(q.getColumn(0));
    const QString label = sql::text(q.getColumn(4));
    QString message = caller_.tr(QStringLiteral("till.blocker_open"));
    // A name of either direction and a device code ("TILL-2") keep their own order inside the sentence.
    message = withValue(withValue(message, QStringLiteral("{name}"), isolated(sql::text(q.getColumn(2)))),
                        QStringLiteral("{label}"), leftToRight(label.isEmpty() ? id : label));
    out << ReconfigureBlockerView(
        {.kind = QStringLiteral("till_open"), .auxCount = 1, .message = message, .ref = id});
  }
  return out;
}

// The branch's own switch for attendance punches; punch() refuses to run while it is off.
bool TillArea::punchOn() const {
  return store_.db().execAndGet("SELECT attendance_punch FROM branch LIMIT 1").getInt() != 0;
}

// Records a punch for the person given, who need not be the caller. The direction is not passed in
// but follows from the last punch: after an "in" comes an "out", and after an "out" or no punch at
// all an "in".
TillPunchView TillArea::punch(const StaffMember& person, const std::function<QString(const QString&)>& timeOf,
                              const std::function<QString(qint64)>& elapsed, Outbox& outbox) {
  if (!punchOn()) throw KavroError::validation(QStringLiteral("punch"), QStringLiteral("is off in this branch"));
  return store_.write({}, [&](SQLite::Database& db) {
    // With two punches on the same stamp the one inserted later counts as the last; otherwise the
    // direction could flip wrongly.
    SQLite::Statement last(db, "SELECT kind, at FROM punches WHERE staff_id = ? ORDER BY at DESC, rowid DESC LIMIT 1");
    sql::bind(last, 1, person.id);
    const bool wasIn = last.executeStep() && sql::text(last.getColumn(0)) == QLatin1String("in");
    // Kept only when punching out, as the start of the time worked.
    const QString since = wasIn ? sql::text(last.getColumn(1)) : QString();
    last.reset();
    const QString id = newId("punch-");
    // Taken once, so the stored row, the outbox item and the time in the message agree.
    const QString at = tillStamp();
    SQLite::Statement insert(db, "INSERT INTO punches (id, staff_id, kind, device_code, at) VALUES (?, ?, ?, ?, ?)");
    sql::bind(insert, 1, id);
    sql::bind(insert, 2, person.id);
    sql::bind(insert, 3, wasIn ? QStringLiteral("out") : QStringLiteral("in"));
    sql::bind(insert, 4, deviceCode());
    sql::bind(insert, 5, at);
    insert.exec();
    outbox.enqueue(outbox_kind::kAttendancePunch, at);

    QString message = caller_.tr(wasIn ? QStringLiteral("staff.punch_out") : QStringLiteral("staff.punch_in"));
    message = withValue(withValue(message, QStringLiteral("{name}"), isolated(person.displayName)), QStringLiteral("{time}"),
                        leftToRight(timeOf(at)));
    if (wasIn) {
      const std::optional<QDateTime> from = format::parseStamp(since);
      // In at 09:00 and out at 17:30 makes 30600 seconds for the elapsed formatter. A stored stamp
      // that cannot be parsed counts as 0 seconds and does not stop the punch.
      const qint64 seconds = from ? from->secsTo(SimClock::now()) : 0;
      message = withValue(message, QStringLiteral("{worked}"), isolated(elapsed(seconds)));
    }
    return TillPunchView(id, wasIn ? QStringLiteral("out") : QStringLiteral("in"), message);
  });
}

}  // namespace simcore
