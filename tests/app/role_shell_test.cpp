// The role shell: which tabs an account gets and where it starts, stacks kept per tab, owned pages
// never opened twice, back and Escape, the route to open-till, the loads driven by ticks, badges and
// the ring; and its screens on phones and tablets.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <chrono>

#include "app/role_shell.h"
#include "app/role_shell_rig.h"
#include "app_core/app_toast.h"
#include "app/shell_chrome.h"
#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "app_core/value_notifiers.h"
#include "core_bridge/generated/api/routes.h"
#include "core_bridge/generated/api/till.h"
#include "design_system/chrome.h"
#include "design_system/sheet.h"
#include "design_system/tab_stack.h"
#include "design_system/theme.h"
#include "feature_queue/incoming_state.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "order_hub/hub_core.h"
#include "order_hub/order_providers.h"
#include "test_support/fake_kavro_bridge.h"
#include "toolkit/fake_clock.h"
#include "toolkit/media.h"
#include "toolkit/navigator.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;
using Tabs = QList<ShellTab>;

// ---- the rules, as a table ---------------------------------------------------------------------------

struct TabsCase {
  // Also becomes the test's name suffix, so it must be unique in the table and made of letters,
  // digits and underscores.
  const char* name;
  ShellKind kind;
  bool hasFloor;
  bool locked;
  AppRoute route;
  bool requireTable;
  // Compared as a list, so this is the order of the buttons as well as which ones there are.
  Tabs buttons;
  ShellTab start;
};

class RoleShellTabs : public testing::TestWithParam<TabsCase> {};

TEST_P(RoleShellTabs, ButtonsAndStartTab) {
  const TabsCase& c = GetParam();
  EXPECT_EQ(tabsFor(c.kind, c.hasFloor, c.locked), c.buttons);
  EXPECT_EQ(startTabFor(c.kind, c.locked, c.route, c.requireTable, c.hasFloor), c.start);
  // Worked out again so that the rule checked next stands apart from the table: whatever tab the
  // shell starts on, stacksFor must provide a stack for it.
  const ShellTab start = startTabFor(c.kind, c.locked, c.route, c.requireTable, c.hasFloor);
  EXPECT_TRUE(stacksFor(c.kind, c.buttons).contains(start)) << "the start tab always has a stack";
}

