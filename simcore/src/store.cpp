#include "simcore/store.h"

#include <QFileInfo>

#include <SQLiteCpp/Transaction.h>

#include "core_bridge/generated/api/error.h"
#include "migrations.h"
#include "simcore/feeds.h"

namespace simcore {

using kavro::KavroError;

namespace {

const QString kMemory = QStringLiteral(":memory:");

[[noreturn]] void refuse(const QString& path, const QString& why) {
  throw KavroError::internal(QStringLiteral("the database at %1 %2; it was left as it is").arg(path, why));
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
    refuse(path, QStringLiteral("is damaged (%1)").arg(QString::fromUtf8(e.what())));
  }
}

void migrate(SQLite::Database& db, int target) {
  for (const Migration& m : migrations()) {
    if (m.version <= userVersion(db) || m.version > target) continue;
    SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
    db.exec(m.sql);
    if (m.seed) m.seed(db);
    db.exec("PRAGMA user_version = " + std::to_string(m.version));
    tx.commit();
  }
}

}  // namespace

int Store::currentVersion() {
  return migrations().back().version;
}

std::unique_ptr<Store> Store::open(const QString& path, int version) {
  if (path.trimmed().isEmpty()) throw KavroError::internal(QStringLiteral("no database path"));
  const bool memory = path == kMemory;
  const bool existed = !memory && QFileInfo(path).size() > 0;
  std::unique_ptr<SQLite::Database> db;
  try {
    db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE |
                                                                    SQLite::OPEN_FULLMUTEX |
                                                                    SQLite::OPEN_NOFOLLOW);
  } catch (const SQLite::Exception& e) {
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
    migrate(*db, version);
  } catch (const SQLite::Exception& e) {
    throw KavroError::internal(
        QStringLiteral("could not prepare the database at %1: %2").arg(path, QString::fromUtf8(e.what())));
  }
  return std::unique_ptr<Store>(new Store(path, std::move(db)));
}

Store::Store(QString path, std::unique_ptr<SQLite::Database> db)
    : path_(std::move(path)), db_(std::move(db)) {}

Store::~Store() {
  prepared_.clear();  // statements are finalised before their connection closes
}

SQLite::Statement& Store::prepared(const char* sql) {
  std::unique_ptr<SQLite::Statement>& slot = prepared_[sql];
  if (!slot) {
    slot = std::make_unique<SQLite::Statement>(*db_, sql);
  } else {
    slot->reset();
    slot->clearBindings();
  }
  return *slot;
}

int Store::version() const {
  return userVersion(*db_);
}

void Store::requireWrite(const char* what) const {
  if (inWrite()) return;
  qCritical("simcore: %s ran outside a write", what);
  throw KavroError::internal(QStringLiteral("%1 ran outside a write").arg(QLatin1String(what)));
}

void Store::markChanged(const QString& table) {
  std::lock_guard guard(writeLock_);
  if (depth_ > 0 && !pending_.contains(table)) pending_ << table;
}

void Store::begin(const QStringList& tables) {
  try {
    // An inner write is a savepoint: if it fails and its caller carries on, only its part is undone.
    db_->exec(depth_ == 0 ? std::string("BEGIN IMMEDIATE") : "SAVEPOINT w" + std::to_string(depth_));
  } catch (const SQLite::Exception& e) {
    throw KavroError::internal(QStringLiteral("database: %1").arg(QString::fromUtf8(e.what())));
  }
  if (depth_ == 0) pending_.clear();
  ++depth_;
  for (const QString& t : tables)
    if (!pending_.contains(t)) pending_ << t;
}

void Store::end() {
  try {
    db_->exec(depth_ == 1 ? std::string("COMMIT") : "RELEASE w" + std::to_string(depth_ - 1));
  } catch (const SQLite::Exception& e) {
    throw KavroError::internal(QStringLiteral("database: %1").arg(QString::fromUtf8(e.what())));
  }
  if (--depth_ > 0) return;
  const QStringList changed = std::exchange(pending_, {});
  if (!changed.isEmpty()) Feeds::instance().tablesChanged(changed);
}

void Store::fail() {
  --depth_;
  try {
    if (depth_ == 0) {
      pending_.clear();
      db_->exec("ROLLBACK");
    } else {
      const std::string name = "w" + std::to_string(depth_);
      db_->exec("ROLLBACK TO " + name);
      db_->exec("RELEASE " + name);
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
