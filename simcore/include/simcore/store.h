#pragma once
// simcore's branch database: one SQLite file at the configured path, brought to the current schema by
// versioned migrations (PRAGMA user_version) and filled from the demo data when new.
//
// An area of the core (device, outbox, cart, till, ...) is a class over the store:
//
//   class TillArea {
//    public:
//     explicit TillArea(Store& store) : store_(store) {}
//     qint64 cashSales(const QString& tillId) const {           // a read: plain statements
//       SQLite::Statement q(store_.db(), "SELECT ... WHERE till_id = ?");
//       q.bind(1, tillId.toStdString());
//       ...
//     }
//     void addMovement(...) {                                    // a write: one transaction
//       store_.write({QStringLiteral("till")}, [&](SQLite::Database& db) { ... });
//     }
//    private:
//     Store& store_;
//   };
//
// A write runs in one transaction (BEGIN IMMEDIATE ... COMMIT). Writes nest: an inner write joins the
// outer one, so one operation is one transaction however many areas it touches. Once the outermost
// write has committed, the store tells the listener it was given (reportCommitsTo: the site passes
// them on to the table watchers) the names of the areas it changed. A write that throws rolls
// everything back and announces nothing.
//
// Values go into statements only as bound parameters. Money is an integer count of minor units.
// The connection is used by one handler at a time (the runtime's lock), on simcore's worker thread
// for every asynchronous operation. A synchronous read answers beside them (Store::Reading): from a
// read-only connection of its own, which sees the last commit and never waits for a running write,
// and sees one commit from its first statement to its last.

#include <QSet>
#include <QString>
#include <QStringList>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "simcore/export.h"

namespace simcore {

class SIMCORE_EXPORT Store {
 public:
  // What a write, or the opening, refused for a full disk says (the front-end has a sentence for it).
  static constexpr char kDiskFull[] = "database: database or disk is full";
  // The same for a place the application may not write (a read-only folder, file or file system).
  static constexpr char kReadOnly[] = "database: the storage is read-only";

  // The schema version this build writes; a file with a higher one is refused.
  static int currentVersion();

  // Opens (or creates) the database at `path`, or an in-memory one for ":memory:", and brings it to
  // `version` (the current one unless a test asks for an older one). A file that is not a database
  // of ours, is damaged, or comes from a newer version is refused with KavroError.internal and left
  // exactly as it was. A full disk or a place the application may not write is never taken for damage:
  // it is refused with kDiskFull or kReadOnly, as a write in service is (the details go to the log).
  static std::unique_ptr<Store> open(const QString& path, int version = currentVersion());
  // A copy of a new database made earlier (the tests make one per process and copy it) given what a
  // new database gets at its making: a device identity of its own and the demo floor around now.
  static void renewCopy(const QString& path);

  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  const QString& path() const { return path_; }
  int version() const;

  // Hears the names of the areas each write changed, once it has committed, on the writer's thread
  // with the write lock held (so it takes only leaf locks); replaces an earlier listener, none stops
  // the reports. A store nobody listens to announces nothing.
  using CommitListener = std::function<void(const QStringList& areas)>;
  void reportCommitsTo(CommitListener listener);

  // A write the store had no room for (a full disk, a read-only place) whose loss would change what a
  // later answer is: kept and tried again after every later commit, at writeRetries and when the store
  // closes, until it goes through; then `written` runs. A retry replaces an earlier one of its key.
  using Retry = std::function<void(SQLite::Database&)>;
  void retryUntilWritten(const QString& key, Retry write, std::function<void()> written = {});
  // Forgets the retry of `key`: what it would write went through another way.
  void dropRetry(const QString& key);
  // Tries every waiting retry now, in the order they came; true when none is left waiting.
  bool writeRetries();

  // For reads, and for statements inside a write; under a Reading, the read side's connection.
  SQLite::Database& db();
  // A statement compiled once and kept, reset with no bindings: for the reads and writes that run
  // on every call. Use it up (or reset it) before running anything that may need the same statement
  // again, and reset it once read: an unfinished statement keeps its read snapshot.
  SQLite::Statement& prepared(const char* sql);

  // Whether a Reading lives on this thread: the caller answers a read and may not write.
  static bool reading();

  // While one lives on a thread, the stores it reads answer from their read side, one reader at a
  // time per store, and a write refuses with KavroError.internal. A file's read side is a read-only
  // connection (WAL): it sees the last commit and never waits for a running write. ":memory:" has
  // no second connection: there a read waits until no write is open. Either way everything read
  // under one Reading comes from one snapshot: the read side holds a read transaction from the
  // first statement until the Reading ends, so a commit landing meanwhile shows in none of it.
  class SIMCORE_EXPORT Reading {
   public:
    Reading();
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

