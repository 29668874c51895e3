/*
 * Works out what a till should hold by payment method, closes it against what the teller counted,
 * and builds the printed report from the stored rows. Expected cash comes from
 * TillArea::expectedCashMinor wherever it is needed, so preview, close, report and spot checks
 * share one figure. Before a close, preflight, preview and countCheck answer questions without
 * writing; close then validates, updates the till, stores one reconciliation row per method worth
 * checking and queues the sync entry. The report reads those rows back through reconciliation,
 * together with the spot checks that recordSpot and recordSpotPrint leave in spot_views.
 */
#include "till_close_area.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUuid>

#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/api/till_review.h"
#include "keys.h"
#include "simcore/outbox.h"
#include "simcore/sim_clock.h"
#include "simcore/store.h"
#include "till_area.h"
#include "text_fields.h"

namespace simcore {

using namespace kavro;

namespace {

// Passed to store_.write by the writing methods here, so listeners to the tills hear of closes and
// spot checks too.
const QString kTillsArea = QStringLiteral("tills");
const QString kChecked = wireText(ReconcileStatus::checked);
const QString kCounted = wireText(ReconcileStatus::counted);
const QString kDisagreed = wireText(ReconcileStatus::disagreed);
// Written by close for a method the person said nothing about. An entry cannot carry it, since
// close accepts the three statuses above and refuses the rest.
const QString kUnreviewed = QStringLiteral("unreviewed");

// Orders that count for a till's figures: not voided.
constexpr const char* kSold = "o.till_id = ? AND o.voided_at IS NULL";

// Every time written here comes from SimClock in one ISO format with milliseconds, so stamps of
// the same form sort as text in time order, which the ORDER BY on spot checks relies on.
QString stampNow() {
  return SimClock::now().toString(Qt::ISODateWithMs);
}

// Binds the till id to every placeholder in the statement, so a query may test it twice but can
// take no other parameter. No row gives 0, and so does a NULL in the first column.
qint64 one(SQLite::Database& db, const char* sql, const QString& tillId) {
  SQLite::Statement q(db, sql);
  for (int i = 1; i <= q.getBindParameterCount(); ++i) sql::bind(q, i, tillId);
  return q.executeStep() ? q.getColumn(0).getInt64() : 0;
}

struct Method {
  QString id;
  bool cash = false;
};

}  // namespace

TillCloseArea::TillCloseArea(Store& store, const TillArea& tills, TillCloseCaller caller)
    : store_(store), tills_(tills), caller_(std::move(caller)) {}

// An unknown till id gives nullopt rather than an error, unlike report, which throws for one.
std::optional<QString> TillCloseArea::tellerOf(const QString& tillId) const {
  SQLite::Statement q(store_.db(), "SELECT staff_id FROM tills WHERE id = ?");
  sql::bind(q, 1, tillId);
  if (!q.executeStep()) return std::nullopt;
  return sql::text(q.getColumn(0));
}

// The join does not ask whether a method is still active, so a method switched off after the close
// keeps its line on the report.
QList<ReconciliationLineView> TillCloseArea::reconciliation(const QString& tillId) const {
  QList<ReconciliationLineView> out;
  SQLite::Statement q(store_.db(),
                      "SELECT r.method_id, m.is_cash, r.system_minor, r.status, r.amount_minor, r.note "
                      "FROM till_reconciliation r JOIN payment_methods m ON m.id = r.method_id "
                      "WHERE r.till_id = ? ORDER BY m.sort_order, m.id");
  sql::bind(q, 1, tillId);
  while (q.executeStep()) {
    const QString method = sql::text(q.getColumn(0));
    const std::optional<qint64> amount = sql::opt<qint64>(q.getColumn(4));
    const qint64 system = q.getColumn(2).getInt64();
    // The last flag marks an amount that differs from the system's figure. With a system figure of
    // 12000, a stored 11500 sets it; a checked line has no stored amount and leaves it off.
    out << ReconciliationLineView({.methodId = MethodId(method),
                                   .label = caller_.methodLabel(method),
                                   .auxFlag = q.getColumn(1).getInt() != 0,
                                   .systemMinor = system,
                                   .status = sql::text(q.getColumn(3)),
                                   .amountMinor = amount,
                                   .note = sql::optText(q.getColumn(5)),
                                   .auxOption = amount && *amount != system});
  }
  return out;
}

// Gathers the figures with separate queries and changes nothing, so it works for an open till as
// well as a closed one. The online flag is passed straight through, and waiting matters just as
// zero or more: with 3 writes waiting the report says unverified, with 0 verified.
TillReportView TillCloseArea::report(const QString& tillId, bool online, int waiting) const {
  SQLite::Database& db = store_.db();
  // This statement must stay on its row until the end: the teller's name, the times and the
  // opening reason are read from it while the view is built. Resetting or stepping it earlier
  // would lose them.
  SQLite::Statement t(db,
                      "SELECT s.display_name, t.opened_at, t.closed_at, t.status, t.opening_float_minor, "
                      "t.suggested_minor, t.opening_reason, t.declared_minor, t.difference_minor, "
                      "COALESCE(t.device_code, '') FROM tills t JOIN staff s ON s.id = t.staff_id WHERE t.id = ?");
  sql::bind(t, 1, tillId);
  if (!t.executeStep()) throw KavroError::validation(QStringLiteral("till_id"), QStringLiteral("is not a till"));
  const QString status = sql::text(t.getColumn(3));
  const qint64 opening = t.getColumn(4).getInt64();
  const std::optional<qint64> suggested = sql::opt<qint64>(t.getColumn(5));
  // NULL while no count is stored, and kept as an empty optional so that an uncounted till is not
  // mistaken for one counted at 0.
  const std::optional<qint64> counted = sql::opt<qint64>(t.getColumn(7));
  const std::optional<qint64> difference = sql::opt<qint64>(t.getColumn(8));
  const QString device = sql::text(t.getColumn(9));
  // A suggestion of nothing asks for no reason, so only a real one makes a mismatch.
  const std::optional<qint64> suggestion = suggested && *suggested >= 1 ? suggested : std::nullopt;

  // The sales: every payment of the till's orders that were not voided, by method.
  QList<TillReportPaymentLine> payments;
  qint64 paid = 0;
  // Orders are counted once per method, so a bill paid half in cash and half by card appears in
  // both lines. The line counts can therefore add up to more than the till's order count, while
  // the amounts still add up to paid.
  SQLite::Statement p(db, (std::string("SELECT p.method_id, m.is_cash, count(DISTINCT p.order_id), "
                                       "sum(p.amount_minor) FROM payments p JOIN orders o ON o.id = p.order_id "
                                       "JOIN payment_methods m ON m.id = p.method_id WHERE ") +
                           kSold + " GROUP BY p.method_id ORDER BY m.sort_order, m.id"));
  sql::bind(p, 1, tillId);
  while (p.executeStep()) {
    payments << TillReportPaymentLine(MethodId(sql::text(p.getColumn(0))), p.getColumn(1).getInt() != 0,
                                      p.getColumn(2).getInt64(), p.getColumn(3).getInt64());
    paid += p.getColumn(3).getInt64();
  }

  // An aggregate without GROUP BY returns one row even for a till with no orders. The sums then
  // need COALESCE to become 0, while the lowest and highest order numbers stay NULL and are
  // reported as absent.
  SQLite::Statement o(db, (std::string("SELECT COALESCE(sum(o.tax_minor), 0), COALESCE(sum(o.service_charge_minor), 0), "
                                       "COALESCE(sum(o.tip_minor), 0), count(*), min(o.number), max(o.number) "
                                       "FROM orders o WHERE ") +
                           kSold));
  sql::bind(o, 1, tillId);
  o.executeStep();
  const qint64 tax = o.getColumn(0).getInt64();
  const qint64 service = o.getColumn(1).getInt64();
  const qint64 tips = o.getColumn(2).getInt64();
  const qint64 orderCount = o.getColumn(3).getInt64();
  const std::optional<qint64> first = sql::opt<qint64>(o.getColumn(4));
  const std::optional<qint64> last = sql::opt<qint64>(o.getColumn(5));
  o.reset();

  // The complement of kSold: these orders are left out of payments, tax, service and tips, and
  // show up in this total alone.
  const qint64 voided =
      one(db, "SELECT COALESCE(sum(total_minor), 0) FROM orders WHERE till_id = ? AND voided_at IS NOT NULL", tillId);

  // Service waived on the bills this till charged: what the branch's rate would have added.
  SQLite::Statement w(db,
                      "SELECT count(*), COALESCE(sum(CAST(round(o.subtotal_minor * b.service_charge_rate) AS INTEGER)), 0) "
                      "FROM orders o JOIN tickets k ON k.id = o.ticket_id, (SELECT service_charge_rate FROM branch "
                      "LIMIT 1) b WHERE o.till_id = ? AND o.voided_at IS NULL AND k.service_waived = 1");
  sql::bind(w, 1, tillId);
  w.executeStep();
  const qint64 waivedCount = w.getColumn(0).getInt64();
  const qint64 waivedMinor = w.getColumn(1).getInt64();
  w.reset();

  // Refunds paid from this drawer, and cash sales of this till refunded from another.
  SQLite::Statement r(db,
                      "SELECT count(*), COALESCE(sum(r.amount_minor), 0), "
                      "COALESCE(sum(CASE WHEN m.is_cash = 1 THEN r.amount_minor ELSE 0 END), 0) "
                      "FROM refunds r JOIN payment_methods m ON m.id = r.method_id WHERE r.till_id = ?");
  sql::bind(r, 1, tillId);
  r.executeStep();
  const qint64 refundCount = r.getColumn(0).getInt64();
  const qint64 refunds = r.getColumn(1).getInt64();
  const qint64 refundsCash = r.getColumn(2).getInt64();
  r.reset();
  // Here the sale belongs to this till and the refund does not. The IS NULL test is needed because
  // comparing NULL with <> is never true in SQL, which would drop refunds that have no till. Both
  // placeholders take the same till id.
  const qint64 refundedElsewhere =
      one(db,
          "SELECT COALESCE(sum(r.amount_minor), 0) FROM refunds r JOIN orders o ON o.id = r.order_id "
          "JOIN payment_methods m ON m.id = r.method_id WHERE o.till_id = ? AND m.is_cash = 1 "
          "AND (r.till_id IS NULL OR r.till_id <> ?)",
          tillId);

  QList<TillReportCashLine> cashLines;
  qint64 cashIn = 0, cashOut = 0;
  SQLite::Statement m(db,
                      "SELECT c.amount_minor, c.note, s.display_name, c.at FROM cash_movements c "
                      "JOIN staff s ON s.id = c.staff_id WHERE c.till_id = ? ORDER BY c.at, c.rowid");
  sql::bind(m, 1, tillId);
  while (m.executeStep()) {
    // The sign decides the side, and money out is summed as a positive amount. Movements of 500,
    // -200 and -50 give 500 in, 250 out and a net of 250, while each cash line keeps its signed
    // amount.
    const qint64 amount = m.getColumn(0).getInt64();
    (amount > 0 ? cashIn : cashOut) += amount > 0 ? amount : -amount;
    cashLines << TillReportCashLine(amount, sql::text(m.getColumn(1)), sql::text(m.getColumn(2)),
                                    sql::text(m.getColumn(3)));
  }

  // Twelve hours is 43200 seconds, so with the clock at 20:00 a bill opened before 08:00 is old
  // and one opened at exactly 08:00 is not. The comparison is on text, so tickets must be stamped
  // in this same format. The count covers all open tickets, not just this till's.
  const QString oldBefore = SimClock::now().addSecs(-TillArea::kOldBillHours * 3600).toString(Qt::ISODateWithMs);
  SQLite::Statement old(db, "SELECT count(*) FROM tickets WHERE closed_at IS NULL AND opened_at < ?");
  sql::bind(old, 1, oldBefore);
  old.executeStep();
  const qint64 oldBills = old.getColumn(0).getInt64();
  old.reset();

  const QList<ReconciliationLineView> lines = reconciliation(tillId);
  const QList<SpotViewLineView> spots = spotLines(tillId);
  // Looks at the status, not at the amounts: a line marked counted with a different amount shows
  // its own mismatch but does not make the till disputed.
  const bool disputed = std::any_of(lines.begin(), lines.end(),
                                    [](const ReconciliationLineView& l) { return l.status() == kDisagreed; });
  // Any one of three reasons is enough. A till closed with exact cash is still flagged when a card
  // line was disagreed with, and a missing difference does not count as one.
  const bool flagged = status == TillStatus::forceClosed || (difference && *difference != 0) || disputed;

  // The report carries the till's state and, once closed, when: its printout says so.
  return TillReportView(
      {.tellerName = sql::text(t.getColumn(0)),
       .openedAt = sql::text(t.getColumn(1)),
       .auxText = sql::optText(t.getColumn(2)),
       .auxCode = status,
       .auxFlag = status == TillStatus::open,
       .expectedCashMinor = tills_.expectedCashMinor(tillId),
       .openingFloatMinor = opening,
       .openingMismatch = suggestion && opening != *suggestion,
       .suggestedOpeningMinor = suggestion,
       .openingReason = sql::optText(t.getColumn(6)),
       .countedCashMinor = counted,
       .paymentsMinor = paid,
       .auxMinor = tips,
       .voidedMinor = voided,
       .refundsMinor = refunds,
       .refundsCashMinor = refundsCash,
       .refundCount = refundCount,
       .cashInRefundedMinor = refundedElsewhere,
       .taxMinor = tax,
       .serviceMinor = service,
       .serviceWaivedCount = waivedCount,
       .serviceWaivedMinor = waivedMinor,
       .auxValue = orderCount,
       .cashInMinor = cashIn,
       .cashOutMinor = cashOut,
       .payments = payments,
       .cashLines = cashLines,
       .online = online,
       .deviceCode = device.isEmpty() ? std::nullopt : std::optional<QString>(device),
       .firstNumber = first,
       .lastNumber = last,
       .reconciliation = lines,
       .oldBillCount = oldBills,
       .auxCount = qint64(cashLines.size()),
       .auxTotal = cashIn - cashOut,
       .auxNumber = qint64(spots.size()),
       .flagged = flagged,
       .verification = waiting > 0 ? QStringLiteral("unverified") : QStringLiteral("verified"),
       .spotLines = spots});
}

// Picks from the caller's list the drafts that would be left behind by this close. The store
// decides which belong, while the labels, counts and totals come from the drafts, in the order
// given. If two of three drafts match, at 1500 and 800, the answer is 2 held and 2300.
ClosePreflightView TillCloseArea::preflight(const QString& tillId, const QList<DraftView>& drafts) const {
  QSet<QString> mine;
  // A held order without a till is matched by the person who started it, so work begun outside any
  // till is still reported to its owner. One that belongs to another till is left out, even if
  // this person started it.
  SQLite::Statement q(store_.db(),
                      "SELECT id FROM held_orders WHERE till_id = ? OR (till_id IS NULL AND started_by = ?)");
  sql::bind(q, 1, tillId);
  sql::bind(q, 2, caller_.staffId);
  while (q.executeStep()) mine.insert(sql::text(q.getColumn(0)));
  QList<HeldLeftOpenView> held;
  qint64 total = 0;
  for (const DraftView& d : drafts) {
    if (!mine.contains(d.id())) continue;
    held << HeldLeftOpenView({.heldId = d.id(),
                              .label = d.name(),
                              .startedBy = d.startedByName(),
                              .auxCount = d.itemCount(),
                              .totalMinor = d.auxNumber(),
                              .auxFlag = d.locked()});
    total += d.auxNumber();
  }
  // The text is filled in even when nothing is held, so a caller should go by heldCount to decide
  // whether to show it.
  const QString body = caller_.tr(QStringLiteral("till.held_open_body"))
                           .replace(QStringLiteral("{count}"), QString::number(held.size()));
  return ClosePreflightView({.heldCount = held.size(),
                             .heldTotalMinor = total,
                             .held = held,
                             .title = caller_.tr(QStringLiteral("till.held_open_title")),
                             .message = body});
}

// With figures off, the cash line is dropped and the other methods carry zeros, so the list tells
// the teller what to check without revealing what the system expects. Those zeros mean withheld,
// not that nothing was sold.
QList<CloseTillMethodView> TillCloseArea::methods(const QString& tillId, bool figures) const {
  QList<CloseTillMethodView> out;
  SQLite::Database& db = store_.db();
  SQLite::Statement q(db, "SELECT id, is_cash FROM payment_methods WHERE active = 1 ORDER BY sort_order, id");
  QList<Method> all;
  while (q.executeStep()) all << Method{sql::text(q.getColumn(0)), q.getColumn(1).getInt() != 0};
  q.reset();
  SQLite::Statement paid(db, (std::string("SELECT count(DISTINCT p.order_id), COALESCE(sum(p.amount_minor), 0) "
                                          "FROM payments p JOIN orders o ON o.id = p.order_id WHERE ") +
                              kSold + " AND p.method_id = ?"));
  SQLite::Statement refunded(db,
                             "SELECT COALESCE(sum(amount_minor), 0) FROM refunds WHERE till_id = ? AND method_id = ?");
  // The two prepared statements are reused for each method. SQLite does not accept new bindings on
  // a statement that has been stepped until it is reset, so each reset must come before its binds.
  for (const Method& m : all) {
    if (m.cash && !figures) continue;
    qint64 expected = 0, orders = 0;
    if (figures) {
      paid.reset();
      sql::bind(paid, 1, tillId);
      sql::bind(paid, 2, m.id);
      paid.executeStep();
      // Counts orders, not payments: one order settled with two card payments counts once.
      orders = paid.getColumn(0).getInt64();
      refunded.reset();
      sql::bind(refunded, 1, tillId);
      sql::bind(refunded, 2, m.id);
      refunded.executeStep();
      // Cash is what the drawer should hold; any other method what it took less what it gave back.
      expected = m.cash ? tills_.expectedCashMinor(tillId)
                        : paid.getColumn(1).getInt64() - refunded.getColumn(0).getInt64();
    }
    out << CloseTillMethodView({.methodId = MethodId(m.id),
                                .label = caller_.methodLabel(m.id),
                                .isCash = m.cash,
                                .expectedMinor = expected,
                                .orderCount = orders});
  }
  return out;
}

// Warns when closing this till would leave open bills with no open till. Another open till, or no
// open bills, gives nullopt. Since the till itself is excluded from the check, the answer is the
// same before and after its status changes.
std::optional<LastTillWarningView> TillCloseArea::lastTillWarning(const QString& tillId) const {
  SQLite::Database& db = store_.db();
  if (one(db, "SELECT count(*) FROM tills WHERE status = 'open' AND id <> ?", tillId) > 0) return std::nullopt;
  // Voided lines are left out of the amount, and a bill without lines adds 0 but still counts as a
  // bill. Bills without a table are not counted among the tables, because DISTINCT counting skips
  // NULL.
  SQLite::Statement q(db,
                      "SELECT count(*), count(DISTINCT k.table_id), "
                      "COALESCE(sum((SELECT COALESCE(sum(l.total_minor), 0) FROM ticket_lines l "
                      "              WHERE l.ticket_id = k.id AND l.voided = 0)), 0) "
                      "FROM tickets k WHERE k.closed_at IS NULL");
  q.executeStep();
  const qint64 bills = q.getColumn(0).getInt64();
  if (bills == 0) return std::nullopt;
  // The view takes the amount before the number of tables, which is not the order of the columns
  // in the query.
  return LastTillWarningView(bills, q.getColumn(2).getInt64(), q.getColumn(1).getInt64());
}

// With figures off, the expected cash is sent as 0 and the flag is false, which lets the caller
// tell a withheld figure from a drawer expected to be empty.
CloseTillPreviewView TillCloseArea::preview(const TillView& till, bool figures) const {
  return CloseTillPreviewView({.till = till,
                               .auxMinor = figures ? tills_.expectedCashMinor(till.tillId()) : 0,
                               .methods = methods(till.tillId(), figures),
                               .lastTillWarning = lastTillWarning(till.tillId()),
                               .auxFlag = figures});
}

// Compares without touching the store. Expected 10000 and counted 9800 gives -200 and "short";
// 10150 gives 150 and "over". With no count yet, the first flag is false and the word is empty, so
// the 0 difference must not be read as balanced.
CloseCountCheck TillCloseArea::countCheck(qint64 expectedMinor, const std::optional<qint64>& countedMinor) {
  if (!countedMinor) return CloseCountCheck(false, 0, QString(), false);
  const qint64 difference = *countedMinor - expectedMinor;
  const QString word = difference < 0   ? QStringLiteral("short")
                       : difference > 0 ? QStringLiteral("over")
                                        : QStringLiteral("balanced");
  return CloseCountCheck(true, difference, word, difference != 0);
}

// The inputs are checked before the write begins, and whatever depends on stored figures is
// checked inside it. All refusals are thrown as validation errors, and the queue entry is added
// after the last of them.
CloseTillOutcomeView TillCloseArea::close(const TillView& till, qint64 countedMinor, const std::optional<QString>& reason,
                                          const QList<ReconciliationInput>& entries, bool lastTillConfirmed,
                                          bool reasonRequired, Outbox& outbox) {
  if (countedMinor < 0 || countedMinor > TillArea::kMaxAmountMinor)
    throw KavroError::validation(QStringLiteral("counted"), QStringLiteral("amount is out of range"));
  const QString tillId = till.tillId();
  const std::optional<QString> why = trimmedOrNone(reason);

  // Every entry names a method to check, once, with what its status needs.
  QHash<QString, ReconciliationInput> byMethod;
  // Active methods, each with whether it is cash. A method missing here is unknown or switched
  // off; one marked as cash is refused as well, because cash is settled by the count itself.
  QHash<QString, bool> cashOf;
  {
    SQLite::Statement q(store_.db(), "SELECT id, is_cash FROM payment_methods WHERE active = 1");
    while (q.executeStep()) cashOf.insert(sql::text(q.getColumn(0)), q.getColumn(1).getInt() != 0);
  }
  for (const ReconciliationInput& e : entries) {
    const auto bad = [](const char* field, const char* detail) {
      throw KavroError::validation(QString::fromLatin1(field), QString::fromLatin1(detail));
    };
    const QString method = e.methodId().wire();
    if (!cashOf.contains(method) || cashOf.value(method)) bad("method_id", "is not a method to check");
    if (byMethod.contains(method)) bad("method_id", "is given twice");
    if (e.status() != kChecked && e.status() != kCounted && e.status() != kDisagreed) bad("status", "is not known");
    // Counted and disagreed both state a figure, so they need an amount. A checked entry may leave
    // it out; if it sends one, the range is still tested but the amount is not stored.
    if (e.status() != kChecked && !e.amountMinor()) bad("amount", "is required");
    if (e.amountMinor() && (*e.amountMinor() < 0 || *e.amountMinor() > TillArea::kMaxAmountMinor))
      bad("amount", "amount is out of range");
    if (e.status() == kDisagreed && !trimmedOrNone(e.note())) bad("note", "is required when disagreeing");
    byMethod.insert(method, e);
  }

  return store_.write({kTillsArea}, [&](SQLite::Database& db) {
    // Worked out again at the moment of closing rather than taken from the preview, so a sale made
    // in between is included. It has to precede the reason check: expected 10000 against a count
    // of 9800 is refused without a reason when one is required.
    const qint64 expected = tills_.expectedCashMinor(tillId);
    if (reasonRequired && countedMinor != expected && !why)
      throw KavroError::validation(QStringLiteral("reason"), QStringLiteral("a reason is required when the count differs"));
    // Kept after confirmation too, because the outcome hands it back to the caller.
    const std::optional<LastTillWarningView> warning = lastTillWarning(tillId);
    if (warning && !lastTillConfirmed)
      throw KavroError::validation(QStringLiteral("last_till"), QStringLiteral("closing the last till must be confirmed"));

    // The reason is stored as the till's note, and the difference is counted less expected, so a
    // shortage is negative. The test on status lets just an open till be closed.
    SQLite::Statement update(db,
                             "UPDATE tills SET status = 'closed', closed_at = ?, declared_minor = ?, "
                             "difference_minor = ?, note = ?, closed_by = ? WHERE id = ? AND status = 'open'");
    sql::bind(update, 1, stampNow());
    update.bind(2, static_cast<int64_t>(countedMinor));
    update.bind(3, static_cast<int64_t>(countedMinor - expected));
    sql::bind(update, 4, why);
    sql::bind(update, 5, caller_.staffId);
    sql::bind(update, 6, tillId);
    // No changed row means the till is unknown or already closed. Throwing here, before the
    // inserts, keeps a second close from adding another set of reconciliation rows.
    if (update.exec() != 1) throw KavroError::validation(QStringLiteral("till"), QStringLiteral("no open shift"));

    // Each method to check is kept with what the system expected: as the person said, else unreviewed.
    SQLite::Statement put(db,
                          "INSERT INTO till_reconciliation (till_id, method_id, system_minor, status, amount_minor, "
                          "note) VALUES (?, ?, ?, ?, ?, ?)");
    // Goes through the methods rather than the entries, so one that the person skipped is still
    // recorded. Figures are asked for whatever the preview showed, since the stored system amount
    // must be the real one.
    for (const CloseTillMethodView& m : methods(tillId, true)) {
      if (m.isCash()) continue;
      const auto it = byMethod.constFind(m.methodId().wire());
      // Both figures are tested because either can be zero alone. A sale of 500 fully refunded
      // expects 0 but has an order; a refund of 500 for another till's sale has no order but
      // expects -500. Both are kept as unreviewed.
      if (it == byMethod.constEnd() && m.expectedMinor() == 0 && m.orderCount() == 0) continue;
      put.reset();
      sql::bind(put, 1, tillId);
      sql::bind(put, 2, m.methodId().wire());
      put.bind(3, static_cast<int64_t>(m.expectedMinor()));
      sql::bind(put, 4, it == byMethod.constEnd() ? kUnreviewed : it->status());
      // Checked stores neither amount nor note, counted stores the amount, and disagreed stores
      // both. A note sent with any other status is dropped.
      sql::bind(put, 5, it == byMethod.constEnd() || it->status() == kChecked ? std::nullopt : it->amountMinor());
      sql::bind(put, 6, it == byMethod.constEnd() || it->status() != kDisagreed ? std::nullopt : trimmedOrNone(it->note()));
      put.exec();
    }
    // Queued inside the write, after the till row and its reconciliation are in place. The payload
    // carries the till id alone.
    outbox.enqueue(
        outbox_kind::kCloseTill, stampNow(),
        QString::fromUtf8(QJsonDocument(QJsonObject{{"tillId", tillId}}).toJson(QJsonDocument::Compact)));
    // Read back after the inserts, so the outcome holds the lines just stored, unreviewed ones
    // included, in the same form as the report shows them.
    const QList<ReconciliationLineView> lines = reconciliation(tillId);
    const bool disputed = std::any_of(lines.begin(), lines.end(),
                                      [](const ReconciliationLineView& l) { return l.status() == kDisagreed; });
    return CloseTillOutcomeView(countedMinor != expected || disputed, lines, warning);
  });
}

// Saves the expected cash as it stood when someone looked, so later sales do not alter what was
// seen. Without an approver the column stays NULL, and spotLine then reports the check as not
// approved.
QString TillCloseArea::recordSpot(const QString& tillId, const std::optional<QString>& approvedBy) {
  // The Id128 form is 32 hex digits without braces or dashes, of which the first 12 are kept.
  const QString id = QStringLiteral("spot-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
  store_.write({kTillsArea}, [&](SQLite::Database& db) {
    SQLite::Statement q(db,
                        "INSERT INTO spot_views (id, till_id, expected_minor, staff_id, approved_by, at) "
                        "VALUES (?, ?, ?, ?, ?, ?)");
    sql::bind(q, 1, id);
    sql::bind(q, 2, tillId);
    q.bind(3, static_cast<int64_t>(tills_.expectedCashMinor(tillId)));
    sql::bind(q, 4, caller_.staffId);
    sql::bind(q, 5, approvedBy);
    sql::bind(q, 6, stampNow());
    q.exec();
  });
  return id;
}

SpotViewLineView TillCloseArea::spotLine(const QString& spotId) const {
  // The approver is joined with LEFT JOIN because a check may have none; a plain join would make
  // such a row vanish and be reported as not a spot check.
  SQLite::Statement q(store_.db(),
                      "SELECT v.id, s.display_name, a.display_name, v.at, v.printed_at IS NOT NULL, "
                      "v.approved_by IS NOT NULL FROM spot_views v JOIN staff s ON s.id = v.staff_id "
                      "LEFT JOIN staff a ON a.id = v.approved_by WHERE v.id = ?");
  sql::bind(q, 1, spotId);
  if (!q.executeStep()) throw KavroError::validation(QStringLiteral("spot_id"), QStringLiteral("is not a spot check"));
  return SpotViewLineView({.auxRef = sql::text(q.getColumn(0)),
                           .auxLabel = sql::text(q.getColumn(1)),
                           .auxDetail = sql::optText(q.getColumn(2)),
                           .auxCode = sql::text(q.getColumn(3)),
                           .auxFlag = q.getColumn(4).getInt() != 0,
                           .auxOption = q.getColumn(5).getInt() != 0});
}

SpotViewLineView TillCloseArea::recordSpotPrint(const QString& spotId) {
  // Called for its error: an unknown id throws here, before any write is made or announced.
  spotLine(spotId);
  store_.write({kTillsArea}, [&](SQLite::Database& db) {
    // The first print wins. Printing again matches no row, so the original time and person stay,
    // and the method still returns the line normally.
    SQLite::Statement q(db, "UPDATE spot_views SET printed_at = ?, printed_by = ? WHERE id = ? AND printed_at IS NULL");
    sql::bind(q, 1, stampNow());
    sql::bind(q, 2, caller_.staffId);
    sql::bind(q, 3, spotId);
    q.exec();
  });
  return spotLine(spotId);
}

QList<SpotViewLineView> TillCloseArea::spotLines(const QString& tillId) const {
  QList<SpotViewLineView> out;
  // The rowid settles the order of checks stamped in the same millisecond. Each id is then
  // expanded by spotLine, so the list and a single lookup give identical lines.
  SQLite::Statement q(store_.db(), "SELECT id FROM spot_views WHERE till_id = ? ORDER BY at, rowid");
  sql::bind(q, 1, tillId);
  while (q.executeStep()) out << spotLine(sql::text(q.getColumn(0)));
  return out;
}

}  // namespace simcore
