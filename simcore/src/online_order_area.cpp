/*
 * Keeps online orders in the store's online_orders table and takes each one from arrival to
 * closing. arrive() builds an order from a demo template, prices it from the current menu and
 * inserts it as received; setStatus, addPrepTime and cancel then change it through write(), which
 * hands them the order as read inside the store's write and returns it read again. Confirming an
 * order also makes its kitchen ticket, and status changes and cancels are passed to device sync.
 * The arrivals part holds one mutex-guarded list of armed subscribers: SimClock asks due() for the
 * next time and runs tick(), which picks what is due under the lock and creates the orders after
 * releasing it.
 */
#include "online_order_area.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/api/orders.h"
#include "bill_math.h"
#include "keys.h"
#include "kitchen_area.h"
#include "text_fields.h"
#include "simcore/device_sync.h"
#include "simcore/feeds.h"
#include "simcore/runtime.h"
#include "simcore/session_core.h"
#include "simcore/sim_clock.h"
#include "simcore/site.h"
#include "simcore/store.h"

namespace simcore {

using namespace kavro;

namespace {

const QString kDelivery = QStringLiteral("delivery");  // "delivery": the store's area, not an order type

// The default argument is evaluated at each call, so leaving it out means SimClock's time at that
// moment. addPrepTime parses ready_by with this same format, so the two must change together.
QString onlineStamp(const QDateTime& at = SimClock::now()) {
  return at.toString(Qt::ISODateWithMs);
}

[[noreturn]] void refuse(const char* field, const char* detail) {
  throw KavroError::validation(QString::fromLatin1(field), QString::fromLatin1(detail));
}

// Thrown whenever the stored order no longer allows the change: a step that does not follow from
// its status, or an order already closed.
[[noreturn]] void conflict() {
  throw KavroError::server(409, QStringLiteral("DELIVERY_STATUS_CONFLICT"),
                           QStringLiteral("The order changed on another device."));
}

// The steps an order may take from each status.
bool mayStep(const QString& fromText, const QString& toText, const QString& fulfilment) {
  const std::optional<DeliveryStatus> from = deliveryStatusFromWire(fromText);
  const std::optional<DeliveryStatus> to = deliveryStatusFromWire(toText);
  // A text that names no status, on either side, allows no step, so an unreadable stored status
  // ends as a conflict in setStatus.
  if (!from || !to) return false;
  switch (*from) {
    case DeliveryStatus::received:
      return to == DeliveryStatus::confirmed || to == DeliveryStatus::rejected;
    case DeliveryStatus::confirmed:
      // Preparing may be skipped: a confirmed order can go straight to ready.
      return to == DeliveryStatus::preparing || to == DeliveryStatus::ready;
    case DeliveryStatus::preparing:
      return to == DeliveryStatus::ready;
    case DeliveryStatus::ready:
      // A pickup order never goes out for delivery, while any ready order may be marked delivered
      // directly.
      return (to == DeliveryStatus::outForDelivery && fulfilment != Fulfilment::pickup) || to == DeliveryStatus::delivered;
    case DeliveryStatus::outForDelivery:
      return to == DeliveryStatus::delivered;
    // End states. cancel() does not ask this table, so moves to cancelled do not appear in it.
    case DeliveryStatus::delivered:
    case DeliveryStatus::cancelled:
    case DeliveryStatus::rejected:
      return false;
  }
  // The switch has no default, so a compiler can warn when a status is added; this return covers a
  // value outside the listed ones.
  return false;
}

// Reads back the keys that arrive() writes into the lines column. Text that does not parse gives a
// null document, whose array is empty, so the order then shows no lines instead of failing.
QList<TicketLineView> linesOf(const QString& json, const QString& placedAt) {
  QList<TicketLineView> lines;
  for (const QJsonValue& v : QJsonDocument::fromJson(json.toUtf8()).array()) {
    const QJsonObject o = v.toObject();
    QList<QString> modifiers;
    for (const QJsonValue& m : o.value(QLatin1String("modifiers")).toArray()) modifiers << m.toString();
    // arrive() leaves the key out for an item without a size; a missing key reads as undefined,
    // which is not a string, and so becomes no variant.
    const QJsonValue variant = o.value(QLatin1String("variant"));
    // The amount passes through a double, exact for whole numbers up to 2^53. The stored lines
    // carry no round or firing time, so each gets round 1 and the time the order was placed.
    lines << TicketLineView(
        {.id = o.value(QLatin1String("id")).toString(),
         .itemId = o.value(QLatin1String("itemId")).toString(),
         .name = o.value(QLatin1String("name")).toString(),
         .qty = o.value(QLatin1String("qty")).toInt(),
         .variant = variant.isString() ? std::optional<QString>(variant.toString()) : std::nullopt,
         .modifiers = modifiers,
         .totalMinor = static_cast<qint64>(o.value(QLatin1String("totalMinor")).toDouble()),
         .round = 1,
         .firedAt = placedAt});
  }
  return lines;
}

// orderOf reads these columns by position, so a new one belongs at the end. The trailing space
// matters because callers append their WHERE clause directly.
const char* kOrderColumns =
    "SELECT id, ref, fulfilment, status, customer_name, customer_phone, address, note, payment_label, "
    "subtotal_minor, discount_minor, delivery_fee_minor, total_minor, tax_minor, lines, placed_at, channel, courier, "
    "ready_by, prep_minutes, ready_at, closed, paid_online FROM online_orders ";

// `paidTender`: the online tender's name as the payment methods give it now. An order paid on the
// platform carries it, in the language in use, so that the charge sheet finds the tender by it.
DeliveryOrderView orderOf(SQLite::Statement& q, const QString& paidTender) {
  const QString placedAt = sql::text(q.getColumn(15));
  std::optional<QString> payment = sql::optText(q.getColumn(8));
  // Column 22 is paid_online. With no online tender among the payment methods `paidTender` is
  // empty, and the label stored with the order stays.
  if (q.getColumn(22).getInt() != 0 && !paidTender.isEmpty()) payment = paidTender;
  return DeliveryOrderView({.id = sql::text(q.getColumn(0)),
                            .ref = sql::optText(q.getColumn(1)),
                            .fulfilment = sql::text(q.getColumn(2)),
                            .status = sql::text(q.getColumn(3)),
                            .customerName = sql::text(q.getColumn(4)),
                            .customerPhone = sql::text(q.getColumn(5)),
                            .address = sql::optText(q.getColumn(6)),
                            .note = sql::optText(q.getColumn(7)),
                            .paymentLabel = payment,
                            .subtotalMinor = q.getColumn(9).getInt64(),
                            .discountMinor = q.getColumn(10).getInt64(),
                            .deliveryFeeMinor = q.getColumn(11).getInt64(),
                            .totalMinor = q.getColumn(12).getInt64(),
                            .taxMinor = q.getColumn(13).getInt64(),
                            .lines = linesOf(sql::text(q.getColumn(14)), placedAt),
                            .placedAt = placedAt,
                            .channel = sql::optText(q.getColumn(16)),
                            .courier = sql::optText(q.getColumn(17)),
                            .readyBy = sql::optText(q.getColumn(18)),
                            .prepMinutes = q.getColumn(19).getInt64(),
                            .readyAt = sql::optText(q.getColumn(20)),
                            .closed = q.getColumn(21).getInt() != 0});
}

// A resource that does not open, bad JSON or a missing key all lead to an empty object, in which
// arrive() finds no templates and so creates nothing.
QJsonObject demoOrders() {
  QFile file(QStringLiteral(":/simcore/data/floor.json"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("onlineOrders")).toObject();
}

}  // namespace

OnlineOrderArea::OnlineOrderArea(Site& site, std::function<QString(const QString&)> tr)
    : site_(site), store_(site.store()), tr_(std::move(tr)) {}

QList<DeliveryOrderView> OnlineOrderArea::list(const std::optional<QString>& statuses) const {
  QStringList wanted;
  // "received, ready" gives two names after trimming. An empty text or a lone comma gives none,
  // which counts as no filter, the same as passing nothing.
  if (statuses)
    for (const QString& s : statuses->split(QLatin1Char(','), Qt::SkipEmptyParts)) wanted << s.trimmed();
  // rowid settles the order of two arrivals with the same stamp. The status filter is applied
  // below, on the rows read.
  SQLite::Statement q(store_.db(), std::string(kOrderColumns) + "WHERE closed = 0 ORDER BY placed_at, rowid");
  QList<DeliveryOrderView> list;
  const QString tender = paidTender();
  while (q.executeStep()) {
    DeliveryOrderView order = orderOf(q, tender);
    if (wanted.isEmpty() || wanted.contains(order.status())) list << order;
  }
  return list;
}

// Closed orders are found too, unlike in list(). write() depends on this to return an order that
// its change has just closed.
DeliveryOrderView OnlineOrderArea::detail(const QString& id) const {
  SQLite::Statement q(store_.db(), std::string(kOrderColumns) + "WHERE id = ?");
  sql::bind(q, 1, id);
  if (!q.executeStep()) refuse("delivery_id", "names no online order");
  return orderOf(q, paidTender());
}

// As the checkout names its methods: the text of "payment.<id>" when there is one, else the stored name.
QString OnlineOrderArea::paidTender() const {
  // When several methods are marked online, the one first in sort order gives the name.
  SQLite::Statement q(store_.db(), "SELECT id, name FROM payment_methods WHERE online = 1 ORDER BY sort_order, rowid LIMIT 1");
  if (!q.executeStep()) return {};
  const QString key = QStringLiteral("payment.") + sql::text(q.getColumn(0));
  const QString named = tr_ ? tr_(key) : QString();
  // A lookup that returns nothing, or the key itself, counts as having no text, and the stored
  // name is used.
  return named.isEmpty() || named == key ? sql::text(q.getColumn(1)) : named;
}

bool OnlineOrderArea::paidOnline(const QString& id) const {
  SQLite::Statement q(store_.db(), "SELECT paid_online FROM online_orders WHERE id = ?");
  sql::bind(q, 1, id);
  if (!q.executeStep()) refuse("delivery_id", "names no online order");
  return q.getColumn(0).getInt() != 0;
}

// The order is read inside the store's write, so the checks in `change` and its UPDATE work from
// the same state. `change` sees the order as it was before; the second read returns what was
// stored.
DeliveryOrderView OnlineOrderArea::write(const QString& id, const std::function<void(const DeliveryOrderView&)>& change) {
  store_.write({kDelivery}, [&](SQLite::Database&) { change(detail(id)); });
  return detail(id);
}

DeliveryOrderView OnlineOrderArea::setStatus(const QString& id, const QString& status) {
  // Every status but an arrival's own and a cancel (a call of its own) is a step a person takes.
  const std::optional<DeliveryStatus> step = deliveryStatusFromWire(status);
  if (!step || step == DeliveryStatus::received || step == DeliveryStatus::cancelled)
    refuse("status", "is not an order status");
  return write(id, [&](const DeliveryOrderView& order) {
    // This also keeps the kitchen ticket from being made twice: a second "confirmed" finds the
    // order already confirmed, which is no step, and ends as a conflict.
    if (order.closed() || !mayStep(order.status(), status, order.fulfilment())) conflict();
    const QDateTime now = SimClock::now();
    // A null bound to COALESCE keeps the stored time, so each step sets only the time that belongs
    // to it.
    SQLite::Statement q(store_.db(),
                        "UPDATE online_orders SET status = ?, ready_by = COALESCE(?, ready_by), "
                        "ready_at = COALESCE(?, ready_at), closed = ? WHERE id = ?");
    sql::bind(q, 1, status);
    // The promise runs from acceptance, not from arrival: confirmed at 12:00 with 20 preparation
    // minutes gives 12:20.
    sql::bind(q, 2,
              status == DeliveryStatus::confirmed
                  ? std::optional<QString>(onlineStamp(now.addSecs(60 * order.prepMinutes())))
                  : std::nullopt);
    sql::bind(q, 3, status == DeliveryStatus::ready ? std::optional<QString>(onlineStamp(now)) : std::nullopt);
    // Only a rejection closes the order here. A delivered one stays open, and so stays in list(),
    // until close() or cancel() ends it.
    q.bind(4, status == DeliveryStatus::rejected ? 1 : 0);
    sql::bind(q, 5, id);
    q.exec();
    // Uses the same `now` as the row, so the message and the stored times agree.
    site_.deviceSync().send(
        outbox_kind::kDeliveryStatus, onlineStamp(now),
        QString::fromUtf8(QJsonDocument(QJsonObject{{"deliveryId", id}, {"status", status}})
                              .toJson(QJsonDocument::Compact)));
    // `order` still holds the old status and ready_by, but toKitchen reads only the ref, id, lines
    // and note, which this step leaves alone.
    if (status == DeliveryStatus::confirmed) toKitchen(order);
  });
}

void OnlineOrderArea::toKitchen(const DeliveryOrderView& order) {
  KitchenArea::NewTicket ticket;
  // A COUNT without GROUP BY yields one row even when nothing matches, so the step's result needs
  // no check: no online tickets gives 1, four give 5.
  SQLite::Statement n(store_.db(), "SELECT COUNT(*) + 1 FROM kitchen_tickets WHERE source = 'online'");
  n.executeStep();
  ticket.number = n.getColumn(0).getInt();
  ticket.ref = order.ref();
  ticket.source = QStringLiteral("online");
  ticket.onlineOrderId = order.id();
  for (const TicketLineView& line : order.lines())
    ticket.lines << KitchenArea::NewLine{line.name(), line.qty(), line.variant(), line.modifiers(), std::nullopt,
                                         std::nullopt, std::nullopt};
  // The order's note travels on the first ticket line. A blank note is dropped, and the check for
  // lines keeps first() off an empty list.
  if (order.note() && !order.note()->trimmed().isEmpty() && !ticket.lines.isEmpty()) ticket.lines.first().note = order.note();
  KitchenArea(site_).add(ticket);
}

DeliveryOrderView OnlineOrderArea::addPrepTime(const QString& id, quint32 addMinutes) {
  // Beyond four hours it is no longer the same order's preparation.
  if (addMinutes == 0 || addMinutes > 240) refuse("add_minutes", "amount is out of range");
  return write(id, [&](const DeliveryOrderView& order) {
    // Time can be added only between acceptance and ready: a received order has no promise to
    // extend, and a ready one is already prepared.
    if (order.closed() ||
        (order.status() != DeliveryStatus::confirmed && order.status() != DeliveryStatus::preparing))
      conflict();
    // The addition extends the promised time, not the present: 10 minutes added at 12:15 to a
    // promise of 12:20 gives 12:30. Without a stored time it counts from now.
    const QDateTime readyBy =
        order.readyBy() ? QDateTime::fromString(*order.readyBy(), Qt::ISODateWithMs) : SimClock::now();
    SQLite::Statement q(store_.db(), "UPDATE online_orders SET prep_minutes = ?, ready_by = ? WHERE id = ?");
    // prep_minutes grows by the same amount, so it stays the whole time granted: 20 and 10 become
    // 30.
    q.bind(1, static_cast<int64_t>(order.prepMinutes() + addMinutes));
    sql::bind(q, 2, onlineStamp(readyBy.addSecs(60LL * addMinutes)));
    sql::bind(q, 3, id);
    q.exec();
  });
}

DeliveryOrderView OnlineOrderArea::cancel(const QString& id, const std::optional<QString>& reason, bool restoreStock) {
  const std::optional<QString> why = trimmedOrNone(reason);
  return write(id, [&](const DeliveryOrderView& order) {
    // Any open order may be cancelled, whatever step it has reached; mayStep is not consulted.
    if (order.closed()) conflict();
    // Taken from the status before the UPDATE. An order nobody has accepted is stored as rejected
    // and must have a reason; an accepted one becomes cancelled, and its reason is optional.
    const bool declining = order.status() == DeliveryStatus::received;
    if (declining && !why) refuse("reason", "is required");
    SQLite::Statement q(store_.db(), "UPDATE online_orders SET status = ?, closed = 1 WHERE id = ?");
    q.bind(1, declining ? "rejected" : "cancelled");
    sql::bind(q, 2, id);
    q.exec();
    QJsonObject payload{{"deliveryId", id}, {"restoreStock", restoreStock}};
    // Without a reason the key is left out of the message altogether, not sent as an empty text.
    if (why) payload.insert(QStringLiteral("reason"), *why);
    site_.deviceSync().send(outbox_kind::kDeliveryCancel, onlineStamp(),
                            QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
    // Called for a declined order as well, although that one has no ticket yet, as tickets are
    // made on confirmation.
    KitchenArea(site_).dropOnlineOrder(id);
  });
}

DeliverySettingsView OnlineOrderArea::settings() const {
  SQLite::Statement q(store_.db(),
                      "SELECT in_mall_enabled, in_mall_mode, in_mall_prep_minutes, outside_enabled, outside_mode, "
                      "outside_prep_minutes FROM delivery_settings WHERE id = 1");
  // Without a settings row both channels read as closed, so arrive() takes no orders.
  if (!q.executeStep())
    return DeliverySettingsView(
        {.inMallMode = QStringLiteral("closed"), .outsideMode = QStringLiteral("closed")});
  return DeliverySettingsView({.inMallEnabled = q.getColumn(0).getInt() != 0,
                               .inMallMode = sql::text(q.getColumn(1)),
                               .inMallPrepMinutes = q.getColumn(2).getInt64(),
                               .outsideEnabled = q.getColumn(3).getInt() != 0,
                               .outsideMode = sql::text(q.getColumn(4)),
                               .outsidePrepMinutes = q.getColumn(5).getInt64()});
}

DeliverySettingsView OnlineOrderArea::setAccepting(const QString& channel, const QString& mode) {
  if (!acceptingModeFromWire(mode)) refuse("mode", "is not an accepting mode");
  // Set by both known channels; the remaining branch does not return, as refuse() always throws,
  // so the write below has a statement to run.
  const char* sql = nullptr;
  if (channel == DeliveryMode::inMall)
    sql = "UPDATE delivery_settings SET in_mall_mode = ? WHERE id = 1 AND in_mall_enabled = 1";
  else if (channel == DeliveryMode::outside)
    sql = "UPDATE delivery_settings SET outside_mode = ? WHERE id = 1 AND outside_enabled = 1";
  else
    refuse("channel", "is not a delivery channel");
  store_.write({kDelivery}, [&](SQLite::Database& db) {
    SQLite::Statement q(db, sql);
    sql::bind(q, 1, mode);
    // The statement's WHERE requires the channel to be enabled, so no changed row means it is not.
    // SQLite counts matched rows even when the value stays the same, so choosing the current mode
    // again is accepted.
    if (q.exec() != 1) refuse("channel", "is not enabled for this branch");
  });
  return settings();
}

void OnlineOrderArea::close(const QString& id, const QString& orderId) {
  store_.write({kDelivery}, [&](SQLite::Database& db) {
    // The closed = 0 condition lets an order be charged into one sale only: a second close matches
    // no row and is a conflict, as is an unknown id.
    SQLite::Statement q(db, "UPDATE online_orders SET closed = 1, order_id = ? WHERE id = ? AND closed = 0");
    sql::bind(q, 1, orderId);
    sql::bind(q, 2, id);
    if (q.exec() != 1) conflict();
  });
}

std::optional<QString> OnlineOrderArea::arrive(int sequence) {
  const QJsonArray templates = demoOrders().value(QLatin1String("orders")).toArray();
  if (templates.isEmpty()) return std::nullopt;
  // The templates repeat in turn: with three of them, sequence 5 takes index 2.
  const QJsonObject t = templates.at(sequence % templates.size()).toObject();
  const QString channel = t.value(QLatin1String("channel")).toString();
  const DeliverySettingsView s = settings();
  // A template whose channel is not the in-mall one follows the outside settings.
  const bool inMall = channel == DeliveryMode::inMall;
  const bool enabled = inMall ? s.inMallEnabled() : s.outsideEnabled();
  const QString mode = inMall ? s.inMallMode() : s.outsideMode();
  if (!enabled || mode == AcceptingMode::closed) return std::nullopt;

  // Priced from the menu as it stands, tax included at the branch's rate.
  SQLite::Statement branch(store_.db(), "SELECT tax_rate, tax_inclusive FROM branch LIMIT 1");
  const double taxRate = branch.executeStep() ? bill::checkedTaxRate(branch.getColumn(0).getDouble()) : 0;
  const bool taxInclusive = branch.getColumn(1).getInt() != 0;
  // Ends the read here; a SELECT stopped at its first row would otherwise hold its read
  // transaction open into the write below.
  branch.reset();
  QJsonArray lines;
  qint64 subtotal = 0;
  for (const QJsonValue& v : t.value(QLatin1String("lines")).toArray()) {
    const QJsonObject l = v.toObject();
    const QString itemId = l.value(QLatin1String("item")).toString();
    const QString size = l.value(QLatin1String("size")).toString();
    // The size's own price wins; when the item has no size with this label the join gives null and
    // the item's price applies.
    SQLite::Statement item(store_.db(),
                           "SELECT i.name, COALESCE(z.price_minor, i.price_minor) FROM items i "
                           "LEFT JOIN item_sizes z ON z.item_id = i.id AND z.label = ? WHERE i.id = ? AND i.active = 1");
    sql::bind(item, 1, size);
    sql::bind(item, 2, itemId);
    // An item that is unknown or no longer active is left out, and the order arrives with the
    // rest.
    if (!item.executeStep()) continue;
    const int qty = l.value(QLatin1String("qty")).toInt(1);
    const qint64 total = item.getColumn(1).getInt64() * qty;
    subtotal += total;
    QJsonObject line{{"id", QStringLiteral("dl-") + QUuid::createUuid().toString(QUuid::Id128).left(12)},
                     {"itemId", itemId},
                     {"name", sql::text(item.getColumn(0))},
                     {"qty", qty},
                     {"modifiers", l.value(QLatin1String("modifiers")).toArray()},
                     {"totalMinor", total}};
    if (!size.isEmpty()) line.insert(QStringLiteral("variant"), size);
    lines << line;
  }
  // When none of the template's items is on the menu, no order is made at all.
  if (lines.isEmpty()) return std::nullopt;
  const qint64 fee = t.value(QLatin1String("deliveryFeeMinor")).toInteger();
  const qint64 total = subtotal + fee;
  // With inclusive prices the tax is the share contained in the total, fee included: 11500 at a
  // rate of 0.15 holds 11500 * 0.15 / 1.15 = 1500.
  const qint64 tax = taxInclusive ? std::llround(static_cast<double>(total) * taxRate / (1 + taxRate))
                                  : std::llround(static_cast<double>(subtotal) * taxRate);
  const qint64 prep = inMall ? s.inMallPrepMinutes() : s.outsidePrepMinutes();
  // A missing or empty template text is stored as null, not as an empty string.
  const auto opt = [&](const char* key) {
    const QString v = t.value(QLatin1String(key)).toString();
    return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
  };

  const QString id = QStringLiteral("dlv-") + QUuid::createUuid().toString(QUuid::Id128).left(16);
  // The insert and an automatic acceptance share this write. setStatus opens another one inside
  // it, so Store::write has to allow nesting.
  store_.write({kDelivery}, [&](SQLite::Database& db) {
    // Closed orders count too, as their rows remain: the first order is W-1001, and with four rows
    // stored the next is W-1005.
    SQLite::Statement n(db, "SELECT COUNT(*) + 1001 FROM online_orders");
    n.executeStep();
    const QString ref = QStringLiteral("W-") + QString::number(n.getColumn(0).getInt64());
    n.reset();
    SQLite::Statement q(db,
                        "INSERT INTO online_orders (id, ref, fulfilment, status, channel, customer_name, customer_phone, "
                        "address, note, payment_label, subtotal_minor, delivery_fee_minor, tax_minor, total_minor, "
                        "lines, placed_at, prep_minutes, paid_online) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    sql::bind(q, 1, id);
    sql::bind(q, 2, ref);
    sql::bind(q, 3, t.value(QLatin1String("fulfilment")).toString());
    // Stored as received even on an "auto" channel, so that setStatus finds a valid step and sets
    // the ready time, tells device sync and makes the ticket just as for a person.
    sql::bind(q, 4, QString(wireText(DeliveryStatus::received)));
    sql::bind(q, 5, channel);
    sql::bind(q, 6, t.value(QLatin1String("customerName")).toString());
    sql::bind(q, 7, t.value(QLatin1String("customerPhone")).toString());
    sql::bind(q, 8, opt("address"));
    sql::bind(q, 9, opt("note"));
    sql::bind(q, 10, opt("paymentLabel"));
    q.bind(11, static_cast<int64_t>(subtotal));
    q.bind(12, static_cast<int64_t>(fee));
    q.bind(13, static_cast<int64_t>(tax));
    q.bind(14, static_cast<int64_t>(total));
    sql::bind(q, 15, QString::fromUtf8(QJsonDocument(lines).toJson(QJsonDocument::Compact)));
    sql::bind(q, 16, onlineStamp());
    q.bind(17, static_cast<int64_t>(prep));
    q.bind(18, t.value(QLatin1String("paidOnline")).toBool() ? 1 : 0);
    q.exec();
    // An "auto" channel accepts on arrival.
    if (mode == AcceptingMode::auto_) setStatus(id, wireText(DeliveryStatus::confirmed));
  });
  // Read and announced after the write has returned, so the alert speaks of an order that detail()
  // can find. The insert bound a ref, which is why it is dereferenced unchecked below.
  const DeliveryOrderView order = detail(id);
  QString body = *order.ref() + QStringLiteral(" · ") + order.customerName();
  Feeds::instance().alert(Alert{Alert::Kind::Notify, tr_(QStringLiteral("delivery.new_order")), body,
                                QStringLiteral("delivery:") + id});
  return id;
}

namespace arrivals {

namespace {

// One subscriber's schedule. Its site is borrowed, not owned, and the subscriber pointer serves
// only as an identity to compare.
struct Armed {
  const void* subscriber;
  Site* site;
  std::function<QString(const QString&)> tr;
  qint64 nextMs;
  int sequence;
  quint64 clock;  // SimClock's generation when nextMs was set
};

// `lock` guards `armed`, which is reached by arm and disarm as well as by the clock's callbacks.
struct Schedule {
  std::mutex lock;
  std::vector<Armed> armed;
};

// Built on first use, which C++ makes safe when several threads get here at once.
Schedule& schedule() {
  static Schedule s;
  return s;
}

// Runs under the runtime's lock: lets what is due arrive, one order per site and tick.
void tick() {
  // Leaves the schedules untouched while offline, so an overdue order arrives at the first tick
  // after the service is back.
  if (World::offline()) return;
  const qint64 now = SimClock::nowMs();
  // Due entries are copied out, so the store work and alerts below run without the schedule lock.
  std::vector<Armed> due;
  {
    std::lock_guard guard(schedule().lock);
    for (Armed& a : schedule().armed) {
      // The clock was switched or set: the schedule starts again from now.
      if (a.clock != SimClock::generation()) {
        a.clock = SimClock::generation();
        a.nextMs = now + kFirstAfterMinutes * 60000LL;
        continue;
      }
      if (a.nextMs > now) continue;
      // Copied before the counter moves, so the first arrival uses sequence 0.
      due.push_back(a);
      // Counted from now, not from the time that was missed: advancing the clock by an hour brings
      // one order, not five.
      a.nextMs = now + kEveryMinutes * 60000LL;
      ++a.sequence;
    }
  }
  // Subscribers of one database share its orders.
  std::vector<Site*> done;
  for (const Armed& a : due) {
    if (std::find(done.begin(), done.end(), a.site) != done.end()) continue;
    // Marked before the attempt, so a failed arrival is not tried again in this tick for another
    // subscriber of the same site. The first due subscriber supplies the texts and the sequence.
    done.push_back(a.site);
    // Catching per site lets the remaining sites still get their orders.
    try {
      OnlineOrderArea(*a.site, a.tr).arrive(a.sequence);
    } catch (const std::exception& e) {
      // Nobody waits on this tick: the branch's log keeps the failure.
      a.site->deviceSync().logs().add(
          onlineStamp(), QStringLiteral("error"),
          QStringLiteral("online order did not arrive: %1").arg(QString::fromUtf8(e.what())));
    }
  }
}

// When the next order is due: the earliest of the armed schedules; now for one whose clock was switched
// or set, which the tick starts again from now; a second on while offline holds back one that is due.
std::optional<qint64> due() {
  const qint64 now = SimClock::nowMs();
  std::optional<qint64> next;
  std::lock_guard guard(schedule().lock);
  for (const Armed& a : schedule().armed) {
    const qint64 at = a.clock != SimClock::generation() ? now : a.nextMs;
    if (!next || at < *next) next = at;
  }
  // While offline tick() returns without moving nextMs, so reporting the overdue time would make
  // the order due again at once, over and over.
  if (next && *next <= now && World::offline()) next = now + 1000;
  return next;
}

}  // namespace

void arm(const void* subscriber, Site& site, std::function<QString(const QString&)> tr) {
  std::lock_guard guard(schedule().lock);
  for (Armed& a : schedule().armed)
    if (a.subscriber == subscriber) {
      // Arming again replaces the site and texts but keeps the time and sequence, so a repeated
      // subscription does not put off the next order.
      a.site = &site;
      a.tr = std::move(tr);
      return;
    }
  schedule().armed.push_back(Armed{subscriber, &site, std::move(tr),
                                   SimClock::nowMs() + kFirstAfterMinutes * 60000LL, 0, SimClock::generation()});
  // Called with the schedule lock held: setTicker must not run due() before it returns, as that
  // takes the same non-recursive mutex.
  SimClock::setTicker([] { Runtime::instance().exclusive(&tick); }, &due);
}

void disarm(const void* subscriber) {
  std::lock_guard guard(schedule().lock);
  auto& armed = schedule().armed;
  // An unknown subscriber changes nothing. The ticker stays set; with no schedule left due()
  // returns none.
  armed.erase(std::remove_if(armed.begin(), armed.end(), [&](const Armed& a) { return a.subscriber == subscriber; }),
              armed.end());
}

}  // namespace arrivals

}  // namespace simcore
