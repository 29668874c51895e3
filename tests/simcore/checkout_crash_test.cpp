// A checkout killed part-way: a child process (this test binary again) charges the counter cart
// through simcore's real entry points and is killed with SIGKILL at a chosen point of the charge's
// write; the database then holds the whole sale or none of it, and charging again makes one sale.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include <sqlite3.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core_bridge/generated/api/all.h"
#include "child_test.h"
#include "simcore_fixture.h"

namespace kavro {
namespace {

const char* kDbVar = "KAVRO_CRASH_DB";
const char* kAtVar = "KAVRO_CRASH_AT";
const char* kChildTest = "DISABLED_CheckoutCrashChild.ChargesTheCounterCart";

CheckoutInput cardSale() {
  return CheckoutInput({.methodId = MethodId(QStringLiteral("card"))});
}

// Where the child dies: at the first row its charge writes to a table, inside the commit, or after
// the answer came back.
std::string killPoint;

void killAtRow(void*, int, const char*, const char* table, sqlite3_int64) {
  if (killPoint == table) ::kill(::getpid(), SIGKILL);
}

int killAtCommit(void*) {
  if (killPoint == "commit") ::kill(::getpid(), SIGKILL);
  return 0;
}

// The child: runs only when the parent starts it (disabled otherwise).
TEST(DISABLED_CheckoutCrashChild, ChargesTheCounterCart) {
  const QString dbPath = qEnvironmentVariable(kDbVar);
  killPoint = qEnvironmentVariable(kAtVar).toStdString();
  ASSERT_FALSE(dbPath.isEmpty());
  ShutdownWatcher watcher;
  CoreBridge bridge(watcher);
  bridge.init(std::make_shared<ProcessImage>());
  auto created = KavroBridgeImpl::newInstance(
      bridge,
      KavroConfig({.baseUrl = QStringLiteral("https://demo.example"), .environment = QStringLiteral("prod"),
                   .dbPath = dbPath,
                   .locale = QStringLiteral("en")}));
  simcore::Runtime::instance().drain();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  std::shared_ptr<KavroBridge> core = test::takeResult(created);
  auto signIn = core->signIn(LoginRequest({.mode = LoginMode::pin, .pin = QStringLiteral("1111")}));
  simcore::Runtime::instance().drain();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  test::takeResult(signIn);

  sqlite3* db = simcore::Site::open(dbPath)->store().db().getHandle();
  sqlite3_update_hook(db, &killAtRow, nullptr);
  sqlite3_commit_hook(db, &killAtCommit, nullptr);
  auto charged = core->checkout(std::nullopt, cardSale());
  simcore::Runtime::instance().drain();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  test::takeResult(charged);
  if (killPoint == "after") ::kill(::getpid(), SIGKILL);
  FAIL() << "the charge ran to its end without being killed at " << killPoint;
}

struct CrashCase {
  const char* name;
  const char* at;
  bool whole;  // the sale was committed before the kill
};

class CheckoutCrash : public test::SimcoreFixture, public ::testing::WithParamInterface<CrashCase> {
 protected:
  void SetUp() override {
    SimcoreFixture::SetUp();
    settled(core->signIn(LoginRequest({.mode = LoginMode::pin, .pin = QStringLiteral("1111")})));
    site->store().db().exec(
        "INSERT INTO tills (id, staff_id, opening_float_minor, opened_at, status) "
        "VALUES ('till-1', 'stf-teller-01', 0, '2026-12-14T08:00:00.000Z', 'open')");
    for (const char* item : {"it-karak", "it-croissant"})
      settled(core->cartAdd(std::nullopt, QString::fromLatin1(item), QString(), 0));
  }

  qint64 count(const char* sql) {
    SQLite::Statement q(site->store().db(), sql);
    q.executeStep();
    return q.getColumn(0).getInt64();
  }

  // Runs the child to its death; the wait status.
  int runChild(const char* at, const QString& logPath) {
    const int log = ::open(QFile::encodeName(logPath).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log < 0) {
      ADD_FAILURE() << "could not make the child's log: " << std::strerror(errno);
      return -1;
    }
    std::string why;
    const pid_t pid = test::spawnChildTest(
        kChildTest, {std::string(kDbVar) + "=" + dbPath().toStdString(), std::string(kAtVar) + "=" + at}, log, &why);
    ::close(log);
    if (pid < 0) {
      ADD_FAILURE() << "could not start the child: " << why;
      return -1;
    }
    return test::waitForChild(pid);
  }
};

TEST_P(CheckoutCrash, LeavesTheWholeSaleOrNoneOfIt) {
  const CrashCase& c = GetParam();
  const QString log = dir.filePath(QStringLiteral("child.log"));
  const int status = runChild(c.at, log);
  QFile output(log);
  output.open(QIODevice::ReadOnly);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the child was not killed; its output:\n"
      << output.readAll().toStdString();

  const qint64 orders = count("SELECT COUNT(*) FROM orders");
  EXPECT_EQ(orders, c.whole ? 1 : 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM order_lines"), c.whole ? 2 : 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM payments WHERE amount_minor = 1600"), c.whole ? 1 : 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM payments"), c.whole ? 1 : 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM cart_lines"), c.whole ? 0 : 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM carts WHERE last_order_id IS NOT NULL"), c.whole ? 1 : 0);

  // The teller charges again: one sale in the end, either way.
  const ReceiptView again = settled(core->checkout(std::nullopt, cardSale()));
  EXPECT_EQ(again.totalMinor(), 1600);
  EXPECT_EQ(count("SELECT COUNT(*) FROM orders"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM payments"), 1);
}

INSTANTIATE_TEST_SUITE_P(Points, CheckoutCrash,
                         ::testing::Values(CrashCase{"AtTheOrder", "orders", false},
                                           CrashCase{"AtItsLines", "order_lines", false},
                                           CrashCase{"AtThePayment", "payments", false},
                                           CrashCase{"AtTheCartEmptied", "cart_lines", false},
                                           CrashCase{"AtTheOutbox", "outbox", false},
                                           CrashCase{"InTheCommit", "commit", false},
                                           CrashCase{"AfterTheAnswer", "after", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavro
