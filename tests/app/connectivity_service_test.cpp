// When the connectivity service asks the core, and what it announces: debounce and single flight,
// the callbacks of a check in their order, the re-probe timer and disposal.
#include <gtest/gtest.h>

#include <QStringList>

#include "app/connectivity_service.h"
#include "app_core/app_state_support.h"
#include "app_core/chrome_state.h"
#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "app_core/ticks.h"
#include "harness/report_capture.h"
#include "test_support/sync_status.h"
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;

// Answers the probe at once, or holds it until the test completes it.
class ProbedCore : public test::FakeKavroBridge {
 public:
  // Read once per call of probeConnectivity, so it has to be set before the event that starts the
  // check. Probes already held stay held when it goes back to false.
  bool holdProbes = false;
  bool probeAnswer = true;
  bool refreshAnswer = true;
  int probes = 0;
  int refreshes = 0;
  // One completer for each held probe, in the order they were asked. Probes answered at once add
  // nothing here, so held[0] is the first held probe and not necessarily the first one counted in
  // probes.
  QList<Completer<bool>> held;
  std::optional<SyncStatusView> status = test::syncStatusOf(0, 0, true);  // none: unreadable

  ProbedCore() {
    onRefreshConnectivity = [this] {
      ++refreshes;
      return refreshAnswer;
    };
    onSyncStatus = [this] {
      if (!status) throw KavroError::internal(QStringLiteral("sync status unreadable"));
      return *status;
    };
  }
  // Not a coroutine itself: the count rises, and the completer is stored, at the call and not when
  // the returned task is awaited.
  QCoro::Task<bool> probeConnectivity() override {
    ++probes;
    if (!holdProbes) return answer(probeAnswer);
    held << Completer<bool>();
    return wait(held.back().future());
  }

 private:
  // Both helpers are static and take their argument by value, so the coroutine frame owns its
  // answer or future and holds no pointer to the core.
  static QCoro::Task<bool> answer(bool value) { co_return value; }
  static QCoro::Task<bool> wait(Future<bool> answer) { co_return co_await answer; }
};

// The using-declarations here and below make notify callable from a test, which plays the
// platform's event through it.
struct FakeNetworkMonitor : NetworkMonitor {
  using NetworkMonitor::notify;
};
struct FakeAppLifecycle : AppLifecycle {
  using AppLifecycle::notify;
};

// Members are destroyed in reverse order, so the service goes first, while the log its callbacks
// write to, the core and the fake clock still exist. Keep the service last and the clock first
// when adding members.
struct Rig {
  ScopedFakeClock clock;
  std::shared_ptr<ProbedCore> core = std::make_shared<ProbedCore>();
  // Borrowed: the constructor takes both raw pointers before it moves the owners into the service.
  // They must not be used once the service has been reset.
  FakeNetworkMonitor* network = nullptr;
  FakeAppLifecycle* lifecycle = nullptr;
  QStringList log;
  std::unique_ptr<ConnectivityService> service;

  Rig() {
    auto monitor = std::make_unique<FakeNetworkMonitor>();
    auto app = std::make_unique<FakeAppLifecycle>();
    network = monitor.get();
    lifecycle = app.get();
    service = std::make_unique<ConnectivityService>(
        core,
        ConnectivityCallbacks{[this] { log << "network"; }, [this] { log << "pulse"; },
                              [this] { log << "backOnline"; }},
        std::move(monitor), std::move(app));
  }
  // A check left awaiting a held probe would keep its frame (and the core) for ever.
  ~Rig() {
    // Disposing comes before the held probes are completed, so a check that resumes here finds a
    // disposed service and runs no callbacks. The pointer is null in the test that destroys the
    // service itself.
    if (service) service->dispose();
    for (Completer<bool>& probe : core->held) probe.complete(false);
  }
  // Starts offline: the first check finds neither the probe nor the refresh answering.
  void startOffline() {
    // Both answers stay false afterwards; a test that wants the service back online has to set
    // them again.
    core->probeAnswer = false;
    core->refreshAnswer = false;
    service->start();
    // ASSERT leaves only this helper, not the calling test. The log is cleared next so that the
    // pulse of the first check does not show up in what the test compares.
    ASSERT_FALSE(service->online());
    log.clear();
  }
};

