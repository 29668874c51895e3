/*
 * Reads past sales from the store for the lists, the detail panel and the refund views, and
 * carries out two acts on a sale: refund and void. Both lists and single lookups read a sale
 * through one column list and Sale::read, which settles one status from the stored one, the void,
 * the outbox and the refunds. decide() only says whether an act may go ahead; approve() yields the
 * approval that refund() or voidOrder() consumes when the caller may not act alone. Both acts
 * check the sale again inside the store's write, change the rows and end by sending an outbox
 * entry.
 */
#include "order_history_area.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>

#include "approval_area.h"
#include "checkout_area.h"
#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/api/error.h"
#include "keys.h"
#include "simcore/device_sync.h"
#include "simcore/session_core.h"
#include "simcore/sim_clock.h"
#include "simcore/site.h"
#include "simcore/store.h"
#include "till_area.h"

namespace simcore {

using namespace kavro;
using namespace decision;

namespace order_reasons {
// The match is exact, case included. refundReasonKey() turns the code into a text key, so a new
// code here also needs its text.
bool isRefundReason(const QString& code) {
  static const QStringList codes{QStringLiteral("customer"), QStringLiteral("wrong_order"), QStringLiteral("quality"),
                                 QStringLiteral("overcharged"), QStringLiteral("other")};
  return codes.contains(code);
}
// Not the same set as for refunds: "mistake" is only a void reason, while "wrong_order" and
// "overcharged" are only refund reasons.
bool isVoidReason(const QString& code) {
  static const QStringList codes{QStringLiteral("mistake"), QStringLiteral("customer"), QStringLiteral("quality"),
                                 QStringLiteral("other")};
  return codes.contains(code);
}
}  // namespace order_reasons

namespace {

// Being noreturn, it lets callers use an optional or an iterator right after the check that
// refused the missing case. The field tells the caller which argument is at fault.
[[noreturn]] void refuseOrderAct(const char* field, const char* detail) {
  throw KavroError::validation(QString::fromLatin1(field), QString::fromLatin1(detail));
}

// QJsonObject keeps its keys sorted, so objects with equal content give equal text whatever order
// they were filled in. guardedAct() relies on this.
QString compactJson(const QJsonObject& o) {
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The time comes from the simulation's clock, not the machine's, and keeps milliseconds. An act
// takes it once and uses it for both its row and its outbox entry.
QString orderActStamp() {
  return SimClock::now().toString(Qt::ISODateWithMs);
}

// The refund key of a reason: its chip text.
QString refundReasonKey(const QString& code) {
  // The one code whose key is not simply the prefix plus the code: "quality" gives
  // history.refund_reason_quality, but "wrong_order" gives history.refund_reason_wrong.
  if (code == QLatin1String("wrong_order")) return QStringLiteral("history.refund_reason_wrong");
  return QStringLiteral("history.refund_reason_") + code;
}

// A charge writes "pickup" for a sale that is not eaten in; the lists call it a takeaway.
QString orderTypeOf(const QString& stored) {
  if (stored == QLatin1String("pickup")) return QStringLiteral("takeaway");
  return stored;
}

// What every list reads of a sale, by column. A sale's place in the outbox (the state of its entry
// still waiting, a dead one first) is looked up by the sale through the outbox's index of the sales it
// carries, so a page costs the same however many sales wait to be sent. (The unary plus keeps the
// text affinity of `o.id` off the comparison, which would otherwise keep that index from it.)
constexpr const char* kSaleColumns =
    "SELECT o.id, o.number, o.display_ref, o.order_type, o.status, o.voided_at, o.subtotal_minor, o.tax_minor, "
    "o.total_minor, COALESCE(o.method_id, (SELECT p.method_id FROM payments p WHERE p.order_id = o.id "
    "ORDER BY p.rowid LIMIT 1), ''), o.created_at, "
    "(SELECT COALESCE(SUM(r.amount_minor), 0) FROM refunds r WHERE r.order_id = o.id), "
    "(SELECT min(x.state) FROM outbox x WHERE x.kind IN ('create_order', 'settle_open_ticket') "
    "AND json_extract(x.payload, '$.orderId') = +o.id), "
    "o.till_id, o.discount_minor, (SELECT COUNT(*) FROM payments p WHERE p.order_id = o.id) FROM orders o ";

}  // namespace

// One row of kSaleColumns with what follows from it. The flags are kept beside the status because
// the status shows only the first condition that applies, while the checks on an act need each
// one.
struct OrderHistoryArea::Sale {
  QString id;
  std::optional<qint32> number;
  QString displayRef;
  QString orderType;
  QString status;  // as read: see the class comment
  bool voided = false;
  // Never true together with queued: a sale's outbox entry is either dead or still waiting, and a
  // sale without an entry is neither.
  bool failed = false;
  bool queued = false;
  qint64 subtotal = 0;
  qint64 tax = 0;
  qint64 total = 0;
  qint64 discount = 0;
  // The sale's own method, else that of its first payment, else empty.
  QString method;
  QString createdAt;
  qint64 refunded = 0;
  std::optional<QString> tillId;
  bool paidSplit = false;  // more than one payment leg

