#include "simcore/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include "core_bridge/generated/api/error.h"
#include "migrations.h"
#include "owner_only.h"
#include "simcore/sim_clock.h"

namespace simcore {

using kavro::KavroError;

struct Store::ReadSide {
  std::unique_ptr<SQLite::Database> own;  // a file's read-only connection; none for ":memory:"
  std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> prepared;  // before `own` goes
  // One reader at a time. Third of simcore's locks (see runtime.h): after the write lock (which a read
  // of ":memory:" takes first), before the device side's.
  std::mutex lock;
};

namespace {

thread_local Store::Reading* currentReading = nullptr;

const QString kMemory = QStringLiteral(":memory:");

[[noreturn]] void refuse(const QString& path, const QString& why) {
  throw KavroError::internal(QStringLiteral("the database at %1 %2; it was left as it is").arg(path, why));
}

// Whether this process may write `path`, by its effective rights (as SQLite will try it). Only a
// refusal counts: a path that does not exist yet is for SQLite to report.
bool refusesWrites(const QString& path) {
  if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0) return false;
  return errno == EACCES || errno == EROFS || errno == EPERM;
}

// Where a failure of SQLite comes from: the place the database is kept (no room left on the disk or in
// the user's share of it; no right to write there) or not.
enum class Place { fine, full, readOnly };

// Less room than this left to the application counts as none: a log and its shared memory need more.
constexpr qint64 kLeastRoom = 1024 * 1024;

Place placeOf(const SQLite::Exception& e, sqlite3* handle, const QString& folder) {
  const int code = e.getErrorCode() & 0xFF;
  if (code == SQLITE_FULL) return Place::full;
  if (code == SQLITE_READONLY) return Place::readOnly;
  if (code != SQLITE_IOERR && code != SQLITE_CANTOPEN) return Place::fine;
  // An I/O error says nothing of its cause (a log's shared memory that could not grow is one): the
  // system's own error says it, else the place itself.
  switch (handle != nullptr ? sqlite3_system_errno(handle) : 0) {
    case ENOSPC:
    case EDQUOT:
      return Place::full;
    case EROFS:
    case EACCES:
    case EPERM:
      return Place::readOnly;
    default:
      break;
  }
  struct statvfs room {};
  if (folder.isEmpty() || ::statvfs(QFile::encodeName(folder).constData(), &room) != 0) return Place::fine;
  if ((room.f_flag & ST_RDONLY) != 0) return Place::readOnly;
  const bool noInodes = room.f_files > 0 && room.f_favail == 0;
  if (noInodes || qint64(room.f_bavail) * qint64(room.f_frsize) < kLeastRoom) return Place::full;
  return Place::fine;
}

QString folderOf(const QString& path) {
  return path == kMemory ? QString() : QFileInfo(path).absolutePath();
}

// The opening's failure as a write in service says it when it is the place's (a full disk, a read-only
// place), never as the file's damage; the log keeps the details. Nothing of the file was changed.
void refuseForPlace(const SQLite::Exception& e, sqlite3* handle, const QString& path) {
  const Place place = placeOf(e, handle, folderOf(path));
  if (place == Place::fine) return;
  qWarning("simcore: the database at %s could not be opened: %s", qPrintable(path), e.what());
  throw KavroError::internal(QString::fromLatin1(place == Place::full ? Store::kDiskFull : Store::kReadOnly));
}

[[noreturn]] void refuseReadOnly(const QString& path, const QString& why) {
  qWarning("simcore: the database at %s %s", qPrintable(path), qPrintable(why));
  throw KavroError::internal(QString::fromLatin1(Store::kReadOnly));
}

int userVersion(SQLite::Database& db) {
  return db.execAndGet("PRAGMA user_version").getInt();
}

// Everything that may refuse the file runs before anything is written to it.
void checkBeforeUse(SQLite::Database& db, const QString& path, bool existed) {
  int version = 0;
  try {
    version = userVersion(db);
  } catch (const SQLite::Exception& e) {
    refuseForPlace(e, db.getHandle(), path);
    refuse(path, QStringLiteral("is not a database or is damaged (%1)").arg(QString::fromUtf8(e.what())));
  }
  if (version > Store::currentVersion())
    refuse(path,
           QStringLiteral("was written by a newer version of the core (schema %1, this core knows up to %2)")
               .arg(version)
               .arg(Store::currentVersion()));
  if (!existed) return;
  try {
    const std::string check = db.execAndGet("PRAGMA quick_check(1)").getString();
    if (check != "ok") refuse(path, QStringLiteral("is damaged (%1)").arg(QString::fromStdString(check)));
    if (version == 0 && db.execAndGet("SELECT count(*) FROM sqlite_master").getInt() > 0)
      refuse(path, QStringLiteral("holds tables that are not the core's"));
  } catch (const SQLite::Exception& e) {
    refuseForPlace(e, db.getHandle(), path);
    refuse(path, QStringLiteral("is damaged (%1)").arg(QString::fromUtf8(e.what())));
  }
}

// "SAVEPOINT w1", "RELEASE w1", ...: built by appending (GCC 12 warns on a literal + a temporary here).
std::string savepoint(const char* verb, int depth) {
  std::string statement(verb);
  statement += " w";
  statement += std::to_string(depth);
  return statement;
}

// Empties the -wal file into the database, so that pages a write replaced are in neither file.
void truncateLog(SQLite::Database& db) {
  SQLite::Statement q(db, "PRAGMA wal_checkpoint(TRUNCATE)");
  if (q.executeStep() && q.getColumn(0).getInt() != 0)
    qWarning("simcore: the log of %s could not be emptied while it is being read", db.getFilename().c_str());
}

// Every step the database is behind, in one transaction: a new database is made with one commit (one
// sync instead of one per step), and an upgrade lands whole or not at all. True when it ran.
bool migrate(SQLite::Database& db, int target) {
  const int from = userVersion(db);
  if (from >= target) return false;
  SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
  for (const Migration& m : migrations()) {
    if (m.version <= from || m.version > target) continue;
    db.exec(m.sql);
    if (m.seed) m.seed(db);
    db.exec("PRAGMA user_version = " + std::to_string(m.version));
  }
  tx.commit();
  return true;
}

// What the branch keeps beside its database (the -wal and -shm files, the media folder and its
// pictures), narrowed to the owner: a database an older build made may have left them readable.
void narrowSideFiles(const QString& path) {
  ownerOnly::narrow(path + QStringLiteral("-wal"));
  ownerOnly::narrow(path + QStringLiteral("-shm"));
  const QDir media(QFileInfo(path).dir().filePath(QStringLiteral("media")));
  if (!media.exists()) return;
  ownerOnly::narrow(media.path());
  for (const QString& name : media.entryList(QDir::Files | QDir::Hidden | QDir::System))
    ownerOnly::narrow(media.filePath(name));
}

}  // namespace

