/*
 * Runs a bill from its first round to its payment or voiding, with the rows in tickets and
 * ticket_lines as the shared state. Opening a bill and adding to it both end in sendRound, which
 * turns the cart into lines, a kitchen ticket and an outbox message. Later steps look the bill up
 * through live(), so a closed bill is refused there. Settling prices the lines that are not
 * voided, records a sale and closes the bill in one store write. A bill's figures, listed or
 * charged, go through billOf, so both follow the same arithmetic.
 */
#include "ticket_area.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <utility>

#include "bill_math.h"
#include "cart_area.h"
#include "checkout_area.h"
#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/api/error.h"
#include "floor_area.h"
#include "keys.h"
#include "kitchen_area.h"
#include "loyalty_area.h"
#include "simcore/device_sync.h"
#include "simcore/session_core.h"
#include "simcore/sim_clock.h"
#include "simcore/site.h"
#include "simcore/store.h"
#include "text_fields.h"

namespace simcore {

using namespace kavro;

namespace {

const QStringList kTicketsArea{QStringLiteral("open_tickets")};

QString ticketJson(const QJsonObject& o) {
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Id128 gives 32 hex digits without dashes; the first 16 follow the prefix, as in "tk-" plus 16
// digits.
QString ticketNewId(const char* prefix) {
  return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

// Taken from SimClock rather than the system clock, so stored times follow a clock set by a test.
// The text has milliseconds.
QString ticketNow() {
  return SimClock::now().toString(Qt::ISODateWithMs);
}

// Throws, so code after a call may rely on the check having passed. Both texts are read as
// Latin-1, so keep them to that range.
[[noreturn]] void refuseTicket(const char* field, const char* detail) {
  throw KavroError::validation(QString::fromLatin1(field), QString::fromLatin1(detail));
}

// The order's note, then the line's own, each when it says something.
std::optional<QString> withOrderNote(const std::optional<QString>& orderNote, const std::optional<QString>& lineNote) {
  const std::optional<QString> line = trimmedOrNone(lineNote);
  if (!orderNote) return line;
  // "rush" on the order and "no onions" on the line give "rush · no onions". The order's note is
  // used as passed, so the caller trims it.
  return line ? *orderNote + QStringLiteral(" · ") + *line : *orderNote;
}

// What a ticket line shows under its name: its add-ons, optionals and a combo's parts.
QStringList lineModifiers(const QJsonObject& config) {
  QStringList out;
  // A config without one of these keys yields an empty array, so lines with no add-ons need no
  // special case.
  for (const char* key : {"modifiers", "extras"})
    for (const QJsonValue& v : config.value(QLatin1String(key)).toArray())
      out << v.toObject().value(QLatin1String("name")).toString();
  for (const QJsonValue& v : config.value(QLatin1String("parts")).toArray()) {
    const QJsonObject part = v.toObject();
    // A part without a qty counts as one. Two of "Fries" show as "2× Fries", a single one as plain
    // "Fries".
    const qint64 qty = part.value(QLatin1String("qty")).toInteger(1);
    const QString name = part.value(QLatin1String("name")).toString();
    out << (qty > 1 ? QStringLiteral("%1× %2").arg(qty).arg(name) : name);
  }
  return out;
}

// A missing key and a value that is not a string both give none, which keeps them apart from a
// text that is present but empty.
std::optional<QString> configString(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (!v.isString()) return std::nullopt;
  return v.toString();
}

// A bill's figures: service and tax charged on what is left after rewards and the discount.
TicketBillView billOf(qint64 subtotal, qint64 discount, qint64 rewards, const bill::Rates& rates, bool waived) {
  // The base is what remains to be paid: 5000 less 500 of rewards and 450 of discount passes 4050
  // on. The last argument says whether service is charged, hence the negated waiver.
  const bill::Figures f = bill::figures(subtotal - rewards - discount, rates, !waived);
  return TicketBillView({.subtotalMinor = subtotal,
                         .discountMinor = discount,
                         .serviceChargeMinor = f.serviceMinor,
                         .taxMinor = f.taxMinor,
                         .totalMinor = f.totalMinor,
                         .taxRate = rates.taxRate,
                         .serviceChargeRate = rates.serviceRate,
                         .taxInclusive = rates.taxInclusive,
                         .serviceWaived = waived,
                         .rewardsMinor = rewards});
}

}  // namespace

// An open bill's row as read at one moment; later writes to the row do not show here. live() fills
// it by position, so the order of the fields must match the columns of its SELECT.
struct TicketArea::Live {
  QString id;
  std::optional<QString> ref;
  std::optional<QString> tableId;
  std::optional<QString> guestName;
  std::optional<QString> customerId;
  std::optional<QString> note;
  bool serviceWaived = false;
};

// Refuses to exist without a signed-in user. The user's id is taken once, here, and then names the
// waiter of new bills and picks whose carts are read.
TicketArea::TicketArea(Site& site, const SessionCore& session)
    : site_(site), store_(site.store()), session_(session) {
  const std::optional<SessionInfo> signedIn = session.current();
  if (!signedIn) throw KavroError::unauthenticated(QStringLiteral("not signed in"));
  staffId_ = signedIn->userId;
}

// The common gate for work on an existing bill. An unknown id and a bill already closed or voided
// get the same refusal, because closed_at must still be null.
TicketArea::Live TicketArea::live(const QString& ticketId) const {
  SQLite::Statement q(store_.db(),
                      "SELECT id, ref, table_id, guest_name, customer_id, note, service_waived FROM tickets "
                      "WHERE id = ? AND closed_at IS NULL");
  sql::bind(q, 1, ticketId);
  if (!q.executeStep()) refuseTicket("ticket_id", "names no open bill");
  return Live{sql::text(q.getColumn(0)), sql::optText(q.getColumn(1)), sql::optText(q.getColumn(2)),
              sql::optText(q.getColumn(3)), sql::optText(q.getColumn(4)), sql::optText(q.getColumn(5)),
              q.getColumn(6).getInt() != 0};
}

// True while the outbox still holds the bill's opening or one of its rounds; a held void or
// settlement does not count. It finds them by the ticketId key that sendRound writes into the
// payload.
bool TicketArea::waiting(const QString& ticketId) const {
  SQLite::Statement q(store_.db(),
                      "SELECT 1 FROM outbox WHERE kind IN (?, ?) AND json_extract(payload, '$.ticketId') = ?");
  sql::bind(q, 1, outbox_kind::kOpenTicket);
  sql::bind(q, 2, outbox_kind::kTicketAddRound);
  sql::bind(q, 3, ticketId);
  return q.executeStep();
}

QList<TicketView> TicketArea::openTickets() const {
  // Rounds held while the service was away go out once it is back.
  site_.deviceSync().followService();
  // Read once before the loop, so the bills in one list are all worked out at the same rates.
  const bill::Rates rates = bill::Rates::of(store_);
  QList<TicketView> out;
  SQLite::Statement q(store_.db(),
                      "SELECT t.id, t.ref, t.table_id, t.guest_name, t.customer_id, s.display_name, t.covers, t.note, "
                      "t.opened_at, t.service_waived FROM tickets t LEFT JOIN staff s ON s.id = t.waiter_id "
                      "WHERE t.closed_at IS NULL ORDER BY t.opened_at, t.rowid");
  while (q.executeStep()) {
    const QString id = sql::text(q.getColumn(0));
    QList<TicketLineView> lines;
    qint64 subtotal = 0;
    qint64 unready = 0;
    qint64 served = 0;
    SQLite::Statement l(store_.db(),
                        "SELECT id, item_id, name, qty, variant, config, total_minor, voided, round, fired_at, ready "
                        "FROM ticket_lines WHERE ticket_id = ? ORDER BY position, rowid");
    sql::bind(l, 1, id);
    while (l.executeStep()) {
      const bool voided = l.getColumn(7).getInt() != 0;
      const bool ready = l.getColumn(10).getInt() != 0;
      const QJsonObject config = QJsonDocument::fromJson(sql::text(l.getColumn(5)).toUtf8()).object();
      lines.append(TicketLineView({.id = sql::text(l.getColumn(0)),
                                   .itemId = sql::optText(l.getColumn(1)),
                                   .name = sql::text(l.getColumn(2)),
                                   .qty = l.getColumn(3).getInt(),
                                   .variant = sql::optText(l.getColumn(4)),
                                   .modifiers = lineModifiers(config),
                                   .totalMinor = l.getColumn(6).getInt64(),
                                   .voided = voided,
                                   .round = l.getColumn(8).getInt(),
                                   .firedAt = sql::text(l.getColumn(9)),
                                   .ready = ready}));
      // A voided line stays in the list for display, but adds nothing to the subtotal and does not
      // hold back readiness.
      if (voided) continue;
      subtotal += l.getColumn(6).getInt64();
      ++served;
      if (!ready) ++unready;
    }
    const bool waived = q.getColumn(9).getInt() != 0;
    // Discount and rewards are zero here because they are chosen at settlement. The view's own
    // totalMinor is the bare subtotal, while the bill inside it carries service and tax.
    const TicketBillView bill = billOf(subtotal, 0, 0, rates, waived);
    const bool queued = waiting(id);
    // Without the count of served lines, a bill whose lines are all voided would pass as ready,
    // since none of them is unready.
    const bool ready = served > 0 && unready == 0;
    // Queued outranks ready: a bill with a round still in the outbox shows as queued even when its
    // lines are done. The separate ready flag keeps its own value.
    const QString status = wireText(queued ? TicketStatus::queued : ready ? TicketStatus::ready : TicketStatus::open);
    out.append(TicketView({.id = TicketId(id),
                           .ref = sql::optText(q.getColumn(1)),
                           .tableId = sql::optId<TableId>(q.getColumn(2)),
                           .status = status,
                           .ready = ready,
                           .guestName = sql::optText(q.getColumn(3)),
                           .customerId = sql::optText(q.getColumn(4)),
                           .waiterName = sql::optText(q.getColumn(5)),
                           .covers = sql::opt<qint32>(q.getColumn(6)),
                           .totalMinor = subtotal,
                           .bill = bill,
                           .note = sql::optText(q.getColumn(7)),
                           .openedAt = sql::text(q.getColumn(8)),
                           .queued = queued,
                           .lines = lines}));
  }
  return out;
}

// Opens a bill and sends the cart as its first round. The table, covers, customer and booking are
// checked before the write begins; an empty cart is found later, by sendRound inside the write.
FiredRound TicketArea::fire(const std::optional<QString>& tableId, const std::optional<QString>& guestName,
                            const std::optional<QString>& note, std::optional<qint32> covers,
                            const std::optional<QString>& bookingId, const std::optional<QString>& customerId) {
  FloorArea floor(store_, session_);
  if (tableId) {
    floor.label(*tableId);
    // A table holds one open bill at a time. A bill without a table skips this check, so several
    // of those may be open together.
    SQLite::Statement open(store_.db(), "SELECT 1 FROM tickets WHERE table_id = ? AND closed_at IS NULL");
    sql::bind(open, 1, *tableId);
    if (open.executeStep()) refuseTicket("", "The table already has an open bill. Add a round to it instead.");
  }
  // Zero covers and no covers at all are both accepted.
  if (covers && *covers < 0) refuseTicket("covers", "must not be negative");
  // An absent id passes, and one that is given must match a row. The parameter named sql does not
  // get in the way of sql::bind, since a name before :: is looked up among namespaces and types.
  const auto known = [&](const char* sql, const std::optional<QString>& id, const char* field, const char* detail) {
    if (!id) return;
    SQLite::Statement q(store_.db(), sql);
    sql::bind(q, 1, *id);
    if (!q.executeStep()) refuseTicket(field, detail);
  };
  known("SELECT 1 FROM customers WHERE id = ?", customerId, "customer_id", "names no customer");
  known("SELECT 1 FROM bookings WHERE id = ?", bookingId, "booking_id", "names no booking");

  const QString ticketId = ticketNewId("tk-");
  return store_.write(kTicketsArea, [&](SQLite::Database& db) {
    // Closed and voided bills count too, so the number runs on from day to day. With 41 rows
    // stored the next is 42, written as B-0042; from 10000 on the text simply grows wider.
    SQLite::Statement next(db, "SELECT COUNT(*) + 1 FROM tickets");
    next.executeStep();
    const qint64 number = next.getColumn(0).getInt64();
    // The number has been copied out, so the read can end before the insert into the same table.
    next.reset();
    SQLite::Statement q(db,
                        "INSERT INTO tickets (id, ref, table_id, status, guest_name, customer_id, waiter_id, covers, "
                        "note, opened_at) VALUES (?, ?, ?, 'open', ?, ?, ?, ?, ?, ?)");
    sql::bind(q, 1, ticketId);
    sql::bind(q, 2, QStringLiteral("B-%1").arg(number, 4, 10, QLatin1Char('0')));
    sql::bind(q, 3, tableId);
    sql::bind(q, 4, trimmedOrNone(guestName));
    sql::bind(q, 5, customerId);
    sql::bind(q, 6, staffId_);
    sql::bind(q, 7, covers);
    sql::bind(q, 8, trimmedOrNone(note));
    sql::bind(q, 9, ticketNow());
    q.exec();
    // The booking is handed to the floor here and is not stored in the ticket's row.
    if (tableId) floor.partyOrdered(*tableId, covers, bookingId);
    // Comes after the insert because sendRound reads the new bill's ref back from its row.
    return sendRound(tableId, ticketId, 1, outbox_kind::kOpenTicket);
  });
}

// Moves the cart found under tableId onto the open bill named by ticketId, as that bill's next
// round.
FiredRound TicketArea::addRound(const std::optional<QString>& tableId, const QString& ticketId) {
  const Live ticket = live(ticketId);
  if (tableId) FloorArea(store_, session_).label(*tableId);
  return store_.write(kTicketsArea, [&](SQLite::Database& db) {
    // Voided lines count towards the highest round, so voiding a round does not free its number.
    // After rounds 1 and 2 this gives 3, and a bill with no lines gives 1.
    SQLite::Statement last(db, "SELECT COALESCE(MAX(round), 0) + 1 FROM ticket_lines WHERE ticket_id = ?");
    sql::bind(last, 1, ticket.id);
    last.executeStep();
    const qint32 round = last.getColumn(0).getInt();
    last.reset();
    return sendRound(tableId, ticket.id, round, outbox_kind::kTicketAddRound);
  });
}

// Expects to run inside the caller's store write, with the ticket's row already there. The order
// matters: the cart is read in full, its lines are stored, the cart is emptied, and then the
// kitchen and the outbox get the round.
FiredRound TicketArea::sendRound(const std::optional<QString>& tableId, const QString& ticketId, qint32 round,
                                 const QString& outboxKind) {
  CartArea carts(store_, staffId_, [this](const QString& key) { return session_.tr(key); });
  const CartBill bill = carts.bill(tableId);
  if (bill.lines.isEmpty()) refuseTicket("cart", "cart is empty");
  FiredRound fired;
  fired.ticketId = ticketId;
  fired.tableId = tableId;
  fired.round = round;
  // One time serves every line of the round and its outbox message, so they agree to the
  // millisecond.
  const QString at = ticketNow();
  // Positions run on across rounds: if the last line sits at 3, the new ones get 4, 5 and so on,
  // which keeps the bill in the order it was sent.
  SQLite::Statement pos(store_.db(), "SELECT COALESCE(MAX(position), 0) FROM ticket_lines WHERE ticket_id = ?");
  sql::bind(pos, 1, ticketId);
  pos.executeStep();
  qint64 position = pos.getColumn(0).getInt64();
  pos.reset();
  SQLite::Statement line(store_.db(),
                         "INSERT INTO ticket_lines (id, ticket_id, round, item_id, name, qty, variant, config, "
                         "total_minor, fired_at, position) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // The round goes to the kitchen board with the bill.
  KitchenArea::NewTicket kitchen;
  // The order's kitchen note goes with the round it was written for: the card shows it with the first
  // line, before that line's own note.
  std::optional<QString> orderNote = trimmedOrNone(carts.kitchenNote(tableId));
  for (const CartLineView& l : bill.lines) {
    QJsonObject config = saleLineConfig(store_, l);
    // What the sale of the bill takes of the line besides its receipt rows.
    config.insert(QStringLiteral("kind"), l.kind());
    config.insert(QStringLiteral("unitMinor"), l.auxNumber());
    // settle() reads kind, unitMinor and note back out of this config, so the key names must stay
    // the same in both places.
    if (l.note()) config.insert(QStringLiteral("note"), *l.note());
    if (l.kitchenNote()) config.insert(QStringLiteral("kitchenNote"), *l.kitchenNote());
    // A staff drink's own charge replaces the line total, and the deal's cut comes off either one.
    // A line of 900 charged at 450 as a staff drink, with a cut of 50, is stored as 400.
    const qint64 charged = (l.staffDrink() ? l.staffDrink()->chargedMinor() : l.lineTotalMinor()) - l.dealCutMinor();
    const QString id = ticketNewId("tl-");
    // A prepared statement must be reset before it is bound and run again. Reset keeps the old
    // bindings, so each of the eleven parameters is bound afresh for every line.
    line.reset();
    sql::bind(line, 1, id);
    sql::bind(line, 2, ticketId);
    line.bind(3, round);
    sql::bind(line, 4, l.itemId());
    sql::bind(line, 5, l.name());
    line.bind(6, static_cast<int64_t>(l.qty()));
    // A combo has no variant of its own; its parts appear through lineModifiers instead.
    sql::bind(line, 7, l.kind() == ItemKind::combo ? std::nullopt : l.sizeLabel());
    sql::bind(line, 8, ticketJson(config));
    line.bind(9, static_cast<int64_t>(charged));
    sql::bind(line, 10, at);
    line.bind(11, static_cast<int64_t>(++position));
    line.exec();
    fired.lineIds << id;
    // A kitchen note takes the place of the line's plain note on the card. std::exchange hands
    // over the order's note and leaves none behind, so from the second line on withOrderNote sees
    // just the line's own.
    kitchen.lines << KitchenArea::NewLine{l.name(),
                                          static_cast<qint32>(l.qty()),
                                          l.kind() == ItemKind::combo ? std::nullopt : l.sizeLabel(),
                                          lineModifiers(config),
                                          withOrderNote(std::exchange(orderNote, std::nullopt),
                                                        l.kitchenNote() ? l.kitchenNote() : l.note()),
                                          std::nullopt,
                                          std::nullopt};
  }
  // Has to follow the last read of the cart, including its kitchen note.
  carts.empty(tableId);
  SQLite::Statement ref(store_.db(), "SELECT ref FROM tickets WHERE id = ?");
  sql::bind(ref, 1, ticketId);
  ref.executeStep();
  fired.ref = sql::optText(ref.getColumn(0));
  ref.reset();
  // The board's number is the round within this bill; the ref is what tells bills apart.
  kitchen.number = round;
  kitchen.ref = fired.ref;
  kitchen.source = QStringLiteral("open_ticket");
  kitchen.ticketId = ticketId;
  if (tableId) {
    SQLite::Statement table(store_.db(), "SELECT label FROM floor_tables WHERE id = ?");
    sql::bind(table, 1, *tableId);
    // A table id without a row leaves the label unset, and the round still goes out.
    if (table.executeStep()) kitchen.tableLabel = sql::text(table.getColumn(0));
  }
  KitchenArea(site_).add(kitchen);
  const QString payload = ticketJson(QJsonObject{{"ticketId", ticketId}, {"round", round}});
  site_.deviceSync().send(outboxKind, at, payload);
  // A message still in the outbox after send counts as queued. The match is on the exact payload
  // text, so the same string must be used for both; ticket id and round together single out this
  // round.
  SQLite::Statement held(store_.db(), "SELECT 1 FROM outbox WHERE kind = ? AND payload = ?");
  sql::bind(held, 1, outboxKind);
  sql::bind(held, 2, payload);
  fired.queued = held.executeStep();
  return fired;
}

// Closes the bill without a sale. Setting closed_at takes it out of live() and the open list,
// while its lines keep their own voided flags. The table becomes free at once, unlike after
// settle(), which leaves it dirty.
void TicketArea::voidTicket(const QString& ticketId, const std::optional<QString>& reason) {
  const Live ticket = live(ticketId);
  store_.write(kTicketsArea, [&](SQLite::Database& db) {
    const QString at = ticketNow();
    SQLite::Statement q(db, "UPDATE tickets SET status = 'voided', closed_at = ?, void_reason = ? WHERE id = ?");
    sql::bind(q, 1, at);
    sql::bind(q, 2, trimmedOrNone(reason));
    sql::bind(q, 3, ticket.id);
    q.exec();
    if (ticket.tableId) FloorArea(store_, session_).partyEnded(*ticket.tableId, wireText(TableStatus::free));
    site_.deviceSync().send(outbox_kind::kVoidTicket, at, ticketJson(QJsonObject{{"ticketId", ticket.id}}));
  });
}

void TicketArea::voidLine(const QString& ticketId, const QString& lineId, const std::optional<QString>& reason) {
  const Live ticket = live(ticketId);
  store_.write(kTicketsArea, [&](SQLite::Database& db) {
    // The conditions refuse a line of another bill and a line voided before, so the first reason
    // given is not overwritten. exec() returns the number of rows changed, and zero means nothing
    // matched.
    SQLite::Statement q(db,
                        "UPDATE ticket_lines SET voided = 1, void_reason = ? WHERE id = ? AND ticket_id = ? AND "
                        "voided = 0");
    sql::bind(q, 1, trimmedOrNone(reason));
    sql::bind(q, 2, lineId);
    sql::bind(q, 3, ticket.id);
    if (q.exec() == 0) refuseTicket("line_id", "names no line of the bill that may be voided");
    // Shares its outbox kind with voiding a whole bill; the lineId in the payload marks that a
    // single line is meant.
    site_.deviceSync().send(outbox_kind::kVoidTicket, ticketNow(),
                            ticketJson(QJsonObject{{"ticketId", ticket.id}, {"lineId", lineId}}));
  });
}

// Charges the bill and closes it. Returns the order's id, or none when the sale is recorded but
// still queued. Every refusal made here comes before the store write starts.
std::optional<QString> TicketArea::settle(const QString& ticketId, const BillCharge& charge, const Seller& seller) {
  const Live ticket = live(ticketId);
  Sale sale;
  sale.orderType = QStringLiteral("dine_in");
  sale.ticketId = ticket.id;
  sale.tableId = ticket.tableId;
  // A customer named at payment takes precedence over the one the bill was opened with.
  sale.customerId = charge.tender.customerId() ? charge.tender.customerId() : ticket.customerId;
  sale.note = ticket.note;
  SQLite::Statement l(store_.db(),
                      "SELECT item_id, name, qty, total_minor, config FROM ticket_lines WHERE ticket_id = ? AND "
                      "voided = 0 ORDER BY position, rowid");
  sql::bind(l, 1, ticket.id);
  while (l.executeStep()) {
    // A config without a kind is sold as a plain item, and one without unitMinor gets a unit price
    // of zero.
    const QJsonObject config = QJsonDocument::fromJson(sql::text(l.getColumn(4)).toUtf8()).object();
    const qint64 total = l.getColumn(3).getInt64();
    sale.lines.append(SaleLine{sql::optText(l.getColumn(0)), sql::text(l.getColumn(1)),
                               config.value(QLatin1String("kind")).toString(wireText(ItemKind::item)),
                               l.getColumn(2).getInt64(), config.value(QLatin1String("unitMinor")).toInteger(),
                               total, config, configString(config, "note")});
    sale.subtotalMinor += total;
  }
  l.reset();
  // Reached when every line has been voided, as the query skips those.
  if (sale.lines.isEmpty()) refuseTicket("", "The bill has nothing left to charge. Void it instead.");

  // The bill's discount: one of the branch's presets as listed, or none.
  std::optional<QString> discountKind;
  std::optional<double> discountValue;
  // Without a discount id, the kind and value sent along are ignored; an id with the kind "none"
  // also means no discount.
  if (charge.discountId && charge.discountKind != QLatin1String("none")) {
    std::optional<DiscountView> preset;
    for (const DiscountView& d : CheckoutArea::presets(store_))
      if (d.id() == *charge.discountId && d.active()) preset = d;
    if (!preset) refuseTicket("discount_id", "names no discount");
    // The caller's kind and value must equal the stored preset, so a preset changed since it was
    // shown is refused rather than charged at a figure the guest did not see.
    if (charge.discountKind != preset->kind() || charge.discountValue != preset->value())
      refuseTicket("discount_id", "does not match the discount");
    discountKind = preset->kind();
    discountValue = preset->value();
  }
  // Rewards come off the bill's lines as they are now; the member pays for them in the sale's write.
  const CheckoutInput& t = charge.tender;
  LoyaltyArea loyalty(site_, [this](const QString& key) { return session_.tr(key); });
  LoyaltyArea::Redeemed redeemed;
  if (!t.redemptions().isEmpty()) {
    if (!t.loyaltyMemberId()) refuseTicket("loyalty_member_id", "is required");
    if (World::offline()) refuseTicket("redemptions", "a reward can only be redeemed online");
    redeemed = loyalty.priced(loyalty.billRewardLines(ticket.id), t.redemptions());
  }
  // Prices the bill from its stored lines through the same method that can quote it beforehand,
  // with the discount taken from the preset.
  const TicketBillView figures = priced(ticket.id, redeemed.valueMinor, discountKind, discountValue, charge.waiveService);
  const bool waived = figures.serviceWaived();
  // The sale has one discount figure for both reductions: 450 of discount and 500 of rewards are
  // recorded as 950, and the subtotal stays as it was before them.
  sale.discountMinor = figures.discountMinor() + figures.rewardsMinor();
  sale.taxMinor = figures.taxMinor();
  sale.serviceChargeMinor = figures.serviceChargeMinor();
  sale.totalMinor = figures.totalMinor();
  sale.taxRate = figures.taxRate();
  sale.taxInclusive = figures.taxInclusive();

  // Redemptions are left out of this copy because loyalty.redeem handles them below. The bill's
  // guest name fills in when the tender has no customer name.
  const CheckoutInput input({.methodId = t.methodId(),
                             .tenderedMinor = t.tenderedMinor(),
                             .tipMinor = t.tipMinor(),
                             .tipMethodId = t.tipMethodId(),
                             .customerName = t.customerName() ? t.customerName() : ticket.guestName,
                             .splits = t.splits(),
                             .loyaltyMemberId = t.loyaltyMemberId(),
                             .dineIn = true,
                             .customerId = t.customerId()});
  CheckoutArea checkout(site_, [this](const QString& key) { return session_.tr(key); });
  // The sale comes first because redeeming needs its order id. Keep these steps in one write, so
  // that the sale, the spent rewards, the closed bill and the table's state belong together.
  const QString orderId = store_.write(kTicketsArea, [&](SQLite::Database& db) {
    const QString id = checkout.record(sale, input, seller, outbox_kind::kSettleOpenTicket);
    if (!t.redemptions().isEmpty()) loyalty.redeem(*t.loyaltyMemberId(), id, redeemed.units, ticketNow());
    SQLite::Statement close(db, "UPDATE tickets SET status = 'closed', closed_at = ?, service_waived = ? WHERE id = ?");
    sql::bind(close, 1, ticketNow());
    // Keeps the waiver that was really applied, whether it came from this charge or was already on
    // the bill.
    close.bind(2, waived ? 1 : 0);
    sql::bind(close, 3, ticket.id);
    close.exec();
    if (ticket.tableId) FloorArea(store_, session_).partyEnded(*ticket.tableId, wireText(TableStatus::dirty));
    return id;
  });
  if (checkout.queued(orderId)) return std::nullopt;
  return orderId;
}

// Works out an open bill's figures without changing anything. Rewards come off first and the
// discount applies to what they leave, so swapping the two would change a percentage discount.
TicketBillView TicketArea::priced(const QString& ticketId, qint64 rewardsMinor, const std::optional<QString>& kind,
                                  const std::optional<double>& value, bool waiveService) const {
  const Live ticket = live(ticketId);
  SQLite::Statement lines(store_.db(),
                          "SELECT COALESCE(SUM(total_minor), 0) FROM ticket_lines WHERE ticket_id = ? AND voided = 0");
  sql::bind(lines, 1, ticket.id);
  lines.executeStep();
  const qint64 subtotal = lines.getColumn(0).getInt64();
  // Rewards cannot exceed the lines: 6000 against a subtotal of 5000 counts as 5000 and leaves
  // nothing to discount.
  const qint64 rewards = std::clamp<qint64>(rewardsMinor, 0, subtotal);
  qint64 discount = 0;
  if (kind && *kind != QLatin1String("none")) {
    if (!value) refuseTicket("value", "is required");
    if (*kind == DiscountKind::percentage)
      discount = bill::share(subtotal - rewards, *value);
    else if (*kind == QLatin1String("amount"))
      discount = std::llround(*value);
    else
      refuseTicket("kind", "names no kind of discount");
    // Keeps the remainder from going below zero: an amount of 700 on 600 left becomes 600, and a
    // negative value becomes 0.
    discount = std::clamp<qint64>(discount, 0, subtotal - rewards);
  }
  const bill::Rates rates = bill::Rates::of(store_);
  // Either source is enough, so passing false does not bring back service already waived on the
  // bill.
  const bool waived = waiveService || ticket.serviceWaived;
  return billOf(subtotal, discount, rewards, rates, waived);
}

// Finds closed and voided bills as well, unlike live(), and answers false instead of throwing.
bool TicketArea::exists(Store& store, const QString& ticketId) {
  SQLite::Statement q(store.db(), "SELECT 1 FROM tickets WHERE id = ?");
  sql::bind(q, 1, ticketId);
  return q.executeStep();
}

}  // namespace simcore