  // What can still be refunded. A total of 1500 with 600 refunded leaves 900; a voided sale leaves
  // nothing, and refunds above the total give 0, not a negative amount.
  qint64 left() const { return voided ? 0 : std::max<qint64>(0, total - refunded); }

  // Reads the columns by their position in kSaleColumns, so a column added or moved there must be
  // matched here. The statement must stand on a row.
  static Sale read(SQLite::Statement& q) {
    Sale s;
    s.id = sql::text(q.getColumn(0));
    s.number = sql::opt<qint32>(q.getColumn(1));
    s.displayRef = sql::text(q.getColumn(2));
    s.orderType = orderTypeOf(sql::text(q.getColumn(3)));
    const QString stored = sql::text(q.getColumn(4));
    // The store's status column says "voided" too when the void came with the sale.
    s.voided = !q.getColumn(5).isNull() || stored == QLatin1String("voided");
    s.subtotal = q.getColumn(6).getInt64();
    s.tax = q.getColumn(7).getInt64();
    s.total = q.getColumn(8).getInt64();
    s.method = sql::text(q.getColumn(9));
    s.createdAt = sql::text(q.getColumn(10));
    s.refunded = q.getColumn(11).getInt64();
    // Null when no outbox entry carries the sale, which leaves both flags false.
    const std::optional<QString> outbox = sql::optText(q.getColumn(12));
    // The outbox row's own state: "dead" is refused by the service for good.
    s.failed = outbox == QStringLiteral("dead");
    s.queued = outbox && !s.failed;
    s.tillId = sql::optText(q.getColumn(13));
    s.discount = q.getColumn(14).getInt64();
    s.paidSplit = q.getColumn(15).getInt64() >= 2;
    // The order decides which state wins: void, then failed, then refunds. With a total of 1500,
    // refunds of 1500 give "refunded" and 600 gives "partially_refunded". The test for more than
    // zero keeps a sale with a total of 0 and no refunds from reading as refunded.
    if (s.voided)
      s.status = QStringLiteral("voided");
    else if (s.failed)
      s.status = QStringLiteral("failed");
    else if (s.refunded > 0 && s.refunded >= s.total)
      s.status = QStringLiteral("refunded");
    else if (s.refunded > 0)
      s.status = QStringLiteral("partially_refunded");
    else
      s.status = stored;
    return s;
  }

