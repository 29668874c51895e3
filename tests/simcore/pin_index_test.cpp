// PINs through the branch's PIN index, over the real entry points: what a sign-in and a manager's
// approval cost as the staff grows, that the worker answers other calls while a PIN is derived, and that
// throttling and shared PINs hold as they did.
#include <gtest/gtest.h>

#include <future>
#include <algorithm>
#include <QTemporaryDir>

#include <SQLiteCpp/Statement.h>

#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/api/approvals.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/api/staff_pool.h"
#include "simcore/branch_area.h"
#include "simcore/device_store.h"
#include "simcore/demo_data.h"
#include "simcore/secrets.h"
#include "simcore/store.h"
#include "simcore_fixture.h"

namespace kavro::test {
namespace {

LoginRequest pinLogin(const QString& pin) {
  return LoginRequest({.mode = LoginMode::pin, .pin = pin});
}

// Active waiters beside the demo's four, each with a PIN of their own in the index: 7000, 7001, ...
void addStaff(simcore::Store& store, int count) {
  const simcore::PinIndexSetting index = simcore::BranchArea(store).pinIndex();
  store.write({}, [&](SQLite::Database& db) {
    for (int i = 0; i < count; ++i) {
      const QByteArray key = simcore::Secrets::pinKey(QString::number(7000 + i), index);
      SQLite::Statement q(db,
                          "INSERT INTO staff (id, display_name, role, pin_form, pin_salt, pin_hash) "
                          "VALUES (?, ?, 'waiter', 'key', x'', ?)");
      q.bind(1, QStringLiteral("stf-extra-%1").arg(i).toStdString());
      q.bind(2, QStringLiteral("Extra %1").arg(i).toStdString());
      q.bind(3, key.constData(), int(key.size()));
      q.exec();
    }
  });
}

class PinIndexTest : public SimcoreFixture {
 protected:
  void TearDown() override { simcore::TestControl::reset(); }

  // Every demo person signs in once.
  void renewDemoStaff() {
    for (const char* pin : {"1111", "2222", "9999", "5555"}) {
      signIn(pin);
      settled(core->logout(false));
    }
  }

  // The demo teller's stored key and the salt kept beside it (none once it is under the device's own).
  static std::pair<QByteArray, QByteArray> tellerKey(simcore::Store& store) {
    SQLite::Statement q(store.db(), "SELECT pin_salt, pin_hash FROM staff WHERE id = 'stf-teller-01'");
    if (!q.executeStep()) return {};
    const auto blob = [&q](int i) {
      return QByteArray(static_cast<const char*>(q.getColumn(i).getBlob()), q.getColumn(i).getBytes());
    };
    return {blob(0), blob(1)};
  }

  // Memory-hard derivations `call` made.
  template <typename Call>
  unsigned long long derivationsOf(Call&& call) {
    const unsigned long long before = simcore::Secrets::derivations();
    call();
    return simcore::Secrets::derivations() - before;
  }
};

struct StaffCase {
  const char* name;
  int extra;  // people beside the demo's four
};

class CostWithStaff : public PinIndexTest, public testing::WithParamInterface<StaffCase> {};

// One derivation of the typed PIN finds its owner, right or wrong, however many people the branch has
// (once everyone's key is under the device's own salt).
TEST_P(CostWithStaff, ASignInAndAnApprovalDeriveThePinOnce) {
  renewDemoStaff();
  addStaff(site->store(), GetParam().extra);
  const QString last = QString::number(7000 + GetParam().extra - 1);
  if (GetParam().extra > 0) {
    EXPECT_EQ(derivationsOf([&] { EXPECT_EQ(settled(core->signIn(pinLogin(last))).userId(),
                                            QStringLiteral("stf-extra-%1").arg(GetParam().extra - 1)); }),
              1u);
    settled(core->logout(false));
  }
  EXPECT_EQ(derivationsOf([&] { failure(core->signIn(pinLogin(QStringLiteral("6999")))); }), 1u);
  EXPECT_EQ(derivationsOf([&] { signIn("1111"); }), 1u);
  EXPECT_EQ(derivationsOf([&] { EXPECT_EQ(settled(core->approveStaffDrink(QStringLiteral("9999"))).auxName(),
                                          QStringLiteral("Layla Mansour")); }),
            1u);
  EXPECT_EQ(derivationsOf([&] { failure(core->approveStaffDrink(QStringLiteral("6999"))); }), 1u);
}

INSTANTIATE_TEST_SUITE_P(Staff, CostWithStaff,
                         testing::Values(StaffCase{"demoFour", 0}, StaffCase{"twenty", 16}, StaffCase{"fifty", 46}),
                         [](const auto& info) { return std::string(info.param.name); });

// Holds simcore's worker until released, so that calls made meanwhile wait in its queue together.
class HeldWorker {
 public:
  HeldWorker() {
    std::shared_future<void> gate = gate_.get_future().share();
    simcore::Runtime::instance().later([gate] { gate.wait(); });
  }
  ~HeldWorker() { release(); }
  void release() {
    if (released_) return;
    released_ = true;
    gate_.set_value();
  }

