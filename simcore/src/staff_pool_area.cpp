/*
 * Lets the signed-in person take a cart line as a staff drink, by pairing a staff_drinks row with
 * a mark on the stored line. The preview reads the pool and the person's day and decides on
 * refusal, permission or approval; marking runs that same preview on the stored line, then
 * consumes an approval if one is needed and writes row and mark in one write. The mark's drinkId
 * is the only link to the row, so each change here touches both inside one write. Cart lines are
 * read and changed through a CartArea, approvals through an ApprovalArea, both made afresh for
 * each call.
 */
#include "staff_pool_area.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>

#include "approval_area.h"
#include "cart_area.h"
#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/api/error.h"
#include "keys.h"
#include "simcore/session_core.h"
#include "simcore/sim_clock.h"
#include "simcore/store.h"
#include "staff_drinks.h"

namespace simcore {

using namespace kavro;

namespace {

using namespace decision;
const QString kAct = QStringLiteral("staff_drink.record");

// Absent, null and non-text values all give nullopt; an empty text is still a value.
std::optional<QString> optString(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (!v.isString()) return std::nullopt;
  return v.toString();
}

// A pick without a whole-number priceMinor adds 0: prices of 150 and 50 give 200.
qint64 pricesOf(const QJsonArray& picks) {
  qint64 sum = 0;
  for (const QJsonValue& v : picks) sum += v.toObject().value(QLatin1String("priceMinor")).toInteger();
  return sum;
}

// Being noreturn, it lets line() end on this call without a return value.
[[noreturn]] void lineGone() {
  throw KavroError::validation(QStringLiteral("line_key"), QStringLiteral("that line is no longer in the cart"));
}

}  // namespace

// The defaults are a closed pool, which is what pool() gives when the settings row is missing.
struct StaffPoolArea::Pool {
  bool enabled = false;
  qint64 dailyDrinks = 0;
  bool noteRequired = false;
  QSet<QString> items;
};

// A copy of what the checks need from one cart line, taken before the write and not refreshed in
// it.
struct StaffPoolArea::Line {
  QString key;
  QString itemId;
  QString kind;
  QString name;
  std::optional<QString> sizeLabel;
  qint64 qty = 0;
  qint64 unitMinor = 0;
  qint64 extrasPerUnit = 0;  // add-ons and optionals: still charged on a staff drink
  qint64 dealCutMinor = 0;
  std::optional<QJsonObject> mark;
};

// The person is fixed here: a later change of sign-in does not change whose day this object
// counts.
StaffPoolArea::StaffPoolArea(Store& store, const SessionCore& session) : store_(store), session_(session) {
  const std::optional<SessionInfo> signedIn = session.current();
  if (!signedIn) throw KavroError::unauthenticated(QStringLiteral("not signed in"));
  staffId_ = signedIn->userId;
}

QString StaffPoolArea::tr(const char* key) const {
  return session_.tr(QString::fromLatin1(key));
}

// The translator holds `this`, so the returned area must not outlive this object; the same goes
// for managers().
CartArea StaffPoolArea::carts() const {
  return CartArea(store_, staffId_, [this](const QString& key) { return session_.tr(key); });
}

ApprovalArea StaffPoolArea::managers() const {
  return ApprovalArea(store_, staffId_, [this](const QString& key) { return session_.tr(key); });
}

StaffPoolArea::Pool StaffPoolArea::pool() const {
  Pool p;
  SQLite::Statement q(store_.db(), "SELECT enabled, daily_drinks, note_required FROM staff_pool WHERE id = 1");
  if (q.executeStep()) {
    p.enabled = q.getColumn(0).getInt() != 0;
    p.dailyDrinks = q.getColumn(1).getInt64();
    p.noteRequired = q.getColumn(2).getInt() != 0;
  }
  SQLite::Statement items(store_.db(), "SELECT item_id FROM staff_pool_items");
  while (items.executeStep()) p.items.insert(sql::text(items.getColumn(0)));
  return p;
}

// With an offset of 180 minutes, 22:30 UTC is 01:30 of the next day, so the drink counts for that
// day. The text is compared for equality with the stored day, so mark() and usedToday() must both
// take it from here.
QString StaffPoolArea::today() const {
  // The branch's own calendar day.
  return SimClock::now().toTimeZone(QTimeZone(session_.branch().utcOffsetMinutes * 60)).date().toString(Qt::ISODate);
}

qint64 StaffPoolArea::usedToday(const std::optional<QString>& exceptDrink) const {
  // SUM over no rows is NULL, hence the COALESCE to 0. It adds quantities, not rows: a line of 3
  // uses 3 of the allowance.
  SQLite::Statement q(store_.db(), "SELECT COALESCE(SUM(qty), 0) FROM staff_drinks WHERE staff_id = ? AND day = ? AND id <> ?");
  sql::bind(q, 1, staffId_);
  sql::bind(q, 2, today());
  // Bound as text, not as NULL: a comparison with NULL is never true and would leave out every
  // row.
  sql::bind(q, 3, exceptDrink.value_or(QString()));
  q.executeStep();
  return q.getColumn(0).getInt64();
}

StaffPoolArea::Line StaffPoolArea::line(const std::optional<QString>& cartId, const QString& lineKey) const {
  CartArea cart = carts();
  for (const QJsonValue& v : cart.stored(cartId).lines) {
    const QJsonObject o = v.toObject();
    if (o.value(QLatin1String("key")).toString() != lineKey) continue;
    const QJsonObject config = o.value(QLatin1String("config")).toObject();
    Line l;
    l.key = lineKey;
    l.itemId = o.value(QLatin1String("itemId")).toString();
    l.kind = o.value(QLatin1String("kind")).toString();
    l.name = config.value(QLatin1String("name")).toString();
    l.sizeLabel = optString(config, "sizeLabel");
    l.qty = o.value(QLatin1String("qty")).toInteger();
    l.unitMinor = o.value(QLatin1String("unitMinor")).toInteger();
    // Add-ons of 150 and optionals of 50 on a unit of 900 give 200. On a unit of 120 the clamp
    // gives 120, so the extras never come to more than the unit price.
    l.extrasPerUnit = std::clamp<qint64>(
        pricesOf(config.value(QLatin1String("addons")).toArray()) + pricesOf(config.value(QLatin1String("optionals")).toArray()),
        0, l.unitMinor);
    if (o.value(QLatin1String("staffDrink")).isObject()) l.mark = o.value(QLatin1String("staffDrink")).toObject();
    // The deal cut is taken from the cart's views, matched by key, not from the stored line;
    // without a match it stays 0.
    for (const CartLineView& view : cart.lines(cartId))
      if (view.lineKey() == lineKey) l.dealCutMinor = view.dealCutMinor();
    return l;
  }
  lineGone();
}

// Writes nothing, so it can be asked again while the note is typed. mark() relies on the same
// answer, so a rule added here also binds the marking.
StaffDrinkPreviewView StaffPoolArea::preview(const StaffDrinkInput& input) const {
  const Pool p = pool();
  // A marked line asks about its own drink again: that drink is not counted twice.
  std::optional<QString> ownDrink;
  // With an allowance of 3 and 3 used, 2 of them by this line, used becomes 1 and left 2; asking
  // for 2 again makes 3, which is not over. If the line has no mark, every drink of the day
  // counts.
  if (input.markedLineKey()) {
    SQLite::Statement q(store_.db(),
                        "SELECT staff_drink FROM cart_lines WHERE line_key = ? AND staff_drink IS NOT NULL LIMIT 1");
    sql::bind(q, 1, *input.markedLineKey());
    if (q.executeStep())
      ownDrink = optString(QJsonDocument::fromJson(sql::text(q.getColumn(0)).toUtf8()).object(), "drinkId");
  }
  const qint64 used = usedToday(ownDrink);
  // Held at 0 because the day may already be past the allowance, by approval or after the
  // allowance was lowered.
  const qint64 left = std::max<qint64>(0, p.dailyDrinks - used);
  const qint64 qty = input.qty();
  // Allowance 3, used 2, quantity 2: left is 1, and 4 > 3 is over. Reaching the allowance exactly
  // is not over.
  const bool over = used + qty > p.dailyDrinks;
  // In order: the allowance, the drinks used, those left and the quantity asked for. Used and
  // quantity are capped before the cast so that a large value does not wrap.
  const StaffPoolDay day({.auxText = today(),
                          .auxNumber1 = qint32(p.dailyDrinks),
                          .auxNumber2 = qint32(std::min<qint64>(used, INT32_MAX)),
                          .auxNumber3 = qint32(left),
                          .auxNumber4 = qint32(std::min<qint64>(qty, INT32_MAX))});

  // The first reason that applies wins. The note must stay last: `offer` takes noteRequired to
  // mean that the pool is open and the item eligible.
  std::optional<StaffDrinkRefusal> refusal;
  QString refusalText;
  if (!p.enabled) {
    refusal = StaffDrinkRefusal::poolOff;
    refusalText = tr("staff_pool.off");
  } else if (p.items.isEmpty()) {
    refusal = StaffDrinkRefusal::noEligibleItems;
    refusalText = tr("staff_pool.no_items");
  } else if (!p.items.contains(input.itemId())) {
    refusal = StaffDrinkRefusal::itemNotEligible;
    refusalText = tr("staff_pool.item_not_eligible");
  } else if (p.noteRequired && input.note().trimmed().isEmpty()) {
    refusal = StaffDrinkRefusal::noteRequired;
    refusalText = tr("staff_pool.note_required");
  }
  // Offered for an eligible item of an open pool, whatever the note says so far.
  const bool offer = !refusal || *refusal == StaffDrinkRefusal::noteRequired;

  // Starts as a denial with the refusal's text and is replaced only when nothing was refused, so a
  // permission never overrides a closed pool or an ineligible item.
  ActDecisionView decision(kDeny, refusalText);
  if (!refusal) {
    // Going over the allowance does not deny: someone with the permission is still allowed, and
    // for the others only the reason shown to the manager changes.
    if (session_.can(permission::kOrdersStaffDrinkRecord))
      decision = ActDecisionView(kAllow, QString());
    else if (session_.canAskManager(permission::kOrdersStaffDrinkRecord))
      decision = ActDecisionView(kNeedsApproval, over ? tr("staff_pool.over_reason") : tr("staff_pool.approval_reason"));
    else
      decision = ActDecisionView(kDeny, tr("staff_pool.not_permitted"));
  }
  // Needing approval counts as allowed here; only a refusal or a denial does not.
  const bool allowed = !refusal && decision.decision() != kDeny;
  const QString tag = over ? tr("staff_pool.tag_over")
                           : tr("staff_pool.tag_left").replace(QStringLiteral("{count}"), QString::number(left));
  const QString warning =
      over ? tr("staff_pool.over_allowance").replace(QStringLiteral("{count}"), QString::number(p.dailyDrinks))
           : QString();
  const QString hint = p.noteRequired ? tr("staff_pool.note_hint") : QString();
  return StaffDrinkPreviewView({.offer = offer,
                                .decision = decision,
                                .staff = StaffDrinkDecision(allowed, refusal, over, day),
                                .hint = hint,
                                .warning = warning,
                                .tag = tag});
}

ApprovalView StaffPoolArea::approve(const QString& pin) {
  ApprovalArea approvals = managers();
  // The act must match the one mark() consumes, field for field. It names no line or item.
  return approvals.approve(pin, GuardedAct{kAct, permission::kOrdersStaffDrinkRecord, QString()},
                           tr("staff_pool.approval_action"));
}

// Changes only the cart's side; callers change the staff_drinks row in the same write. A mark of
// nullopt clears it, and the lines are read after the change.
QList<CartLineView> StaffPoolArea::setMark(const std::optional<QString>& cartId, const QString& lineKey,
                                           const std::optional<QJsonObject>& mark) {
  CartArea cart = carts();
  cart.setStaffMark(cartId, lineKey, mark);
  return cart.lines(cartId);
}

QList<CartLineView> StaffPoolArea::mark(const std::optional<QString>& cartId, const QString& lineKey,
                                        const QString& note, const std::optional<ApprovalView>& approval) {
  // The counter's cart is the one without an id, so any id is refused before the line is looked
  // up.
  if (cartId)
    throw KavroError::validation(QStringLiteral("cart_id"), QStringLiteral("staff drinks are taken at the counter"));
  const Line l = line(cartId, lineKey);
  // A second mark would replace the drinkId, leaving the first row counted with no line to give it
  // back.
  if (l.mark) throw KavroError::validation(QStringLiteral("line_key"), QStringLiteral("is a staff drink already"));
  if (l.kind == ItemKind::combo)
    throw KavroError::validation(QStringLiteral("line_key"), QStringLiteral("A staff drink can't be part of a combo."));
  if (l.dealCutMinor > 0)
    throw KavroError::validation(QStringLiteral("line_key"),
                                 QStringLiteral("This item is in a deal. Remove the deal before making it a staff drink."));
  // No marked line key is passed: the line has no mark yet, so there is no drink of its own to
  // leave out.
  const StaffDrinkPreviewView check = preview(
      StaffDrinkInput({.itemId = l.itemId, .sizeLabel = l.sizeLabel, .qty = quint32(l.qty), .note = note}));
  // Must come before the denial check: a refusal also carries kDeny, and would otherwise be
  // reported as a missing permission. The error names the field at fault, the note or the item.
  if (check.staff().refusal())
    throw KavroError::validation(*check.staff().refusal() == StaffDrinkRefusal::noteRequired ? QStringLiteral("note")
                                                                                            : QStringLiteral("item_id"),
                                 check.decision().reason());
  if (check.decision().decision() == kDeny)
    throw KavroError::forbidden(ApprovalArea::resourceOf(permission::kOrdersStaffDrinkRecord),
                                check.decision().reason());

  // Approval, row and mark share one write, so a failure in any of them keeps none.
  return store_.write({QStringLiteral("carts")}, [&](SQLite::Database& db) {
    if (check.decision().decision() == kNeedsApproval)
      managers().consume(approval, GuardedAct{kAct, permission::kOrdersStaffDrinkRecord, QString()});
    // The first 12 hex digits of a random UUID, for an id of 15 characters. It goes into both the
    // row and the mark.
    const QString drinkId = QStringLiteral("sd-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    // Extras of 200 on a quantity of 2 charge 400; the row and the mark keep this same figure.
    const qint64 charged = l.extrasPerUnit * l.qty;
    SQLite::Statement q(db,
                        "INSERT INTO staff_drinks (id, staff_id, item_id, day, qty, charged_minor, note, at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    sql::bind(q, 1, drinkId);
    sql::bind(q, 2, staffId_);
    sql::bind(q, 3, l.itemId);
    sql::bind(q, 4, today());
    // qint64 and int64_t can be distinct types of the same size; the cast picks bind's 64-bit
    // overload.
    q.bind(5, static_cast<int64_t>(l.qty));
    q.bind(6, static_cast<int64_t>(charged));
    sql::bind(q, 7, note);
    sql::bind(q, 8, SimClock::now().toString(Qt::ISODateWithMs));
    q.exec();
    return setMark(cartId, lineKey,
                   QJsonObject{{"drinkId", drinkId}, {"staffId", staffId_}, {"note", note}, {"chargedMinor", charged}});
  });
}

QList<CartLineView> StaffPoolArea::unmark(const std::optional<QString>& cartId, const QString& lineKey) {
  const Line l = line(cartId, lineKey);
  if (!l.mark) throw KavroError::validation(QStringLiteral("line_key"), QStringLiteral("is not a staff drink"));
  return store_.write({QStringLiteral("carts")}, [&](SQLite::Database&) {
    // giveBack refuses to run outside a write, so it belongs in here, together with clearing the
    // mark.
    staff_drinks::giveBack(store_, *l.mark);
    return setMark(cartId, lineKey, std::nullopt);
  });
}

QList<CartLineView> StaffPoolArea::editNote(const std::optional<QString>& cartId, const QString& lineKey,
                                            const QString& note) {
  const Line l = line(cartId, lineKey);
  if (!l.mark) throw KavroError::validation(QStringLiteral("line_key"), QStringLiteral("is not a staff drink"));
  // A blank note is refused even when the pool does not require one. Trimming is only for the
  // test: the note is stored as typed.
  if (note.trimmed().isEmpty()) throw KavroError::validation(QStringLiteral("note"), tr("staff_pool.note_required"));
  return store_.write({QStringLiteral("carts")}, [&](SQLite::Database& db) {
    // Starts from the whole old mark so that drinkId, staffId and chargedMinor survive; without
    // drinkId the row could no longer be given back.
    QJsonObject mark = *l.mark;
    mark.insert(QStringLiteral("note"), note);
    SQLite::Statement q(db, "UPDATE staff_drinks SET note = ? WHERE id = ?");
    sql::bind(q, 1, note);
    sql::bind(q, 2, mark.value(QLatin1String("drinkId")).toString());
    q.exec();
    return setMark(cartId, lineKey, mark);
  });
}

QStringList StaffPoolArea::takeNotices(const std::optional<QString>& cartId) {
  return carts().takeStaffNotices(cartId);
}

QStringList StaffPoolArea::dropMarksForBill(const std::optional<QString>& cartId) {
  CartArea cart = carts();
  QStringList dropped;
  // One write for the whole cart, so a failure on a later line also restores the marks and rows of
  // the earlier ones.
  store_.write({QStringLiteral("carts")}, [&](SQLite::Database&) {
    for (const QJsonValue& v : cart.stored(cartId).lines) {
      const QJsonObject o = v.toObject();
      if (!o.value(QLatin1String("staffDrink")).isObject()) continue;
      staff_drinks::giveBack(store_, o.value(QLatin1String("staffDrink")).toObject());
      cart.setStaffMark(cartId, o.value(QLatin1String("key")).toString(), std::nullopt);
      // The text is put together from the line's stored name, one for each mark dropped, in cart
      // order.
      dropped << tr("staff_pool.dropped").replace(
          QStringLiteral("{item}"), o.value(QLatin1String("config")).toObject().value(QLatin1String("name")).toString());
    }
  });
  return dropped;
}

std::optional<CartStaffSummary> StaffPoolArea::summary(const std::optional<QString>& cartId) const {
  CartArea cart = carts();
  qint64 count = 0;
  qint64 covered = 0;
  qint64 extras = 0;
  for (const CartLineView& l : cart.lines(cartId)) {
    if (!l.staffDrink()) continue;
    // Counts marked lines, not drinks: a line with a quantity of 3 adds 1.
    ++count;
    extras += l.staffDrink()->chargedMinor();
    // A line total of 900 with 200 charged adds 700 to covered and 200 to extras.
    covered += l.lineTotalMinor() - l.staffDrink()->chargedMinor();
  }
  // No marked line gives no summary, rather than one of zeros.
  if (count == 0) return std::nullopt;
  return CartStaffSummary(count, covered, extras);
}

}  // namespace simcore