  // A failed sale shows through its status alone, since queued is false for it. Refunds also show
  // only through the status, without their amount.
  OrderSummaryView summary() const {
    return OrderSummaryView({.id = OrderId(id),
                             .number = number,
                             .subtotalMinor = subtotal,
                             .taxMinor = tax,
                             .totalMinor = total,
                             .paymentMethod = MethodId(method),
                             .status = status,
                             .createdAt = createdAt,
                             .queued = queued,
                             .orderType = orderType,
                             .displayRef = displayRef,
                             .paidSplit = paidSplit});
  }
};

// Throws when nobody is signed in, so the methods can count on a staff id. The id is taken once,
// here, while permissions are asked of the session at the time of each act.
OrderHistoryArea::OrderHistoryArea(Site& site, SessionCore& session)
    : site_(site), store_(site.store()), session_(session) {
  const std::optional<SessionInfo> who = session.current();
  if (!who) throw KavroError::unauthenticated(QStringLiteral("not signed in"));
  staffId_ = who->userId;
}

QString OrderHistoryArea::tr(const QString& key) const {
  return session_.tr(key);
}

// Finds a sale in any state, voided and failed ones included; the caller judges the state. An
// unknown id gives nothing, which decide() turns into an answer and require() into a refusal.
std::optional<OrderHistoryArea::Sale> OrderHistoryArea::find(const QString& orderId) const {
  // The outbox follows the service's reachability first, so a sale read once it is back has been sent.
  site_.deviceSync().followService();
  SQLite::Statement q(store_.db(), std::string(kSaleColumns) + "WHERE o.id = ?");
  sql::bind(q, 1, orderId);
  if (!q.executeStep()) return std::nullopt;
  return Sale::read(q);
}

// For callers that cannot go on without the sale: an unknown id becomes a validation error on
// order_id.
OrderHistoryArea::Sale OrderHistoryArea::require(const QString& orderId) const {
  std::optional<Sale> sale = find(orderId);
  if (!sale) refuseOrderAct("order_id", "names no order");
  return *sale;
}

// The where text becomes part of the SQL, so it must be a fixed text from this file; anything from
// a caller goes through value, which is bound. A null value means that the clause has no
// placeholder.
QList<OrderSummaryView> OrderHistoryArea::summaries(const char* where, const QString& value, int limit, int offset) {
  site_.deviceSync().followService();
  // The rowid settles the order of sales with the same created_at. Without it such sales could
  // change places between pages and be shown twice or not at all.
  SQLite::Statement q(store_.db(), std::string(kSaleColumns) + where +
                                       " ORDER BY o.created_at DESC, o.rowid DESC LIMIT ? OFFSET ?");
  // Placeholders are numbered as they occur: with a value, it is 1, the limit 2 and the offset 3;
  // without one, the limit is 1 and the offset 2.
  int next = 1;
  if (!value.isNull()) sql::bind(q, next++, value);
  q.bind(next++, limit);
  q.bind(next, offset);
  QList<OrderSummaryView> out;
  while (q.executeStep()) out.append(Sale::read(q).summary());
  return out;
}

// Sales are matched by the till they were made on, not by who made them. Without an open till of
// one's own the list is empty, not an error.
QList<OrderSummaryView> OrderHistoryArea::ownTillOrders() {
  const QString currency = session_.branch().currency;
  const TillArea tills(store_, TillCaller{staffId_, [this](const QString& key) { return tr(key); },
                                          [this, currency](qint64 minor) {
                                            return session_.formatMoney(minor, currency, false);
                                          }});
  const std::optional<TillView> till = tills.ownOpenTill();
  if (!till) return {};
  return summaries("WHERE o.till_id = ?", till->tillId());
}

// A person may read their own till without any permission; somebody else's needs the branch-wide
// one. An unknown till is refused first, so that answer does not depend on permissions.
QList<OrderSummaryView> OrderHistoryArea::tillOrders(const QString& tillId) {
  SQLite::Statement owner(store_.db(), "SELECT staff_id FROM tills WHERE id = ?");
  sql::bind(owner, 1, tillId);
  if (!owner.executeStep()) refuseOrderAct("till_id", "names no till");
  const QString staffId = sql::text(owner.getColumn(0));
  // The owner is copied out before this, because a reset statement no longer has its row. The
  // reset ends the read before the next statements run.
  owner.reset();
  if (staffId != staffId_ && !session_.can(permission::kTillReadBranch))
    throw KavroError::forbidden(ApprovalArea::resourceOf(permission::kTillReadBranch),
                                tr(QStringLiteral("err.not_allowed")));
  return summaries("WHERE o.till_id = ?", tillId);
}

// Pages count from 1, and the only filter accepted is the voided one; no filter lists every sale.
// The total comes from the tally, the page from the orders themselves.
OrderSearchPage OrderHistoryArea::search(const std::optional<QString>& status, qint32 page) {
  if (World::offline()) throw KavroError::offline(QStringLiteral("the branch's orders are on the service"));
  if (page < 1) refuseOrderAct("page", "must be greater than zero");
  if (status && *status != OrderStatus::voided) refuseOrderAct("status", "is not a status filter");
  // The filter's term as the voided orders' partial index states it, so its pages read that index.
  const char* where = status ? "WHERE (o.voided_at IS NOT NULL OR o.status = 'voided')" : "";
  // Kept by the store beside the orders: a page costs the same however many orders there are.
  SQLite::Statement& tally = store_.prepared(status ? "SELECT voided FROM order_tally" : "SELECT orders FROM order_tally");
  // A tally without a row counts as no orders, which gives an empty page.
  const qint64 total = tally.executeStep() ? tally.getColumn(0).getInt64() : 0;
  // The store hands out this prepared statement and keeps it, so it is put back to its start and
  // not left in the middle of a read.
  tally.reset();
  // Worked out in 64 bits, since a high page number times the page size may not fit in 32.
  const qint64 offset = qint64(page - 1) * kPageSize;
  // A page past the end is answered empty without a query, so only an offset below the total is
  // ever narrowed to int.
  QList<OrderSummaryView> orders =
      offset >= total ? QList<OrderSummaryView>() : summaries(where, QString(), kPageSize, int(offset));
  // The last value says whether more follow. With 45 sales and pages of 20, say, page 2 ends at 40
  // and has more; page 3 ends at 45 and has none.
  return OrderSearchPage(orders, quint32(page), quint32(total), offset + orders.size() < total);
}

// Gathers a sale's lines in their stored order and its deals. Refunds are not part of it;
// refunds() answers those.
OrderDetailView OrderHistoryArea::detail(const QString& orderId) {
  const Sale sale = require(orderId);
  QList<OrderDetailLineView> lines;
  SQLite::Statement l(store_.db(),
                      "SELECT name, kind, qty, line_total_minor, config FROM order_lines WHERE order_id = ? "
                      "ORDER BY position");
  sql::bind(l, 1, orderId);
  while (l.executeStep()) {
    // A config that is empty or not valid JSON becomes an empty object, so the line is still
    // listed with the name, quantity and total from its own columns.
    const QJsonObject config = QJsonDocument::fromJson(sql::text(l.getColumn(4)).toUtf8()).object();
    lines.append(
        OrderDetailLineView({.name = sql::text(l.getColumn(0)),
                             .qty = l.getColumn(2).getInt64(),
                             .sizeName = line_config::text(config, "size"),
                             .lineTotalMinor = l.getColumn(3).getInt64(),
                             .modifiers = line_config::modifiers(config.value(QLatin1String("modifiers"))),
                             .extras = line_config::modifiers(config.value(QLatin1String("extras"))),
                             .kind = sql::text(l.getColumn(1))}));
    // A combo's parts follow it, each as a line of its own.
    for (const QJsonValue& v : config.value(QLatin1String("parts")).toArray()) {
      // A part without a quantity counts as 1. Its total is only what it adds to the combo's
      // price, 0 when nothing is stated, as the price itself stands on the combo's own line.
      const QJsonObject p = v.toObject();
      lines.append(
          OrderDetailLineView({.name = p.value(QLatin1String("name")).toString(),
                               .qty = p.value(QLatin1String("qty")).toInteger(1),
                               .sizeName = line_config::text(p, "size"),
                               .lineTotalMinor = p.value(QLatin1String("extraMinor")).toInteger(),
                               .modifiers = line_config::modifiers(p.value(QLatin1String("modifiers"))),
                               .extras = line_config::modifiers(p.value(QLatin1String("extras"))),
                               .kind = wireText(ItemKind::comboPart)}));
    }
  }
  QList<ReceiptDealView> deals;
  // Added back to get the subtotal shown: a stored 1800 with deals of 150 and 50 is shown as 2000.
  qint64 dealsMinor = 0;
  SQLite::Statement d(store_.db(), "SELECT name, amount_minor FROM order_deals WHERE order_id = ? ORDER BY rowid");
  sql::bind(d, 1, orderId);
  while (d.executeStep()) {
    deals.append(ReceiptDealView(sql::text(d.getColumn(0)), d.getColumn(1).getInt64()));
    dealsMinor += d.getColumn(1).getInt64();
  }
  // The stored subtotal is after the deals; the panel shows it before them, the deals below it.
  return OrderDetailView({.id = OrderId(sale.id),
                          .number = sale.number,
                          .subtotalMinor = sale.subtotal,
                          .shownSubtotalMinor = sale.subtotal + dealsMinor,
                          .discountMinor = sale.discount,
                          .taxMinor = sale.tax,
                          .lines = lines,
                          .deals = deals});
}

// Lists a sale's refunds, oldest first, with the lines each one covered. A voided sale still lists
// its refunds, but its refundable amount is 0.
OrderRefundsView OrderHistoryArea::refunds(const QString& orderId) {
  const Sale sale = require(orderId);
  QList<RefundView> list;
  SQLite::Statement r(store_.db(),
                      "SELECT r.id, r.amount_minor, r.method_id, r.reason, r.note, r.at, COALESCE(s.display_name, ''), "
                      "(SELECT 1 FROM outbox x WHERE x.kind = ? AND json_extract(x.payload, '$.refundId') = r.id) "
                      "FROM refunds r LEFT JOIN staff s ON s.id = r.staff_id WHERE r.order_id = ? ORDER BY r.at, r.rowid");
  // The placeholder in the outbox subquery comes before the one in the WHERE clause, so the kind
  // is 1 and the order 2.
  sql::bind(r, 1, outbox_kind::kCreateRefund);
  sql::bind(r, 2, orderId);
  while (r.executeStep()) {
    const QString id = sql::text(r.getColumn(0));
    const QString at = sql::text(r.getColumn(5));
    QList<RefundLineView> lines;
    // A refund made without picking lines has no rows here and is listed with its amount alone.
    SQLite::Statement l(store_.db(),
                        "SELECT rl.line_id, ol.name, rl.qty, rl.amount_minor FROM refund_lines rl "
                        "JOIN order_lines ol ON ol.id = rl.line_id WHERE rl.refund_id = ? ORDER BY ol.position");
    sql::bind(l, 1, id);
    while (l.executeStep())
      lines.append(RefundLineView({.lineId = sql::text(l.getColumn(0)),
                                   .name = sql::text(l.getColumn(1)),
                                   .qty = l.getColumn(2).getInt(),
                                   .amountMinor = l.getColumn(3).getInt64()}));
    // The caption joins the reason's text, the staff member's name and the time. A refund whose
    // staff row is missing is kept by the LEFT JOIN with an empty name, which is skipped so that
    // no separator stands alone.
    QStringList caption{tr(refundReasonKey(sql::text(r.getColumn(3))))};
    if (const QString who = sql::text(r.getColumn(6)); !who.isEmpty()) caption << who;
    caption << session_.formatStamp(at);
    list.append(RefundView({.id = id,
                            .auxRef = sale.id,
                            .amountMinor = r.getColumn(1).getInt64(),
                            .method = MethodId(sql::text(r.getColumn(2))),
                            .auxText = sql::text(r.getColumn(3)),
                            .auxNote = sql::optText(r.getColumn(4)),
                            .auxStamp = at,
                            .caption = caption.join(QStringLiteral(" · ")),
                            .lines = lines,
                            .queued = !r.getColumn(7).isNull()}));
  }
  return OrderRefundsView({.orderId = OrderId(sale.id),
                           .auxMinor = sale.total,
                           .refundedMinor = sale.refunded,
                           .refundableMinor = sale.left(),
                           .refunds = list});
}

// Works out which methods a refund may use, which one to offer first and whether the sale belongs
// to another shift. It goes by the method and time passed in and does not read the sale.
RefundMethodPlan OrderHistoryArea::methodPlan(const QString& paymentMethod, const QString& createdAt) {
  const std::optional<QDateTime> made = format::parseStamp(createdAt);
  if (!made) refuseOrderAct("created_at", "is not a time");
  CheckoutArea checkout(site_, [this](const QString& key) { return tr(key); });
  QList<PaymentMethodChoice> choices;
  std::optional<MethodId> pick;
  std::optional<MethodId> firstCash;
  for (const PaymentMethodView& m : checkout.paymentMethods()) {
    // Money goes back through the ordering platform only for a sale it took.
    if (m.id().wire() != paymentMethod && checkout.onlineTender(m.id().wire())) continue;
    choices.append(PaymentMethodChoice(m.id(), m.name(), m.isCash()));
    if (m.id().wire() == paymentMethod) pick = m.id();
    if (m.isCash() && !firstCash) firstCash = m.id();
  }
  // True unless an open till proves otherwise: with no till, or one whose opening time cannot be
  // read, it stays true. For a till opened at 10:00, a sale from 09:00 is from another shift; one
  // from 10:00 or later is not.
  bool otherShift = true;
  if (const std::optional<QString> till = checkout.openTillOf(staffId_)) {
    SQLite::Statement q(store_.db(), "SELECT opened_at FROM tills WHERE id = ?");
    sql::bind(q, 1, *till);
    if (q.executeStep()) {
      const std::optional<QDateTime> opened = format::parseStamp(sql::text(q.getColumn(0)));
      otherShift = !opened || *made < *opened;
    }
  }
  // The sale's own method comes first if it is still offered, then the first cash method; with
  // neither, nothing is preselected.
  return RefundMethodPlan(choices, pick ? pick : firstCash, otherShift);
}

// Lists every line, even those with nothing left to refund. refund() checks its picks against this
// same answer, so the view and the act follow one rule.
QList<RefundableLineView> OrderHistoryArea::refundableLines(const QString& orderId) {
  const Sale sale = require(orderId);
  QList<RefundableLineView> out;
  SQLite::Statement l(store_.db(),
                      "SELECT ol.id, ol.name, ol.qty, ol.line_total_minor, ol.config, "
                      "(SELECT COALESCE(SUM(rl.qty), 0) FROM refund_lines rl WHERE rl.line_id = ol.id) "
                      "FROM order_lines ol WHERE ol.order_id = ? ORDER BY ol.position");
  sql::bind(l, 1, orderId);
  while (l.executeStep()) {
    const qint64 qty = l.getColumn(2).getInt64();
    // A line of 3 with 1 already refunded leaves 2. A voided sale leaves 0 on each line.
    const qint64 left = sale.voided ? 0 : std::max<qint64>(0, qty - l.getColumn(5).getInt64());
    const QJsonObject config = QJsonDocument::fromJson(sql::text(l.getColumn(4)).toUtf8()).object();
    // The unit price is a whole-number division that drops the remainder: 1000 for 3 gives 333. A
    // quantity of 0 gives a price of 0 and avoids dividing by zero.
    out.append(RefundableLineView({.lineId = sql::text(l.getColumn(0)),
                                   .name = sql::text(l.getColumn(1)),
                                   .extraText = line_config::text(config, "size"),
                                   .qty = qint32(qty),
                                   .refundableQty = qint32(left),
                                   .unitMinor = qty > 0 ? l.getColumn(3).getInt64() / qty : 0}));
  }
  return out;
}

// Answers with allow, deny or needs-approval, and a text for the last two; it does not throw for a
// missing sale or a bad amount. The first failing check picks the text. Nothing is reserved:
// refund() and voidOrder() check again for themselves.
ActDecisionView OrderHistoryArea::decide(const QString& act, const QString& orderId,
                                         const std::optional<qint64>& amountMinor) {
  if (act != permission::kRefundsCreate && act != permission::kOrdersVoid)
    return ActDecisionView(kDeny, tr(QStringLiteral("err.not_allowed")));
  const std::optional<Sale> sale = find(orderId);
  if (!sale) return ActDecisionView(kDeny, tr(QStringLiteral("err.order_gone")));
  if (sale->voided) return ActDecisionView(kDeny, tr(QStringLiteral("history.void_cannot_voided")));
  if (sale->failed) return ActDecisionView(kDeny, tr(QStringLiteral("history.void_cannot_failed")));
  if (act == permission::kOrdersVoid && sale->queued)
    return ActDecisionView(kDeny, tr(QStringLiteral("history.void_cannot_queued")));
  // The amount must lie between 1 and what is left. With 900 left, 900 passes and 901 is denied.
  if (act == permission::kRefundsCreate) {
    if (sale->queued) return ActDecisionView(kDeny, tr(QStringLiteral("err.refund_queued")));
    if (!amountMinor || *amountMinor < 1) return ActDecisionView(kDeny, tr(QStringLiteral("err.amount_zero")));
    if (*amountMinor > sale->left()) return ActDecisionView(kDeny, tr(QStringLiteral("history.refund_over")));
  }
  // Permission comes after the state of the sale, so even someone who may act alone is denied on a
  // voided sale, and no manager is asked about an act that cannot go through.
  if (session_.can(act)) return ActDecisionView(kAllow, QString());
  if (session_.canAskManager(act))
    return ActDecisionView(kNeedsApproval,
                           tr(act == permission::kRefundsCreate ? QStringLiteral("history.refund_approval")
                                                                : QStringLiteral("void.approval")));
  return ActDecisionView(kDeny, tr(QStringLiteral("err.not_allowed")));
}

namespace {

// What an approval of an act on a sale covers: the sale, and for a refund its amount.
GuardedAct guardedAct(const QString& act, const QString& orderId, const std::optional<qint64>& amountMinor) {
  // approve() and the acts both build the reference here, so that the same act gives the same
  // text. A refund of 900 and one of 800 on the same sale give different texts.
  QJsonObject ref{{"order", orderId}};
  // An amount passed along with a void is left out, so the text equals the one voidOrder() builds
  // without an amount.
  if (act == permission::kRefundsCreate) ref.insert(QStringLiteral("amount"), amountMinor.value_or(0));
  return GuardedAct{act, act, compactJson(ref)};
}

}  // namespace

// Refuses by throwing, unlike decide(). It checks the act, that a refund has an amount, and that
// the sale exists; whether the sale's state and remaining amount allow the act is checked by
// refund() or voidOrder().
ApprovalView OrderHistoryArea::approve(const QString& pin, const QString& act, const QString& orderId,
                                       const std::optional<qint64>& amountMinor) {
  if (act != permission::kRefundsCreate && act != permission::kOrdersVoid)
    refuseOrderAct("act", "cannot be approved");
  if (act == permission::kRefundsCreate && (!amountMinor || *amountMinor < 1))
    refuseOrderAct("amount_minor", "must be greater than zero");
  // Called only for its refusal of an unknown order; the sale itself is not needed.
  require(orderId);
  ApprovalArea approvals(store_, staffId_, [this](const QString& key) { return tr(key); });
  return approvals.approve(pin, guardedAct(act, orderId, amountMinor),
                           tr(act == permission::kRefundsCreate ? QStringLiteral("history.refund_sale")
                                                                : QStringLiteral("void.title")));
}

// Checks permission, arguments, method and till first, then opens the write for whatever depends
// on the sale. Within the write, all checks and the approval come before the first insert, and the
// outbox entry comes last.
void OrderHistoryArea::refund(const QString& orderId, qint64 amountMinor, const QString& methodId,
                              const QString& reason, const std::optional<QString>& note,
                              const QList<RefundLinePick>& lines, const std::optional<ApprovalView>& approval) {
  // Acting alone means needing no approval; one passed in anyway is neither consumed nor recorded.
  const bool alone = session_.can(permission::kRefundsCreate);
  if (!alone && !session_.canAskManager(permission::kRefundsCreate))
    throw KavroError::forbidden(ApprovalArea::resourceOf(permission::kRefundsCreate),
                                tr(QStringLiteral("err.not_allowed")));
  if (amountMinor < 1) refuseOrderAct("amount_minor", "must be greater than zero");
  if (!order_reasons::isRefundReason(reason)) refuseOrderAct("reason", "is not a refund reason");
  CheckoutArea checkout(site_, [this](const QString& key) { return tr(key); });
  std::optional<PaymentMethodView> method;
  for (const PaymentMethodView& m : checkout.paymentMethods())
    if (m.id().wire() == methodId) method = m;
  if (!method) refuseOrderAct("method_id", "unknown payment method");
  const std::optional<QString> till = checkout.openTillOf(staffId_);
  // Only cash needs an open till. A refund by another method goes through without one.
  if (method->isCash() && !till) refuseOrderAct("till", "a refund is cash leaving a drawer; open a shift first");

  store_.write({QStringLiteral("orders"), QStringLiteral("tills")}, [&](SQLite::Database& db) {
    // Read inside the write: what is left cannot change between the check and the refund.
    const Sale sale = require(orderId);
    if (sale.voided) refuseOrderAct("order_id", "is voided");
    if (sale.failed) refuseOrderAct("order_id", "was refused by the service");
    if (sale.queued) refuseOrderAct("order_id", "a refund names a SYNCED sale; a queued one has no server id yet");
    if (amountMinor > sale.left()) refuseOrderAct("amount_minor", "amount is out of range");
    // The rule methodPlan() applies when it offers methods, checked again because the method
    // arrives as an argument: an online method is accepted only if the sale was paid with it.
    if (sale.method != methodId && checkout.onlineTender(methodId))
      refuseOrderAct("method_id", "payment method not available here");

    // Keyed by line id, for both the checks on the picks and the unit prices used when the lines
    // are written.
    QHash<QString, RefundableLineView> left;
    for (const RefundableLineView& l : refundableLines(orderId)) left.insert(l.lineId(), l);
    // Each pick is checked alone against what its line has left. Without this set, two picks of 2
    // on a line with 3 left would both pass and refund 4.
    QSet<QString> seen;
    for (const RefundLinePick& pick : lines) {
      const auto it = left.constFind(pick.lineId());
      if (it == left.constEnd()) refuseOrderAct("lines", "names no line of this sale");
      if (seen.contains(pick.lineId())) refuseOrderAct("lines", "names a line twice");
      seen.insert(pick.lineId());
      if (pick.qty() < 1) refuseOrderAct("lines", "must be greater than zero");
      if (pick.qty() > it->refundableQty()) refuseOrderAct("lines", "amount is out of range");
    }

    // Consumed only after every check on the sale and its lines, so a refund refused by one of
    // them does not use up the approval.
    if (!alone)
      ApprovalArea(store_, staffId_, [this](const QString& key) {
        return tr(key);
      }).consume(approval, guardedAct(permission::kRefundsCreate, orderId, amountMinor));

    // Id128 writes the UUID as 32 hex digits without dashes, of which the first 16 are kept.
    const QString id = QStringLiteral("rfd-") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    const QString at = orderActStamp();
    // The approver is looked up from the approval's own row, not taken from the caller; when no
    // row matches, approved_by is null.
    SQLite::Statement q(db,
                        "INSERT INTO refunds (id, order_id, till_id, method_id, amount_minor, reason, note, staff_id, "
                        "approved_by, at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                        "(SELECT approved_by FROM manager_actions WHERE id = ?), ?)");
    sql::bind(q, 1, id);
    sql::bind(q, 2, orderId);
    sql::bind(q, 3, till);
    sql::bind(q, 4, methodId);
    q.bind(5, static_cast<int64_t>(amountMinor));
    sql::bind(q, 6, reason);
    sql::bind(q, 7, note);
    sql::bind(q, 8, staffId_);
    sql::bind(q, 9, approval && !alone ? approval->auxRef() : QString());
    sql::bind(q, 10, at);
    q.exec();
    // One statement serves all the picks. It must be reset before each new round of values, as
    // SQLite refuses to bind to a statement that has already run.
    SQLite::Statement line(db, "INSERT INTO refund_lines (refund_id, line_id, qty, amount_minor) VALUES (?, ?, ?, ?)");
    for (const RefundLinePick& pick : lines) {
      line.reset();
      sql::bind(line, 1, id);
      sql::bind(line, 2, pick.lineId());
      line.bind(3, pick.qty());
      // The lookup cannot miss, since each pick was found in this map above. Two units at 333 are
      // written as 666; the refund's own amount is the argument, not the sum of these.
      line.bind(4, static_cast<int64_t>(left.constFind(pick.lineId())->unitMinor() * pick.qty()));
      line.exec();
    }
    // The entry carries only the refund's id. refunds() finds it through the refundId key to mark
    // a refund as queued, so the key must stay the same in both places.
    site_.deviceSync().send(outbox_kind::kCreateRefund, at, compactJson(QJsonObject{{"refundId", id}}));
  });
}

// Follows the same order as refund(): permission and reason first, then the sale's state, the
// approval, the update and the outbox entry inside the write. restoreStock changes nothing here;
// it only travels in the entry.
void OrderHistoryArea::voidOrder(const QString& orderId, const QString& reason, const std::optional<QString>& note,
                                 bool restoreStock, const std::optional<ApprovalView>& approval) {
  const bool alone = session_.can(permission::kOrdersVoid);
  if (!alone && !session_.canAskManager(permission::kOrdersVoid))
    throw KavroError::forbidden(ApprovalArea::resourceOf(permission::kOrdersVoid),
                                tr(QStringLiteral("err.not_allowed")));
  if (!order_reasons::isVoidReason(reason)) refuseOrderAct("reason", "is not a void reason");
  store_.write({QStringLiteral("orders"), QStringLiteral("tills")}, [&](SQLite::Database& db) {
    // Read inside the write, so that the state checked is the state that gets changed.
    const Sale sale = require(orderId);
    if (sale.voided) refuseOrderAct("order_id", "is voided already");
    if (sale.failed) refuseOrderAct("order_id", "was refused by the service");
    if (sale.queued) refuseOrderAct("order_id", "has not reached the service yet");
    if (!alone)
      ApprovalArea(store_, staffId_, [this](const QString& key) {
        return tr(key);
      }).consume(approval, guardedAct(permission::kOrdersVoid, orderId, std::nullopt));
    const QString at = orderActStamp();
    // Sets both marks of a void, the status and the time. Sale::read() accepts either, while the
    // reason is kept for the record.
    SQLite::Statement q(db, "UPDATE orders SET status = 'voided', voided_at = ?, void_reason = ? WHERE id = ?");
    sql::bind(q, 1, at);
    sql::bind(q, 2, reason);
    sql::bind(q, 3, orderId);
    q.exec();
    // The note goes only into the entry, not into the order's row, and its key is left out when no
    // note was given.
    QJsonObject sent{{"orderId", orderId}, {"reason", reason}, {"restoreStock", restoreStock}};
    if (note) sent.insert(QStringLiteral("note"), *note);
    site_.deviceSync().send(outbox_kind::kVoidOrder, at, compactJson(sent));
  });
}

}  // namespace simcore
