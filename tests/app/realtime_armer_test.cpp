// The realtime armer: one realtime session however often it is armed, what signing out stops, the
// background gate with its reread gap, starts that finish too late, and its wiring to the
// application-wide state.
#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>

#include "app/realtime_armer.h"
#include "app_core/alert_signal.h"
#include "app_core/app_state_support.h"
#include "app_core/realtime_signals.h"
#include "app_core/ticks.h"
#include "core_bridge/generated/api/all.h"
#include "state/provider.h"
#include "test_support/fake_dns_sd.h"
#include "test_support/fake_kavro_bridge.h"
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;

// The signed-in session the rig starts with; a test signs out by resetting the rig's copy and
// arming again.
SessionSnapshot teller() {
  return SessionSnapshot({.userId = "u-1",
                          .displayName = "Lina",
                          .role = "teller",
                          .currency = "SAR",
                          .taxRate = 0.15,
                          .taxInclusive = true,
                          .online = true});
}

// Makes notify public, so that a test can play the platform's lifecycle changes.
struct FakeLifecycle : AppLifecycle {
  using AppLifecycle::notify;
};

// The core's side of one realtime start: the test holds its streams.
struct Feed {
  // Messages and alerts are separate streams, so a test can check that the armer let go of both.
  StreamController<RealtimeMessage> messages;
  StreamController<AlertCommand> alerts;
};

// Runs one RealtimeArmer against fakes and records what it does: calls to the core in counters,
// effects in lists. Tests change session, holdStart and startFails between calls, because the
// callbacks read them when they run. The helpers flush the clock after acting, so expectations see
// the settled state.
struct ArmerRig {
  ScopedFakeClock clock;
  std::shared_ptr<test::FakeKavroBridge> core = std::make_shared<test::FakeKavroBridge>();
  std::shared_ptr<test::FakeDnsSd> dnsSd = std::make_shared<test::FakeDnsSd>();
  FakeLifecycle* lifecycle = nullptr;
  std::optional<SessionSnapshot> session = teller();
  bool holdStart = false;
  bool startFails = false;
  // One entry for each start parked by holdStart, completed by finishStarts or by the destructor.
  std::deque<Completer<>> heldStarts;
  // Filled only by starts that succeed, so its size is the number of sessions opened, while starts
  // also counts held and failed attempts.
  std::deque<std::unique_ptr<Feed>> feeds;
  std::deque<std::unique_ptr<StreamController<QStringList>>> tableStreams;
  int starts = 0;
  int unsubscribes = 0;
  int lanStarts = 0;
  QList<bool> connected;
  QList<AlertCommand> alerts;
  QList<QStringList> tables;
  std::unique_ptr<RealtimeArmer> armer;

  ArmerRig() {
    core->onCurrentSession = [this] { return session; };
    core->onUnsubscribeRealtime = [this] { ++unsubscribes; };
    // An active link by default, so that arming goes on to advertise and browse; the retry test
    // swaps in an inactive one.
    core->onLanActive = [] { return true; };
    core->onLanStart = [this] { ++lanStarts; };
    core->onLanAdvert = [] {
      return LanAdvertView({.deviceId = "dev-1", .branchId = "br-1", .role = "teller", .tcpPort = 7001});
    };
    auto app = std::make_unique<FakeLifecycle>();
    // Taken before ownership moves to the armer, so lifecycleTo may be called only while the armer
    // exists.
    lifecycle = app.get();
    armer = std::make_unique<RealtimeArmer>(
        RealtimeLinks{core, [this] { return start(); },
                      [this] {
                        tableStreams.push_back(std::make_unique<StreamController<QStringList>>());
                        return tableStreams.back()->stream();
                      }},
        RealtimeEffects{[this](bool c) { connected << c; }, [this](const AlertCommand& a) { alerts << a; },
                        [this](const QStringList& t) { tables << t; }},
        std::move(app), dnsSd);
  }
  ~ArmerRig() {
    // The armer goes first, then the parked starts are completed and flushed while the members
    // they use are still alive. A start left suspended would keep pointing at a rig that is gone.
    armer.reset();
    for (Completer<>& c : heldStarts) c.complete();
    clock.flush();
  }

