// simcore's store: what a restart keeps, a write killed half-way, files it must refuse and leave
// alone, migrations from every older version, and one transaction per write.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <SQLiteCpp/Statement.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <cstdio>

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core_bridge/core_handle.h"
#include "core_bridge/generated/api/all.h"
#include "harness/file_modes.h"
#include "simcore/device_sync.h"
#include "simcore/sim_clock.h"
#include "simcore/site.h"
#include "simcore/store.h"
#include "simcore/test_control.h"
#include "child_test.h"
#include "full_disk.h"
#include "last_sold.h"
#include "simcore_fixture.h"
#include "statement_hook.h"

namespace kavro {
namespace {

using simcore::Store;

qint64 count(Store& store, const char* table) {
  return store.db().execAndGet(std::string("SELECT count(*) FROM ") + table).getInt64();
}

// SQLite's plan for `query`, its steps in one line.
QString planOf(Store& store, const char* query) {
  SQLite::Statement plan(store.db(), std::string("EXPLAIN QUERY PLAN ") + query);
  QStringList steps;
  while (plan.executeStep()) steps << QString::fromUtf8(plan.getColumn(3).getText());
  return steps.join(QStringLiteral("; "));
}

QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

KavroError openFailure(const QString& path) {
  try {
    Store::open(path);
  } catch (const KavroError& error) {
    return error;
  }
  ADD_FAILURE() << "the database opened";
  return KavroError::offline(QString());
}

class SimcoreStore : public testing::Test {
 protected:
  void TearDown() override { simcore::TestControl::reset(); }
  QString path(const char* name = "kavro.db") const { return dir.filePath(QString::fromLatin1(name)); }
  QTemporaryDir dir;
};

TEST_F(SimcoreStore, ANewDatabaseIsTheCurrentSchemaFilledWithTheDemoBranch) {
  const std::unique_ptr<Store> store = Store::open(path());
  EXPECT_EQ(store->version(), Store::currentVersion());
  EXPECT_EQ(store->db().execAndGet("PRAGMA journal_mode").getString(), "wal");
  EXPECT_EQ(store->db().execAndGet("PRAGMA foreign_keys").getInt(), 1);
  EXPECT_EQ(count(*store, "staff"), 4);
  EXPECT_GT(count(*store, "items"), 10);
  EXPECT_GT(count(*store, "combo_choices"), 0);
  EXPECT_EQ(count(*store, "payment_methods"), 5);
  EXPECT_GT(count(*store, "floor_tables"), 0);
  EXPECT_GT(count(*store, "loyalty_members"), 0);
  SQLite::Statement orphans(store->db(), "PRAGMA foreign_key_check");
  EXPECT_FALSE(orphans.executeStep()) << "the demo data names a row that does not exist";
  EXPECT_EQ(
      store->db()
          .execAndGet("SELECT price_minor FROM item_sizes WHERE item_id = 'it-latte' AND label = 'Large'")
          .getInt64(),
      1900)
      << "money is kept in minor units";
}

// A helper that writes only inside its caller's transaction refuses to run outside one.
TEST_F(SimcoreStore, AWriteHelperOutsideAWriteIsRefused) {
  std::unique_ptr<Store> store = Store::open(path());
  try {
    store->requireWrite("a helper");
    ADD_FAILURE() << "ran outside a write";
  } catch (const KavroError& error) {
    EXPECT_EQ(error.tag(), KavroError::Tag::internal);
  }
  store->write({}, [&](SQLite::Database&) { EXPECT_NO_THROW(store->requireWrite("a helper")); });
}

TEST_F(SimcoreStore, ARestartKeepsWhatWasWritten) {
  {
    const std::unique_ptr<Store> store = Store::open(path());
    simcore::DeviceSync sync(*store);
    sync.device().setDeviceCode(QStringLiteral("T7"));
    sync.device().setPrinter(QStringLiteral("10.0.0.9"), quint16(9100), QStringLiteral("epson"));
    sync.device().activate(QStringLiteral("DEMO-5678"));
    sync.outbox().setOnline(false);
    sync.outbox().enqueue(QStringLiteral("create_order"), QStringLiteral("2026-12-14T09:00:00Z"));
    sync.logs().add(QStringLiteral("2026-12-14T09:00:01Z"), QStringLiteral("warning"),
                    QStringLiteral("paper low"));
  }
  const std::unique_ptr<Store> store = Store::open(path());
  simcore::DeviceSync sync(*store);
  const DeviceConfigView cfg = sync.device().config();
  EXPECT_EQ(sync.device().deviceCode(), QStringLiteral("T7"));
  EXPECT_EQ(cfg.printerHost(), QStringLiteral("10.0.0.9"));
  EXPECT_EQ(cfg.printerPort(), quint16(9100));
  EXPECT_EQ(cfg.branchId(), QStringLiteral("br-corniche"));
  ASSERT_EQ(sync.outbox().list().size(), 1);
  EXPECT_EQ(sync.outbox().list().first().kind(), QStringLiteral("create_order"));
  ASSERT_EQ(sync.logs().entries().size(), 1);
  EXPECT_EQ(sync.logs().entries().first().message(), QStringLiteral("paper low"));
  EXPECT_EQ(count(*store, "staff"), 4) << "an existing database is not seeded again";
}

// Through the real entry points: a new instance on the same database sees the device set-up and the
// PIN throttle of the one before.
// A read the UI thread makes while simcore's worker holds a write open (a checkout committing): it
// answers at once with what was last committed, and sees the write once it has committed.
struct ReadCase {
  const char* name;
  const char* change;  // made inside the held write; null: the read only has to answer
  QString (*read)(KavroBridge& core);
};

// A write held open on simcore's worker until released (at most ten seconds, should a read wait
// behind it and so never release it).
class HeldWrite {
 public:
  HeldWrite(Store& store, const char* change) {
    simcore::Runtime::instance().later([this, &store, change] {
      store.write({}, [&](SQLite::Database& db) {
        if (change != nullptr) db.exec(change);
        std::unique_lock lock(mutex_);
        started_ = true;
        wake_.notify_all();
        wake_.wait_for(lock, std::chrono::seconds(10), [&] { return released_; });
      });
      open_ = false;
    });
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return started_; });
  }
  bool open() const { return open_; }
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    wake_.notify_all();
    simcore::Runtime::instance().drain();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool started_ = false;
  bool released_ = false;
  std::atomic<bool> open_ = true;
};

