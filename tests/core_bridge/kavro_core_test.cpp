// The core started against simcore: start-up, the handle's counts, sign-in until throttled, the
// language, the realtime session and the table-change stream.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

#include "core_bridge/bridge_exception.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/core_handle.h"
#include "test_support/fake_core.h"
#include "core_bridge/generated/api/all.h"
#include "core_bridge/generated/kavro_bridge_impl.h"
#include "core_bridge/kavro_core.h"
#include "core_bridge/kavro_error_message.h"
#include "core_bridge/native_library.h"
#include "simcore/runtime.h"
#include "simcore/sim_clock.h"
#include "simcore/test_control.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;

// Lets the core finish its queued work first, so that what it posts back is already waiting when
// the queued calls are sent on. No event loop runs in these tests' own code, so without this step
// replies and stream events would stay undelivered.
void deliver() {
  simcore::Runtime::instance().drain();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// Delivers what is pending, then takes the task's result; a failed call comes out as an exception,
// which the EXPECT_THROW and catch blocks rely on. The task is taken by reference, so callers keep
// it in a named variable.
template <class T>
T await(QCoro::Task<T>& task) {
  deliver();
  return test::takeResult(task);
}

// The language test relies on the locale being "en" at the start.
KavroConfig config(const QString& db) {
  return KavroConfig(
      {.baseUrl = QStringLiteral("https://demo.example"), .environment = QStringLiteral("prod"),
       .dbPath = db,
       .locale = QStringLiteral("en")});
}

LoginRequest pinRequest(const QString& pin) {
  return LoginRequest({.mode = LoginMode::pin, .pin = pin, .branchId = QStringLiteral("br-olaya")});
}

// Turns the handle's numeric address into the pointer that instanceCount takes as its key. The
// cast to a reference throws std::bad_cast if the bridge is not a KavroBridgeImpl.
const void* addressOf(const KavroBridge& bridge) {
  const auto& impl = dynamic_cast<const KavroBridgeImpl&>(bridge);
  return reinterpret_cast<const void*>(static_cast<quintptr>(impl.handle()->address()));
}

class StartedCore : public testing::Test {
 protected:
  void SetUp() override {
    // Time is fixed before the core starts, so the PIN wait runs down when a test advances the
    // clock and not with real time.
    simcore::SimClock::useManual(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC));
    auto task = KavroCore::start(
        bridge,
        [this] {
          // Counts how often the bridge asks for a process image; a second start on the same
          // bridge must leave this at 1.
          ++imagesMade;
          return std::make_shared<ProcessImage>();
        },
        config(dbPath()));
    core.emplace(await(task));
    auto activated = b().activateDevice(QStringLiteral("DEMO-1234"));  // a device set up for the demo branch
    await(activated);
  }
  // Lets the core go, then clears the controls, so that a panic set up in one test does not reach
  // the next.
  void TearDown() override {
    core.reset();
    simcore::TestControl::reset();
  }
  // Reads through core, so it must not be called once a test has reset core.
  KavroBridge& b() { return *core->bridge(); }
  QString dbPath() const { return dir.filePath(QStringLiteral("kavro.db")); }

  QTemporaryDir dir;
  // Declaration order matters: bridge is built with a reference to watcher and core is started on
  // bridge, and members are destroyed in reverse, so each is gone before what it was built on.
  ShutdownWatcher watcher;
  CoreBridge bridge{watcher};
  int imagesMade = 0;
  std::optional<KavroCore> core;
};

TEST_F(StartedCore, SecondStartMakesASecondInstanceWithoutStartingTheBridgeAgain) {
  auto second = KavroCore::start(
      bridge,
      [this] {
        ++imagesMade;
        return std::make_shared<ProcessImage>();
      },
      config(dbPath()));
  const KavroCore other = await(second);
  EXPECT_EQ(imagesMade, 1);
  // Both instances share one bridge and one database path, yet each has a handle address of its
  // own.
  EXPECT_NE(addressOf(*other.bridge()), addressOf(b()));
  EXPECT_EQ(other.bridge()->version(), b().version());
}

