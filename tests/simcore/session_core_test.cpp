// simcore's session side over the demo branch: PIN sign-in by role, throttling, e-mail sign-in,
// the cached session, languages and texts.
#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <thread>
#include <vector>

#include "simcore/device_store.h"
#include "simcore/session_core.h"
#include "simcore/sim_clock.h"
#include "simcore/store.h"
#include "simcore/test_control.h"

namespace simcore {
namespace {

using namespace std::chrono_literals;

class SessionCoreTest : public testing::Test {
 protected:
  void SetUp() override {
    SimClock::useManual(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC));
    DeviceStore(*store).activate(QStringLiteral("DEMO-1234"));  // a device set up for the demo branch
  }
  void TearDown() override { TestControl::reset(); }

  static LoginInput pin(const QString& p) {
    LoginInput in;
    in.pin = p;
    in.branchId = QStringLiteral("br-olaya");
    return in;
  }
  static const CoreError& errorOf(const Result<SessionInfo>& r) { return std::get<CoreError>(r); }

  // The database path is only the session cache's key here; the store is in memory.
  static InstanceConfig config(const char* dbPath) {
    return {"https://demo", "demo", dbPath, "en", std::nullopt};
  }
  const std::unique_ptr<Store> store = Store::open(QStringLiteral(":memory:"));
  SessionCore core{config("/tmp/kavro-test.db"), *store};
};

struct RoleCase {
  const char* name;
  const char* pin;
  const char* role;
  Route route;
  bool takesPayments;
  bool readsKitchen;
};

class SignInByRole : public SessionCoreTest, public testing::WithParamInterface<RoleCase> {};

TEST_P(SignInByRole, GivesTheRolesSessionRouteAndPermissions) {
  const RoleCase& c = GetParam();
  ASSERT_EQ(core.route(), Route::Login);
  const auto result = core.signIn(pin(QString::fromLatin1(c.pin)));
  ASSERT_TRUE(std::holds_alternative<SessionInfo>(result));
  const SessionInfo& s = std::get<SessionInfo>(result);
  EXPECT_EQ(s.role, QLatin1String(c.role));
  EXPECT_EQ(s.currency, QLatin1String("SAR"));
  EXPECT_DOUBLE_EQ(s.taxRate, 0.15);
  EXPECT_TRUE(s.taxInclusive);
  EXPECT_EQ(core.current(), s);
  EXPECT_EQ(core.route(), c.route);
  EXPECT_EQ(core.can("payments.take"), c.takesPayments);
  EXPECT_EQ(core.can("kitchen.display.read"), c.readsKitchen);
  EXPECT_FALSE(core.can("no.such.permission"));
  core.logout();
  EXPECT_FALSE(core.current());
  EXPECT_FALSE(core.can("kitchen.display.read"));
  EXPECT_EQ(core.route(), Route::Login);
}

INSTANTIATE_TEST_SUITE_P(
    DemoStaff, SignInByRole,
    testing::Values(RoleCase{"Teller", "1111", "teller", Route::OpenTill, true, false},
                    RoleCase{"Waiter", "2222", "waiter", Route::WaiterTickets, false, false},
                    RoleCase{"Manager", "9999", "branch_manager", Route::OpenTill, true, true},
                    RoleCase{"Kitchen", "5555", "kitchen", Route::DeviceSetup, false, true}),
    [](const testing::TestParamInfo<RoleCase>& info) { return std::string(info.param.name); });

TEST_F(SessionCoreTest, TellerMayAskAManagerForWhatTheyMayNotDoAlone) {
  core.signIn(pin("1111"));
  EXPECT_FALSE(core.can("orders.void"));
  EXPECT_TRUE(core.canAskManager("orders.void"));
  EXPECT_TRUE(core.can("orders.discount.preset"));
  core.setOwnTillOpen(true);
  EXPECT_EQ(core.route(), Route::Order);
}

TEST_F(SessionCoreTest, WrongPinsUntilThrottledThenTheWaitCountsDown) {
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(errorOf(core.signIn(pin("0000"))), CoreError::unauthenticated("PIN not recognized."));
  EXPECT_EQ(core.pinWaitSeconds(), 0u);
  EXPECT_EQ(errorOf(core.signIn(pin("0000"))), CoreError::server(429, "PIN_THROTTLED", "30"));
  EXPECT_EQ(core.pinWaitSeconds(), 30u);
  SimClock::advance(10500ms);
  EXPECT_EQ(core.pinWaitSeconds(), 20u) << "rounded up";
  EXPECT_EQ(errorOf(core.signIn(pin("1111"))), CoreError::server(429, "PIN_THROTTLED", "20"))
      << "even the right PIN waits";
  SimClock::advance(20s);
  EXPECT_EQ(core.pinWaitSeconds(), 0u);
  EXPECT_EQ(errorOf(core.signIn(pin("0000"))), CoreError::server(429, "PIN_THROTTLED", "60"))
      << "the next wait doubles";
  SimClock::advance(60s);
  ASSERT_TRUE(std::holds_alternative<SessionInfo>(core.signIn(pin("1111"))));
  core.logout();
  for (int i = 0; i < 4; ++i) core.signIn(pin("0000"));
  EXPECT_EQ(core.pinWaitSeconds(), 0u) << "a right PIN cleared the count";
}

TEST_F(SessionCoreTest, RefusedPinRequests) {
  EXPECT_EQ(errorOf(core.signIn(pin("11"))).kind, CoreError::Kind::Validation);
  LoginInput other = pin("1111");
  other.branchId = QStringLiteral("br-elsewhere");
  EXPECT_EQ(errorOf(core.signIn(other)).kind, CoreError::Kind::Validation);
  DeviceStore(*store).startReconfigure();
  EXPECT_EQ(core.route(), Route::DeviceSetup);
  EXPECT_EQ(errorOf(core.signIn(pin("1111"))).kind, CoreError::Kind::Validation);
}

TEST_F(SessionCoreTest, ReauthenticationChecksTheNamedPersonsPin) {
  LoginInput reauth = pin("2222");
  reauth.displayName = QStringLiteral("Sara Nadim");
  EXPECT_EQ(errorOf(core.login(reauth)), CoreError::unauthenticated("wrong pin"))
      << "Omar's PIN is not Sara's";
  reauth.pin = QStringLiteral("1111");
  EXPECT_EQ(std::get<SessionInfo>(core.login(reauth)).userId, QLatin1String("stf-teller-01"));
}

TEST_F(SessionCoreTest, ManagerEmailSignInNeedsTheServiceAndTheRightPassword) {
  LoginInput email;
  email.mode = LoginInput::Mode::Email;
  email.email = QStringLiteral("  Manager@Demo.Kavro ");
  email.password = QStringLiteral("wrong");
  EXPECT_EQ(errorOf(core.login(email)).kind, CoreError::Kind::Unauthenticated);
  email.password = QStringLiteral("demo-manager-pass");
  TestControl::setOffline(true);
  EXPECT_EQ(errorOf(core.login(email)).kind, CoreError::Kind::Offline);
  TestControl::setOffline(false);
  EXPECT_EQ(std::get<SessionInfo>(core.login(email)).role, QLatin1String("branch_manager"));
}

TEST_F(SessionCoreTest, WrongPasswordsAreThrottledLikePinsWhicheverAddressTheyTry) {
  LoginInput email;
  email.mode = LoginInput::Mode::Email;
  email.email = QStringLiteral("manager@demo.kavro");
  email.password = QStringLiteral("guess");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(errorOf(core.login(email)).kind, CoreError::Kind::Unauthenticated);
  email.email = QStringLiteral("nobody@demo.kavro");
  EXPECT_EQ(errorOf(core.login(email)).kind, CoreError::Kind::Unauthenticated);
  const CoreError throttled =
      CoreError::server(429, "LOGIN_THROTTLED", "Too many wrong passwords. Try again in 30 s.");
  EXPECT_EQ(errorOf(core.login(email)), throttled);
  email.email = QStringLiteral("manager@demo.kavro");
  email.password = QStringLiteral("demo-manager-pass");
  EXPECT_EQ(errorOf(core.login(email)), throttled) << "even the right password waits";
  EXPECT_EQ(core.pinWaitSeconds(), 0u) << "PINs are counted apart";
  SimClock::advance(30s);
  EXPECT_EQ(std::get<SessionInfo>(core.login(email)).role, QLatin1String("branch_manager"));
  email.password = QStringLiteral("guess");
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(errorOf(core.login(email)).kind, CoreError::Kind::Unauthenticated)
        << "the right password cleared the count";
}

TEST_F(SessionCoreTest, AnotherInstanceOnTheSameDatabaseGetsNoFreshGuesses) {
  for (int i = 0; i < 5; ++i) core.signIn(pin("0000"));
  SessionCore next{config("/tmp/kavro-test.db"), *store};
  EXPECT_EQ(next.pinWaitSeconds(), 30u);
  EXPECT_EQ(errorOf(next.signIn(pin("1111"))), CoreError::server(429, "PIN_THROTTLED", "30"));
}

TEST_F(SessionCoreTest, SessionIsCachedForTheNextInstanceOnTheSameDatabase) {
  core.signIn(pin("1111"));
  SessionCore next{config("/tmp/kavro-test.db"), *store};
  SessionCore elsewhere{config("/tmp/other.db"), *store};
  EXPECT_FALSE(next.current());
  EXPECT_EQ(next.restoreCached(), core.current());
  EXPECT_FALSE(elsewhere.restoreCached());
  core.logout();
  SessionCore afterLogout{config("/tmp/kavro-test.db"), *store};
  EXPECT_FALSE(afterLogout.restoreCached());
}

TEST_F(SessionCoreTest, LanguageSwitchChangesTextsAndDirectionAtOnce) {
  EXPECT_EQ(core.locale(), QLatin1String("en"));
  EXPECT_FALSE(core.isRtl());
  EXPECT_EQ(core.tr("err.cart_empty"), QLatin1String("The cart is empty."));
  core.setLocale("ar");
  EXPECT_EQ(core.locale(), QLatin1String("ar"));
  EXPECT_TRUE(core.isRtl());
  EXPECT_EQ(core.tr("err.cart_empty"), QStringLiteral("السلة فارغة."));
  EXPECT_EQ(core.tr("no.such.key"), QLatin1String("no.such.key"));
  EXPECT_EQ(core.paymentMethodLabel("cash"), QStringLiteral("نقدًا"));
  EXPECT_EQ(core.paymentMethodLabel("voucher"), QLatin1String("voucher"));
  core.setLocale("xx");
  EXPECT_EQ(core.locale(), QLatin1String("ar")) << "an unknown language changes nothing";
}

// Texts are read on any thread (the UI thread's synchronous calls answer beside the worker) while the
// language may switch: every answer is whole, in one language or the other, and the switch lands.
TEST_F(SessionCoreTest, LanguageSwitchWhileOtherThreadsReadTexts) {
  const QString key = QStringLiteral("err.cart_empty");
  const QString english = core.tr(key);
  core.setLocale("ar");
  const QString arabic = core.tr(key);
  ASSERT_NE(english, arabic);
  const QByteArray utf8Key = key.toUtf8();
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::atomic<int> reads{0};
  auto reader = [&] {
    while (!done.load()) {
      const QString text = core.tr(key);
      const QByteArray* bytes = core.trUtf8(utf8Key);
      const QString locale = core.locale();
      if ((text != english && text != arabic) || bytes == nullptr ||
          (*bytes != english.toUtf8() && *bytes != arabic.toUtf8()) ||
          (locale != QLatin1String("en") && locale != QLatin1String("ar")))
        ++wrong;
      ++reads;
    }
  };
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) readers.emplace_back(reader);
  for (int i = 0; i < 2000 || reads.load() < 2000; ++i) core.setLocale(i % 2 == 0 ? "en" : "ar");
  core.setLocale("en");
  done = true;
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(core.locale(), QLatin1String("en"));
  EXPECT_EQ(core.tr(key), english);
  EXPECT_FALSE(core.isRtl());
}

