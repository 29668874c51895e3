// The bill page and the bills tab over the scripted hub.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "app_core/shell_state.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/list_row.h"
#include "design_system/page.h"
#include "design_system/skeleton.h"
#include "design_system/clipped_text.h"
#include "design_system/sheet.h"
#include "design_system/states.h"
#include "design_system/status.h"
#include "design_system/format.h"
#include "feature_checkout/checkout_provider.h"
#include "feature_floor/bill_scene.h"
#include "feature_floor/bills_screen.h"
#include "feature_order/sell_screen.h"
#include "feature_floor/waiter_void_sheet.h"
#include "records/floor_words.h"
#include "test_support/wire_of.h"
#include "toolkit/async.h"
#include "toolkit/bidi_text.h"

namespace kavro {
namespace {

using test::BillScene;
using test::ticketLine;
using test::ticketOf;
using bill::Act;

// Tests that need a table label give the floor a table with this id and the label "T1", so a
// ticket carrying the id resolves to that label.
const TableId kT1{QStringLiteral("tb-1")};

// Handed to the core as the answer for the user's own open till. The shell state keeps what it
// last read, so tests call refresh() on its notifier after setting this answer. The id "till-1"
// comes back later in the settle call.
TillView openTill() {
  return TillView({.tillId = QStringLiteral("till-1"),
                   .tellerName = QStringLiteral("Omar"),
                   .openedAt = QStringLiteral("2026-12-14T08:00:00Z"),
                   .status = QStringLiteral("open"),
                   .open = true});
}

// ---- what the page reads from a ticket ------------------------------------------------------------------

TEST(BillWords, TitleAndSubtitleParts) {
  BillScene scene;
  const WallTime now = scene.clock.wallNow();  // 12:00, the ticket opened at 11:30
  // The waiter's name is padded on purpose: the subtitle must show it trimmed. Four covers become
  // the guests part.
  const TicketView table = ticketOf({.tableId = kT1, .guest = QStringLiteral("Lina"), .waiter = QStringLiteral(" Omar "),
                                     .covers = 4});
  // A table label outranks the guest name as title, which is why the guest then turns up as the
  // last part of the subtitle.
  EXPECT_EQ(bill::titleOf(table, QStringLiteral("T1")), QStringLiteral("T1"));
  // Each part in its own isolate: a Latin name beside "30 د" would otherwise take the minutes' number.
  EXPECT_EQ(bill::subtitleOf(scene.core, table, QStringLiteral("T1"), now, QStringLiteral("en")),
            bidi::joinIsolated({KavroFormat::ltr(u"A-12"), floor::guestsText(scene.core, 4), QStringLiteral("Omar"),
                                KavroFormat::elapsed(std::chrono::minutes(30), u"en"), QStringLiteral("Lina")},
                               QStringLiteral(" · ")));
  // Without a table label: the guest name is the title, so neither the reference nor the name again.
  EXPECT_EQ(bill::titleOf(table, std::nullopt), QStringLiteral("Lina"));
  // No part is left here: covers of 0 are not a guest count, "later" is not a time that gives an
  // elapsed part, and the reference A-12 is already the title. The result is an empty string
  // without stray separators.
  EXPECT_EQ(bill::subtitleOf(scene.core, ticketOf({.covers = 0, .openedAt = QStringLiteral("later")}), std::nullopt, now,
                             QStringLiteral("en")),
            QString());
  // The end of the title's fallback: label, then guest name, then the reference isolated left to
  // right, then an empty string.
  EXPECT_EQ(bill::titleOf(ticketOf({}), std::nullopt), bidi::ltr(u"A-12"));
  EXPECT_EQ(bill::titleOf(ticketOf({.ref = std::nullopt}), std::nullopt), QString());
}

// One ticket state and the pill labels it must give, in order. The queued flag and the status text
// are separate columns because either can mark a ticket as waiting to sync.
struct PillRow {
  const char* name;
  bool ready;
  bool queued;
  QString status;
  QStringList labels;
};
class BillPills : public ::testing::TestWithParam<PillRow> {};
// Compares the labels as an ordered list, so a swapped or doubled pill fails as well as a missing
// one.
TEST_P(BillPills, ReadyThenQueued) {
  BillScene scene;
  QStringList labels;
  for (const KavroStatus& pill : bill::pillsOf(scene.core, ticketOf({.status = GetParam().status, .ready = GetParam().ready,
                                                                      .queued = GetParam().queued})))
    labels << pill.label;
  EXPECT_EQ(labels, GetParam().labels);
}
// QueuedFlag has status "open" with the flag set, and QueuedStatus has status "queued" without the
// flag; both must give the same single pill. In Both, Ready comes before the sync pill.
INSTANTIATE_TEST_SUITE_P(
    Page, BillPills,
    ::testing::Values(PillRow{"None", false, false, QStringLiteral("open"), {}},
                      PillRow{"Ready", true, false, QStringLiteral("ready"), {QStringLiteral("Ready")}},
                      PillRow{"QueuedFlag", false, true, QStringLiteral("open"), {QStringLiteral("Waiting to sync")}},
                      PillRow{"QueuedStatus", false, false, QStringLiteral("queued"), {QStringLiteral("Waiting to sync")}},
                      PillRow{"Both", true, true, QStringLiteral("ready"), {QStringLiteral("Ready"), QStringLiteral("Waiting to sync")}}),
    [](const auto& info) { return std::string(info.param.name); });

// The inputs are whether the ticket has a table id, whether a label was found for that table, and
// whether there is a floor. The outputs are the header tiles and the "more" menu in its phone and
// tablet forms.
struct ControlRow {
  const char* name;
  bool table;
  bool label;
  bool floor;
  QList<Act> tiles;
  QList<Act> phoneMore;
  QList<Act> tabletMore;
};
class BillControls : public ::testing::TestWithParam<ControlRow> {};
// The last argument of moreActs picks the phone form when true and the tablet form when false;
// headerTiles takes no such argument.
TEST_P(BillControls, FollowTheTableAndTheFloor) {
  const ControlRow& row = GetParam();
  const TicketView ticket = ticketOf({.tableId = row.table ? std::optional(kT1) : std::nullopt});
  const std::optional<QString> label = row.label ? std::optional(QStringLiteral("T1")) : std::nullopt;
  EXPECT_EQ(bill::headerTiles(ticket, label, row.floor), row.tiles);
  EXPECT_EQ(bill::moreActs(ticket, label, row.floor, true), row.phoneMore);
  EXPECT_EQ(bill::moreActs(ticket, label, row.floor, false), row.tabletMore);
}
// A counter bill gets no table acts even though a floor exists. A table without label and floor
// can still be unseated, but offers neither move nor history. With the full floor, the phone menu
// repeats history, move and unseat from the tiles, while the tablet menu keeps move and voidBill.
// The tableActions tile is in neither menu.
INSTANTIATE_TEST_SUITE_P(
    Page, BillControls,
    ::testing::Values(
        ControlRow{"CounterBill", false, false, true, {}, {Act::voidBill}, {Act::voidBill}},
        ControlRow{"TableWithoutLayout", true, false, false, {Act::unseat}, {Act::unseat, Act::voidBill}, {Act::voidBill}},
        ControlRow{"TableOnTheFloor", true, true, true, {Act::history, Act::move, Act::unseat, Act::tableActions},
                   {Act::history, Act::move, Act::unseat, Act::voidBill}, {Act::move, Act::voidBill}}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected lines are written as "label=amount" in minor units, so one list checks wording,
// order, sign and value together. The note is the separate text for tax already inside the prices.
struct TotalsRow {
  const char* name;
  std::optional<TicketBillView> bill;
  QStringList labels;
  QString note;
};
class BillTotalLines : public ::testing::TestWithParam<TotalsRow> {};
TEST_P(BillTotalLines, ShowWhatTheBillCarries) {
  BillScene scene;
  // The 2800 is the ticket's own total, which the widget falls back on when there is no priced
  // bill. The rows with a bill show that its figures win over this one.
  BillTotals totals(scene.core, GetParam().bill, 2800, QStringLiteral("SAR"));
  QStringList labels;
  // The amount is dereferenced without a test, so this loop relies on the summary lines having
  // one.
  for (KavroSummaryLine* line : totals.lines())
    labels << line->data().label + QLatin1Char('=') + QString::number(*line->data().amount);
  EXPECT_EQ(labels, GetParam().labels);
  EXPECT_EQ(totals.note(), GetParam().note);
}
// In SmallestDiscount the total is 1000 - 1 + 0 + 150 = 1149, and one minor unit is enough to show
// a discount line. Zero discount, service or tax gives no line, even with a rate of 15%. Inclusive
// tax is not added: 1150 stays 1150 and the 150 moves to the note as SAR 1.50. A rate of 0 with
// tax of 50 keeps the tax line but drops the percentage.
INSTANTIATE_TEST_SUITE_P(
    Page, BillTotalLines,
    ::testing::Values(
        TotalsRow{"NoBill", std::nullopt, {QStringLiteral("Subtotal=2800")}, QString()},
        TotalsRow{"SmallestDiscount", test::pricedBill(1000, 1, 0, 150, 0.15, false),
                  {QStringLiteral("Subtotal=1000"), QStringLiteral("Discount=-1"), QStringLiteral("Tax 15%=150"),
                   QStringLiteral("Total=1149")},
                  QString()},
        TotalsRow{"NoDiscountWithService", test::pricedBill(1000, 0, 100, 0, 0.15, false),
                  {QStringLiteral("Subtotal=1000"), QStringLiteral("Service charge=100"), QStringLiteral("Total=1100")}, QString()},
        TotalsRow{"InclusiveTax", test::pricedBill(1150, 0, 0, 150, 0.15, true),
                  {QStringLiteral("Subtotal=1150"), QStringLiteral("Total=1150")}, QStringLiteral("VAT included 15% SAR 1.50")},
        TotalsRow{"RateOfZero", test::pricedBill(1000, 0, 0, 50, 0, false),
                  {QStringLiteral("Subtotal=1000"), QStringLiteral("Tax=50"), QStringLiteral("Total=1050")}, QString()}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the page ---------------------------------------------------------------------------------------------

TEST(BillScreen, WaitsWhileLoadingThenSaysGoneWithoutAToast) {
  BillScene scene;
  // Holding this one call keeps the hub from finishing its load, so the page can be looked at in
  // its waiting shape. It has to be set before the page is opened.
  scene.core.holding.insert(QStringLiteral("listCategories"));
  BillScreen* page = scene.openBill(QStringLiteral("nope"));
  EXPECT_EQ(page->shape(), BillScreen::Shape::waiting);
  EXPECT_TRUE(test::find<SkeletonList>(page, QStringLiteral("bill.waiting")));
  scene.core.release();
  scene.settle();
  // Once the load is released the hub can tell that "nope" is not an open ticket, and the page
  // moves from waiting to gone.
  EXPECT_EQ(page->shape(), BillScreen::Shape::gone);
  EXPECT_TRUE(test::find<EmptyState>(page, QStringLiteral("bill.gone")));
  EXPECT_EQ(page->page()->header()->titleText()->label().text(), QStringLiteral("Bill"));
  // The page had not shown this ticket before, so there is nothing to announce; the empty state
  // says enough. The toast belongs to a bill that disappears while it is open.
  EXPECT_FALSE(scene.toast());
}

TEST(BillScreen, RoundsVoidedLinesAndThePendingCard) {
  BillScene scene;
  // Two lines in rounds 1 and 2 give two cards, found by their round number below. The second
  // ticket has no lines and serves the pending card at the end.
  scene.core.tickets = {ticketOf({.lines = {ticketLine(QStringLiteral("a"), 1), ticketLine(QStringLiteral("b"), 2, 900, true)}}),
                        ticketOf({.id = QStringLiteral("t2")})};
  BillScreen* page = scene.openBill();
  ASSERT_EQ(page->shape(), BillScreen::Shape::shown);
  auto* first = test::find<BillRoundCard>(page, QStringLiteral("bill.round.1"));
  auto* second = test::find<BillRoundCard>(page, QStringLiteral("bill.round.2"));
  ASSERT_TRUE(first && second);
  // The voided mark and the strikeout belong to the row of the voided line; the line in round 1
  // must stay unmarked.
  EXPECT_FALSE(first->rows()[0]->findChild<QWidget*>(QStringLiteral("bill.voided")));
  EXPECT_TRUE(second->rows()[0]->findChild<QWidget*>(QStringLiteral("bill.voided")));
  EXPECT_TRUE(second->rows()[0]->titlePiece().style().font.strikeOut());
  // A voided line does not react.
  QTest::mouseClick(second->rows()[0], Qt::LeftButton);
  scene.settle();
  EXPECT_FALSE(test::find<WaiterVoidSheet>(&scene.page));

  // A ticket nothing has been sent for yet still offers its totals and the add-round button, with
  // the pending card standing in for the rounds.
  BillScreen* empty = scene.openBill(QStringLiteral("t2"));
  EXPECT_TRUE(test::find<KavroCard>(empty, QStringLiteral("bill.pending")));
  EXPECT_TRUE(test::find<BillTotals>(empty));
  EXPECT_TRUE(test::find<KavroButton>(empty, QStringLiteral("bill.add_round")));
}

TEST(BillScreen, TheTwoColumnsStartAt860) {
  // One pixel below the limit, so the test pins the exact width at which the layout changes and
  // not just a narrow and a wide example.
  BillScene scene(test::kLooks[0], QSize(859, 820));
  scene.core.tickets = {ticketOf({})};
  BillScreen* narrow = scene.openBill();
  EXPECT_FALSE(narrow->twoColumns());
  EXPECT_TRUE(narrow->findChild<QWidget*>(QStringLiteral("bill.actions")));
  // The same page object is resized, so it must rebuild its layout in place. The root's geometry
  // is set by hand to follow the window's new rectangle before settling.
  scene.page.resize(860, 820);
  scene.root->setGeometry(scene.page.rect());
  scene.settle();
  EXPECT_TRUE(narrow->twoColumns());
  EXPECT_TRUE(narrow->findChild<QWidget*>(QStringLiteral("bill.side")));
}

TEST(BillScreen, TheChargeBarFollowsTheUsersOwnTill) {
  BillScene scene;
  scene.core.tickets = {ticketOf({})};
  BillScreen* page = scene.openBill(QStringLiteral("t1"), true);
  auto* bar = test::find<KavroMoneyBar>(page, QStringLiteral("bill.charge"));
  ASSERT_TRUE(bar);
  // Without an open till the bar stays visible but disabled, with a note beside it, so the user
  // can see why charging is not possible. The add-round button is secondary because the bar holds
  // the leading place.
  EXPECT_FALSE(bar->isBarEnabled());
  EXPECT_TRUE(bar->showsNote());
  EXPECT_EQ(test::find<KavroButton>(page, QStringLiteral("bill.add_round"))->variant(), KavroButtonVariant::secondary);
  // Changing the core's answer is not enough by itself: the shell notifier has to read it again,
  // and settling lets the page react.
  scene.core.onOwnOpenTill = [] { return std::optional(openTill()); };
  scene.container.notifier(shellProvider).refresh();
  scene.settle();
  // Looked up again, since the rebuild after the refresh may have replaced the earlier widget.
  bar = test::find<KavroMoneyBar>(page, QStringLiteral("bill.charge"));
  EXPECT_TRUE(bar->isBarEnabled());

  // From the bills tab: no bar, and the add-round button leads.
  BillScreen* tab = scene.openBill(QStringLiteral("t1"), false);
  EXPECT_FALSE(test::find<KavroMoneyBar>(tab));
  EXPECT_EQ(test::find<KavroButton>(tab, QStringLiteral("bill.add_round"))->variant(), KavroButtonVariant::primary);
}

TEST(BillScreen, ATicketRemovedElsewhereIsAnnouncedAndThePageCloses) {
  BillScene scene;
  scene.core.tickets = {ticketOf({.lines = {ticketLine(QStringLiteral("a"), 1)}})};
  scene.openBill();
  // Depth 2 is the home page with the bill over it; depth 1 later means that the bill has closed
  // itself.
  ASSERT_EQ(scene.depth(), 2);
  // A new version of the ticket keeps the page.
  scene.core.tickets = {ticketOf({.lines = {ticketLine(QStringLiteral("a"), 1), ticketLine(QStringLiteral("b"), 2)}})};
  scene.reload();
  EXPECT_EQ(scene.depth(), 2);
  EXPECT_FALSE(scene.toast());
  // The ticket leaves the core without the page having voided or charged it, which is the case
  // that needs both the warning toast and the close.
  scene.core.tickets = {};
  scene.reload();
  EXPECT_EQ(scene.depth(), 1);
  ASSERT_TRUE(scene.toast());
  EXPECT_EQ(scene.toast()->message, QStringLiteral("This bill is no longer open."));
  EXPECT_EQ(scene.toast()->tone, ChipTone::warning);
}

TEST(BillScreen, VoidingALineKeepsThePage) {
  BillScene scene;
  QStringList voids;
  scene.core.tickets = {ticketOf({.lines = {ticketLine(QStringLiteral("a"), 1)}})};
  // Records "ticket/line/reason", with "-" for a missing reason. The tickets stay as they are, so
  // the bill is still open when the void has been done.
  scene.core.onVoidTicketLine = [&](const TicketId& t, const QString& l, const std::optional<QString>& reason) {
    voids << t.wire() + QLatin1Char('/') + l + QLatin1Char('/') + reason.value_or(QStringLiteral("-"));
    return true;
  };
  BillScreen* page = scene.openBill();
  // The click goes to the line's own row, the counterpart of the voided row that must not react.
  QTest::mouseClick(test::find<BillRoundCard>(page)->rows()[0], Qt::LeftButton);
  scene.settle();
  auto* sheet = test::find<WaiterVoidSheet>(&scene.page);
  ASSERT_TRUE(sheet);
  // The sheet's context joins the ticket's reference with quantity and name of the line, taken
  // from the defaults of ticketLine.
  EXPECT_EQ(sheet->contextText(), bidi::ltr(u"A-12") + QStringLiteral(" · 1× Latte"));
  QTest::mouseClick(sheet->reasonRows()[0], Qt::LeftButton);
  scene.settle();
  sheet->confirm();
  scene.settle();
  // The core receives the reason as displayed text, not as a translation key.
  EXPECT_EQ(voids, QStringList{QStringLiteral("t1/a/Entered by mistake")});
  EXPECT_EQ(scene.depth(), 2);
}

// Depth 1 means the page has closed and the home page is showing; depth 2 means the refused void
// left the bill open.
struct WholeVoidRow {
  const char* name;
  bool refused;
  int depth;  // after the void
};
class WholeBillVoids : public ::testing::TestWithParam<WholeVoidRow> {};
TEST_P(WholeBillVoids, CloseOnlyWhenTheTicketLeftAndNeverSayGone) {
  BillScene scene;
  scene.core.tickets = {ticketOf({})};
  scene.core.onVoidTicket = [&](const TicketId&, const std::optional<QString>&) -> bool {
    // The refusal is thrown before the tickets are cleared, so the bill is still open in the core
    // and the page has to stay.
    if (GetParam().refused) throw KavroError::forbidden(QStringLiteral("orders"), QStringLiteral("void"));
    scene.core.tickets.clear();
    return true;
  };
  BillScreen* page = scene.openBill();
  // voidBill() is a coroutine that waits for the sheet. Launching it lets the test go on and
  // answer that sheet; it resumes after confirm().
  launch(page->voidBill());
  scene.settle();
  auto* sheet = test::find<WaiterVoidSheet>(&scene.page);
  ASSERT_TRUE(sheet);
  // Confirmed with no reason and no note, which still counts as a decision to void.
  sheet->confirm();
  scene.settle();
  EXPECT_EQ(scene.depth(), GetParam().depth);
  const std::optional<ToastData> toast = scene.toast();
  if (GetParam().refused) {
    // The failure has to reach the user, in the danger tone and not the warning tone used for a
    // bill that is gone.
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->tone, ChipTone::danger);
  } else {
    EXPECT_FALSE(toast) << "the page's own void is not announced as gone";
  }
}
INSTANTIATE_TEST_SUITE_P(Page, WholeBillVoids,
                         ::testing::Values(WholeVoidRow{"Voided", false, 1}, WholeVoidRow{"Refused", true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The page keeps quiet about a ticket that leaves through its own charge. This test checks that a
// cancelled charge does not leave that silence switched on.
TEST(BillScreen, ACancelledChargeLeavesThePageAsItWas) {
  BillScene scene;
  scene.core.onOwnOpenTill = [] { return std::optional(openTill()); };
  scene.core.tickets = {ticketOf({})};
  BillScreen* page = scene.openBill();
  scene.container.notifier(shellProvider).refresh();
  launch(page->charge());
  scene.settle();
  // Pops the checkout that charge() opened, which is how the user cancels; depth 2 below shows
  // that the bill itself was not popped with it.
  scene.root->maybePop();
  scene.settle();
  EXPECT_EQ(scene.depth(), 2);
  // A removal by someone else is announced after the cancelled charge.
  scene.core.tickets = {};
  scene.reload();
  ASSERT_TRUE(scene.toast());
  EXPECT_EQ(scene.depth(), 1);
}

TEST(BillScreen, ACompletedChargeSettlesTheBillAndClosesThePageQuietly) {
  BillScene scene;
  scene.core.onOwnOpenTill = [] { return std::optional(openTill()); };
  scene.core.tickets = {ticketOf({.tableId = kT1})};
  // One method is offered so that the checkout has something to select. Its id "card" is the one
  // that must arrive in the settle call.
  scene.core.onAvailablePaymentMethods = [] {
    return QList{PaymentMethodView({.id = MethodId(QStringLiteral("card")),
                                    .name = QStringLiteral("Card"),
                                    .icon = QStringLiteral("card"),
                                    .color = QStringLiteral("#1565C0")})};
  };
  QStringList settled;
  // The trailing pack takes the remaining arguments, which this test does not look at; the three
  // named ones say what was settled, where and how.
  scene.core.onSettleTicket = [&](const TicketId& ticketId, const QString& tillId, const MethodId& method, auto&&...) {
    settled << ticketId.wire() + QLatin1Char(' ') + tillId + QLatin1Char(' ') + method.wire();
    scene.core.tickets = {};  // the settled bill leaves the open tickets
    return std::optional<OrderId>(QStringLiteral("ord-1"));
  };
  BillScreen* page = scene.openBill();
  scene.container.notifier(shellProvider).refresh();
  // The task is kept instead of launched so that the test can ask later whether it has finished. A
  // QCoro task starts running at once, so charge() is already under way when emplace returns.
  std::optional<QCoro::Task<>> charging;
  charging.emplace(page->charge());
  scene.settle();
  // The payment is driven through the checkout's notifier, not its widgets. It comes from the
  // scene's own container, so it is the state that the opened checkout uses.
  CheckoutNotifier& checkout = scene.container.notifier(checkoutProvider);
  checkout.tender().selectMethod(MethodId(QStringLiteral("card")));
  launch(checkout.charging().charge());
  scene.settle();
  // Ticket, till and method in one string: t1 from the page, till-1 from openTill() and card from
  // the selection.
  EXPECT_EQ(settled, QStringList{"t1 till-1 card"});
  // The page leaves under the done card, and its own charge is not announced as a bill gone.
  EXPECT_TRUE(charging->isReady());
  EXPECT_FALSE(test::find<BillScreen>(&scene.page));
  // Closes the done card. With the bill page already gone from beneath it, this pop leads straight
  // to the home page.
  scene.root->maybePop();
  scene.settle();
  EXPECT_EQ(scene.depth(), 1);
  EXPECT_FALSE(scene.toast());
}

TEST(BillScreen, TableActionsAndUnseat) {
  BillScene scene;
  scene.core.floor = FloorLayoutView({}, {test::floorTable(kT1.wire(), QStringLiteral("T1"))});
  scene.core.tickets = {ticketOf({.tableId = kT1})};
  // An empty handler is enough here: the test does not check what is mirrored for the table.
  scene.core.onMirrorTableStatus = [](const TableId&, const QString&) {};
  // Two levels are needed: the outer one is filled when the page closes, and the inner one says
  // with which exit, or none.
  std::optional<std::optional<BillExit>> exit;
  // Pushed by hand instead of through openBill() because the test needs the value the route closes
  // with, which openBill() does not return.
  launchFor(scene.root, scene.root->push<BillExit>(KavroPages::pageRoute([] { return new BillScreen(TicketId(QStringLiteral("t1")), true); })),
            [&](std::optional<BillExit> e) { exit = e; });
  scene.settle();
  auto* page = test::find<BillScreen>(&scene.page);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->page()->header()->titleText()->label().text(), QStringLiteral("T1"));
  ASSERT_TRUE(page->findChild<QWidget*>(QStringLiteral("bill.table_actions")));
  // The page does not open the actions itself. It closes with this exit and leaves the rest to
  // whoever pushed it.
  page->tableActions();
  scene.settle();
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(*exit, BillExit::tableActions);

  // Unseating asks first; a declined question changes nothing.
  int voids = 0;
  // Would count and accept a void, so a count of 0 later means that the question stopped it and
  // not that the core refused.
  scene.core.onVoidTicket = [&](const TicketId&, const std::optional<QString>&) { return ++voids > 0; };
  page = scene.openBill();
  launch(page->unseat());
  scene.settle();
  // Dismisses the question, which has to count as a no.
  scene.root->maybePop();
  scene.settle();
  EXPECT_EQ(voids, 0);
  // The void sheet must not follow a declined question either.
  EXPECT_FALSE(test::find<WaiterVoidSheet>(&scene.page));
}

TEST(BillScreen, AddingARoundOpensTheTablesOrderOrTheCounterCartOnThisTicket) {
  BillScene scene;
  scene.core.floor = FloorLayoutView({}, {test::floorTable(kT1.wire(), QStringLiteral("T1"))});
  // The first ticket sits at a table and the second has none; this alone decides which selling
  // page addRound() opens.
  scene.core.tickets = {ticketOf({.tableId = kT1}), ticketOf({.id = QStringLiteral("c")})};
  BillScreen* table = scene.openBill();
  launch(table->addRound());
  scene.settle();
  EXPECT_TRUE(dynamic_cast<TableOrderScreen*>(scene.root->top()->page()));
  scene.root->pop();
  scene.settle();

  BillScreen* counter = scene.openBill(QStringLiteral("c"));
  launch(counter->addRound());
  scene.settle();
  EXPECT_TRUE(dynamic_cast<TakeawaySellScreen*>(scene.root->top()->page()));
  // While the page is open the counter cart points at ticket c, so the round is added to that bill
  // and does not start a new one.
  EXPECT_EQ(scene.hub().cartOf(CartPlace::counter()).state().activeTicketId, TicketId(QStringLiteral("c")));
  scene.root->pop();
  scene.settle();
  // Leaving has to undo the link, or the next counter sale would still be tied to ticket c.
  EXPECT_EQ(scene.hub().cartOf(CartPlace::counter()).state().activeTicketId, std::nullopt);
}

// ---- the bills tab ------------------------------------------------------------------------------------------

TicketView live(const QString& id, std::optional<QString> waiter, QString openedAt, bool ready = false,
                QString status = QStringLiteral("open")) {
  return ticketOf({.id = id, .status = status, .ready = ready, .waiter = waiter, .openedAt = openedAt});
}

// Keeps the given order, so comparing the result checks the sorting as well as the membership.
QStringList ids(const QList<TicketView>& tickets) {
  QStringList out;
  for (const TicketView& t : tickets) out << t.id().wire();
  return out;
}

// The name is the current user's as it might be stored, spaces included; the two lists are ticket
// ids in the order expected on screen.
struct GroupRow {
  const char* name;
  QString me;
  QStringList mine;
  QStringList others;
};
class BillGroups : public ::testing::TestWithParam<GroupRow> {};
TEST_P(BillGroups, MineFirstTrimmedAndCaseSensitiveReadyThenOldest) {
  const QList<TicketView> tickets{
      live(QStringLiteral("a"), QStringLiteral(" Omar "), QStringLiteral("2026-12-14T09:00:00Z")),
      live(QStringLiteral("b"), QStringLiteral("omar"), QStringLiteral("2026-12-14T08:00:00Z")),
      live(QStringLiteral("c"), QStringLiteral("Omar"), QStringLiteral("2026-12-14T10:00:00Z"), true, QStringLiteral("ready")),
      live(QStringLiteral("d"), QStringLiteral("Sara"), QStringLiteral("2026-12-14T07:00:00Z")),
      live(QStringLiteral("e"), QStringLiteral("Omar"), QStringLiteral("2026-12-14T06:00:00Z"), false, QStringLiteral("settled")),
  };
  const bill::BillGroups groups = bill::groupBills(tickets, GetParam().me);
  EXPECT_EQ(ids(groups.mine), GetParam().mine);
  EXPECT_EQ(ids(groups.others), GetParam().others);
}
// For "Omar " both names are trimmed, so a and c match, while b with "omar" does not. Ticket c
// opened an hour after a but is ready, so it leads; d (07:00) comes before b (08:00) by age.
// Ticket e is settled and appears nowhere. A blank name matches nobody, so the four open tickets
// land in others: c first as ready, then d, b, a by opening time.
INSTANTIATE_TEST_SUITE_P(
    Tab, BillGroups,
    ::testing::Values(GroupRow{"Mine", QStringLiteral("Omar "), {"c", "a"}, {"d", "b"}},
                      GroupRow{"BlankName", QStringLiteral("  "), {}, {"c", "d", "b", "a"}},
                      GroupRow{"NoOwnTickets", QStringLiteral("Layla"), {}, {"c", "d", "b", "a"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BillsScreen, RowsGroupsAndTheNewBillButton) {
  BillScene scene;
  // The rounds run 1, 3, 2 so that the highest round and the last line differ; the row must say
  // Round 3. The total of 0 is there for the missing amount.
  TicketView mine = ticketOf({.id = QStringLiteral("m"), .waiter = QStringLiteral("Omar"), .total = 0,
                              .lines = {ticketLine(QStringLiteral("x"), 1), ticketLine(QStringLiteral("y"), 3),
                                        ticketLine(QStringLiteral("z"), 2)}});
  // Ready and owned by another waiter, so one row covers the others group, the success tone and
  // the status label.
  TicketView other = ticketOf({.id = QStringLiteral("o"), .ready = true, .waiter = QStringLiteral("Sara"), .total = 4500});
  scene.core.tickets = {mine, other};
  auto* tab = scene.push(new BillsScreen);
  EXPECT_TRUE(tab->findChild<QWidget*>(QStringLiteral("bills.group.mine")));
  EXPECT_TRUE(tab->findChild<QWidget*>(QStringLiteral("bills.group.others")));
  auto* mineRow = test::find<KavroListRow>(tab, QStringLiteral("bills.row.m"));
  auto* otherRow = test::find<KavroListRow>(tab, QStringLiteral("bills.row.o"));
  ASSERT_TRUE(mineRow && otherRow);
  EXPECT_TRUE(mineRow->data().subtitle->contains(QStringLiteral("Round 3")));
  EXPECT_FALSE(mineRow->data().amount) << "an amount of 0 is not shown";
  EXPECT_EQ(otherRow->data().amount, 4500);
  EXPECT_EQ(otherRow->data().tone, KavroTone::success);
  EXPECT_EQ(otherRow->data().status->label, QStringLiteral("Ready"));

  // Opening a row pushes its bill without the charge bar.
  const QPoint at = otherRow->mapTo(scene.page.window(), otherRow->rect().center());
  // Sent to the window at the row's mapped centre, so the click has to find the row through
  // whatever lies over it. That is a stricter check than clicking the widget directly.
  QTest::mouseClick(scene.page.window()->windowHandle(), Qt::LeftButton, {}, at);
  scene.settle();
  auto* bill = test::find<BillScreen>(&scene.page);
  ASSERT_TRUE(bill);
  EXPECT_FALSE(test::find<KavroMoneyBar>(bill));
}

TEST(BillsScreen, AReReadWithNothingChangedKeepsTheRows) {
  BillScene scene;
  // Builds a fresh record on each call, so two results can be equal in value without sharing their
  // lists.
  const auto mine = [](qint64 total) {
    return ticketOf({.id = QStringLiteral("m"), .waiter = QStringLiteral("Omar"), .total = total,
                     .lines = {ticketLine(QStringLiteral("x"), 1)}});
  };
  scene.core.tickets = {mine(1200)};
  auto* tab = scene.push(new BillsScreen);
  // A QPointer turns null when its widget is deleted. A rebuilt row could reuse the old address,
  // but it would then be compared with null and the test would still fail.
  const QPointer<KavroListRow> before = test::find<KavroListRow>(tab, QStringLiteral("bills.row.m"));
  ASSERT_TRUE(before);
  // Equal values in new records (their line lists are other objects).
  scene.core.tickets = {mine(1200)};
  scene.reload();
  EXPECT_EQ(test::find<KavroListRow>(tab, QStringLiteral("bills.row.m")), before.data());
  // The counterpart: a real change, 1200 to 1500, must get through, so the rows cannot simply be
  // kept whatever happens.
  scene.core.tickets = {mine(1500)};
  scene.reload();
  auto* after = test::find<KavroListRow>(tab, QStringLiteral("bills.row.m"));
  ASSERT_TRUE(after);
  EXPECT_EQ(after->data().amount, 1500);
}

TEST(BillsScreen, OthersAloneHaveNoTitleAndAFloorPlanHidesTheNewBill) {
  BillScene scene;
  // A single table is enough to count as a floor plan, which hides the new-bill button.
  scene.core.floor = FloorLayoutView({}, {test::floorTable(kT1.wire(), QStringLiteral("T1"))});
  scene.core.tickets = {ticketOf({.id = QStringLiteral("o"), .waiter = QStringLiteral("Sara")})};
  auto* tab = scene.push(new BillsScreen);
  EXPECT_FALSE(test::find<KavroButton>(tab, QStringLiteral("bills.new_bill")));
  // With no bills of the user's own there is nothing to tell apart, so the group title is dropped
  // while the card with the rows stays.
  EXPECT_FALSE(tab->findChild<QWidget*>(QStringLiteral("bills.group.others")));
  EXPECT_TRUE(tab->findChild<QWidget*>(QStringLiteral("bills.card.others")));
  scene.core.tickets = {};
  scene.reload();
  EXPECT_TRUE(tab->findChild<QWidget*>(QStringLiteral("bills.empty")));
}

TEST(BillsScreen, ANewBillTakesTheChosenNameAndAClosedSheetStartsNothing) {
  BillScene scene;
  auto* tab = scene.push(new BillsScreen);
  int writes = 0;
  // The copy keeps the scene's own handler, which records the metas checked at the end. The
  // wrapper calls this copy; calling the member instead would lead back into the wrapper without
  // end.
  auto counted = scene.core.onCartSetMeta;
  scene.core.onCartSetMeta = [&, counted](const std::optional<CartId>& idSent, const CartMeta& meta) {
    const std::optional<QString> id = test::wireOf(idSent);
    ++writes;
    counted(idSent, meta);
  };
  launch(tab->newBill());
  scene.settle();
  ASSERT_TRUE(test::find<NewBillSheet>(&scene.page));
  // Dismissing the sheet gives no name, so the flow must stop before it writes to a cart.
  scene.root->maybePop();
  scene.settle();
  EXPECT_EQ(writes, 0);

  launch(tab->newBill());
  scene.settle();
  auto* sheet = test::find<NewBillSheet>(&scene.page);
  ASSERT_TRUE(sheet);
  // Typed first so that choosing a customer has something to replace: the name must end as Huda,
  // not "typed".
  sheet->findChild<QLineEdit*>()->setText(QStringLiteral("typed"));
  sheet->choose(CustomerView({.customerId = QStringLiteral("c1"), .name = QStringLiteral("Huda")}));
  EXPECT_EQ(sheet->name(), QStringLiteral("Huda"));
  // Closes the sheet with its name as the result, which is what lets the waiting newBill() go on;
  // the dismissal above gave none.
  KavroSheet::close(sheet, sheet->name());
  scene.settle();
  EXPECT_TRUE(dynamic_cast<TakeawaySellScreen*>(scene.root->top()->page()));
  EXPECT_EQ(writes, 1);
  // The metas are keyed by an optional cart id, and nullopt is the key this write arrives under.
  // The customer's id must be stored, not just the name.
  ASSERT_TRUE(scene.metas.contains(std::nullopt));
  EXPECT_EQ(scene.metas.find(std::nullopt)->customerId(), QStringLiteral("c1"));
}

}  // namespace
}  // namespace kavro
