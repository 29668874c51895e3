/*
 * Stores the counter's cart and one cart per table in SQLite, and works out their lines, deals and
 * totals from the stored rows on request, so there is no cached price to keep in step. Changes run
 * inside a store write, and the edits to a line's item, price or quantity call settleDeals before
 * they return the newly priced lines. Pricing has a single path: line amounts, applied deals in
 * order, rewards, the cart's own discount, then service charge and tax. Deals that settling drops
 * leave a notice, which waits in a table until it is taken. A whole cart can be captured as a
 * snapshot and put back later.
 */
#include "cart_area.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>
#include <cmath>

#include "bill_math.h"
#include "catalog_area.h"
#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/api/orders.h"
#include "simcore/store.h"
#include "staff_drinks.h"

namespace simcore {

using namespace kavro;

// A stored line; named outside the anonymous namespace because CartArea::Priced holds them.
namespace cart_store {
// One row of cart_lines in memory. Money is held as whole minor units, and config carries the
// descriptive part (name, size, add-ons, optionals, combo parts) as JSON. A set staffDrink changes
// both what the line is charged and whether deals may use it.
struct Line {
  QString key;
  // Sort key within the cart. Two lines may share a value after a removed line is restored, so
  // loadLines breaks ties by key.
  qint64 position = 0;
  QString itemId;
  QString kind;
  qint64 qty = 0;
  qint64 unitMinor = 0;
  QJsonObject config;
  std::optional<QString> note;
  std::optional<QString> kitchenNote;
  std::optional<QJsonObject> staffDrink;
  qint64 printedQty = 0;  // on the kitchen's paper already, from a chit printed before the round

