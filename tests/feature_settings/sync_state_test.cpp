// The sync state: the outbox's groups, the single-flight guards of push, rebuild and recovery, the
// quiet failures that still end with a reload, and overlapping loads.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "feature_settings/sync_fakes.h"
#include "feature_settings/sync_state.h"
#include "test_support/fake_core.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using test::outboxItem;

// Keeps the order of the list, so comparing the result also checks the order within a group.
QStringList idsOf(const QList<OutboxItemView>& items) {
  QStringList ids;
  for (const OutboxItemView& item : items) ids << item.itemId();
  return ids;
}

// ---- groups --------------------------------------------------------------------------------------------

struct GroupCase {
  // One outbox and status with the groups and answers expected from them. An id may stand in both
  // `stuck` and `held`.
  const char* name;
  QList<OutboxItemView> outbox;
  std::optional<SyncStatusView> status;
  QStringList stuck, held, waiting;
  // The number of held items if there are any, otherwise the held count from the status, and 0
  // without a status.
  quint32 blocked;
  bool behindOpen, blocksClose;
};

class SyncGroups : public ::testing::TestWithParam<GroupCase> {};

// Needs no core or container, since the groups are worked out from the state's own fields.
TEST_P(SyncGroups, SortTheOutbox) {
  const GroupCase& row = GetParam();
  SyncState state;
  state.outbox = row.outbox;
  state.status = row.status;
  const sync::OutboxGroups groups = state.groups();
  EXPECT_EQ(idsOf(groups.stuck), row.stuck);
  EXPECT_EQ(idsOf(groups.held), row.held);
  EXPECT_EQ(idsOf(groups.waiting), row.waiting);
  EXPECT_EQ(state.blocked(), row.blocked);
  EXPECT_EQ(state.heldBehindOpen(), row.behindOpen);
  EXPECT_EQ(state.heldBlocksClose(), row.blocksClose);
}