TEST_F(StartedCore, EachCallCarriesOneCountAndTheLastOwnerGivesBackOurs) {
  auto& runtime = simcore::Runtime::instance();
  // Taken while the core is alive; after the last owner has gone it still serves as the key to
  // look up the count.
  const void* address = addressOf(b());
  EXPECT_EQ(runtime.instanceCount(address), 1);
  b().tr(QStringLiteral("err.generic"));
  EXPECT_EQ(runtime.instanceCount(address), 1) << "the sync call's count was dropped by the core";
  // Holds back the sign-in reply, so the count can be read after the core has run the call but
  // before the caller has its answer.
  simcore::TestControl::delayReplies(272);
  auto inFlight = b().signIn(pinRequest(QStringLiteral("1111")));
  runtime.drain();
  EXPECT_EQ(runtime.instanceCount(address), 1) << "the call ran; only its reply is held";
  simcore::TestControl::releaseDelayed();
  await(inFlight);
  // A second shared owner of the same facade. Resetting core must leave the count at 1, and
  // dropping this one brings it to 0.
  std::shared_ptr<KavroBridge> extra = core->bridge();
  core.reset();
  EXPECT_EQ(runtime.instanceCount(address), 1) << "another owner still holds the handle";
  extra.reset();
  EXPECT_EQ(runtime.instanceCount(address), 0);
}

TEST(KavroBridgeImpl, BeforeStartUpEveryCallFailsNotInitialisedAndDispatchesNothing) {
  test::FakeCore fake;
  ShutdownWatcher watcher;
  CoreBridge unstarted(watcher);
  // This bridge was never started, so both the method and newInstance must throw at the call
  // itself, before a task could be awaited. The empty retained list shows that the handle's count
  // was not raised either.
  KavroBridgeImpl impl(unstarted, std::make_shared<CoreHandle>(0x1000, 0, nullptr));
  EXPECT_THROW(impl.tr(QStringLiteral("err.generic")), BridgeNotInitialised);
  EXPECT_THROW(KavroBridgeImpl::newInstance(unstarted, config(QStringLiteral(":memory:"))), BridgeNotInitialised);
  EXPECT_TRUE(fake.dispatches.isEmpty());
  EXPECT_TRUE(fake.retained.isEmpty());
}

TEST_F(StartedCore, WrongPinsUntilThrottled) {
  EXPECT_EQ(b().pinWaitSeconds(), 0u);
  // Four wrong PINs give the ordinary message; the fifth is the one that starts the wait.
  for (int i = 0; i < 4; ++i) {
    auto attempt = b().signIn(pinRequest(QStringLiteral("0000")));
    try {
      await(attempt);
      FAIL() << "a wrong PIN signed in";
    } catch (const KavroError& e) {
      // Compared with the core's own text for the key, so rewording the sentence does not break
      // the test.
      EXPECT_EQ(KavroErrorMessage::humanMessage(b(), e), b().tr(QStringLiteral("err.wrong_pin")));
    }
  }
  auto fifth = b().signIn(pinRequest(QStringLiteral("0000")));
  try {
    await(fifth);
    FAIL() << "a wrong PIN signed in";
  } catch (const KavroError& e) {
    ASSERT_TRUE(e.asServer());
    EXPECT_EQ(e.asServer()->code, QLatin1String("PIN_THROTTLED"));
    // The detail carries the wait in seconds as text, the same 30 that pinWaitSeconds then reports
    // as a number.
    EXPECT_EQ(e.asServer()->detail, QLatin1String("30"));
  }
  EXPECT_EQ(b().pinWaitSeconds(), 30u);
  // Advancing by exactly the wait must bring it to 0, so a right PIN is accepted at once, with no
  // extra second.
  simcore::SimClock::advance(30s);
  EXPECT_EQ(b().pinWaitSeconds(), 0u);
  auto right = b().signIn(pinRequest(QStringLiteral("1111")));
  EXPECT_EQ(await(right).role(), QLatin1String("teller"));
  EXPECT_EQ(b().appRoute(), AppRoute::openTill);
  EXPECT_TRUE(b().can(QStringLiteral("payments.take")));
}

