// The till tab's page against a recording fake core that speaks simcore's texts: its two faces, the
// close button on phones and the header actions on tablets, the links beside the ledger from 972 wide,
// the stat cards' details and statuses, the links by figures, the branch's tills in order with their
// force closes, the tab read again when a pushed page pops; and the drawer home rendered.
#include <gtest/gtest.h>

#include <QLayout>
#include <QTest>

#include "app_core/shell_state.h"
#include "design_system/button.h"
#include "design_system/list_row.h"
#include "design_system/status.h"
#include "feature_till/cash_movements_screen.h"
#include "feature_till/manager_actions.h"
#include "feature_till/till_report_sheet.h"
#include "feature_till/till_scene.h"
#include "feature_till/till_screen.h"
#include "feature_till/till_state.h"
#include "harness/screens.h"
#include "harness/shown.h"

namespace kavro {
namespace {

using test::TillCore;
using test::TillScene;

// Builds a real TillScreen over a fake core and checks what its widgets show, then renders it in
// each look for a person to view. The fixture fills the core and refreshes the shell before open()
// creates the screen. A test that wants other answers therefore changes the core first, and
// refreshes the shell again when it changed the till. Labels fetched through en() come from the
// same text table the core answers with, while amounts and names are literals that must match the
// builders below.
QString en(const char* key) {
  return test::enText(key);
}

// Amounts are in minor units, so 10000 shows as SAR 100.00. The expected cash is a constant, 10000
// of float plus 10000 of cash payments, and does not move with `in` and `out`.
TillReportView reportWithCash(qint64 in, qint64 out, bool online) {
  return TillReportView({.tellerName = QStringLiteral("Sara"),
                         .openedAt = QStringLiteral("06:00"),
                         .expectedCashMinor = 20000,
                         .openingFloatMinor = 10000,
                         .paymentsMinor = 10000,
                         .cashInMinor = in,
                         .cashOutMinor = out,
                         .payments = {TillReportPaymentLine(MethodId(QStringLiteral("cash")), false, 2, 10000)},
                         .online = online,
                         .verification = QStringLiteral("verified")});
}

// Every till gets the same opening time, so an order seen in a test can only come from `here` and
// from the order in which the core lists them. A null `device` means the till has no device name.
BranchOpenTillView branchTill(const QString& id, const QString& name, bool here, std::optional<QString> device) {
  return BranchOpenTillView({.tillId = id,
                             .tellerName = name,
                             .deviceName = std::move(device),
                             .openedAt = QStringLiteral("2026-12-14T06:00:00Z"),
                             .thisDevice = here});
}

// `core` is a reference into `scene`, so `scene` has to stay declared above it: members are
// initialised in the order of their declaration.
class TillTab : public ::testing::Test {
 protected:
  explicit TillTab(QSize size = test::kTablet.size) : scene(test::kLooks[0], size) {}
  TillScene scene;
  TillCore& core = scene.core;
  int ordersOpened = 0;
  TillScreen* screen = nullptr;