int Store::currentVersion() {
  return migrations().back().version;
}

std::unique_ptr<Store> Store::open(const QString& path, int version) {
  if (path.trimmed().isEmpty()) throw KavroError::internal(QStringLiteral("no database path"));
  const bool memory = path == kMemory;
  const bool existed = !memory && QFileInfo(path).size() > 0;
  if (!memory) {
    // The journal and the database both need writing: say so here, before SQLite reports a read-only
    // folder as a damaged file, or a read-only file only once the first write fails.
    const QString folder = QFileInfo(path).absolutePath();
    if (refusesWrites(folder))
      refuseReadOnly(path, QStringLiteral("is in the folder %1, which is read-only for the application").arg(folder));
    if (QFileInfo::exists(path) && refusesWrites(path))
      refuseReadOnly(path, QStringLiteral("is read-only for the application"));
    // The branch's data is the owner's alone, whatever the umask: the database is made 0600 before
    // SQLite opens it (SQLite gives its -wal and -shm the database's mode), or narrowed if it is there.
    if (!ownerOnly::file(path)) qWarning("simcore: %s could not be kept to its owner", qPrintable(path));
  }
  std::unique_ptr<SQLite::Database> db;
  try {
    db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE |
                                                                    SQLite::OPEN_FULLMUTEX |
                                                                    SQLite::OPEN_NOFOLLOW);
  } catch (const SQLite::Exception& e) {
    refuseForPlace(e, nullptr, path);
    throw KavroError::internal(
        QStringLiteral("could not open the database at %1: %2").arg(path, QString::fromUtf8(e.what())));
  }
  checkBeforeUse(*db, path, existed);
  try {
    db->setBusyTimeout(5000);
    // WAL keeps readers and the writer apart; FULL makes a commit survive a power cut, not only a crash.
    if (!memory) db->exec("PRAGMA journal_mode = WAL");
    db->exec("PRAGMA synchronous = FULL");
    db->exec("PRAGMA foreign_keys = ON");
    // What a write frees (a verifier made again, a deleted row) is zeroed, not left in free space.
    db->exec("PRAGMA secure_delete = ON");
    // An upgrade may replace older verifiers: the pages that held them leave the log too.
    if (migrate(*db, version) && !memory) truncateLog(*db);
  } catch (const SQLite::Exception& e) {
    refuseForPlace(e, db->getHandle(), path);
    throw KavroError::internal(
        QStringLiteral("could not prepare the database at %1: %2").arg(path, QString::fromUtf8(e.what())));
  }
  if (!memory) narrowSideFiles(path);
  auto read = std::make_unique<ReadSide>();
  if (!memory) try {
      read->own = std::make_unique<SQLite::Database>(
          path.toStdString(), SQLite::OPEN_READONLY | SQLite::OPEN_FULLMUTEX | SQLite::OPEN_NOFOLLOW);
      read->own->setBusyTimeout(5000);
      // Its schema is read here, with the opening, rather than by the first read (on a set-up device the
      // UI thread's, while it builds the first screen).
      read->own->exec("SELECT 1 FROM sqlite_schema LIMIT 0");
    } catch (const SQLite::Exception& e) {
      refuseForPlace(e, read->own ? read->own->getHandle() : nullptr, path);
      throw KavroError::internal(QStringLiteral("could not open the database at %1 for reading: %2")
                                     .arg(path, QString::fromUtf8(e.what())));
    }
  auto store = std::unique_ptr<Store>(new Store(path, std::move(db)));
  store->read_ = std::move(read);
  return store;
}