   private:
    friend class Store;
    struct Entered {
      Store* store;
      std::unique_lock<std::recursive_mutex> writer;  // ":memory:" only: no write opens meanwhile
      std::unique_lock<std::mutex> reader;
      bool began;  // opened the read transaction (not inside this thread's own write)
    };
    Reading* previous_;
    std::vector<Entered> entered_;
  };

  // Runs `body(db)` as one transaction (or inside the one already open) and, after the outermost
  // commit, tells the listener `tables` plus whatever markChanged added. A database failure comes
  // out as KavroError.internal; any other exception passes through; either way nothing is kept.
  template <typename F>
  decltype(auto) write(const QStringList& tables, F&& body) {
    refuseWhileReading();
    std::lock_guard guard(writeLock_);
    begin(tables);
    try {
      if constexpr (std::is_void_v<std::invoke_result_t<F, SQLite::Database&>>) {
        body(*db_);
        end();
      } else {
        decltype(auto) result = body(*db_);
        end();
        return result;
      }
    } catch (const SQLite::Exception& e) {
      fail();
      databaseFailure(e);
    } catch (...) {
      fail();
      throw;
    }
  }
  // Adds an area's name to what the current write announces (no-op outside a write).
  void markChanged(const QString& table);
  // Whether this thread has a write open; another thread's write does not count.
  bool inWrite() const { return writer_.load(std::memory_order_acquire) == std::this_thread::get_id(); }
  // Empties the log (the -wal file) into the database: what a write replaced (an older verifier) is
  // then in neither file, since freed space is zeroed (secure_delete). Inside a write it happens
  // after the outermost commit.
  void clearLog();
  // For a helper that writes only as part of its caller's transaction: outside one (of this thread)
  // it logs and refuses with KavroError.internal naming `what`, so nothing is written outside a
  // transaction.
  void requireWrite(const char* what) const;

 private:
  Store(QString path, std::unique_ptr<SQLite::Database> db);
  void begin(const QStringList& tables);
  void end();
  void fail();
  // A statement that failed inside a write (a constraint, a full disk, a read-only file), as
  // KavroError.internal: "database: " and SQLite's message, or kDiskFull for a full disk and kReadOnly
  // for a place the application may not write.
  [[noreturn]] void databaseFailure(const SQLite::Exception& e) const;
  static void refuseWhileReading();
  // The read side entered for this thread's Reading (locked on first use): its connection, its statements.
  struct ReadSide;
  ReadSide& enterReadSide(Reading& reading);
  SQLite::Database& readConnection();
  // Ends the read transaction a Reading opened.
  void endRead() noexcept;

  QString path_;
  std::unique_ptr<SQLite::Database> db_;
  std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> prepared_;  // before db_ goes
  std::unique_ptr<ReadSide> read_;  // before db_ goes
  // The write lock: held for a write's transaction. Second of simcore's locks (see runtime.h): taken
  // under the runtime's handler lock, and before the read side's and the device side's.
  std::recursive_mutex writeLock_;
  int depth_ = 0;  // under writeLock_
  // The thread whose write is open (none between writes): read by inWrite on any thread.
  std::atomic<std::thread::id> writer_;
  QStringList pending_;
  bool clearLogAfterCommit_ = false;  // under writeLock_
  CommitListener listener_;  // under writeLock_
  struct Waiting {
    QString key;
    Retry write;
    std::function<void()> written;
  };
  std::vector<Waiting> retries_;  // under writeLock_
  bool retrying_ = false;         // under writeLock_
};

// Text helpers for statements: bound values and read columns as QString, and optional ones as NULL.
namespace sql {
SIMCORE_EXPORT std::string text(const QString& value);
SIMCORE_EXPORT QString text(const SQLite::Column& column);
SIMCORE_EXPORT std::optional<QString> optText(const SQLite::Column& column);
// A record's typed identity (a table's, a ticket's) from its stored text.
template <typename Id>
std::optional<Id> optId(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  return Id(*text);
}
template <typename Id>
std::optional<Id> optId(const SQLite::Column& column) {
  return optId<Id>(optText(column));
}
template <typename T>
std::optional<T> opt(const SQLite::Column& column) {
  if (column.isNull()) return std::nullopt;
  return static_cast<T>(column.getInt64());
}
SIMCORE_EXPORT void bind(SQLite::Statement& q, int index, const QString& value);
SIMCORE_EXPORT void bind(SQLite::Statement& q, int index, const std::optional<QString>& value);
template <typename T>
void bind(SQLite::Statement& q, int index, const std::optional<T>& value) {
  if (value)
    q.bind(index, static_cast<int64_t>(*value));
  else
    q.bind(index);
}
}  // namespace sql

}  // namespace simcore