class ReadBesideAWrite : public test::SimcoreFixture, public testing::WithParamInterface<ReadCase> {
 protected:
  void TearDown() override { simcore::TestControl::reset(); }
};

TEST_P(ReadBesideAWrite, AnswersTheLastCommitWithoutWaiting) {
  simcore::SimClock::useManual(QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC));
  const QString before = GetParam().read(*core);
  HeldWrite write(site->store(), GetParam().change);
  const QString during = GetParam().read(*core);
  EXPECT_TRUE(write.open()) << "the read waited for the write to end";
  EXPECT_EQ(during, before);
  write.release();
  if (GetParam().change != nullptr) {
    EXPECT_NE(GetParam().read(*core), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reads, ReadBesideAWrite,
    testing::Values(
        ReadCase{"DeviceConfig", "UPDATE device SET receipt_stub = 1 - receipt_stub",
                 [](KavroBridge& core) { return QString::number(core.deviceConfig().receiptStub()); }},
        ReadCase{"SyncStatus",
                 "INSERT INTO outbox (kind, state, queued_at) VALUES ('open_till', 'dead', '2026-12-15T09:00:00Z')",
                 [](KavroBridge& core) { return QString::number(core.syncStatus().failedCount()); }},
        ReadCase{"PinWait",
                 "INSERT OR REPLACE INTO auth_throttle (channel, failures, blocked_until_ms) "
                 "VALUES ('pin', 5, 1797325260000)",
                 [](KavroBridge& core) { return QString::number(core.pinWaitSeconds()); }},
        ReadCase{"Texts", nullptr,
                 [](KavroBridge& core) {
                   return core.tr(QStringLiteral("app.title")) + core.formatMoney(1250, QStringLiteral("AED"), false);
                 }},
        ReadCase{"Permission", nullptr,
                 [](KavroBridge& core) {
                   return QString::number(core.can(QStringLiteral("orders.create"))) +
                          QString::number(core.canAskManager(QStringLiteral("refunds.create")));
                 }}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// A device write that simcore's worker holds open (at its update of the device row) while the UI
// thread reads the device side: the read answers at once with the last commit, and sees the write
// once it has committed.
struct DeviceReadCase {
  const char* name;
  QString (*read)(KavroBridge& core);
};

class ReadBesideADeviceWrite : public test::SimcoreFixture,
                               public testing::WithParamInterface<DeviceReadCase> {
 protected:
  void SetUp() override {
    SimcoreFixture::SetUp();
    signIn("1111");
    settled(core->lanStart());  // so that the LAN reads have something to tell
  }
  void TearDown() override { simcore::TestControl::reset(); }
};

TEST_P(ReadBesideADeviceWrite, AnswersWithoutWaitingForIt) {
  const bool stub = core->deviceConfig().receiptStub();
  const QString before = GetParam().read(*core);
  test::Gate gate;
  {
    const test::StatementHook hold(site->store().db(), "UPDATE device SET receipt_stub", 1,
                                   [&] { gate.wait(); });
    QCoro::Task<void> write = core->setDeviceReceiptStub(!stub);
    ASSERT_TRUE(gate.reached()) << "the device write did not start";
    const QString during = GetParam().read(*core);
    EXPECT_FALSE(gate.gaveUp()) << "the read waited for the device write to end";
    EXPECT_EQ(during, before);
    gate.open();
    settled(write);
  }
  EXPECT_EQ(core->deviceConfig().receiptStub(), !stub);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, ReadBesideADeviceWrite,
    testing::Values(DeviceReadCase{"DeviceCode", [](KavroBridge& core) { return core.deviceCode(); }},
                    DeviceReadCase{"Readiness",
                                   [](KavroBridge& core) {
                                     const ReconfigureReadinessView r = core.reconfigureReadiness();
                                     return QStringLiteral("%1/%2").arg(r.ready()).arg(r.blockers().size());
                                   }},
                    DeviceReadCase{
                        "LanStatus",
                        [](KavroBridge& core) { return QString::number(core.lanStatus().active()); }},
                    DeviceReadCase{"LanAdvert",
                                   [](KavroBridge& core) {
                                     const std::optional<LanAdvertView> advert = core.lanAdvert();
                                     return advert ? advert->role() : QStringLiteral("none");
                                   }}),
    [](const testing::TestParamInfo<DeviceReadCase>& info) { return std::string(info.param.name); });

// Everything one Reading reads comes from one snapshot: a commit landing between two of its statements
// shows in neither, and in the next Reading.
TEST_F(SimcoreStore, AReadingSeesOneSnapshotAndTheNextOneSeesTheCommit) {
  const std::unique_ptr<Store> store = Store::open(path());
  SQLite::Database other(path().toStdString(), SQLite::OPEN_READWRITE);
  const auto code = [&] {
    return store->db().execAndGet("SELECT device_code FROM device WHERE id = 1").getString();
  };
  const std::string before = code();
  {
    const Store::Reading reading;
    EXPECT_EQ(code(), before);
    other.exec("UPDATE device SET device_code = 'T9' WHERE id = 1");
    EXPECT_EQ(code(), before) << "a commit showed half-way through a read";
  }
  const Store::Reading next;
  EXPECT_EQ(code(), "T9");
}

// A helper that writes only inside its caller's transaction counts the write of its own thread: one
// open on another thread (simcore's worker) is not its caller's, and it refuses.
TEST_F(SimcoreStore, RequireWriteCountsOnlyThisThreadsWrite) {
  const std::unique_ptr<Store> store = Store::open(path());
  EXPECT_THROW(store->requireWrite("outside"), KavroError);
  store->write({}, [&](SQLite::Database&) {
    EXPECT_TRUE(store->inWrite());
    EXPECT_NO_THROW(store->requireWrite("inside"));
    store->write({}, [&](SQLite::Database&) { EXPECT_TRUE(store->inWrite()) << "an inner write"; });
    EXPECT_TRUE(store->inWrite()) << "after an inner write";
  });
  {
    HeldWrite elsewhere(*store, nullptr);
    EXPECT_FALSE(store->inWrite());
    try {
      store->requireWrite("beside");
      ADD_FAILURE() << "another thread's write let a helper write outside a transaction";
    } catch (const KavroError& error) {
      EXPECT_EQ(error.tag(), KavroError::Tag::internal);
    }
    elsewhere.release();
  }
  EXPECT_FALSE(store->inWrite());
}

// Every operation the schema marks as a read answers while a write is held open: with a value, a
// refusal or (sent no arguments) a panic, but never by waiting for the write, and never by writing.
class EveryRead : public test::SimcoreFixture {
 protected:
  void TearDown() override { simcore::TestControl::reset(); }
};

TEST_F(EveryRead, AnswersWhileAWriteIsHeldOpen) {
  signIn("1111");
  simcore::Runtime& runtime = simcore::Runtime::instance();
  const quint64 address = static_cast<KavroBridgeImpl&>(*core).handle()->address();
  const void* instance = reinterpret_cast<const void*>(static_cast<quintptr>(address));
  QSet<QByteArray> answered;
  HeldWrite write(site->store(), nullptr);
  for (int32_t number = 1; number < 1000; ++number) {
    const simcore::Operation* op = runtime.operation(number);
    if (op == nullptr || op->mode != simcore::Mode::Read) continue;
    runtime.retain(instance);  // the count a call carries
    const kavro::WireWriter::Finished reply =
        runtime.dispatchSync(number, reinterpret_cast<const uint8_t*>(&address), int32_t(sizeof address));
    const QByteArray bytes(reinterpret_cast<const char*>(reply.data), reply.length);
    std::free(reply.data);
    ASSERT_TRUE(write.open()) << op->name << " waited for the write to end";
    EXPECT_FALSE(bytes.isEmpty()) << op->name;
    EXPECT_FALSE(bytes.contains("a read tried to write")) << op->name;
    answered << QByteArray(op->name);
  }
  write.release();
  for (const char* read : {"can", "tr", "currentSession", "ownOpenTill", "syncStatus", "lanStatus", "tillLock"})
    EXPECT_TRUE(answered.contains(read)) << read << " is not answered as a read";
  EXPECT_FALSE(answered.contains("setLocale")) << "a write answered beside a write";
}

// What answers beside the writer may not write: a write under a read is refused, and nothing is kept.
TEST_F(SimcoreStore, AWriteUnderAReadIsRefused) {
  const std::unique_ptr<Store> store = Store::open(path());
  const qint64 logs = count(*store, "logs");
  try {
    const Store::Reading reading;
    store->write({}, [](SQLite::Database& db) { db.exec("INSERT INTO logs (at, level, message) VALUES ('', '', '')"); });
    ADD_FAILURE() << "the write ran";
  } catch (const KavroError& error) {
    EXPECT_EQ(error.tag(), KavroError::Tag::internal);
  }
  EXPECT_EQ(count(*store, "logs"), logs);
}

class SimcoreStoreRestart : public test::SimcoreFixture {
 protected:
  void TearDown() override { simcore::TestControl::reset(); }
  void restart() { reopen(); }
};

TEST_F(SimcoreStoreRestart, DeviceSetUpAndPinThrottleSurviveANewInstance) {
  simcore::SimClock::useManual(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC));
  settled(core->activateDevice(QStringLiteral("DEMO-5678")));
  settled(core->setDevicePrinterPaper(quint32(576)));
  const LoginRequest wrong(
      {.mode = LoginMode::pin, .pin = QStringLiteral("0000"), .branchId = QStringLiteral("br-corniche")});
  for (int i = 0; i < 5; ++i) EXPECT_THROW(settled(core->signIn(wrong)), KavroError);
  ASSERT_EQ(core->pinWaitSeconds(), 30u);

  restart();
  EXPECT_EQ(core->deviceConfig().branchId(), QStringLiteral("br-corniche"));
  EXPECT_EQ(core->deviceConfig().paperDots(), quint32(576));
  EXPECT_EQ(core->pinWaitSeconds(), 30u) << "a restart handed out fresh guesses";
}

// While the disk is full a wrong PIN is counted all the same (in memory, until it can be written) and
// every PIN answers as it would with room; once there is room the count reaches the database.
class PinsOnAFullDisk : public SimcoreStoreRestart {
 protected:
  ~PinsOnAFullDisk() override {
    core.reset();
    site.reset();
    simcore::Runtime::instance().drain();
  }
  KavroError refusal(const LoginRequest& request) {
    try {
      settled(core->signIn(request));
    } catch (const KavroError& error) {
      return error;
    }
    ADD_FAILURE() << "signed in";
    return KavroError::offline(QString());
  }
  test::FullDisk disk;  // before SetUp opens the database: every connection goes through it
};

TEST_F(PinsOnAFullDisk, AWrongPinIsCountedAndAnswersAsWithRoom) {
  simcore::SimClock::useManual(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC));
  const auto pin = [](const char* digits) {
    return LoginRequest(
        {.mode = LoginMode::pin, .pin = QString::fromLatin1(digits), .branchId = QStringLiteral("br-olaya")});
  };
  const QString wrongWithRoom = refusal(pin("0000")).toString();
  const QString tellerWithRoom = settled(core->signIn(pin("1111"))).displayName();

  disk.fill();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(refusal(pin("0000")).toString(), wrongWithRoom) << "attempt " << i + 1;
  EXPECT_EQ(settled(core->signIn(pin("1111"))).displayName(), tellerWithRoom) << "a right PIN signs in";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(refusal(pin("0000")).toString(), wrongWithRoom);
  EXPECT_EQ(refusal(pin("0000")).toString(), KavroError::server(429, QStringLiteral("PIN_THROTTLED"),
                                                               QStringLiteral("30")).toString())
      << "the fifth wrong PIN in a row waits, as with room";
  EXPECT_EQ(core->pinWaitSeconds(), 30u);
  EXPECT_EQ(refusal(pin("1111")).toString(), KavroError::server(429, QStringLiteral("PIN_THROTTLED"),
                                                               QStringLiteral("30")).toString())
      << "a right PIN waits too";

  disk.drain();
  simcore::SimClock::advance(std::chrono::seconds(31));
  EXPECT_EQ(refusal(pin("0000")).toString(), KavroError::server(429, QStringLiteral("PIN_THROTTLED"),
                                                               QStringLiteral("60")).toString());
  restart();
  EXPECT_EQ(core->pinWaitSeconds(), 60u) << "the count held in memory was written once there was room";
}

// A count held for want of room reaches the database file once there is room again, by whichever comes
// first: another write that commits, the next sign-in attempt (which waits), or the core closing. Read from
// the file itself, since this process still holds the count in memory.
enum class RoomBack { anotherWriteCommits, theNextAttemptWaits, theCoreCloses };

class HeldCountReachesTheFile : public PinsOnAFullDisk, public ::testing::WithParamInterface<RoomBack> {
 protected:
  // The PIN channel's row in the file, with the core closed: failures and the end of its wait.
  std::optional<std::pair<qint64, qint64>> storedPinCount() {
    SQLite::Database db(dbPath().toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT failures, blocked_until_ms FROM auth_throttle WHERE channel = 'pin'");
    if (!q.executeStep()) return std::nullopt;
    return std::pair{q.getColumn(0).getInt64(), q.getColumn(1).getInt64()};
  }
};

TEST_P(HeldCountReachesTheFile, BeforeARestart) {
  simcore::SimClock::useManual(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC));
  const auto pin = [](const char* digits) {
    return LoginRequest(
        {.mode = LoginMode::pin, .pin = QString::fromLatin1(digits), .branchId = QStringLiteral("br-olaya")});
  };
  disk.fill();
  for (int i = 0; i < 5; ++i) refusal(pin("0000"));
  ASSERT_EQ(core->pinWaitSeconds(), 30u);
  disk.drain();
  switch (GetParam()) {
    case RoomBack::anotherWriteCommits:
      settled(core->setDevicePrinterPaper(quint32(576)));
      break;
    case RoomBack::theNextAttemptWaits:
      EXPECT_EQ(refusal(pin("1111")).tag(), KavroError::Tag::server) << "the right PIN waits its turn";
      break;
    case RoomBack::theCoreCloses:
      break;
  }
  core.reset();
  site.reset();
  simcore::Runtime::instance().drain();
  const std::optional<std::pair<qint64, qint64>> stored = storedPinCount();
  ASSERT_TRUE(stored) << "the count was lost with the process";
  EXPECT_EQ(stored->first, 5);
  EXPECT_EQ(stored->second, simcore::SimClock::nowMs() + 30000);
}

INSTANTIATE_TEST_SUITE_P(RoomBack, HeldCountReachesTheFile,
                         ::testing::Values(RoomBack::anotherWriteCommits, RoomBack::theNextAttemptWaits,
                                           RoomBack::theCoreCloses),
                         [](const auto& info) {
                           switch (info.param) {
                             case RoomBack::anotherWriteCommits: return std::string("AnotherWriteCommits");
                             case RoomBack::theNextAttemptWaits: return std::string("TheNextAttemptWaits");
                             case RoomBack::theCoreCloses: break;
                           }
                           return std::string("TheCoreCloses");
                         });

TEST_F(SimcoreStoreRestart, ANewerDatabaseIsRefusedByNewInstanceWithInternal) {
  core.reset();
  site.reset();
  simcore::Runtime::instance().drain();
  {
    SQLite::Database db(dbPath().toStdString(), SQLite::OPEN_READWRITE);
    db.exec("PRAGMA user_version = " + std::to_string(Store::currentVersion() + 1));
  }
  const QByteArray before = bytesOf(dbPath());
  try {
    settled(KavroBridgeImpl::newInstance(bridge, configFor(dbPath())));
    FAIL() << "the core started on a database from a newer version";
  } catch (const KavroError& error) {
    ASSERT_EQ(error.tag(), KavroError::Tag::internal);
    EXPECT_TRUE(error.asInternal()->detail.contains(QStringLiteral("newer version")))
        << error.toString().toStdString();
  }
  EXPECT_EQ(bytesOf(dbPath()), before);
}

// Files the store must refuse, each left byte for byte as it was.
struct RefusedCase {
  const char* name;
  void (*make)(const QString& path);
  const char* says;
};

class RefusedFile : public SimcoreStore, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFile, IsRefusedWithInternalAndLeftUntouched) {
  GetParam().make(path());
  const QByteArray before = bytesOf(path());
  ASSERT_FALSE(before.isEmpty());
  const KavroError error = openFailure(path());
  ASSERT_EQ(error.tag(), KavroError::Tag::internal);
  EXPECT_TRUE(error.asInternal()->detail.contains(QString::fromLatin1(GetParam().says)))
      << error.asInternal()->detail.toStdString();
  EXPECT_TRUE(error.asInternal()->detail.contains(QStringLiteral("left as it is")));
  EXPECT_EQ(bytesOf(path()), before);
  EXPECT_FALSE(QFile::exists(path() + QStringLiteral("-wal")));
}

