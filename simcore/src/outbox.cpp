/*
 * Keeps the queue of changes bound for the service in the store's outbox table and plays out their
 * sending: a pass itself settles whether an item is sent, dropped or refused. Enqueuing, going
 * online, discarding and retrying all lead to syncPass, which works on a copy of the queue and
 * then writes the differences back. The order of seq matters throughout, because a refused item
 * holds what is queued behind it. The table of recent logs, trimmed at each insert, is kept here
 * too.
 */
#include "simcore/outbox.h"

#include <algorithm>

#include "simcore/store.h"

namespace simcore {

namespace {

// The topic marked as changed when the queue changes. Writes that may change nothing open with no
// topic and mark this one only once a row was touched.
const QString kSync = QStringLiteral("sync");

// These words are what the state column stores. stateOf reads them back and the queries below
// spell some of them out, so a renamed word must change in all those places.
QString stateText(Outbox::State state) {
  switch (state) {
    case Outbox::State::pending:
      return QStringLiteral("pending");
    case Outbox::State::inflight:
      return QStringLiteral("inflight");
    case Outbox::State::failed:
      return QStringLiteral("failed");
    case Outbox::State::dead:
      return QStringLiteral("dead");
  }
  return QString();
}

// The store's state column read back ("inflight", "failed", "dead"; anything else is pending).
Outbox::State stateOf(const QString& text) {
  if (text == QLatin1String("inflight")) return Outbox::State::inflight;
  if (text == QLatin1String("failed")) return Outbox::State::failed;
  if (text == QLatin1String("dead")) return Outbox::State::dead;
  return Outbox::State::pending;
}

// An item stays held while a refused item is queued before it.
void releaseHeld(QList<Outbox::Item>& items) {
  // Flags are only cleared here, never set. In a queue of held, refused, held, the first item is
  // freed and the third keeps its flag.
  bool blocked = false;
  for (auto& item : items) {
    if (item.state == Outbox::State::dead)
      blocked = true;
    else if (!blocked)
      item.held = false;
  }
}

}  // namespace

// Without a till the bound NULL makes the first condition true and every row is returned. With
// one, a payload that has no tillId is left out, since comparing NULL is not true. syncPass relies
// on the order by seq.
QList<Outbox::Item> Outbox::items(const std::optional<QString>& tillId) const {
  QList<Item> out;
  SQLite::Statement q(m_store.db(),
                      "SELECT seq, kind, state, attempts, last_error, queued_at, held FROM outbox "
                      "WHERE ?1 IS NULL OR json_extract(payload, '$.tillId') = ?1 ORDER BY seq");
  sql::bind(q, 1, tillId);
  while (q.executeStep()) {
    Item item;
    item.seq = q.getColumn(0).getInt64();
    // discard() takes this id apart again, so the prefix must stay the same in both.
    item.itemId = QStringLiteral("ob-%1").arg(item.seq);
    item.kind = sql::text(q.getColumn(1));
    item.state = stateOf(sql::text(q.getColumn(2)));
    item.attempts = q.getColumn(3).getInt64();
    item.lastError = sql::optText(q.getColumn(4));
    item.queuedAt = sql::text(q.getColumn(5));
    item.held = q.getColumn(6).getInt() != 0;
    out << item;
  }
  return out;
}

// The returned id may name a row that is already gone: while online, the pass inside this write
// can send the item and delete it.
QString Outbox::enqueue(const QString& kind, const QString& queuedAt, const QString& payload) {
  return m_store.write({kSync}, [&](SQLite::Database& db) {
    SQLite::Statement q(db, "INSERT INTO outbox (kind, queued_at, payload) VALUES (?, ?, ?)");
    sql::bind(q, 1, kind);
    sql::bind(q, 2, queuedAt);
    sql::bind(q, 3, payload);
    q.exec();
    // Read straight after the insert, because the rowid is that of the connection's latest insert
    // and a handler run by the pass may insert rows of its own.
    const QString itemId = QStringLiteral("ob-%1").arg(db.getLastInsertRowid());
    if (m_online) syncPass();
    return itemId;
  });
}

void Outbox::setOnline(bool online) {
  // A read answers what was last committed: the pass it would start is a write, left to the worker
  // (followLater) or to the next write.
  if (Store::reading()) return;
  m_online = online;
  if (online) syncPass();
}

// Example with items 1, 2 and 3 pending: if m_refuseNext is set, 1 becomes dead, 2 and 3 are held
// and nothing is synced. If m_dropNext is set instead, 1 becomes failed, 2 and 3 are sent and the
// counter grows by 2.
void Outbox::syncPass() {
  // Every operation runs a pass first: with nothing queued it must not even open a write.
  if (!m_online || count("1") == 0) return;
  m_store.write({}, [&](SQLite::Database& db) {
    const QList<Item> before = items();
    // The count above was taken before this write began, so the queue is looked at again.
    if (before.isEmpty()) return;
    QList<Item> after = before;
    qint64 synced = 0;
    releaseHeld(after);
    // The index is not advanced in the header: removing a sent item moves the next one into the
    // same place.
    for (qsizetype i = 0; i < after.size();) {
      Item& item = after[i];
      if (item.state == State::dead || item.held) {
        ++i;
        continue;
      }
      ++item.attempts;
      // Works for one attempt, as the exchange below empties it. It is tested before m_dropNext,
      // so with both set the drop waits for a later pass.
      if (m_refuseNext) {
        item.state = State::dead;
        item.lastError = *std::exchange(m_refuseNext, std::nullopt);
        // What was queued behind it waits until it is retried or discarded.
        for (qsizetype j = i + 1; j < after.size(); ++j)
          if (after[j].state != State::dead) after[j].held = true;
        // Called inside the write but before the new states reach the table, so a handler that
        // reads the outbox there still finds the item's old state.
        if (m_onRefused) m_onRefused(item);
        break;
      }
      // A failed item stays queued and holds nothing behind it. The skip test above does not cover
      // its state, so the next pass tries it again.
      if (std::exchange(m_dropNext, false)) {
        item.state = State::failed;
        item.lastError = QStringLiteral("no answer from the service");
        ++i;
        continue;
      }
      after.removeAt(i);
      ++synced;
    }
    releaseHeld(after);

    SQLite::Statement remove(db, "DELETE FROM outbox WHERE seq = ?");
    SQLite::Statement update(
        db, "UPDATE outbox SET state = ?, attempts = ?, last_error = ?, held = ? WHERE seq = ?");
    bool changed = false;
    for (const Item& old : before) {
      // Items are matched by seq; one missing from `after` was sent in this pass.
      const auto now =
          std::find_if(after.begin(), after.end(), [&](const Item& i) { return i.seq == old.seq; });
      if (now == after.end()) {
        // What the service does with a sent item it also does here, in the same transaction.
        if (const auto sent = m_onSent.constFind(old.kind); sent != m_onSent.constEnd()) {
          // Item does not carry the payload, so it has to be read before the row is deleted.
          SQLite::Statement payload(db, "SELECT payload FROM outbox WHERE seq = ?");
          payload.bind(1, static_cast<int64_t>(old.seq));
          if (payload.executeStep()) (*sent)(sql::text(payload.getColumn(0)));
        }
        // SQLite refuses new bindings on a statement that has been stepped and not reset, and this
        // one is reused for each sent item.
        remove.reset();
        remove.bind(1, static_cast<int64_t>(old.seq));
        remove.exec();
        changed = true;
      } else if (!(*now == old)) {
        update.reset();
        sql::bind(update, 1, stateText(now->state));
        update.bind(2, static_cast<int64_t>(now->attempts));
        sql::bind(update, 3, now->lastError);
        update.bind(4, now->held ? 1 : 0);
        update.bind(5, static_cast<int64_t>(now->seq));
        update.exec();
        changed = true;
      }
    }
    // Sent rows are deleted, so their total survives only in this one-row counter.
    if (synced > 0) {
      SQLite::Statement count(db, "UPDATE sync_counters SET synced = synced + ? WHERE id = 1");
      count.bind(1, static_cast<int64_t>(synced));
      count.exec();
    }
    if (changed) m_store.markChanged(kSync);
  });
}

// Takes "ob-12" as seq 12. False for an id of another form, an unknown one, or an item that is not
// refused.
bool Outbox::discard(const QString& itemId) {
  if (!itemId.startsWith(QLatin1String("ob-"))) return false;
  bool ok = false;
  const qint64 seq = itemId.mid(3).toLongLong(&ok);
  if (!ok) return false;
  return m_store.write({}, [&](SQLite::Database& db) {
    SQLite::Statement q(db, "DELETE FROM outbox WHERE seq = ? AND state = 'dead'");
    q.bind(1, static_cast<int64_t>(seq));
    if (q.exec() == 0) return false;
    m_store.markChanged(kSync);
    // The pass frees what was held behind the discarded item. Offline it returns at once, so those
    // items stay held until a pass runs online.
    syncPass();
    return true;
  });
}

// Attempts are kept, so the count goes on from before the refusal.
void Outbox::retryRefused() {
  m_store.write({}, [&](SQLite::Database& db) {
    if (db.exec("UPDATE outbox SET state = 'pending', last_error = NULL WHERE state = 'dead'") > 0)
      m_store.markChanged(kSync);
    syncPass();
  });
}

QList<Outbox::Item> Outbox::itemsOfTill(const QString& tillId) const {
  return items(tillId);
}

// All tills share one queue: another till's refused item stays dead and goes on holding what is
// behind it, this till's items included. The result counts the items put back to pending, even if
// the pass refuses one again.
quint32 Outbox::retryRefusedOfTill(const QString& tillId) {
  return m_store.write({}, [&](SQLite::Database& db) {
    SQLite::Statement q(db,
                        "UPDATE outbox SET state = 'pending', last_error = NULL "
                        "WHERE state = 'dead' AND json_extract(payload, '$.tillId') = ?");
    sql::bind(q, 1, tillId);
    const auto retried = static_cast<quint32>(q.exec());
    if (retried > 0) m_store.markChanged(kSync);
    syncPass();
    return retried;
  });
}

// `where` is spliced into the SQL as it stands, so it must be a fixed condition like those passed
// in this file; "1" counts every row. An aggregate without grouping yields exactly one row, so the
// step needs no test.
quint32 Outbox::count(const char* where) const {
  SQLite::Statement& q =
      m_store.prepared((std::string("SELECT count(*) FROM outbox WHERE ") + where).c_str());
  q.executeStep();
  const auto n = static_cast<quint32>(q.getColumn(0).getInt64());
  q.reset();  // an unfinished statement would keep its read snapshot open
  return n;
}

// Items in the failed state count as waiting, since a later pass sends them again.
quint32 Outbox::waitingCount() const {
  return count("state <> 'dead' AND held = 0");
}

quint32 Outbox::refusedCount() const {
  return count("state = 'dead'");
}

quint32 Outbox::heldCount() const {
  return count("state <> 'dead' AND held = 1");
}

quint64 Outbox::syncedCount() const {
  return static_cast<quint64>(
      m_store.db().execAndGet("SELECT synced FROM sync_counters WHERE id = 1").getInt64());
}

QList<kavro::OutboxItemView> Outbox::list() const {
  QList<kavro::OutboxItemView> out;
  for (const auto& item : items())
    out << kavro::OutboxItemView({.itemId = item.itemId,
                                  .kind = item.kind,
                                  .state = stateText(item.state),
                                  .attempts = item.attempts,
                                  .lastError = item.lastError,
                                  .queuedAt = item.queuedAt,
                                  .held = item.held});
  return out;
}

// failedCount holds the refused items, while those that merely got no answer are in pendingCount.
// `online` is the caller's word, not m_online, and both freshness values are fixed.
kavro::SyncStatusView Outbox::status(bool online) const {
  const kavro::FreshnessView fresh(QStringLiteral("fresh"), std::nullopt, std::nullopt, std::nullopt);
  return kavro::SyncStatusView({.auxCode = QStringLiteral("ok"),
                                .pendingCount = waitingCount(),
                                .failedCount = refusedCount(),
                                .assetSync = kavro::AssetSyncView({}),
                                .online = online,
                                .heldCount = heldCount(),
                                .freshness = fresh,
                                .auxFreshness = fresh});
}

void RecentLogs::add(const QString& at, const QString& level, const QString& message) {
  m_store.write({}, [&](SQLite::Database& db) {
    SQLite::Statement q(db, "INSERT INTO logs (at, level, message) VALUES (?, ?, ?)");
    sql::bind(q, 1, at);
    sql::bind(q, 2, level);
    sql::bind(q, 3, message);
    q.exec();
    // Trims by seq, not by counting rows: with a newest seq of 120 and a limit of 100, rows up to
    // 20 go and 21 to 120 stay. The insert comes first, so max(seq) is never NULL.
    SQLite::Statement trim(db, "DELETE FROM logs WHERE seq <= (SELECT max(seq) FROM logs) - ?");
    trim.bind(1, static_cast<int64_t>(kLimit));
    trim.exec();
  });
}

void RecentLogs::clear() {
  m_store.write({}, [](SQLite::Database& db) { db.exec("DELETE FROM logs"); });
}

QList<kavro::DiagLogView> RecentLogs::entries() const {
  QList<kavro::DiagLogView> out;
  SQLite::Statement q(m_store.db(), "SELECT at, level, message FROM logs ORDER BY seq DESC LIMIT ?");
  q.bind(1, static_cast<int64_t>(kLimit));
  while (q.executeStep())
    out << kavro::DiagLogView(sql::text(q.getColumn(0)), sql::text(q.getColumn(1)),
                              sql::text(q.getColumn(2)));
  return out;
}

}  // namespace simcore
