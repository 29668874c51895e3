// The order hub's start-up, catalog, loads and connectivity, against a scripted core whose calls can
// be held open, and its start-up against simcore.
#include <gtest/gtest.h>

#include "app_core/app_state_support.h"
#include "app_core/reauth_request.h"
#include "core_bridge/kavro_error_message.h"
#include "core_bridge/uitext.h"
#include "harness/report_capture.h"
#include "order_hub/hub_core.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using test::HubCore;
using test::HubScope;

// A floor load makes these three reads in this order. One start-up loads the floor twice, so the
// list goes into the expected calls twice.
const QStringList kFloorReads{QStringLiteral("floorLayout"), QStringLiteral("listTransferQueue"),
                              QStringLiteral("listArrivals")};

// The asynchronous calls of one start-up, in the order they start.
QStringList startUpCalls(bool teller, bool pullsCatalog) {
  // A teller with a filled catalog expects 14 calls: refreshTill, three reads, the drafts, three
  // floor reads, the connectivity probe, refreshFloor, three floor reads again and a second
  // listOpenTickets. An empty catalog adds three more, making 17.
  QStringList calls;
  if (teller) calls << QStringLiteral("refreshTill");
  calls << QStringLiteral("listCategories") << QStringLiteral("listMenuItems") << QStringLiteral("listOpenTickets");
  // The pull is expected after listOpenTickets, not straight after the menu items, because the hub
  // decides on it once the first group has ended. Both lists are then read again to pick up what
  // the pull brought.
  if (pullsCatalog) calls << QStringLiteral("refreshCatalog") << QStringLiteral("listCategories") << QStringLiteral("listMenuItems");
  calls << QStringLiteral("listDrafts") << kFloorReads << QStringLiteral("refreshConnectivity")
        << QStringLiteral("refreshFloor") << kFloorReads << QStringLiteral("listOpenTickets");
  return calls;
}

// Only otherSignIn changes the session before the second ensureInit. sameSignIn and nobodyAgain
// run the same code in the test body and differ only in whether the row started with a session.
enum class Next { none, sameSignIn, otherSignIn, nobodyAgain };

struct StartUpRow {
  const char* name;
  bool teller;
  bool catalog;   // the local catalog holds something
  bool signedIn;
  Next next;      // a second ensureInit after the first ended
  // Holds the calls of both runs when there is a second one, since the test does not clear the
  // core's list in between.
  QStringList expected;
};

class HubStartUp : public ::testing::TestWithParam<StartUpRow> {};

TEST_P(HubStartUp, CallsInThePartsOrder) {
  const StartUpRow& row = GetParam();
  ScopedFakeClock clock;
  HubScope scope;
  scope.core->teller = row.teller;
  // The scripted core comes with a catalog already in it, so the rows without one must empty both
  // lists before ensureInit reads them.
  if (!row.catalog) {
    scope.core->categories.clear();
    scope.core->items.clear();
  }
  if (!row.signedIn) scope.core->session.reset();
  auto first = scope.hub().ensureInit();
  // Nothing is held in this test, so the scripted core answers at once and the whole start-up has
  // ended by the time ensureInit returns. No event delivery or clock step is needed.
  ASSERT_TRUE(first.isReady());
  // The hub tells sign-ins apart by the session it finds at the call, so the new one has to be in
  // place before the second ensureInit.
  if (row.next == Next::otherSignIn) scope.core->session = test::hubSession(QStringLiteral("u-2"));
  if (row.next != Next::none) {
    auto second = scope.hub().ensureInit();
    EXPECT_TRUE(second.isReady());
  }
  EXPECT_EQ(scope.core->calls, row.expected);
  EXPECT_EQ(scope.state().isWaiter, !row.teller);
  EXPECT_FALSE(scope.catalogState().isLoadingCatalog);
}