void newerVersion(const QString& path) {
  Store::open(path);
  SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
  db.exec("PRAGMA journal_mode = DELETE");
  db.exec("PRAGMA user_version = " + std::to_string(Store::currentVersion() + 5));
}

void notADatabase(const QString& path) {
  writeFile(path, QByteArray("these are the accounts for March\n").repeated(200));
}

void damagedPages(const QString& path) {
  Store::open(path);
  {
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    db.exec("PRAGMA journal_mode = DELETE");
  }
  QByteArray bytes = bytesOf(path);
  const qsizetype page = 4096;
  ASSERT_GT(bytes.size(), page * 8);
  for (qsizetype at = page * 3; at < page * 6; at += 7) bytes[at] = char(0xA5);
  writeFile(path, bytes);
}

void someoneElsesDatabase(const QString& path) {
  SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  db.exec("CREATE TABLE accounts (id INTEGER PRIMARY KEY, owner TEXT); INSERT INTO accounts VALUES (1, 'x')");
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFile,
    testing::Values(RefusedCase{"NewerVersion", &newerVersion, "newer version"},
                    RefusedCase{"NotADatabase", &notADatabase, "not a database"},
                    RefusedCase{"DamagedPages", &damagedPages, "damaged"},
                    RefusedCase{"SomeoneElsesDatabase", &someoneElsesDatabase, "not the core's"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A database left at each older version comes up to the current one and keeps its rows.
class MigrationFrom : public SimcoreStore, public testing::WithParamInterface<int> {};

TEST_P(MigrationFrom, ReachesTheCurrentVersionKeepingWhatWasWritten) {
  {
    const std::unique_ptr<Store> old = Store::open(path(), GetParam());
    ASSERT_EQ(old->version(), GetParam());
    simcore::DeviceSync sync(*old);
    sync.device().setDeviceCode(QStringLiteral("OLD-1"));
    sync.outbox().setOnline(false);
    sync.outbox().enqueue(QStringLiteral("close_till"), QStringLiteral("2026-12-13T23:00:00Z"));
    EXPECT_EQ(old->db().tableExists("orders"), GetParam() >= 3) << "orders came with version 3";
    EXPECT_EQ(old->db().tableExists("cart_deals"), GetParam() >= 4) << "cart deals came with version 4";
  }
  const std::unique_ptr<Store> store = Store::open(path());
  EXPECT_EQ(store->version(), Store::currentVersion());
  simcore::DeviceSync sync(*store);
  EXPECT_EQ(sync.device().deviceCode(), QStringLiteral("OLD-1"));
  EXPECT_EQ(sync.outbox().list().size(), 1);
  EXPECT_EQ(count(*store, "staff"), 4);
  EXPECT_GT(count(*store, "items"), 0) << "the areas a migration adds are filled from the demo branch";
  EXPECT_GT(count(*store, "floor_tables"), 0);
  EXPECT_EQ(count(*store, "orders"), 0);
  EXPECT_EQ(count(*store, "cart_deals"), 0);
  EXPECT_EQ(store->db().execAndGet("SELECT online FROM payment_methods WHERE id = 'online'").getInt(), 1)
      << "the online tender is marked";
}

// A branch seeded before the online tender existed gets it last in its list, and its online orders
// paid on the ordering platform (said so only in their label) are marked paid there.
TEST_F(SimcoreStore, TheOnlineTenderReachesABranchSeededWithoutIt) {
  {
    const std::unique_ptr<Store> old = Store::open(path(), 12);
    old->db().exec("DELETE FROM payment_methods WHERE id = 'online'");
    old->db().exec(
        "INSERT INTO online_orders (id, fulfilment, status, customer_name, customer_phone, payment_label, "
        "subtotal_minor, tax_minor, total_minor, placed_at) VALUES "
        "('dlv-paid', 'pickup', 'received', 'Huda', '+966', 'Paid online', 4300, 561, 4300, '2026-12-14T09:00:00Z'), "
        "('dlv-cod', 'delivery', 'received', 'Faisal', '+966', 'Cash on delivery', 8400, 1096, 8400, "
        "'2026-12-14T09:10:00Z')");
  }
  const std::unique_ptr<Store> store = Store::open(path());
  SQLite::Statement methods(store->db(), "SELECT id, online FROM payment_methods ORDER BY sort_order, rowid");
  QStringList order;
  while (methods.executeStep())
    order << QString::fromStdString(methods.getColumn(0).getString()) + (methods.getColumn(1).getInt() ? "*" : "");
  EXPECT_EQ(order, (QStringList{"cash", "card", "wallet", "qr", "online*"}));
  EXPECT_EQ(store->db().execAndGet("SELECT paid_online FROM online_orders WHERE id = 'dlv-paid'").getInt(), 1);
  EXPECT_EQ(store->db().execAndGet("SELECT paid_online FROM online_orders WHERE id = 'dlv-cod'").getInt(), 0);
}

// A branch with sales from before each item's last sale was kept: the upgrade finds it from the sales
// (a voided sale left out, of two at one moment the one written later, of two lines the later one).
TEST_F(SimcoreStore, AnOlderBranchsSalesGiveEachItemItsLastSale) {
  {
    const std::unique_ptr<Store> old = Store::open(path(), 19);
    old->db().exec(
        "INSERT INTO orders (id, display_ref, order_type, status, subtotal_minor, tax_minor, total_minor, tax_rate, "
        "tax_inclusive, created_at, voided_at) VALUES "
        "('o-1', '0001', 'takeaway', 'paid', 0, 0, 0, 0.15, 1, '2026-12-14T07:10:00.000Z', NULL), "
        "('o-2', '0002', 'takeaway', 'voided', 0, 0, 0, 0.15, 1, '2026-12-14T07:20:00.000Z', '2026-12-14T07:21:00.000Z'), "
        "('o-3', '0003', 'takeaway', 'paid', 0, 0, 0, 0.15, 1, '2026-12-14T07:10:00.000Z', NULL), "
        "('o-4', '0004', 'takeaway', 'paid', 0, 0, 0, 0.15, 1, '2026-12-14T07:00:00.000Z', NULL)");
    old->db().exec(
        "INSERT INTO order_lines (id, order_id, position, item_id, name, kind, qty, unit_minor, line_total_minor) "
        "VALUES ('l-1', 'o-1', 1, 'it-latte', 'Latte', 'item', 1, 0, 0), "
        "('l-2', 'o-2', 1, 'it-latte', 'Latte', 'item', 1, 0, 0), "
        "('l-3a', 'o-3', 1, 'it-karak', 'Karak', 'item', 1, 0, 0), "
        "('l-3b', 'o-3', 2, 'it-karak', 'Karak', 'item', 1, 0, 0), "
        "('l-4', 'o-4', 1, 'it-karak', 'Karak', 'item', 1, 0, 0)");
  }
  const std::unique_ptr<Store> store = Store::open(path());
  EXPECT_EQ(test::lastSalesAgainstHistory(store->db()).join(QLatin1Char('\n')).toStdString(), "");
  SQLite::Statement kept(store->db(), "SELECT item_id || ' ' || line_id FROM item_last_sold ORDER BY item_id");
  QStringList rows;
  while (kept.executeStep()) rows << QString::fromStdString(kept.getColumn(0).getString());
  EXPECT_EQ(rows.join(QStringLiteral(", ")).toStdString(), "it-karak l-3b, it-latte l-1");
}

// Online pickups were once stored as counter takeaways: the upgrade names every online sale online and
// leaves the counter's own takeaways alone.
TEST_F(SimcoreStore, AnOlderBranchsOnlinePickupsBecomeOnlineSales) {
  {
    const std::unique_ptr<Store> old = Store::open(path(), 23);
    old->db().exec(
        "INSERT INTO orders (id, display_ref, order_type, status, subtotal_minor, tax_minor, total_minor, tax_rate, "
        "tax_inclusive, created_at) VALUES "
        "('o-web', '0001', 'pickup', 'paid', 0, 0, 0, 0.15, 1, '2026-12-14T07:10:00.000Z'), "
        "('o-counter', '0002', 'pickup', 'paid', 0, 0, 0, 0.15, 1, '2026-12-14T07:20:00.000Z')");
    old->db().exec(
        "INSERT INTO online_orders (id, fulfilment, status, customer_name, customer_phone, payment_label, "
        "subtotal_minor, tax_minor, total_minor, placed_at, closed, order_id) VALUES "
        "('dlv-1', 'pickup', 'confirmed', 'Huda', '+966', 'Paid online', 0, 0, 0, '2026-12-14T07:00:00Z', 1, "
        "'o-web'), "
        "('dlv-2', 'pickup', 'received', 'Faisal', '+966', 'Cash', 0, 0, 0, '2026-12-14T07:05:00Z', 0, NULL)");
  }
  const std::unique_ptr<Store> store = Store::open(path());
  SQLite::Statement types(store->db(), "SELECT id || ' ' || order_type FROM orders ORDER BY id");
  QStringList rows;
  while (types.executeStep()) rows << QString::fromStdString(types.getColumn(0).getString());
  EXPECT_EQ(rows.join(QStringLiteral(", ")).toStdString(), "o-counter pickup, o-web delivery");
}

INSTANTIATE_TEST_SUITE_P(OlderVersions, MigrationFrom, testing::Range(1, Store::currentVersion()),
                         [](const testing::TestParamInfo<int>& info) {
                           return "Version" + std::to_string(info.param);
                         });

TEST_F(SimcoreStore, AWriteIsOneTransactionAnnouncedOnlyOnceCommitted) {
  const std::unique_ptr<Store> store = Store::open(QStringLiteral(":memory:"));
  QList<QStringList> seen;
  store->reportCommitsTo([&seen](const QStringList& areas) { seen << areas; });
  simcore::DeviceSync sync(*store);
  EXPECT_THROW(store->write({QStringLiteral("device")},
                            [&](SQLite::Database&) {
                              sync.device().setDeviceCode(QStringLiteral("LOST"));
                              sync.outbox().enqueue(QStringLiteral("create_order"), QStringLiteral("t1"));
                              throw KavroError::validation(QStringLiteral("qty"), QStringLiteral("too many"));
                            }),
               KavroError);
  EXPECT_EQ(sync.device().deviceCode(), QString()) << "a failed write keeps nothing";
  EXPECT_TRUE(sync.outbox().list().isEmpty());
  EXPECT_TRUE(seen.isEmpty()) << "a failed write announces nothing";

  store->write({QStringLiteral("till")}, [&](SQLite::Database&) {
    sync.outbox().setOnline(false);
    sync.outbox().enqueue(QStringLiteral("open_till"), QStringLiteral("t2"));
    // An inner failure the caller handles undoes only the inner part.
    EXPECT_THROW(sync.device().setPaper(quint32(0)), KavroError);
    EXPECT_THROW(store->write({},
                              [&](SQLite::Database&) {
                                sync.device().setDeviceCode(QStringLiteral("HALF"));
                                throw KavroError::validation(QStringLiteral("code"), QStringLiteral("bad"));
                              }),
                 KavroError);
    sync.device().setDeviceCode(QStringLiteral("T1"));
      EXPECT_TRUE(seen.isEmpty()) << "announced before the commit";
  });
  EXPECT_EQ(seen,
            (QList<QStringList>{{QStringLiteral("till"), QStringLiteral("sync"), QStringLiteral("device")}}));
  EXPECT_EQ(sync.device().deviceCode(), QStringLiteral("T1"));
  EXPECT_EQ(sync.outbox().list().size(), 1);
}

// A statement that fails inside a write comes out as KavroError.internal and keeps nothing, however
// the database refuses it.
struct FailedStatement {
  const char* name;
  void (*prepare)(SQLite::Database& db);  // before the write, outside it
  const char* failing;  // run inside the write, after a row that must not survive
};

class FailingWrite : public SimcoreStore, public testing::WithParamInterface<FailedStatement> {};

TEST_P(FailingWrite, IsInternalAndKeepsNothing) {
  const std::unique_ptr<Store> store = Store::open(path());
  store->db().exec("CREATE TABLE probe (id INTEGER PRIMARY KEY, body BLOB)");
  store->db().exec("INSERT INTO probe (id, body) VALUES (1, zeroblob(10))");
  GetParam().prepare(store->db());
  try {
    store->write({QStringLiteral("probe")}, [&](SQLite::Database& db) {
      db.exec("INSERT INTO probe (id, body) VALUES (2, zeroblob(10))");
      db.exec(GetParam().failing);
    });
    ADD_FAILURE() << "the write succeeded";
  } catch (const KavroError& error) {
    ASSERT_NE(error.asInternal(), nullptr) << error.toString().toStdString();
    EXPECT_TRUE(error.asInternal()->detail.startsWith(QStringLiteral("database: ")));
  }
  store->db().exec("PRAGMA query_only = OFF");
  EXPECT_EQ(count(*store, "probe"), 1) << "half a write was kept";
  EXPECT_FALSE(store->inWrite());
  // The store takes the next write as usual.
  store->db().exec("PRAGMA max_page_count = 1000000");
  store->write({}, [](SQLite::Database& db) { db.exec("INSERT INTO probe (id) VALUES (3)"); });
  EXPECT_EQ(count(*store, "probe"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Store, FailingWrite,
    testing::Values(FailedStatement{"constraint", [](SQLite::Database&) {}, "INSERT INTO probe (id) VALUES (1)"},
                    FailedStatement{"readOnly", [](SQLite::Database& db) { db.exec("PRAGMA query_only = ON"); },
                                    "UPDATE probe SET body = NULL"},
                    // The file may not grow by a page: as a full disk.
                    FailedStatement{"diskFull",
                                    [](SQLite::Database& db) {
                                      const int pages = db.execAndGet("PRAGMA page_count").getInt();
                                      db.exec("PRAGMA max_page_count = " + std::to_string(pages));
                                    },
                                    "INSERT INTO probe (body) VALUES (zeroblob(1000000))"}),
    [](const auto& info) { return std::string(info.param.name); });

// Root writes wherever it likes: for as long as this lives, the calling thread does not (its
// capabilities to pass over file permissions are set aside, then given back).
class FilePermissionsApply {
 public:
  FilePermissionsApply() {
    syscall(SYS_capget, &header_, saved_);
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    syscall(SYS_capset, &header_, lowered);
  }
  ~FilePermissionsApply() { syscall(SYS_capset, &header_, saved_); }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
};

struct ReadOnlyCase {
  const char* name;
  bool folder;  // the folder read-only, else the file
};

class ReadOnlyData : public SimcoreStore, public testing::WithParamInterface<ReadOnlyCase> {};

// A data folder or database the application may not write is refused at once, in the words a write
// refused in service has (no path), and left as it was: never reported as damage, nor found out by the
// first write of a sale or a sign-in.
TEST_P(ReadOnlyData, IsRefusedSayingSoAndLeftAsItIs) {
  Store::open(path()).reset();
  const QByteArray before = bytesOf(path());
  const QString target = GetParam().folder ? dir.path() : path();
  const QFile::Permissions writable = QFile::permissions(target);
  ASSERT_TRUE(QFile::setPermissions(target, writable & ~(QFile::WriteOwner | QFile::WriteUser |
                                                        QFile::WriteGroup | QFile::WriteOther)));
  KavroError error = KavroError::offline(QString());
  {
    const FilePermissionsApply asAUser;
    error = openFailure(path());
  }
  QFile::setPermissions(target, writable);
  ASSERT_NE(error.asInternal(), nullptr) << error.toString().toStdString();
  EXPECT_EQ(error.asInternal()->detail, QString::fromLatin1(Store::kReadOnly));
  EXPECT_EQ(bytesOf(path()), before);
}

INSTANTIATE_TEST_SUITE_P(Store, ReadOnlyData,
                         testing::Values(ReadOnlyCase{"file", false}, ReadOnlyCase{"folder", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A disk with no room left at the opening (the log's shared memory cannot grow, the first page cannot
// be written) is a full disk, said as a write in service says it, never damage; the file stays as it
// was, and opens once there is room.
TEST_F(SimcoreStore, AFullDiskAtTheOpeningIsAFullDiskNotDamage) {
  for (const bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "a device's database" : "a new device");
    QFile::remove(path());
    test::FullDisk disk;
    if (existing) Store::open(path()).reset();
    const QByteArray before = bytesOf(path());
    disk.fill();
    const KavroError error = openFailure(path());
    ASSERT_NE(error.asInternal(), nullptr) << error.toString().toStdString();
    EXPECT_EQ(error.asInternal()->detail, QString::fromLatin1(Store::kDiskFull));
    EXPECT_EQ(bytesOf(path()), before);
    disk.drain();
    EXPECT_EQ(Store::open(path())->version(), Store::currentVersion());
  }
}

// In service too: a write the disk has no room for, whichever way SQLite meets it.
TEST_F(SimcoreStore, AWriteOnAFullDiskIsAFullDisk) {
  test::FullDisk disk;
  std::unique_ptr<Store> store = Store::open(path());
  store->db().exec("CREATE TABLE probe (id INTEGER PRIMARY KEY)");
  disk.fill();
  try {
    store->write({}, [](SQLite::Database& db) { db.exec("INSERT INTO probe (id) VALUES (1)"); });
    ADD_FAILURE() << "the write succeeded";
  } catch (const KavroError& error) {
    ASSERT_NE(error.asInternal(), nullptr) << error.toString().toStdString();
    EXPECT_EQ(error.asInternal()->detail, QString::fromLatin1(Store::kDiskFull));
  }
  disk.drain();
  store->write({}, [](SQLite::Database& db) { db.exec("INSERT INTO probe (id) VALUES (1)"); });
  EXPECT_EQ(count(*store, "probe"), 1);
  store.reset();
}

// What one sale or one till looks up is found through an index, never by reading every stored sale.
// ---- owner-only files ----------------------------------------------------------------------------

class OwnerOnlyStore : public SimcoreStore {
 protected:
  // Every file the store keeps: the database, its -wal and -shm, the media folder and its pictures.
  QList<std::pair<QString, mode_t>> keptFiles() const {
    QList<std::pair<QString, mode_t>> out;
    for (const char* name : {"kavro.db", "kavro.db-wal", "kavro.db-shm"}) out.append({path(name), 0600});
    const QDir media(dir.filePath(QStringLiteral("media")));
    out.append({media.path(), 0700});
    for (const QString& name : media.entryList(QDir::Files)) out.append({media.filePath(name), 0600});
    return out;
  }
  test::SharedUmask umask_;
};

TEST_F(OwnerOnlyStore, ANewDatabaseAndWhatItKeepsBesideItAreTheOwnersAlone) {
  ASSERT_TRUE(test::setMode(dir.path(), 0755));
  const std::unique_ptr<Store> store = Store::open(path());
  const QList<std::pair<QString, mode_t>> files = keptFiles();
  ASSERT_GT(files.size(), 4) << "the database, its side files, the media folder and pictures";
  for (const auto& [file, mode] : files) EXPECT_EQ(test::modeOf(file), mode) << qPrintable(file);
  EXPECT_EQ(test::modeOf(dir.path()), mode_t(0755)) << "a folder the store did not make is not its to change";
}

TEST_F(OwnerOnlyStore, FilesAnOlderBuildLeftReadableAreNarrowedWhenTheStoreOpens) {
  const std::unique_ptr<Store> first = Store::open(path());  // keeps the -wal and -shm there
  for (const auto& [file, mode] : keptFiles())
    ASSERT_TRUE(test::setMode(file, mode == 0700 ? 0755 : 0644)) << qPrintable(file);
  const std::unique_ptr<Store> second = Store::open(path());
  for (const auto& [file, mode] : keptFiles()) EXPECT_EQ(test::modeOf(file), mode) << qPrintable(file);
}

TEST_F(SimcoreStore, OneSalesRowsTheKitchenBoardsAnItemsLastSaleAndACustomersMemberAreFoundWithoutScanningEveryRow) {
  const std::unique_ptr<Store> store = Store::open(path());
  const char* const lookups[] = {
      "SELECT * FROM order_lines WHERE order_id = 'o' ORDER BY position",
      "SELECT * FROM payments WHERE order_id = 'o'",
      "SELECT * FROM order_deals WHERE order_id = 'o'",
      "SELECT * FROM refunds WHERE order_id = 'o'",
      "SELECT * FROM refunds WHERE till_id = 't'",
      "SELECT COALESCE(MAX(number), 0) + 1 FROM orders",
      "SELECT * FROM kitchen_lines WHERE kitchen_ticket_id = 'k' ORDER BY rowid",
      "SELECT * FROM kitchen_tickets WHERE status = 'firing' OR (status = 'ready' AND bumped_at >= '2026')",
      "SELECT * FROM order_lines WHERE item_id = 'i' AND kind = 'item'",
      "SELECT * FROM item_last_sold s JOIN order_lines l ON l.id = s.line_id WHERE s.item_id = 'i'",
      "SELECT m.id FROM loyalty_members m WHERE m.customer_id = 'c' ORDER BY m.rowid LIMIT 1",
      "SELECT 1 FROM outbox x WHERE x.kind = 'create_customer' AND json_extract(x.payload, '$.customerId') = 'c'",
  };
  for (const char* lookup : lookups) {
    const QString all = planOf(*store, lookup);
    EXPECT_FALSE(all.contains(QStringLiteral("SCAN")) || all.contains(QStringLiteral("TEMP B-TREE")))
        << lookup << ": " << all.toStdString();
  }
}

// The Queue's two lists read only what is still open, already in the order they show it: each from the
// index of the open rows, with no sort of its own.
TEST_F(SimcoreStore, TheOpenBillsAndOnlineOrdersAreReadInOrderFromTheOpenRowsAlone) {
  const std::unique_ptr<Store> store = Store::open(path());
  struct Lookup {
    const char* query;
    const char* index;
  };
  const Lookup lookups[] = {
      {"SELECT t.id, s.display_name FROM tickets t LEFT JOIN staff s ON s.id = t.waiter_id "
       "WHERE t.closed_at IS NULL ORDER BY t.opened_at, t.rowid",
       "tickets_open"},
      {"SELECT id FROM online_orders WHERE closed = 0 ORDER BY placed_at, rowid", "online_orders_open"},
  };
  for (const Lookup& lookup : lookups) {
    const QString all = planOf(*store, lookup.query);
    EXPECT_TRUE(all.contains(QStringLiteral("INDEX ") + QLatin1String(lookup.index)) && !all.contains(QStringLiteral("TEMP B-TREE")))
        << lookup.query << ": " << all.toStdString();
  }
}

// The child side of the crash test: writes to the outbox until killed, saying "ack <id>" once each
// write has committed. Runs only when the parent test starts it.
TEST(SimcoreStoreCrashChild, WritesUntilKilled) {
  const QString db = qEnvironmentVariable("KAVRO_STORE_CHILD_DB");
  if (db.isEmpty()) GTEST_SKIP() << "started only by SimcoreStore.AKilledWriterLosesNothingAcknowledged";
  const std::unique_ptr<Store> store = Store::open(db);
  simcore::DeviceSync sync(*store);
  sync.outbox().setOnline(false);
  for (int i = 0; i < 1000000; ++i) {
    const QString id = sync.outbox().enqueue(QStringLiteral("create_order"), QStringLiteral("t%1").arg(i));
    std::printf("ack %s\n", qPrintable(id));
    std::fflush(stdout);
  }
}

TEST_F(SimcoreStore, AKilledWriterLosesNothingAcknowledged) {
  Store::open(path());  // created and seeded before the child starts
  int out[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  std::string why;
  const pid_t child = test::spawnChildTest("SimcoreStoreCrashChild.WritesUntilKilled",
                                           {"KAVRO_STORE_CHILD_DB=" + path().toStdString()}, out[1], &why);
  ::close(out[1]);
  ASSERT_GT(child, 0) << "could not start the child: " << why;

  QSet<QString> acknowledged;
  QByteArray pending;
  // Reads what the child said so far, waiting at most `waitMs` for more; false once it said all.
  const auto take = [&](int waitMs) {
    pollfd ready{out[0], POLLIN, 0};
    if (::poll(&ready, 1, waitMs) <= 0) return false;
    char chunk[4096];
    const ssize_t n = ::read(out[0], chunk, sizeof chunk);
    if (n <= 0) return false;
    pending.append(chunk, n);
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
      const QByteArray line = pending.left(end);
      pending.remove(0, end + 1);
      if (line.startsWith("ack ")) acknowledged.insert(QString::fromLatin1(line.mid(4)));
    }
    return true;
  };
  while (acknowledged.size() < 40 && take(60000)) {
  }
  if (acknowledged.size() < 40) ::kill(child, SIGKILL);
  ASSERT_GE(acknowledged.size(), 40) << "the child wrote too little before it stopped";
  ::kill(child, SIGKILL);  // in the middle of the stream of writes
  const int status = test::waitForChild(child);
  while (take(0)) {
  }
  ::close(out[0]);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  const std::unique_ptr<Store> store = Store::open(path());  // opens: checked and not damaged
  simcore::DeviceSync sync(*store);
  QSet<QString> kept;
  for (const OutboxItemView& item : sync.outbox().list()) kept.insert(item.itemId());
  for (const QString& id : acknowledged)
    EXPECT_TRUE(kept.contains(id)) << "lost acknowledged " << id.toStdString();
  EXPECT_LE(kept.size(), acknowledged.size() + 1)
      << "at most the write the kill interrupted after its commit";
}

}  // namespace
}  // namespace kavro
