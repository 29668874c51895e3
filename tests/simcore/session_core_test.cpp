// simcore's session side over the demo branch: PIN sign-in by role, throttling, e-mail sign-in,
// the cached session, languages and texts.
#include <gtest/gtest.h>

#include <QFile>
#include <QHash>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "older_database.h"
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

// ---- verifiers ------------------------------------------------------------------------------------

// The verifiers the store holds now, by staff id.
QHash<QString, StaffMember> staffNow(Store& store) {
  QHash<QString, StaffMember> out;
  for (const StaffMember& m : BranchArea(store).staff()) out.insert(m.id, m);
  return out;
}

enum class SecretKind { pin, password };

const SecretHash& verifierOf(const StaffMember& m, SecretKind kind) {
  return kind == SecretKind::pin ? m.pin : *m.password;
}

// A device upgraded from a database of the builds before (test::OlderDatabase), set up for the demo
// branch.
class UpgradedDevice : public testing::Test {
 protected:
  void SetUp() override {
    SimClock::useManual(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC));
    DeviceStore(*store).activate(QStringLiteral("DEMO-1234"));
  }
  void TearDown() override { TestControl::reset(); }

  test::OlderDatabase older;
  const std::unique_ptr<Store> store = Store::open(older.path);
  SessionCore core{{"https://demo", "demo", older.path, "en", std::nullopt}, *store};
};

// The upgrade makes every older key memory-hard without its secret (the record names the form), and
// none of the older keys' bytes is left in the database file or its -wal file, the waiter's, which
// only a page in the log still held, included.
TEST(VerifierUpgrade, LeavesNoOlderKeyInTheFiles) {
  test::OlderDatabase older;
  ASSERT_EQ(older.olderKeysLeft().size(), older.olderKeys.size()) << "the database as builds before left it";
  const std::unique_ptr<Store> store = Store::open(older.path);
  EXPECT_EQ(older.olderKeysLeft(), QList<QByteArray>());
  EXPECT_EQ(test::fileBytes(older.path + QStringLiteral("-wal")).size(), 0);
  for (const StaffMember& m : BranchArea(*store).staff()) {
    const bool renewedBefore = m.id == QLatin1String("stf-waiter-01");
    EXPECT_EQ(m.pin.form, renewedBefore ? SecretForm::argon2id : SecretForm::argon2idPbkdf2) << qPrintable(m.id);
    EXPECT_TRUE(m.pin.hash.startsWith("$argon2id$v=19$")) << qPrintable(m.id);
    if (m.password) {
      EXPECT_EQ(m.password->form, SecretForm::argon2idPbkdf2);
    }
  }
}

struct ProofCase {
  const char* name;
  std::function<bool(SessionCore&, Store&)> prove;  // true: the secret was taken
  const char* staffId;
  SecretKind kind;
  const char* secret;
  SecretForm upgraded;  // the form the upgrade left
};

class VerifierRenewal : public UpgradedDevice, public testing::WithParamInterface<ProofCase> {};

