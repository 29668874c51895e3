// Reload ticks: which table names move which ticks, the resume gap and the server pull.
#include <gtest/gtest.h>

#include <QStringList>

#include "app_core/core_access.h"
#include "app_core/app_state_support.h"
#include "app_core/connectivity_state.h"
#include "app_core/ticks.h"
#include "harness/report_capture.h"
#include "state/widget_ref.h"
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;

// The ticks that a table name can move, in the order ticksForTables() is expected to give them.
// The cases compare provider addresses in sequence, so moving an entry here changes what the "*"
// cases expect.
const QList<const TickProvider*> kTableTicks = {
    &drawerTickProvider,  &ticketTickProvider, &kitchenTickProvider, &deliveryTickProvider,
    &bookingTickProvider, &floorTickProvider,  &catalogTickProvider, &syncTickProvider};

struct TablesCase {
  const char* name;
  QStringList tables;
  QList<const TickProvider*> ticks;
};

class TicksForTables : public ::testing::TestWithParam<TablesCase> {};

// List equality checks order and repeats as well as membership: {"refunds", "tills"} must give the
// drawer tick once, not twice.
TEST_P(TicksForTables, SelectEachTickOnceInTheOrderOfTheTable) {
  EXPECT_EQ(ticksForTables(GetParam().tables), GetParam().ticks);
}

