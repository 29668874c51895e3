/*
 * Keeps the kitchen's cards in the store and reads them back for the kitchen screens. add() writes
 * a firing ticket with its lines, and tickets() lists it for one station or for all. bump() and
 * unbump() mark single lines through setBumped(), which works out the ticket's status from the
 * lines still open, passes readiness on to the table bill's round and sends the change through the
 * device sync. A ticket that turns ready stays in the list for a limited time. stationFor() stands
 * apart from that path and picks the station for one menu item.
 */
#include "kitchen_area.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include "core_bridge/generated/api/error.h"
#include "keys.h"
#include "simcore/device_sync.h"
#include "simcore/session_core.h"
#include "simcore/sim_clock.h"
#include "simcore/site.h"
#include "simcore/store.h"

namespace simcore {

using namespace kavro;

namespace {

const QString kKitchen = QStringLiteral("kitchen");  // "kitchen": the store's area, not a routing mode

// Stamps are stored as text and compared as text in tickets(). That works only while they share
// one format with fixed-width fields, so a change here must be made to the cut-off there as well.
QString kitchenStamp() {
  return SimClock::now().toString(Qt::ISODateWithMs);
}

// Reads the JSON array that add() writes. Text that does not parse gives an empty list, so a bad
// value costs the line its modifiers but not the whole card.
QList<QString> modifiersOf(const QString& json) {
  QList<QString> list;
  for (const QJsonValue& v : QJsonDocument::fromJson(json.toUtf8()).array()) list << v.toString();
  return list;
}

}  // namespace

KitchenArea::KitchenArea(Site& site) : site_(site), store_(site.store()) {}

QList<KdsTicketView> KitchenArea::tickets(const std::optional<QString>& stationId) const {
  // The oldest bump still shown. If kReadyShownMinutes were 10, a ticket made ready at 12:00 would
  // be listed until 12:10 and left out after that. Firing tickets have no such limit.
  const QString shownSince =
      SimClock::now().addSecs(-60LL * kReadyShownMinutes).toString(Qt::ISODateWithMs);
  // A table bill's card names the table its party sits at now: a move or a swap takes the party's
  // bill along, and the runner must find it there.
  SQLite::Statement q(store_.db(),
                      "SELECT k.id, k.ref, COALESCE(f.label, k.table_label), k.number, k.source, k.status, k.created_at "
                      "FROM kitchen_tickets k LEFT JOIN tickets t ON t.id = k.ticket_id "
                      "LEFT JOIN floor_tables f ON f.id = t.table_id "
                      "WHERE (k.status = 'firing' OR (k.status = 'ready' AND k.bumped_at >= ?)) "
                      "AND (? IS NULL OR k.station_id = ?) ORDER BY k.created_at, k.rowid");
  sql::bind(q, 1, shownSince);
  // The station is bound twice because the query tests it in two places. Without a station the "IS
  // NULL" test holds and all tickets pass; with one, a ticket that has no station is left out, as
  // NULL equals nothing.
  sql::bind(q, 2, stationId);
  sql::bind(q, 3, stationId);
  // Prepared once and run again for each ticket, which saves parsing the SQL for every card.
  SQLite::Statement l(store_.db(),
                      "SELECT id, name, qty, variant, modifiers, note, course, bumped, combo_id, combo_name "
                      "FROM kitchen_lines WHERE kitchen_ticket_id = ? ORDER BY rowid");
  QList<KdsTicketView> list;
  while (q.executeStep()) {
    const QString id = sql::text(q.getColumn(0));
    QList<KdsLineView> lines;
    // A statement that has been stepped must be reset before it can take a new binding; without
    // this the second ticket's id would be refused.
    l.reset();
    sql::bind(l, 1, id);
    while (l.executeStep()) {
      std::optional<KdsComboTag> combo;
      // The combo id decides whether there is a tag, so a line sold on its own has none.
      if (!l.getColumn(8).isNull()) combo = KdsComboTag(sql::text(l.getColumn(8)), sql::text(l.getColumn(9)));
      lines << KdsLineView({.id = sql::text(l.getColumn(0)),
                            .name = sql::text(l.getColumn(1)),
                            .qty = l.getColumn(2).getInt(),
                            .variant = sql::optText(l.getColumn(3)),
                            .modifiers = modifiersOf(sql::text(l.getColumn(4))),
                            .note = sql::optText(l.getColumn(5)),
                            .course = sql::optText(l.getColumn(6)),
                            .bumped = l.getColumn(7).getInt() != 0,
                            .combo = combo});
    }
    list << KdsTicketView({.id = id,
                           .ref = sql::optText(q.getColumn(1)),
                           .tableLabel = sql::optText(q.getColumn(2)),
                           .number = q.getColumn(3).getInt(),
                           .source = sql::text(q.getColumn(4)),
                           .status = sql::text(q.getColumn(5)),
                           .createdAt = sql::text(q.getColumn(6)),
                           .lines = lines});
  }
  return list;
}

// Inactive stations are listed too, with their flag, unlike in add() and stationFor(), which
// consider active ones only. The default station comes first.
QList<KdsStationView> KitchenArea::stations() const {
  SQLite::Statement q(store_.db(),
                      "SELECT id, name, active, is_default, printer_host, printer_label, printer_port "
                      "FROM kitchen_stations ORDER BY is_default DESC, rowid");
  QList<KdsStationView> list;
  while (q.executeStep())
    list << KdsStationView({.id = sql::text(q.getColumn(0)),
                            .name = sql::text(q.getColumn(1)),
                            .active = q.getColumn(2).getInt() != 0,
                            .isDefault = q.getColumn(3).getInt() != 0,
                            .printerHost = sql::optText(q.getColumn(4)),
                            .printerLabel = sql::optText(q.getColumn(5)),
                            .printerPort = sql::opt<qint32>(q.getColumn(6))});
  return list;
}

void KitchenArea::bump(const QString& lineId) {
  setBumped(lineId, true);
}

void KitchenArea::unbump(const QString& lineId) {
  setBumped(lineId, false);
}

void KitchenArea::setBumped(const QString& lineId, bool bumped) {
  // Both areas are named because the change reaches past the kitchen's tables into ticket_lines,
  // where a table bill's rounds are kept.
  store_.write({kKitchen, QStringLiteral("open_tickets")}, [&](SQLite::Database& db) {
    SQLite::Statement line(db, "SELECT kitchen_ticket_id, bumped FROM kitchen_lines WHERE id = ?");
    sql::bind(line, 1, lineId);
    if (!line.executeStep())
      throw KavroError::validation(QStringLiteral("line_id"), QStringLiteral("names no kitchen line"));
    // Copied out before the reset below, since a column can be read only while the statement
    // stands on its row.
    const QString ticketId = sql::text(line.getColumn(0));
    // A second tap that arrives after the first took effect changes nothing and sends nothing.
    if ((line.getColumn(1).getInt() != 0) == bumped) return;
    line.reset();

    SQLite::Statement set(db, "UPDATE kitchen_lines SET bumped = ? WHERE id = ?");
    set.bind(1, bumped ? 1 : 0);
    sql::bind(set, 2, lineId);
    set.exec();
    // Counts after the update, so the line just changed is included. On a ticket of three lines
    // with two bumped, bumping the third leaves 0 open and the ticket is ready; unbumping any one
    // makes it 1 and the ticket fires again.
    SQLite::Statement open(db, "SELECT COUNT(*) FROM kitchen_lines WHERE kitchen_ticket_id = ? AND bumped = 0");
    sql::bind(open, 1, ticketId);
    open.executeStep();
    const bool ready = open.getColumn(0).getInt() == 0;
    open.reset();
    SQLite::Statement status(db, "UPDATE kitchen_tickets SET status = ?, bumped_at = ? WHERE id = ?");
    status.bind(1, ready ? "ready" : "firing");
    // Taking a line back clears the time, so a ticket that becomes ready again starts its showing
    // period anew.
    sql::bind(status, 2, ready ? std::optional<QString>(kitchenStamp()) : std::nullopt);
    sql::bind(status, 3, ticketId);
    status.exec();
    // A table bill's round is ready once its kitchen ticket is (the ticket is numbered by the round).
    SQLite::Statement round(db,
                            "UPDATE ticket_lines SET ready = ? WHERE (ticket_id, round) IN "
                            "(SELECT ticket_id, number FROM kitchen_tickets WHERE id = ? AND ticket_id IS NOT NULL)");
    // Follows the status both ways: kitchen ticket number 2 of a bill sets ready on that bill's
    // round 2 alone, and an unbump clears it. Tickets without a bill match no row.
    round.bind(1, ready ? 1 : 0);
    sql::bind(round, 2, ticketId);
    round.exec();

    const QString at = kitchenStamp();
    // Comes after the updates, so neither an unknown line nor a repeated tap gets this far. The
    // payload names the line and its ticket, while the kind says which way the change went.
    site_.deviceSync().send(
        bumped ? outbox_kind::kBumpKitchen : outbox_kind::kUnbumpKitchen, at,
        QString::fromUtf8(QJsonDocument(QJsonObject{{"lineId", lineId}, {"ticketId", ticketId}})
                              .toJson(QJsonDocument::Compact)));
  });
}

// Returns the new ticket's id, which is made before the write so that the lines can refer to it.
QString KitchenArea::add(const NewTicket& ticket) {
  const QString id = QStringLiteral("kt-") + QUuid::createUuid().toString(QUuid::Id128).left(16);
  store_.write({kKitchen}, [&](SQLite::Database& db) {
    SQLite::Statement station(db, "SELECT id FROM kitchen_stations WHERE active = 1 ORDER BY is_default DESC, rowid");
    // One station is chosen for the whole ticket: the active default if there is one, else the
    // active station added first. With no active station the column stays NULL, and the ticket
    // shows only in a list that is not limited to a station.
    const std::optional<QString> stationId =
        station.executeStep() ? std::optional<QString>(sql::text(station.getColumn(0))) : std::nullopt;
    station.reset();
    SQLite::Statement t(db,
                        "INSERT INTO kitchen_tickets (id, number, ref, source, ticket_id, online_order_id, table_label, "
                        "station_id, status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'firing', ?)");
    sql::bind(t, 1, id);
    // For a table bill this must be the round's number, because setBumped finds the round to mark
    // ready by it.
    t.bind(2, ticket.number);
    sql::bind(t, 3, ticket.ref);
    sql::bind(t, 4, ticket.source);
    sql::bind(t, 5, ticket.ticketId);
    sql::bind(t, 6, ticket.onlineOrderId);
    sql::bind(t, 7, ticket.tableLabel);
    sql::bind(t, 8, stationId);
    sql::bind(t, 9, kitchenStamp());
    t.exec();
    SQLite::Statement l(db,
                        "INSERT INTO kitchen_lines (id, kitchen_ticket_id, name, qty, variant, modifiers, note, "
                        "combo_id, combo_name) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Lines are inserted in the caller's order, which tickets() keeps by sorting on rowid. All
    // nine values are bound on every pass, as a reset keeps old bindings and a skipped one would
    // carry over from the line before.
    for (const NewLine& line : ticket.lines) {
      l.reset();
      sql::bind(l, 1, QStringLiteral("kl-") + QUuid::createUuid().toString(QUuid::Id128).left(16));
      sql::bind(l, 2, id);
      sql::bind(l, 3, line.name);
      l.bind(4, line.qty);
      sql::bind(l, 5, line.variant);
      sql::bind(l, 6, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(line.modifiers))
                                            .toJson(QJsonDocument::Compact)));
      sql::bind(l, 7, line.note);
      sql::bind(l, 8, line.comboId);
      sql::bind(l, 9, line.comboName);
      l.exec();
    }
  });
  return id;
}