// The first time a secret is proved right after the upgrade, its verifier takes the current form: a
// PIN its key in the branch's index, a password an Argon2id string at the set cost. The secret keeps
// working, and nobody else's verifier changes.
TEST_P(VerifierRenewal, TheFirstRightSecretReplacesTheUpgradedForm) {
  const ProofCase& c = GetParam();
  const QString id = QString::fromLatin1(c.staffId);
  const QHash<QString, StaffMember> before = staffNow(*store);
  ASSERT_EQ(verifierOf(before.value(id), c.kind).form, c.upgraded);

  ASSERT_TRUE(c.prove(core, *store));
  const QHash<QString, StaffMember> after = staffNow(*store);
  const SecretHash renewed = verifierOf(after.value(id), c.kind);
  const QByteArray files = test::fileBytes(older.path) + test::fileBytes(older.path + QStringLiteral("-wal"));
  EXPECT_FALSE(files.contains(verifierOf(before.value(id), c.kind).hash)) << "the replaced verifier left the files";
  EXPECT_TRUE(renewed.salt.isEmpty());
  const QString secret = QString::fromLatin1(c.secret);
  if (c.kind == SecretKind::pin) {
    EXPECT_EQ(renewed.form, SecretForm::pinKey);
    EXPECT_EQ(renewed.hash, Secrets::pinKey(secret, BranchArea(*store).pinIndex()));
  } else {
    EXPECT_EQ(renewed.form, SecretForm::argon2id);
    EXPECT_TRUE(renewed.hash.startsWith("$argon2id$v=19$m=8,t=1,p=1$")) << renewed.hash.toStdString();
    EXPECT_TRUE(Secrets::matches(renewed, secret));
  }
  for (auto it = before.begin(); it != before.end(); ++it) {
    if (it.key() == id) continue;
    EXPECT_EQ(after[it.key()].pin.hash, it->pin.hash) << qPrintable(it.key());
  }

  core.logout();
  EXPECT_TRUE(c.prove(core, *store)) << "the renewed verifier takes the same secret";
  EXPECT_EQ(verifierOf(staffNow(*store).value(id), c.kind).hash, renewed.hash) << "a current verifier is kept";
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

LoginInput pinOf(const char* pin) {
  LoginInput in;
  in.pin = QString::fromLatin1(pin);
  in.branchId = QStringLiteral("br-olaya");
  return in;
}

INSTANTIATE_TEST_SUITE_P(
    Proofs, VerifierRenewal,
    testing::Values(
        ProofCase{"pinSignIn", [](SessionCore& c, Store&) { return took(c.signIn(pinOf("1111"))); }, "stf-teller-01",
                  SecretKind::pin, "1111", SecretForm::argon2idPbkdf2},
        // The waiter's PIN was renewed by a build before: an Argon2id string, outside the index.
        ProofCase{"pinRenewedBefore", [](SessionCore& c, Store&) { return took(c.signIn(pinOf("2222"))); },
                  "stf-waiter-01", SecretKind::pin, "2222", SecretForm::argon2id},
        ProofCase{"reauthentication", [](SessionCore& c, Store&) { return took(c.login(reauthAs("Sara Nadim", "1111"))); },
                  "stf-teller-01", SecretKind::pin, "1111", SecretForm::argon2idPbkdf2},
        // Who a PIN belongs to without a sign-in (the attendance punch).
        ProofCase{"personByPin",
                  [](SessionCore& c, Store&) {
                    const Result<StaffMember> found = c.personByPin(QStringLiteral("9999"));
                    return std::holds_alternative<StaffMember>(found) &&
                           std::get<StaffMember>(found).id == QLatin1String("stf-manager-01");
                  },
                  "stf-manager-01", SecretKind::pin, "9999", SecretForm::argon2idPbkdf2},
        ProofCase{"managerPassword", [](SessionCore& c, Store&) { return took(c.login(managerEmail("demo-manager-pass"))); },
                  "stf-manager-01", SecretKind::password, "demo-manager-pass", SecretForm::argon2idPbkdf2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpgradedDevice, AWrongSecretRenewsNothing) {
  const QHash<QString, StaffMember> before = staffNow(*store);
  core.signIn(pinOf("0000"));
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

// Two people of a database from before who hold the same PIN (in older forms, outside the index) are
// both found: the PIN is refused as before, counts as no wrong try, and neither enters the index.
TEST_F(UpgradedDevice, APinTwoPeopleHoldIsRefused) {
  const QByteArray same = Secrets::derive(QStringLiteral("1111")).hash;
  store->write({}, [&](SQLite::Database& db) {
    SQLite::Statement q(db,
                        "INSERT INTO staff (id, display_name, role, pin_form, pin_salt, pin_hash) "
                        "VALUES ('stf-teller-02', 'Sami', 'teller', 'argon2id', x'', ?)");
    q.bind(1, same.constData(), int(same.size()));
    q.exec();
  });
  const CoreError shared = CoreError::unauthenticated(
      QStringLiteral("This PIN belongs to more than one person. Ask a manager for a new PIN."));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(std::get<CoreError>(core.signIn(pinOf("1111"))), shared) << i;
  EXPECT_EQ(std::get<CoreError>(core.personByPin(QStringLiteral("1111"))), shared);
  EXPECT_TRUE(took(core.login(reauthAs("Sami", "1111")))) << "a re-authentication names whose PIN it is";
  for (const StaffMember& m : BranchArea(*store).staff()) EXPECT_NE(m.pin.form, SecretForm::pinKey) << qPrintable(m.id);
  core.logout();
  EXPECT_TRUE(took(core.signIn(pinOf("2222")))) << "no wait was started";
}

// A password verifier made at another cost (the setting was raised or lowered since) is made again at
// the next right password, so a device follows its setting without anyone typing a new one.
TEST_F(SessionCoreTest, APasswordOfAnotherCostIsRenewedAtTheNextRightOne) {
  const SecretCost lowest = Secrets::cost();
  const auto passwordNow = [&] { return staffNow(*store)[QStringLiteral("stf-manager-01")].password->hash; };
  Secrets::setCost({.passes = 2, .memoryKiB = 16});
  ASSERT_TRUE(took(core.login(managerEmail("demo-manager-pass"))));
  EXPECT_TRUE(passwordNow().startsWith("$argon2id$v=19$m=16,t=2,p=1$"));
  Secrets::setCost(lowest);
  core.logout();
  ASSERT_TRUE(took(core.login(managerEmail("demo-manager-pass"))));
  EXPECT_TRUE(passwordNow().startsWith("$argon2id$v=19$m=8,t=1,p=1$"));
}

// Made when the test runs, not when it is registered: a verifier derived before main sets the tests'
// cost is derived at the production cost, in every process of the binary.
struct DamagedCase {
  const char* name;
  SecretHash (*stored)();
};

class DamagedVerifier : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedVerifier, MatchesNothing) {
  const SecretHash stored = GetParam().stored();
  EXPECT_FALSE(Secrets::matches(stored, QStringLiteral("1111")));
  EXPECT_FALSE(Secrets::matches(stored, QString()));
}

INSTANTIATE_TEST_SUITE_P(
    Verifiers, DamagedVerifier,
    testing::Values(DamagedCase{"empty", [] { return SecretHash{}; }},
                    DamagedCase{"prefixOnly", [] { return SecretHash{SecretForm::argon2id, {}, "$argon2id$"}; }},
                    DamagedCase{"cutShort",
                                [] {
                                  return SecretHash{SecretForm::argon2id, {},
                                                    "$argon2id$v=19$m=8,t=1,p=1$c2FsdHNhbHQ"};
                                }},
                    DamagedCase{"tooLong",
                                [] { return SecretHash{SecretForm::argon2id, {}, "$argon2id$" + QByteArray(200, 'a')}; }},
                    DamagedCase{"upgradedWithoutSalt",
                                [] {
                                  return SecretHash{SecretForm::argon2idPbkdf2, {},
                                                    Secrets::derive(QStringLiteral("1111")).hash};
                                }},
                    // The older form is only upgraded, never taken: this is 1111's key.
                    DamagedCase{"olderForm",
                                [] {
                                  return SecretHash{SecretForm::pbkdf2, QByteArray(16, 's'),
                                                    test::olderKey("1111", QByteArray(16, 's'))};
                                }},
                    // A PIN key is found by lookup in its branch's index, never checked by itself.
                    DamagedCase{"pinKey",
                                [] {
                                  return SecretHash{SecretForm::pinKey, {},
                                                    Secrets::pinKey(QStringLiteral("1111"),
                                                                    {QByteArray(16, 's'), {.passes = 1, .memoryKiB = 8}})};
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Secrets, EachVerifierHasItsOwnSalt) {
  const SecretHash a = Secrets::derive(QStringLiteral("1111"));
  const SecretHash b = Secrets::derive(QStringLiteral("1111"));
  EXPECT_NE(a.hash, b.hash) << "the same PIN twice gives two verifiers";
  EXPECT_TRUE(Secrets::matches(a, QStringLiteral("1111")));
  EXPECT_TRUE(Secrets::matches(b, QStringLiteral("1111")));
  EXPECT_FALSE(a.hash.contains("1111"));
}

// What a new database gets from the demo data itself (the other tests seed from the PINs they type, at
// their low cost): only current forms, made at the data's cost, PIN keys under a salt the database made
// (the data ships no key and no salt, only the published demo PINs), no password in the clear, and each
// demo secret finds its person.
TEST(DemoData, SeedsOnlyCurrentVerifiers) {
  QFile file(QStringLiteral(":/simcore/data/branch.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  for (const char* shipped : {"\"salt\"", "\"key\"", "demo-manager-pass"}) EXPECT_FALSE(text.contains(shipped)) << shipped;

  const Secrets::ClearSecrets tests = Secrets::demoSeedSecrets();
  Secrets::seedDemoFrom({});
  const std::unique_ptr<Store> store = Store::open(QStringLiteral(":memory:"));
  Secrets::seedDemoFrom(tests);
  BranchArea branch(*store);
  EXPECT_EQ(branch.pinIndex().cost, DemoData::get().pinIndex.cost);
  EXPECT_EQ(branch.pinIndex().cost, (SecretCost{.passes = 3, .memoryKiB = 19456}));
  const QList<StaffMember> staff = branch.staff();
  ASSERT_EQ(staff.size(), 4);
  for (const StaffMember& m : staff) {
    EXPECT_EQ(m.pin.form, SecretForm::pinKey) << qPrintable(m.id);
    EXPECT_TRUE(m.pin.salt.isEmpty()) << qPrintable(m.id);
  }
  ASSERT_TRUE(staff[2].password);
  EXPECT_EQ(staff[2].password->form, SecretForm::argon2id);
  EXPECT_TRUE(staff[2].password->hash.startsWith("$argon2id$v=19$m=19456,t=3,p=1$"));
  EXPECT_FALSE(staff[0].password);

  const auto ownerOf = [&branch](const char* pin) {
    const QList<StaffMember> people = branch.ownersOfPin(QString::fromLatin1(pin)).people;
    return people.size() == 1 ? people.first().id : QString();
  };
  EXPECT_EQ(ownerOf("1111"), QLatin1String("stf-teller-01"));
  EXPECT_EQ(ownerOf("2222"), QLatin1String("stf-waiter-01"));
  EXPECT_EQ(ownerOf("9999"), QLatin1String("stf-manager-01"));
  EXPECT_EQ(ownerOf("5555"), QLatin1String("stf-kitchen-01"));
  EXPECT_EQ(ownerOf("1112"), QString());
  EXPECT_TRUE(branch.provePassword(staff[2], QStringLiteral("demo-manager-pass")).right);
  EXPECT_FALSE(branch.provePassword(staff[2], QStringLiteral("demo-manager-pas")).right);
}

}  // namespace
}  // namespace simcore