// Names match whole and by case: "Tills" and "stars" move nothing, while "*" anywhere in the list
// selects every table tick. The case name becomes part of the test's name, where googletest takes
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TicksForTables,
    ::testing::Values(
        TablesCase{"star_is_every_table_tick", {"*"}, kTableTicks},
        TablesCase{"star_among_others", {"session", "*", "sync"}, kTableTicks},
        TablesCase{"bookings_move_booking_and_floor",
                   {"bookings", "floor"},
                   {&bookingTickProvider, &floorTickProvider}},
        TablesCase{"refunds_and_tills_move_drawer_once", {"refunds", "tills"}, {&drawerTickProvider}},
        TablesCase{"order_of_the_table_not_of_the_names",
                   {"outbox", "payment_methods", "kitchen", "orders"},
                   {&drawerTickProvider, &kitchenTickProvider, &catalogTickProvider, &syncTickProvider}},
        TablesCase{"open_tickets_and_delivery",
                   {"delivery", "open_tickets"},
                   {&ticketTickProvider, &deliveryTickProvider}},
        TablesCase{"empty", {}, {}}, TablesCase{"unknown_names", {"session", "Tills", "stars"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ApplyTableChanges, MovesEveryTableTickOnceAndNeverTheTwoOthers) {
  ProviderContainer container;
  // The star already covers what "tills" and "orders" would move; naming them as well must not
  // move a tick twice, so each reads 1.
  applyTableChanges(container, {"*", "tills", "orders"});
  for (const TickProvider* tick : kTableTicks) EXPECT_EQ(container.read(*tick), 1);
  EXPECT_EQ(container.read(tillAlreadyOpenProvider), 0);
  EXPECT_EQ(container.read(cartsClearedTickProvider), 0);
}

// `resumesAt` holds times since the start, in rising order, and `reread` the expected answer for
// each of them.
struct ResumeCase {
  const char* name;
  QList<Millis> resumesAt;
  QList<bool> reread;
};

class ResumeGap : public ::testing::TestWithParam<ResumeCase> {};

// The gap runs from the last resume that reread, not from the last resume: with 0, 10 and 16 s the
// one at 10 is skipped, and 16 counts from 0, so it rereads although only 6 s have passed since
// the one before. Exactly 15 s is enough.
TEST_P(ResumeGap, RereadsOnlyFifteenSecondsAfterTheLastReread) {
  ScopedFakeClock clock;
  int rereads = 0;
  ResumeReread resume([&] { ++rereads; });
  QList<bool> ran;
  Millis at{0};
  for (Millis next : GetParam().resumesAt) {
    clock.advance(next - at);
    at = next;
    ran << resume.resumed();
  }
  EXPECT_EQ(ran, GetParam().reread);
  // The answers of resumed() must agree with how often the callback really ran.
  EXPECT_EQ(rereads, ran.count(true));
}

INSTANTIATE_TEST_SUITE_P(Cases, ResumeGap,
                         ::testing::Values(ResumeCase{"ten_seconds_apart", {0s, 10s}, {true, false}},
                                           ResumeCase{"sixteen_seconds_apart", {0s, 16s}, {true, true}},
                                           ResumeCase{"a_skipped_resume_does_not_restart_the_gap",
                                                      {0s, 10s, 16s},
                                                      {true, false, true}},
                                           ResumeCase{"exactly_fifteen", {0s, 15s}, {true, true}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PullThenReread, WhileOfflineStillPulsesAndRereadsInOrder) {
  ScopedFakeClock clock;
  test::FakeCoreScope scope;
  QStringList log;
  // Both core calls throw, so the log shows that a failure in the first does not keep the second,
  // the pulse or the reread from happening.
  scope.fake->onRefreshConnectivity = [&]() -> bool {
    log << "refreshConnectivity";
    throw KavroError::offline(QStringLiteral("could not reach the service"));
  };
  scope.fake->onSyncNow = [&]() -> SyncStatusView {
    log << "syncNow";
    throw KavroError::offline(QStringLiteral("could not reach the service"));
  };
  Subscription pulses = scope.container.listen(connectivityPulseProvider, [&](qint64) { log << "pulse"; });
  WidgetRef view(scope.container, [] {});
  auto task = pullThenReread(view, [&]() -> QCoro::Task<> {
    log << "reread";
    co_return;
  });
  test::takeResult(task);
  EXPECT_EQ(log, (QStringList{"refreshConnectivity", "syncNow", "pulse", "reread"}));
}

TEST(PullThenReread, AViewGoneDuringThePullIsNeverReread) {
  ScopedFakeClock clock;
  Completer<> pulled;
  // This pull stays suspended until `pulled` completes, which leaves a moment to drop the view in
  // between.
  ProviderContainer container{{pullFromServerProvider.overrideWithValue(
      PullFromServer([&]() -> QCoro::Task<> { co_await pulled.future(); }))}};
  int rereads = 0;
  int destroyed = 0;
  auto view = std::make_unique<WidgetRef>(container, [] {});
  // The reread (and what it holds) lives only in the coroutine's frame.
  launch(pullThenReread(
      *view, [&rereads, local = std::make_shared<test::FrameLocal>(&destroyed)]() -> QCoro::Task<> {
        ++rereads;
        co_return;
      }));
  // The view goes while the coroutine waits, and completing the pull then resumes it. It must end
  // there and free its frame, which destroys `local`; a frame left suspended would keep
  // `destroyed` at 0.
  view.reset();
  pulled.complete();
  EXPECT_EQ(rereads, 0);
  EXPECT_EQ(destroyed, 1) << "the coroutine's frame is gone";
}

TEST(PullFromServer, AFaultOnThisSideIsReportedAndThePullStillEnds) {
  ScopedFakeClock clock;
  test::ReportCapture capture;
  test::FakeCoreScope scope;
  QStringList log;
  // Not a KavroError, so it counts as a fault on this side: it is reported once, yet syncNow and
  // the pulse still follow. The offline error from syncNow leaves no report.
  scope.fake->onRefreshConnectivity = [&]() -> bool {
    log << "refreshConnectivity";
    throw std::logic_error("refresh wiring broke");
  };
  scope.fake->onSyncNow = [&]() -> SyncStatusView {
    log << "syncNow";
    throw KavroError::offline(QStringLiteral("could not reach the service"));
  };
  Subscription pulses = scope.container.listen(connectivityPulseProvider, [&](qint64) { log << "pulse"; });
  auto task = scope.container.read(pullFromServerProvider)();
  test::takeResult(task);
  EXPECT_EQ(log, (QStringList{"refreshConnectivity", "syncNow", "pulse"}));
  EXPECT_EQ(capture.reports, std::vector<std::string>{"server pull: refresh wiring broke"})
      << "the core's offline failure is expected; the logic error is not";
}

}  // namespace
}  // namespace kavro