using enum ShellTab;
// The rows differ by one input where they can. A teller with a floor plan starts on sell, and with
// tables required on floor; with tables required but no floor plan it is sell again, as there is
// no floor tab to start on. The open-till route wins over the table rule. The lock leaves a teller
// the till alone, while a waiter with the same lock and route keeps bills and me and starts on
// bills.
INSTANTIATE_TEST_SUITE_P(
    RoleShell, RoleShellTabs,
    testing::Values(TabsCase{"teller_no_floor",
                             ShellKind::teller,
                             false,
                             false,
                             AppRoute::order,
                             false,
                             {sell, queue, orders, till},
                             sell},
                    TabsCase{"teller_floor_no_table_rule",
                             ShellKind::teller,
                             true,
                             false,
                             AppRoute::order,
                             false,
                             {sell, floor, queue, orders, till},
                             sell},
                    TabsCase{"teller_floor_tables_required",
                             ShellKind::teller,
                             true,
                             false,
                             AppRoute::order,
                             true,
                             {sell, floor, queue, orders, till},
                             floor},
                    TabsCase{"teller_tables_required_no_floor",
                             ShellKind::teller,
                             false,
                             false,
                             AppRoute::order,
                             true,
                             {sell, queue, orders, till},
                             sell},
                    TabsCase{"teller_open_till_route",
                             ShellKind::teller,
                             true,
                             false,
                             AppRoute::openTill,
                             true,
                             {sell, floor, queue, orders, till},
                             till},
                    TabsCase{
                        "teller_locked", ShellKind::teller, true, true, AppRoute::order, true, {till}, till},
                    TabsCase{"waiter_floor",
                             ShellKind::waiter,
                             true,
                             false,
                             AppRoute::waiterTickets,
                             false,
                             {floor, bills, me},
                             floor},
                    TabsCase{"waiter_no_floor",
                             ShellKind::waiter,
                             false,
                             false,
                             AppRoute::waiterTickets,
                             false,
                             {bills, me},
                             bills},
                    TabsCase{"waiter_ignores_the_lock",
                             ShellKind::waiter,
                             false,
                             true,
                             AppRoute::openTill,
                             true,
                             {bills, me},
                             bills}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RoleShellRules, OwnedPagesBelongToTheirTabsAndTheKindFollowsMoney) {
  EXPECT_EQ(ownerOf(OwnedPage::settings, ShellKind::teller), settings);
  EXPECT_EQ(ownerOf(OwnedPage::sync, ShellKind::teller), settings);
  EXPECT_EQ(ownerOf(OwnedPage::settings, ShellKind::waiter), me);
  EXPECT_EQ(ownerOf(OwnedPage::sync, ShellKind::waiter), me);
  // The owner is named even though a waiter's shell has no orders tab; whether that tab can be
  // shown is a separate question.
  EXPECT_EQ(ownerOf(OwnedPage::orders, ShellKind::waiter), orders);
  EXPECT_EQ(ownerOf(OwnedPage::closeTill, ShellKind::teller), till);
  // A locked teller has one button but two stacks: settings stays reachable without a button. A
  // waiter gets no extra stack, since settings open on me.
  EXPECT_EQ(stacksFor(ShellKind::teller, {till}), (Tabs{till, settings}));
  EXPECT_EQ(stacksFor(ShellKind::waiter, {bills, me}), (Tabs{bills, me}));
  // One money permission is enough to make a teller, here till.open alone; an account with no
  // permission at all is a waiter.
  EXPECT_EQ(shellKindOf([](const QString& key) { return key == QLatin1String("till.open"); }),
            ShellKind::teller);
  EXPECT_EQ(shellKindOf([](const QString&) { return false; }), ShellKind::waiter);
}

// ---- the shell, over a scripted core -----------------------------------------------------------------

using test::ShellRig;
using test::testHubFacts;

TEST(RoleShell, ATellerStartsOnSellAndTheLockLeavesTheTillAloneUntilLifted) {
  ShellRig rig;
  rig.mount();
  EXPECT_EQ(rig.shell->currentTab(), sell);
  EXPECT_EQ(rig.shell->tabButtons(), (Tabs{sell, queue, orders, till}));
  EXPECT_EQ(rig.rail()->tabs()[0]->tab().label, QStringLiteral("Sell"));
  EXPECT_EQ(rig.selectedRailIndex(), 0);

  // A choice other than the start tab, so that the return after the lock can be told from simply
  // starting over on sell.
  rig.shell->select(queue);
  EXPECT_EQ(rig.shell->currentTab(), queue);
  EXPECT_EQ(rig.selectedRailIndex(), 1);
  ASSERT_NE(rig.stack(sell), nullptr) << "the sell stack stays alive";
  EXPECT_FALSE(rig.shell->stackOf(sell)->isVisible());

  rig.locked = true;
  rig.refreshShellState();
  EXPECT_EQ(rig.shell->tabButtons(), Tabs{till});
  EXPECT_EQ(rig.shell->currentTab(), till);
  // currentTab() is what is on screen and selectedTab() what was chosen. The lock overrides the
  // first without touching the second, and so lifting it brings the queue back with no further
  // call.
  EXPECT_EQ(rig.shell->selectedTab(), queue) << "the earlier choice is kept";

  rig.locked = false;
  rig.refreshShellState();
  EXPECT_EQ(rig.shell->currentTab(), queue);
}

TEST(RoleShell, TheFloorPlanAndTheTableRuleDecideWhereATellerStarts) {
  ShellRig rig;
  rig.requireTable = true;
  // Set before mount(), so that the very first choice of a start tab already knows about the floor
  // plan.
  rig.container.notifier(testHubFacts).set({.hasFloor = true});
  rig.mount();
  EXPECT_EQ(rig.shell->currentTab(), floor);
  EXPECT_EQ(rig.shell->tabButtons(), (Tabs{sell, floor, queue, orders, till}));
  // The floor plan goes: the start tab falls back to sell.
  rig.setFacts({.hasFloor = false});
  // The table rule still holds here; with the floor tab gone it has nowhere to send the teller.
  EXPECT_EQ(rig.shell->currentTab(), sell);
}

TEST(RoleShell, TheRouteTurningToOpenTillShowsTheTill) {
  ShellRig rig;
  rig.mount();
  // Away from the till first, so that the route's change has something to move.
  rig.shell->select(orders);
  rig.route = AppRoute::openTill;
  rig.refreshShellState();
  EXPECT_EQ(rig.shell->currentTab(), till);
  // Staying on open-till changes nothing further.
  rig.shell->select(orders);
  // The route is still openTill, but it did not turn to it between these two refreshes. The shell
  // reacts to the change and not to the value, or a teller could never leave the till on this
  // route.
  rig.refreshShellState();
  EXPECT_EQ(rig.shell->currentTab(), orders);
}

TEST(RoleShell, TappingTheTabOnScreenReturnsItToItsFirstPage) {
  ShellRig rig;
  // Phone size, where the tabs are in the bottom bar that is clicked below.
  rig.mount(QSizeF(390, 760));
  rig.pushOn(sell, QStringLiteral("detail"));
  rig.pushOn(sell, QStringLiteral("deeper"));
  auto* tab = rig.shell->scaffold()->tabBar()->tabs()[0];
  // A real click and not select(): the return to the first page belongs to tapping the tab that is
  // already on screen.
  QTest::mouseClick(tab, Qt::LeftButton, {}, tab->rect().center());
  rig.clock.advance(500ms);
  // Three pages before the click, the first one, detail and deeper; one after it.
  EXPECT_EQ(rig.stack(sell)->routes().size(), 1);
  EXPECT_EQ(rig.shell->currentTab(), sell);
  // Another tab keeps its pages while it is away.
  rig.shell->select(queue);
  rig.pushOn(queue, QStringLiteral("bill"));
  rig.shell->select(sell);
  rig.shell->select(queue);
  // The first page and the bill. Coming back through select() does not pop, unlike a tap on the
  // tab already shown.
  EXPECT_EQ(rig.stack(queue)->routes().size(), 2);
}

TEST(RoleShell, OwnedPagesOpenOnTheirTabOnce) {
  ShellRig rig;
  rig.mount();
  // A teller's settings stack has no button: no tab is highlighted.
  rig.shell->openOwned(OwnedPage::sync);
  EXPECT_EQ(rig.shell->currentTab(), settings);
  EXPECT_EQ(rig.selectedRailIndex(), -1);
  EXPECT_EQ(rig.stack(settings)->top()->name(), QStringLiteral("sync"));
  rig.shell->openOwned(OwnedPage::sync);
  // The first page and sync: the second request finds sync on top and adds nothing.
  EXPECT_EQ(rig.stack(settings)->routes().size(), 2);
  // Settings is the settings stack's own first page.
  rig.shell->openOwned(OwnedPage::settings);
  rig.clock.advance(500ms);
  // Asking for settings pops sync, because settings is the page at the bottom. The clock is moved
  // on first to let the pop finish before the count.
  EXPECT_EQ(rig.stack(settings)->routes().size(), 1);
  rig.shell->openOwned(OwnedPage::settings);
  EXPECT_EQ(rig.stack(settings)->routes().size(), 1);

  // The orders page pops back to itself rather than stacking a second one.
  rig.shell->openOwned(OwnedPage::orders);
  rig.pushOn(orders, QStringLiteral("sale"));
  rig.shell->openOwned(OwnedPage::orders);
  rig.clock.advance(500ms);
  // The tab's first page with the orders page over it. The sale had made it three, and asking for
  // orders again popped back to the page of that name.
  EXPECT_EQ(rig.stack(orders)->routes().size(), 2);
  EXPECT_EQ(rig.stack(orders)->top()->name(), QStringLiteral("orders"));

  // With the till locked the orders tab is not there: the till shows and its kept stack is left as it
  // was.
  rig.pushOn(orders, QStringLiteral("sale"));
  rig.locked = true;
  rig.refreshShellState();
  // Asked for while its tab is not available: the request must neither show the orders stack nor
  // pop the sale from it.
  rig.shell->openOwned(OwnedPage::orders);
  rig.frames();
  rig.clock.advance(500ms);
  EXPECT_EQ(rig.shell->currentTab(), till);
  // First page, orders and sale, as they were before the lock.
  EXPECT_EQ(rig.stack(orders)->routes().size(), 3);
}

TEST(RoleShell, AWaitersSettingsOpenOnTheMeTab) {
  ShellRig rig;
  rig.teller = false;
  rig.mount();
  EXPECT_EQ(rig.shell->tabButtons(), (Tabs{bills, me}));
  EXPECT_EQ(rig.shell->currentTab(), bills);
  rig.shell->openOwned(OwnedPage::settings);
  EXPECT_EQ(rig.shell->currentTab(), me);
  // Index 1 of {bills, me}: unlike a teller's settings, these open under a tab with a button, so
  // that button is highlighted.
  EXPECT_EQ(rig.selectedRailIndex(), 1);
  // Settings is pushed over the me tab's own first page here, so two routes is the resting count.
  // The printer page makes three, and asking for settings again brings it back to two.
  EXPECT_EQ(rig.stack(me)->routes().size(), 2);
  rig.pushOn(me, QStringLiteral("printer"));
  rig.shell->openOwned(OwnedPage::settings);
  rig.clock.advance(500ms);
  EXPECT_EQ(rig.stack(me)->routes().size(), 2);
  EXPECT_EQ(rig.stack(me)->top()->name(), QStringLiteral("settings"));
  EXPECT_EQ(rig.shell->stackOf(settings), nullptr) << "a waiter has no settings stack";
}

TEST(RoleShell, EscapeWithASheetOpenIsLeftToTheSheet) {
  ShellRig rig;
  rig.mount();
  rig.pushOn(sell, QStringLiteral("detail"));
  rig.clock.advance(500ms);
  // A page inside the tab's own navigator, below the sheet. The keys are sent to it, so they pass
  // through the shell and do not start in the sheet.
  QWidget* inside = rig.stack(sell)->top()->page();
  auto sheet = showKavroSheet<bool>(inside, [] { return new QWidget; });
  rig.clock.advance(500ms);
  // The shell's own route and the sheet: sheets go on the root navigator, not on the tab's.
  ASSERT_EQ(rig.root->routes().size(), 2);

  QTest::keyClick(inside, Qt::Key_Escape);
  rig.clock.advance(500ms);
  EXPECT_EQ(rig.root->routes().size(), 1) << "the sheet closed";
  EXPECT_EQ(rig.stack(sell)->routes().size(), 2) << "the page under it stays";

  // The same key to the same widget, now with no sheet above it, pops the tab's page. The two
  // presses together show that one Escape does one thing.
  QTest::keyClick(inside, Qt::Key_Escape);
  rig.clock.advance(500ms);
  EXPECT_EQ(rig.stack(sell)->routes().size(), 1);
  // At the tab's root there is nothing to pop: Escape leaves everything as it is.
  QTest::keyClick(rig.shell, Qt::Key_Escape);
  rig.clock.advance(500ms);
  EXPECT_EQ(rig.stack(sell)->routes().size(), 1);
  EXPECT_EQ(rig.root->routes().size(), 1);
}

TEST(RoleShell, AnOpenBillLandsOnTheStackOfItsCaller) {
  ShellRig rig;
  rig.mount();
  rig.shell->select(queue);
  QWidget* queueRoot = rig.stack(queue)->top()->page();
  // The caller's widget decides where the bill goes: queueRoot lies in the queue's navigator, so
  // the bill is pushed there.
  auto bill = rig.shell->openBill(queueRoot, TicketId(QStringLiteral("t-1")));
  rig.clock.advance(500ms);
  EXPECT_EQ(rig.stack(queue)->routes().size(), 2);
  // The result stays pending while the bill is open and is there once its page has been popped, so
  // a caller can wait for the bill to close.
  EXPECT_FALSE(bill.isReady());
  rig.stack(queue)->pop();
  rig.clock.advance(500ms);
  EXPECT_TRUE(bill.isReady());
}

struct LoadCase {
  const char* name;
  bool teller;
  // The three lists hold the hub calls in order: after mounting, after one ticket tick and after
  // one delivery tick.
  QStringList atStart;
  QStringList onTicketTick;
  QStringList onDeliveryTick;
};

class RoleShellLoads : public testing::TestWithParam<LoadCase> {};

TEST_P(RoleShellLoads, TicksDriveTheHubsReloads) {
  const LoadCase& c = GetParam();
  ShellRig rig;
  rig.teller = c.teller;
  rig.mount();
  EXPECT_EQ(rig.hubs->calls, c.atStart);
  // Cleared before each tick, so that a list holds the calls of that tick alone.
  rig.hubs->calls.clear();
  // No frame is run between the tick and the check, so the reloads have to happen within bump()
  // itself.
  rig.container.notifier(ticketTickProvider).bump();
  EXPECT_EQ(rig.hubs->calls, c.onTicketTick);
  rig.hubs->calls.clear();
  rig.container.notifier(deliveryTickProvider).bump();
  EXPECT_EQ(rig.hubs->calls, c.onDeliveryTick);
}

// The waiter's row has no queue or delivery load anywhere, and its delivery tick loads nothing. A
// teller's ticket tick reloads the order tickets and the queue's, but not the deliveries, which
// have their own tick.
INSTANTIATE_TEST_SUITE_P(RoleShell, RoleShellLoads,
                         testing::Values(LoadCase{"teller",
                                                  true,
                                                  {"ensureInit", "queueTickets", "delivery"},
                                                  {"orderTickets", "queueTickets"},
                                                  {"delivery"}},
                                         LoadCase{"waiter", false, {"ensureInit"}, {"orderTickets"}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RoleShell, BadgesComeFromTheHubsAndAlertsRingTheQueueOnceItExists) {
  ShellRig rig;
  rig.mount();
  rig.setFacts({.hasFloor = false, .readyBills = 2, .queueBadge = 5});
  // Index 1 is the queue in {sell, queue, orders, till}. Its badge is queueBadge alone: the two
  // ready bills are not added to it.
  EXPECT_EQ(rig.rail()->tabs()[1]->tab().badge, 5);
  // Before the queue was shown an alert rings bills, which a teller does not have.
  EXPECT_EQ(rig.shell->ringTab(), bills);
  // This first pulse is counted although no tab shows it, which is why the next one reads 2.
  rig.shell->raiseAlertPulse();
  for (KavroRailTab* tab : rig.rail()->tabs()) EXPECT_EQ(tab->tab().ring, 0);

  // Showing the queue once creates its stack, and from then on alerts ring there even after the
  // teller has gone back to sell.
  rig.shell->select(queue);
  rig.shell->select(sell);
  EXPECT_EQ(rig.shell->ringTab(), queue);
  rig.shell->raiseAlertPulse();
  // The ring carries the number of pulses raised so far, two by now, and not a plain on or off.
  EXPECT_EQ(rig.rail()->tabs()[1]->tab().ring, 2);
  // On screen, the queue does not ring.
  rig.shell->select(queue);
  EXPECT_EQ(rig.rail()->tabs()[1]->tab().ring, 0);

  ShellRig waiter;
  waiter.teller = false;
  waiter.mount();
  waiter.setFacts({.hasFloor = true, .readyBills = 2, .queueBadge = 5});
  EXPECT_EQ(waiter.shell->tabButtons(), (Tabs{floor, bills, me}));
  // The same facts give a different number: index 1 is bills for a waiter with a floor plan, and
  // that badge takes readyBills.
  EXPECT_EQ(waiter.rail()->tabs()[1]->tab().badge, 2);
  EXPECT_EQ(waiter.shell->ringTab(), bills);
}

TEST(RoleShell, TheBoundOrderHubStartsAfterTheFirstFrameAndDrivesTheFloorTabAndTheBillsBadge) {
  // The second argument puts the order hub's own seams in the container, so the facts come from
  // the scripted core's answers and not from testHubFacts.
  ShellRig rig(nullptr, true);
  rig.teller = false;
  test::FakeKavroBridge& core = *rig.fake;
  // One ticket is ready and the other is not, so the bills badge should start at 1.
  QList<TicketView> tickets{test::ticket(QStringLiteral("t1"), QStringLiteral("ready")),
                            test::ticket(QStringLiteral("t2"))};
  FloorLayoutView plan({}, {test::floorTable(QStringLiteral("T1"), QStringLiteral("1"))});
  int ticketReads = 0;
  core.onListCategories = [] { return QList<CategoryView>{test::category(QStringLiteral("c1"))}; };
  core.onListMenuItems = [] { return QList<MenuItemView>{test::menuItem(QStringLiteral("latte"))}; };
  // Captures by reference, so a ticket appended to the list later is in the next answer. The
  // counter shows how often the hub really asks.
  core.onListOpenTickets = [&] {
    ++ticketReads;
    return tickets;
  };
  core.onListDrafts = [] { return QList<DraftView>(); };
  core.onFloorLayout = [&] { return plan; };
  core.onListTransferQueue = [] { return QList<TransferQueueView>(); };
  core.onListArrivals = [] { return QList<BookingView>(); };
  core.onRefreshFloor = [] {};
  core.onRefreshConnectivity = [] { return true; };
  core.onSyncStatus = [] { return test::syncStatusOf(0, 0, true); };

  rig.mount();  // the hub starts after the shell's first frame
  // Exact on purpose: a third read would mean that the hub started twice or that one of the two
  // loads was repeated.
  EXPECT_EQ(ticketReads, 2) << "start-up and the floor sync";
  EXPECT_EQ(rig.shell->tabButtons(), (Tabs{floor, bills, me}));
  EXPECT_EQ(rig.rail()->tabs()[1]->tab().badge, 1);

  tickets << test::ticket(QStringLiteral("t3"), QStringLiteral("ready"));
  rig.container.notifier(ticketTickProvider).bump();
  rig.frames();
  // One tick costs one read, from 2 to 3, and the answer now has t1 and t3 ready, hence the badge
  // of 2 below.
  EXPECT_EQ(ticketReads, 3);
  EXPECT_EQ(rig.rail()->tabs()[1]->tab().badge, 2);

  plan = FloorLayoutView({}, {});
  // No ticket tick is involved: the floor is reloaded directly, and with scripted answers the load
  // is complete when the call returns.
  auto reload = rig.container.notifier(floorProvider).loadFloor();
  ASSERT_TRUE(reload.isReady());
  rig.frames();
  // A plan without tables counts as no floor plan, so the floor tab disappears while the shell is
  // running.
  EXPECT_EQ(rig.shell->tabButtons(), (Tabs{bills, me}));
}

TEST(RoleShell, TheBoundQueueLoadsForATellerBadgesTheQueueTabAndOpensOnlineFromAnAlert) {
  ShellRig rig(nullptr, true);
  test::FakeKavroBridge& core = *rig.fake;
  // Orders that differ in id and status alone, so a change in the badge can come from nothing
  // else.
  const auto order = [](const QString& id, const QString& status) {
    return DeliveryOrderView({.id = id,
                              .fulfilment = QStringLiteral("delivery"),
                              .status = status,
                              .customerName = QStringLiteral("Lina"),
                              .placedAt = QStringLiteral("2026-12-14T10:00:00Z"),
                              .prepMinutes = 15});
  };
  // d1 is received and so counts as new; d2 is confirmed already and does not.
  QList<DeliveryOrderView> online{order(QStringLiteral("d1"), QStringLiteral("received")),
                                  order(QStringLiteral("d2"), QStringLiteral("confirmed"))};
  int deliveryReads = 0;
  core.onListCategories = [] { return QList<CategoryView>(); };
  core.onListMenuItems = [] { return QList<MenuItemView>(); };
  core.onListOpenTickets = [] {
    return QList<TicketView>{test::ticket(QStringLiteral("t1"), QStringLiteral("ready")),
                             test::ticket(QStringLiteral("t2"))};
  };
  core.onListDeliveryOrders = [&](const std::optional<QString>&) {
    ++deliveryReads;
    return online;
  };
  core.onDeliverySettings = [] {
    return DeliverySettingsView({.inMallEnabled = true,
                                 .inMallMode = QStringLiteral("auto"),
                                 .inMallPrepMinutes = 15,
                                 .outsideEnabled = true,
                                 .outsideMode = QStringLiteral("open"),
                                 .outsidePrepMinutes = 15});
  };
  core.onListDrafts = [] { return QList<DraftView>(); };
  // An empty plan keeps the floor tab away, which leaves the queue at index 1 for the badge
  // checks.
  core.onFloorLayout = [] { return FloorLayoutView({}, {}); };
  core.onListTransferQueue = [] { return QList<TransferQueueView>(); };
  core.onListArrivals = [] { return QList<BookingView>(); };
  core.onRefreshFloor = [] {};
  core.onRefreshConnectivity = [] { return true; };
  core.onSyncStatus = [] { return test::syncStatusOf(0, 0, true); };

  rig.mount();
  EXPECT_EQ(deliveryReads, 1) << "a teller's shell loads the queue when it starts";
  ASSERT_EQ(rig.shell->tabButtons(), (Tabs{sell, queue, orders, till}));
  // t1 is the ready bill and d1 the new order; t2 and d2 add nothing.
  EXPECT_EQ(rig.rail()->tabs()[1]->tab().badge, 2) << "one ready bill and one new order";

  online << order(QStringLiteral("d3"), QStringLiteral("received"));
  rig.container.notifier(deliveryTickProvider).bump();
  rig.frames();
  EXPECT_EQ(deliveryReads, 2);
  // d3 arrives as received, so the count is one ready bill and two new orders.
  EXPECT_EQ(rig.rail()->tabs()[1]->tab().badge, 3);

  // Without a tag there is no particular order to bring up, but the queue still opens on its
  // online segment.
  rig.shell->chrome()->viewIncoming();
  rig.frames();
  EXPECT_EQ(rig.shell->currentTab(), queue);
  EXPECT_EQ(rig.container.read(incomingProvider).segment, QueueSegment::online);

  // The alert names its order: the queue is asked to bring that one (not the first row) before the teller.
  rig.shell->select(sell);
  rig.shell->chrome()->viewIncoming(QStringLiteral("delivery:d3"));
  rig.frames();
  EXPECT_EQ(rig.shell->currentTab(), queue);
  EXPECT_EQ(rig.container.read(incomingProvider).segment, QueueSegment::online);
  // The id is the tag without its "delivery:" prefix. d3 is the last order in the list, so a queue
  // that simply took the first row would not pass.
  EXPECT_EQ(rig.container.read(incomingProvider).shownOrderId, std::optional<QString>(QStringLiteral("d3")));
}

// A waiter has no queue: the View of an online order's alert says where it is taken, and stays put.
TEST(RoleShell, AWaitersViewOfAnOnlineOrderSaysWhereItIsTaken) {
  ShellRig rig;
  rig.teller = false;
  rig.mount();
  rig.setFacts({.hasFloor = true});
  // Neither the start tab nor bills, so staying put can be told from a jump to either.
  rig.shell->select(me);
  rig.shell->chrome()->viewIncoming(QStringLiteral("delivery:d1"));
  rig.frames();
  EXPECT_EQ(rig.shell->currentTab(), me);
  // The toast is read from its provider, so the check does not depend on how or where it is drawn.
  const std::optional<ToastData> toast = rig.container.read(appToastProvider);
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->message, QStringLiteral("Online orders are taken at the counter."));

  // Any other alert opens the open bills, as before.
  rig.shell->chrome()->viewIncoming(QStringLiteral("ticket:t1"));
  rig.frames();
  // A ticket's tag leaves me for bills, so the refusal above concerns online orders and not alerts
  // in general.
  EXPECT_EQ(rig.shell->currentTab(), bills);
}

TEST(RoleShellRules, AnAlertsTagNamesAnOnlineOrderOnlyWithItsId) {
  EXPECT_EQ(onlineOrderOfTag(QStringLiteral("delivery:d-7")), std::optional<QString>(QStringLiteral("d-7")));
  // No tag, the prefix with no id after it, another kind of alert and an id without a prefix: each
  // gives no order, so a caller never receives an empty id.
  for (const std::optional<QString>& tag :
       {std::optional<QString>(), std::optional<QString>(QStringLiteral("delivery:")),
        std::optional<QString>(QStringLiteral("ticket:t1")), std::optional<QString>(QStringLiteral("d-7"))})
    EXPECT_EQ(onlineOrderOfTag(tag), std::nullopt) << tag.value_or(QStringLiteral("(none)")).toStdString();
}

// ---- screens -----------------------------------------------------------------------------------------

TEST(RoleShellScreens, TellerAndWaiterOnPhoneAndTablet) {
  struct Shot {
    const char* name;
    bool teller;
    bool phone;
    bool dark;
    const char* language;
  };
  // Eight English pictures cover both roles on both sizes in light and dark. The two Arabic ones
  // mirror one layout per role: the teller's rail in light and the waiter's tab bar in dark.
  const Shot shots[] = {
      {"teller_phone_light", true, true, false, "en"},    {"teller_phone_dark", true, true, true, "en"},
      {"teller_tablet_light", true, false, false, "en"},  {"teller_tablet_dark", true, false, true, "en"},
      {"waiter_phone_light", false, true, false, "en"},   {"waiter_phone_dark", false, true, true, "en"},
      {"waiter_tablet_light", false, false, false, "en"}, {"waiter_tablet_dark", false, false, true, "en"},
      {"teller_tablet_ar", true, false, false, "ar"},     {"waiter_phone_ar_dark", false, true, true, "ar"},
  };
  for (const Shot& shot : shots) {
    ShellRig rig;
    rig.teller = shot.teller;
    rig.language = QString::fromLatin1(shot.language);
    // The floor plan is given to the waiter alone, which makes floor the waiter's first tab and
    // leaves the teller with four tabs. The two counts differ so that a badge showing the wrong
    // one is noticed.
    rig.container.notifier(testHubFacts).set({.hasFloor = !shot.teller, .readyBills = 2, .queueBadge = 3});
    rig.mount(shot.phone ? QSizeF(390, 760) : QSizeF(1180, 800), shot.dark);
    // More frames than mount() runs, to let the shell come to rest before the picture is taken.
    rig.frames(10);
    const test::Shown shown =
        test::Shown::render(rig.window.get(), QStringLiteral("role_shell_") + QString::fromLatin1(shot.name));
    // The role's tabs, the person, the state of the link, the first tab's page and its tab's count.
    const auto t = [&rig](const char* key) { return test::demoText(rig.language, QString::fromLatin1(key)); };
    // In button order. The first entry is also the tab the shell starts on, so its name is looked
    // for again as the page's title below.
    const QStringList tabs = shot.teller ? QStringList{t("nav.sell"), t("nav.queue"), t("nav.orders"), t("nav.till")}
                                         : QStringList{t("nav.floor"), t("nav.bills"), t("nav.me")};
    // The tabs sit in a bottom bar on phones and in a rail on tablets, so the search is limited to
    // the one that should hold them.
    const QString bar = shot.phone ? QStringLiteral("kavro.tabBar") : QStringLiteral("kavro.rail");
    EXPECT_TRUE(shown.whole(tabs, bar)) << shot.name;
    // The teller's 3 is the queue badge and the waiter's 2 the ready bills.
    EXPECT_TRUE(shown.whole({shot.teller ? QStringLiteral("3") : QStringLiteral("2")}, QStringLiteral("kavro.badge")))
        << shot.name;
    EXPECT_TRUE(shown.whole({shot.teller ? QStringLiteral("Sara Nadim") : QStringLiteral("Omar Haddad")},
                            QStringLiteral("kavro.who")))
        << shot.name;
    EXPECT_TRUE(shown.whole({t("chrome.online")}, QStringLiteral("kavro.outboxPill"))) << shot.name;
    EXPECT_TRUE(shown.whole({tabs.first()}, QStringLiteral("kavro.header.title"))) << shot.name;
  }
}

}  // namespace
}  // namespace kavro