// The wire's form of the texts is the same texts, for every key of both languages; a key without a
// text has none (the caller answers with the key).
TEST_F(SessionCoreTest, Utf8TextsMatchTheTexts) {
  const DemoData& data = DemoData::get();
  for (const char* locale : {"en", "ar"}) {
    core.setLocale(locale);
    for (const QString& key : data.texts.value(QLatin1String(locale)).keys()) {
      const QByteArray* bytes = core.trUtf8(key.toUtf8());
      ASSERT_NE(bytes, nullptr) << key.toStdString();
      EXPECT_EQ(QString::fromUtf8(*bytes), core.tr(key)) << key.toStdString();
    }
  }
  EXPECT_EQ(core.trUtf8("no.such.key"), nullptr);
  EXPECT_EQ(core.tr("no.such.key"), QLatin1String("no.such.key"));
}

TEST(DemoData, PinsAreStoredOnlyAsSaltedHashes) {
  QFile file(QStringLiteral(":/simcore/data/branch.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  for (const char* secret : {"\"1111\"", "\"2222\"", "\"9999\"", "\"5555\"", "demo-manager-pass"})
    EXPECT_FALSE(text.contains(secret)) << secret;
  const DemoData& data = DemoData::get();
  const std::unique_ptr<Store> store = Store::open(QStringLiteral(":memory:"));
  const QList<StaffMember> staff = BranchArea(*store).staff();
  ASSERT_EQ(staff.size(), 4);
  EXPECT_NE(staff[0].pin.salt, staff[1].pin.salt);
  EXPECT_TRUE(data.matches(staff[0].pin, "1111"));
  EXPECT_FALSE(data.matches(staff[0].pin, "1112"));
  EXPECT_TRUE(staff[2].password && data.matches(*staff[2].password, "demo-manager-pass"));
  EXPECT_FALSE(staff[0].password);
}

}  // namespace
}  // namespace simcore