void Store::renewCopy(const QString& path) {
  SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_NOFOLLOW);
  SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
  seed::deviceIdentity(db);
  seed::placeDemoFloor(db, SimClock::now());
  tx.commit();
}

Store::Store(QString path, std::unique_ptr<SQLite::Database> db)
    : path_(std::move(path)), db_(std::move(db)) {}

Store::~Store() {
  // Closing is the last chance to keep what waited for room.
  try {
    if (!writeRetries()) qWarning("simcore: %zu writes waiting for room were not kept", retries_.size());
  } catch (const std::exception& e) {
    qWarning("simcore: writes waiting for room were not kept: %s", e.what());
  }
  read_.reset();
  prepared_.clear();  // statements are finalised before their connection closes
}

Store::Reading::Reading() : previous_(std::exchange(currentReading, this)) {}

Store::Reading::~Reading() {
  for (const Entered& entered : entered_)
    if (entered.began) entered.store->endRead();
  currentReading = previous_;
}

SQLite::Database& Store::readConnection() {
  return read_->own ? *read_->own : *db_;
}

Store::ReadSide& Store::enterReadSide(Reading& reading) {
  for (const Reading::Entered& entered : reading.entered_)
    if (entered.store == this) return *read_;
  Reading::Entered entered{this, {}, {}, false};
  // Without a connection of its own the read shares the writer's, so it waits for no write to be open.
  if (!read_->own) entered.writer = std::unique_lock(writeLock_);
  entered.reader = std::unique_lock(read_->lock);
  // A deferred transaction: the snapshot is taken at the first statement and kept to the last. Inside
  // this thread's own write (":memory:") the read already sees one.
  if (read_->own || !inWrite()) {
    try {
      readConnection().exec("BEGIN");
    } catch (const SQLite::Exception& e) {
      throw KavroError::internal(QStringLiteral("database: %1").arg(QString::fromUtf8(e.what())));
    }
    entered.began = true;
  }
  reading.entered_.push_back(std::move(entered));
  return *read_;
}