// The 5 s put the first report clear of the debounce that began at start, so it starts probe 2.
// The other nine follow 100 to 900 ms later and are debounced; single flight plays no part, since
// the probe is answered at once.
TEST(ConnectivityService, TenOfflineReportsWithinOneSecondStartOneProbe) {
  Rig rig;
  ProviderContainer container;
  container.notifier(connectivityRefreshProvider).set([&] { rig.service->refresh(); });
  rig.service->start();
  EXPECT_EQ(rig.core->probes, 1);
  rig.clock.advance(5s);
  for (int i = 0; i < 10; ++i) {
    container.notifier(connectivityRefreshProvider)
        .reportError(KavroError::offline(QStringLiteral("no route")));
    rig.clock.advance(100ms);
  }
  EXPECT_EQ(rig.core->probes, 2);
}

// Each case gets its own container, so no refresh stored by one row is seen by the next. In the
// row without a stored refresh the count cannot rise; there the report merely has to get through
// with nothing to call.
TEST(ConnectivityService, OnlyOfflineAndTransientCoreErrorsWithAStoredRefreshAskForAProbe) {
  struct Case {
    const char* name;
    std::function<void(ConnectivityRefreshNotifier&)> report;
    bool stored;
    bool probes;
  };
  const Case cases[] = {
      {"offline", [](auto& n) { n.reportError(KavroError::offline(QStringLiteral("x"))); }, true, true},
      {"transient", [](auto& n) { n.reportError(KavroError::transient(QStringLiteral("x"))); }, true, true},
      {"transient before the scope stored a refresh",
       [](auto& n) { n.reportError(KavroError::transient(QStringLiteral("x"))); }, false, false},
      {"unauthenticated", [](auto& n) { n.reportError(KavroError::unauthenticated(QStringLiteral("x"))); },
       true, false},
      {"server", [](auto& n) { n.reportError(KavroError::server(503, QStringLiteral("DOWN"), QString())); },
       true, false},
      {"not a core error", [](auto& n) { n.reportError(std::runtime_error("disk full")); }, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int asked = 0;
    ProviderContainer container;
    if (c.stored) container.notifier(connectivityRefreshProvider).set([&] { ++asked; });
    c.report(container.notifier(connectivityRefreshProvider));
    EXPECT_EQ(asked, c.probes ? 1 : 0);
  }
}

// A sale queued while the service still took the device for online (no re-probe armed): the outbox
// summary that sees it waiting asks for a check, which finds the service gone and keeps re-probing on
// the clock until it is back.
TEST(ConnectivityService, AWriteQueuedBetweenChecksLeadsToARecheckOnTheClock) {
  Rig rig;
  ProbedCore& core = *rig.core;
  core.onClockSkewMinutes = [] { return 0; };
  core.onAppRoute = [] { return AppRoute::order; };
  core.onCurrentSession = [] { return std::optional<SessionSnapshot>(); };
  core.onTillLock = [] { return test::freeTillLock(); };
  core.onOwnOpenTill = [] { return std::optional<TillView>(); };
  ProviderContainer container{{bridgeProvider.overrideWithValue(std::shared_ptr<KavroBridge>(rig.core))}};
  // The same wiring lets the outbox summary reach the service: the summary reads the sync status
  // from the bridge override above, which is the very core the service probes.
  container.notifier(connectivityRefreshProvider).set([&] { rig.service->refresh(); });
  rig.service->start();
  container.notifier(outboxProvider).refresh();
  // Far longer than either re-probe interval in the Reprobe table, so a timer armed by mistake
  // would have shown up as a second probe.
  rig.clock.advance(10min);
  ASSERT_EQ(core.probes, 1) << "online with an empty outbox: no timer";

  core.probeAnswer = false;
  core.refreshAnswer = false;
  core.status = test::syncStatusOf(1, 0, false);
  container.notifier(drawerTickProvider).bump();  // what a sale's bookkeeping does
  EXPECT_EQ(core.probes, 2);
  EXPECT_FALSE(rig.service->online());
  // Longer than the debounce and shorter than the offline re-probe. The silence after the second
  // bump therefore comes from the outbox summary not asking again, not from a request being
  // debounced, and no timer has fired yet.
  rig.clock.advance(5s);
  container.notifier(drawerTickProvider).bump();
  EXPECT_EQ(core.probes, 2) << "the same waiting items ask once";

  core.probeAnswer = true;
  core.refreshAnswer = true;
  rig.log.clear();
  // The timer was armed by the check 5 s ago, so this step passes its end once and yields exactly
  // one more probe.
  rig.clock.advance(ConnectivityService::kOfflineReprobe);
  EXPECT_EQ(core.probes, 3);
  EXPECT_TRUE(rig.service->online());
  EXPECT_TRUE(rig.log.contains(QStringLiteral("backOnline")));
}

// Traces the debounce stamp. The request at 4 s is dropped but stamped; at 6 s it is 2 s old,
// still too recent, although the last real probe is 6 s old. The refused request at 6 s must not
// stamp in its turn, or the one at 7 s would be only 1 s after it; instead it is 3 s after the
// dropped one and probes.
TEST(ConnectivityService, ADroppedProbeStillDelaysTheNextUnforcedOne) {
  Rig rig;
  rig.core->holdProbes = true;
  rig.service->start();
  rig.clock.advance(4s);
  rig.service->refresh();  // dropped: a check runs; stamped at 4 s
  rig.core->held[0].complete(true);
  rig.clock.advance(2s);
  rig.service->refresh();  // 2 s after the dropped one
  EXPECT_EQ(rig.core->probes, 1);
  rig.clock.advance(1s);
  rig.service->refresh();
  EXPECT_EQ(rig.core->probes, 2);
}

TEST(ConnectivityService, ANetworkEventDuringACheckRunsItsCallbackButNoSecondCheck) {
  Rig rig;
  rig.core->holdProbes = true;
  rig.service->start();
  rig.network->notify();
  // No pulse yet: the check is still waiting for its probe, and the first pulse comes only after
  // that.
  EXPECT_EQ(rig.log, QStringList{"network"});
  EXPECT_EQ(rig.core->probes, 1);
  EXPECT_TRUE(rig.service->inFlight());

  rig.core->held[0].complete(true);
  // Completing the probe runs the rest of the check before complete returns, so the flag can be
  // read without settling anything.
  EXPECT_FALSE(rig.service->inFlight());
  rig.network->notify();  // forced: no debounce once the check is over
  EXPECT_EQ(rig.core->probes, 2);
}

TEST(ConnectivityService, ComingToTheForegroundProbesAtOnceOtherStatesDoNothing) {
  Rig rig;
  rig.service->start();
  // Still inside the debounce, so the probe on resuming shows that this event is forced, like a
  // network event.
  rig.clock.advance(1s);
  rig.lifecycle->notify(AppLifecycleState::paused);
  rig.lifecycle->notify(AppLifecycleState::inactive);
  EXPECT_EQ(rig.core->probes, 1);
  rig.lifecycle->notify(AppLifecycleState::resumed);
  EXPECT_EQ(rig.core->probes, 2);
  EXPECT_EQ(rig.log.count("network"), 1);
}

// The callbacks field leaves out "network", which the test puts in front because each row is
// triggered by a network event.
struct BackOnlineCase {
  const char* name;
  bool startOffline;
  bool probe;
  bool refresh;
  QStringList callbacks;
};

class CheckCallbacks : public ::testing::TestWithParam<BackOnlineCase> {};

TEST_P(CheckCallbacks, RunInTheOrderOfTheCheckAndAnnounceTheReturnOnce) {
  const BackOnlineCase& c = GetParam();
  Rig rig;
  if (c.startOffline) {
    rig.startOffline();
  } else {
    // The service takes itself for online before its first check, and both answers default to
    // true, so it stays online here.
    rig.service->start();
    rig.log.clear();
  }
  rig.core->probeAnswer = c.probe;
  rig.core->refreshAnswer = c.refresh;
  rig.network->notify();
  EXPECT_EQ(rig.log, QStringList{"network"} + c.callbacks);
  // The refresh has the last word on the flag. A probe that answers can announce the return and
  // the service still ends offline when the refresh then fails.
  EXPECT_EQ(rig.service->online(), c.refresh);
}

// How the rows read: a probe that answers gives a pulse, then backOnline if the service was
// offline. The refresh gives a pulse whatever its result, then backOnline only if it succeeded
// from offline and the probe had not announced it. So probe and refresh both answering from
// offline gives pulse, backOnline, pulse.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckCallbacks,
    ::testing::Values(
        BackOnlineCase{"back_online_by_probe", true, true, true, {"pulse", "backOnline", "pulse"}},
        BackOnlineCase{"back_online_by_refresh", true, false, true, {"pulse", "backOnline"}},
        BackOnlineCase{
            "probe_answers_but_refresh_does_not", true, true, false, {"pulse", "backOnline", "pulse"}},
        BackOnlineCase{"still_offline", true, false, false, {"pulse"}},
        BackOnlineCase{"was_online", false, true, true, {"pulse", "pulse"}},
        BackOnlineCase{"going_offline", false, false, false, {"pulse"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty status makes the core throw when it is read; an empty interval means that no timer may
// be armed.
struct ReprobeCase {
  const char* name;
  bool online;
  std::optional<SyncStatusView> status;
  std::optional<Millis> every;
};

class Reprobe : public ::testing::TestWithParam<ReprobeCase> {};

TEST_P(Reprobe, FollowsTheOnlineFlagAndTheOutbox) {
  const ReprobeCase& c = GetParam();
  Rig rig;
  // The three answers are set before start, because the first check already picks the interval
  // from them.
  rig.core->status = c.status;
  rig.core->probeAnswer = c.online;
  rig.core->refreshAnswer = c.online;
  rig.service->start();
  ASSERT_EQ(rig.core->probes, 1);
  if (!c.every) {
    rig.clock.advance(10min);
    EXPECT_EQ(rig.core->probes, 1);
    return;
  }
  // Pins the interval to the millisecond: for 20 s there is still one probe at 19.999 s, a second
  // at 20 s and a third at 40 s, which shows that each check arms the timer anew.
  rig.clock.advance(*c.every - 1ms);
  EXPECT_EQ(rig.core->probes, 1);
  rig.clock.advance(1ms);
  EXPECT_EQ(rig.core->probes, 2);
  rig.clock.advance(*c.every);
  EXPECT_EQ(rig.core->probes, 3);
}

// Offline re-probes every 20 s whatever the outbox holds. Online it takes waiting or failed items
// to re-probe, every 60 s; an unreadable status counts as nothing to wait for.
INSTANTIATE_TEST_SUITE_P(
    Cases, Reprobe,
    ::testing::Values(
        ReprobeCase{"offline_with_an_empty_outbox", false, test::syncStatusOf(0, 0, false), 20s},
        ReprobeCase{"offline_with_failed_items", false, test::syncStatusOf(0, 3, false), 20s},
        ReprobeCase{"online_with_three_failed_items", true, test::syncStatusOf(0, 3, true), 60s},
        ReprobeCase{"online_with_pending_items", true, test::syncStatusOf(2, 0, true), 60s},
        ReprobeCase{"online_and_empty", true, test::syncStatusOf(0, 0, true), std::nullopt},
        ReprobeCase{"online_with_an_unreadable_status", true, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConnectivityService, ADisposedServiceRunsNothingAfterItsAwait) {
  Rig rig;
  rig.startOffline();
  rig.core->holdProbes = true;
  rig.network->notify();
  // The probe of startOffline was answered at once, so this is the second probe but the first held
  // one.
  ASSERT_EQ(rig.core->held.size(), 1);
  rig.log.clear();

  rig.service->dispose();
  rig.core->held[0].complete(true);
  rig.network->notify();
  rig.lifecycle->notify(AppLifecycleState::resumed);
  rig.service->refresh();
  // Also covers the timer that the first offline check had armed: it must not fire after disposal.
  rig.clock.advance(10min);
  EXPECT_TRUE(rig.log.isEmpty()) << rig.log.join(", ").toStdString();
  EXPECT_EQ(rig.core->refreshes, 1) << "only the first check refreshed";
  EXPECT_EQ(rig.core->probes, 2);
}

TEST(ConnectivityService, AServiceDestroyedWhileItsCheckAwaitsIsLeftAlone) {
  Rig rig;
  rig.core->holdProbes = true;
  rig.service->start();
  // The check's frame outlives the service here. When the probe answers, the frame must notice
  // that before it touches a member, and the refresh count of 0 shows that it stopped at the
  // await.
  rig.service.reset();
  rig.core->held[0].complete(true);
  EXPECT_TRUE(rig.log.isEmpty());
  EXPECT_EQ(rig.core->refreshes, 0);
}

TEST(ConnectivityService, AFaultOnThisSideIsReportedAndTheCheckGoesOn) {
  // Declared before the rig so that it is already listening when the service starts and still
  // there when the rig is torn down.
  test::ReportCapture capture;
  Rig rig;
  // A std::logic_error is not a KavroError: it stands for a fault in the app's own code, which has
  // to be reported instead of being taken as an answer from the core.
  rig.core->onRefreshConnectivity = []() -> bool { throw std::logic_error("refresh broke"); };
  rig.core->onSyncStatus = []() -> SyncStatusView { throw std::logic_error("status broke"); };
  rig.service->start();
  // The probe answered, so there are two pulses, but no backOnline, because the service had not
  // been offline before.
  EXPECT_EQ(rig.log, (QStringList{"pulse", "pulse"}));
  EXPECT_FALSE(rig.service->online()) << "a refresh that failed counts as offline";
  EXPECT_EQ(capture.reports,
            (std::vector<std::string>{"connectivity refresh: refresh broke", "outbox status: status broke"}));
  // The status is unreadable too, yet a timer runs: offline, the interval does not depend on the
  // outbox.
  rig.clock.advance(ConnectivityService::kOfflineReprobe);
  EXPECT_EQ(rig.core->probes, 2) << "the check still scheduled its re-probe";
}

}  // namespace
}  // namespace kavro