// In the first row "a" is both refused and held, so it is listed twice, and the two held items
// give 2 although the status says 7. The second row has no held item and falls back to the
// status's 3. Shift kinds behave like till kinds in the fourth. In the last, being held outweighs
// being sent, so "i" is not waiting.
INSTANTIATE_TEST_SUITE_P(
    Rows, SyncGroups,
    ::testing::Values(
        GroupCase{"RefusedHeldOpeningHeldClosingAndASale",
                  {outboxItem("a", "open_till", "dead", true), outboxItem("b", "close_till", "queued", true),
                   outboxItem("c", "create_order")},
                  test::syncStatusOf(1, 1, true, 7),
                  {"a"}, {"a", "b"}, {"c"}, 2, true, true},
        GroupCase{"NoHeldItemTakesTheStatusCount", {outboxItem("c", "create_order")}, test::syncStatusOf(1, 0, true, 3),
                  {}, {}, {"c"}, 3, false, false},
        GroupCase{"NoStatusNoneBlocked", {}, std::nullopt, {}, {}, {}, 0, false, false},
        GroupCase{"ShiftsCountLikeTills",
                  {outboxItem("s", "open_shift", "dead"), outboxItem("t", "close_shift", "queued", true)},
                  std::nullopt, {"s"}, {"t"}, {}, 1, true, true},
        GroupCase{"SendingButHeldIsBlocked", {outboxItem("i", "create_order", "inflight", true)}, std::nullopt, {},
                  {"i"}, {}, 1, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the acts --------------------------------------------------------------------------------------------

class SyncActs : public ::testing::Test {
 protected:
  // The order of these members matters: `core` and `c` refer into `scope`, and `watching` is
  // destroyed before the container it listens to.
  ScopedFakeClock clock;
  test::SyncScope scope;
  test::SyncCore& core = *scope.core;
  ProviderContainer& c = scope.container;
  // Keeps a listener on the provider for the whole test, as a visible section would.
  Subscription watching = c.listen(syncProvider, [](const SyncState&) {});
  SyncNotifier& sync = c.notifier(syncProvider);
  // Returns a copy, so call it again after each step; a kept result does not follow later changes.
  SyncState state() { return c.read(syncProvider); }
};

// True stands for a rebuild and false for a push, for the call in flight and for the one that
// comes on top.
struct PushPair {
  const char* name;
  bool firstFull;
  bool secondFull;
};

class SyncPushGuard : public SyncActs, public ::testing::WithParamInterface<PushPair> {};

// The first call runs up to its gate as soon as it is made, so `pushing` is already set when the
// second one starts. The second must finish without touching the core, whichever of the two kinds
// it is.
TEST_P(SyncPushGuard, OnePushOrRebuildAtATime) {
  const PushPair& row = GetParam();
  const QString firstOp = row.firstFull ? QStringLiteral("syncFull") : QStringLiteral("syncNow");
  core.hold(firstOp);
  const qint64 ticks = c.read(catalogTickProvider);
  QCoro::Task<> first = row.firstFull ? sync.syncFull() : sync.syncNow();
  ASSERT_TRUE(state().pushing);
  QCoro::Task<> second = row.secondFull ? sync.syncFull() : sync.syncNow();
  EXPECT_TRUE(second.isReady()) << "the second returns at once";
  // A second call let through would show up here as another waiter or, for the other operation, in
  // the sum of calls below.
  EXPECT_EQ(core.waiting(firstOp), 1);
  EXPECT_EQ(core.callsOf(QStringLiteral("refreshConnectivity")).size(), 1);
  core.release(firstOp);
  test::takeResult(first);
  EXPECT_FALSE(state().pushing);
  EXPECT_EQ(core.callsOf(QStringLiteral("syncNow")).size() + core.callsOf(QStringLiteral("syncFull")).size(), 1);
  // A push asks for the catalog separately and a rebuild does not, yet both move the catalog tick
  // by one.
  EXPECT_EQ(core.callsOf(QStringLiteral("refreshCatalog")).size(), row.firstFull ? 0 : 1);
  EXPECT_EQ(c.read(catalogTickProvider), ticks + 1) << "the catalog tick moves after either";
  // The reload comes last, so the state ends with what the core holds after the push.
  EXPECT_EQ(core.calls.mid(core.calls.size() - 2), (QStringList{"listOutbox", "syncStatus"}));
}

INSTANTIATE_TEST_SUITE_P(Rows, SyncPushGuard,
                         ::testing::Values(PushPair{"PushDuringRebuild", true, false},
                                           PushPair{"RebuildDuringPush", false, true},
                                           PushPair{"PushDuringPush", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Failed calls are logged too, so the full list shows that neither the failed connectivity check
// nor the failed push stops the steps after them. The default failure is an offline error, and two
// failing steps make two probes.
TEST_F(SyncActs, FailedStepsGoOnAndEndWithTheReload) {
  core.failing = {QStringLiteral("refreshConnectivity"), QStringLiteral("syncNow")};
  core.outbox = {outboxItem("c", "create_order")};
  QCoro::Task<> push = sync.syncNow();
  test::takeResult(push);
  EXPECT_EQ(core.calls, (QStringList{"refreshConnectivity", "syncNow", "refreshCatalog", "listOutbox", "syncStatus"}));
  EXPECT_FALSE(state().pushing);
  EXPECT_EQ(idsOf(state().outbox), QStringList{"c"});
  EXPECT_EQ(scope.probes, 2) << "each offline failure asks the connectivity service to probe";
}

// A `logic_error` is no core failure, so it must reach the caller. `pushing` still has to be
// cleared on the way out, or the guard would turn away later pushes.
TEST_F(SyncActs, AProgrammingErrorClearsPushingAndPropagates) {
  core.onSyncFull = []() -> SyncStatusView { throw std::logic_error("bug"); };
  QCoro::Task<> full = sync.syncFull();
  EXPECT_THROW(test::takeResult(full), std::logic_error);
  EXPECT_FALSE(state().pushing);
  EXPECT_TRUE(core.callsOf(QStringLiteral("listOutbox")).isEmpty()) << "no reload after a programming error";
}

// The shell is refreshed first because recovery takes the till id from there. The second call
// comes while the first is held and returns at once, so the core is asked once. The recorded 3 is
// the fake's `requeued`.
TEST_F(SyncActs, RecoveryPutsBackTheOwnTillsItemsOnceAtATime) {
  core.ownTill = test::ownTillOf(QStringLiteral("till-9"));
  c.notifier(shellProvider).refresh();
  core.hold(QStringLiteral("retryTillOutbox"));
  QCoro::Task<> first = sync.recover();
  QCoro::Task<> second = sync.recover();
  EXPECT_TRUE(second.isReady());
  EXPECT_TRUE(state().recovering);
  core.release(QStringLiteral("retryTillOutbox"));
  test::takeResult(first);
  EXPECT_EQ(core.callsOf(QStringLiteral("retryTillOutbox")), QStringList{"retryTillOutbox till-9"});
  EXPECT_FALSE(state().recovering);
  EXPECT_EQ(state().recovered, std::optional<quint32>(3));

  // The next push forgets the count as it starts.
  core.hold(QStringLiteral("syncNow"));
  QCoro::Task<> push = sync.syncNow();
  EXPECT_EQ(state().recovered, std::nullopt);
  core.release(QStringLiteral("syncNow"));
  test::takeResult(push);
}

// Two ways to requeue nothing: no own till, so the core is not asked, or a core call that fails.
struct RecoverCase {
  const char* name;
  bool ownTill;
  bool fails;
};

class SyncRecoverNothing : public SyncActs, public ::testing::WithParamInterface<RecoverCase> {};

// Both cases record 0, which differs from no value: 0 means that a recovery ran and put nothing
// back. The list is reloaded once either way.
TEST_P(SyncRecoverNothing, RecordsNoneRequeuedAndReloads) {
  const RecoverCase& row = GetParam();
  if (row.ownTill) core.ownTill = test::ownTillOf(QStringLiteral("till-9"));
  c.notifier(shellProvider).refresh();
  if (row.fails) core.failing = {QStringLiteral("retryTillOutbox")};
  // Drops what the setup may have logged, so the counts below belong to the recovery.
  core.calls.clear();
  QCoro::Task<> recover = sync.recover();
  test::takeResult(recover);
  EXPECT_EQ(core.callsOf(QStringLiteral("retryTillOutbox")).size(), row.ownTill ? 1 : 0);
  EXPECT_EQ(state().recovered, std::optional<quint32>(0));
  EXPECT_FALSE(state().recovering);
  EXPECT_EQ(core.callsOf(QStringLiteral("listOutbox")).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, SyncRecoverNothing,
                         ::testing::Values(RecoverCase{"WithoutAnOwnTill", false, false},
                                           RecoverCase{"WhenTheCoreFails", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each act is followed by its own reload, hence the pair of reads twice in the list. The failure
// is swapped for a refusal by the core, which is handled as quietly as being offline but must not
// start a probe.
TEST_F(SyncActs, DiscardAndRetryEndWithTheReloadEvenWhenRefused) {
  core.failing = {QStringLiteral("discardOutboxItem"), QStringLiteral("retryOutbox")};
  core.failure = std::make_exception_ptr(KavroError::forbidden(QStringLiteral("SYNC_OUTBOX_DISCARD"), QString()));
  QCoro::Task<> discard = sync.discard(QStringLiteral("x"));
  test::takeResult(discard);
  QCoro::Task<> retry = sync.retryAll();
  test::takeResult(retry);
  EXPECT_EQ(core.calls, (QStringList{"discardOutboxItem x", "listOutbox", "syncStatus", "retryOutbox", "listOutbox",
                                     "syncStatus"}));
  EXPECT_EQ(scope.probes, 0) << "a refusal is no reason to probe";
}

// The two reads fail differently. Without an outbox the list is emptied, while the status keeps
// its last value. The paused sign-in marks that first status, so it can be recognised after the
// failed load.
TEST_F(SyncActs, AFailedOutboxReadEmptiesTheListAndAFailedStatusReadKeepsTheStatus) {
  core.outbox = {outboxItem("c", "create_order")};
  core.status = test::syncStatusOf(1, 0, true, 0, true);
  QCoro::Task<> first = sync.load();
  test::takeResult(first);
  ASSERT_EQ(state().outbox.size(), 1);

  core.failing = {QStringLiteral("listOutbox"), QStringLiteral("syncStatus")};
  QCoro::Task<> second = sync.load();
  test::takeResult(second);
  EXPECT_TRUE(state().outbox.isEmpty());
  ASSERT_TRUE(state().status);
  EXPECT_TRUE(state().status->authPaused()) << "the last status stays";
}

// Two loads wait at the same gate and are let go in reverse order. The three ids show whose answer
// was stored: "new" must stay, even though the older load comes back last with "stale".
TEST_F(SyncActs, AnOlderLoadEndingLastIsDropped) {
  core.hold(QStringLiteral("listOutbox"));
  core.outbox = {outboxItem("old", "create_order")};
  QCoro::Task<> older = sync.load();
  core.outbox = {outboxItem("new", "create_order")};
  QCoro::Task<> newer = sync.load();
  // Both reads were asked with the outbox as it was then; the fake answers with what it holds when
  // released, so release the newer first, then change the outbox and release the older.
  core.release(QStringLiteral("listOutbox"), 1);
  test::takeResult(newer);
  EXPECT_EQ(idsOf(state().outbox), QStringList{"new"});
  core.outbox = {outboxItem("stale", "create_order")};
  core.release(QStringLiteral("listOutbox"));
  test::takeResult(older);
  EXPECT_EQ(idsOf(state().outbox), QStringList{"new"});
}

}  // namespace
}  // namespace kavro
