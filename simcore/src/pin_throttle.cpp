#include "simcore/pin_throttle.h"

#include <QHash>

#include <algorithm>
#include <mutex>

#include "core_bridge/generated/api/error.h"
#include "simcore/store.h"

namespace simcore {

namespace {

// Counts the store could not keep (a full disk, a read-only place), by database and channel: they stand
// in for the stored ones until a later attempt writes them, so a guess made while the disk is full is
// counted all the same, and the answer to it is the one it would have had.
std::mutex heldLock;
QHash<QString, PinThrottle::Count>& heldCounts() {
  static QHash<QString, PinThrottle::Count> counts;
  return counts;
}

std::optional<PinThrottle::Count> heldFor(const QString& key) {
  const std::lock_guard guard(heldLock);
  const auto it = heldCounts().constFind(key);
  if (it == heldCounts().constEnd()) return std::nullopt;
  return *it;
}

void hold(const QString& key, PinThrottle::Count count) {
  const std::lock_guard guard(heldLock);
  heldCounts().insert(key, count);
}

void release(const QString& key) {
  const std::lock_guard guard(heldLock);
  heldCounts().remove(key);
}

// Once `count` is written: no longer held, unless a later count took its place meanwhile.
void releaseIf(const QString& key, const PinThrottle::Count& count) {
  const std::lock_guard guard(heldLock);
  const auto it = heldCounts().constFind(key);
  if (it != heldCounts().constEnd() && *it == count) heldCounts().remove(key);
}

}  // namespace

QString PinThrottle::heldKey() const {
  // An in-memory database is its store's alone; a file is the same database for every store opened on it.
  QString key = store_.path();
  if (key == QLatin1String(":memory:")) key += QString::number(quintptr(&store_), 16);
  return key + QLatin1Char('\n') + channel_;
}

PinThrottle::Count PinThrottle::storedCount(SQLite::Database& db) const {
  SQLite::Statement q(db, "SELECT failures, blocked_until_ms FROM auth_throttle WHERE channel = ?");
  sql::bind(q, 1, channel_);
  if (!q.executeStep()) return {};
  return Count{q.getColumn(0).getInt64(), q.getColumn(1).getInt64()};
}

// A count of none (a right secret) is no row at all.
void PinThrottle::writeCount(SQLite::Database& db, Count count) const {
  if (count.failures == 0 && count.blockedUntilMs == 0) {
    SQLite::Statement q(db, "DELETE FROM auth_throttle WHERE channel = ?");
    sql::bind(q, 1, channel_);
    q.exec();
    return;
  }
  SQLite::Statement q(db,
                      "INSERT INTO auth_throttle (channel, failures, blocked_until_ms) VALUES (?, ?, ?) "
                      "ON CONFLICT (channel) DO UPDATE SET failures = excluded.failures, "
                      "blocked_until_ms = excluded.blocked_until_ms");
  sql::bind(q, 1, channel_);
  q.bind(2, static_cast<int64_t>(count.failures));
  q.bind(3, static_cast<int64_t>(count.blockedUntilMs));
  q.exec();
}

void PinThrottle::holdUntilWritten(const QString& key, Count count) {
  hold(key, count);
  store_.retryUntilWritten(
      key, [this_ = *this, count](SQLite::Database& db) { this_.writeCount(db, count); },
      [key, count] { releaseIf(key, count); });
}

PinThrottle::Count PinThrottle::afterFailure(Count count, qint64 nowMs) const {
  ++count.failures;
  const qint64 over = count.failures - rule_.freeAttempts;  // 0 for the first wrong attempt that waits
  if (over < 0) return count;
  qint64 wait = rule_.firstWaitSeconds;
  for (qint64 i = 0; i < over && wait < rule_.maxWaitSeconds; ++i) wait *= 2;
  wait = std::min<qint64>(wait, rule_.maxWaitSeconds);
  count.blockedUntilMs = nowMs + wait * 1000;
  count.wait = quint32(wait);
  return count;
}

quint32 PinThrottle::waitSeconds(qint64 nowMs) const {
  const std::optional<Count> held = heldFor(heldKey());
  const qint64 blockedUntilMs = held ? held->blockedUntilMs : storedCount(store_.db()).blockedUntilMs;
  if (blockedUntilMs <= nowMs) return 0;
  return quint32((blockedUntilMs - nowMs + 999) / 1000);
}

quint32 PinThrottle::recordFailure(qint64 nowMs) {
  const QString key = heldKey();
  const std::optional<Count> held = heldFor(key);
  try {
    const Count count = store_.write({}, [&](SQLite::Database& db) {
      const Count now = afterFailure(held ? *held : storedCount(db), nowMs);
      writeCount(db, now);
      return now;
    });
    if (held) {
      release(key);
      store_.dropRetry(key);
    }
    return count.wait;
  } catch (const kavro::KavroError& e) {
    const Count count = afterFailure(held ? *held : storedCount(store_.db()), nowMs);
    holdUntilWritten(key, count);
    qWarning("simcore: a wrong %s is counted in memory until it can be written: %s", qPrintable(channel_),
             qPrintable(e.toString()));
    return count.wait;
  }
}

void PinThrottle::recordSuccess() {
  const QString key = heldKey();
  const std::optional<Count> held = heldFor(key);
  try {
    store_.write({}, [&](SQLite::Database& db) { writeCount(db, Count{}); });
    if (held) {
      release(key);
      store_.dropRetry(key);
    }
  } catch (const kavro::KavroError& e) {
    // A right secret signs in whatever the disk; its cleared count waits here to be written.
    holdUntilWritten(key, Count{});
    qWarning("simcore: a cleared %s count is kept in memory until it can be written: %s", qPrintable(channel_),
             qPrintable(e.toString()));
  }
}

}  // namespace simcore
