// simcore's session side over the demo branch: PIN sign-in by role, throttling, e-mail sign-in,
// the cached session, languages and texts.
#include <gtest/gtest.h>

#include <QFile>
#include <QHash>

#include <functional>

#include "simcore/branch_area.h"
#include "simcore/device_store.h"
#include "simcore/secrets.h"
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

// ---- verifiers ------------------------------------------------------------------------------------

// The verifiers the store holds now, by staff id.
QHash<QString, StaffMember> staffNow(Store& store) {
  QHash<QString, StaffMember> out;
  for (const StaffMember& m : BranchArea(store).staff()) out.insert(m.id, m);
  return out;
}

const SecretHash& verifierOf(const StaffMember& m, SecretKind kind) {
  return kind == SecretKind::pin ? m.pin : *m.password;
}

struct ProofCase {
  const char* name;
  std::function<bool(SessionCore&)> prove;  // true: the secret was taken
  const char* staffId;
  SecretKind kind;
  const char* secret;
};

class VerifierRenewal : public SessionCoreTest, public testing::WithParamInterface<ProofCase> {};

// The demo data holds the older PBKDF2 form (as does every database made before): the first time a
// secret is proved right its verifier becomes Argon2id at the set cost, with the salt inside, and the
// secret keeps working; nobody else's verifier changes.
TEST_P(VerifierRenewal, TheFirstRightSecretReplacesTheOlderForm) {
  const ProofCase& c = GetParam();
  const QString id = QString::fromLatin1(c.staffId);
  const QHash<QString, StaffMember> before = staffNow(*store);
  const StaffMember was = before.value(id);
  ASSERT_FALSE(verifierOf(was, c.kind).salt.isEmpty()) << "the demo data's older form";

  ASSERT_TRUE(c.prove(core));
  const QHash<QString, StaffMember> after = staffNow(*store);
  const StaffMember now = after.value(id);
  const SecretHash renewed = verifierOf(now, c.kind);
  EXPECT_TRUE(renewed.salt.isEmpty());
  EXPECT_TRUE(renewed.hash.startsWith("$argon2id$v=19$m=8,t=1,p=1$")) << renewed.hash.toStdString();
  EXPECT_TRUE(Secrets::matches(renewed, QString::fromLatin1(c.secret)));
  EXPECT_FALSE(Secrets::matches(renewed, QString::fromLatin1(c.secret) + QLatin1Char('0')));
  for (auto it = before.begin(); it != before.end(); ++it) {
    if (it.key() == id) continue;
    EXPECT_EQ(after[it.key()].pin.hash, it->pin.hash) << qPrintable(it.key());
  }

  core.logout();
  EXPECT_TRUE(c.prove(core)) << "the renewed verifier takes the same secret";
  const StaffMember again = staffNow(*store).value(id);
  EXPECT_EQ(verifierOf(again, c.kind).hash, renewed.hash) << "a current verifier is kept";
}

LoginInput reauthAs(const char* name, const char* secret) {
  LoginInput in;
  in.pin = QString::fromLatin1(secret);
  in.displayName = QString::fromLatin1(name);
  return in;
}

LoginInput managerEmail(const char* password) {
  LoginInput in;
  in.mode = LoginInput::Mode::Email;
  in.email = QStringLiteral("manager@demo.kavro");
  in.password = QString::fromLatin1(password);
  return in;
}

bool took(const Result<SessionInfo>& r) {
  return std::holds_alternative<SessionInfo>(r);
}

INSTANTIATE_TEST_SUITE_P(
    Proofs, VerifierRenewal,
    testing::Values(
        ProofCase{"pinSignIn",
                  [](SessionCore& c) {
                    LoginInput in;
                    in.pin = QStringLiteral("2222");
                    in.branchId = QStringLiteral("br-olaya");
                    return took(c.signIn(in));
                  },
                  "stf-waiter-01", SecretKind::pin, "2222"},
        ProofCase{"reauthentication", [](SessionCore& c) { return took(c.login(reauthAs("Sara Nadim", "1111"))); },
                  "stf-teller-01", SecretKind::pin, "1111"},
        ProofCase{"managerPassword", [](SessionCore& c) { return took(c.login(managerEmail("demo-manager-pass"))); },
                  "stf-manager-01", SecretKind::password, "demo-manager-pass"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionCoreTest, AWrongSecretRenewsNothing) {
  const QHash<QString, StaffMember> before = staffNow(*store);
  core.signIn(pin("0000"));
  core.login(reauthAs("Sara Nadim", "2222"));
  core.login(managerEmail("guess"));
  const QHash<QString, StaffMember> after = staffNow(*store);
  for (auto it = before.begin(); it != before.end(); ++it) {
    EXPECT_EQ(after[it.key()].pin.hash, it->pin.hash) << qPrintable(it.key());
    EXPECT_EQ(after[it.key()].password.has_value(), it->password.has_value());
    if (it->password) {
      EXPECT_EQ(after[it.key()].password->hash, it->password->hash);
    }
  }
}

// A verifier made at another cost (the setting was raised or lowered since) is made again at the
// next right PIN, so a device follows its setting without anyone re-entering a PIN.
TEST_F(SessionCoreTest, AVerifierOfAnotherCostIsRenewedAtTheNextRightPin) {
  const SecretCost lowest = Secrets::cost();
  Secrets::setCost({.passes = 2, .memoryKiB = 16});
  ASSERT_TRUE(std::holds_alternative<SessionInfo>(core.signIn(pin("1111"))));
  EXPECT_TRUE(staffNow(*store)[QStringLiteral("stf-teller-01")].pin.hash.startsWith("$argon2id$v=19$m=16,t=2,p=1$"));
  Secrets::setCost(lowest);
  core.logout();
  ASSERT_TRUE(std::holds_alternative<SessionInfo>(core.signIn(pin("1111"))));
  EXPECT_TRUE(staffNow(*store)[QStringLiteral("stf-teller-01")].pin.hash.startsWith("$argon2id$v=19$m=8,t=1,p=1$"));
}

struct DamagedCase {
  const char* name;
  SecretHash stored;
};

class DamagedVerifier : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedVerifier, MatchesNothing) {
  EXPECT_FALSE(Secrets::matches(GetParam().stored, QStringLiteral("1111")));
  EXPECT_FALSE(Secrets::matches(GetParam().stored, QString()));
}

INSTANTIATE_TEST_SUITE_P(
    Verifiers, DamagedVerifier,
    testing::Values(DamagedCase{"empty", {}},
                    DamagedCase{"prefixOnly", {{}, "$argon2id$"}},
                    DamagedCase{"cutShort", {{}, "$argon2id$v=19$m=8,t=1,p=1$c2FsdHNhbHQ"}},
                    DamagedCase{"olderFormWithoutSalt", {{}, QByteArray(32, 'k')}},
                    DamagedCase{"tooLong", {{}, "$argon2id$" + QByteArray(200, 'a')}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Secrets, EachVerifierHasItsOwnSalt) {
  const SecretHash a = Secrets::derive(QStringLiteral("1111"));
  const SecretHash b = Secrets::derive(QStringLiteral("1111"));
  EXPECT_NE(a.hash, b.hash) << "the same PIN twice gives two verifiers";
  EXPECT_TRUE(Secrets::matches(a, QStringLiteral("1111")));
  EXPECT_TRUE(Secrets::matches(b, QStringLiteral("1111")));
  EXPECT_FALSE(a.hash.contains("1111"));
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