// A repeated start-up for the same sign-in adds no calls, so that row still expects 14, while
// another sign-in expects 28. With nobody signed in there is nothing to remember, so both runs go
// through in full, and the empty catalog leads to no pull in either.
INSTANTIATE_TEST_SUITE_P(
    OrderHub, HubStartUp,
    ::testing::Values(
        StartUpRow{"TellerWithCatalog", true, true, true, Next::none, startUpCalls(true, false)},
        StartUpRow{"WaiterWithCatalog", false, true, true, Next::none, startUpCalls(false, false)},
        StartUpRow{"TellerEmptyCatalogPullsOnce", true, false, true, Next::none, startUpCalls(true, true)},
        StartUpRow{"WaiterEmptyCatalogPullsOnce", false, false, true, Next::none, startUpCalls(false, true)},
        StartUpRow{"SameSignInRunsOnce", true, true, true, Next::sameSignIn, startUpCalls(true, false)},
        StartUpRow{"OtherSignInRunsAgain", true, true, true, Next::otherSignIn,
                   startUpCalls(true, false) + startUpCalls(true, false)},
        StartUpRow{"NobodySignedInNeverPullsAndRunsEveryTime", false, false, false, Next::nobodyAgain,
                   startUpCalls(false, false) + startUpCalls(false, false)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OrderHub, StartUpGroupsRunTogetherAndASecondCallForTheSameSignInReturnsAtOnce) {
  ScopedFakeClock clock;
  HubScope scope;
  scope.core->tickets = {test::ticket(QStringLiteral("t1"))};
  // Holding the first catalog read stops the catalog's part before listMenuItems, which makes
  // visible what the hub starts without waiting for it.
  scope.core->holding = {QStringLiteral("listCategories")};
  auto first = scope.hub().ensureInit();
  EXPECT_TRUE(scope.catalogState().isLoadingCatalog);
  // The catalog waits: the till and the tickets were started with it; drafts wait for the group.
  EXPECT_EQ(scope.core->calls, (QStringList{QStringLiteral("refreshTill"), QStringLiteral("listCategories"),
                                            QStringLiteral("listOpenTickets")}));
  EXPECT_EQ(scope.ticketsState().openTickets.size(), 1);
  // The first start-up is still held here, so a ready second task means only that this sign-in has
  // already been taken up, not that its data has arrived.
  auto second = scope.hub().ensureInit();
  EXPECT_TRUE(second.isReady());
  EXPECT_EQ(scope.core->calls.size(), 3);
  scope.core->release();
  ASSERT_TRUE(first.isReady());
  QStringList expected = startUpCalls(true, false);
  // Without a hold the order is listMenuItems at index 2 and listOpenTickets at index 3. Here the
  // tickets went out during the hold and the items only after the release, so the two change
  // places and the rest of the list stays as it was.
  expected.swapItemsAt(2, 3);  // the items were read after the tickets had started
  EXPECT_EQ(scope.core->calls, expected);
}

// An exception that is not a KavroError must not escape from the task: it ends as one report with
// the start-up's prefix in front of the exception's text. The sign-in counts as started all the
// same, so a later ensureInit does not try again.
TEST(OrderHub, AStartUpFailureThatIsNotTheCoresIsReportedAndTheSignInKeepsItsKey) {
  ScopedFakeClock clock;
  test::ReportCapture capture;
  HubScope scope;
  // The hub is fetched once before the throwing check is installed, so whatever that first access
  // does cannot be the source of the report.
  scope.hub();
  scope.core->onCan = [](const QString&) -> bool { throw std::logic_error("permission table broke"); };
  auto first = scope.hub().ensureInit();
  ASSERT_TRUE(first.isReady());
  EXPECT_EQ(capture.reports, (std::vector<std::string>{"order hub start-up: permission table broke"}));
  auto second = scope.hub().ensureInit();
  EXPECT_TRUE(second.isReady());
  EXPECT_EQ(capture.reports.size(), 1u) << "the same sign-in does not start again";
}

// ---- connectivity ----------------------------------------------------------------------------------

class HubConnectivity : public ::testing::TestWithParam<std::tuple<bool, bool, bool, bool, bool, bool>> {};

// Each case sets a starting point with one check, then counts only what the second check causes.
// The reauth request belongs to the change from running to paused, and the till refresh to the
// change from offline to online, for a teller only. Staying in a state or leaving it in the other
// direction must cause neither.
TEST_P(HubConnectivity, FollowUpsRunOnlyOnTheirEdges) {
  const auto [onlineBefore, onlineAfter, pausedBefore, pausedAfter, teller, fromStatus] = GetParam();
  ScopedFakeClock clock;
  HubScope scope;
  scope.core->teller = teller;
  // The probe's answer and the status are set to agree, so both routes into the hub must give the
  // same state. An ASSERT in here leaves only the lambda, and the test body carries on after it.
  auto check = [&](bool online, bool paused) {
    scope.core->reachable = online;
    scope.core->status = test::syncStatusOf(0, 0, online, 0, paused);
    auto task = fromStatus ? scope.hub().syncFromStatus() : scope.hub().refreshConnectivity();
    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(scope.state().isOnline, online);
    EXPECT_EQ(scope.state().syncAuthPaused, paused);
  };
  check(onlineBefore, pausedBefore);
  // The first check may itself cross an edge from the hub's initial state, so the request counter
  // is read after it and compared as a difference. The call list is emptied at the same point for
  // the same reason.
  const qint64 reauths = scope.container.read(reauthRequestProvider);
  scope.core->calls.clear();
  check(onlineAfter, pausedAfter);
  EXPECT_EQ(scope.container.read(reauthRequestProvider) - reauths, !pausedBefore && pausedAfter ? 1 : 0);
  EXPECT_EQ(scope.core->calls.count(QStringLiteral("refreshTill")), !onlineBefore && onlineAfter && teller ? 1 : 0);
}

// Test names must be unique within a suite. Every flag contributes its own word, so no two
// combinations share a name: offline to online, running throughout, a teller and no status route
// gives OfflineToOnlineRunningToRunningTellerProbed.
std::string connectivityName(const ::testing::TestParamInfo<HubConnectivity::ParamType>& info) {
  const auto& [ob, oa, pb, pa, teller, status] = info.param;
  return std::string(ob ? "Online" : "Offline") + (oa ? "ToOnline" : "ToOffline") + (pb ? "Paused" : "Running") +
         (pa ? "ToPaused" : "ToRunning") + (teller ? "Teller" : "Waiter") + (status ? "FromStatus" : "Probed");
}

// Six flags with two values each make 64 cases, so every edge is tried for both roles and through
// both routes.
INSTANTIATE_TEST_SUITE_P(OrderHub, HubConnectivity,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool(), ::testing::Bool(),
                                            ::testing::Bool(), ::testing::Bool(), ::testing::Bool()),
                         connectivityName);

TEST(OrderHub, AFailedProbeIsOfflineAndAnUnreadStatusChangesNothingOfItsOwn) {
  ScopedFakeClock clock;
  HubScope scope;
  // Only the probe fails, while the status would still answer online. The failed probe has to win,
  // and it counts as one report of lost connectivity.
  scope.core->failing.insert_or_assign(QStringLiteral("refreshConnectivity"),
                                       KavroError::transient(QStringLiteral("timeout")));
  auto probed = scope.hub().refreshConnectivity();
  ASSERT_TRUE(probed.isReady());
  EXPECT_FALSE(scope.state().isOnline) << "the status still said online";
  EXPECT_EQ(scope.probes, 1);

  scope.core->status.reset();  // its read fails with offline, which is reported
  auto fromStatus = scope.hub().syncFromStatus();
  ASSERT_TRUE(fromStatus.isReady());
  EXPECT_FALSE(scope.state().isOnline);
  EXPECT_EQ(scope.probes, 2);
  // The state was offline before and after the unread status, so there was no edge and the till is
  // left alone.
  EXPECT_EQ(scope.core->calls.count(QStringLiteral("refreshTill")), 0);

  // Only the probe recovers; the status stays unreadable. Being online must therefore come from
  // the probe's own answer, and syncAuthPaused keeps its earlier value. This is the first change
  // from offline to online, so the till count goes from 0 to 1.
  scope.core->failing.clear();
  auto again = scope.hub().refreshConnectivity();
  ASSERT_TRUE(again.isReady());
  EXPECT_TRUE(scope.state().isOnline);
  EXPECT_FALSE(scope.state().syncAuthPaused) << "kept";
  EXPECT_EQ(scope.core->calls.count(QStringLiteral("refreshTill")), 1) << "back online";
}

// ---- catalog ---------------------------------------------------------------------------------------

TEST(OrderHub, CategoryStylesAreAskedOncePerNameAndTheme) {
  ScopedFakeClock clock;
  HubScope scope;
  EXPECT_EQ(scope.catalog().categoryStyle(QStringLiteral("Coffee"), false).color(), QStringLiteral("#eeeeee"));
  scope.catalog().categoryStyle(QStringLiteral("Coffee"), false);
  EXPECT_EQ(scope.core->syncCalls.value(QStringLiteral("categoryStyle")), 1);
  EXPECT_EQ(scope.catalog().categoryStyle(QStringLiteral("Coffee"), true).color(), QStringLiteral("#222222"));
  scope.catalog().categoryStyle(QStringLiteral("Tea"), false);
  scope.catalog().categoryStyle(QStringLiteral("Coffee"), true);
  EXPECT_EQ(scope.core->syncCalls.value(QStringLiteral("categoryStyle")), 3);
}

// A pull asked for while another is running returns at once and starts nothing. Its ready task
// does not mean fresh data, which arrives only when the first pull ends and isSyncingData drops.
TEST(OrderHub, AServerPullRunsOneAtATime) {
  ScopedFakeClock clock;
  HubScope scope;
  scope.core->holding = {QStringLiteral("refreshCatalog")};
  auto first = scope.catalog().refreshServerData();
  EXPECT_TRUE(scope.catalogState().isSyncingData);
  auto second = scope.catalog().refreshServerData();
  EXPECT_TRUE(second.isReady());
  EXPECT_EQ(scope.core->calls.count(QStringLiteral("refreshCatalog")), 1);
  scope.core->release();
  ASSERT_TRUE(first.isReady());
  EXPECT_FALSE(scope.catalogState().isSyncingData);
}

// A row that names a failing call must also carry an error, since the test dereferences it without
// checking. With neither a toastKey nor dangerToast the row expects no toast at all.
struct PullRow {
  const char* name;
  const char* failingCall;  // nullptr: everything goes through
  std::optional<KavroError> error;
  const char* toastKey;     // the success toast; nullptr: none, or the error's own
  bool dangerToast;
  int reauths;
};

class HubPull : public ::testing::TestWithParam<PullRow> {};

// The pull covers the catalog, the drafts and the floor, and a failure in any of the tried steps
// withholds the success toast. What appears instead depends on the error: an expired sign-in
// raises a reauth request, a server error shows a danger toast, and offline stays silent.
TEST_P(HubPull, SaysDoneOnlyWhenEveryStepWentThrough) {
  const PullRow& row = GetParam();
  ScopedFakeClock clock;
  HubScope scope;
  if (row.failingCall) scope.core->failing.insert_or_assign(QString::fromLatin1(row.failingCall), *row.error);
  auto task = scope.catalog().refreshServerData();
  ASSERT_TRUE(task.isReady());
  EXPECT_FALSE(scope.catalogState().isSyncingData);
  // Each row has a container of its own, so the counter can be compared directly and needs no
  // earlier reading.
  EXPECT_EQ(scope.container.read(reauthRequestProvider), row.reauths);
  const std::optional<ToastData> toast = scope.toast();
  if (row.toastKey) {
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->message, QString::fromLatin1(row.toastKey));
    EXPECT_EQ(toast->icon, QStringLiteral("checkmark.circle"));
    EXPECT_EQ(toast->tone, ChipTone::success);
  } else if (row.dangerToast) {
    ASSERT_TRUE(toast);
    // Toast ids count up from 1 within a container, so an id of 1 shows that no other toast came
    // before this one.
    EXPECT_EQ(toast->id, 1) << "one toast, never followed by a claim of success";
    EXPECT_EQ(toast->message, KavroErrorMessage::humanMessage(*scope.core, *row.error));
    EXPECT_EQ(toast->tone, ChipTone::danger);
    EXPECT_EQ(toast->icon, QStringLiteral("xmark.circle"));
  } else {
    // The streamed text is evaluated only when the expectation fails, which is just when there is
    // a toast to dereference.
    EXPECT_FALSE(toast) << toast->message.toStdString();
  }
}