  // One of the two orders is queued (the `true` one). The shell is refreshed last so that its own
  // till is the one set here by the time the screen is built.
  void SetUp() override {
    core.ownTill = test::tillOf(QStringLiteral("till-1"));
    core.orders = {test::orderOf(QStringLiteral("o1"), false), test::orderOf(QStringLiteral("o2"), true)};
    core.onTillReport = [] { return reportWithCash(0, 0, true); };
    scene.c().notifier(shellProvider).refresh();
  }
  // Kept out of SetUp so that a test can still change the core's answers before the screen makes
  // its first read.
  void open() {
    screen = scene.show(new TillScreen([this] { ++ordersOpened; }));
  }
};

TEST_F(TillTab, ATabletCarriesTheSpotCheckAndCloseInItsHeader) {
  open();
  ASSERT_TRUE(screen->home());
  EXPECT_EQ(screen->headerActions().size(), 2);
  EXPECT_FALSE(screen->home()->closeButton()->isVisibleTo(screen));
  // The time is the fixed answer of the scene's onFormatStamp, not the report's own "06:00". Name
  // and time each sit between U+2068 and U+2069, the Unicode isolates that keep a name of either
  // direction from reordering the text around it.
  EXPECT_EQ(screen->page()->header()->subtitleText()->label().text(),
            QStringLiteral("\u2068Sara\u2069 · ") + en("till.open_since") + QStringLiteral(" \u206814/12 06:00\u2069"));
}

class TillTabPhone : public TillTab {
 protected:
  // TEST_F builds its fixture without arguments, so another window size needs a class of its own.
  TillTabPhone() : TillTab(test::kPhone.size) {}
};

TEST_F(TillTabPhone, APhoneEndsTheListWithTheCloseButton) {
  open();
  EXPECT_TRUE(screen->headerActions().isEmpty());
  EXPECT_TRUE(screen->home()->closeButton()->isVisibleTo(screen));
  EXPECT_FALSE(screen->home()->linksBesideLedger());
}

// The two widths sit on either side of the limit, which is inclusive: 971 stacks, 972 goes beside.
// The rule is static, so no window is needed.
TEST(TillTabRule, LinksBesideTheLedgerFrom972Wide) {
  EXPECT_FALSE(DrawerHome::besideFor(971));
  EXPECT_TRUE(DrawerHome::besideFor(972));
}

TEST_F(TillTab, WithoutATillTheOpenTillFormShows) {
  // SetUp has already put a till into both the core and the shell. Clearing the core alone would
  // leave the shell with the till it read before.
  core.ownTill.reset();
  scene.c().notifier(shellProvider).refresh();
  open();
  EXPECT_TRUE(screen->openTill());
  EXPECT_FALSE(screen->home());
  EXPECT_TRUE(screen->headerActions().isEmpty());
}

// The banner, the waste card and the drawers below the form; the banner first on the drawer home.
class TillTabFaces : public TillTab, public ::testing::WithParamInterface<bool> {};

TEST_P(TillTabFaces, TheReviewBannerShowsWhileActsWait) {
  const bool open = GetParam();
  if (!open) {
    core.ownTill.reset();
    scene.c().notifier(shellProvider).refresh();
  }
  core.onCanRecordWaste = [] { return true; };
  core.reviewView =
      ManagerActionsView({.count = 2, .bannerText = QStringLiteral("2 actions wait"), .canAuthorize = true});
  // The local bool `open` hides the fixture's method of that name, hence `this->`.
  this->open();
  auto* banner = screen->findChild<QWidget*>(QStringLiteral("review.banner"));
  ASSERT_TRUE(banner);
  EXPECT_TRUE(banner->isVisibleTo(screen));
  if (!open) {
    auto* footer = screen->findChild<QWidget*>(QStringLiteral("till.footer"));
    ASSERT_TRUE(footer);
    // Taken by its place in the layout, because finding the banner by name would pass wherever it
    // stood in the footer.
    EXPECT_EQ(footer->layout()->itemAt(0)->widget(), banner) << "first in the footer";
    EXPECT_TRUE(footer->findChild<QWidget*>(QStringLiteral("till.waste_card")));
    EXPECT_TRUE(footer->findChild<QWidget*>(QStringLiteral("till.drawers"))) << "the scene's user reads the branch";
  }
}

INSTANTIATE_TEST_SUITE_P(OpenOrNot, TillTabFaces, ::testing::Bool());

TEST_F(TillTab, TheStatCardsTellTheQueuedOrdersAndTheCashLines) {
  core.onTillReport = [] { return reportWithCash(0, 0, false); };
  core.orders = {test::orderOf(QStringLiteral("o1"), true), test::orderOf(QStringLiteral("o2"), true),
                 test::orderOf(QStringLiteral("o3"), true)};
  open();
  DrawerStatCards* cards = screen->home()->stats();
  // Turns the spaces inside a line into no-break spaces, so that a narrow card can wrap only at
  // the separator between two lines and never between a label and its amount.
  const auto nb = [](QString line) { return line.replace(QLatin1Char(' '), QChar(0x00A0)); };
  EXPECT_EQ(cards->cashDetail(), nb(en("till.opening_float") + QStringLiteral(" SAR 100.00")) + QStringLiteral(" · ") +
                                     nb(en("till.cash_sales") + QStringLiteral(" SAR 100.00")))
      << "two lines without cash paid in or out, joined by the tablet's separator";
  EXPECT_EQ(cards->salesDetail(), nb(QStringLiteral("Cash SAR 100.00")));
  // Read from the state, not from a card: all three orders replacing SetUp's two are queued, so
  // the count is 3.
  EXPECT_EQ(scene.c().read(tillProvider).queuedOrders, 3);
}

TEST_F(TillTab, FiguresHiddenReplaceTheCardsAndTheOrderCount) {
  core.figuresVisible = false;
  open();
  EXPECT_TRUE(screen->home()->stats()->hiddenPanel()->isVisibleTo(screen));
  // A row reads as its key, an equals sign and its detail. SetUp's two orders are still there, so
  // with figures visible this row would end in a 2.
  const QStringList rows = screen->home()->links()->rowsShown();
  EXPECT_EQ(rows.first(), QStringLiteral("till.orders_this_shift=")) << "no count while figures are hidden";
}

TEST_F(TillTab, TheBranchTillsListThisDeviceFirstAndForceCloseOnlyTheOthers) {
  core.branchTills = {branchTill(QStringLiteral("t-2"), QStringLiteral("Omar"), false, QStringLiteral("Bar")),
                      branchTill(QStringLiteral("t-1"), QStringLiteral("Sara"), true, std::nullopt),
                      branchTill(QStringLiteral("t-3"), QStringLiteral("Lina"), false, std::nullopt)};
  open();
  auto* branch = screen->findChild<BranchTills*>(QStringLiteral("till.branch_tills"));
  ASSERT_TRUE(branch);
  // The core lists Omar, Sara, Lina. Sara moves to the front as this device's till, and the other
  // two keep the order they came in.
  EXPECT_EQ(branch->titles(), QStringList({"Sara", "Omar", "Lina"}));
  EXPECT_EQ(branch->forceClosable(), QStringList({"Omar", "Lina"}));
  // The right is taken away while the list is on show. The same widget is asked again after the
  // refresh, so it has to update in place and not be replaced.
  core.allowed.remove(QStringLiteral("till.force_close"));
  launch(scene.c().notifier(tillProvider).refresh());
  scene.settle();
  EXPECT_TRUE(branch->forceClosable().isEmpty());
}

TEST_F(TillTab, APushedPageReadsTheTabAgainWhenItPops) {
  open();
  // Counted from here because opening the screen has already read the branch's tills. Only a rise
  // is asked for after the pop, not an exact number of reads.
  const qsizetype before = scene.scope.callsOf(QStringLiteral("branchOpenTills")).size();
  launch(pushTillPage(screen, [] { return new CashMovementsScreen(); }));
  scene.settle();
  EXPECT_EQ(scene.scope.callsOf(QStringLiteral("branchOpenTills")).size(), before) << "not while it is shown";
  scene.root->pop();
  scene.settle();
  EXPECT_GT(scene.scope.callsOf(QStringLiteral("branchOpenTills")).size(), before);
}

TEST_F(TillTab, TheOrdersLinkSwitchesToTheOrdersTab) {
  open();
  // The 2 is SetUp's orders and the 1 is the single cash movement the fake core lists. Rows
  // without a detail end at the equals sign.
  EXPECT_EQ(screen->home()->links()->rowsShown(),
            QStringList({"till.orders_this_shift=\u20662\u2069", "cash.title=\u20661\u2069", "spot.button=",
                         "tills.title="}));
  screen->findChild<KavroListRow*>(QStringLiteral("till.orders_this_shift"))->data().onTap();
  EXPECT_EQ(ordersOpened, 1);
}

TEST_F(TillTab, TheWasteLinkShowsOnlyWhenWasteMayBeRecorded) {
  core.onCanRecordWaste = [] { return true; };
  open();
  // mid() gives an empty list when there are fewer than three rows, so a missing link fails the
  // comparison and does not read out of range.
  EXPECT_EQ(screen->home()->links()->rowsShown().mid(2, 1), QStringList{"waste.title="}) << "after cash";
  screen->findChild<KavroListRow*>(QStringLiteral("waste.title"))->data().onTap();
  scene.settle();
  EXPECT_TRUE(scene.page.findChild<QWidget*>(QStringLiteral("waste-page")));
}

TEST_F(TillTab, TheTabletCardsLineUpWhateverTheirDetailLines) {
  // No payment lines: the sales card has no detail while the cash card has two.
  core.onTillReport = [] {
    return TillReportView({.tellerName = QStringLiteral("Sara"),
                           .openedAt = QStringLiteral("06:00"),
                           .expectedCashMinor = 20000,
                           .openingFloatMinor = 10000,
                           .online = true,
                           .verification = QStringLiteral("verified")});
  };
  open();
  DrawerStatCards* cards = screen->home()->stats();
  // The case proves nothing unless the two cards differ in their detail lines, so that is asserted
  // first.
  ASSERT_TRUE(cards->salesDetail().isEmpty());
  // geometry() is relative to the parent widget, so the tops can be compared only while both cards
  // share one parent.
  EXPECT_EQ(cards->sales()->geometry().top(), cards->cash()->geometry().top());
  EXPECT_EQ(cards->sales()->height(), cards->cash()->height());
}

TEST(TillTabScreens, RenderForPeopleToLookAt) {
  struct ScreenCase {
    const char* name;
    QSize size;
    bool figures;
    test::Shown::Sees shows;
  };
  const test::Shown::Sees figures{{"", "till.title"}, {"", "till.cash_in_till"}, {"", "till.branch_open_tills"}};
  // The windows 1180 and 900 wide lie on either side of the 972 limit, so both tablet layouts get
  // a picture.
  const QList<ScreenCase> cases{{"drawer_home_phone", test::kPhone.size, true, {{"", "till.title"}, {"", "till.cash_in_till"}}},
                                {"drawer_home_tablet_beside", QSize(1180, 820), true, figures},
                                {"drawer_home_tablet_stacked", QSize(900, 820), true, figures},
                                {"drawer_home_figures_hidden", test::kTablet.size, false, {{"", "till.title"}, {"", "spot.button"}}}};
  for (const test::Look& look : test::kLooks) {
    for (const ScreenCase& row : cases) {
      // A new scene for each picture, so nothing carries over between looks or cases. Without the
      // fixture, the core has to be filled and the shell refreshed here, again before the screen
      // is made.
      TillScene scene(look, row.size);
      TillCore& core = scene.core;
      core.ownTill = test::tillOf(QStringLiteral("till-1"));
      core.figuresVisible = row.figures;
      core.orders = {test::orderOf(QStringLiteral("o1"), false), test::orderOf(QStringLiteral("o2"), true)};
      // Cash paid in and out is not zero here, unlike in the fixture.
      core.onTillReport = [] { return reportWithCash(5000, 2000, true); };
      core.branchTills = {branchTill(QStringLiteral("t-1"), QStringLiteral("Sara"), true, std::nullopt),
                          branchTill(QStringLiteral("t-2"), QStringLiteral("Omar"), false, QStringLiteral("Bar"))};
      scene.c().notifier(shellProvider).refresh();
      scene.show(new TillScreen([] {}));
      scene.settle();
      // The picture's name joins case and look, so both must stay unique or one picture would take
      // another's name. Right-to-left looks are checked against the Arabic texts, the others
      // against the English.
      EXPECT_TRUE(test::Shown::render(&scene.page, QStringLiteral("till_%1_%2")
                                                         .arg(QLatin1StringView(row.name), QLatin1StringView(look.name)))
                      .whole(row.shows, test::textsOf(QString::fromLatin1(look.rtl ? "ar" : "en"))))
          << row.name;
    }
  }
}

}  // namespace
}  // namespace kavro
