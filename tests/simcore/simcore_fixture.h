#pragma once
// A facade over simcore through its real entry points, with a fresh core instance per test on a
// database of its own in a temporary folder.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include "core_bridge/core_bridge.h"
#include "test_support/fake_core.h"
#include "test_support/new_database.h"
#include "core_bridge/generated/api/bridge.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/kavro_bridge_impl.h"
#include "core_bridge/call_executor.h"
#include "core_bridge/native_library.h"
#include "core_bridge/reply_ports.h"
#include "core_bridge/stream_argument.h"
#include "simcore/feeds.h"
#include "simcore/runtime.h"
#include "simcore/site.h"
#include "simcore/test_control.h"

namespace kavro::test {

// Every list of changed areas simcore announces to table watchers while this lives (once delivered).
class TableChanges {
 public:
  TableChanges() {
    // The core reaches this side's ports only once it was handed the post function, which starting a
    // bridge does; a test that watches tables without one must not depend on an earlier test's.
    NativeBinding(std::make_shared<ProcessImage>()).registerPost()(&ReplyPorts::postFromCore);
    simcore::Feeds::instance().watchTables(this, tables_.port());
    stream_.emplace(tables_.stream());  // only once the port has gone to the core
    stream_->listen([this](const QStringList& areas) { seen_ << areas; });
  }
  ~TableChanges() { simcore::Feeds::instance().dropInstance(this); }
  TableChanges(const TableChanges&) = delete;
  TableChanges& operator=(const TableChanges&) = delete;
  const QList<QStringList>& seen() const { return seen_; }

 private:
  StreamArgument<QStringList> tables_{&readStringList};
  std::optional<Stream<QStringList>> stream_;
  QList<QStringList> seen_;
};

class SimcoreFixture : public ::testing::Test {
 protected:
  ShutdownWatcher watcher;  // not the process one: firing it would stop simcore's worker
  CoreBridge bridge{watcher};
  QTemporaryDir dir;
  std::shared_ptr<KavroBridge> core;
  std::shared_ptr<simcore::Site> site;  // the one the instance opened

  QString dbPath() const { return dir.filePath(QStringLiteral("kavro.db")); }
  static KavroConfig configFor(const QString& dbPath) {
    return KavroConfig(
        {.baseUrl = QStringLiteral("https://demo.example"), .environment = QStringLiteral("prod"),
         .dbPath = dbPath,
         .locale = QStringLiteral("en")});
  }

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    bridge.init(std::make_shared<ProcessImage>());
    placeNewDatabase(dbPath());
    core = settled(KavroBridgeImpl::newInstance(bridge, configFor(dbPath())));
    site = simcore::Site::open(dbPath());
    // A new database is a device not yet set up; the tests run on one activated for the demo branch.
    settled(core->activateDevice(QStringLiteral("DEMO-1234")));
  }

  template <typename T>
  T settled(QCoro::Task<T>& task) {
    simcore::Runtime::instance().drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    return takeResult(task);
  }
  template <typename T>
  T settled(QCoro::Task<T>&& task) {
    return settled(task);
  }
  // Runs a task of several hops to its end: simcore's replies, the queued calls and `flush`ing the
  // fake clock's timers by turns.
  template <typename T, typename Flush>
  T finished(QCoro::Task<T> task, Flush flush) {
    for (int i = 0; i < 200 && !task.isReady(); ++i) {
      simcore::Runtime::instance().drain();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
      flush();
    }
    EXPECT_TRUE(task.isReady());
    return takeResult(task);
  }

  // A new core instance on the same database, as a process started again opens it: the old one, and
  // the test's own handle on the database, let go first.
  void reopen() {
    core.reset();
    site.reset();
    simcore::Runtime::instance().drain();
    ASSERT_EQ(simcore::Site::open(dbPath()).use_count(), 1) << "the database is still open";
    core = settled(KavroBridgeImpl::newInstance(bridge, configFor(dbPath())));
  }

  // A right the demo role lacks, given to it in this database (taken up at the next sign-in).
  void grant(const char* role, const char* key) {
    SQLite::Statement q(site->store().db(),
                        "INSERT OR IGNORE INTO role_permissions (role, key, grant_kind) VALUES (?, ?, 'can')");
    q.bind(1, role);
    q.bind(2, key);
    q.exec();
  }

  // Signs in with a demo PIN.
  void signIn(const char* pin) {
    settled(core->signIn(LoginRequest({.mode = LoginMode::pin, .pin = QString::fromLatin1(pin)})));
  }

  // The KavroError a call failed with (a test failure when it succeeded).
  template <typename T>
  KavroError failure(QCoro::Task<T>&& task) {
    try {
      settled(task);
    } catch (const KavroError& error) {
      return error;
    }
    ADD_FAILURE() << "the call succeeded";
    return KavroError::internal(QString());
  }
};

// A teller signed in; test controls put back afterwards.
class SimcoreTellerFixture : public SimcoreFixture {
 protected:
  void SetUp() override {
    SimcoreFixture::SetUp();
    signIn("1111");
  }
  void TearDown() override { simcore::TestControl::reset(); }
};

}  // namespace kavro::test