 private:
  std::promise<void> gate_;
  bool released_ = false;
};

struct AsideCase {
  const char* name;
  QCoro::Task<void> (*call)(KavroBridge& core);  // made by the teller, signed in
};

class ChecksAside : public PinIndexTest, public testing::WithParamInterface<AsideCase> {};

// A PIN is derived beside the worker: a menu listing sent after it is answered first, and the PIN's
// call still answers.
TEST_P(ChecksAside, AMenuListingSentDuringTheCheckIsAnsweredFirst) {
  signIn("1111");
  QStringList answered;
  const auto note = [&answered](QCoro::Task<void> task, QString name) -> QCoro::Task<void> {
    co_await std::move(task);
    answered << name;
  };
  {
    HeldWorker held;
    auto pinCall = note(GetParam().call(*core), QStringLiteral("pin"));
    auto listing = note(
        [](KavroBridge& c) -> QCoro::Task<void> { EXPECT_FALSE((co_await c.listMenuItems()).isEmpty()); }(*core),
        QStringLiteral("menu"));
    held.release();
    settled(pinCall);
    settled(listing);
  }
  EXPECT_EQ(answered, (QStringList{QStringLiteral("menu"), QStringLiteral("pin")}));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ChecksAside,
    testing::Values(AsideCase{"signIn",
                              [](KavroBridge& c) -> QCoro::Task<void> {
                                EXPECT_EQ((co_await c.signIn(pinLogin(QStringLiteral("2222")))).role(),
                                          QStringLiteral("waiter"));
                              }},
                    AsideCase{"approval",
                              [](KavroBridge& c) -> QCoro::Task<void> {
                                EXPECT_EQ((co_await c.approveStaffDrink(QStringLiteral("9999"))).auxName(),
                                          QStringLiteral("Layla Mansour"));
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

// Wrong PINs sent together count as if sent one after another: the fifth starts the wait and the
// sixth meets it, though all six were derived side by side.
TEST_F(PinIndexTest, WrongPinsSentTogetherAreThrottledInTurn) {
  QStringList outcomes;
  std::vector<QCoro::Task<void>> calls;
  {
    HeldWorker held;
    for (int i = 0; i < 6; ++i)
      calls.push_back([](KavroBridge& c, QStringList& out) -> QCoro::Task<void> {
        try {
          co_await c.signIn(pinLogin(QStringLiteral("0000")));
          out << QStringLiteral("signed in");
        } catch (const KavroError& e) {
          out << (e.toString().contains(QLatin1String("PIN_THROTTLED")) ? QStringLiteral("wait")
                                                                         : QStringLiteral("wrong"));
        }
      }(*core, outcomes));
  }
  for (QCoro::Task<void>& call : calls) settled(call);
  EXPECT_EQ(outcomes, (QStringList{QStringLiteral("wrong"), QStringLiteral("wrong"), QStringLiteral("wrong"),
                                    QStringLiteral("wrong"), QStringLiteral("wait"), QStringLiteral("wait")}));
  EXPECT_TRUE(failure(core->signIn(pinLogin(QStringLiteral("1111")))).toString().contains(QLatin1String("PIN_THROTTLED")))
      << "a right PIN waits too";
}

// Two active people can never hold one PIN in the index.
TEST_F(PinIndexTest, TheIndexRefusesAPinAlreadyHeld) {
  signIn("1111");  // the teller's key, renewed into the device's index
  const QByteArray key = simcore::Secrets::pinKey(QStringLiteral("1111"), simcore::BranchArea(site->store()).pinIndex());
  EXPECT_THROW(site->store().write({}, [&](SQLite::Database& db) {
    SQLite::Statement q(db,
                        "INSERT INTO staff (id, display_name, role, pin_form, pin_salt, pin_hash) "
                        "VALUES ('stf-copy', 'Copy', 'teller', 'key', x'', ?)");
    q.bind(1, key.constData(), int(key.size()));
    q.exec();
  }),
               KavroError);
}

// The salt builds before this one shipped in the demo data, and the demo PINs: what a table made from the
// program's own data is made of.
const QByteArray kShippedSalt = QByteArray::fromHex("4281a360f71743ea734a6389d2c2bde1");
const std::pair<const char*, const char*> kDemoPins[] = {
    {"stf-teller-01", "1111"}, {"stf-waiter-01", "2222"}, {"stf-manager-01", "9999"}, {"stf-kitchen-01", "5555"}};

// Each staff member's PIN form, the salt kept beside the key and the key.
struct StoredPin {
  QString form;
  QByteArray salt;
  QByteArray key;
};
QHash<QString, StoredPin> storedPins(simcore::Store& store) {
  QHash<QString, StoredPin> out;
  SQLite::Statement q(store.db(), "SELECT id, pin_form, pin_salt, pin_hash FROM staff");
  const auto blob = [&q](int i) {
    return QByteArray(static_cast<const char*>(q.getColumn(i).getBlob()), q.getColumn(i).getBytes());
  };
  while (q.executeStep())
    out.insert(QString::fromUtf8(q.getColumn(0).getText()),
               StoredPin{QString::fromUtf8(q.getColumn(1).getText()), blob(2), blob(3)});
  return out;
}

// Every key of `store` is its PIN's key under the device's own index, nothing beside it, and no key is
// found by a table made under the shipped salt.
void expectAllUnderOwnSalt(simcore::Store& store) {
  const simcore::PinIndexSetting own = simcore::BranchArea(store).pinIndex();
  EXPECT_NE(own.salt, kShippedSalt);
  EXPECT_FALSE(own.salt.isEmpty());
  const QHash<QString, StoredPin> stored = storedPins(store);
  QList<QByteArray> table;
  for (const auto& [id, pin] : kDemoPins)
    table << simcore::Secrets::pinKey(QString::fromLatin1(pin), {kShippedSalt, own.cost});
  for (const auto& [id, pin] : kDemoPins) {
    SCOPED_TRACE(id);
    const StoredPin p = stored.value(QString::fromLatin1(id));
    EXPECT_EQ(p.form, QStringLiteral("key"));
    EXPECT_TRUE(p.salt.isEmpty()) << "kept under another salt";
    EXPECT_EQ(p.key, simcore::Secrets::pinKey(QString::fromLatin1(pin), own));
    EXPECT_FALSE(table.contains(p.key)) << "found by the table made from the program's own data";
  }
}

// Each device makes a salt of its own, and every key is under it from the start: nobody has to sign in
// first, and one device's keys say nothing of another's.
TEST_F(PinIndexTest, EveryKeyIsUnderTheDevicesOwnSaltFromActivation) {
  QTemporaryDir otherDir;
  ASSERT_TRUE(otherDir.isValid());
  const QString otherPath = otherDir.filePath(QStringLiteral("kavro.db"));
  std::shared_ptr<KavroBridge> other = settled(KavroBridgeImpl::newInstance(bridge, configFor(otherPath)));
  settled(other->activateDevice(QStringLiteral("DEMO-1234")));
  const std::shared_ptr<simcore::Site> otherSite = simcore::Site::open(otherPath);

  for (simcore::Site* device : {site.get(), otherSite.get()}) expectAllUnderOwnSalt(device->store());
  EXPECT_NE(simcore::BranchArea(site->store()).pinIndex().salt, simcore::BranchArea(otherSite->store()).pinIndex().salt);
  EXPECT_NE(tellerKey(site->store()), tellerKey(otherSite->store()));

  EXPECT_EQ(derivationsOf([&] { signIn("1111"); }), 1u) << "found in the device's own index at once";
  EXPECT_EQ(core->currentSession()->userId(), QStringLiteral("stf-teller-01"));
  // Activated again (another branch): a salt of its own again, every key made under it.
  const QByteArray before = simcore::BranchArea(site->store()).pinIndex().salt;
  settled(core->logout(false));
  settled(core->activateDevice(QStringLiteral("DEMO-5678")));
  expectAllUnderOwnSalt(site->store());
  EXPECT_EQ(simcore::BranchArea(site->store()).pinIndex().salt, before) << "one salt per device";
  const QHash<QString, StoredPin> pins = storedPins(site->store());
  EXPECT_TRUE(std::all_of(pins.cbegin(), pins.cend(), [](const StoredPin& p) { return p.salt.isEmpty(); }));
}

// A device activated by an earlier build kept a key under the shipped salt until its owner signed in (the
// kitchen never did): the upgrade makes it under the device's own, and it still signs its owner in.
TEST(PinIndexUpgrade, KeysLeftUnderTheShippedSaltAreMadeUnderTheDevicesOwn) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("kavro.db"));
  {
    const std::unique_ptr<simcore::Store> older = simcore::Store::open(path, 22);
    simcore::DeviceStore(*older).activate(QStringLiteral("DEMO-1234"));
    const simcore::PinIndexSetting own = simcore::BranchArea(*older).pinIndex();
    older->write({}, [&](SQLite::Database& db) {
      // As those builds left it: the teller renewed by a sign-in, the others under the shipped salt.
      for (const auto& [id, pin] : kDemoPins) {
        if (QLatin1String(id) == QLatin1String("stf-teller-01")) continue;
        const QByteArray key = simcore::Secrets::pinKey(QString::fromLatin1(pin), {kShippedSalt, own.cost});
        SQLite::Statement q(db, "UPDATE staff SET pin_form = 'key', pin_salt = ?, pin_hash = ? WHERE id = ?");
        q.bind(1, kShippedSalt.constData(), int(kShippedSalt.size()));
        q.bind(2, key.constData(), int(key.size()));
        q.bind(3, id);
        q.exec();
      }
    });
    ASSERT_EQ(storedPins(*older).value(QStringLiteral("stf-kitchen-01")).salt, kShippedSalt);
  }
  const std::unique_ptr<simcore::Store> upgraded = simcore::Store::open(path);
  expectAllUnderOwnSalt(*upgraded);
  EXPECT_EQ(simcore::BranchArea(*upgraded).ownersOfPin(QStringLiteral("5555")).people.size(), 1);
}

}  // namespace
}  // namespace kavro::test