TEST_F(StartedCore, TheSignedInSessionDecidesWhoMayPickTheDevicesBranch) {
  // The same call is made three times with a different session each time: none, a teller and a
  // manager. The first two are refused, so being signed in is not enough.
  auto before = b().listBranches();
  EXPECT_THROW(await(before), KavroError);
  auto teller = b().signIn(pinRequest(QStringLiteral("1111")));
  await(teller);
  auto asTeller = b().listBranches();
  EXPECT_THROW(await(asTeller), KavroError);
  auto out = b().logout(false);
  await(out);
  auto manager = b().signIn(pinRequest(QStringLiteral("9999")));
  await(manager);
  auto asManager = b().listBranches();
  EXPECT_FALSE(await(asManager).isEmpty());
}

TEST_F(StartedCore, LanguageSwitchChangesTrAndIsRtlAtOnce) {
  EXPECT_EQ(b().locale(), QLatin1String("en"));
  EXPECT_FALSE(b().isRtl());
  const QString english = b().tr(QStringLiteral("login.sign_in"));
  b().setLocale(QStringLiteral("ar"));
  EXPECT_TRUE(b().isRtl());
  EXPECT_EQ(b().locale(), QLatin1String("ar"));
  EXPECT_NE(b().tr(QStringLiteral("login.sign_in")), english);
  // An unknown key comes back as itself, which also lets the next test tell a real text from a
  // missing one.
  EXPECT_EQ(b().tr(QStringLiteral("no.such.key")), QLatin1String("no.such.key"));
  // 150 minor units show as 1.50. The isolate characters U+2066 and U+2069 around the number keep
  // the sign and digits in left-to-right order inside right-to-left text.
  EXPECT_EQ(b().formatMoney(150, QStringLiteral("SAR"), true), QStringLiteral("\u2066+1.50\u2069 ر.س"));
}

// A text is asked of the core once per language and kept on this side: a core that now refuses every
// `tr` still answers what was asked before, a key it refuses keeps nothing, a change of language
// (through any facade over the instance) drops what was kept, and a released handle answers nothing.
TEST_F(StartedCore, TextsAreKeptPerLanguageUntilTheLanguageChanges) {
  const QString key = QStringLiteral("login.sign_in");
  const QString english = b().tr(key);
  // From here the core refuses tr, so a correct answer can come only from the texts kept on this
  // side.
  simcore::TestControl::panicWith(305, QStringLiteral("no texts"));
  EXPECT_EQ(b().tr(key), english) << "kept";
  EXPECT_THROW(b().tr(QStringLiteral("err.generic")), CorePanic) << "never asked: crosses to the core";
  simcore::TestControl::reset();
  EXPECT_NE(b().tr(QStringLiteral("err.generic")), QLatin1String("err.generic")) << "the refusal kept nothing";

  // A second facade on the same handle. Its language change must also drop what b() has kept, or
  // the next lookup would still give the English text.
  KavroBridgeImpl other(bridge, static_cast<KavroBridgeImpl&>(b()).handle());
  other.setLocale(QStringLiteral("ar"));
  const QString arabic = b().tr(key);
  EXPECT_NE(arabic, english);
  EXPECT_EQ(b().tr(key), arabic);
  b().setLocale(QStringLiteral("en"));
  EXPECT_EQ(b().tr(key), english);

  // Released directly while core still owns the facade, so the lookup has to check the handle
  // before it looks at the kept texts.
  static_cast<KavroBridgeImpl&>(b()).handle()->release();
  EXPECT_THROW(b().tr(key), HandleDisposed) << "a released handle answers nothing, kept or not";
}

TEST_F(StartedCore, RealtimeSessionNeedsASignInThenCarriesConnectionAndAlertsUntilStopped) {
  auto refused = core->startRealtime();
  EXPECT_THROW(await(refused), KavroError);
  auto signIn = b().signIn(pinRequest(QStringLiteral("1111")));
  await(signIn);
  auto started = core->startRealtime();
  RealtimeSession session = await(started);
  EXPECT_TRUE(b().isRealtimeSubscribed());
  QList<RealtimeMessage> messages;
  QList<AlertCommand> alerts;
  bool ended = false;
  // Listening starts after startRealtime has finished, yet the connection message is expected
  // below, so it must not be lost before a listener is there. The third callback runs when the
  // stream ends.
  session.messages().listen([&](const RealtimeMessage& m) { messages << m; }, {}, [&] { ended = true; });
  session.alerts().listen([&](const AlertCommand& a) { alerts << a; });
  simcore::TestControl::pushAlert({simcore::Alert::Kind::Notify, "New order", "Table 4", "order-4"});
  deliver();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], RealtimeMessage::connectionChanged(true));
  ASSERT_EQ(alerts.size(), 1);
  EXPECT_EQ(alerts[0], AlertCommand::notify("New order", "Table 4", "order-4"));
  session.stop();
  // The end of the stream arrives as a queued event too, so it has to be delivered before ended is
  // checked.
  deliver();
  EXPECT_TRUE(ended);
  EXPECT_FALSE(b().isRealtimeSubscribed());
}