  QCoro::Task<RealtimeSession> start() {
    // Counted before the wait, so a start that is still held already shows up in the count.
    ++starts;
    if (holdStart) {
      heldStarts.emplace_back();
      co_await heldStarts.back().future();
    }
    // Checked after the wait, so a held start can still be made to fail.
    if (startFails) throw KavroError::unauthenticated(QStringLiteral("not signed in"));
    feeds.push_back(std::make_unique<Feed>());
    co_return RealtimeSession(core, feeds.back()->messages.stream(), feeds.back()->alerts.stream());
  }
  void arm() {
    (*armer)();
    clock.flush();
  }
  void finishStarts() {
    // The list is moved out before anything completes, so a start parked during the loop lands in
    // the emptied heldStarts and not in the list being walked.
    std::deque<Completer<>> waiting = std::move(heldStarts);
    heldStarts.clear();
    for (Completer<>& c : waiting) c.complete();
    clock.flush();
  }
  void lifecycleTo(AppLifecycleState state) {
    lifecycle->notify(state);
    clock.flush();
  }
};

TEST(RealtimeArmer, ArmingTwiceWhileSignedInOpensOneSession) {
  ArmerRig rig;
  rig.holdStart = true;
  rig.arm();
  // Arrives while the first start is held, so it must join that start and not open a second one.
  rig.arm();
  EXPECT_EQ(rig.starts, 1);
  EXPECT_TRUE(rig.armer->starting());
  rig.finishStarts();
  EXPECT_TRUE(rig.armer->realtimeOn());
  rig.arm();
  EXPECT_EQ(rig.starts, 1);
  EXPECT_EQ(rig.tableStreams.size(), 1u) << "the watcher attaches once";
}

TEST(RealtimeArmer, AFailedStartLeavesRealtimeOffUntilTheNextArming) {
  ArmerRig rig;
  rig.startFails = true;
  rig.arm();
  EXPECT_FALSE(rig.armer->realtimeOn());
  EXPECT_FALSE(rig.armer->starting());
  rig.startFails = false;
  // The failure is not retried by itself: the count goes from 1 to 2 only because of this arming.
  rig.arm();
  EXPECT_EQ(rig.starts, 2);
  EXPECT_TRUE(rig.armer->realtimeOn());
}

TEST(RealtimeArmer, ConnectionMessagesSetTheFlagAndAlertsAreSignalled) {
  ArmerRig rig;
  rig.arm();
  Feed& feed = *rig.feeds.back();
  feed.messages.add(RealtimeMessage::connectionChanged(false));
  // An event between the two connection changes must not touch the flag, hence two entries and not
  // three. The two equal pings below must both arrive, not be merged into one.
  feed.messages.add(RealtimeMessage::event("order.created", "{}"));
  feed.messages.add(RealtimeMessage::connectionChanged(true));
  feed.alerts.add(AlertCommand::ping());
  feed.alerts.add(AlertCommand::ping());
  EXPECT_EQ(rig.connected, (QList<bool>{false, true}));
  EXPECT_EQ(rig.alerts, (QList<AlertCommand>{AlertCommand::ping(), AlertCommand::ping()}));
}

TEST(RealtimeArmer, SigningOutStopsTheLanSideAndDropsTheSessionButTheWatcherRuns) {
  ArmerRig rig;
  rig.arm();
  ASSERT_TRUE(rig.armer->bonjour().advertising());
  ASSERT_TRUE(rig.armer->bonjour().browsing());
  // Held from before the sign-out, to see what happens to the streams of the dropped session.
  Feed& feed = *rig.feeds.back();

  // Arming with no session is how the armer learns of a sign-out.
  rig.session.reset();
  rig.arm();
  EXPECT_FALSE(rig.armer->realtimeOn());
  EXPECT_TRUE(feed.messages.isCancelled()) << "both listeners go with the session";
  EXPECT_TRUE(feed.alerts.isCancelled());
  EXPECT_EQ(rig.unsubscribes, 0) << "ending the core's subscription is the sign-out's work";
  EXPECT_FALSE(rig.armer->bonjour().advertising());
  EXPECT_FALSE(rig.armer->bonjour().browsing());
  EXPECT_FALSE(rig.armer->lan().retryPending());
  EXPECT_TRUE(rig.armer->tables().attached());
}