void Store::endRead() noexcept {
  // A kept statement left unfinished would hold the snapshot past the read.
  for (auto& kept : read_->prepared) kept.second->tryReset();
  try {
    readConnection().exec("COMMIT");
  } catch (const SQLite::Exception& e) {
    qWarning("simcore: a read did not end cleanly: %s", e.what());
    try {
      readConnection().exec("ROLLBACK");
    } catch (const SQLite::Exception&) {
      // nothing left open
    }
  }
}

bool Store::reading() {
  return currentReading != nullptr;
}

void Store::refuseWhileReading() {
  if (currentReading == nullptr) return;
  qCritical("simcore: a read tried to write");
  throw KavroError::internal(QStringLiteral("a read tried to write"));
}

SQLite::Database& Store::db() {
  if (currentReading == nullptr) return *db_;
  enterReadSide(*currentReading);
  return readConnection();
}

namespace {

SQLite::Statement& keptStatement(std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>>& kept,
                                 SQLite::Database& db, const char* sql) {
  std::unique_ptr<SQLite::Statement>& slot = kept[sql];
  if (!slot) {
    slot = std::make_unique<SQLite::Statement>(db, sql);
  } else {
    slot->reset();
    slot->clearBindings();
  }
  return *slot;
}

}  // namespace

SQLite::Statement& Store::prepared(const char* sql) {
  if (currentReading == nullptr) return keptStatement(prepared_, *db_, sql);
  return keptStatement(enterReadSide(*currentReading).prepared, readConnection(), sql);
}

int Store::version() const {
  return userVersion(*db_);
}

void Store::requireWrite(const char* what) const {
  if (inWrite()) return;
  qCritical("simcore: %s ran outside a write", what);
  throw KavroError::internal(QStringLiteral("%1 ran outside a write").arg(QLatin1String(what)));
}

void Store::clearLog() {
  std::lock_guard guard(writeLock_);
  if (path_ == kMemory) return;
  if (depth_ > 0) {
    clearLogAfterCommit_ = true;
    return;
  }
  // A reader still on the log holds the emptying up: wait for it a little, not as long as for a write.
  try {
    db_->setBusyTimeout(1000);
    truncateLog(*db_);
  } catch (const SQLite::Exception& e) {
    qWarning("simcore: the log of %s could not be emptied: %s", qPrintable(path_), e.what());
  }
  db_->setBusyTimeout(5000);
}

void Store::reportCommitsTo(CommitListener listener) {
  std::lock_guard guard(writeLock_);
  listener_ = std::move(listener);
}

void Store::markChanged(const QString& table) {
  std::lock_guard guard(writeLock_);
  if (depth_ > 0 && !pending_.contains(table)) pending_ << table;
}

void Store::begin(const QStringList& tables) {
  try {
    // An inner write is a savepoint: if it fails and its caller carries on, only its part is undone.
    db_->exec(depth_ == 0 ? std::string("BEGIN IMMEDIATE") : savepoint("SAVEPOINT", depth_));
  } catch (const SQLite::Exception& e) {
    databaseFailure(e);
  }
  if (depth_ == 0) {
    pending_.clear();
    writer_.store(std::this_thread::get_id(), std::memory_order_release);
  }
  ++depth_;
  for (const QString& t : tables)
    if (!pending_.contains(t)) pending_ << t;
}