void KitchenArea::dropOnlineOrder(const QString& onlineOrderId) {
  store_.write({kKitchen}, [&](SQLite::Database& db) {
    // An order with no kitchen ticket matches nothing, and the call then ends without an error.
    SQLite::Statement q(db, "DELETE FROM kitchen_tickets WHERE online_order_id = ?");
    sql::bind(q, 1, onlineOrderId);
    q.exec();
  });
}

std::optional<Station> KitchenArea::stationFor(Store& store, const QString& itemId) {
  // At most two kinds of station qualify: the item's own and the default. Sorting by is_default
  // puts 0 before 1, so the item's own station wins over the default. If its own is inactive, or
  // the item is unknown or has none, the default remains.
  SQLite::Statement q(
      store.db(),
      "SELECT s.id, s.name, s.printer_host, s.printer_label, s.printer_port FROM kitchen_stations s "
      "WHERE s.active = 1 AND (s.id = (SELECT station_id FROM items WHERE id = ?) OR s.is_default = 1) "
      "ORDER BY s.is_default, s.id LIMIT 1");
  sql::bind(q, 1, itemId);
  // No active station fits, neither the item's own nor a default, so the caller must be ready for
  // an empty result.
  if (!q.executeStep()) return std::nullopt;
  return Station{sql::text(q.getColumn(0)), sql::text(q.getColumn(1)), sql::optText(q.getColumn(2)),
                 sql::optText(q.getColumn(3)), sql::opt<quint16>(q.getColumn(4))};
}

}  // namespace simcore