TEST_F(StartedCore, ASecondRealtimeStartReplacesTheFirstSubscription) {
  auto signIn = b().signIn(pinRequest(QStringLiteral("1111")));
  await(signIn);
  auto firstStart = core->startRealtime();
  RealtimeSession first = await(firstStart);
  auto secondStart = core->startRealtime();
  RealtimeSession second = await(secondStart);
  QList<AlertCommand> heardFirst, heardSecond;
  bool firstEnded = false;
  first.alerts().listen([&](const AlertCommand& a) { heardFirst << a; }, {}, [&] { firstEnded = true; });
  second.alerts().listen([&](const AlertCommand& a) { heardSecond << a; });
  // Sent after both starts: the first stream must have ended without hearing it, and the second
  // hears it once. A single stop then leaves nothing subscribed.
  simcore::TestControl::pushAlert({simcore::Alert::Kind::Ping, {}, {}, {}});
  deliver();
  EXPECT_TRUE(firstEnded);
  EXPECT_TRUE(heardFirst.isEmpty());
  EXPECT_EQ(heardSecond, QList<AlertCommand>{AlertCommand::ping()});
  second.stop();
  deliver();
  EXPECT_FALSE(b().isRealtimeSubscribed());
}

TEST_F(StartedCore, TableWatchersHearEveryWriteAndARefusedWatchEndsItsStream) {
  Stream<QStringList> changes = watchTables(b());
  QList<QStringList> seen;
  changes.listen([&](const QStringList& areas) { seen << areas; });
  auto signIn = b().signIn(pinRequest(QStringLiteral("2222")));
  await(signIn);
  auto logout = b().logout(false);
  await(logout);
  // Sign-in and logout each write the session area once. The extra parentheses keep the macro from
  // splitting the braced list at its comma.
  EXPECT_EQ(seen, (QList<QStringList>{{"session"}, {"session"}}));

  // Makes the next watch fail. The stream must report that as one error and then end, so a
  // listener is not left waiting.
  simcore::TestControl::failWith(319, simcore::CoreError::unauthenticated("not signed in"));
  Stream<QStringList> refused = watchTables(b());
  int errors = 0;
  bool ended = false;
  refused.listen([](const QStringList&) {}, [&](std::exception_ptr) { ++errors; }, [&] { ended = true; });
  deliver();
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(ended);
}

// simcore opens no tills: nothing locks the device, nobody has a till to refresh, and the refresh
// still needs the service.
TEST_F(StartedCore, WithoutTillsTheLockAllowsOpeningAndTheKitchenRoutingIsTheBranchSetting) {
  const TillLockView lock = b().tillLock();
  EXPECT_FALSE(lock.locked());
  EXPECT_TRUE(lock.canOpen());
  EXPECT_FALSE(lock.elsewhere().has_value());
  auto refreshed = b().refreshTill();
  // With no till to refresh, the call succeeds with an empty result instead of failing.
  EXPECT_EQ(await(refreshed), std::nullopt);
  simcore::TestControl::setOffline(true);
  auto offline = b().refreshTill();
  try {
    await(offline);
    FAIL() << "a till was refreshed from an unreachable service";
  } catch (const KavroError& e) {
    EXPECT_TRUE(e.asOffline());
  }
  // The service is still set offline here, so the routing mode must be answered without it.
  auto mode = b().kitchenRoutingMode();
  EXPECT_EQ(await(mode), QStringLiteral("till"));
}

}  // namespace
}  // namespace kavro