void Store::end() {
  try {
    db_->exec(depth_ == 1 ? std::string("COMMIT") : savepoint("RELEASE", depth_ - 1));
  } catch (const SQLite::Exception& e) {
    databaseFailure(e);
  }
  if (--depth_ > 0) return;
  writer_.store(std::thread::id(), std::memory_order_release);
  if (std::exchange(clearLogAfterCommit_, false)) clearLog();
  const QStringList changed = std::exchange(pending_, {});
  if (!changed.isEmpty() && listener_) listener_(changed);
  // A commit went through, so there may be room again for what waited.
  if (!retries_.empty()) writeRetries();
}

void Store::retryUntilWritten(const QString& key, Retry write, std::function<void()> written) {
  std::lock_guard guard(writeLock_);
  dropRetry(key);
  retries_.push_back({key, std::move(write), std::move(written)});
}

void Store::dropRetry(const QString& key) {
  std::lock_guard guard(writeLock_);
  std::erase_if(retries_, [&key](const Waiting& w) { return w.key == key; });
}

bool Store::writeRetries() {
  std::lock_guard guard(writeLock_);
  // Not inside another write (it would join that transaction), and not from a retry's own commit.
  if (retrying_ || depth_ > 0 || Store::reading()) return retries_.empty();
  retrying_ = true;
  while (!retries_.empty()) {
    const Waiting next = retries_.front();
    try {
      write({}, next.write);
    } catch (const std::exception& e) {
      // Still no room: it waits for the next commit.
      qWarning("simcore: a write waiting for room still could not be made: %s", e.what());
      break;
    }
    std::erase_if(retries_, [&next](const Waiting& w) { return w.key == next.key; });
    if (next.written) next.written();
  }
  retrying_ = false;
  return retries_.empty();
}

void Store::databaseFailure(const SQLite::Exception& e) const {
  // A full disk (or a read-only place) is said in the words the front-end has a sentence for, whatever
  // SQLite's wording of the moment (its extended codes, a full journal, a log that could not grow);
  // nothing of the write was kept.
  switch (placeOf(e, db_->getHandle(), folderOf(path_))) {
    case Place::full:
      throw KavroError::internal(QString::fromLatin1(kDiskFull));
    case Place::readOnly:
      throw KavroError::internal(QString::fromLatin1(kReadOnly));
    case Place::fine:
      break;
  }
  throw KavroError::internal(QStringLiteral("database: %1").arg(QString::fromUtf8(e.what())));
}

void Store::fail() {
  --depth_;
  try {
    if (depth_ == 0) {
      writer_.store(std::thread::id(), std::memory_order_release);
      pending_.clear();
      clearLogAfterCommit_ = false;
      db_->exec("ROLLBACK");
    } else {
      db_->exec(savepoint("ROLLBACK TO", depth_));
      db_->exec(savepoint("RELEASE", depth_));
    }
  } catch (const SQLite::Exception&) {
    // nothing left to roll back: SQLite ended the transaction itself
  }
}

namespace sql {

std::string text(const QString& value) {
  return value.toStdString();
}

QString text(const SQLite::Column& column) {
  return QString::fromUtf8(column.getText());
}

std::optional<QString> optText(const SQLite::Column& column) {
  if (column.isNull()) return std::nullopt;
  return text(column);
}

void bind(SQLite::Statement& q, int index, const QString& value) {
  q.bind(index, value.toStdString());
}

void bind(SQLite::Statement& q, int index, const std::optional<QString>& value) {
  if (value)
    q.bind(index, value->toStdString());
  else
    q.bind(index);
}

}  // namespace sql

}  // namespace simcore
