/*
 * Turns a cart into a paid sale and reads sales back as receipts. checkout bills the cart, takes
 * off rewards and fills a Sale; record checks the tender, works out the payments and writes the
 * order with its lines, deals and payments; receipt gathers those rows again. Line details pass
 * between the two sides as the JSON that saleLineConfig writes and receiptLine reads, so their
 * keys must agree. The tender functions at the end calculate amounts from their arguments alone
 * and do not touch the store.
 */
#include "checkout_area.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>

#include "cart_area.h"
#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/api/error.h"
#include "keys.h"
#include "loyalty_area.h"
#include "money.h"
#include "simcore/device_sync.h"
#include "simcore/session_core.h"
#include "simcore/sim_clock.h"
#include "simcore/site.h"
#include "simcore/store.h"

namespace simcore {

using namespace kavro;

namespace {

// What record needs of a payment method. A cash method has a tendered amount and change; an online
// one is limited to sales paid on the platform.
struct Method {
  QString name;
  bool cash = false;
  bool online = false;  // taken on the ordering platform
};

// QJsonObject keeps its keys sorted, so equal contents give equal text. Recognising a retried
// charge by comparing texts depends on that.
QString saleJson(const QJsonObject& o) {
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Id128 is 32 hex digits without braces or dashes, and the first 16 are kept: "ord-" and 16 digits
// make an id of 20 characters.
QString saleId(const char* prefix) {
  return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

// Has to throw on every path. Callers dereference an optional or an iterator right after a failed
// check, without an else, because this does not return.
[[noreturn]] void refuseSale(const char* field, const char* detail) {
  throw KavroError::validation(QString::fromLatin1(field), QString::fromLatin1(detail));
}

// What a retried charge must match: everything the charge sent.
QString chargeFingerprint(const CheckoutInput& in) {
  // Splits and redemptions go in as arrays, so their order counts: the same legs sent in another
  // order are not taken for the same charge.
  QJsonArray splits;
  for (const CheckoutSplit& s : in.splits()) splits.append(QJsonArray{s.methodId().wire(), s.amountMinor()});
  QJsonArray redemptions;
  for (const CheckoutRedemption& r : in.redemptions())
    redemptions.append(QJsonArray{qint64(r.lineIndex()), r.rewardRef().value_or(QString()), r.quantity()});
  // A missing value becomes JSON null and an empty text stays an empty string, so the two do not
  // match each other.
  const auto opt = [](const std::optional<QString>& v) { return v ? QJsonValue(*v) : QJsonValue(); };
  const auto tipMethod = in.tipMethodId() ? QJsonValue(in.tipMethodId()->wire()) : QJsonValue();
  return saleJson(QJsonObject{{"method", in.methodId().wire()},
                              {"tendered", in.tenderedMinor()},
                              {"tip", in.tipMinor()},
                              {"tipMethod", tipMethod},
                              {"customerName", opt(in.customerName())},
                              {"splits", splits},
                              {"member", opt(in.loyaltyMemberId())},
                              {"redemptions", redemptions},
                              {"dineIn", in.dineIn()},
                              {"customer", opt(in.customerId())}});
}

// Writes the name and priceMinor keys that line_config::modifiers reads back.
QJsonArray modifiersJson(const QList<ReceiptModifierView>& list) {
  QJsonArray out;
  for (const ReceiptModifierView& m : list) out.append(QJsonObject{{"name", m.name()}, {"priceMinor", m.priceMinor()}});
  return out;
}

// An add-on's row: "Oat milk", or "Extra shot ×2" from two of them.
QList<ReceiptModifierView> addonRows(const QList<CartAddonView>& addons) {
  QList<ReceiptModifierView> out;
  for (const CartAddonView& a : addons)
    out.append(ReceiptModifierView(a.qty() >= 2 ? QStringLiteral("%1 ×%2").arg(a.name()).arg(a.qty()) : a.name(),
                                   a.auxNumber()));
  return out;
}

QList<ReceiptModifierView> optionalRows(const QList<CartOptionalView>& optionals) {
  QList<ReceiptModifierView> out;
  for (const CartOptionalView& o : optionals) out.append(ReceiptModifierView(o.label(), o.auxNumber()));
  return out;
}

// The statement needs one placeholder, for the id. The parameter called sql does not hide the sql
// namespace, because a name before :: is looked up among namespaces and types only.
bool rowExists(Store& store, const char* sql, const QString& id) {
  SQLite::Statement q(store.db(), sql);
  sql::bind(q, 1, id);
  return q.executeStep();
}

// Falls back to the id when no staff row matches, so the line still shows whose drink it was.
QString staffNameOf(Store& store, const QString& staffId) {
  SQLite::Statement q(store.db(), "SELECT display_name FROM staff WHERE id = ?");
  sql::bind(q, 1, staffId);
  return q.executeStep() ? sql::text(q.getColumn(0)) : staffId;
}

}  // namespace

// Stores names and prices with the sold line, so a later change to the menu does not alter an old
// receipt. modifiers and extras are written even when empty; size, addons, optionals and parts are
// left out when there is nothing to say.
QJsonObject saleLineConfig(Store& store, const CartLineView& line) {
  QJsonObject config{{"modifiers", modifiersJson(addonRows(line.addons()))},
                     {"extras", modifiersJson(optionalRows(line.optionals()))}};
  if (line.sizeLabel()) config.insert(QStringLiteral("size"), *line.sizeLabel());
  // The choices by id too: the item's last configuration is offered again from them.
  QJsonArray addonIds;
  for (const CartAddonView& a : line.addons()) addonIds.append(QJsonObject{{"addonId", a.addonId()}, {"qty", a.qty()}});
  if (!addonIds.isEmpty()) config.insert(QStringLiteral("addons"), addonIds);
  QJsonArray optionalIds;
  for (const CartOptionalView& o : line.optionals()) optionalIds.append(QJsonObject{{"optionalId", o.optionalId()}});
  if (!optionalIds.isEmpty()) config.insert(QStringLiteral("optionals"), optionalIds);
  if (!line.parts().isEmpty()) {
    QJsonArray parts;
    // A part uses the same key names for its size, modifiers and extras as the line itself, so the
    // same line_config functions read both.
    for (const CartPartView& p : line.parts()) {
      QJsonObject part{{"name", p.itemName()},
                       {"qty", p.qty()},
                       {"extraMinor", p.upchargeMinor()},
                       {"modifiers", modifiersJson(addonRows(p.addons()))},
                       {"extras", modifiersJson(optionalRows(p.optionals()))}};
      if (p.sizeLabel()) part.insert(QStringLiteral("size"), *p.sizeLabel());
      parts.append(part);
    }
    config.insert(QStringLiteral("parts"), parts);
  }
  if (const auto& drink = line.staffDrink()) {
    config.insert(QStringLiteral("staffCompLabel"), staffNameOf(store, drink->auxText()));
    // The share that was not charged: a line total of 450 charged at 200 gives 250. A drink
    // charged above its line total gives 0, not a negative amount.
    config.insert(QStringLiteral("staffCompMinor"), std::max<qint64>(0, line.lineTotalMinor() - drink->chargedMinor()));
  }
  return config;
}

namespace {

// The reverse of saleLineConfig. Missing keys are no error: texts come out absent, lists empty,
// amounts 0, and a part without a qty counts as one. The unit price is passed on for a combo only.
ReceiptLineView receiptLine(const QString& name, const QString& kind, qint64 qty, qint64 unitMinor, qint64 totalMinor,
                            const QJsonObject& config, const std::optional<QString>& note) {
  QList<ReceiptPartView> parts;
  for (const QJsonValue& v : config.value(QLatin1String("parts")).toArray()) {
    const QJsonObject p = v.toObject();
    parts.append(ReceiptPartView({.name = p.value(QLatin1String("name")).toString(),
                                  .qty = p.value(QLatin1String("qty")).toInteger(1),
                                  .sizeName = line_config::text(p, "size"),
                                  .extraMinor = p.value(QLatin1String("extraMinor")).toInteger(),
                                  .modifiers = line_config::modifiers(p.value(QLatin1String("modifiers"))),
                                  .extras = line_config::modifiers(p.value(QLatin1String("extras")))}));
  }
  return ReceiptLineView({.name = name,
                          .qty = qty,
                          .sizeName = line_config::text(config, "size"),
                          .lineTotalMinor = totalMinor,
                          .staffCompLabel = line_config::text(config, "staffCompLabel"),
                          .staffCompMinor = config.value(QLatin1String("staffCompMinor")).toInteger(),
                          .modifiers = line_config::modifiers(config.value(QLatin1String("modifiers"))),
                          .extras = line_config::modifiers(config.value(QLatin1String("extras"))),
                          .kind = kind,
                          .comboUnitMinor = kind == ItemKind::combo ? unitMinor : 0,
                          .parts = parts,
                          .note = note});
}

}  // namespace

namespace line_config {

// Anything that is not an array, a missing key included, gives an empty list, because toArray()
// falls back to an empty array.
QList<ReceiptModifierView> modifiers(const QJsonValue& value) {
  QList<ReceiptModifierView> out;
  for (const QJsonValue& v : value.toArray()) {
    const QJsonObject m = v.toObject();
    out.append(ReceiptModifierView(m.value(QLatin1String("name")).toString(),
                                   m.value(QLatin1String("priceMinor")).toInteger()));
  }
  return out;
}

// A number or null under the key counts as absent. An empty string is still a text and is
// returned.
std::optional<QString> text(const QJsonObject& config, const char* key) {
  const QJsonValue v = config.value(QLatin1String(key));
  if (!v.isString()) return std::nullopt;
  return v.toString();
}

}  // namespace line_config

CheckoutArea::CheckoutArea(Site& site, std::function<QString(const QString&)> tr)
    : site_(site), store_(site.store()), tr_(std::move(tr)) {}

QString CheckoutArea::text(const QString& key) const {
  return tr_ ? tr_(key) : key;
}

// Getting the key back unchanged is taken to mean that there is no translation. For the method
// "card" the key is payment.card, and without a text for it the stored name is used. With no
// translator set, text() returns the key, so the stored name wins there too.
QString CheckoutArea::methodName(const QString& methodId, const QString& stored) const {
  const QString key = QStringLiteral("payment.") + methodId;
  const QString named = text(key);
  return named == key || named.isEmpty() ? stored : named;
}

QList<PaymentMethodView> CheckoutArea::paymentMethods() const {
  QList<PaymentMethodView> out;
  SQLite::Statement q(store_.db(),
                      "SELECT id, name, is_cash, icon, color FROM payment_methods WHERE active = 1 "
                      "ORDER BY sort_order, rowid");
  while (q.executeStep()) {
    const QString id = sql::text(q.getColumn(0));
    out.append(PaymentMethodView({.id = MethodId(id),
                                  .name = methodName(id, sql::text(q.getColumn(1))),
                                  .isCash = q.getColumn(2).getInt() != 0,
                                  .icon = sql::text(q.getColumn(3)),
                                  .color = sql::text(q.getColumn(4))}));
  }
  return out;
}

// An unknown method answers false. Inactive methods are looked at as well, unlike in
// paymentMethods and record.
bool CheckoutArea::onlineTender(const QString& methodId) const {
  SQLite::Statement q(store_.db(), "SELECT online FROM payment_methods WHERE id = ?");
  sql::bind(q, 1, methodId);
  return q.executeStep() && q.getColumn(0).getInt() != 0;
}

QList<DiscountView> CheckoutArea::presets(Store& store) {
  QList<DiscountView> out;
  SQLite::Statement q(store.db(), "SELECT id, name, kind, value, active FROM discounts ORDER BY rowid");
  while (q.executeStep()) {
    // The store's "percent" is spelt "percentage" in the view; every other stored kind is shown as
    // an amount.
    const bool percent = q.getColumn(2).getString() == "percent";
    out.append(DiscountView({.id = sql::text(q.getColumn(0)),
                             .name = sql::text(q.getColumn(1)),
                             .kind = percent ? QStringLiteral("percentage") : QStringLiteral("amount"),
                             .value = q.getColumn(3).getDouble(),
                             .active = q.getColumn(4).getInt() != 0}));
  }
  return out;
}

// A till with a device_id is matched by that alone. One without it is matched by device_code,
// where a missing code counts as empty text. If several tills qualify, the one opened last is
// taken.
std::optional<QString> CheckoutArea::openTillOf(const QString& staffId) const {
  // The till of this device's drawer: a till open on another device takes none of this cash.
  SQLite::Statement q(store_.db(),
                      "SELECT id FROM tills WHERE staff_id = ? AND status = 'open' "
                      "AND (device_id = (SELECT device_id FROM device WHERE id = 1) OR (device_id IS NULL AND "
                      "COALESCE(device_code, '') = (SELECT device_code FROM device WHERE id = 1))) "
                      "ORDER BY opened_at DESC");
  sql::bind(q, 1, staffId);
  if (!q.executeStep()) return std::nullopt;
  return sql::text(q.getColumn(0));
}

ReceiptView CheckoutArea::checkout(const std::optional<QString>& cartId, const CheckoutInput& input,
                                   const Seller& seller) {
  // A charge queues no notices: the cart needs no texts here.
  CartArea carts(store_, seller.staffId, [](const QString& key) { return key; });
  // The replay check reads this carts row and the update at the end writes it, so both have to use
  // the same id.
  const QString row = carts.rowId(cartId);
  const QString sent = chargeFingerprint(input);
  CartBill bill = carts.bill(cartId);
  if (bill.lines.isEmpty()) {
    // The same charge again after it went through: the sale it made, not a second one.
    SQLite::Statement q(store_.db(), "SELECT last_order_id, last_checkout FROM carts WHERE id = ?");
    sql::bind(q, 1, row);
    // Two things must hold: the cart has led to a sale before, and the charge is the same to the
    // letter. Sent again with a tip of 100 instead of 0, it is refused as a charge on an empty
    // cart.
    if (q.executeStep() && !q.getColumn(0).isNull() && sql::text(q.getColumn(1)) == sent) {
      const QString orderId = sql::text(q.getColumn(0));
      q.reset();
      return receipt(orderId);
    }
    refuseSale("cart", "cart is empty");
  }
  // Rewards come off the cart's lines as they are now; the member pays for them in the sale's write.
  LoyaltyArea loyalty(site_, [](const QString& key) { return key; });
  LoyaltyArea::Redeemed redeemed;
  if (!input.redemptions().isEmpty()) {
    // The write below dereferences the member id whenever there are redemptions, so its absence
    // has to be refused here.
    if (!input.loyaltyMemberId()) refuseSale("loyalty_member_id", "is required");
    if (World::offline()) refuseSale("redemptions", "a reward can only be redeemed online");
    redeemed = loyalty.priced(loyalty.rewardLines(bill.lines), input.redemptions());
    // Billed a second time with the value of the rewards, so the totals copied into the sale
    // already have them taken off.
    bill = carts.bill(cartId, redeemed.valueMinor);
  }

  const CartMeta meta = carts.meta(cartId);
  Sale sale;
  sale.orderType = input.dineIn() ? QStringLiteral("dine_in") : QStringLiteral("pickup");
  // The cart's id is stored as the order's table. receipt joins floor_tables on it, and an id that
  // names no table merely leaves the table off the receipt.
  sale.tableId = cartId;
  // A customer sent with the charge wins over the one kept in the cart's meta.
  sale.customerId = input.customerId() ? input.customerId() : meta.customerId();
  sale.note = carts.note(cartId);
  // The subtotal after the deals; the discount is the cart's own and the rewards'.
  sale.subtotalMinor = bill.totals.subtotalMinor() - bill.dealDiscountMinor;
  // Deals are counted in the subtotal, not here. Lines of 1000 with deals of 100, a cart discount
  // of 50 and rewards of 200 are stored as a subtotal of 900 and a discount of 250.
  sale.discountMinor = bill.cartDiscountMinor + bill.rewardDiscountMinor;
  sale.taxMinor = bill.totals.taxMinor();
  sale.serviceChargeMinor = bill.totals.serviceChargeMinor();
  sale.totalMinor = bill.totals.totalMinor();
  sale.taxRate = bill.taxRate;
  sale.taxInclusive = bill.taxInclusive;
  for (const CartLineView& l : bill.lines)
    sale.lines.append(SaleLine{l.itemId(), l.name(), l.kind(), l.qty(), l.auxNumber(), l.lineTotalMinor(),
                               saleLineConfig(store_, l), l.note()});
  sale.deals = bill.deals;

  const QString orderId = store_.write({}, [&](SQLite::Database& db) {
    // Repeats the input without its redemptions. The sale's discount already contains the rewards,
    // and record throws if redemptions reach it.
    const CheckoutInput tender({.methodId = input.methodId(),
                                .tenderedMinor = input.tenderedMinor(),
                                .tipMinor = input.tipMinor(),
                                .tipMethodId = input.tipMethodId(),
                                .customerName = input.customerName(),
                                .splits = input.splits(),
                                .loyaltyMemberId = input.loyaltyMemberId(),
                                .dineIn = input.dineIn(),
                                .customerId = input.customerId()});
    // Recorded first, because redeem and the remembered charge both need the new order's id.
    const QString id = record(sale, tender, seller, outbox_kind::kCreateOrder);
    if (!input.redemptions().isEmpty())
      loyalty.redeem(*input.loyaltyMemberId(), id, redeemed.units, SimClock::now().toString(Qt::ISODateWithMs));
    carts.empty(cartId);
    // An empty cart together with these two values is what the replay check above looks for when
    // the same charge arrives again.
    SQLite::Statement remember(db, "UPDATE carts SET last_order_id = ?, last_checkout = ? WHERE id = ?");
    sql::bind(remember, 1, id);
    sql::bind(remember, 2, sent);
    sql::bind(remember, 3, row);
    remember.exec();
    return id;
  });
  return receipt(orderId);
}

// The refusals written here all stand before the write, so a tender refused by them leaves no row
// behind and uses up no order number. The sale's amounts are taken as given; what is worked out is
// how they are paid.
QString CheckoutArea::record(const Sale& sale, const CheckoutInput& input, const Seller& seller,
                             const QString& outboxKind) {
  // Read once, since the sale's method, the tip's and each split leg are looked up in it. Inactive
  // methods are missing from it and are therefore refused as unknown.
  QHash<QString, Method> methods;
  {
    SQLite::Statement q(store_.db(), "SELECT id, name, is_cash, online FROM payment_methods WHERE active = 1");
    while (q.executeStep())
      methods.insert(sql::text(q.getColumn(0)),
                     Method{sql::text(q.getColumn(1)), q.getColumn(2).getInt() != 0, q.getColumn(3).getInt() != 0});
  }
  const auto method = [&](const QString& id) {
    const auto it = methods.constFind(id);
    if (it == methods.constEnd()) refuseSale("method_id", "unknown payment method");
    return *it;
  };
  const Method chosen = method(input.methodId().wire());
  if (input.tenderedMinor() < 0) refuseSale("tendered_minor", "must not be negative");
  if (input.tipMinor() < 0) refuseSale("tip_minor", "must not be negative");
  money::check("tendered_minor", input.tenderedMinor());
  money::check("tip_minor", input.tipMinor());
  // Zero is accepted: a sale whose discounts cover everything can still be recorded.
  const qint64 total = sale.totalMinor;
  if (total < 0)
    refuseSale("total", "This order works out to less than nothing, so it can't be rung up. Check the prices and the extras.");
  const qint64 tip = input.tipMinor();
  // A tip without a method of its own goes on the sale's method.
  const QString tipMethodId = input.tipMethodId().value_or(input.methodId()).wire();
  // The tip's method is looked up only when there is a tip, so an id sent along with a tip of 0 is
  // not checked.
  const Method tipMethod = tip > 0 ? method(tipMethodId) : chosen;
  // The online tender settles the sales paid on the ordering platform, whole, and nothing else.
  const auto onlineName = [&] {
    for (const Method& m : methods)
      if (m.online) return m.name;
    return QString();
  };
  const auto refuseTender = [&](const char* key) {
    // The text is const and replace() changes its string, hence the copy below. {method} is filled
    // with the stored name of an online method.
    const QString text = tr_ ? tr_(QLatin1String(key)) : QString::fromLatin1(key);
    throw KavroError::validation(QString(), QString(text).replace(QStringLiteral("{method}"), onlineName()));
  };
  if (sale.paidOnline) {
    if (!chosen.online || !input.splits().isEmpty() || input.tipMinor() > 0) refuseTender("charge.paid_online_only");
  } else {
    // One online tender anywhere refuses the whole charge, be it the sale's method, the tip's or a
    // leg's. The sale's method counts even when splits are given.
    bool online = chosen.online || (input.tipMinor() > 0 && tipMethod.online);
    for (const CheckoutSplit& leg : input.splits()) online = online || method(leg.methodId().wire()).online;
    if (online) refuseTender("charge.online_tender_refused");
  }
  // The charge of a cart or a bill takes its rewards off and has the member pay for them itself.
  if (!input.redemptions().isEmpty())
    throw KavroError::internal(QStringLiteral("rewards reached the sale's record unpaid"));
  if (input.loyaltyMemberId() && !rowExists(store_, "SELECT 1 FROM loyalty_members WHERE id = ?", *input.loyaltyMemberId()))
    refuseSale("loyalty_member_id", "names no member");
  if (input.customerId() && !rowExists(store_, "SELECT 1 FROM customers WHERE id = ?", *input.customerId()))
    refuseSale("customer_id", "names no customer");

  // One payment per method: the split legs, or the whole sale on its method; the tip joins the payment
  // of its method or is one of its own.
  struct Payment {
    QString methodId;
    qint64 amount = 0;
    // Set for a cash sale without splits only. A cash leg of a split has no tendered amount, and
    // receipt then takes the payment's own amount as handed over.
    std::optional<qint64> tendered;
    qint64 change = 0;
  };
  QList<Payment> payments;
  if (!input.splits().isEmpty()) {
    qint64 sum = 0;
    for (const CheckoutSplit& leg : input.splits()) {
      method(leg.methodId().wire());  // each leg on an offered method
      // Each leg must lie between 1 and the total, so a total of 0 cannot be split.
      if (leg.amountMinor() <= 0) refuseSale("splits", "must be greater than zero");
      if (leg.amountMinor() > total) refuseSale("splits", "amount is out of range");
      sum = money::add("splits", sum, leg.amountMinor());
      // Legs on the same method are merged: 300 and 200 on one method are stored as a single
      // payment of 500.
      const auto same = std::find_if(payments.begin(), payments.end(),
                                     [&](const Payment& p) { return p.methodId == leg.methodId().wire(); });
      if (same != payments.end())
        same->amount += leg.amountMinor();
      else
        payments.append(Payment{leg.methodId().wire(), leg.amountMinor(), std::nullopt, 0});
    }
    // The legs cover the sale without the tip, which joins the payments further down. For a total
    // of 1000 and a tip of 100 they must add up to 1000.
    if (sum != total) refuseSale("splits", "do not add up to the total");
  } else if (chosen.cash) {
    // The tip counts as cash due only when it is paid in cash. Total 1000, tip 100, tendered 1200:
    // a cash tip makes 1100 due and 100 change, a tip on another method 1000 due and 200 change.
    const qint64 cashDue = money::add("tip_minor", total, tipMethod.cash ? tip : 0);
    if (input.tenderedMinor() < cashDue) refuseSale("tendered_minor", "is less than the amount due");
    // The amount is still without the tip at this point, but the change already allows for a cash
    // tip.
    payments.append(Payment{input.methodId().wire(), total, input.tenderedMinor(), input.tenderedMinor() - cashDue});
  } else {
    payments.append(Payment{input.methodId().wire(), total, std::nullopt, 0});
  }
  if (tip > 0) {
    // Only the amount grows, not the change. In the example above the cash payment becomes 1100,
    // and with 100 change that makes up the 1200 handed over.
    const auto same =
        std::find_if(payments.begin(), payments.end(), [&](const Payment& p) { return p.methodId == tipMethodId; });
    if (same != payments.end())
      same->amount += tip;
    else
      payments.append(Payment{tipMethodId, tip, std::nullopt, 0});
  }

  const QString orderId = saleId("ord-");
  // One moment for the whole sale: the order, its payments and the message to the service carry
  // the same time.
  const QString at = SimClock::now().toString(Qt::ISODateWithMs);
  store_.write({QStringLiteral("orders"), QStringLiteral("tills")}, [&](SQLite::Database& db) {
    // Read inside the write that uses the number. MAX over an empty table is NULL, which COALESCE
    // turns into 0, so the first order gets number 1.
    SQLite::Statement next(db, "SELECT COALESCE(MAX(number), 0) + 1 FROM orders");
    next.executeStep();
    const qint64 number = next.getColumn(0).getInt64();
    // Ends the read before rows go into the same table; the number has been copied by now.
    next.reset();
    SQLite::Statement order(
        db,
        "INSERT INTO orders (id, number, display_ref, order_type, status, till_id, staff_id, ticket_id, table_id, "
        "customer_id, loyalty_member_id, customer_name, subtotal_minor, discount_minor, tax_minor, "
        "service_charge_minor, tip_minor, total_minor, tax_rate, tax_inclusive, dine_in, created_at, method_id, note, "
        "delivery_fee_minor) VALUES (?, ?, ?, ?, 'paid', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Counts placeholders, not columns: the status is the literal 'paid' in the SQL and takes
    // none. The binds must follow the order of the column list, so a new column needs its bind at
    // the same place.
    int i = 0;
    sql::bind(order, ++i, orderId);
    // SQLiteCpp overloads bind for int64_t. Where that type is long, a qint64, which is long long,
    // would be ambiguous without the cast.
    order.bind(++i, static_cast<int64_t>(number));
    // Four digits is a minimum width: 7 is stored as 0007, while 12345 keeps its five digits.
    sql::bind(order, ++i, QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0')));
    sql::bind(order, ++i, sale.orderType);
    sql::bind(order, ++i, seller.tillId);
    sql::bind(order, ++i, seller.staffId);
    sql::bind(order, ++i, sale.ticketId);
    sql::bind(order, ++i, sale.tableId);
    sql::bind(order, ++i, sale.customerId);
    sql::bind(order, ++i, input.loyaltyMemberId());
    sql::bind(order, ++i, input.customerName());
    order.bind(++i, static_cast<int64_t>(sale.subtotalMinor));
    order.bind(++i, static_cast<int64_t>(sale.discountMinor));
    order.bind(++i, static_cast<int64_t>(sale.taxMinor));
    order.bind(++i, static_cast<int64_t>(sale.serviceChargeMinor));
    // Kept beside the total, not inside it: the payments of an order add up to total plus tip.
    order.bind(++i, static_cast<int64_t>(tip));
    order.bind(++i, static_cast<int64_t>(total));
    order.bind(++i, sale.taxRate);
    order.bind(++i, sale.taxInclusive ? 1 : 0);
    // The store's sale types are its own ("pickup" for a takeaway); "dine_in" is spelt as the order type.
    order.bind(++i, sale.orderType == QLatin1String("dine_in") ? 1 : 0);
    sql::bind(order, ++i, at);
    sql::bind(order, ++i, input.methodId().wire());
    sql::bind(order, ++i, sale.note);
    order.bind(++i, static_cast<int64_t>(sale.deliveryFeeMinor));
    order.exec();

    SQLite::Statement line(db,
                           "INSERT INTO order_lines (id, order_id, position, item_id, name, kind, qty, unit_minor, "
                           "line_total_minor, config, note) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    int position = 0;
    for (const SaleLine& l : sale.lines) {
      // One prepared statement serves all lines. SQLite takes new values only after a reset, and
      // since every placeholder is bound again, nothing is left over from the line before.
      line.reset();
      int c = 0;
      sql::bind(line, ++c, saleId("ol-"));
      sql::bind(line, ++c, orderId);
      // Positions start at 1 and follow the order of the sale's lines; receipt sorts by them.
      line.bind(++c, ++position);
      sql::bind(line, ++c, l.itemId);
      sql::bind(line, ++c, l.name);
      sql::bind(line, ++c, l.kind);
      line.bind(++c, static_cast<int64_t>(l.qty));
      line.bind(++c, static_cast<int64_t>(l.unitMinor));
      line.bind(++c, static_cast<int64_t>(l.totalMinor));
      sql::bind(line, ++c, saleJson(l.config));
      sql::bind(line, ++c, l.note);
      line.exec();
    }
    // Deals, like the payments after them, are inserted in list order, and receipt reads both back
    // by rowid.
    SQLite::Statement deal(db, "INSERT INTO order_deals (order_id, deal_id, name, amount_minor) VALUES (?, ?, ?, ?)");
    for (const AppliedDealView& d : sale.deals) {
      deal.reset();
      sql::bind(deal, 1, orderId);
      sql::bind(deal, 2, d.dealId());
      sql::bind(deal, 3, d.name());
      deal.bind(4, static_cast<int64_t>(d.discountMinor()));
      deal.exec();
    }
    SQLite::Statement pay(db,
                          "INSERT INTO payments (id, order_id, method_id, amount_minor, tendered_minor, change_minor, "
                          "at) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const Payment& p : payments) {
      pay.reset();
      sql::bind(pay, 1, saleId("pay-"));
      sql::bind(pay, 2, orderId);
      sql::bind(pay, 3, p.methodId);
      pay.bind(4, static_cast<int64_t>(p.amount));
      sql::bind(pay, 5, p.tendered);
      pay.bind(6, static_cast<int64_t>(p.change));
      sql::bind(pay, 7, at);
      pay.exec();
    }
    // Sent from inside the write that stores the order. queued() searches outbox payloads for the
    // key orderId, so its spelling has to stay the same in both places.
    site_.deviceSync().send(outboxKind, at,
                            saleJson(QJsonObject{{"orderId", orderId}, {"tillId", seller.tillId}}));
  });
  return orderId;
}

// Looks for both kinds because record is told the kind by its caller. A sale sent under a third
// kind would not count as queued.
bool CheckoutArea::queued(const QString& orderId) const {
  SQLite::Statement q(store_.db(),
                      "SELECT 1 FROM outbox WHERE kind IN (?, ?) AND json_extract(payload, '$.orderId') = ?");
  sql::bind(q, 1, outbox_kind::kCreateOrder);
  sql::bind(q, 2, outbox_kind::kSettleOpenTicket);
  sql::bind(q, 3, orderId);
  return q.executeStep();
}

// Nothing comes back both for an unknown order and for one that has no reference.
std::optional<QString> CheckoutArea::displayRef(const QString& orderId) const {
  SQLite::Statement q(store_.db(), "SELECT display_ref FROM orders WHERE id = ?");
  sql::bind(q, 1, orderId);
  return q.executeStep() ? sql::optText(q.getColumn(0)) : std::nullopt;
}

ReceiptView CheckoutArea::receipt(const QString& orderId) {
  // A sale read again once the service is back has been sent meanwhile.
  site_.deviceSync().followService();
  // The columns are read by index, so a new one belongs at the end of the list. Left joins keep
  // the order when it has no method, staff row, online order, table or ticket. The statement has
  // to stay on its row until the return, because the view is filled from it after the other
  // queries have run.
  SQLite::Statement q(store_.db(),
                      "SELECT o.number, o.display_ref, o.voided_at, COALESCE(m.name, ''), o.subtotal_minor, "
                      "o.discount_minor, o.tax_minor, o.service_charge_minor, o.tax_inclusive, o.tax_rate, "
                      "o.delivery_fee_minor, o.total_minor, o.tip_minor, o.customer_name, s.display_name, o.note, "
                      "o.created_at, COALESCE(o.method_id, ''), w.ref, w.customer_name, w.customer_phone, "
                      "w.address, w.fulfilment, w.channel, w.payment_label, t.label, k.ref, w.id "
                      "FROM orders o LEFT JOIN payment_methods m ON m.id = o.method_id "
                      "LEFT JOIN staff s ON s.id = o.staff_id LEFT JOIN online_orders w ON w.order_id = o.id "
                      "LEFT JOIN floor_tables t ON t.id = o.table_id LEFT JOIN tickets k ON k.id = o.ticket_id "
                      "WHERE o.id = ?");
  sql::bind(q, 1, orderId);
  if (!q.executeStep()) refuseSale("order_id", "names no order");
  // Whose the sale was. An online order: its reference and its customer's block, headed by the
  // delivery it goes out by (a pickup has none); its note is the sale's, printed once after the lines.
  // A bill: its table and its reference.
  const bool online = !q.getColumn(27).isNull();
  std::optional<QString> reference;
  std::optional<QString> customerName = sql::optText(q.getColumn(13));
  // Takes the channel if there is one and the fulfilment otherwise. It stays empty for a pickup
  // and for a sale that is not an online order.
  std::optional<QString> deliveryMode;
  if (online) {
    reference = sql::optText(q.getColumn(18));
    // Replaces the name stored with the order, even when the online order has none.
    customerName = sql::optText(q.getColumn(19));
    // The store's "pickup" is a sale taken away: it has no delivery header.
    if (sql::text(q.getColumn(22)) != QLatin1String("pickup"))
      deliveryMode = sql::optText(q.getColumn(23)).value_or(sql::text(q.getColumn(22)));
  } else {
    // Either part may be missing, and with neither there is no reference. If chit.table reads
    // "Table", table 5 with bill B12 gives "Table 5 · B12".
    QStringList parts;
    if (const std::optional<QString> table = sql::optText(q.getColumn(25)))
      parts << text(QStringLiteral("chit.table")) + QLatin1Char(' ') + *table;
    if (const std::optional<QString> bill = sql::optText(q.getColumn(26))) parts << *bill;
    if (!parts.isEmpty()) reference = parts.join(QStringLiteral(" \u00b7 "));
  }
  const auto onlineText = [&](int column) { return online ? sql::optText(q.getColumn(column)) : std::nullopt; };

  QList<ReceiptLineView> lines;
  SQLite::Statement l(store_.db(),
                      "SELECT name, kind, qty, unit_minor, line_total_minor, config, note FROM order_lines "
                      "WHERE order_id = ? ORDER BY position");
  sql::bind(l, 1, orderId);
  while (l.executeStep())
    lines.append(receiptLine(sql::text(l.getColumn(0)), sql::text(l.getColumn(1)), l.getColumn(2).getInt64(),
                             l.getColumn(3).getInt64(), l.getColumn(4).getInt64(),
                             QJsonDocument::fromJson(sql::text(l.getColumn(5)).toUtf8()).object(),
                             sql::optText(l.getColumn(6))));

  QList<ReceiptDealView> deals;
  SQLite::Statement d(store_.db(), "SELECT name, amount_minor FROM order_deals WHERE order_id = ? ORDER BY rowid");
  sql::bind(d, 1, orderId);
  while (d.executeStep()) deals.append(ReceiptDealView(sql::text(d.getColumn(0)), d.getColumn(1).getInt64()));

  // Cash handed over and change come from the cash payments; several payments are listed one by one.
  QList<ReceiptPaymentView> payments;
  qint64 cashTendered = 0;
  qint64 change = 0;
  bool paidCash = false;
  SQLite::Statement p(store_.db(),
                      "SELECT m.name, p.amount_minor, p.tendered_minor, p.change_minor, m.is_cash, m.id FROM payments p "
                      "JOIN payment_methods m ON m.id = p.method_id WHERE p.order_id = ? ORDER BY p.rowid");
  sql::bind(p, 1, orderId);
  while (p.executeStep()) {
    payments.append(
        ReceiptPaymentView(methodName(sql::text(p.getColumn(5)), sql::text(p.getColumn(0))), p.getColumn(1).getInt64()));
    if (p.getColumn(4).getInt() == 0) continue;
    paidCash = true;
    // Without a tendered amount the cash counts as given exactly: a split's cash leg of 500 adds
    // 500 here and 0 to the change.
    cashTendered += p.getColumn(2).isNull() ? p.getColumn(1).getInt64() : p.getColumn(2).getInt64();
    change += p.getColumn(3).getInt64();
  }
  // A single payment is already named by methodLabel. The list can be cleared only after the loop,
  // which has taken the cash sums on its way.
  if (payments.size() < 2) payments.clear();

  const bool waiting = queued(orderId);

  const QString methodId = sql::text(q.getColumn(17));
  const QString methodLabel =
      methodId.isEmpty() ? sql::text(q.getColumn(3)) : methodName(methodId, sql::text(q.getColumn(3)));
  return ReceiptView({.orderId = OrderId(orderId),
                      .number = sql::opt<qint64>(q.getColumn(0)),
                      .displayRef = sql::text(q.getColumn(1)),
                      .reference = reference,
                      .voided = !q.getColumn(2).isNull(),
                      .lines = lines,
                      .methodLabel = methodLabel,
                      .subtotalMinor = q.getColumn(4).getInt64(),
                      .discountMinor = q.getColumn(5).getInt64(),
                      .taxMinor = q.getColumn(6).getInt64(),
                      .serviceChargeMinor = q.getColumn(7).getInt64(),
                      .taxInclusive = q.getColumn(8).getInt() != 0,
                      .taxRate = q.getColumn(9).getDouble(),
                      .deliveryFeeMinor = q.getColumn(10).getInt64(),
                      .totalMinor = q.getColumn(11).getInt64(),
                      .tipMinor = q.getColumn(12).getInt64(),
                      .cashTenderedMinor = cashTendered,
                      .changeMinor = change,
                      .paidCash = paidCash,
                      .customerName = customerName,
                      .staffName = sql::optText(q.getColumn(14)),
                      .delivery = online,
                      .deliveryMode = deliveryMode,
                      .customerPhone = onlineText(20),
                      .deliveryAddress = onlineText(21),
                      .paymentHint = onlineText(24),
                      .orderNotes = sql::optText(q.getColumn(15)),
                      .queued = waiting,
                      .createdAt = sql::text(q.getColumn(16)),
                      .payments = payments,
                      .deals = deals});
}

// Equal arguments give equal text, and a change in any one of the four gives a different
// reference.
QString billDiscountRef(const QString& ticketId, const QString& discountId, const QString& kind, double value) {
  return saleJson(QJsonObject{{"ticket", ticketId}, {"discount", discountId}, {"kind", kind}, {"value", value}});
}

namespace tender {

// Without legs the result shows change or a shortfall; with legs it shows what is still to be
// split and leaves both of those out.
TenderSummaryView summary(qint64 dueMinor, qint64 tipMinor, bool tipIsCash, qint64 tenderedMinor,
                          const QList<CheckoutSplit>& legs, bool hasBillTotals, bool extrasOnTop) {
  // A negative tip counts as none here, whereas record refuses it.
  const qint64 tip = std::max<qint64>(0, tipMinor);
  const qint64 charge = money::add("tip_minor", dueMinor, tip);
  const qint64 cashDue = money::add("tip_minor", dueMinor, tipIsCash ? tip : 0);
  // A bill without its totals is charged on its subtotal; the extras come on top.
  const bool subtotalOnly = !hasBillTotals && extrasOnTop;
  const QString label = subtotalOnly ? QStringLiteral("order.subtotal") : QStringLiteral("order.total");
  if (!legs.isEmpty()) {
    // The rest leaves the tip aside: 1000 due with legs of 300 and 500 leaves 200. Legs that
    // exceed the amount due give a negative rest.
    qint64 given = 0;
    for (const CheckoutSplit& leg : legs) {
      money::check("splits", leg.amountMinor());
      given = money::add("splits", given, leg.amountMinor());
    }
    return TenderSummaryView({.chargeMinor = charge,
                              .cashDueMinor = cashDue,
                              .splitRestMinor = dueMinor - given,
                              .labelKey = label,
                              .subtotalOnly = subtotalOnly});
  }
  // At most one of the two is above zero. For 1000 due and a cash tip of 100, 1500 tendered gives
  // 400 change and 900 tendered is 200 short.
  const qint64 change = tenderedMinor > cashDue ? tenderedMinor - cashDue : 0;
  const qint64 shortBy = tenderedMinor < cashDue ? cashDue - tenderedMinor : 0;
  return TenderSummaryView({.chargeMinor = charge,
                            .cashDueMinor = cashDue,
                            .changeMinor = change,
                            .shortMinor = shortBy,
                            .labelKey = label,
                            .subtotalOnly = subtotalOnly,
                            .showsChange = true});
}

// For 1250 the tiles are 1500, 2000, 5000 and 10000, labelled 15, 20, 50 and 100. An amount of 0
// or less gets none.
QList<CashQuickTenderView> quickTenders(qint64 amountMinor) {
  QList<CashQuickTenderView> out;
  if (amountMinor <= 0) return out;
  // Notes of 5, 10, 50, 100 and 500: the next multiple of each above the amount, at most four tiles.
  for (const qint64 step : {500, 1000, 5000, 10000, 50000}) {
    // Strictly above the amount, even when it is a multiple itself: 1000 gives 1500 for the first
    // step.
    const qint64 next = (amountMinor / step + 1) * step;
    // Different steps can meet at the same figure: for 4700 the first three all give 5000, so the
    // tiles are 5000, 10000 and 50000.
    if (!out.isEmpty() && next <= out.last().amountMinor()) continue;
    out.append(CashQuickTenderView(next, QString::number(next / 100)));
    if (out.size() == 4) break;
  }
  return out;
}

// What is left for one method after the other legs; its own leg is ignored. With 1000 due, 300 in
// cash and 500 on a card, the card could take 700. Negative legs count as 0, and the result does
// not go below 0.
qint64 restHere(qint64 dueMinor, const QList<CheckoutSplit>& legs, const QString& methodId) {
  qint64 others = 0;
  for (const CheckoutSplit& leg : legs)
    if (leg.methodId().wire() != methodId) others = money::clampedAdd(others, std::max<qint64>(0, leg.amountMinor()));
  return std::max<qint64>(0, dueMinor - others);
}

// While the leg of methodId is edited, the first other leg not yet touched takes up the rest. With
// 1000 due and 300 entered in cash, an untouched card leg becomes 700. If every other leg has been
// touched, nothing is filled in.
std::optional<CheckoutSplit> autoFill(qint64 dueMinor, const QList<CheckoutSplit>& legs, const QStringList& touched,
                                      const QString& methodId) {
  for (const CheckoutSplit& leg : legs) {
    if (leg.methodId().wire() == methodId || touched.contains(leg.methodId().wire())) continue;
    return CheckoutSplit(leg.methodId(), restHere(dueMinor, legs, leg.methodId().wire()));
  }
  return std::nullopt;
}

// Works out from the amounts whether the tax is already inside the total. With a net of 1000 and a
// tax of 140, a total of 1000 means included and 1140 means added on top. Comparing distances
// leaves room for small rounding differences.
bool taxInclusive(qint64 subtotalMinor, qint64 discountMinor, qint64 serviceChargeMinor, qint64 deliveryFeeMinor,
                  qint64 taxMinor, qint64 totalMinor) {
  const qint64 net = subtotalMinor - discountMinor + serviceChargeMinor + deliveryFeeMinor;
  // Whichever reading the total is nearer to; a tie (no tax) counts as included.
  return std::llabs(totalMinor - net) <= std::llabs(totalMinor - (net + taxMinor));
}

}  // namespace tender

}  // namespace simcore