  qint64 grossMinor() const { return unitMinor * qty; }
  // What the line adds to the bill: a staff drink is charged only its extras.
  qint64 chargedMinor() const {
    // A marked line ignores its own price: 2 units at 450 are 900 gross, but with chargedMinor 60
    // in the mark they add 60 to the bill. A mark without that number adds 0.
    return staffDrink ? staffDrink->value(QLatin1String("chargedMinor")).toInteger() : grossMinor();
  }
  // Marked lines are left out because deals value units at the full unitMinor, which a staff drink
  // is not charged.
  bool takesDeals() const { return kind == ItemKind::item && !staffDrink; }
};

}  // namespace cart_store

namespace {

using cart_store::Line;

// The list handed to store_.write as its first argument by the methods that change a cart.
const QStringList kCarts{QStringLiteral("carts")};
const QString kCounter = QStringLiteral("counter");
// Besides keeping table rows apart from the counter's, this prefix is what price tests to decide
// on the service charge, so changing it affects the bill as well as the stored ids.
const QString kTablePrefix = QStringLiteral("table:");
using bill::kMillion;
using bill::ppm;
using bill::roundDiv;

// Keeps absent and empty apart: a missing key, a JSON null or a value that is not a string gives
// nullopt, while an empty string is returned as an empty string.
std::optional<QString> optString(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (!v.isString()) return std::nullopt;
  return v.toString();
}

QJsonArray addonsJson(const QList<CartAddonView>& addons) {
  QJsonArray out;
  for (const CartAddonView& a : addons)
    out.append(QJsonObject{{"addonId", a.addonId()}, {"name", a.name()}, {"qty", a.qty()}, {"priceMinor", a.auxNumber()}});
  return out;
}

QJsonArray optionalsJson(const QList<CartOptionalView>& optionals) {
  QJsonArray out;
  for (const CartOptionalView& o : optionals)
    out.append(QJsonObject{{"optionalId", o.optionalId()}, {"label", o.label()}, {"priceMinor", o.auxNumber()}});
  return out;
}

// Reverses addonsJson, so the key names in the two must stay the same. A missing text reads as
// empty and a missing number as 0, with no error raised.
QList<CartAddonView> addonsOf(const QJsonArray& array) {
  QList<CartAddonView> out;
  for (const QJsonValue& v : array) {
    const QJsonObject a = v.toObject();
    out.append(CartAddonView(a.value(QLatin1String("addonId")).toString(), a.value(QLatin1String("name")).toString(),
                             a.value(QLatin1String("qty")).toInteger(), a.value(QLatin1String("priceMinor")).toInteger()));
  }
  return out;
}

QList<CartOptionalView> optionalsOf(const QJsonArray& array) {
  QList<CartOptionalView> out;
  for (const QJsonValue& v : array) {
    const QJsonObject o = v.toObject();
    out.append(CartOptionalView(o.value(QLatin1String("optionalId")).toString(),
                                o.value(QLatin1String("label")).toString(),
                                o.value(QLatin1String("priceMinor")).toInteger()));
  }
  return out;
}

// Builds the JSON kept in a line's config column. Absent sizes and empty lists leave their key
// out, so two identical lines yield equal objects; addLine relies on that to merge them and
// replaceLine to see that nothing changed.
QJsonObject configOf(const NewCartLine& line) {
  QJsonObject config{{"name", line.name}};
  if (line.sizeLabel) config.insert(QStringLiteral("sizeLabel"), *line.sizeLabel);
  if (!line.addons.isEmpty()) config.insert(QStringLiteral("addons"), addonsJson(line.addons));
  if (!line.optionals.isEmpty()) config.insert(QStringLiteral("optionals"), optionalsJson(line.optionals));
  if (!line.parts.isEmpty()) {
    QJsonArray parts;
    for (const CartPartView& p : line.parts) {
      QJsonObject part{{"itemId", p.itemId()},
                       {"itemName", p.itemName()},
                       {"qty", p.qty()},
                       {"upchargeMinor", p.upchargeMinor()},
                       {"addons", addonsJson(p.addons())},
                       {"optionals", optionalsJson(p.optionals())},
                       {"slot", p.auxText1()},
                       {"slotName", p.auxText2()}};
      if (p.sizeLabel()) part.insert(QStringLiteral("sizeLabel"), *p.sizeLabel());
      if (p.auxText3()) part.insert(QStringLiteral("note"), *p.auxText3());
      parts.append(part);
    }
    config.insert(QStringLiteral("parts"), parts);
  }
  return config;
}

// Rebuilds the combo parts that configOf wrote. A part without a stored qty counts as 1, whereas a
// missing upcharge counts as 0.
QList<CartPartView> partsOf(const QJsonArray& array) {
  QList<CartPartView> out;
  for (const QJsonValue& v : array) {
    const QJsonObject p = v.toObject();
    out.append(CartPartView({.auxText1 = p.value(QLatin1String("slot")).toString(),
                             .auxText2 = p.value(QLatin1String("slotName")).toString(),
                             .itemId = p.value(QLatin1String("itemId")).toString(),
                             .itemName = p.value(QLatin1String("itemName")).toString(),
                             .sizeLabel = optString(p, "sizeLabel"),
                             .qty = p.value(QLatin1String("qty")).toInteger(1),
                             .upchargeMinor = p.value(QLatin1String("upchargeMinor")).toInteger(),
                             .addons = addonsOf(p.value(QLatin1String("addons")).toArray()),
                             .optionals = optionalsOf(p.value(QLatin1String("optionals")).toArray()),
                             .auxText3 = optString(p, "note")}));
  }
  return out;
}

// QJsonObject keeps its keys sorted, so equal objects give the same text whatever order they were
// filled in. The config comparison in replaceLine's SQL depends on this.
QString jsonText(const QJsonObject& o) {
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Text that does not parse, or whose top level is not an object, gives an empty object instead of
// an error, so readers downstream see default values.
QJsonObject jsonObject(const QString& text) {
  return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The list index of a line returned here is its identity while pricing: free units, cuts and
// labels are all kept by that index. The line_key tie-break makes the order repeatable between
// calls.
QList<Line> loadLines(Store& store, const QString& row) {
  QList<Line> out;
  SQLite::Statement q(store.db(),
                      "SELECT line_key, position, item_id, kind, qty, unit_minor, config, note, kitchen_note, "
                      "staff_drink, printed_qty FROM cart_lines WHERE cart_id = ? ORDER BY position, line_key");
  sql::bind(q, 1, row);
  while (q.executeStep()) {
    Line l;
    l.key = sql::text(q.getColumn(0));
    l.position = q.getColumn(1).getInt64();
    l.itemId = sql::text(q.getColumn(2));
    l.kind = sql::text(q.getColumn(3));
    l.qty = q.getColumn(4).getInt64();
    l.unitMinor = q.getColumn(5).getInt64();
    l.config = jsonObject(sql::text(q.getColumn(6)));
    l.note = sql::optText(q.getColumn(7));
    l.kitchenNote = sql::optText(q.getColumn(8));
    // SQL NULL means no mark. Stored text, even an empty object, sets staffDrink and makes the
    // line a staff drink.
    if (const std::optional<QString> drink = sql::optText(q.getColumn(9))) l.staffDrink = jsonObject(*drink);
    l.printedQty = q.getColumn(10).getInt64();
    out.append(l);
  }
  return out;
}

// Writes the line as given, with its own key and position, so the caller must have chosen a key
// that is free in this cart. The bind numbers follow the column list and must move together with
// it.
void insertLine(SQLite::Database& db, const QString& row, const Line& l) {
  SQLite::Statement q(db,
                      "INSERT INTO cart_lines (cart_id, line_key, position, item_id, kind, qty, unit_minor, config, "
                      "note, kitchen_note, staff_drink, printed_qty) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  sql::bind(q, 1, row);
  sql::bind(q, 2, l.key);
  q.bind(3, static_cast<int64_t>(l.position));
  sql::bind(q, 4, l.itemId);
  sql::bind(q, 5, l.kind);
  q.bind(6, static_cast<int64_t>(l.qty));
  q.bind(7, static_cast<int64_t>(l.unitMinor));
  sql::bind(q, 8, jsonText(l.config));
  sql::bind(q, 9, l.note);
  sql::bind(q, 10, l.kitchenNote);
  sql::bind(q, 11, l.staffDrink ? std::optional<QString>(jsonText(*l.staffDrink)) : std::nullopt);
  q.bind(12, static_cast<int64_t>(l.printedQty));
  q.exec();
}

// The form a line takes in the removal stash and in a StoredCart. Optional fields are left out
// when unset, and lineOf reads the same keys back.
QJsonObject lineJson(const Line& l) {
  QJsonObject o{{"key", l.key},       {"position", l.position},   {"itemId", l.itemId}, {"kind", l.kind},
                {"qty", l.qty},       {"unitMinor", l.unitMinor}, {"config", l.config}};
  if (l.note) o.insert(QStringLiteral("note"), *l.note);
  if (l.kitchenNote) o.insert(QStringLiteral("kitchenNote"), *l.kitchenNote);
  if (l.staffDrink) o.insert(QStringLiteral("staffDrink"), *l.staffDrink);
  if (l.printedQty > 0) o.insert(QStringLiteral("printedQty"), l.printedQty);
  return o;
}

Line lineOf(const QJsonObject& o) {
  Line l;
  l.key = o.value(QLatin1String("key")).toString();
  l.position = o.value(QLatin1String("position")).toInteger();
  l.itemId = o.value(QLatin1String("itemId")).toString();
  l.kind = o.value(QLatin1String("kind")).toString();
  l.qty = o.value(QLatin1String("qty")).toInteger();
  l.unitMinor = o.value(QLatin1String("unitMinor")).toInteger();
  l.config = o.value(QLatin1String("config")).toObject();
  l.note = optString(o, "note");
  l.kitchenNote = optString(o, "kitchenNote");
  if (o.value(QLatin1String("staffDrink")).isObject()) l.staffDrink = o.value(QLatin1String("staffDrink")).toObject();
  // The stored count is forced into 0..kMaxQty, and a missing one reads as 0, in keeping with
  // lineJson leaving out a zero.
  l.printedQty = std::clamp<qint64>(o.value(QLatin1String("printedQty")).toInteger(), 0, CartArea::kMaxQty);
  return l;
}

// Position order matters to the caller: price lets earlier deals take their units first, so a
// different order could change the discount.
QStringList appliedDealIds(Store& store, const QString& row) {
  QStringList out;
  SQLite::Statement q(store.db(), "SELECT deal_id FROM cart_deals WHERE cart_id = ? ORDER BY position");
  sql::bind(q, 1, row);
  while (q.executeStep()) out << sql::text(q.getColumn(0));
  return out;
}

// Gives 1 for a cart with no rows, and otherwise one past the highest: positions 1, 2 and 5 give
// 6. The table name is pasted into the SQL because it cannot be bound, so it must be a name fixed
// in code.
qint64 nextPosition(Store& store, const QString& table, const QString& row) {
  SQLite::Statement q(store.db(), ("SELECT COALESCE(MAX(position), 0) + 1 FROM " + table.toStdString() +
                                   " WHERE cart_id = ?").c_str());
  sql::bind(q, 1, row);
  q.executeStep();
  return q.getColumn(0).getInt64();
}

// Twelve hex digits of a random UUID after the prefix. The key stays with the line through edits,
// so callers can name a line without knowing its position.
QString newLineKey() {
  return QStringLiteral("ln-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// Pass 1 as lowest where a line must exist afterwards, and 0 where zero stands for removal, as in
// setQty. The upper limit is kMaxQty in both cases.
void requireQty(qint64 qty, qint64 lowest) {
  if (qty < lowest)
    throw KavroError::validation(QStringLiteral("qty"), lowest > 0 ? QStringLiteral("must be at least 1")
                                                                  : QStringLiteral("must not be negative"));
  if (qty > CartArea::kMaxQty) throw KavroError::validation(QStringLiteral("qty"), QStringLiteral("is too large"));
}

// What one deal takes from the units still free in the cart, and what it saves.
struct DealTake {
  qint64 groups = 0;
  qint64 discountMinor = 0;
  QHash<int, qint64> takenUnits;  // line index -> units
  QHash<int, qint64> cuts;        // line index -> share of the discount
};

// The deal takes its units from the dearest lines first; `free` holds each line's units not yet
// taken by an earlier deal.
DealTake evaluate(const Deal& deal, const QList<Line>& lines, const QList<qint64>& free) {
  DealTake take;
  if (!deal.active) return take;
  // Holds the indexes of the lines that can feed the deal, leaving lines itself in cart order so
  // that the indexes stay valid for the caller.
  QList<int> order;
  qint64 units = 0;
  for (int i = 0; i < lines.size(); ++i) {
    if (!lines[i].takesDeals() || !deal.itemIds.contains(lines[i].itemId) || free[i] <= 0) continue;
    order << i;
    units += free[i];
  }
  // Whole groups only: with buyCount 3 and lines of 2 and 5 free units, 7 / 3 gives 2 groups, so 6
  // units are needed and 1 stays free for another deal.
  take.groups = units / deal.buyCount;
  if (take.groups == 0) return take;
  // A stable sort keeps equally priced lines in cart order, so the same cart gives the same split
  // each time.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return lines[a].unitMinor > lines[b].unitMinor; });
  qint64 need = take.groups * deal.buyCount;
  qint64 value = 0;
  for (int i : order) {
    if (need == 0) break;
    // The last line reached may be used in part. With 2 units at 500 and 5 at 300 and a need of 6,
    // the deal takes 2 and 4, for a value of 2 * 500 + 4 * 300 = 2200.
    const qint64 n = std::min(need, free[i]);
    take.takenUnits.insert(i, n);
    value += n * lines[i].unitMinor;
    need -= n;
  }
  // For that value of 2200 and 2 groups, a bundle price of 900 saves 2200 - 1800 = 400, ten
  // percent off saves 220, and an amount of 150 per group saves 300. A bundle dearer than its
  // units saves 0.
  if (deal.kind == QLatin1String("bundle_price"))
    take.discountMinor = std::max<qint64>(0, value - take.groups * deal.priceMinor);
  else if (deal.kind == QLatin1String("percent_off"))
    take.discountMinor = roundDiv(__int128(value) * ppm(deal.percent), kMillion);
  else if (deal.kind == QLatin1String("amount_off"))
    take.discountMinor = std::min(value, take.groups * deal.amountMinor);
  // Holds the saving between nothing and the value of the units taken, so a deal cannot cut more
  // than its own units cost. A kind not listed above leaves the saving at 0, and price then treats
  // the deal as not qualifying.
  take.discountMinor = std::clamp<qint64>(take.discountMinor, 0, value);
  // Each line's share follows its value; the minor units left by rounding down go to the dearest.
  qint64 given = 0;
  // Continuing with a discount of 400: the dearer line gets 400 * 2 * 500 / 2200 = 181 and the
  // other 400 * 4 * 300 / 2200 = 218, which is 399 in all. The product is formed in 128 bits so it
  // cannot overflow before the division.
  for (int i : order) {
    if (!take.takenUnits.contains(i) || value == 0) continue;
    const qint64 share = qint64(__int128(take.discountMinor) * take.takenUnits[i] * lines[i].unitMinor / value);
    take.cuts.insert(i, share);
    given += share;
  }
  // Rounding down loses less than one unit per line, so a single pass is enough to hand out the
  // rest. In the example the missing 1 goes to the first line, making it 182 + 218 = 400, and the
  // cuts add up exactly to the discount.
  for (int i : order) {
    if (given >= take.discountMinor) break;
    if (!take.cuts.contains(i)) continue;
    take.cuts[i] += 1;
    given += 1;
  }
  return take;
}

QString countText(qint64 count) {
  return QStringLiteral("×") + QString::number(count);
}

// The trailing Z is checked first because a stamp with an offset such as +02:00, or with no zone,
// would also parse as a valid ISO date.
bool isUtcStamp(const QString& stamp) {
  if (!stamp.endsWith(QLatin1Char('Z'))) return false;
  return QDateTime::fromString(stamp, Qt::ISODateWithMs).isValid();
}

// The statement must have one placeholder, for the id; a returned row is the answer, whatever its
// columns hold.
bool exists(Store& store, const char* sql, const QString& id) {
  SQLite::Statement q(store.db(), sql);
  sql::bind(q, 1, id);
  return q.executeStep();
}

// The numbers are copied only when present as JSON numbers, so an unset amount stays unset and is
// not turned into a discount of 0.
std::optional<CartDiscount> discountOf(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const QJsonObject o = jsonObject(*text);
  CartDiscount d;
  d.kind = o.value(QLatin1String("kind")).toString();
  d.presetId = optString(o, "presetId");
  if (o.value(QLatin1String("amountMinor")).isDouble()) d.amountMinor = o.value(QLatin1String("amountMinor")).toInteger();
  if (o.value(QLatin1String("percentBps")).isDouble()) d.percentBps = o.value(QLatin1String("percentBps")).toInteger();
  d.approvedBy = optString(o, "approvedBy");
  return d;
}

// Leaves unset fields out, which is how discountOf tells them from fields set to 0.
QString discountText(const CartDiscount& d) {
  QJsonObject o{{"kind", d.kind}};
  if (d.presetId) o.insert(QStringLiteral("presetId"), *d.presetId);
  if (d.amountMinor) o.insert(QStringLiteral("amountMinor"), *d.amountMinor);
  if (d.percentBps) o.insert(QStringLiteral("percentBps"), *d.percentBps);
  if (d.approvedBy) o.insert(QStringLiteral("approvedBy"), *d.approvedBy);
  return jsonText(o);
}

// Queues a notice about a staff-drink mark the cart lost, for the staff pool to show.
void queueStaffNotice(Store& store, const QString& row, const QString& text) {
  SQLite::Statement q(store.db(), "INSERT INTO cart_staff_notices (cart_id, text) VALUES (?, ?)");
  sql::bind(q, 1, row);
  sql::bind(q, 2, text);
  q.exec();
}

// The texts queued in a notices table for the cart, oldest first; taking them empties the queue.
QStringList takeQueued(Store& store, const std::string& table, const QString& row, const QStringList& announce) {
  QStringList texts;
  qint64 last = 0;
  SQLite::Statement q(store.db(), ("SELECT seq, text FROM " + table + " WHERE cart_id = ? ORDER BY seq").c_str());
  sql::bind(q, 1, row);
  while (q.executeStep()) {
    last = q.getColumn(0).getInt64();
    texts << sql::text(q.getColumn(1));
  }
  q.reset();
  // Returning here when nothing is queued avoids a write, and whatever the store does with
  // announce, for callers that merely look for notices.
  if (texts.isEmpty()) return texts;
  store.write(announce, [&](SQLite::Database& db) {
    // Deletes up to the last seq that was read, not the whole queue, so a notice added after the
    // read stays for the next call. The read cursor is reset first, before the write begins.
    SQLite::Statement del(db, ("DELETE FROM " + table + " WHERE cart_id = ? AND seq <= ?").c_str());
    sql::bind(del, 1, row);
    del.bind(2, static_cast<int64_t>(last));
    del.exec();
  });
  return texts;
}

}  // namespace

// The result of one pricing run. cuts and labels run parallel to lines, with one entry per line,
// so code that reorders or removes lines here has to do the same to both. The three discounts are
// kept apart for the bill, and their sum is the discount in totals.
struct CartArea::Priced {
  QList<Line> lines;
  QList<qint64> cuts;
  QList<QStringList> labels;
  QList<AppliedDealView> applied;
  QStringList dropped;  // applied deals the cart no longer qualifies for
  QList<DealSuggestion> suggestions;
  CartTotals totals{CartTotals::Fields{}};
  qint64 dealDiscount = 0;
  qint64 rewardDiscount = 0;
  qint64 cartDiscount = 0;
  bool taxInclusive = true;
  double taxRate = 0;

  // Unpacks config into view fields. lineTotalMinor is the full gross amount: deal cuts and the
  // staff-drink charge are reported beside it and are not subtracted.
  QList<CartLineView> views() const {
    QList<CartLineView> out;
    for (int i = 0; i < lines.size(); ++i) {
      const Line& l = lines[i];
      std::optional<CartStaffDrinkView> drink;
      if (l.staffDrink)
        drink = CartStaffDrinkView(l.staffDrink->value(QLatin1String("staffId")).toString(),
                                   l.staffDrink->value(QLatin1String("note")).toString(), 0,
                                   l.staffDrink->value(QLatin1String("chargedMinor")).toInteger());
      out.append(CartLineView({.lineKey = l.key,
                               .itemId = l.itemId,
                               .name = l.config.value(QLatin1String("name")).toString(),
                               .sizeLabel = optString(l.config, "sizeLabel"),
                               .addons = addonsOf(l.config.value(QLatin1String("addons")).toArray()),
                               .optionals = optionalsOf(l.config.value(QLatin1String("optionals")).toArray()),
                               .note = l.note,
                               .auxNumber = l.unitMinor,
                               .qty = l.qty,
                               .lineTotalMinor = l.grossMinor(),
                               .kitchenNote = l.kitchenNote,
                               .staffDrink = drink,
                               .kind = l.kind,
                               .parts = partsOf(l.config.value(QLatin1String("parts")).toArray()),
                               .dealCutMinor = cuts[i],
                               .dealLabel = labels[i].isEmpty() ? std::nullopt
                                                                : std::optional<QString>(labels[i].join(
                                                                      QStringLiteral(" · "))),
                               .printedQty = l.printedQty}));
    }
    return out;
  }
};

// Turns a blank note into nullopt, so that it is stored as NULL and a reader does not have to
// treat whitespace as a separate case.
std::optional<QString> keptNote(const std::optional<QString>& note) {
  if (!note || note->trimmed().isEmpty()) return std::nullopt;
  return note->trimmed();
}

CartArea::CartArea(Store& store, QString staffId, std::function<QString(const QString&)> tr)
    : store_(store), staffId_(std::move(staffId)), tr_(std::move(tr)) {}

// Maps no cart id to "counter" and a table id such as t4 to "table:t4". An id missing from
// floor_tables throws, and since the public methods go through here, reads refuse an unknown table
// just as changes do.
QString CartArea::rowId(const std::optional<QString>& cartId) const {
  if (!cartId) return kCounter;
  if (!exists(store_, "SELECT 1 FROM floor_tables WHERE id = ?", *cartId))
    throw KavroError::validation(QStringLiteral("cart_id"), QStringLiteral("names no table"));
  return kTablePrefix + *cartId;
}

// Creates the carts row if it is missing. For an existing row the insert is ignored, so started_by
// keeps the value of whoever caused the row to be made; an empty staff id is stored as NULL. Run
// it inside a store write, as the callers here do.
QString CartArea::ensureCart(const std::optional<QString>& cartId) {
  store_.requireWrite("CartArea::ensureCart");
  const QString row = rowId(cartId);
  SQLite::Statement q(store_.db(), "INSERT OR IGNORE INTO carts (id, table_id, started_by) VALUES (?, ?, ?)");
  sql::bind(q, 1, row);
  sql::bind(q, 2, cartId);
  sql::bind(q, 3, staffId_.isEmpty() ? std::nullopt : std::optional<QString>(staffId_));
  q.exec();
  return row;
}

// Computes everything from the stored rows and writes nothing, so the const readers can use it. An
// applied deal that no longer earns anything is reported in dropped and otherwise ignored;
// removing it is left to settleDeals and restoreRemoved.
CartArea::Priced CartArea::price(const QString& row, qint64 rewardMinor) const {
  Priced p;
  p.lines = loadLines(store_, row);
  p.cuts = QList<qint64>(p.lines.size(), 0);
  p.labels = QList<QStringList>(p.lines.size());
  QList<qint64> free;
  for (const Line& l : p.lines) free << l.qty;

  const QList<Deal> deals = CatalogArea(store_).deals();
  const QStringList applied = appliedDealIds(store_, row);
  qint64 dealDiscount = 0;
  for (const QString& id : applied) {
    const auto deal = std::find_if(deals.begin(), deals.end(), [&](const Deal& d) { return d.id == id; });
    // A deal that has gone from the catalogue is given an empty take, so it falls into the same
    // dropped path as one the cart stopped qualifying for.
    const DealTake take = deal == deals.end() ? DealTake{} : evaluate(*deal, p.lines, free);
    if (take.groups == 0 || take.discountMinor == 0) {
      p.dropped << id;
      continue;
    }
    // Takes the units out of free before the next deal is evaluated, so that no unit is discounted
    // twice. Two deals may still share a line: with qty 5, one can use 3 and the next 2, and the
    // line then carries both cuts and both names.
    for (auto it = take.takenUnits.begin(); it != take.takenUnits.end(); ++it) free[it.key()] -= it.value();
    QStringList keys;
    for (auto it = take.cuts.begin(); it != take.cuts.end(); ++it) {
      p.cuts[it.key()] += it.value();
      p.labels[it.key()] << deal->name;
      keys << p.lines[it.key()].key;
    }
    dealDiscount += take.discountMinor;
    p.applied.append(AppliedDealView({.dealId = deal->id,
                                      .auxText = deal->kind,
                                      .name = deal->name,
                                      .auxNumber = take.groups,
                                      .discountMinor = take.discountMinor,
                                      .auxList = keys}));
  }
  // Suggestions are worked out on the units the applied deals left over, and free is not reduced
  // between them. Two suggestions may therefore count the same units, and applying one can make
  // the other disappear.
  for (const Deal& deal : deals) {
    if (applied.contains(deal.id)) continue;
    const DealTake take = evaluate(deal, p.lines, free);
    if (take.groups == 0 || take.discountMinor == 0) continue;
    p.suggestions.append(DealSuggestion({.dealId = deal.id,
                                         .dealName = deal.name,
                                         .count = take.groups,
                                         .countText = countText(take.groups),
                                         .savingMinor = take.discountMinor,
                                         .auxList = QStringList(deal.itemIds.begin(), deal.itemIds.end())}));
  }

  qint64 items = 0;
  qint64 subtotal = 0;
  for (const Line& l : p.lines) {
    items += l.qty;
    // Sums charged amounts, not gross ones, so a staff drink brings in just its extras while its
    // units still count in items.
    subtotal += l.chargedMinor();
  }
  p.dealDiscount = std::min(dealDiscount, subtotal);
  const qint64 afterDeals = subtotal - p.dealDiscount;

  const bill::Rates rates = bill::Rates::of(store_);
  p.taxRate = rates.taxRate;
  p.taxInclusive = rates.taxInclusive;
  // A cart without a row yet, as when nothing was ever added at a table, is priced as not waived
  // and without a discount.
  bool waived = false;
  std::optional<CartDiscount> own;
  SQLite::Statement cart(store_.db(), "SELECT service_waived, discount FROM carts WHERE id = ?");
  sql::bind(cart, 1, row);
  if (cart.executeStep()) {
    waived = cart.getColumn(0).getInt() != 0;
    own = discountOf(sql::optText(cart.getColumn(1)));
  }
  cart.reset();
  // Rewards come off after the deals; the cart's own discount is taken from what is left.
  p.rewardDiscount = std::clamp<qint64>(rewardMinor, 0, afterDeals);
  // Each step works on what the one before it left. A subtotal of 1000 with 200 of deals and 100
  // of rewards leaves 700; a cart discount of 10 percent then takes 70, not 100, so the discount
  // is 370 and net is 630.
  const qint64 afterRewards = afterDeals - p.rewardDiscount;
  // A fixed amount larger than what is left is cut down to it, so the cart's own discount cannot
  // push net below zero.
  if (own) p.cartDiscount = std::clamp<qint64>(discountAmount(*own, afterRewards), 0, afterRewards);
  const qint64 discount = p.dealDiscount + p.rewardDiscount + p.cartDiscount;
  const qint64 net = subtotal - discount;
  // A service charge is for table service.
  const bill::Figures f = bill::figures(net, rates, row.startsWith(kTablePrefix) && !waived);
  p.totals = CartTotals({.itemCount = items,
                         .subtotalMinor = subtotal,
                         .discountMinor = discount,
                         .taxMinor = f.taxMinor,
                         .serviceChargeMinor = f.serviceMinor,
                         .totalMinor = f.totalMinor});
  return p;
}

// What the discount takes from `base` (the subtotal after the deals), before it is held to the base. A
// preset that is gone or switched off takes nothing.
qint64 CartArea::discountAmount(const CartDiscount& d, qint64 base) const {
  // The fixed amount is returned without regard to base, so callers must limit the result, as
  // price does. A manual discount with its number unset takes 0.
  if (d.kind == CartDiscountKind::manualAmount) return d.amountMinor.value_or(0);
  // percentBps is in hundredths of a percent, hence the 10000: 1250 on a base of 800 gives 100.
  if (d.kind == CartDiscountKind::manualPercent) return roundDiv(__int128(base) * d.percentBps.value_or(0), 10000);
  if (d.kind != CartDiscountKind::preset || !d.presetId) return 0;
  SQLite::Statement q(store_.db(), "SELECT kind, value FROM discounts WHERE id = ? AND active = 1");
  sql::bind(q, 1, *d.presetId);
  if (!q.executeStep()) return 0;
  const double value = q.getColumn(1).getDouble();
  // A preset's value is read according to its kind: as a percentage of base for "percent", and
  // otherwise as an amount in minor units, rounded to a whole one.
  if (q.getColumn(0).getString() == "percent") return roundDiv(__int128(base) * ppm(value), kMillion);
  return std::llround(value);
}

// Call this after the line change is in the tables, since it judges the deals by what is stored.
// One pass is enough: dropped deals took no units in price, so deleting them does not alter what
// the remaining deals get. It returns the deleted ids, which remove saves for an undo.
QStringList CartArea::settleDeals(const QString& row) {
  store_.requireWrite("CartArea::settleDeals");
  const Priced p = price(row);
  if (p.dropped.isEmpty()) return {};
  const QList<Deal> deals = CatalogArea(store_).deals();
  for (const QString& id : p.dropped) {
    SQLite::Statement drop(store_.db(), "DELETE FROM cart_deals WHERE cart_id = ? AND deal_id = ?");
    sql::bind(drop, 1, row);
    sql::bind(drop, 2, id);
    drop.exec();
    const auto deal = std::find_if(deals.begin(), deals.end(), [&](const Deal& d) { return d.id == id; });
    QString text = tr_(QStringLiteral("deal.dropped"));
    // Falls back to the raw id when the deal is gone from the catalogue and its name can no longer
    // be looked up.
    text.replace(QStringLiteral("{deal}"), deal == deals.end() ? id : deal->name);
    SQLite::Statement notice(store_.db(), "INSERT INTO cart_deal_notices (cart_id, text) VALUES (?, ?)");
    sql::bind(notice, 1, row);
    sql::bind(notice, 2, text);
    notice.exec();
  }
  return p.dropped;
}

QList<CartLineView> CartArea::lines(const std::optional<QString>& cartId) const {
  return price(rowId(cartId)).views();
}

CartTotals CartArea::totals(const std::optional<QString>& cartId) const {
  return price(rowId(cartId)).totals;
}

// Adds the cart's total, after discounts, tax and service, to a ticket total the caller supplies:
// 4200 on the ticket and 1500 in the cart give 5700.
qint64 CartArea::billSoFar(const std::optional<QString>& cartId, qint64 ticketTotalMinor) const {
  if (ticketTotalMinor < 0)
    throw KavroError::validation(QStringLiteral("ticket_total_minor"), QStringLiteral("must not be negative"));
  return ticketTotalMinor + totals(cartId).totalMinor();
}

CartMeta CartArea::meta(const std::optional<QString>& cartId) const {
  SQLite::Statement q(store_.db(),
                      "SELECT name, draft_id, booking_id, table_label, guest_name, started_at, covers, customer_id "
                      "FROM carts WHERE id = ?");
  sql::bind(q, 1, rowId(cartId));
  // A cart with no row yet is a normal state and reads as blank details, not as an error. An
  // unknown table still throws, from rowId.
  if (!q.executeStep()) return CartMeta({});
  return CartMeta({.name = sql::text(q.getColumn(0)),
                   .draftId = sql::optText(q.getColumn(1)),
                   .bookingId = sql::optText(q.getColumn(2)),
                   .tableLabel = sql::optText(q.getColumn(3)),
                   .guestName = sql::optText(q.getColumn(4)),
                   .startedAt = sql::optText(q.getColumn(5)),
                   .covers = sql::opt<qint32>(q.getColumn(6)),
                   .customerId = sql::optText(q.getColumn(7))});
}

std::optional<QString> CartArea::note(const std::optional<QString>& cartId) const {
  SQLite::Statement q(store_.db(), "SELECT note FROM carts WHERE id = ?");
  sql::bind(q, 1, rowId(cartId));
  if (!q.executeStep()) return std::nullopt;
  return sql::optText(q.getColumn(0));
}

QList<AppliedDealView> CartArea::appliedDeals(const std::optional<QString>& cartId) const {
  return price(rowId(cartId)).applied;
}

QList<DealSuggestion> CartArea::dealSuggestions(const std::optional<QString>& cartId) const {
  return price(rowId(cartId)).suggestions;
}

// Shortcut for an item without options: name and price come from the catalogue, while kind and qty
// keep the defaults of NewCartLine. Combos are refused because no parts are filled in here.
QList<CartLineView> CartArea::add(const std::optional<QString>& cartId, const QString& itemId) {
  const std::optional<CatalogItem> item = CatalogArea(store_).item(itemId);
  if (!item || !item->active)
    throw KavroError::validation(QStringLiteral("item_id"), QStringLiteral("is not on the menu"));
  if (item->combo) throw KavroError::validation(QStringLiteral("item_id"), QStringLiteral("is a combo"));
  NewCartLine line;
  line.itemId = item->id;
  line.name = item->name;
  line.unitMinor = item->priceMinor;
  return addLine(cartId, line);
}

// Either raises the quantity of a matching line or appends a new one. A different unit price
// prevents a match, so units added before and after a price change stay on separate lines.
QList<CartLineView> CartArea::addLine(const std::optional<QString>& cartId, const NewCartLine& added) {
  requireQty(added.qty, 1);
  return store_.write(kCarts, [&](SQLite::Database& db) {
    const QString row = ensureCart(cartId);
    const QJsonObject config = configOf(added);
    // The same plain line again (no note) adds to the line already there.
    for (const Line& l : loadLines(store_, row)) {
      if (added.note || l.note || l.kitchenNote || l.staffDrink || l.itemId != added.itemId || l.kind != added.kind ||
          l.unitMinor != added.unitMinor || l.config != config)
        continue;
      // The sum is checked as well as the added part: two allowed quantities can exceed kMaxQty
      // together, and then the call throws instead of starting a second line.
      requireQty(l.qty + added.qty, 1);
      SQLite::Statement q(db, "UPDATE cart_lines SET qty = ? WHERE cart_id = ? AND line_key = ?");
      q.bind(1, static_cast<int64_t>(l.qty + added.qty));
      sql::bind(q, 2, row);
      sql::bind(q, 3, l.key);
      q.exec();
      settleDeals(row);
      return price(row).views();
    }
    Line l;
    l.key = newLineKey();
    l.position = nextPosition(store_, QStringLiteral("cart_lines"), row);
    l.itemId = added.itemId;
    l.kind = added.kind;
    l.qty = added.qty;
    l.unitMinor = added.unitMinor;
    l.config = config;
    l.note = added.note;
    insertLine(db, row, l);
    settleDeals(row);
    return price(row).views();
  });
}

// Overwrites the line in place, keeping its key, position, line kitchen note and staff mark. It
// does not create a cart or a line: an unknown key throws.
QList<CartLineView> CartArea::replaceLine(const std::optional<QString>& cartId, const QString& lineKey,
                                          const NewCartLine& line) {
  requireQty(line.qty, 1);
  return store_.write(kCarts, [&](SQLite::Database& db) {
    const QString row = rowId(cartId);
    // A chit printed of the line as it was no longer tells the kitchen what to make: the round sends it whole.
    SQLite::Statement q(db,
                        "UPDATE cart_lines SET printed_qty = CASE WHEN item_id = ?1 AND kind = ?2 AND config = ?5 "
                        "AND note IS ?6 THEN printed_qty ELSE 0 END, "
                        "item_id = ?1, kind = ?2, qty = ?3, unit_minor = ?4, config = ?5, note = ?6 "
                        "WHERE cart_id = ?7 AND line_key = ?8");
    sql::bind(q, 1, line.itemId);
    sql::bind(q, 2, line.kind);
    q.bind(3, static_cast<int64_t>(line.qty));
    q.bind(4, static_cast<int64_t>(line.unitMinor));
    sql::bind(q, 5, jsonText(configOf(line)));
    sql::bind(q, 6, line.note);
    sql::bind(q, 7, row);
    sql::bind(q, 8, lineKey);
    if (q.exec() == 0) throw KavroError::validation(QString(), QStringLiteral("that line is no longer in the cart"));
    settleDeals(row);
    return price(row).views();
  });
}

// Sets an absolute quantity, and 0 deletes the line. Unlike remove, deleting this way stashes
// nothing, so restoreRemoved cannot bring the line back.
QList<CartLineView> CartArea::setQty(const std::optional<QString>& cartId, const QString& lineKey, qint64 qty) {
  requireQty(qty, 0);
  return store_.write(kCarts, [&](SQLite::Database& db) {
    const QString row = rowId(cartId);
    // A staff drink is recorded for its quantity: another one gives the drink back and drops the mark.
    for (const Line& l : loadLines(store_, row)) {
      if (l.key != lineKey || !l.staffDrink || l.qty == qty) continue;
      staff_drinks::giveBack(store_, *l.staffDrink);
      // The line is about to be deleted along with its mark, so there is nothing to unmark and no
      // notice is queued.
      if (qty == 0) break;
      setStaffMark(cartId, lineKey, std::nullopt);
      queueStaffNotice(
          store_, row, tr_(QStringLiteral("staff_pool.dropped")).replace(QStringLiteral("{item}"), l.config.value(QLatin1String("name")).toString()));
    }
    SQLite::Statement q(db, qty == 0 ? "DELETE FROM cart_lines WHERE cart_id = ? AND line_key = ?"
                                     : "UPDATE cart_lines SET qty = ? WHERE cart_id = ? AND line_key = ?");
    // The UPDATE has a leading qty placeholder that the DELETE lacks. The running index makes row
    // and key land on 2 and 3 in one case and on 1 and 2 in the other.
    int i = 0;
    if (qty > 0) q.bind(++i, static_cast<int64_t>(qty));
    sql::bind(q, ++i, row);
    sql::bind(q, ++i, lineKey);
    if (q.exec() == 0) throw KavroError::validation(QStringLiteral("line_key"), QStringLiteral("is not in this cart"));
    settleDeals(row);
    return price(row).views();
  });
}

// Deletes the line and saves it, together with the deals its loss dropped, for restoreRemoved. The
// line is read before the delete because the stash is built from that copy.
QList<CartLineView> CartArea::remove(const std::optional<QString>& cartId, const QString& lineKey) {
  return store_.write(kCarts, [&](SQLite::Database& db) {
    const QString row = rowId(cartId);
    const QList<Line> lines = loadLines(store_, row);
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const Line& l) { return l.key == lineKey; });
    if (line == lines.end())
      throw KavroError::validation(QStringLiteral("line_key"), QStringLiteral("is not in this cart"));
    SQLite::Statement del(db, "DELETE FROM cart_lines WHERE cart_id = ? AND line_key = ?");
    sql::bind(del, 1, row);
    sql::bind(del, 2, lineKey);
    del.exec();
    // A removed staff drink is given back; undoing the removal brings the line back unmarked.
    Line stashed = *line;
    if (stashed.staffDrink) staff_drinks::giveBack(store_, *stashed.staffDrink);
    stashed.staffDrink.reset();
    // Has to come after the delete, or the deals would still qualify, and before the stash, which
    // records the ids it returns.
    const QStringList dropped = settleDeals(row);
    SQLite::Statement stash(db, "INSERT OR REPLACE INTO cart_removed (cart_id, line, deals) VALUES (?, ?, ?)");
    sql::bind(stash, 1, row);
    sql::bind(stash, 2, jsonText(lineJson(stashed)));
    sql::bind(stash, 3, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(dropped)).toJson(QJsonDocument::Compact)));
    stash.exec();
    return price(row).views();
  });
}

// Undoes the stashed removal with the line's old key and position, so it returns to its former
// place in the cart. The stash is deleted afterwards, so a second call throws until another line
// is removed.
QList<CartLineView> CartArea::restoreRemoved(const std::optional<QString>& cartId) {
  return store_.write(kCarts, [&](SQLite::Database& db) {
    const QString row = rowId(cartId);
    SQLite::Statement q(db, "SELECT line, deals FROM cart_removed WHERE cart_id = ?");
    sql::bind(q, 1, row);
    if (!q.executeStep()) throw KavroError::validation(QStringLiteral("cart"), QStringLiteral("nothing to restore"));
    Line line = lineOf(jsonObject(sql::text(q.getColumn(0))));
    const QJsonArray deals = QJsonDocument::fromJson(sql::text(q.getColumn(1)).toUtf8()).array();
    q.reset();
    SQLite::Statement taken(db, "SELECT 1 FROM cart_lines WHERE cart_id = ? AND line_key = ?");
    sql::bind(taken, 1, row);
    sql::bind(taken, 2, line.key);
    // If the key is in use again, a new one is made so the insert does not clash with the line
    // that holds it.
    if (taken.executeStep()) line.key = newLineKey();
    taken.reset();
    insertLine(db, row, line);
    // The deals the removal dropped come back where the cart qualifies for them again.
    for (const QJsonValue& id : deals) {
      // The aggregate SELECT gives one row even when the cart has no deals, so the first deal put
      // back gets position 1 and later ones follow. A deal that was applied again in the meantime
      // is skipped by OR IGNORE.
      SQLite::Statement put(db,
                            "INSERT OR IGNORE INTO cart_deals (cart_id, deal_id, position) SELECT ?, ?, "
                            "COALESCE(MAX(position), 0) + 1 FROM cart_deals WHERE cart_id = ?");
      sql::bind(put, 1, row);
      sql::bind(put, 2, id.toString());
      sql::bind(put, 3, row);
      put.exec();
    }
    SQLite::Statement done(db, "DELETE FROM cart_removed WHERE cart_id = ?");
    sql::bind(done, 1, row);
    done.exec();
    // Takes the deals that still do not qualify straight out again. settleDeals is not used
    // because it would queue a notice, although the staff already had one when the line was
    // removed.
    const Priced p = price(row);
    for (const QString& id : p.dropped) {
      SQLite::Statement drop(db, "DELETE FROM cart_deals WHERE cart_id = ? AND deal_id = ?");
      sql::bind(drop, 1, row);
      sql::bind(drop, 2, id);
      drop.exec();
    }
    return price(row).views();
  });
}

// Empties the contents but leaves the carts row with its details and notes; empty builds on this
// to reset more. The removal stash goes too, so an old line cannot be restored into the next sale.
void CartArea::clear(const std::optional<QString>& cartId) {
  store_.write(kCarts, [&](SQLite::Database& db) {
    const QString row = rowId(cartId);
    // A discount given for what was in the cart does not carry over to the next sale.
    for (const char* sql : {"DELETE FROM cart_lines WHERE cart_id = ?", "DELETE FROM cart_deals WHERE cart_id = ?",
                            "DELETE FROM cart_removed WHERE cart_id = ?",
                            "UPDATE carts SET discount = NULL WHERE id = ?"}) {
      SQLite::Statement q(db, sql);
      sql::bind(q, 1, row);
      q.exec();
    }
  });
}

// Replaces the whole set of details: a field left unset in meta is stored as NULL, so a caller
// changing one field should start from what meta returns. The checks run before the write and
// before a cart row is created.
void CartArea::setMeta(const std::optional<QString>& cartId, const CartMeta& meta) {
  if (meta.customerId() && !exists(store_, "SELECT 1 FROM customers WHERE id = ?", *meta.customerId()))
    throw KavroError::validation(QStringLiteral("customer_id"), QStringLiteral("names no customer"));
  if (meta.bookingId() && !exists(store_, "SELECT 1 FROM bookings WHERE id = ?", *meta.bookingId()))
    throw KavroError::validation(QStringLiteral("booking_id"), QStringLiteral("names no booking"));
  if (meta.startedAt() && !isUtcStamp(*meta.startedAt()))
    throw KavroError::validation(QStringLiteral("started_at"), QStringLiteral("is not a UTC time stamp"));
  store_.write(kCarts, [&](SQLite::Database& db) {
    const QString row = ensureCart(cartId);
    SQLite::Statement q(db,
                        "UPDATE carts SET name = ?, draft_id = ?, booking_id = ?, table_label = ?, guest_name = ?, "
                        "started_at = ?, covers = ?, customer_id = ? WHERE id = ?");
    sql::bind(q, 1, meta.name());
    sql::bind(q, 2, meta.draftId());
    sql::bind(q, 3, meta.bookingId());
    sql::bind(q, 4, meta.tableLabel());
    sql::bind(q, 5, meta.guestName());
    sql::bind(q, 6, meta.startedAt());
    sql::bind(q, 7, meta.covers());
    sql::bind(q, 8, meta.customerId());
    sql::bind(q, 9, row);
    q.exec();
  });
}

void CartArea::setNote(const std::optional<QString>& cartId, const std::optional<QString>& note) {
  const std::optional<QString> kept = keptNote(note);
  store_.write(kCarts, [&](SQLite::Database& db) {
    const QString row = ensureCart(cartId);
    SQLite::Statement q(db, "UPDATE carts SET note = ? WHERE id = ?");
    sql::bind(q, 1, kept);
    sql::bind(q, 2, row);
    q.exec();
  });
}

// Accepts a deal only if price currently suggests it, which means it saves something on the units
// other deals left free. The separate checks exist to give an unknown or already applied deal its
// own message.
QList<CartLineView> CartArea::applyDeal(const std::optional<QString>& cartId, const QString& dealId) {
  return store_.write(kCarts, [&](SQLite::Database& db) {
    const QString row = rowId(cartId);
    const Priced p = price(row);
    const QList<Deal> deals = CatalogArea(store_).deals();
    const bool known = std::any_of(deals.begin(), deals.end(), [&](const Deal& d) { return d.id == dealId; });
    if (!known) throw KavroError::validation(QStringLiteral("deal_id"), QStringLiteral("names no deal"));
    if (std::any_of(p.applied.begin(), p.applied.end(), [&](const AppliedDealView& d) { return d.dealId() == dealId; }))
      throw KavroError::validation(QStringLiteral("deal_id"), QStringLiteral("is applied already"));
    if (std::none_of(p.suggestions.begin(), p.suggestions.end(),
                     [&](const DealSuggestion& d) { return d.dealId() == dealId; }))
      throw KavroError::validation(QStringLiteral("deal_id"), QStringLiteral("does not apply to this cart"));
    SQLite::Statement q(db, "INSERT INTO cart_deals (cart_id, deal_id, position) VALUES (?, ?, ?)");
    sql::bind(q, 1, row);
    sql::bind(q, 2, dealId);
    // Going last in the order means the new deal takes leftover units and cannot disturb the ones
    // applied before it, which is why no settling follows.
    q.bind(3, static_cast<int64_t>(nextPosition(store_, QStringLiteral("cart_deals"), row)));
    q.exec();
    return price(row).views();
  });
}

// The units the deal held become free when price runs again, so the deals that remain and the
// suggestions may come out differently.
QList<CartLineView> CartArea::removeDeal(const std::optional<QString>& cartId, const QString& dealId) {
  return store_.write(kCarts, [&](SQLite::Database& db) {
    const QString row = rowId(cartId);
    SQLite::Statement q(db, "DELETE FROM cart_deals WHERE cart_id = ? AND deal_id = ?");
    sql::bind(q, 1, row);
    sql::bind(q, 2, dealId);
    if (q.exec() == 0)
      throw KavroError::validation(QStringLiteral("deal_id"), QStringLiteral("is not applied to this cart"));
    return price(row).views();
  });
}

// Reading is destructive: the notices returned are deleted, so the caller has to show them or they
// are lost.
QStringList CartArea::takeDealNotices(const std::optional<QString>& cartId) {
  return takeQueued(store_, "cart_deal_notices", rowId(cartId), kCarts);
}

QStringList CartArea::takeStaffNotices(const std::optional<QString>& cartId) {
  return takeQueued(store_, "cart_staff_notices", rowId(cartId), {});
}

std::optional<CartDiscount> CartArea::discount(const std::optional<QString>& cartId) const {
  SQLite::Statement q(store_.db(), "SELECT discount FROM carts WHERE id = ?");
  sql::bind(q, 1, rowId(cartId));
  if (!q.executeStep()) return std::nullopt;
  return discountOf(sql::optText(q.getColumn(0)));
}

// Stores the rule, not an amount. price evaluates it anew on each run, so a percentage follows
// later changes to the cart and a preset follows its row in discounts. Passing nullopt removes the
// discount.
void CartArea::setDiscount(const std::optional<QString>& cartId, const std::optional<CartDiscount>& discount) {
  store_.write(kCarts, [&](SQLite::Database& db) {
    const QString row = ensureCart(cartId);
    SQLite::Statement q(db, "UPDATE carts SET discount = ? WHERE id = ?");
    sql::bind(q, 1, discount ? std::optional<QString>(discountText(*discount)) : std::nullopt);
    sql::bind(q, 2, row);
    q.exec();
  });
}

// Takes all its figures from a single pricing run, so lines, deals and totals agree with each
// other. A rewardMinor beyond what the deals left is reduced, and rewardDiscountMinor reports the
// part really used.
CartBill CartArea::bill(const std::optional<QString>& cartId, qint64 rewardMinor) const {
  const Priced p = price(rowId(cartId), rewardMinor);
  CartBill b;
  b.lines = p.views();
  b.totals = p.totals;
  b.deals = p.applied;
  b.dealDiscountMinor = p.dealDiscount;
  b.rewardDiscountMinor = p.rewardDiscount;
  b.cartDiscountMinor = p.cartDiscount;
  b.taxInclusive = p.taxInclusive;
  b.taxRate = p.taxRate;
  return b;
}

// Collects the raw contents for restore. Lines keep their keys and positions, deals are listed in
// the order they were applied, and the discount is copied as stored text; no computed price is
// included.
StoredCart CartArea::stored(const std::optional<QString>& cartId) const {
  const QString row = rowId(cartId);
  StoredCart out;
  for (const Line& l : loadLines(store_, row)) out.lines.append(lineJson(l));
  out.meta = meta(cartId);
  out.note = note(cartId);
  out.kitchenNote = kitchenNote(cartId);
  out.deals = appliedDealIds(store_, row);
  SQLite::Statement q(store_.db(), "SELECT discount FROM carts WHERE id = ?");
  sql::bind(q, 1, row);
  if (q.executeStep()) out.discount = sql::optText(q.getColumn(0));
  return out;
}

// Goes further than clear by wiping name, draft, start time, customer, notes and the service
// waiver. Booking, table label, guest name and covers are left as they are.
void CartArea::empty(const std::optional<QString>& cartId) {
  store_.write(kCarts, [&](SQLite::Database& db) {
    clear(cartId);
    SQLite::Statement q(db,
                        "UPDATE carts SET name = '', draft_id = NULL, started_at = NULL, customer_id = NULL, "
                        "note = NULL, kitchen_note = NULL, service_waived = 0 WHERE id = ?");
    sql::bind(q, 1, rowId(cartId));
    q.exec();
  });
}

// Replaces the cart's contents with the snapshot. clear runs first because it also nulls the
// discount and deletes lines and deals, so it would wipe what is written below. It and setMeta
// open their own write inside this one, so the store has to allow nesting.
void CartArea::restore(const std::optional<QString>& cartId, const StoredCart& cart) {
  store_.write(kCarts, [&](SQLite::Database& db) {
    const QString row = ensureCart(cartId);
    clear(cartId);
    for (const QJsonValue& v : cart.lines) insertLine(db, row, lineOf(v.toObject()));
    qint64 position = 0;
    for (const QString& deal : cart.deals) {
      // A deal the menu no longer has is left out.
      SQLite::Statement put(db,
                            "INSERT OR IGNORE INTO cart_deals (cart_id, deal_id, position) "
                            "SELECT ?, id, ? FROM deals WHERE id = ?");
      sql::bind(put, 1, row);
      // The counter also advances for a deal that is skipped, which leaves a gap; just the
      // relative order matters to price.
      put.bind(2, static_cast<int64_t>(++position));
      sql::bind(put, 3, deal);
      put.exec();
    }
    // Can throw if the customer or booking named in the snapshot no longer exists.
    setMeta(cartId, cart.meta);
    SQLite::Statement q(db, "UPDATE carts SET note = ?, discount = ?, kitchen_note = ? WHERE id = ?");
    sql::bind(q, 1, cart.note);
    sql::bind(q, 2, cart.discount);
    sql::bind(q, 3, cart.kitchenNote);
    sql::bind(q, 4, row);
    q.exec();
    // Comes last, when lines and deals are both in place, and drops with a notice the deals that
    // earn nothing at the menu's present prices.
    settleDeals(row);
  });
}

// Sets or, with nullopt, removes the mark and changes nothing else on the line. Giving the drink
// back is the caller's task, as setQty does before calling this.
void CartArea::setStaffMark(const std::optional<QString>& cartId, const QString& lineKey,
                            const std::optional<QJsonObject>& mark) {
  store_.write(kCarts, [&](SQLite::Database& db) {
    SQLite::Statement q(db, "UPDATE cart_lines SET staff_drink = ? WHERE cart_id = ? AND line_key = ?");
    sql::bind(q, 1, mark ? std::optional<QString>(jsonText(*mark)) : std::nullopt);
    sql::bind(q, 2, rowId(cartId));
    sql::bind(q, 3, lineKey);
    if (q.exec() == 0) throw KavroError::validation(QStringLiteral("line_key"), QStringLiteral("that line is no longer in the cart"));
  });
}

std::optional<QString> CartArea::kitchenNote(const std::optional<QString>& cartId) const {
  SQLite::Statement q(store_.db(), "SELECT kitchen_note FROM carts WHERE id = ?");
  sql::bind(q, 1, rowId(cartId));
  return q.executeStep() ? sql::optText(q.getColumn(0)) : std::nullopt;
}

void CartArea::setKitchenNote(const std::optional<QString>& cartId, const std::optional<QString>& note) {
  const std::optional<QString> kept = keptNote(note);
  store_.write(kCarts, [&](SQLite::Database& db) {
    const QString row = ensureCart(cartId);
    SQLite::Statement q(db, "UPDATE carts SET kitchen_note = ? WHERE id = ?");
    sql::bind(q, 1, kept);
    sql::bind(q, 2, row);
    q.exec();
  });
}

// A blank note clears the field just as nullopt does, and an unknown line throws. A line with a
// kitchen note no longer merges with equal lines in addLine.
void CartArea::setLineKitchenNote(const std::optional<QString>& cartId, const QString& lineKey,
                                  const std::optional<QString>& note) {
  const std::optional<QString> kept = keptNote(note);
  store_.write(kCarts, [&](SQLite::Database& db) {
    SQLite::Statement q(db, "UPDATE cart_lines SET kitchen_note = ? WHERE cart_id = ? AND line_key = ?");
    sql::bind(q, 1, kept);
    sql::bind(q, 2, rowId(cartId));
    sql::bind(q, 3, lineKey);
    if (q.exec() == 0) throw KavroError::validation(QStringLiteral("line_key"), QStringLiteral("is not in this cart"));
  });
}

void CartArea::clearLineKitchenNote(const std::optional<QString>& cartId, const QString& lineKey) {
  setLineKitchenNote(cartId, lineKey, std::nullopt);
}

// Records how many units of each line are on paper. The quantities are totals, not additions, and
// the range check covers the whole list before the write, so one bad entry leaves every line
// unmarked.
void CartArea::markPrinted(const std::optional<QString>& cartId, const QList<CartLineView>& lines) {
  for (const CartLineView& l : lines) {
    if (l.qty() < 0 || l.qty() > kMaxQty) throw KavroError::validation(QStringLiteral("qty"), QStringLiteral("is out of range"));
  }
  store_.write(kCarts, [&](SQLite::Database& db) {
    const QString row = rowId(cartId);
    // A line sent or removed since its chit was built has nothing left to mark.
    SQLite::Statement q(db, "UPDATE cart_lines SET printed_qty = MAX(printed_qty, ?) WHERE cart_id = ? AND line_key = ?");
    for (const CartLineView& l : lines) {
      q.bind(1, static_cast<int64_t>(l.qty()));
      sql::bind(q, 2, row);
      sql::bind(q, 3, l.lineKey());
      q.exec();
      q.reset();
    }
  });
}

// Clears the note on the cart and those on its lines, in one write. The ordinary notes in the note
// columns are not touched.
void CartArea::clearAllKitchenNotes(const std::optional<QString>& cartId) {
  store_.write(kCarts, [&](SQLite::Database& db) {
    const QString row = rowId(cartId);
    for (const char* sql : {"UPDATE carts SET kitchen_note = NULL WHERE id = ?",
                            "UPDATE cart_lines SET kitchen_note = NULL WHERE cart_id = ?"}) {
      SQLite::Statement q(db, sql);
      sql::bind(q, 1, row);
      q.exec();
    }
  });
}

}  // namespace simcore
