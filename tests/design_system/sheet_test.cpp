/*
 * Drives bottom sheets through their whole life on a fake clock: entrance, resting geometry,
 * keyboard, dragging, every way to dismiss, and the scrim handed from one sheet to the next. Most
 * cases open a sheet through the fixture, let its springs settle, act on the page or the navigator
 * and read back offsets, routes and the awaited result. A dismissal has two stages, which the
 * timings below rely on: the card leaves for 280 ms while the route stays, then the route is
 * popped and its exit takes 220 ms. Results reach the waiter through queued work, so several tests
 * flush the clock before reading them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include <deque>
#include <string>

#include "design_system/overlay_support.h"
#include "design_system/scrim.h"
#include "design_system/sheet.h"
#include "design_system/sheet_route.h"
#include "toolkit/curves.h"
#include "toolkit/fake_clock.h"
#include "toolkit/media.h"
#include "toolkit/navigator.h"

namespace kavro {
namespace {

using test::collect;
using test::Outcome;

// Sheet content: a fixed natural height and a widget deep inside it to close from.
class Content : public QWidget {
 public:
  explicit Content(int naturalHeight = 200) : naturalHeight_(naturalHeight) {
    setObjectName("content");
    auto* column = new QVBoxLayout(this);
    auto* inner = new QWidget(this);
    deep = new QWidget(inner);
    deep->setObjectName("deep");
    column->addWidget(inner);
  }
  // Replaces the hint the layout would give, so a hugging card can be computed from a known number
  // whatever the inner widgets ask for.
  QSize sizeHint() const override { return {300, naturalHeight_}; }
  // Lies two levels down, so closing from it shows that the enclosing sheet is found by walking up
  // the parents.
  QWidget* deep;

 private:
  int naturalHeight_;
};

// Holds a window of 400 × 1000 with a navigator and a home page that has finished its entrance.
// Tests therefore count routes from 1, and their timings start from rest.
class SheetTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 400;
  static constexpr int kHeight = 1000;

  SheetTest() {
    window.resize(kWidth, kHeight);
    nav = new Navigator(&window);
    nav->setGeometry(window.rect());
    home = new QWidget;
    home->setObjectName("home");
    nav->pushRoute(std::make_unique<PageRoute>([this] { return home; }, Route::Settings{"home"}));
    window.show();
    clock.advance(Millis{500});
  }
  ~SheetTest() override {
    // The override is tied to the window and has to go while the window still exists.
    clearMediaOverride(&window);
    // Whoever still waits hears that the sheet ended without a result.
    delete nav;
    // Deleting the navigator answers the remaining waiters, and this runs what they queued while
    // the outcomes they write to are still alive.
    clock.flush();
  }
  // Kept by the fixture: a waiter may still be answered while the fixture goes.
  Outcome& outcome() { return outcomes.emplace_back(); }

  // Opens a sheet from the home page and returns its page.
  KavroSheetPage* open(Outcome* out, SheetOptions options = {}, int naturalHeight = 200) {
    // The builder captures locals by reference, so it has to run before this method returns. It
    // does so during the call, which is why content can be taken from made right below.
    Content* made = nullptr;
    launch(collect(showKavroSheet<std::string>(
                       home, [&] { return made = new Content(naturalHeight); }, options),
                   out));
    auto* route = dynamic_cast<KavroSheetRoute*>(nav->top());
    EXPECT_NE(route, nullptr);
    // Points at the content of the latest sheet opened through this method. A test that opens a
    // second one and still needs the first must keep its own pointer.
    content = made;
    return route ? route->sheetPage() : nullptr;
  }
  // Far longer than a full dismissal, 280 + 220 = 500 ms, and long enough for the springs to come
  // to rest.
  void settle() { clock.advance(Millis{1500}); }
  void setKeyboard(qreal inset) { overrideMedia(&window, MediaOverride{.keyboardInset = inset}); }

  // Declared first, so it is in place before any widget starts an animation and is destroyed after
  // all of them.
  ScopedFakeClock clock;
  // A deque, because adding at the end leaves references to earlier elements valid. Tests hold two
  // outcomes at once while waiters keep their addresses.
  std::deque<Outcome> outcomes;
  QWidget window;
  Navigator* nav;
  QWidget* home;
  Content* content = nullptr;
};

TEST_F(SheetTest, SpringsUpOverARisingScrimAndRests) {
  Outcome& out = outcome();
  KavroSheetPage* page = open(&out);
  ASSERT_NE(page, nullptr);
  // Slide runs from 1, the card fully below the window, to 0, the card at rest.
  EXPECT_DOUBLE_EQ(page->slide(), 1.0) << "the card starts below the screen";
  EXPECT_GE(page->card()->y(), kHeight);
  EXPECT_TRUE(dynamic_cast<KavroSheetRoute*>(nav->top())->scrimClaim().isOwner());
  EXPECT_EQ(ScrimClaim::ownerCount(), 1);

  clock.advance(Millis{110});
  EXPECT_GT(page->scrimVisible(), 0.3);
  EXPECT_LT(page->scrimVisible(), 1.0);
  EXPECT_LT(page->slide(), 1.0);

  settle();
  EXPECT_NEAR(page->slide(), 0.0, 1e-3);
  EXPECT_DOUBLE_EQ(page->scrimVisible(), 1.0);
  // The default size takes 0.88 of the height: 880 of 1000, which leaves the top at 120. Later
  // tests rely on this strip above the card.
  EXPECT_EQ(page->card()->geometry(), QRect(0, kHeight - 880, kWidth, 880));
  EXPECT_TRUE(home->isVisible()) << "the page below stays on screen";
  EXPECT_FALSE(out.done);
}

// One size and keyboard combination with the card it must give. The window is 1000 high in each
// row, so the height left is 1000 minus the keyboard.
struct GeometryRow {
  const char* name;
  SheetSize size;
  qreal keyboard;
  int windowWidth;
  int natural;  // the content's own height
  int cardHeight;
  int cardWidth;
};

class SheetGeometry : public ::testing::TestWithParam<GeometryRow> {};

// Builds its own window instead of using the fixture, since the width varies by row. The keyboard
// is raised before the sheet opens, so the card is laid out for the reduced height from the start.
TEST_P(SheetGeometry, CardSitsOnTheKeyboardWithinItsShareOfTheHeightLeft) {
  const GeometryRow& row = GetParam();
  ScopedFakeClock clock;
  QWidget window;
  window.resize(row.windowWidth, 1000);
  auto* nav = new Navigator(&window);
  nav->setGeometry(window.rect());
  auto* home = new QWidget;
  nav->pushRoute(std::make_unique<PageRoute>([home] { return home; }, Route::Settings{"home"}));
  window.show();
  overrideMedia(&window, MediaOverride{.keyboardInset = row.keyboard});
  launch(showKavroSheet<int>(
      home, [&] { return new Content(row.natural); }, SheetOptions{.size = row.size}));
  clock.advance(Millis{1500});
  KavroSheetPage* page = dynamic_cast<KavroSheetRoute*>(nav->top())->sheetPage();
  EXPECT_DOUBLE_EQ(page->maxCardHeight(), (1000 - row.keyboard) * heightFactor(row.size));
  // The same in all rows: the way down is the window's height plus 80, whatever the card's size or
  // the keyboard.
  EXPECT_DOUBLE_EQ(page->travel(), 1080);
  const QRect card = page->card()->geometry();
  EXPECT_EQ(card.height(), row.cardHeight);
  EXPECT_EQ(card.width(), row.cardWidth);
  // QRect::bottom() is the last row inside the rectangle, hence the + 1. With a keyboard of 300
  // the card ends at 700.
  EXPECT_EQ(card.bottom() + 1, 1000 - int(row.keyboard)) << "resting on the keyboard";
  // Both centres go through the same integer rounding. The 600 wide card in a 1200 window starts
  // at 300, and both sides give 599.
  EXPECT_EQ(card.center().x(), QRect(0, 0, row.windowWidth, 1000).center().x()) << "centred";
  clearMediaOverride(&window);
  delete nav;
  clock.flush();
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SheetGeometry,
    ::testing::Values(
        // 0.88 × 1000
        GeometryRow{"auto_no_keyboard", SheetSize::auto_, 0, 400, 200, 880, 400},
        // 0.94 × 700 = 658
        GeometryRow{"large_over_keyboard", SheetSize::large, 300, 400, 200, 658, 400},
        // strip 25 + content 200 + border 1
        GeometryRow{"hug_takes_its_content", SheetSize::hug, 0, 400, 200, 226, 400},
        // 0.92 × 500 = 460
        GeometryRow{"hug_capped_by_the_height_left", SheetSize::hug, 500, 400, 900, 460, 400},
        GeometryRow{"wide_window_caps_the_width", SheetSize::auto_, 0, 1200, 200, 880, 600}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetTest, HuggingCardFollowsItsContentAsItGrowsAndDoesNotShrinkWhileOpen) {
  QWidget* body = nullptr;
  // The route is made by hand so that the test can reach the body's layout and change it while the
  // sheet is open.
  auto route = std::make_unique<KavroSheetRoute>(
      [&] {
        body = new QWidget;
        auto* column = new QVBoxLayout(body);
        auto* line = new QWidget;
        line->setFixedHeight(100);
        column->addWidget(line);
        return body;
      },
      SheetOptions{.size = SheetSize::hug});
  KavroSheetRoute* sheet = route.get();
  nav->pushRoute(std::move(route));
  settle();
  const int before = sheet->sheetPage()->card()->height();
  EXPECT_LT(before, 200);
  auto* more = new QWidget;
  more->setFixedHeight(300);
  body->layout()->addWidget(more);
  // The new line is shown, then the layout asks again, each through a posted event.
  for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
  settle();
  // The second line adds its 300 and one gap of the layout; margins and the card's strip are
  // already part of the first height.
  const int grown = before + 300 + body->layout()->spacing();
  EXPECT_EQ(sheet->sheetPage()->card()->height(), grown);
  EXPECT_EQ(sheet->sheetPage()->card()->geometry().bottom() + 1, kHeight);
  // The person is at it; its content narrows again (search results going): the card keeps its top
  // where a finger may be aiming, rather than dropping it away from under it.
  QTest::mouseClick(sheet->sheetPage()->card(), Qt::LeftButton, {}, QPoint(20, 20));
  // A hidden widget drops out of the layout's hint, so the natural height falls back to the first
  // value. The card must keep the grown one all the same.
  more->hide();
  for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
  settle();
  EXPECT_EQ(sheet->sheetPage()->card()->height(), grown);
}

TEST_F(SheetTest, KeyboardRaisedByARouteAboveDoesNotMoveTheSheet) {
  Outcome& out = outcome();
  KavroSheetPage* page = open(&out);
  settle();
  setKeyboard(300);
  // No time passes between raising the keyboard and this check, so the sheet has to follow the
  // inset directly and not through an animation of its own.
  EXPECT_EQ(page->keyboardInset(), 300);
  EXPECT_EQ(page->card()->geometry().bottom() + 1, kHeight - 300);

  // With another route on top the keyboard belongs to that route. The sheet keeps the last inset
  // it had as the top route, here 300, through both changes that follow.
  nav->pushRoute(std::make_unique<PageRoute>([] { return new QWidget; }, Route::Settings{"above"}));
  settle();
  setKeyboard(100);
  EXPECT_EQ(page->keyboardInset(), 300) << "frozen while covered";
  EXPECT_EQ(page->card()->geometry().bottom() + 1, kHeight - 300);
  setKeyboard(0);
  EXPECT_EQ(page->keyboardInset(), 300);

  // Checked right after the pop, without waiting for the upper page's exit: the sheet must take up
  // the present inset, 0, as soon as it is the top route.
  nav->pop();
  EXPECT_EQ(page->keyboardInset(), 0) << "top-most again, it follows the keyboard";
  EXPECT_EQ(page->card()->geometry().bottom() + 1, kHeight);
}

struct DragRow {
  const char* name;
  double overThreshold;  // pixels beyond 28 % of the maximum card height (negative: short of it)
  qreal velocity;
  bool dismisses;
};

// The fixture already derives from testing::Test, so the parameter comes in through the interface
// alone; TestWithParam would bring in a second Test base.
class SheetDrag : public SheetTest, public ::testing::WithParamInterface<DragRow> {};

// The maximum height is 880, so the threshold is 0.28 × 880 = 246.4 and the card goes from 120 to
// 366. The rows at 246.4 and 246.41 draw at the same pixel and still end differently, so the
// decision has to use the unrounded drag.
TEST_P(SheetDrag, ReleaseDismissesOnlyBeyondTheThreshold) {
  const DragRow& row = GetParam();
  Outcome& out = outcome();
  KavroSheetPage* page = open(&out);
  settle();
  const int rest = page->card()->y();
  const double threshold = KavroSheetPage::kDismissThreshold * page->maxCardHeight();
  page->handleDragUpdate(threshold + row.overThreshold);
  EXPECT_EQ(page->card()->y(), rest + int(std::lround(threshold + row.overThreshold)));
  page->handleDragEnd(row.velocity);
  EXPECT_EQ(page->isDismissing(), row.dismisses);
  settle();
  if (row.dismisses) {
    EXPECT_TRUE(out.done);
    // Dragging a sheet away answers the waiter, but without a value.
    EXPECT_EQ(out.value, std::nullopt);
    EXPECT_EQ(nav->routes().size(), 1);
  } else {
    EXPECT_FALSE(out.done);
    EXPECT_NEAR(page->drag(), 0.0, 0.5);
    EXPECT_EQ(page->card()->y(), rest);
  }
}

// The limit itself is still short of dismissal. Velocity takes no part in the choice: 2500
// downwards at 146.4 springs back, and 800 upwards at 286.4 still dismisses.
INSTANTIATE_TEST_SUITE_P(Threshold, SheetDrag,
                         ::testing::Values(DragRow{"exactly_at_28_percent_springs_back", 0, 0, false},
                                           DragRow{"just_past_28_percent_dismisses", 0.01, 0, true},
                                           DragRow{"short_fling_downwards_springs_back", -100, 2500, false},
                                           DragRow{"past_with_an_upward_fling_still_dismisses", 40, -800,
                                                   true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetTest, UpwardDragNeverLiftsTheCardAboveItsRest) {
  Outcome& out = outcome();
  KavroSheetPage* page = open(&out);
  settle();
  const int rest = page->card()->y();
  page->handleDragUpdate(-120);
  EXPECT_EQ(page->drag(), 0);
  EXPECT_EQ(page->card()->y(), rest);
  // Adds up to -30, which has to be clamped to 0 again.
  page->handleDragUpdate(60);
  page->handleDragUpdate(-90);
  EXPECT_EQ(page->drag(), 0);
  page->handleDragEnd(-3000);  // an upward fling springs back without lifting the card
  // Looks at each frame for 960 ms, because a spring that swings above the rest position would be
  // back in place by the time it settles.
  for (int i = 0; i < 60; ++i) {
    clock.advance(Millis{16});
    ASSERT_GE(page->card()->y(), rest);
  }
}

// A real gesture on the grabber: press, moves 16 ms apart, release.
void dragGrabber(QWidget* grabber, ScopedFakeClock& clock, const std::vector<int>& ys) {
  // The finger's screen position: the grabber moves under it as the card follows.
  const QPointF origin = grabber->mapToGlobal(QPointF(grabber->width() / 2.0, grabber->height() / 2.0));
  // The local position is worked out anew for each event, since the grabber has moved since the
  // last one. A fixed local point would hide part of the finger's travel.
  auto send = [&](QEvent::Type type, int dy, Qt::MouseButtons buttons) {
    const QPointF global = origin + QPointF(0, dy);
    // Qt reports no causing button for a move; the held button appears in the button state only.
    // On release it is the other way round.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, grabber->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(grabber, &e);
  };
  send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
  for (int y : ys) {
    // Time passes before each move, so a step of 38 px stands for about 2400 px per second.
    clock.advance(Millis{16});
    send(QEvent::MouseMove, y, Qt::LeftButton);
  }
  send(QEvent::MouseButtonRelease, ys.empty() ? 0 : ys.back(), Qt::NoButton);
}

TEST_F(SheetTest, GrabberFlingBelowTheThresholdOvershootsDownThenReturns) {
  Outcome& out = outcome();
  KavroSheetPage* page = open(&out);
  settle();
  const int rest = page->card()->y();
  // Past the slop, then 100 px more in fast steps: a downward fling well short of the threshold.
  dragGrabber(page->grabber(), clock, {20, 50, 80, 118});
  // The first 18 px are used up as slop, so a finger travel of 118 gives a drag of 100.
  EXPECT_NEAR(page->drag(), 100, 1);
  EXPECT_FALSE(page->isDismissing());
  // Soon enough to catch the spring on its way down; after settling the overshoot could no longer
  // be seen.
  clock.advance(Millis{48});
  EXPECT_GT(page->drag(), 100) << "the release velocity carries the card further down first";
  settle();
  EXPECT_EQ(page->card()->y(), rest);
  EXPECT_FALSE(out.done);
}

TEST_F(SheetTest, GrabberDragPastTheThresholdDismissesFromWhereTheFingerLetGo) {
  Outcome& out = outcome();
  KavroSheetPage* page = open(&out);
  settle();
  // 280 less the slop of 18 is 262, which lies past the threshold of 246.4.
  dragGrabber(page->grabber(), clock, {40, 120, 200, 280});
  ASSERT_TRUE(page->isDismissing());
  EXPECT_NEAR(page->drag(), 262, 1) << "the drag offset stays while the card leaves";
  clock.advance(Millis{270});
  EXPECT_FALSE(out.done) << "the route is popped 280 ms after the dismissal";
  // The slide is added to the kept drag, so the card is almost out of the window shortly before
  // the pop.
  EXPECT_GT(page->card()->y(), kHeight - 100);
  clock.advance(Millis{20});
  clock.flush();
  EXPECT_TRUE(out.done);
  EXPECT_EQ(out.value, std::nullopt);
}

TEST_F(SheetTest, CloseFromInsideReturnsTheResultAfterTheExit) {
  Outcome& out = outcome();
  // A QPointer, because the page is destroyed with its route and the test has to see that happen.
  QPointer<KavroSheetPage> page = open(&out);
  settle();
  KavroSheet::close(content->deep, std::string("paid"));
  ASSERT_TRUE(page->isDismissing());
  // Released this early so that a sheet opened during the exit can become the owner and take over
  // the opacity.
  EXPECT_EQ(ScrimClaim::ownerCount(), 0) << "the claim is released as the dismissal starts";
  // Stops one millisecond before the pop, so the pair of steps pins the delay to exactly 280 ms.
  clock.advance(Millis{279});
  EXPECT_FALSE(out.done);
  EXPECT_DOUBLE_EQ(page->scrimVisible(), 1.0) << "the scrim holds until the pop";
  clock.advance(Millis{1});
  clock.flush();
  ASSERT_TRUE(out.done);
  EXPECT_EQ(out.value, "paid");
  // Half of the 220 ms exit, so the fade is clearly under way but not over.
  clock.advance(Millis{110});
  ASSERT_TRUE(page);
  EXPECT_GT(page->scrimVisible(), 0.1);
  EXPECT_LT(page->scrimVisible(), 0.9) << "the scrim fades over the route's exit";
  // 250 ms after the pop, past the end of the exit.
  clock.advance(Millis{140});
  clock.flush();
  EXPECT_FALSE(page) << "gone when the route's 220 ms exit ends";
}

// Every way to dismiss, then a second request: the first one's result wins.
struct SecondRow {
  const char* name;
  std::function<void(KavroSheetPage*, QWidget* deep, Navigator*)> first;
  std::optional<std::string> expected;
};

class SheetDismissals : public SheetTest, public ::testing::WithParamInterface<SecondRow> {};

TEST_P(SheetDismissals, FirstRequestWinsAndLaterOnesAreIgnored) {
  Outcome& out = outcome();
  KavroSheetPage* page = open(&out);
  settle();
  GetParam().first(page, content->deep, nav);
  ASSERT_TRUE(page->isDismissing());
  // From here on every other way to dismiss is tried while the card is leaving. None may replace
  // the result, start the exit again or pop a further route.
  KavroSheet::close(content->deep, std::string("second"));
  page->handleScrimTap();
  // Returns true although the value is dropped: the request counts as handled, so it goes no
  // further than the sheet.
  EXPECT_TRUE(nav->maybePop(std::string("third")));
  page->handleDragUpdate(50);
  page->handleDragEnd(5000);
  settle();
  ASSERT_TRUE(out.done);
  EXPECT_EQ(out.value, GetParam().expected);
  // One route left means a single pop took place and the home page was not touched.
  EXPECT_EQ(nav->routes().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Paths, SheetDismissals,
                         ::testing::Values(SecondRow{"close_from_inside",
                                                     [](KavroSheetPage*, QWidget* deep, Navigator*) {
                                                       KavroSheet::close(deep, std::string("first"));
                                                     },
                                                     "first"},
                                           SecondRow{"scrim_tap",
                                                     [](KavroSheetPage* page, QWidget*, Navigator*) {
                                                       // At 20 px from the top the click is above the card,
                                                       // which starts at 120, and so lands on the page's
                                                       // scrim area.
                                                       QTest::mouseClick(page, Qt::LeftButton, {},
                                                                         QPoint(page->width() / 2, 20));
                                                     },
                                                     std::nullopt},
                                           SecondRow{"back_key",
                                                     [](KavroSheetPage*, QWidget* deep, Navigator*) {
                                                       QTest::keyClick(deep->window(), Qt::Key_Escape);
                                                     },
                                                     std::nullopt},
                                           SecondRow{"polite_pop_with_a_result",
                                                     [](KavroSheetPage*, QWidget*, Navigator* nav) {
                                                       // Unlike a plain pop this asks the route first, so
                                                       // the sheet can run its own dismissal and still
                                                       // deliver the value.
                                                       nav->maybePop(std::string("asked"));
                                                     },
                                                     "asked"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetTest, TapOnTheCardDoesNotDismiss) {
  Outcome& out = outcome();
  KavroSheetPage* page = open(&out);
  settle();
  QTest::mouseClick(page->card(), Qt::LeftButton, {}, QPoint(20, page->card()->height() / 2));
  // Press and release without movement stay within the slop, so neither a drag nor a scrim tap may
  // come of it.
  QTest::mouseClick(page->grabber(), Qt::LeftButton);
  EXPECT_FALSE(page->isDismissing());
}

TEST_F(SheetTest, DirectPopSlidesTheCardAwayAndReleasesTheClaim) {
  Outcome& out = outcome();
  QPointer<KavroSheetPage> page = open(&out);
  settle();
  // Skips the 280 ms stage: the route goes at once, so the sheet has to mark itself dismissing,
  // release its claim and slide the card during the 220 ms exit.
  EXPECT_TRUE(nav->pop(std::string("outside")));
  EXPECT_TRUE(page->isDismissing());
  EXPECT_EQ(ScrimClaim::ownerCount(), 0);
  clock.flush();
  EXPECT_EQ(out.value, "outside");
  clock.advance(Millis{100});
  ASSERT_TRUE(page);
  EXPECT_GT(page->slide(), 0.05) << "the card slides away during the route's exit";
  clock.advance(Millis{200});
  EXPECT_FALSE(page);
}

// Home and second are plain pages with no sheet or panel around them, so close falls back to the
// navigator. With home as the only route it must do nothing; with a second route it pops that one
// with the value.
TEST_F(SheetTest, CloseOutsideAnySurfacePopsTheNearestNavigatorWhenItCan) {
  KavroSheet::close(home, std::string("nothing"));
  EXPECT_EQ(nav->routes().size(), 1) << "a navigator that cannot pop is left alone";

  QWidget* second = nullptr;
  Outcome& out = outcome();
  auto route = std::make_unique<PageRoute>([&] { return second = new QWidget; }, Route::Settings{"second"});
  launch(collect(nav->push<std::string>(std::move(route)), &out));
  settle();
  KavroSheet::close(second, std::string("back"));
  clock.flush();
  EXPECT_EQ(out.value, "back");
}

TEST_F(SheetTest, CoveredSheetDismissedIsRemovedWithItsResult) {
  Outcome& lower = outcome();
  Outcome& upper = outcome();
  KavroSheetPage* a = open(&lower);
  settle();
  KavroSheetPage* b = nullptr;
  // Opened directly and not through the fixture, so content still belongs to the lower sheet and
  // serves as the starting point here.
  launch(collect(showKavroSheet<std::string>(content->deep, [] { return new Content; }), &upper));
  b = dynamic_cast<KavroSheetRoute*>(nav->top())->sheetPage();
  settle();
  EXPECT_FALSE(dynamic_cast<KavroSheetRoute*>(nav->top())->scrimClaim().isOwner())
      << "a sheet over a sheet draws no second scrim";
  EXPECT_DOUBLE_EQ(b->scrim()->paintedAlpha(), 0.0);
  EXPECT_DOUBLE_EQ(a->scrim()->paintedAlpha(), StackScrim::kMaxAlpha);

  // The lower sheet is not on top, so its route has to be taken out from the middle. The upper one
  // keeps waiting and stays the top route above home.
  a->dismissWith(std::string("from below"));
  settle();
  ASSERT_TRUE(lower.done);
  EXPECT_EQ(lower.value, "from below");
  EXPECT_FALSE(upper.done);
  EXPECT_EQ(nav->routes().size(), 2);
  EXPECT_EQ(nav->top(), Route::of(b));
}

TEST_F(SheetTest, ClosingOneSheetAndOpeningAnotherKeepsTheScreenDimmed) {
  Outcome& first = outcome();
  Outcome& second = outcome();
  QPointer<KavroSheetPage> a = open(&first);
  settle();
  KavroSheet::close(content->deep);
  // Inside the 280 ms stage: A has released its claim but is still on the navigator with a full
  // scrim, so B inherits 1.0.
  clock.advance(Millis{150});
  KavroSheetPage* b = open(&second);
  ASSERT_NE(b, a);
  const ScrimClaim& claimB = dynamic_cast<KavroSheetRoute*>(nav->top())->scrimClaim();
  EXPECT_TRUE(claimB.isOwner());
  EXPECT_DOUBLE_EQ(claimB.startOpacity(), 1.0) << "A's scrim was still full";
  EXPECT_DOUBLE_EQ(a->scrim()->paintedAlpha(), 0.0) << "the old scrim goes at once";
  // Through A's pop and exit and B's entrance, the one painted scrim never lets go.
  for (int i = 0; i < 40; ++i) {
    double painted = b->scrim()->paintedAlpha();
    // A is destroyed when its exit ends, about 350 ms into these 640, and from then on B alone is
    // measured.
    if (a) painted = std::max(painted, a->scrim()->paintedAlpha());
    ASSERT_DOUBLE_EQ(painted, StackScrim::kMaxAlpha) << "frame " << i;
    clock.advance(Millis{16});
  }
  clock.flush();
  EXPECT_TRUE(first.done);
}

TEST_F(SheetTest, SheetOpenedDuringAnotherScrimFadeStartsAtThatOpacity) {
  Outcome& first = outcome();
  Outcome& second = outcome();
  KavroSheetPage* a = open(&first);
  settle();
  KavroSheet::close(content->deep);
  // 96 ms into the 220 ms exit, so A's scrim is partly faded and B inherits a value between the
  // ends.
  clock.advance(Millis{280 + 96});
  const double fading = a->scrimVisible();
  ASSERT_GT(fading, 0.05);
  ASSERT_LT(fading, 0.95);
  KavroSheetPage* b = open(&second);
  EXPECT_NEAR(dynamic_cast<KavroSheetRoute*>(nav->top())->scrimClaim().startOpacity(), fading, 1e-9);
  EXPECT_DOUBLE_EQ(a->scrim()->paintedAlpha(), 0.0);
  // Its fade control starts at the inherited value, shown through the ease-out curve: never lighter.
  const double start = b->scrimVisible();
  EXPECT_NEAR(start, curves::easeOut()(fading), 1e-9);
  // An ease-out curve lies on or above its input between 0 and 1, so the handover can make the
  // screen darker but not lighter.
  EXPECT_GE(start, fading);
  clock.advance(Millis{16});
  EXPECT_GT(b->scrimVisible(), start) << "and rises from there";
}

TEST_F(SheetTest, UnderReducedMotionTheCardAndTheScrimJump) {
  overrideMedia(&window, MediaOverride{.reducedMotion = true});
  Outcome& out = outcome();
  QPointer<KavroSheetPage> page = open(&out);
  // Read without advancing the clock: under reduced motion the card is at rest as soon as the
  // sheet opens.
  EXPECT_DOUBLE_EQ(page->slide(), 0.0);
  EXPECT_DOUBLE_EQ(page->scrimVisible(), 1.0);
  EXPECT_EQ(page->card()->geometry().bottom() + 1, kHeight);
  KavroSheet::close(content->deep, std::string("done"));
  EXPECT_DOUBLE_EQ(page->slide(), 1.0);
  // The wait before the pop is kept, so callers get the result at the same moment as with motion.
  // The route's exit takes no time, so the page is gone without the further 220 ms.
  clock.advance(Millis{280});
  clock.flush();
  EXPECT_EQ(out.value, "done") << "the pop keeps its timing";
  EXPECT_FALSE(page) << "and the route goes at once";
}

TEST_F(SheetTest, NoNavigatorAboveIsAnError) {
  QWidget lone;
  // The widget has no parent at all, so the search for a navigator ends at the top and throws
  // within the call itself.
  EXPECT_THROW(placeKavroSheet(&lone, [] { return new QWidget; }, {}), std::logic_error);
}

}  // namespace
}  // namespace kavro
