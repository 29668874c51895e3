#include "simcore/pin_throttle.h"

#include <algorithm>

#include "simcore/store.h"

namespace simcore {

quint32 PinThrottle::waitSeconds(qint64 nowMs) const {
  SQLite::Statement q(store_.db(), "SELECT blocked_until_ms FROM auth_throttle WHERE channel = ?");
  sql::bind(q, 1, channel_);
  const qint64 blockedUntilMs = q.executeStep() ? q.getColumn(0).getInt64() : 0;
  if (blockedUntilMs <= nowMs) return 0;
  return quint32((blockedUntilMs - nowMs + 999) / 1000);
}

quint32 PinThrottle::recordFailure(qint64 nowMs) {
  return store_.write({}, [&](SQLite::Database& db) {
    SQLite::Statement count(db,
                            "INSERT INTO auth_throttle (channel, failures) VALUES (?, 1) "
                            "ON CONFLICT (channel) DO UPDATE SET failures = failures + 1 RETURNING failures");
    sql::bind(count, 1, channel_);
    count.executeStep();
    const qint64 failures = count.getColumn(0).getInt64();
    count.reset();
    const qint64 over = failures - rule_.freeAttempts;  // 0 for the first wrong attempt that waits
    if (over < 0) return quint32(0);
    qint64 wait = rule_.firstWaitSeconds;
    for (qint64 i = 0; i < over && wait < rule_.maxWaitSeconds; ++i) wait *= 2;
    wait = std::min<qint64>(wait, rule_.maxWaitSeconds);
    SQLite::Statement block(db, "UPDATE auth_throttle SET blocked_until_ms = ? WHERE channel = ?");
    block.bind(1, static_cast<int64_t>(nowMs + wait * 1000));
    sql::bind(block, 2, channel_);
    block.exec();
    return quint32(wait);
  });
}

void PinThrottle::recordSuccess() {
  store_.write({}, [&](SQLite::Database& db) {
    SQLite::Statement q(db, "DELETE FROM auth_throttle WHERE channel = ?");
    sql::bind(q, 1, channel_);
    q.exec();
  });
}

}  // namespace simcore
