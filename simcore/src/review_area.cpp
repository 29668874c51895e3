/*
 * Keeps the acts a manager still has to look at as rows of manager_actions. A row enters as
 * pending through flag(), may turn refused in refresh() when the outbox gave up on its write-off,
 * and leaves the waiting list once authorize() marks it authorized. The list, the count and the
 * batch all select through waiting(), so they agree on what waits. Changes are announced under one
 * key, which makes the till screen read again.
 */
#include "review_area.h"

#include <QUuid>

#include "core_bridge/generated/api/approvals.h"
#include "core_bridge/generated/api/error.h"
#include "simcore/sim_clock.h"
#include "simcore/store.h"

namespace simcore {

using namespace kavro;

namespace {

// The SQL below spells 'pending' out, so this wire text must stay that same word or new flags
// would not be found.
const QString kPending = wireText(ManagerActionStatus::pending);
const QString kRefused = wireText(ManagerActionStatus::refused);
// Lies outside the two statuses the queries select, so a row set to it cannot be authorized twice.
const QString kAuthorized = QStringLiteral("authorized");
const QString kReview = QStringLiteral("tills");  // the till screen shows the review banner

// Milliseconds are always written, so stamps in one zone sort by time when compared as text.
QString stamp() {
  return SimClock::now().toString(Qt::ISODateWithMs);
}

QString withCount(QString text, qsizetype count) {
  return text.replace(QStringLiteral("{count}"), QString::number(count));
}

}  // namespace

ReviewArea::ReviewArea(Store& store, std::function<QString(const QString&)> tr) : store_(store), tr_(std::move(tr)) {}

void ReviewArea::flag(const Flag& flag) {
  store_.write({kReview}, [&](SQLite::Database& db) {
    SQLite::Statement q(db,
                        "INSERT INTO manager_actions (id, act, status, title, subtitle, ref_text, staff_id, "
                        "amount_minor, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Id128 gives 32 hex digits without braces or dashes; 16 of them after the prefix make a
    // 20-character id.
    sql::bind(q, 1, QStringLiteral("rev-") + QUuid::createUuid().toString(QUuid::Id128).left(16));
    sql::bind(q, 2, flag.act);
    sql::bind(q, 3, kPending);
    sql::bind(q, 4, flag.title);
    sql::bind(q, 5, flag.subtitle);
    sql::bind(q, 6, flag.ref);
    sql::bind(q, 7, flag.staffId);
    sql::bind(q, 8, flag.amountMinor);
    sql::bind(q, 9, stamp());
    q.exec();
  });
}

// Empty `ids` means no filter. The LEFT JOIN keeps a row whose staff member is not found, with an
// empty name, and rowid orders rows stamped in the same millisecond.
QList<ManagerActionView> ReviewArea::waiting(const QList<QString>& ids) const {
  QList<ManagerActionView> list;
  SQLite::Statement q(store_.db(),
                      "SELECT a.id, a.status, a.title, a.subtitle, a.ref_text, COALESCE(s.display_name, ''), a.act, "
                      "a.created_at, a.amount_minor FROM manager_actions a LEFT JOIN staff s ON s.id = a.staff_id "
                      "WHERE a.status IN ('pending', 'refused') ORDER BY a.created_at, a.rowid");
  while (q.executeStep()) {
    const QString id = sql::text(q.getColumn(0));
    if (!ids.isEmpty() && !ids.contains(id)) continue;
    // auxLabel carries the act, which authorize() hands to `mayAuthorize` as the permission to
    // check.
    list << ManagerActionView({.id = id,
                               .status = sql::text(q.getColumn(1)),
                               .title = sql::text(q.getColumn(2)),
                               .subtitle = sql::text(q.getColumn(3)),
                               .refText = sql::text(q.getColumn(4)),
                               .staffName = sql::text(q.getColumn(5)),
                               .auxLabel = sql::text(q.getColumn(6)),
                               .createdAt = sql::text(q.getColumn(7)),
                               .auxMinor = sql::opt<qint64>(q.getColumn(8))});
  }
  return list;
}

ManagerActionsView ReviewArea::pending(bool offline) const {
  const QList<ManagerActionView> actions = waiting({});
  const QString banner = actions.isEmpty() ? QString() : withCount(tr_(QStringLiteral("review.banner")), actions.size());
  return ManagerActionsView(
      {.count = static_cast<quint32>(actions.size()),
       .actions = actions,
       .bannerText = banner,
       .canAuthorize = !actions.isEmpty(),
       .offlineNote = offline ? tr_(QStringLiteral("review.offline_note")) : QString()});
}

// A pending waste flag is matched to its dead outbox entry by the payload's wasteId, which must
// equal ref_text.
quint32 ReviewArea::refresh() {
  // Told as a change only when a flag moved: the till screen reads the list again on every change of
  // the tills, and reading it asks for this refresh.
  store_.write({}, [&](SQLite::Database& db) {
    // A write-off the service refused stays refused until a manager has seen it.
    const int moved = db.exec(
        "UPDATE manager_actions SET status = 'refused' WHERE status = 'pending' AND act = 'inventory.waste.record' "
        "AND EXISTS (SELECT 1 FROM outbox o WHERE o.kind = 'record_waste' AND o.state = 'dead' "
        "AND json_extract(o.payload, '$.wasteId') = manager_actions.ref_text)");
    // A second run finds the row already refused and moves nothing, so the reread this triggers
    // does not trigger another.
    if (moved > 0) store_.markChanged(kReview);
  });
  return static_cast<quint32>(waiting({}).size());
}

BatchAuthorizeView ReviewArea::authorize(const QString& approverId, const std::function<bool(const QString&)>& mayAuthorize,
                                         const QList<QString>& actionIds) {
  // waiting() would take an empty list as every waiting act.
  if (actionIds.isEmpty())
    throw KavroError::validation(QStringLiteral("action_ids"), QStringLiteral("choose the actions to authorize"));
  const QList<ManagerActionView> chosen = waiting(actionIds);
  QList<QString> done;
  QList<ManagerActionView> remaining;
  store_.write({kReview}, [&](SQLite::Database& db) {
    SQLite::Statement q(db,
                        "UPDATE manager_actions SET status = ?, approved_by = ?, decided_at = ? WHERE id = ? AND "
                        "status IN ('pending', 'refused')");
    const QString at = stamp();
    for (const ManagerActionView& action : chosen) {
      if (!mayAuthorize(action.auxLabel())) {
        remaining << action;
        continue;
      }
      // SQLite refuses new bindings on a statement that has been stepped until it is reset.
      q.reset();
      sql::bind(q, 1, kAuthorized);
      sql::bind(q, 2, approverId);
      sql::bind(q, 3, at);
      sql::bind(q, 4, action.id());
      // Zero rows changed means the act stopped waiting after `chosen` was read; its id then goes
      // in neither list.
      if (q.exec() == 1) done << action.id();
    }
  });
  // If none of the ids wait any more, this is no error: the reply has empty lists and a count of
  // 0.
  if (!chosen.isEmpty() && done.isEmpty())
    throw KavroError::forbidden(QStringLiteral("MANAGER_ACTIONS_AUTHORIZE"), tr_(QStringLiteral("approval.not_permitted")));
  // With four waiting acts chosen and one not permitted, {count} becomes 3 and {left} becomes 1.
  QString message = remaining.isEmpty() ? withCount(tr_(QStringLiteral("review.authorized")), done.size())
                                        : withCount(tr_(QStringLiteral("review.authorized_some")), done.size());
  message.replace(QStringLiteral("{left}"), QString::number(remaining.size()));
  return BatchAuthorizeView(done, remaining, message);
}

}  // namespace simcore
