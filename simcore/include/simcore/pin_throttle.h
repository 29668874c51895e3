#pragma once
// Wrong secrets in a row on one sign-in channel ("pin", "email"): the `freeAttempts`-th wrong one
// starts a wait, and each further one a wait twice as long, up to the longest. A right one clears
// the count. Kept in the store, so a restart or a second core instance gives no fresh guesses; while
// the store cannot write (a full disk), kept in memory and written once it can (after the next commit
// of any write, at the next attempt, or as the store closes), so the count and the answer are the same
// whatever the disk.

#include <QString>
#include <QtGlobal>

#include "simcore/demo_data.h"
#include "simcore/export.h"

namespace SQLite {
class Database;
}

namespace simcore {

class Store;

class SIMCORE_EXPORT PinThrottle {
 public:
  PinThrottle(Store& store, QString channel, ThrottleRule rule)
      : store_(store), channel_(std::move(channel)), rule_(rule) {}

  // Whole seconds before another attempt may be made (rounded up), 0 when it may be made now.
  quint32 waitSeconds(qint64 nowMs) const;
  // Counts a wrong secret; returns the wait it starts (0 while attempts are still free).
  quint32 recordFailure(qint64 nowMs);
  void recordSuccess();

  // A channel's wrong attempts in a row, the time until which it waits, and the wait the last one started.
  struct Count {
    qint64 failures = 0;
    qint64 blockedUntilMs = 0;
    quint32 wait = 0;
    bool operator==(const Count&) const = default;
  };

 private:
  // Keeps `count` in memory and has the store write it as soon as it can.
  void holdUntilWritten(const QString& key, Count count);
  void writeCount(SQLite::Database& db, Count count) const;
  QString heldKey() const;
  Count storedCount(SQLite::Database& db) const;
  Count afterFailure(Count count, qint64 nowMs) const;

  Store& store_;
  QString channel_;
  ThrottleRule rule_;
};

}  // namespace simcore