TEST(RealtimeArmer, AnInactiveLanLinkIsStartedAndRetried) {
  ArmerRig rig;
  rig.core->onLanActive = [] { return false; };
  rig.arm();
  EXPECT_EQ(rig.lanStarts, 1);
  EXPECT_TRUE(rig.armer->lan().retryPending());
  EXPECT_FALSE(rig.armer->bonjour().advertising());
  // The first try came with the arming and the second comes within these five seconds, which makes
  // exactly two.
  rig.clock.advance(5s);
  EXPECT_EQ(rig.lanStarts, 2);
}

TEST(RealtimeArmer, TheBackgroundEndsRealtimeAndAResumeRereadsAtMostEvery15Seconds) {
  ArmerRig rig;
  rig.arm();
  Feed& first = *rig.feeds.back();
  rig.lifecycleTo(AppLifecycleState::inactive);
  rig.lifecycleTo(AppLifecycleState::hidden);
  EXPECT_TRUE(rig.armer->realtimeOn()) << "only paused suspends";

  rig.lifecycleTo(AppLifecycleState::paused);
  EXPECT_FALSE(rig.armer->realtimeOn());
  EXPECT_EQ(rig.unsubscribes, 1);
  EXPECT_TRUE(first.messages.isCancelled());
  EXPECT_TRUE(rig.armer->tables().attached()) << "the watcher and the LAN side keep running";
  EXPECT_TRUE(rig.armer->bonjour().advertising());
  // A repeated pause finds realtime already off and must not unsubscribe again.
  rig.lifecycleTo(AppLifecycleState::paused);
  EXPECT_EQ(rig.unsubscribes, 1);

  rig.lifecycleTo(AppLifecycleState::resumed);  // the first resume always rereads
  EXPECT_TRUE(rig.armer->realtimeOn());
  EXPECT_EQ(rig.starts, 2);
  EXPECT_EQ(rig.tables, QList<QStringList>{RealtimeArmer::resumeTables});

  // The clock stands 14 s after the reread, inside the gap: the resume opens a session but applies
  // no tables.
  rig.clock.advance(14s);
  rig.lifecycleTo(AppLifecycleState::paused);
  rig.lifecycleTo(AppLifecycleState::resumed);
  EXPECT_EQ(rig.starts, 3);
  EXPECT_EQ(rig.tables.size(), 1) << "14 s after the last reread";

  // Now 15 s after the last reread, so the tables are applied again. The gap counts from the
  // reread and not from the last resume, which was only 1 s ago. The second resume in a row adds
  // neither a start nor a reread.
  rig.clock.advance(1s);
  rig.lifecycleTo(AppLifecycleState::paused);
  rig.lifecycleTo(AppLifecycleState::resumed);
  rig.lifecycleTo(AppLifecycleState::resumed);
  EXPECT_EQ(rig.tables.size(), 2);
  EXPECT_EQ(rig.starts, 4);
  EXPECT_EQ(RealtimeArmer::resumeTables,
            (QStringList{"tills", "open_tickets", "kitchen", "delivery", "bookings", "floor", "sync"}));
}

// A start still in flight when realtime is no longer wanted: the session it opens is ended and
// nothing listens to it.
struct LateStartCase {
  // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
  // underscores.
  const char* name;
  // Runs while the start is held, between the arming and finishStarts.
  std::function<void(ArmerRig&)> meanwhile;
};

class LateStart : public ::testing::TestWithParam<LateStartCase> {};

