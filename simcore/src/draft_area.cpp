/*
 * Keeps held orders: carts set aside as a row in held_orders, with their lines in held_order_lines
 * and their remaining details as JSON in the meta column. Parking moves a cart into those tables
 * and empties it; switching moves an order back into a cart and locks its row to this device. The
 * row survives while the order is open, so that parking again updates the same order, and it is
 * deleted on completion or discard. Before an existing order is changed, it is looked up afresh
 * and refused if another device holds the lock.
 */
#include "draft_area.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include "approval_area.h"
#include "cart_area.h"
#include "core_bridge/generated/api/error.h"
#include "keys.h"
#include "simcore/device_store.h"
#include "simcore/session_core.h"
#include "simcore/sim_clock.h"
#include "simcore/store.h"

namespace simcore {

using namespace kavro;

namespace {

const QString kResume = QStringLiteral("resume");
const QString kDiscard = QStringLiteral("discard");
using namespace decision;

// Names the areas a write announces. "floor" is added only when a table is involved, so watchers
// of the floor are not woken by orders without one.
QStringList changed(const std::optional<QString>& table = std::nullopt) {
  QStringList areas{QStringLiteral("drafts"), QStringLiteral("carts")};
  if (table) areas << QStringLiteral("floor");
  return areas;
}

QString nowStamp() {
  return SimClock::now().toString(Qt::ISODateWithMs);
}

// Marked noreturn so that callers can go on to use the looked-up order without a further branch.
[[noreturn]] void gone() {
  throw KavroError::validation(QStringLiteral("draft_id"), QStringLiteral("held order not found"));
}

// A key that is missing, null or not a string gives nullopt, while an empty string counts as
// present. This mirrors metaJson, which leaves unset values out.
std::optional<QString> optString(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (!v.isString()) return std::nullopt;
  return v.toString();
}

// The counterpart of the reading code in switchTo: a key added here has to be read there too, or
// it is lost when the order is reopened. Name, draft id and start time are absent because the row
// has its own columns for them.
QJsonObject metaJson(const StoredCart& cart) {
  QJsonObject o;
  const CartMeta& m = cart.meta;
  if (m.bookingId()) o.insert(QStringLiteral("bookingId"), *m.bookingId());
  if (m.tableLabel()) o.insert(QStringLiteral("tableLabel"), *m.tableLabel());
  if (m.guestName()) o.insert(QStringLiteral("guestName"), *m.guestName());
  if (m.covers()) o.insert(QStringLiteral("covers"), *m.covers());
  if (m.customerId()) o.insert(QStringLiteral("customerId"), *m.customerId());
  if (cart.note) o.insert(QStringLiteral("note"), *cart.note);
  if (cart.kitchenNote) o.insert(QStringLiteral("kitchenNote"), *cart.kitchenNote);
  if (cart.discount) o.insert(QStringLiteral("discount"), *cart.discount);
  o.insert(QStringLiteral("deals"), QJsonArray::fromStringList(cart.deals));
  return o;
}

// Both tests are needed: a time with an offset such as +02:00 parses but is not accepted, and
// "abcZ" ends correctly but does not parse.
bool isUtcStamp(const QString& stamp) {
  return stamp.endsWith(QLatin1Char('Z')) && QDateTime::fromString(stamp, Qt::ISODateWithMs).isValid();
}

// Expects a query with exactly one parameter, bound to id, and tells only whether a row came back.
bool exists(Store& store, const char* sql, const QString& id) {
  SQLite::Statement q(store.db(), sql);
  sql::bind(q, 1, id);
  return q.executeStep();
}

}  // namespace

// A copy of one held_orders row with its lines in position order. It does not follow later writes,
// so code that may have changed the row has to read it again.
struct DraftArea::Held {
  QString id;
  QString name;
  std::optional<QString> tableId;
  QString startedAt;
  std::optional<QString> startedBy;
  std::optional<QString> lockedBy;
  QJsonObject meta;
  QJsonArray lines;
};

// For the signed-in user; throws unauthenticated if there is none, so staffId_ is set whenever
// construction succeeds.
DraftArea::DraftArea(Store& store, const SessionCore& session)
    : store_(store), session_(session), deviceId_(DeviceStore(store).deviceId()) {
  const std::optional<SessionInfo> signedIn = session.current();
  if (!signedIn) throw KavroError::unauthenticated(QStringLiteral("not signed in"));
  staffId_ = signedIn->userId;
}

// Takes the staff member from the caller and does not require the session to have a current user.
DraftArea::DraftArea(Store& store, const SessionCore& session, QString staffId)
    : store_(store), session_(session), staffId_(std::move(staffId)), deviceId_(DeviceStore(store).deviceId()) {}

QString DraftArea::tr(const char* key) const {
  return session_.tr(QString::fromLatin1(key));
}

// The translation callback captures this, so the returned CartArea must not outlive this
// DraftArea. The same goes for the ApprovalArea from managers.
CartArea DraftArea::carts() const {
  return CartArea(store_, staffId_, [this](const QString& key) { return session_.tr(key); });
}

ApprovalArea DraftArea::managers() const {
  return ApprovalArea(store_, staffId_, [this](const QString& key) { return session_.tr(key); });
}

// Returns nullopt for an unknown id. Stored text that is not valid JSON turns into an empty object
// instead of an error.
std::optional<DraftArea::Held> DraftArea::find(const QString& draftId) const {
  SQLite::Statement q(store_.db(),
                      "SELECT id, name, table_id, started_at, started_by, locked_by, meta FROM held_orders WHERE id = ?");
  sql::bind(q, 1, draftId);
  if (!q.executeStep()) return std::nullopt;
  Held h;
  h.id = sql::text(q.getColumn(0));
  h.name = sql::text(q.getColumn(1));
  h.tableId = sql::optText(q.getColumn(2));
  h.startedAt = sql::text(q.getColumn(3));
  h.startedBy = sql::optText(q.getColumn(4));
  h.lockedBy = sql::optText(q.getColumn(5));
  h.meta = QJsonDocument::fromJson(sql::text(q.getColumn(6)).toUtf8()).object();
  q.reset();
  SQLite::Statement lines(store_.db(), "SELECT line FROM held_order_lines WHERE held_id = ? ORDER BY position");
  sql::bind(lines, 1, draftId);
  while (lines.executeStep()) h.lines.append(QJsonDocument::fromJson(sql::text(lines.getColumn(0)).toUtf8()).object());
  return h;
}

// An order without a lock, or locked by this very device, is free to use. Only a lock carrying a
// different device id blocks it.
bool DraftArea::lockedElsewhere(const Held& held) const {
  return held.lockedBy && *held.lockedBy != deviceId_;
}

// The common entry check for changes to an existing order: throws if it is gone or locked by
// another device, and otherwise returns a fresh copy.
DraftArea::Held DraftArea::usable(const QString& draftId) const {
  const std::optional<Held> held = find(draftId);
  if (!held) gone();
  if (lockedElsewhere(*held))
    throw KavroError::validation(QStringLiteral("draft_id"), QStringLiteral("held order is being edited on another till"));
  return *held;
}

// A table counts as taken if another held order sits on it, if it has an open ticket, or if its
// cart has lines. ownDraft is left out of the first test so that an order does not block itself.
bool DraftArea::tableTaken(const QString& tableId, const std::optional<QString>& ownCart,
                           const std::optional<QString>& ownDraft) const {
  // A table's own cart may always be parked on it.
  if (ownCart == tableId) return false;
  SQLite::Statement other(store_.db(), "SELECT 1 FROM held_orders WHERE table_id = ? AND id <> ?");
  sql::bind(other, 1, tableId);
  sql::bind(other, 2, ownDraft.value_or(QString()));
  if (other.executeStep()) return true;
  if (exists(store_, "SELECT 1 FROM tickets WHERE table_id = ? AND closed_at IS NULL", tableId)) return true;
  // The join on cart_lines means a cart row without lines does not make the table taken.
  return exists(store_, "SELECT 1 FROM cart_lines l JOIN carts c ON c.id = l.cart_id WHERE c.table_id = ?", tableId);
}

// The left joins keep orders that have no table or whose starter has no staff row; their label or
// name is then simply absent. Oldest held order first, with the id settling equal times.
QList<DraftView> DraftArea::list() const {
  QList<DraftView> out;
  SQLite::Statement q(store_.db(),
                      "SELECT h.id, h.name, h.started_at, h.table_id, t.label, h.locked_by, h.started_by, "
                      "s.display_name FROM held_orders h LEFT JOIN floor_tables t ON t.id = h.table_id "
                      "LEFT JOIN staff s ON s.id = h.started_by ORDER BY h.held_at, h.id");
  while (q.executeStep()) {
    const QString id = sql::text(q.getColumn(0));
    const std::optional<QString> lockedBy = sql::optText(q.getColumn(5));
    const std::optional<QString> startedBy = sql::optText(q.getColumn(6));
    // An order with no recorded starter is not reported as someone else's. The starter's name is
    // given only when it is another person.
    const bool byOther = startedBy && *startedBy != staffId_;
    qint64 items = 0;
    qint64 amount = 0;
    SQLite::Statement lines(store_.db(), "SELECT line FROM held_order_lines WHERE held_id = ?");
    sql::bind(lines, 1, id);
    while (lines.executeStep()) {
      const QJsonObject line = QJsonDocument::fromJson(sql::text(lines.getColumn(0)).toUtf8()).object();
      // Totals are kept in minor units. Two pieces at 350 and one at 120 give 3 items and an
      // amount of 2 × 350 + 1 × 120 = 820.
      const qint64 qty = line.value(QLatin1String("qty")).toInteger();
      items += qty;
      amount += qty * line.value(QLatin1String("unitMinor")).toInteger();
    }
    out.append(DraftView({.id = id,
                          .name = sql::text(q.getColumn(1)),
                          .itemCount = items,
                          .auxNumber = amount,
                          .startedAt = sql::text(q.getColumn(2)),
                          .tableId = sql::optId<TableId>(q.getColumn(3)),
                          .tableLabel = sql::optText(q.getColumn(4)),
                          .locked = lockedBy && *lockedBy != deviceId_,
                          .startedByOther = byOther,
                          .startedByName = byOther ? sql::optText(q.getColumn(7)) : std::nullopt}));
  }
  return out;
}

// Moves a cart into a held order, creating the row or updating the one it came from. It checks
// neither permission nor whether the table is free: hold does both before calling it, and switchTo
// makes its own checks.
void DraftArea::park(const std::optional<QString>& cartId, const HeldParkInput& details,
                     const std::optional<QString>& onTableId) {
  if (details.startedAt() && !isUtcStamp(*details.startedAt()))
    throw KavroError::validation(QStringLiteral("started_at"), QStringLiteral("is not a UTC time stamp"));
  CartArea cart = carts();
  const StoredCart stored = cart.stored(cartId);
  // An empty cart is skipped silently, so an order it came from keeps its stored lines. hold turns
  // the same case into an error before it gets here.
  if (stored.lines.isEmpty()) return;
  // The cart came from a held order that still exists: that one is parked again.
  std::optional<Held> previous;
  // A draft id whose order has since vanished leaves previous empty, and the cart is then stored
  // under a new id instead of failing.
  if (details.draftId()) previous = find(*details.draftId());
  if (previous && lockedElsewhere(*previous))
    throw KavroError::validation(QStringLiteral("draft_id"), QStringLiteral("held order is being edited on another till"));
  const QString id =
      previous ? previous->id : QStringLiteral("drf-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
  // The caller's time wins, then that of the earlier order, then the current time, so parking
  // again does not restart an order's age.
  const QString startedAt = details.startedAt().value_or(previous ? previous->startedAt : nowStamp());

  // switchTo calls this from inside its own write, so the store's write has to accept being
  // nested.
  store_.write(changed(onTableId), [&](SQLite::Database& db) {
    std::optional<QString> tillId;
    // Picks the staff member's most recently opened till that is still open. Having none is
    // allowed, and the order is then stored without a till.
    SQLite::Statement till(db, "SELECT id FROM tills WHERE staff_id = ? AND closed_at IS NULL ORDER BY opened_at DESC");
    sql::bind(till, 1, staffId_);
    if (till.executeStep()) tillId = sql::text(till.getColumn(0));
    till.reset();

    // On conflict the update leaves out started_by and till_id, so an order parked again keeps its
    // first starter and till. Setting locked_by to NULL releases the lock that switchTo took.
    SQLite::Statement row(db,
                          "INSERT INTO held_orders (id, name, table_id, started_at, started_by, till_id, locked_by, "
                          "meta, held_at) VALUES (?, ?, ?, ?, ?, ?, NULL, ?, ?) ON CONFLICT (id) DO UPDATE SET "
                          "name = excluded.name, table_id = excluded.table_id, started_at = excluded.started_at, "
                          "locked_by = NULL, meta = excluded.meta, held_at = excluded.held_at");
    sql::bind(row, 1, id);
    sql::bind(row, 2, details.name().trimmed());
    sql::bind(row, 3, onTableId);
    sql::bind(row, 4, startedAt);
    sql::bind(row, 5, previous ? previous->startedBy : std::optional<QString>(staffId_));
    sql::bind(row, 6, tillId);
    sql::bind(row, 7, QString::fromUtf8(QJsonDocument(metaJson(stored)).toJson(QJsonDocument::Compact)));
    sql::bind(row, 8, nowStamp());
    row.exec();

    // The old lines go first, because the cart may now have fewer or different ones. The new lines
    // are numbered from 1 in cart order, so three lines get positions 1, 2 and 3, which find uses
    // to restore the order.
    SQLite::Statement drop(db, "DELETE FROM held_order_lines WHERE held_id = ?");
    sql::bind(drop, 1, id);
    drop.exec();
    qint64 position = 0;
    for (const QJsonValue& line : stored.lines) {
      SQLite::Statement put(db, "INSERT INTO held_order_lines (held_id, position, line) VALUES (?, ?, ?)");
      sql::bind(put, 1, id);
      put.bind(2, static_cast<int64_t>(++position));
      sql::bind(put, 3, QString::fromUtf8(QJsonDocument(line.toObject()).toJson(QJsonDocument::Compact)));
      put.exec();
    }
    // Emptying the cart belongs to the same write as storing its lines, so that the goods do not
    // end up in both places or in neither.
    cart.empty(cartId);
  });
}

// Returns true if the table is taken, in which case nothing was parked, and false once the order
// is held. A taken table is thus an answer for the caller to act on, while a missing permission,
// an unknown table or an empty cart throws.
bool DraftArea::hold(const std::optional<QString>& cartId, const QString& name, const std::optional<QString>& draftId,
                     const std::optional<QString>& startedAt, const std::optional<QString>& onTableId) {
  if (!session_.can(permission::kOrdersCreate))
    throw KavroError::forbidden(ApprovalArea::resourceOf(permission::kOrdersCreate), QString());
  if (onTableId && !exists(store_, "SELECT 1 FROM floor_tables WHERE id = ?", *onTableId))
    throw KavroError::validation(QStringLiteral("table_id"), QStringLiteral("names no table"));
  CartArea cart = carts();
  if (cart.stored(cartId).lines.isEmpty())
    throw KavroError::validation(QStringLiteral("cart"), QStringLiteral("cart is empty"));
  if (onTableId && tableTaken(*onTableId, cartId, draftId)) return true;
  park(cartId, HeldParkInput(name, draftId, startedAt), onTableId);
  return false;
}

// Tells beforehand whether an act would be allowed, and reports refusals as a denial with a
// translated reason instead of throwing. It changes nothing, so the acting methods check the
// order's state again themselves.
ActDecisionView DraftArea::decide(const QString& act, const QString& draftId) const {
  if (act != kResume && act != kDiscard) return ActDecisionView(kDeny, tr("err.not_allowed"));
  if (!session_.can(permission::kOrdersCreate)) return ActDecisionView(kDeny, tr("err.not_allowed"));
  const std::optional<Held> held = find(draftId);
  if (!held) return ActDecisionView(kDeny, tr("err.parked_gone"));
  if (lockedElsewhere(*held)) return ActDecisionView(kDeny, tr("err.held_elsewhere"));
  // Resuming needs no more than the right to create orders, already checked above. Discarding
  // needs its own permission, failing that a manager's approval, and is otherwise denied.
  if (act == kResume || session_.can(permission::kOrdersHeldDiscard))
    return ActDecisionView(kAllow, QString());
  if (session_.canAskManager(permission::kOrdersHeldDiscard))
    return ActDecisionView(kNeedsApproval, tr("drafts.discard_approval"));
  return ActDecisionView(kDeny, tr("drafts.discard_denied"));
}

// Only a discard can be approved. The approval is tied to this order's id through the GuardedAct,
// which must stay identical to the one discard consumes.
ApprovalView DraftArea::approve(const QString& pin, const QString& act, const QString& draftId) {
  if (act != kDiscard) throw KavroError::validation(QStringLiteral("act"), QStringLiteral("cannot be approved"));
  const Held held = usable(draftId);
  ApprovalArea approvals = managers();
  return approvals.approve(
      pin, GuardedAct{QStringLiteral("draft.discard"), permission::kOrdersHeldDiscard, held.id},
      tr("drafts.discard_action"));
}

void DraftArea::discard(const QString& draftId, const std::optional<ApprovalView>& approval) {
  const Held held = usable(draftId);
  // With the permission of their own, a user needs no approval, and one that is passed along is
  // ignored. Without it, the role must at least be allowed to ask a manager.
  const bool alone = session_.can(permission::kOrdersHeldDiscard);
  if (!alone && !session_.canAskManager(permission::kOrdersHeldDiscard))
    throw KavroError::forbidden(ApprovalArea::resourceOf(permission::kOrdersHeldDiscard),
                                tr("drafts.discard_denied"));
  store_.write(changed(held.tableId), [&](SQLite::Database& db) {
    // The approval is consumed in the same write that deletes the order and ahead of the deletion,
    // so using it up and removing the order go together.
    if (!alone) {
      managers().consume(
          approval, GuardedAct{QStringLiteral("draft.discard"), permission::kOrdersHeldDiscard, held.id});
    }
    SQLite::Statement q(db, "DELETE FROM held_orders WHERE id = ?");
    sql::bind(q, 1, held.id);
    q.exec();
  });
}

// Opens a held order in the cart of its table, or in the cart without a table if it has none.
// Carts in the way are parked first, then the order is restored and locked, all in one write. An
// open bill on the table is answered with tableTaken set, before anything is changed.
DraftSwitchView DraftArea::switchTo(const std::optional<QString>& cartId, const QString& draftId,
                                    const std::optional<HeldParkInput>& parkInHand,
                                    const std::optional<HeldParkInput>& parkAtTable) {
  if (!session_.can(permission::kOrdersCreate))
    throw KavroError::forbidden(ApprovalArea::resourceOf(permission::kOrdersCreate), QString());
  Held held = usable(draftId);
  const std::optional<QString> target = held.tableId;
  // A table with an open bill cannot take it back: nothing changes.
  if (target && exists(store_, "SELECT 1 FROM tickets WHERE table_id = ? AND closed_at IS NULL", *target))
    return DraftSwitchView({.tableId = sql::optId<TableId>(target), .name = held.name, .auxText2 = held.id, .tableTaken = true});

  CartArea cart = carts();
  return store_.write(changed(target), [&](SQLite::Database& db) {
    // The cart id is passed as the table id as well, because a table's cart is addressed by the
    // table's id. This runs before the target cart is read: if both are the same cart, it is
    // already empty by then and is not parked twice.
    if (parkInHand) park(cartId, *parkInHand, cartId);
    // Whatever is still in the cart the order opens into is parked in exchange, never dropped.
    const StoredCart there = cart.stored(target);
    // Without details from the caller, the cart's own meta supplies them, including its draft id,
    // so a cart that came from a held order goes back to that same order.
    if (!there.lines.isEmpty())
      park(target, parkAtTable.value_or(HeldParkInput(there.meta.name(), there.meta.draftId(), there.meta.startedAt())),
           target);
    held = usable(draftId);  // parking may have replaced its lines

    StoredCart opened;
    opened.lines = held.lines;
    // Absent meta values stay unset. For covers, the number check keeps a missing entry from
    // turning into 0 guests.
    const QJsonObject& m = held.meta;
    // The draft id travels with the cart, so that parking it later can find this row and update it
    // instead of creating a second order.
    opened.meta = CartMeta({.name = held.name,
                            .draftId = held.id,
                            .bookingId = optString(m, "bookingId"),
                            .tableLabel = optString(m, "tableLabel"),
                            .guestName = optString(m, "guestName"),
                            .startedAt = held.startedAt,
                            .covers = m.value(QLatin1String("covers")).isDouble()
                                          ? std::optional<qint32>(m.value(QLatin1String("covers")).toInt())
                                          : std::nullopt,
                            .customerId = optString(m, "customerId")});
    opened.note = optString(m, "note");
    opened.kitchenNote = optString(m, "kitchenNote");
    opened.discount = optString(m, "discount");
    for (const QJsonValue& deal : m.value(QLatin1String("deals")).toArray()) opened.deals << deal.toString();
    cart.restore(target, opened);

    // The row and its lines stay in place while the order is open here; the lock makes other
    // devices refuse it. Parking clears the lock, and complete or discard removes the row.
    SQLite::Statement lock(db, "UPDATE held_orders SET locked_by = ? WHERE id = ?");
    sql::bind(lock, 1, deviceId_);
    sql::bind(lock, 2, held.id);
    lock.exec();
    return DraftSwitchView(
        {.lines = cart.lines(target), .tableId = sql::optId<TableId>(target), .name = held.name, .auxText2 = held.id});
  });
}

// Stores the name trimmed, as park does. The table is not affected, so no floor change is
// announced.
void DraftArea::rename(const QString& draftId, const QString& name) {
  if (!session_.can(permission::kOrdersCreate))
    throw KavroError::forbidden(ApprovalArea::resourceOf(permission::kOrdersCreate), QString());
  const Held held = usable(draftId);
  store_.write(changed(), [&](SQLite::Database& db) {
    SQLite::Statement q(db, "UPDATE held_orders SET name = ? WHERE id = ?");
    sql::bind(q, 1, name.trimmed());
    sql::bind(q, 2, held.id);
    q.exec();
  });
}

// Moves the order to another table, or off its table when tableId is empty. Choosing the table it
// already has returns early without a write.
void DraftArea::assignTable(const QString& draftId, const std::optional<QString>& tableId) {
  if (!session_.can(permission::kOrdersCreate))
    throw KavroError::forbidden(ApprovalArea::resourceOf(permission::kOrdersCreate), QString());
  const Held held = usable(draftId);
  if (tableId == held.tableId) return;
  if (tableId) {
    if (!exists(store_, "SELECT 1 FROM floor_tables WHERE id = ?", *tableId))
      throw KavroError::validation(QStringLiteral("table_id"), QStringLiteral("names no table"));
    // No cart of its own is passed, so lines in the target table's cart count as taken here,
    // unlike when a table's cart is parked on its own table.
    if (tableTaken(*tableId, std::nullopt, held.id))
      throw KavroError::validation(QStringLiteral("table_id"), QStringLiteral("table is taken"));
  }
  // When the order leaves its table, the old table is used to decide on the announcement, so the
  // floor is told in that case too.
  store_.write(changed(tableId ? tableId : held.tableId), [&](SQLite::Database& db) {
    SQLite::Statement q(db, "UPDATE held_orders SET table_id = ? WHERE id = ?");
    sql::bind(q, 1, tableId);
    sql::bind(q, 2, held.id);
    q.exec();
  });
}

void DraftArea::complete(const QString& draftId) {
  // Completing one already completed changes nothing: a charge's retry must not fail.
  if (!find(draftId)) return;
  // An order that still exists gets the full check, so one locked by another device throws here;
  // only a vanished order is passed over quietly.
  const Held held = usable(draftId);
  store_.write(changed(held.tableId), [&](SQLite::Database& db) {
    SQLite::Statement q(db, "DELETE FROM held_orders WHERE id = ?");
    sql::bind(q, 1, held.id);
    q.exec();
  });
}

}  // namespace simcore