const KavroError kServerDown = KavroError::server(503, QStringLiteral("down"), QStringLiteral("maintenance"));
const KavroError kOffline = KavroError::offline(QStringLiteral("no network"));

// The last two rows fail late, after the server pull and the catalog reads have succeeded. That
// partial success must still not be announced as done.
INSTANTIATE_TEST_SUITE_P(
    OrderHub, HubPull,
    ::testing::Values(
        PullRow{"AllWell", nullptr, std::nullopt, "chrome.sync_done", false, 0},
        PullRow{"PullUnauthenticated", "refreshCatalog", KavroError::unauthenticated(QStringLiteral("expired")),
                nullptr, false, 1},
        PullRow{"PullFails", "refreshCatalog", kServerDown, nullptr, true, 0},
        PullRow{"CatalogReadFails", "listMenuItems", kServerDown, nullptr, true, 0},
        PullRow{"DraftsReadFails", "listDrafts", kOffline, nullptr, false, 0},
        PullRow{"ArrivalsReadFails", "listArrivals", kOffline, nullptr, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- loads -----------------------------------------------------------------------------------------

class HubParallelLoads : public ::testing::TestWithParam<bool> {};

// All three loads are started and stopped in their first call before any is let go, so their
// answers overlap. A load that published state copied before its wait would undo what another had
// written meanwhile, and a single release order might not show it.
TEST_P(HubParallelLoads, LoadsFinishingInEitherOrderKeepEachOthersFields) {
  ScopedFakeClock clock;
  HubScope scope;
  scope.core->tickets = {test::ticket(QStringLiteral("t1"))};
  scope.core->drafts = {test::draft(QStringLiteral("d1"))};
  scope.core->floor = FloorLayoutView({}, {test::floorTable(QStringLiteral("T1"), QStringLiteral("1"))});
  scope.core->holding = {QStringLiteral("listOpenTickets"), QStringLiteral("listDrafts"),
                         QStringLiteral("floorLayout")};
  auto tickets = scope.tickets().loadOpenTickets();
  auto drafts = scope.drafts().loadDrafts();
  auto floor = scope.floor().loadFloor();
  QStringList order{QStringLiteral("listOpenTickets"), QStringLiteral("listDrafts"), QStringLiteral("floorLayout")};
  if (GetParam()) std::reverse(order.begin(), order.end());
  // Releasing by name lets one load run to its end while the others stay held.
  for (const QString& call : order) scope.core->release(call);
  ASSERT_TRUE(tickets.isReady() && drafts.isReady() && floor.isReady());
  EXPECT_EQ(scope.ticketsState().openTickets.size(), 1);
  EXPECT_EQ(scope.draftsState().drafts.size(), 1);
  EXPECT_TRUE(scope.floorState().hasFloor());
}

INSTANTIATE_TEST_SUITE_P(OrderHub, HubParallelLoads, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Reversed" : "InOrder"); });

TEST(OrderHub, QuietReadsKeepThePreviousValuesAndOnlyOfflineAndTransientErrorsProbe) {
  ScopedFakeClock clock;
  HubScope scope;
  scope.core->tickets = {test::ticket(QStringLiteral("t1"))};
  scope.core->drafts = {test::draft(QStringLiteral("d1"))};
  // A section without tables is already enough for hasFloor to be true, just as a table without
  // sections is in the parallel loads test.
  scope.core->floor = FloorLayoutView(
      {FloorSectionInfo(
          {.id = QStringLiteral("s1"), .name = QStringLiteral("Hall"), .width = 10, .height = 10})},
      {});
  scope.core->waitlist = {test::waiting(QStringLiteral("w1"))};
  scope.core->arrivals = {test::booking(QStringLiteral("b1"))};
  // The start-up fills every list while all reads succeed. These are the previous values that the
  // failing reads below must leave in place.
  auto init = scope.hub().ensureInit();
  ASSERT_TRUE(init.isReady());

  scope.core->arrivals.clear();  // read fine: the empty list is published
  for (const char* call : {"listOpenTickets", "listDrafts", "floorLayout", "listTransferQueue"}) {
    scope.core->failing.insert_or_assign(QString::fromLatin1(call), kOffline);
  }
  // Only the difference counts from here on. Four reads fail as offline and each asks for one
  // probe, hence 4 below.
  const int probes = scope.probes;
  auto t = scope.tickets().loadOpenTickets();
  auto d = scope.drafts().loadDrafts();
  // The floor's three reads succeed or fail separately: the layout and the transfer queue keep
  // their old values while the empty arrivals list is still published.
  auto f = scope.floor().loadFloor();
  ASSERT_TRUE(t.isReady() && d.isReady() && f.isReady());
  EXPECT_EQ(scope.ticketsState().openTickets.size(), 1);
  EXPECT_EQ(scope.draftsState().drafts.size(), 1);
  const FloorState floor = scope.floorState();
  EXPECT_TRUE(floor.hasFloor());
  EXPECT_EQ(floor.transferQueue.size(), 1);
  EXPECT_TRUE(floor.arrivals.isEmpty());
  EXPECT_EQ(scope.probes - probes, 4);
  EXPECT_FALSE(scope.toast());

  // This replaces the offline error set for listDrafts above, so the same read now fails with a
  // kind that says nothing about the connection.
  scope.core->failing.insert_or_assign(QStringLiteral("listDrafts"),
                                       KavroError::validation(QStringLiteral("x"), QStringLiteral("bad")));
  auto again = scope.drafts().loadDrafts();
  ASSERT_TRUE(again.isReady());
  EXPECT_EQ(scope.probes - probes, 4) << "other errors ask for no probe";
}

// The categories are read before the items and succeed here, yet nothing of a half-finished read
// may be published, or the two lists would come from different reads. The loading flag must drop
// on failure too.
TEST(OrderHub, ACatalogReadThatFailsKeepsBothListsAndShowsTheError) {
  ScopedFakeClock clock;
  HubScope scope;
  auto first = scope.catalog().loadCatalog();
  ASSERT_TRUE(first.isReady());
  scope.core->items = {test::menuItem(QStringLiteral("tea"))};
  scope.core->failing.insert_or_assign(QStringLiteral("listMenuItems"), kServerDown);
  auto second = scope.catalog().loadCatalog();
  ASSERT_TRUE(second.isReady());
  EXPECT_FALSE(scope.catalogState().isLoadingCatalog);
  EXPECT_TRUE(scope.catalogState().menuItemById(QStringLiteral("latte")).has_value());
  EXPECT_FALSE(scope.catalogState().menuItemById(QStringLiteral("tea")).has_value());
  ASSERT_TRUE(scope.toast());
  EXPECT_EQ(scope.toast()->tone, ChipTone::danger);
}

// ---- options and a configured line ------------------------------------------------------------------

TEST(OrderHub, OptionGroupsWarnOncePerFailedReadAddonsAndPreviewsStayQuiet) {
  ScopedFakeClock clock;
  HubScope scope;
  HubCore& core = *scope.core;
  // The return types are spelled out because a body that only throws would otherwise be deduced as
  // returning void, which does not fit a hook that returns a value.
  core.onListItemModifierGroups = [](const QString&) -> QList<ModifierGroupView> { throw kOffline; };
  core.onListItemAddons = [](const QString&) -> QList<ItemAddonView> { throw kOffline; };
  core.onPreviewConfiguredLine = [](auto&&...) -> LinePreviewView { throw kOffline; };
  core.onComputeRecipe = [](auto&&...) -> QList<ComputedRecipeLineView> { throw kOffline; };
  core.onValidateItemSelections = [](auto&&...) -> QList<GroupViolationView> { throw kOffline; };

  auto groups = scope.hub().loadItemModifierGroups(QStringLiteral("latte"));
  ASSERT_TRUE(groups.isReady());
  EXPECT_TRUE(test::takeResult(groups).isEmpty());
  ASSERT_TRUE(scope.toast());
  EXPECT_EQ(scope.toast()->id, 1);
  EXPECT_EQ(scope.toast()->message, QStringLiteral("order.options_unavailable"));
  EXPECT_EQ(scope.toast()->tone, ChipTone::warning);
  EXPECT_EQ(scope.toast()->icon, QStringLiteral("exclamationmark.triangle"));
  // The try variant returns no value when the read fails, so a caller can tell that from an item
  // without groups, which the plain load's empty list cannot show. It warns as well, which makes
  // this the second toast.
  auto tried = scope.hub().tryLoadItemModifierGroups(QStringLiteral("latte"));
  EXPECT_FALSE(test::takeResult(tried).has_value());
  EXPECT_EQ(scope.toast()->id, 2);

  const QList<AddonSelection> picks{AddonSelection(QStringLiteral("oat"), 1)};
  auto addons = scope.hub().loadItemAddons(QStringLiteral("latte"));
  auto preview = scope.hub().previewConfiguredLine(picks, QStringLiteral("latte"), {}, 2, std::nullopt);
  auto recipe = scope.hub().recipePreview(picks, QStringLiteral("latte"), {}, std::nullopt);
  auto violations = scope.hub().validateItemSelections(picks, QStringLiteral("latte"), {});
  EXPECT_TRUE(test::takeResult(addons).isEmpty());
  EXPECT_FALSE(test::takeResult(preview).has_value());
  EXPECT_TRUE(test::takeResult(recipe).isEmpty());
  EXPECT_TRUE(test::takeResult(violations).isEmpty());
  EXPECT_EQ(scope.toast()->id, 2) << "no toast for quiet reads";
  // Quiet refers to toasts only. Each of the six failed calls, two for groups and one each for
  // add-ons, preview, recipe and violations, still asks for a probe.
  EXPECT_EQ(scope.probes, 6);
}

// The hub takes the picks first and the size last, while the core wants item, size, picks,
// optionals and then the quantity. Every call is written down as the core received it, so swapped
// arguments show up in the text.
TEST(OrderHub, ConfiguredLineCallsTakeTheCoresArgumentOrder) {
  ScopedFakeClock clock;
  HubScope scope;
  QStringList seen;
  const auto describe = [](const QString& item, const std::optional<QString>& size,
                           const QList<AddonSelection>& picks, const QStringList& optionals) {
    return item + QLatin1Char('|') + size.value_or(QStringLiteral("none")) + QLatin1Char('|') +
           (picks.isEmpty() ? QString() : picks.first().addonId()) + QLatin1Char('|') + optionals.join(QLatin1Char(','));
  };
  scope.core->onPreviewConfiguredLine = [&](const QString& item, const std::optional<QString>& size,
                                            const QList<AddonSelection>& picks, const QStringList& optionals,
                                            qint64 qty) {
    seen << describe(item, size, picks, optionals) + QStringLiteral("|%1").arg(qty);
    // The amounts agree with each other for the quantity of 2 used below: 1400 base plus 100
    // extras is 1500 a unit, and 3000 in total. They are fixed, so another quantity would need
    // another total.
    return LinePreviewView({.unitMinor = 1500,
                            .extrasMinor = 100,
                            .totalMinor = 3000,
                            .qty = qty,
                            .baseMinor = 1400,
                            .sizeLabel = size});
  };
  scope.core->onComputeRecipe = [&](const QString& item, const std::optional<QString>& size,
                                    const QList<AddonSelection>& picks, const QStringList& optionals) {
    seen << describe(item, size, picks, optionals);
    return QList<ComputedRecipeLineView>();
  };
  scope.core->onValidateItemSelections = [&](const QString& item, const QList<AddonSelection>& picks,
                                             const QStringList& optionals) {
    // The core's validation takes no size. The word none in its line comes from the nullopt passed
    // here, not from the hub.
    seen << describe(item, std::nullopt, picks, optionals);
    return QList<GroupViolationView>();
  };
  const QList<AddonSelection> picks{AddonSelection(QStringLiteral("oat"), 1)};
  const QStringList optionals{QStringLiteral("hot")};
  auto preview = scope.hub().previewConfiguredLine(picks, QStringLiteral("latte"), optionals, 2, QStringLiteral("L"));
  auto recipe = scope.hub().recipePreview(picks, QStringLiteral("latte"), optionals, std::nullopt);
  auto violations = scope.hub().validateItemSelections(picks, QStringLiteral("latte"), optionals);
  EXPECT_EQ(test::takeResult(preview)->totalMinor(), 3000);
  test::takeResult(recipe);
  test::takeResult(violations);
  EXPECT_EQ(seen, (QStringList{QStringLiteral("latte|L|oat|hot|2"), QStringLiteral("latte|none|oat|hot"),
                               QStringLiteral("latte|none|oat|hot")}));
}

// ---- state -----------------------------------------------------------------------------------------

TEST(OrderHub, CopyWithKeepsWhatIsLeftOut) {
  OrderState state;
  state.currency = QStringLiteral("SAR");
  const OrderState kept = state.copyWith({.isOnline = false});
  EXPECT_EQ(kept.currency, QStringLiteral("SAR"));
  EXPECT_FALSE(kept.isOnline);
}

// ---- against simcore -------------------------------------------------------------------------------

TEST(OrderHub, StartsUpAgainstSimcoreForATeller) {
  ScopedFakeClock clock;
  // The core is declared before the container, so the container and the notifiers in it are
  // destroyed first, while the core they use still exists.
  test::SimcoreCore sim;
  ProviderContainer container({coreProvider.overrideWithValue(sim.core())});
  auto signIn = sim.bridge().signIn(LoginRequest(
      {.mode = LoginMode::pin, .pin = QStringLiteral("1111"), .branchId = QStringLiteral("br-olaya")}));
  // Unlike the scripted core, simcore's answers reach the tasks only when they are delivered. The
  // sign-in must be complete before the hub starts, since the start-up depends on who is signed
  // in.
  test::deliver();
  test::takeResult(signIn);
  OrderNotifier& hub = container.notifier(orderProvider);
  auto init = hub.ensureInit();
  // The limit of 50 rounds turns a start-up that never ends into a failed assertion instead of a
  // test that hangs.
  for (int i = 0; i < 50 && !init.isReady(); ++i) test::deliver();
  ASSERT_TRUE(init.isReady());
  test::takeResult(init);
  for (int i = 0; i < 10; ++i) test::deliver();  // the floor sync started last
  const OrderState state = container.read(orderProvider);
  EXPECT_FALSE(state.isWaiter);
  EXPECT_FALSE(state.currency.isEmpty());
  const CatalogState catalog = container.read(catalogProvider);
  EXPECT_FALSE(catalog.isLoadingCatalog);
  EXPECT_FALSE(catalog.categories.isEmpty());
  EXPECT_FALSE(catalog.menuItems.isEmpty());
  EXPECT_TRUE(container.read(floorProvider).hasFloor());
  EXPECT_FALSE(container.read(appToastProvider)) << container.read(appToastProvider)->message.toStdString();
}

}  // namespace
}  // namespace kavro