TEST_P(LateStart, EndsTheSessionItOpened) {
  ArmerRig rig;
  rig.holdStart = true;
  rig.arm();
  GetParam().meanwhile(rig);
  rig.finishStarts();
  ASSERT_EQ(rig.feeds.size(), 1u);
  Feed& feed = *rig.feeds.back();
  // The session opened after the pause, sign-out or disposal, so the armer itself has to end the
  // core's subscription. Signing out with a session already open leaves that count at 0.
  EXPECT_EQ(rig.unsubscribes, 1);
  EXPECT_TRUE(feed.messages.isCancelled());
  EXPECT_TRUE(feed.alerts.isCancelled());
  // Sent after the cancel, to show that a late message no longer reaches the flag.
  feed.messages.add(RealtimeMessage::connectionChanged(false));
  EXPECT_TRUE(rig.connected.isEmpty());
  // The destroyed case has no armer left to ask.
  if (rig.armer) {
    EXPECT_FALSE(rig.armer->realtimeOn());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LateStart,
    ::testing::Values(LateStartCase{"paused",
                                    [](ArmerRig& rig) { rig.lifecycleTo(AppLifecycleState::paused); }},
                      LateStartCase{"disposed", [](ArmerRig& rig) { rig.armer->dispose(); }},
                      LateStartCase{"destroyed", [](ArmerRig& rig) { rig.armer.reset(); }},
                      LateStartCase{"signed_out",
                                    [](ArmerRig& rig) {
                                      rig.session.reset();
                                      rig.arm();
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the paused case above: what counts is whether realtime is wanted when the
// start finishes, not whether it was paused in between.
TEST(RealtimeArmer, AStartThatOutlivesAPauseAndResumeIsKept) {
  ArmerRig rig;
  rig.holdStart = true;
  rig.arm();
  rig.lifecycleTo(AppLifecycleState::paused);
  rig.lifecycleTo(AppLifecycleState::resumed);
  EXPECT_EQ(rig.starts, 1) << "the resume's arming joins the start in flight";
  rig.finishStarts();
  EXPECT_TRUE(rig.armer->realtimeOn());
  EXPECT_EQ(rig.unsubscribes, 0);
}

TEST(RealtimeArmer, DisposeStopsWhatItOwnsButNotTheCoresSubscription) {
  ArmerRig rig;
  rig.arm();
  Feed& feed = *rig.feeds.back();
  StreamController<QStringList>& tables = *rig.tableStreams.back();
  rig.armer->dispose();
  rig.clock.flush();
  EXPECT_TRUE(feed.messages.isCancelled());
  EXPECT_TRUE(tables.isCancelled());
  EXPECT_EQ(rig.unsubscribes, 0);
  EXPECT_FALSE(rig.armer->bonjour().advertising());
  EXPECT_TRUE(rig.dnsSd->live.isEmpty());

  // After dispose, neither lifecycle changes nor arming may start anything: the count stays at the
  // 1 from before, and no tables are reread.
  rig.lifecycleTo(AppLifecycleState::paused);
  rig.lifecycleTo(AppLifecycleState::resumed);
  rig.arm();
  EXPECT_EQ(rig.starts, 1);
  EXPECT_TRUE(rig.tables.isEmpty());
}

// The effects through the application-wide providers, as the ready scope wires them.
TEST(RealtimeEffects, SetTheFlagSignalTheAlertAndMoveTheTicks) {
  // RealtimeEffects::of needs a Ref, which a provider's create function receives, so the effects
  // are built inside a provider of their own.
  Provider<std::shared_ptr<RealtimeEffects>> effectsProvider(
      [](Ref& ref) { return std::make_shared<RealtimeEffects>(RealtimeEffects::of(ref)); });
  ProviderContainer container;
  const RealtimeEffects& effects = *container.read(effectsProvider);
  effects.setConnected(false);
  EXPECT_FALSE(container.read(realtimeConnectedProvider));
  effects.alert(AlertCommand::haptic());
  // The same alert twice must count as two signals, so the sequence reaches 2.
  effects.alert(AlertCommand::haptic());
  ASSERT_TRUE(container.read(alertProvider).has_value());
  EXPECT_EQ(container.read(alertProvider)->sequence, 2);
  // Only the tick of the named table moves: kitchen goes to 1 and floor stays at 0.
  effects.applyTables({"kitchen"});
  EXPECT_EQ(container.read(kitchenTickProvider), 1);
  EXPECT_EQ(container.read(floorTickProvider), 0);
}

// The ready scope's armer on a core over simcore, signed out (so it never reaches the machine's DNS-SD):
// arming attaches the table watcher, whose lists move the ticks, until the provider is disposed.
TEST(RealtimeArmerFor, ArmsThroughTheProviderAndEndsWithItsContainer) {
  test::SimcoreCore sim;
  auto container = std::make_unique<ProviderContainer>(std::vector<Override>{
      realtimeArmerProvider.overrideWith([&](Ref& ref) { return realtimeArmerFor(sim.core(), ref); })});
  // Reading the provider gives the arming function, and the second pair of parentheses calls it.
  container->read(realtimeArmerProvider)();
  // Lets the watcher attach before the table change is pushed.
  test::deliver();
  simcore::TestControl::pushTableChange({"floor"});
  test::deliver();
  EXPECT_EQ(container->read(floorTickProvider), 1);

  // A watcher left attached would now reach a disposed provider, which fails loudly.
  container.reset();
  simcore::TestControl::pushTableChange({"floor"});
  test::deliver();
}

}  // namespace
}  // namespace kavro
