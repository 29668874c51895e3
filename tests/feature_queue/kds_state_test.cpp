// The kitchen board's state against a recording fake core: ages on the server's clock, the outbox
// split, the per-line and per-ticket guards, bump-all's order and stop, first and later failed loads,
// discard stopping at the first failure, and re-authentication only with a session.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app_core/connectivity_state.h"
#include "app_core/reauth_request.h"
#include "app_core/ticks.h"
#include "feature_queue/kds_state.h"
#include "feature_queue/queue_fakes.h"
#include "harness/report_capture.h"
#include "records/stamp.h"

namespace kavro {
namespace {

using test::kdsTicketOf;
using test::lineOf;

// Members are built in the order written, so the scope exists before core and c are bound into it,
// and it is destroyed before the clock. Moving the references above the scope would bind them to
// something not yet made.
class KdsTest : public ::testing::Test {
 protected:
  ScopedFakeClock clock;
  test::QueueScope scope;
  test::QueueCore& core = *scope.core;
  ProviderContainer& c = scope.container;

  KdsNotifier& board() { return c.notifier(kdsProvider(std::nullopt)); }
  const KdsState& state() { return board().state(); }
  qint64 revision() { return c.read(kdsRevisionProvider); }
  // Starts the task, then flushes the fake clock, so the next line sees the task's results. A test
  // that needs a call left hanging uses launch together with core.hold instead.
  void run(QCoro::Task<> task) {
    launch(std::move(task));
    clock.flush();
  }
};

struct AgeCase {
  const char* name;
  const char* createdAt;
  qint32 skew;
  qint64 minutes;
};

class KdsAge : public KdsTest, public ::testing::WithParamInterface<AgeCase> {};

// The device's now is 10:10:00 UTC. A ticket from 10:08 with a skew of 5 is 2 + 5 = 7 minutes old;
// 9 minutes 59 seconds rounds down to 9; 13:05 at +03:00 is 10:05 UTC, so 5. An unreadable stamp
// or one slightly ahead gives 0, not a negative age.
TEST_P(KdsAge, OnTheServersClock) {
  const AgeCase& row = GetParam();
  core.skew = row.skew;
  core.kds = {kdsTicketOf("k1", {}, row.createdAt)};
  run(board().load());
  const WallTime now = *parseStamp("2026-12-14T10:10:00Z");
  EXPECT_EQ(state().ageMinutes(state().tickets.first(), now), row.minutes);
}

INSTANTIATE_TEST_SUITE_P(Rows, KdsAge,
                         ::testing::Values(AgeCase{"Unparsable", "yesterday", 0, 0},
                                           AgeCase{"ThirtySecondsAhead", "2026-12-14T10:10:30Z", 0, 0},
                                           AgeCase{"NineFiftyNine", "2026-12-14T10:00:01Z", 0, 9},
                                           AgeCase{"SkewAddsToTheDevice", "2026-12-14T10:08:00Z", 5, 7},
                                           AgeCase{"OtherZone", "2026-12-14T13:05:00+03:00", 0, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// Of the four items, o2 is the queued kitchen one and o1 and o4 are the dead kitchen ones, kept in
// outbox order. o3 is dead too, but as a sale it stays off the board.
TEST_F(KdsTest, TheOutboxSplitCountsKitchenItemsOnly) {
  core.status = test::syncStatusOf(0, 0, false);
  core.outbox = {test::outboxItemOf("o1", "bump_kitchen", "dead"), test::outboxItemOf("o2", "unbump_kitchen", "queued"),
                 test::outboxItemOf("o3", "sale", "dead"), test::outboxItemOf("o4", "unbump_kitchen", "dead")};
  run(board().load());
  EXPECT_EQ(state().queuedBumps, 1);
  ASSERT_EQ(state().deadBumps.size(), 2);
  EXPECT_EQ(state().deadBumps[0].itemId(), "o1");
  EXPECT_EQ(state().deadBumps[1].itemId(), "o4");
  EXPECT_FALSE(state().online);
  core.failing.insert("listOutbox", KavroError::offline("down"));
  run(board().loadOutbox());
  EXPECT_EQ(state().deadBumps.size(), 2) << "a failed read keeps the last";
}

TEST_F(KdsTest, AFailingFirstLoadDiffersFromAFailingLaterLoad) {
  core.failing.insert("kdsList", KavroError::transient("slow"));
  run(board().load());
  EXPECT_TRUE(state().loadFailed);
  EXPECT_FALSE(state().loaded);
  EXPECT_EQ(core.callsOf("listOutbox").size(), 1) << "the outbox is read in every case";
  core.failing.clear();
  core.kds = {kdsTicketOf("k1", {lineOf("l1")})};
  run(board().load());
  EXPECT_TRUE(state().loaded);
  EXPECT_FALSE(state().loadFailed);
  core.failing.insert("kdsList", KavroError::internal("bad"));
  // The core's list is emptied as well, so a board that took anything over from the failed read
  // would show no ticket. The one still there comes from the earlier load.
  core.kds.clear();
  run(board().load());
  EXPECT_EQ(state().tickets.size(), 1);
  EXPECT_FALSE(state().loadFailed);
  EXPECT_FALSE(scope.toast()) << "loads fail quietly";
}

// A list failure that is not the core's own: the first load is marked failed, the refused bumps and
// the online flag are still read, and the failure reaches the launcher's report once.
TEST_F(KdsTest, AForeignListFailureStillReadsTheOutbox) {
  test::ReportCapture reported;
  core.status = test::syncStatusOf(0, 0, false);
  core.outbox = {test::outboxItemOf("o1", "bump_kitchen", "dead")};
  core.throwing.insert("kdsList", std::make_exception_ptr(std::runtime_error("not the core's")));
  run(board().load());
  EXPECT_TRUE(state().loadFailed);
  EXPECT_FALSE(state().loaded);
  ASSERT_EQ(state().deadBumps.size(), 1);
  EXPECT_FALSE(state().online);
  EXPECT_EQ(reported.reports.size(), 1u);
}

TEST_F(KdsTest, ALineTakesOneTapAtATimeAndAFailureFreesItAndReloads) {
  core.kds = {kdsTicketOf("k1", {lineOf("l1"), lineOf("l2")})};
  run(board().load());
  core.hold("kdsBump l1");
  launch(board().toggleLine(lineOf("l1")));
  // This second tap on l1 comes while the first call is held, so the busy mark drops it. The l2
  // below is built as already bumped, which is why toggling it calls kdsUnbump.
  launch(board().toggleLine(lineOf("l1")));
  launch(board().toggleLine(lineOf("l2", true)));
  clock.flush();
  EXPECT_EQ(state().busyLineIds, QSet<QString>({"l1"}));
  EXPECT_EQ(core.callsOf("kdsUnbump"), QStringList({"kdsUnbump l2"})) << "another line goes meanwhile";
  // The failure is put in while the call is already held and takes effect on release, so one call
  // covers both the busy time and the failed ending.
  core.failing.insert("kdsBump", KavroError::validation("line", "gone"));
  const qint64 loads = core.callsOf("kdsList").size();
  core.releaseAll("kdsBump l1");
  clock.flush();
  EXPECT_EQ(core.callsOf("kdsBump"), QStringList({"kdsBump l1"}));
  EXPECT_TRUE(state().busyLineIds.isEmpty());
  EXPECT_EQ(c.read(appToastProvider)->tone, ChipTone::danger);
  EXPECT_EQ(core.callsOf("kdsList").size(), loads + 1) << "the board shows the line's true state";
}

// l2 is bumped already and l3 has its own call hanging, which leaves l1 and l4. The second pass
// reuses the same ticket value, where l1 still reads as unbumped, and fails on it, so l3 and l4
// are not tried.
TEST_F(KdsTest, BumpAllGoesLineByLineSkippingBusyLinesAndStopsAtTheFirstFailure) {
  const KdsTicketView ticket = kdsTicketOf("k1", {lineOf("l1"), lineOf("l2", true), lineOf("l3"), lineOf("l4")});
  core.hold("kdsBump l3");
  launch(board().setBumped(lineOf("l3"), true));
  clock.flush();
  // Read while l3's call is still held, so the single step expected below belongs to the bump-all
  // pass as a whole, not to l3 and not to l1 and l4 separately.
  const qint64 before = revision();
  run(board().bumpAll(ticket));
  EXPECT_EQ(core.callsOf("kdsBump"), QStringList({"kdsBump l1", "kdsBump l4"}));
  EXPECT_EQ(revision(), before + 1);
  EXPECT_TRUE(state().bumpingAllIds.isEmpty());
  core.releaseAll("kdsBump l3");
  clock.flush();

  core.calls.clear();
  core.failing.insert("kdsBump", KavroError::offline("down"));
  run(board().bumpAll(ticket));
  EXPECT_EQ(core.callsOf("kdsBump"), QStringList({"kdsBump l1"}));
  EXPECT_TRUE(state().bumpingAllIds.isEmpty());
  EXPECT_TRUE(scope.toast());
}

TEST_F(KdsTest, BumpAllWithNothingToBumpDoesNothing) {
  const qint64 before = revision();
  run(board().bumpAll(kdsTicketOf("k1", {})));
  run(board().bumpAll(kdsTicketOf("k2", {lineOf("l1", true)})));
  EXPECT_EQ(revision(), before);
  EXPECT_TRUE(core.callsOf("kdsBump").isEmpty());
}

TEST_F(KdsTest, DiscardStopsAtTheFirstFailureAndReloads) {
  core.outbox = {test::outboxItemOf("o1", "bump_kitchen", "dead"), test::outboxItemOf("o2", "bump_kitchen", "dead"),
                 test::outboxItemOf("o3", "unbump_kitchen", "dead")};
  run(board().load());
  QStringList discarded;
  // The id is noted before the throw, so the refused attempt on o2 is listed too, and the absence
  // of o3 shows that the loop ended there.
  core.onDiscardOutboxItem = [&](const QString& id) {
    discarded << id;
    if (id == "o2") throw KavroError::server(500, "x", "refused");
    return true;
  };
  const qint64 loads = core.callsOf("kdsList").size();
  run(board().discardRefused());
  EXPECT_EQ(discarded, QStringList({"o1", "o2"}));
  EXPECT_EQ(core.callsOf("kdsList").size(), loads + 1);
}

TEST_F(KdsTest, ReauthenticationIsAskedOnlyWithASession) {
  core.failing.insert("retryOutbox", KavroError::unauthenticated("expired"));
  run(board().retryRefused());
  EXPECT_EQ(scope.container.read(reauthRequestProvider), 1);
  // With the session gone the same refusal leaves the request count at 1, where the first one had
  // put it.
  core.session.reset();
  run(board().retryRefused());
  EXPECT_EQ(scope.container.read(reauthRequestProvider), 1);
  EXPECT_TRUE(scope.toast()) << "the toast shows either way";
}

TEST_F(KdsTest, AForeignFailureStillFreesTheLineAndReloads) {
  test::ReportCapture reported;
  core.throwing.insert("kdsBump", std::make_exception_ptr(std::runtime_error("not the core's")));
  const qint64 before = revision();
  run(board().setBumped(lineOf("l1"), true));
  EXPECT_TRUE(state().busyLineIds.isEmpty());
  // The revision moves by one although the bump failed, so the reload does not depend on success.
  EXPECT_EQ(revision(), before + 1);
  EXPECT_FALSE(scope.toast()) << "no toast for it";
  EXPECT_EQ(reported.reports.size(), 1u);
}

TEST_F(KdsTest, TicksReloadTheBoardAndPulsesTheOutbox) {
  // The notifier has to exist before the ticks to hear them. Making it loads nothing: the kitchen
  // tick accounts for the one kdsList call and the first listOutbox, the pulse for the second
  // listOutbox.
  board();
  c.notifier(kitchenTickProvider).bump();
  clock.flush();
  EXPECT_EQ(core.callsOf("kdsList").size(), 1);
  c.notifier(connectivityPulseProvider).bump();
  clock.flush();
  EXPECT_EQ(core.callsOf("kdsList").size(), 1);
  EXPECT_EQ(core.callsOf("listOutbox").size(), 2);
}

}  // namespace
}  // namespace kavro
