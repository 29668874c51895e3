/*
 * Checks where a sheet lands when it is opened inside a panel host, and how its result gets back
 * to the caller. The fixture builds one window whose root navigator shows a cart beside a panel
 * host, and that host is given a navigator of its own. Tests open content through showKavroSheet,
 * then compare the panel's routes with the root's to see which navigator took it. Results arrive
 * in Outcome records, so a test moves the fake clock before reading them.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QTest>

#include <deque>
#include <string>

#include "design_system/overlay_support.h"
#include "design_system/panel.h"
#include "design_system/sheet.h"
#include "design_system/sheet_route.h"
#include "toolkit/fake_clock.h"
#include "toolkit/media.h"
#include "toolkit/navigator.h"

namespace kavro {
namespace {

using test::collect;
using test::Outcome;

// The tablet selling layout in small: a cart column and the side panel, whose navigator starts on
// the menu; the panel host sits above the panel.
class PanelTest : public ::testing::Test {
 protected:
  // The page builders fill in cart, panelNav, host and menu, so both must have run before a test
  // body uses those pointers.
  PanelTest() {
    window.resize(1000, 700);
    root = new Navigator(&window);
    root->setGeometry(window.rect());
    root->pushRoute(std::make_unique<PageRoute>(
        [this] {
          auto* selling = new QWidget;
          auto* row = new QHBoxLayout(selling);
          row->setContentsMargins(0, 0, 0, 0);
          cart = new QWidget;
          row->addWidget(cart, 1);
          panelNav = new Navigator;
          host = new KavroPanelHost(panelNav);
          host->setNavigator(panelNav);
          host->setTitle("Menu");
          row->addWidget(host, 1);
          menu = new QWidget;
          panelNav->pushRoute(std::make_unique<PageRoute>([this] { return menu; }, Route::Settings{"menu"}));
          return selling;
        },
        Route::Settings{"selling"}));
    window.show();
    // Qt gives keyboard focus only within the active window, and the hasFocus check depends on
    // that.
    QApplication::setActiveWindow(&window);
    settle();
  }
  // Deleting root here detaches it from window, which would otherwise delete it later, and leaves
  // the clock alive to flush whatever work the deletion queued.
  ~PanelTest() override {
    clearMediaOverride(&window);
    delete root;
    clock.flush();
  }

  // Opens content named `name` from `from`; returns the content.
  QWidget* open(QWidget* from, const std::string& name, Outcome** out = nullptr) {
    // The reference and the pointer handed out through `out` stay valid when more outcomes are
    // added, because a deque does not move its elements on emplace_back. A vector could.
    Outcome& o = outcomes.emplace_back();
    if (out) *out = &o;
    // The builder writes to this local by reference, so it has to run inside the launch call; run
    // later, it would write to a dead variable and open would have returned null.
    QWidget* made = nullptr;
    launch(collect(showKavroSheet<std::string>(
                       from,
                       [&] {
                         made = new QWidget;
                         made->setObjectName(QString::fromStdString(name));
                         return made;
                       },
                       SheetOptions{.size = SheetSize::hug, .maxWidth = 100}),
                   &o));
    return made;
  }
  // Page "a" from the menu, then "b" from inside "a"; returns a's content.
  QWidget* openTwo(Outcome** outA, Outcome** outB) {
    QWidget* a = open(menu, "a", outA);
    settle();
    open(a, "b", outB);
    settle();
    return a;
  }
  // Lists the routes in the navigator's order. A panel page is named by its content's object name
  // and other routes by their route name, which is why "menu" and "a" can stand in one list.
  std::vector<QString> panelStack() const {
    std::vector<QString> out;
    for (Route* r : panelNav->routes()) {
      auto* page = dynamic_cast<KavroPanelPage*>(r->page());
      out.push_back(page ? page->content()->objectName() : r->name());
    }
    return out;
  }
  // Gives null if the content's route does not hold a panel page; the tests use the result without
  // checking, so pass only content opened in the panel.
  KavroPanelPage* pageOf(QWidget* content) const {
    return dynamic_cast<KavroPanelPage*>(Route::of(content)->page());
  }
  // Longer than the page's entry, at rest after 236 ms in the fade test, and its 160 ms exit.
  void settle() { clock.advance(Millis{600}); }

  // Declared first so that it is destroyed last, after the window and its widgets.
  ScopedFakeClock clock;
  std::deque<Outcome> outcomes;
  QWidget window;
  Navigator* root;
  Navigator* panelNav = nullptr;
  KavroPanelHost* host = nullptr;
  QWidget* cart = nullptr;
  QWidget* menu = nullptr;
};

TEST_F(PanelTest, SheetBelowTheHostOpensAsAPanelPageWithItsBackRow) {
  QWidget* a = open(menu, "a");
  settle();
  EXPECT_EQ(root->routes().size(), 1) << "no bottom sheet";
  EXPECT_EQ(panelStack(), (std::vector<QString>{"menu", "a"}));
  EXPECT_TRUE(KavroPanelHost::isPanelPage(a));
  EXPECT_FALSE(KavroPanelHost::isPanelPage(menu));
  KavroPanelPage* page = pageOf(a);
  EXPECT_EQ(page->width(), panelNav->width()) << "size and maximum width do not apply to panels";
  EXPECT_EQ(page->backRow()->objectName(), "panel-back");
  QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(page->backRow());
  ASSERT_NE(a11y, nullptr);
  EXPECT_EQ(a11y->role(), QAccessible::Button);
  EXPECT_EQ(a11y->text(QAccessible::Name), "Menu");
  EXPECT_GE(page->backRow()->height(), 44);
  EXPECT_EQ(page->backRow()->y(), 0);
  // mapTo gives the content's top edge in page coordinates; strictly greater than the row's height
  // leaves room for the divider.
  EXPECT_GT(a->mapTo(page, QPoint()).y(), page->backRow()->height())
      << "the content lies below the back row and the divider";
  EXPECT_TRUE(page->hasFocus());
  EXPECT_FALSE(menu->isVisible()) << "an opaque page";
}

TEST_F(PanelTest, BackRowCloseAndEscapeEachCloseOnlyTheirPage) {
  Outcome* outA = nullptr;
  Outcome* outB = nullptr;
  Outcome* outC = nullptr;
  QWidget* a = open(menu, "a", &outA);
  settle();
  QWidget* b = open(a, "b", &outB);
  settle();
  QWidget* c = open(b, "c", &outC);
  settle();
  ASSERT_EQ(panelStack(), (std::vector<QString>{"menu", "a", "b", "c"}))
      << "opened from a panel page, it stacks";

  QTest::keyClick(c, Qt::Key_Escape);
  settle();
  EXPECT_EQ(panelStack(), (std::vector<QString>{"menu", "a", "b"}));
  EXPECT_TRUE(outC->done);
  EXPECT_EQ(outC->value, std::nullopt);

  QTest::mouseClick(pageOf(b)->backRow(), Qt::LeftButton);
  settle();
  EXPECT_EQ(panelStack(), (std::vector<QString>{"menu", "a"}));
  EXPECT_EQ(outB->value, std::nullopt);

  // Page "a" is on top again by now, so its value reaches the caller, unlike the value of a
  // covered page.
  KavroSheet::close(a, std::string("chosen"));
  settle();
  EXPECT_EQ(panelStack(), (std::vector<QString>{"menu"}));
  EXPECT_EQ(outA->value, "chosen");
  EXPECT_EQ(root->routes().size(), 1);
}

TEST_F(PanelTest, OpeningFromOutsideThePanelPagesReplacesThem) {
  Outcome* outA = nullptr;
  Outcome* outB = nullptr;
  openTwo(&outA, &outB);
  // The stack is compared before the clock moves, so the old pages must leave the navigator during
  // the call itself; their outcomes are read only after the flush.
  open(menu, "c");
  EXPECT_EQ(panelStack(), (std::vector<QString>{"menu", "c"}));
  clock.flush();
  EXPECT_TRUE(outA->done);
  EXPECT_TRUE(outB->done);
  EXPECT_EQ(outA->value, std::nullopt);
  EXPECT_EQ(outB->value, std::nullopt);
}

TEST_F(PanelTest, CoveredPageDismissedIsRemovedAndItsCallerGetsNoResult) {
  Outcome* outA = nullptr;
  Outcome* outB = nullptr;
  QWidget* a = openTwo(&outA, &outB);
  // "a" lies under "b" here. Closing it takes it out of the middle of the stack and drops the
  // string, but its caller must still be completed.
  KavroSheet::close(a, std::string("dropped"));
  clock.flush();
  EXPECT_EQ(panelStack(), (std::vector<QString>{"menu", "b"}));
  ASSERT_TRUE(outA->done) << "never left pending";
  EXPECT_EQ(outA->value, std::nullopt);
  EXPECT_FALSE(outB->done);
}

TEST_F(PanelTest, PageFadesAndRisesInThenLeavesQuickly) {
  QWidget* a = open(menu, "a");
  QWidget* view = Route::of(a)->view();
  clock.advance(Millis{16});
  EXPECT_GT(view->y(), 0) << "rises from 2 % of the height below";
  // With a navigator 700 pixels high the bound is 14, plus one pixel of slack.
  EXPECT_LE(view->y(), int(0.02 * panelNav->height()) + 1);
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
  ASSERT_NE(effect, nullptr);
  EXPECT_GT(effect->opacity(), 0.0);
  EXPECT_LT(effect->opacity(), 1.0);
  clock.advance(Millis{220});
  EXPECT_EQ(view->y(), 0);
  EXPECT_EQ(view->graphicsEffect(), nullptr) << "no effect once at rest";

  QPointer<QWidget> gone = view;
  QTest::mouseClick(pageOf(a)->backRow(), Qt::LeftButton);
  // 100 ms falls inside the 160 ms exit and the next 80 ms make 180, past its end. The QPointer
  // turns null when the view is destroyed.
  clock.advance(Millis{100});
  EXPECT_TRUE(gone);
  clock.advance(Millis{80});
  clock.flush();
  EXPECT_FALSE(gone) << "the exit takes 160 ms";
}

TEST_F(PanelTest, UnderReducedMotionPagesComeAndGoAtOnce) {
  // Set before opening; the checks that follow read the page at rest without advancing the clock.
  overrideMedia(&window, MediaOverride{.reducedMotion = true});
  QWidget* a = open(menu, "a");
  auto* route = dynamic_cast<KavroPanelRoute*>(Route::of(a));
  ASSERT_NE(route, nullptr);
  EXPECT_FALSE(route->animates());
  EXPECT_EQ(route->view()->y(), 0);
  EXPECT_EQ(route->view()->graphicsEffect(), nullptr);
  QPointer<QWidget> view = route->view();
  QTest::mouseClick(pageOf(a)->backRow(), Qt::LeftButton);
  clock.flush();
  EXPECT_FALSE(view);
}

TEST_F(PanelTest, WithoutAMountedNavigatorTheSheetOpensOverEverything) {
  // With no navigator, present returns an empty optional instead of a result, and the same open
  // call from the menu ends up on the root navigator.
  host->setNavigator(nullptr);
  EXPECT_FALSE(host->present<std::string>(menu, [] { return new QWidget; }).has_value());
  open(menu, "a");
  settle();
  EXPECT_EQ(panelStack(), (std::vector<QString>{"menu"}));
  auto* sheet = dynamic_cast<KavroSheetRoute*>(root->top());
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->options().size, SheetSize::hug);
}

TEST_F(PanelTest, OutsideTheHostASheetIsABottomSheet) {
  // The cart sits beside the host in the row, not below it, so the host is not among its
  // ancestors.
  open(cart, "a");
  settle();
  EXPECT_NE(dynamic_cast<KavroSheetRoute*>(root->top()), nullptr);
  EXPECT_EQ(panelStack(), (std::vector<QString>{"menu"}));
}

}  // namespace
}  // namespace kavro
