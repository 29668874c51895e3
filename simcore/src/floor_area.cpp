/*
 * Runs the floor plan for the signed-in person: it reads the tables with their held orders and
 * bookings, and seats, moves and ends parties. Changes refuse bad input with a validation error
 * and update rows inside store_.write, which is given the names of the areas concerned. setParty
 * writes a table's party fields, and partyEnded pairs it with completing the seated booking.
 * Whether a table is taken does not rest on its status column alone: open tickets, held orders and
 * seated bookings count too, so these tables have to change together when a party moves.
 */
#include "floor_area.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cmath>

#include "cart_area.h"
#include "core_bridge/generated/api/error.h"
#include "simcore/device_store.h"
#include "simcore/session_core.h"
#include "simcore/sim_clock.h"
#include "simcore/store.h"

namespace simcore {

using namespace kavro;

namespace {

// Area names given to store_.write with a change; the longer list is for changes that may also
// touch booking rows or their table links.
const QStringList kFloorArea{QStringLiteral("floor")};
const QStringList kFloorAndBookings{QStringLiteral("floor"), QStringLiteral("bookings")};

// Stamps are compared as plain text, in SQL (`ends_at > ?`) as well as in heldForBooking. That
// works only while the compared stamps share this layout and one time zone.
QString floorNow() {
  return SimClock::now().toString(Qt::ISODateWithMs);
}

QDateTime floorStamp(const QString& text) {
  return QDateTime::fromString(text, Qt::ISODateWithMs);
}

[[noreturn]] void refuseFloor(const char* field, const char* detail) {
  throw KavroError::validation(QString::fromLatin1(field), QString::fromLatin1(detail));
}

// Tells whether the query yields a row. `b` is bound only when given, so a query with two
// placeholders must get both values: SQLite reads an unbound one as NULL, and an equality with
// NULL matches nothing.
bool floorRowExists(Store& store, const char* sql, const QString& a, const std::optional<QString>& b = std::nullopt) {
  SQLite::Statement q(store.db(), sql);
  sql::bind(q, 1, a);
  if (b) sql::bind(q, 2, *b);
  return q.executeStep();
}

// Whole minutes from one stamp to another (none below zero).
qint64 minutesBetween(const QString& from, const QString& to) {
  const QDateTime a = floorStamp(from);
  const QDateTime b = floorStamp(to);
  // An unreadable stamp gives a length of 0 instead of an error. Otherwise the division drops the
  // remainder: 119 seconds count as 1 minute.
  if (!a.isValid() || !b.isValid()) return 0;
  return std::max<qint64>(0, a.secsTo(b) / 60);
}

// The booking whose party holds or may claim the table: a seated one, else the next confirmed one
// that has not ended.
struct TableBooking {
  QString id;
  QString name;
  qint32 partySize = 0;
  QString time;
  QString status;
};

// `b.status = 'seated'` is 1 or 0 in SQLite, so sorting it downwards puts a seated booking before
// a confirmed one whatever their times; among equals the earliest time wins. With one party seated
// from 19:00 and another confirmed for 18:00, the seated one is returned. A seated booking counts
// even after its ends_at, as the party may still be there.
std::optional<TableBooking> bookingOn(Store& store, const QString& tableId, const QString& now) {
  SQLite::Statement q(store.db(),
                      "SELECT b.id, b.guest_name, b.party_size, b.time, b.status FROM bookings b "
                      "JOIN booking_tables bt ON bt.booking_id = b.id WHERE bt.table_id = ? AND "
                      "(b.status = 'seated' OR (b.status = 'confirmed' AND b.ends_at > ?)) "
                      "ORDER BY b.status = 'seated' DESC, b.time LIMIT 1");
  sql::bind(q, 1, tableId);
  sql::bind(q, 2, now);
  if (!q.executeStep()) return std::nullopt;
  return TableBooking{sql::text(q.getColumn(0)), sql::text(q.getColumn(1)), q.getColumn(2).getInt(),
                      sql::text(q.getColumn(3)), sql::text(q.getColumn(4))};
}

// The moment from which a booking keeps its table from others, kHoldMinutes before its time. Were
// that 30, a 19:00 booking would hold from 18:30. An unreadable time gives an empty string, which
// heldForBooking takes as no hold.
QString holdFromOf(const QString& time) {
  const QDateTime at = floorStamp(time);
  if (!at.isValid()) return QString();
  return at.addSecs(-60 * FloorArea::kHoldMinutes).toString(Qt::ISODateWithMs);
}

}  // namespace

// Throws when no one is signed in, so the other methods can rely on staffId_, which swap needs to
// reach the carts. deviceId_ lets layout tell this device's locks from those of others.
FloorArea::FloorArea(Store& store, const SessionCore& session)
    : store_(store), deviceId_(DeviceStore(store).deviceId()) {
  const std::optional<SessionInfo> signedIn = session.current();
  if (!signedIn) throw KavroError::unauthenticated(QStringLiteral("not signed in"));
  staffId_ = signedIn->userId;
}

// Doubles as the existence check: it throws for an unknown table, so several methods call it first
// and ignore the result. Without that call an UPDATE on an unknown id would simply change no row.
QString FloorArea::label(const QString& tableId) const {
  SQLite::Statement q(store_.db(), "SELECT label FROM floor_tables WHERE id = ?");
  sql::bind(q, 1, tableId);
  if (!q.executeStep()) refuseFloor("table_id", "names no table");
  return sql::text(q.getColumn(0));
}

QString FloorArea::statusOf(const QString& tableId) const {
  SQLite::Statement q(store_.db(), "SELECT status FROM floor_tables WHERE id = ?");
  sql::bind(q, 1, tableId);
  if (!q.executeStep()) refuseFloor("table_id", "names no table");
  return sql::text(q.getColumn(0));
}

// Any one of four signs is enough: the seated status, a ticket not yet closed, a held order or a
// seated booking. A table marked free is therefore still occupied while an order is parked on it.
// A dirty table without these signs is not occupied, which is why requireFree tests for dirt
// separately. An unknown table throws through statusOf.
bool FloorArea::occupied(const QString& tableId) const {
  if (statusOf(tableId) == TableStatus::seated) return true;
  if (floorRowExists(store_, "SELECT 1 FROM tickets WHERE table_id = ? AND closed_at IS NULL", tableId)) return true;
  if (floorRowExists(store_, "SELECT 1 FROM held_orders WHERE table_id = ?", tableId)) return true;
  return floorRowExists(store_,
                        "SELECT 1 FROM bookings b JOIN booking_tables bt ON bt.booking_id = b.id "
                        "WHERE bt.table_id = ? AND b.status = 'seated'",
                        tableId);
}

// Only a confirmed booking holds a table ahead of its party. As bookingOn prefers a seated
// booking, a table with one gives false here even if a confirmed booking follows; occupied covers
// that case. The hold includes its first moment, since the comparison is `<=`.
bool FloorArea::heldForBooking(const QString& tableId) const {
  const QString now = floorNow();
  const std::optional<TableBooking> booking = bookingOn(store_, tableId, now);
  if (!booking || booking->status != BookingStatus::confirmed) return false;
  const QString holdFrom = holdFromOf(booking->time);
  return !holdFrom.isEmpty() && holdFrom <= now;
}

// Being taken is tested before dirt, so a dirty table that still has an open ticket is reported as
// taken. Booking holds are not part of this test; callers that must respect them ask
// heldForBooking themselves.
void FloorArea::requireFree(const QString& tableId) const {
  if (occupied(tableId)) refuseFloor("", "table is taken");
  if (statusOf(tableId) == TableStatus::dirty) refuseFloor("", "table needs clearing first");
}

// Overwrites all the party fields at once. For any status but seated, the start time, covers and
// name become NULL, so nothing of the last party stays behind; for seated, the start time is set
// to now even if one was stored. Callers that must keep an earlier start, such as mirror,
// therefore do not use this for a seated table.
void FloorArea::setParty(const QString& tableId, const QString& status, std::optional<qint32> covers,
                         const std::optional<QString>& partyName) {
  const bool seated = status == TableStatus::seated;
  SQLite::Statement q(store_.db(),
                      "UPDATE floor_tables SET status = ?, seated_at = ?, covers = ?, party_name = ? WHERE id = ?");
  sql::bind(q, 1, status);
  sql::bind(q, 2, seated ? std::optional<QString>(floorNow()) : std::nullopt);
  // Covers below 1 are stored as unknown: seat lets 0 through, and it ends up as NULL here.
  sql::bind(q, 3, seated && covers && *covers >= 1 ? covers : std::nullopt);
  sql::bind(q, 4, seated ? partyName : std::nullopt);
  sql::bind(q, 5, tableId);
  q.exec();
}

// Builds the plan from the sections and tables, looking up for each table its oldest held order
// and its booking. `now` is read once, so all tables are judged against the same moment.
FloorLayoutView FloorArea::layout() const {
  QList<FloorSectionInfo> sections;
  SQLite::Statement s(store_.db(), "SELECT id, name, sort_order, width, height FROM sections ORDER BY sort_order, rowid");
  while (s.executeStep())
    sections.append(FloorSectionInfo({.id = sql::text(s.getColumn(0)),
                                      .name = sql::text(s.getColumn(1)),
                                      .sortOrder = s.getColumn(2).getInt(),
                                      .width = s.getColumn(3).getInt(),
                                      .height = s.getColumn(4).getInt()}));

  const QString now = floorNow();
  QList<FloorTableStateView> tables;
  SQLite::Statement t(store_.db(),
                      "SELECT id, section_id, label, seats, shape, status, x, y, width, height, rotation, seated_at, "
                      "covers, party_name FROM floor_tables ORDER BY rowid");
  while (t.executeStep()) {
    const QString id = sql::text(t.getColumn(0));
    std::optional<QString> heldId;
    std::optional<QString> heldName;
    std::optional<QString> heldAt;
    bool locked = false;
    // Several orders may be parked on one table, but the view has room for one: the earliest held,
    // with the id deciding between equal times.
    SQLite::Statement h(store_.db(),
                        "SELECT id, name, held_at, locked_by FROM held_orders WHERE table_id = ? ORDER BY held_at, id "
                        "LIMIT 1");
    sql::bind(h, 1, id);
    if (h.executeStep()) {
      heldId = sql::text(h.getColumn(0));
      const QString name = sql::text(h.getColumn(1)).trimmed();
      if (!name.isEmpty()) heldName = name;
      heldAt = sql::text(h.getColumn(2));
      const std::optional<QString> lockedBy = sql::optText(h.getColumn(3));
      // A lock counts only when another device has it; an order opened on this device is shown as
      // unlocked.
      locked = lockedBy && *lockedBy != deviceId_;
    }
    const std::optional<TableBooking> booking = bookingOn(store_, id, now);
    std::optional<QString> partyName = sql::optText(t.getColumn(13));
    // The name stored on the table wins; the held order's name only fills the gap, and a blank one
    // was already left out above.
    if (!partyName) partyName = heldName;
    // The plan's round tables are drawn as circles.
    QString shape = sql::text(t.getColumn(4));
    if (shape == QLatin1String("round")) shape = QStringLiteral("circle");
    tables.append(FloorTableStateView(
        {.id = TableId(id),
         .sectionId = sql::optText(t.getColumn(1)),
         .label = sql::text(t.getColumn(2)),
         .seats = t.getColumn(3).getInt(),
         .shape = shape,
         .status = sql::text(t.getColumn(5)),
         .x = t.getColumn(6).getDouble(),
         .y = t.getColumn(7).getDouble(),
         .width = t.getColumn(8).getDouble(),
         .height = t.getColumn(9).getDouble(),
         .rotation = t.getColumn(10).getDouble(),
         .heldDraftId = heldId,
         .partyName = partyName,
         .partySince = heldAt,
         .locked = locked,
         .bookingId = booking ? std::optional<QString>(booking->id) : std::nullopt,
         .bookingName = booking ? std::optional<QString>(booking->name) : std::nullopt,
         .bookingPartySize = booking ? std::optional<qint32>(booking->partySize) : std::nullopt,
         .bookingTime = booking ? std::optional<QString>(booking->time) : std::nullopt,
         .bookingHoldFrom = booking ? std::optional<QString>(holdFromOf(booking->time)) : std::nullopt,
         .bookingStatus = booking ? std::optional<QString>(booking->status) : std::nullopt,
         .seatedAt = sql::optText(t.getColumn(11)),
         .covers = sql::opt<qint32>(t.getColumn(12))}));
  }
  return FloorLayoutView(sections, tables);
}

// Seats a party that came without a booking or waitlist entry. The checks run in order: the table
// must exist, covers may be absent or 0 but not negative, and the table must be free and clean.
void FloorArea::seat(const QString& tableId, std::optional<qint32> covers) {
  label(tableId);
  if (covers && *covers < 0) refuseFloor("covers", "must not be negative");
  requireFree(tableId);
  store_.write(kFloorArea, [&](SQLite::Database&) { setParty(tableId, wireText(TableStatus::seated), covers, std::nullopt); });
}

// Ends the sitting without a charge, so an open bill blocks it: freeing the table would leave that
// ticket without its party.
void FloorArea::unseat(const QString& tableId) {
  label(tableId);
  if (floorRowExists(store_, "SELECT 1 FROM tickets WHERE table_id = ? AND closed_at IS NULL", tableId))
    refuseFloor("", "The table has an open bill. Charge or void it first.");
  partyEnded(tableId, wireText(TableStatus::free));
}

// Gives the table its next status, clears the party fields and completes the bookings seated
// there, in one write. If the booking stayed seated, occupied would go on reporting the table as
// taken. Confirmed bookings for later are untouched. A booking linked to several tables is
// completed as soon as one of them gets here.
void FloorArea::partyEnded(const QString& tableId, const QString& status) {
  store_.write(kFloorAndBookings, [&](SQLite::Database& db) {
    setParty(tableId, status, std::nullopt, std::nullopt);
    SQLite::Statement done(db,
                           "UPDATE bookings SET status = 'completed' WHERE status = 'seated' AND id IN "
                           "(SELECT booking_id FROM booking_tables WHERE table_id = ?)");
    sql::bind(done, 1, tableId);
    done.exec();
  });
}

// Brings the table and booking in line with an order. A table not yet seated starts a sitting now;
// one already seated keeps its start time and name. Nothing is refused here: an unknown or no
// longer confirmed booking is passed over.
void FloorArea::partyOrdered(const QString& tableId, std::optional<qint32> covers,
                             const std::optional<QString>& bookingId) {
  store_.write(kFloorAndBookings, [&](SQLite::Database& db) {
    if (statusOf(tableId) != TableStatus::seated) {
      setParty(tableId, wireText(TableStatus::seated), covers, std::nullopt);
    } else if (covers && *covers >= 1) {
      // Fills in covers only where none are stored: with 4 on the table and 2 passed in, 4 stays.
      SQLite::Statement q(db, "UPDATE floor_tables SET covers = COALESCE(covers, ?) WHERE id = ?");
      q.bind(1, *covers);
      sql::bind(q, 2, tableId);
      q.exec();
    }
    if (!bookingId) return;
    SQLite::Statement seated(db,
                             "UPDATE bookings SET status = 'seated', seated_at = ? WHERE id = ? AND status = 'confirmed'");
    sql::bind(seated, 1, floorNow());
    sql::bind(seated, 2, *bookingId);
    // No row changed means the booking was not confirmed, for instance already seated by an
    // earlier order. Its table links then stay as they are.
    if (seated.exec() == 0) return;
    SQLite::Statement link(db, "INSERT OR IGNORE INTO booking_tables (booking_id, table_id) VALUES (?, ?)");
    sql::bind(link, 1, *bookingId);
    sql::bind(link, 2, tableId);
    link.exec();
  });
}

// Exchanges all that belongs to the parties at two tables, and so also serves as a move when one
// table is empty. Both tables must exist, differ and not both be empty. Confirmed bookings keep
// their tables, as only seated ones travel with their party.
void FloorArea::swap(const QString& fromTableId, const QString& toTableId) {
  const QString fromLabel = label(fromTableId);
  const QString toLabel = label(toTableId);
  if (fromTableId == toTableId) refuseFloor("", "pick two different tables");
  const bool fromTaken = occupied(fromTableId);
  const bool toTaken = occupied(toTableId);
  if (!fromTaken && !toTaken) refuseFloor("", "both tables are empty");
  // An empty table that takes a party must be clean and not held for a booking.
  const auto mayTakeParty = [&](const QString& tableId, bool taken) {
    if (taken) return;
    if (statusOf(tableId) == TableStatus::dirty) refuseFloor("", "table needs clearing first");
    if (heldForBooking(tableId)) refuseFloor("", "table is held for a booking");
  };
  // Each table is tested only if it is about to receive a party. When A is taken and B empty, the
  // first call checks B and the second is skipped; when both are taken, both calls return at once.
  if (fromTaken) mayTakeParty(toTableId, toTaken);
  if (toTaken) mayTakeParty(fromTableId, fromTaken);

  // The bills that change places are announced with the floor, and so is the kitchen: its cards name
  // the tables their parties sit at.
  const QStringList changed =
      kFloorAndBookings + QStringList{QStringLiteral("open_tickets"), QStringLiteral("kitchen")};
  store_.write(changed, [&](SQLite::Database& db) {
    // The party's own state, its bills, held orders and seated bookings change places.
    struct Party {
      QString status;
      std::optional<QString> seatedAt;
      std::optional<qint32> covers;
      std::optional<QString> name;
    };
    const auto partyAt = [&](const QString& id) {
      SQLite::Statement q(db, "SELECT status, seated_at, covers, party_name FROM floor_tables WHERE id = ?");
      sql::bind(q, 1, id);
      q.executeStep();
      return Party{sql::text(q.getColumn(0)), sql::optText(q.getColumn(1)), sql::opt<qint32>(q.getColumn(2)),
                   sql::optText(q.getColumn(3))};
    };
    // Both parties are read before either row is written; reading the second after the first
    // update would copy one party onto both tables.
    const Party fromParty = partyAt(fromTableId);
    const Party toParty = partyAt(toTableId);
    for (const auto& [id, p] : {std::pair{toTableId, fromParty}, std::pair{fromTableId, toParty}}) {
      SQLite::Statement q(db,
                          "UPDATE floor_tables SET status = ?, seated_at = ?, covers = ?, party_name = ? WHERE id = ?");
      sql::bind(q, 1, p.status);
      sql::bind(q, 2, p.seatedAt);
      sql::bind(q, 3, p.covers);
      sql::bind(q, 4, p.name);
      sql::bind(q, 5, id);
      q.exec();
    }
    // One statement moves both directions at once. The WHERE clause admits just the two tables, so
    // ELSE can only mean the second one. Two separate updates would go wrong: after moving A's
    // rows to B, moving B's rows to A would take them all back. Closed tickets stay where they
    // were, so history keeps showing them at their old table.
    for (const char* sql : {"UPDATE tickets SET table_id = CASE table_id WHEN ?1 THEN ?2 ELSE ?1 END "
                            "WHERE closed_at IS NULL AND table_id IN (?1, ?2)",
                            "UPDATE held_orders SET table_id = CASE table_id WHEN ?1 THEN ?2 ELSE ?1 END "
                            "WHERE table_id IN (?1, ?2)"}) {
      SQLite::Statement q(db, sql);
      sql::bind(q, 1, fromTableId);
      sql::bind(q, 2, toTableId);
      q.exec();
    }
    QList<std::pair<QString, QString>> links;
    SQLite::Statement seatedLinks(db,
                                  "SELECT bt.booking_id, bt.table_id FROM booking_tables bt JOIN bookings b ON "
                                  "b.id = bt.booking_id WHERE b.status = 'seated' AND bt.table_id IN (?, ?)");
    sql::bind(seatedLinks, 1, fromTableId);
    sql::bind(seatedLinks, 2, toTableId);
    while (seatedLinks.executeStep()) links.append({sql::text(seatedLinks.getColumn(0)), sql::text(seatedLinks.getColumn(1))});
    // The links are copied into a list and the read is ended first, because the loops below delete
    // from and insert into the table it was reading.
    seatedLinks.reset();
    // All old links go before any new one is added. Take a booking on both A and B: the list holds
    // both links, both are deleted, then B and A are added again. Done link by link, adding B
    // could be ignored as a duplicate and the next delete would remove it, leaving only A.
    for (const auto& [booking, table] : links) {
      SQLite::Statement drop(db, "DELETE FROM booking_tables WHERE booking_id = ? AND table_id = ?");
      sql::bind(drop, 1, booking);
      sql::bind(drop, 2, table);
      drop.exec();
    }
    for (const auto& [booking, table] : links) {
      SQLite::Statement add(db, "INSERT OR IGNORE INTO booking_tables (booking_id, table_id) VALUES (?, ?)");
      sql::bind(add, 1, booking);
      sql::bind(add, 2, table == fromTableId ? toTableId : fromTableId);
      add.exec();
    }

    // The carts being built at the two tables go along, each naming its new table.
    CartArea carts(store_, staffId_, [](const QString& key) { return key; });
    // A table's cart is stored under the table's id. Both carts are read before either is
    // restored, or the first restore would overwrite the cart still to be moved. A label is
    // replaced only where the cart has one.
    StoredCart fromCart = carts.stored(fromTableId);
    StoredCart toCart = carts.stored(toTableId);
    if (fromCart.meta.tableLabel()) fromCart.meta = fromCart.meta.withTableLabel(toLabel);
    if (toCart.meta.tableLabel()) toCart.meta = toCart.meta.withTableLabel(fromLabel);
    carts.restore(toTableId, fromCart);
    carts.restore(fromTableId, toCart);
  });
}

// Takes over a status given by its wire name, after checking that both table and name are known.
// Unlike unseat and clear, it does not look for an open bill.
void FloorArea::mirror(const QString& tableId, const QString& status) {
  label(tableId);
  if (!tableStatusFromWire(status)) refuseFloor("status", "is not a table status");
  // Any other status ends the sitting, so the party fields are cleared and a seated booking is
  // completed, also when the table only turns dirty.
  if (status != TableStatus::seated) {
    partyEnded(tableId, status);
    return;
  }
  store_.write(kFloorArea, [&](SQLite::Database& db) {
    // Repeating the seated status must not restart the clock: COALESCE keeps a start time that is
    // already there, and covers and name are not touched.
    SQLite::Statement q(db, "UPDATE floor_tables SET status = 'seated', seated_at = COALESCE(seated_at, ?) WHERE id = ?");
    sql::bind(q, 1, floorNow());
    sql::bind(q, 2, tableId);
    q.exec();
  });
}

// Makes a table free again, which is also what lifts the dirty status that requireFree refuses. An
// open bill blocks it.
void FloorArea::clear(const QString& tableId) {
  label(tableId);
  if (floorRowExists(store_, "SELECT 1 FROM tickets WHERE table_id = ? AND closed_at IS NULL", tableId))
    refuseFloor("", "The table has an open bill. Charge or void it first.");
  partyEnded(tableId, wireText(TableStatus::free));
}

// Lists the 50 latest sittings at the table, newest first, and sums them up in the same pass. The
// totals and averages thus describe those 50 at most, and within them only the sittings that have
// a total.
TableHistoryView FloorArea::history(const QString& tableId) const {
  const QString tableLabel = label(tableId);
  const QString now = floorNow();
  QList<TableSittingView> sittings;
  qint64 covers = 0;
  qint64 visits = 0;
  qint64 takings = 0;
  qint64 minutes = 0;
  QSet<QString> days;
  SQLite::Statement q(store_.db(),
                      "SELECT t.id, t.opened_at, t.closed_at, t.void_reason IS NOT NULL OR t.status = 'voided', "
                      "t.guest_name, t.covers, t.customer_id, COALESCE(s.display_name, ''), "
                      "(SELECT o.total_minor FROM orders o WHERE o.ticket_id = t.id AND o.voided_at IS NULL) "
                      "FROM tickets t LEFT JOIN staff s ON s.id = t.waiter_id WHERE t.table_id = ? "
                      "ORDER BY t.opened_at DESC, t.rowid DESC LIMIT 50");
  sql::bind(q, 1, tableId);
  while (q.executeStep()) {
    const QString opened = sql::text(q.getColumn(1));
    const std::optional<QString> closed = sql::optText(q.getColumn(2));
    const bool voided = q.getColumn(3).getInt() != 0;
    // A total exists only for a closed, unvoided ticket with an order that was not voided. Open
    // and voided sittings are listed without one.
    const std::optional<qint64> total = closed && !voided ? sql::opt<qint64>(q.getColumn(8)) : std::nullopt;
    // A sitting still open is measured up to now, so its length grows from one read to the next.
    const qint64 length = minutesBetween(opened, closed.value_or(now));
    const std::optional<qint32> partyCovers = sql::opt<qint32>(q.getColumn(5));
    const QString status = !closed ? QStringLiteral("open") : voided ? QStringLiteral("voided") : QStringLiteral("closed");
    sittings.append(TableSittingView({.id = sql::text(q.getColumn(0)),
                                      .ticketId = TicketId(sql::text(q.getColumn(0))),
                                      .tableId = TableId(tableId),
                                      .startedAt = opened,
                                      .endedAt = closed,
                                      .minutes = length,
                                      .status = status,
                                      .guestName = sql::optText(q.getColumn(4)),
                                      .covers = partyCovers,
                                      .customerId = sql::optText(q.getColumn(6)),
                                      .staffName = sql::text(q.getColumn(7)),
                                      .totalMinor = total}));
    // Without a total the sitting stays in the list but out of every sum, so an open table does
    // not skew the averages.
    if (!total) continue;
    ++visits;
    covers += std::max<qint32>(0, partyCovers.value_or(0));
    takings += *total;
    minutes += length;
    // The first ten characters of the stamp are its date, so the set counts the different days
    // that had a paid visit.
    days.insert(opened.left(10));
  }
  // Each division is guarded, so a table without paid visits gives 0. Halves round away from zero:
  // takings of 2501 over 2 visits are 1250.5, stored as 1251.
  const qint64 averageBill = visits ? std::llround(double(takings) / double(visits)) : 0;
  const qint64 averageMinutes = visits ? std::llround(double(minutes) / double(visits)) : 0;
  // Visits per day with two decimals, as a whole number: 7 visits on 2 different days give 350,
  // meaning 3.5 a day. Days without a paid visit are not counted.
  const qint64 turns = days.isEmpty() ? 0 : std::llround(100.0 * double(visits) / double(days.size()));
  return TableHistoryView({.tableId = TableId(tableId),
                           .tableLabel = tableLabel,
                           .sittings = sittings,
                           .covers = covers,
                           .visitCount = visits,
                           .takingsMinor = takings,
                           .averageBillMinor = averageBill,
                           .averageMinutes = averageMinutes,
                           .turnsHundredths = turns});
}

// Lists the waiting parties in order of request. The left joins keep entries that have no current
// table and no wish; floor_tables is joined twice, once for the table a party sits at and once for
// the one it wants. A party without a table is identified by its entry id.
QList<TransferQueueView> FloorArea::waitlist() const {
  QList<TransferQueueView> out;
  SQLite::Statement q(store_.db(),
                      "SELECT w.id, COALESCE(w.from_table_id, w.id), w.source, w.guest_name, w.contact, f.label, "
                      "w.wish_section_id, s.name, w.wish_table_id, t.label, w.note, w.status, w.requested_at "
                      "FROM waitlist w LEFT JOIN floor_tables f ON f.id = w.from_table_id "
                      "LEFT JOIN sections s ON s.id = w.wish_section_id LEFT JOIN floor_tables t ON t.id = "
                      "w.wish_table_id WHERE w.status = 'waiting' ORDER BY w.requested_at, w.rowid");
  while (q.executeStep())
    out.append(TransferQueueView({.id = sql::text(q.getColumn(0)),
                                  .partyId = sql::text(q.getColumn(1)),
                                  .source = sql::text(q.getColumn(2)),
                                  .guestName = sql::optText(q.getColumn(3)),
                                  .contact = sql::optText(q.getColumn(4)),
                                  .fromLabel = sql::optText(q.getColumn(5)),
                                  .wishSectionId = sql::optText(q.getColumn(6)),
                                  .wishSectionName = sql::optText(q.getColumn(7)),
                                  .wishTableId = sql::optId<TableId>(q.getColumn(8)),
                                  .wishTableLabel = sql::optText(q.getColumn(9)),
                                  .note = sql::optText(q.getColumn(10)),
                                  .status = sql::text(q.getColumn(11)),
                                  .requestedAt = sql::text(q.getColumn(12))}));
  return out;
}

// Gives a waiting party its table. One still sitting at another table is moved with its bills and
// cart; otherwise it is seated anew with the size and name from its entry. The entry is marked
// seated last, after the checks have passed.
void FloorArea::fulfillTransfer(const QString& entryId, const QString& tableId) {
  SQLite::Statement q(store_.db(),
                      "SELECT from_table_id, party_size, guest_name FROM waitlist WHERE id = ? AND status = 'waiting'");
  sql::bind(q, 1, entryId);
  if (!q.executeStep()) refuseFloor("entry_id", "names no waiting party");
  const std::optional<QString> from = sql::optText(q.getColumn(0));
  const std::optional<qint32> partySize = sql::opt<qint32>(q.getColumn(1));
  const std::optional<QString> guest = sql::optText(q.getColumn(2));
  // Ends the read on the waitlist before the write below changes the same row.
  q.reset();
  label(tableId);
  store_.write(kFloorArea, [&](SQLite::Database& db) {
    if (from && occupied(*from)) {
      // swap would accept a second party and exchange the two, so a taken target is refused first;
      // this makes it a move in one direction. swap itself checks for dirt and booking holds.
      if (occupied(tableId)) refuseFloor("", "table is taken");
      swap(*from, tableId);
    } else {
      // This path does not go through swap, so it has to test the booking hold itself.
      if (heldForBooking(tableId)) refuseFloor("", "table is held for a booking");
      requireFree(tableId);
      setParty(tableId, wireText(TableStatus::seated), partySize, guest);
    }
    SQLite::Statement done(db, "UPDATE waitlist SET status = 'seated' WHERE id = ?");
    sql::bind(done, 1, entryId);
    done.exec();
  });
}

// The status is part of the UPDATE, so check and change are one step. No changed row means the
// entry is unknown, or already seated or cancelled.
void FloorArea::cancelTransfer(const QString& entryId) {
  store_.write(kFloorArea, [&](SQLite::Database& db) {
    SQLite::Statement q(db, "UPDATE waitlist SET status = 'cancelled' WHERE id = ? AND status = 'waiting'");
    sql::bind(q, 1, entryId);
    if (q.exec() == 0) refuseFloor("entry_id", "names no waiting party");
  });
}

// Lists confirmed bookings until they end rather than until they start, so a late party can still
// be found and seated.
QList<BookingView> FloorArea::arrivals() const {
  QList<BookingView> out;
  SQLite::Statement q(store_.db(),
                      "SELECT id, code, party_size, time, ends_at, status, guest_name, phone, note, marked, source "
                      "FROM bookings WHERE status = 'confirmed' AND ends_at > ? ORDER BY time, rowid");
  sql::bind(q, 1, floorNow());
  while (q.executeStep()) {
    const QString id = sql::text(q.getColumn(0));
    QList<TableId> tableIds;
    QStringList tableLabels;
    SQLite::Statement t(store_.db(),
                        "SELECT t.id, t.label FROM booking_tables bt JOIN floor_tables t ON t.id = bt.table_id "
                        "WHERE bt.booking_id = ? ORDER BY bt.rowid");
    sql::bind(t, 1, id);
    while (t.executeStep()) {
      tableIds << TableId(sql::text(t.getColumn(0)));
      tableLabels << sql::text(t.getColumn(1));
    }
    out.append(BookingView({.id = id,
                            .code = sql::text(q.getColumn(1)),
                            .partySize = q.getColumn(2).getInt(),
                            .time = sql::text(q.getColumn(3)),
                            .endsAt = sql::text(q.getColumn(4)),
                            .status = sql::text(q.getColumn(5)),
                            .guestName = sql::text(q.getColumn(6)),
                            .phone = sql::text(q.getColumn(7)),
                            .note = sql::optText(q.getColumn(8)),
                            .tableIds = tableIds,
                            .tableLabels = tableLabels,
                            .marked = q.getColumn(9).getInt() != 0,
                            .source = sql::text(q.getColumn(10))}));
  }
  return out;
}

// Marks a confirmed booking as seated and, when a table is given, seats the party there under the
// guest's name. Without a table only the booking row changes, and no table is marked seated.
void FloorArea::seatBooking(const QString& bookingId, const std::optional<QString>& tableId) {
  SQLite::Statement q(store_.db(), "SELECT party_size, guest_name FROM bookings WHERE id = ? AND status = 'confirmed'");
  sql::bind(q, 1, bookingId);
  if (!q.executeStep()) refuseFloor("booking_id", "names no booking due to arrive");
  const qint32 partySize = q.getColumn(0).getInt();
  const QString guest = sql::text(q.getColumn(1));
  q.reset();
  if (tableId) {
    label(*tableId);
    // Has to run before the booking becomes seated: occupied counts seated bookings, so on a
    // booked table the party would otherwise be refused because of its own booking.
    requireFree(*tableId);
  }
  store_.write(kFloorAndBookings, [&](SQLite::Database& db) {
    SQLite::Statement seated(db, "UPDATE bookings SET status = 'seated', seated_at = ? WHERE id = ?");
    sql::bind(seated, 1, floorNow());
    sql::bind(seated, 2, bookingId);
    seated.exec();
    if (!tableId) return;
    // Seated elsewhere than booked: the booking follows its party.
    if (!floorRowExists(store_, "SELECT 1 FROM booking_tables WHERE table_id = ? AND booking_id = ?", *tableId,
                        bookingId)) {
      // All earlier links are dropped, not just one, so tables booked but not used are released.
      // If the chosen table is already among the booked ones, this block is skipped and a booking
      // over several tables keeps them all.
      SQLite::Statement drop(db, "DELETE FROM booking_tables WHERE booking_id = ?");
      sql::bind(drop, 1, bookingId);
      drop.exec();
      SQLite::Statement link(db, "INSERT INTO booking_tables (booking_id, table_id) VALUES (?, ?)");
      sql::bind(link, 1, bookingId);
      sql::bind(link, 2, *tableId);
      link.exec();
    }
    // A blank guest name is stored as none, which lets layout fall back to the name of a held
    // order.
    const QString name = guest.trimmed();
    setParty(*tableId, wireText(TableStatus::seated), partySize, name.isEmpty() ? std::nullopt : std::optional<QString>(name));
  });
}

// Only a booking still confirmed can become a no-show. Its table links stay, but bookingOn looks
// only at seated and confirmed bookings, so the table is no longer held for it; that is why the
// floor is named along with the bookings.
void FloorArea::noShow(const QString& bookingId) {
  store_.write({QStringLiteral("bookings"), QStringLiteral("floor")}, [&](SQLite::Database& db) {
    SQLite::Statement q(db, "UPDATE bookings SET status = 'no_show' WHERE id = ? AND status = 'confirmed'");
    sql::bind(q, 1, bookingId);
    if (q.exec() == 0) refuseFloor("booking_id", "names no booking due to arrive");
  });
}

}  // namespace simcore
