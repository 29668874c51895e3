/*
 * Exercises the card that slides in from the top over a page: where it rests, what dismisses it
 * and which result its caller receives. The fixture puts a navigator with a home page in a 400 by
 * 800 window and drives time with a fake clock. Each test opens a card, advances the clock, sends
 * presses or keys, and reads the collected Outcome, where "notYet" is the fallback result.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <deque>
#include <string>

#include "design_system/overlay_support.h"
#include "design_system/sheet.h"
#include "design_system/top_card.h"
#include "toolkit/fake_clock.h"
#include "toolkit/media.h"
#include "toolkit/navigator.h"

namespace kavro {
namespace {

using test::collect;
using test::Outcome;

// A page below that counts the presses it receives.
class Below : public QWidget {
 public:
  int presses = 0;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    ++presses;
    e->accept();
  }
};

class Card : public QWidget {
 public:
  // The height of 200 carries through to the resting card; the width of 300 does not, as the card
  // fills the space between its side margins.
  QSize sizeHint() const override { return {300, 200}; }
};

class TopCardTest : public ::testing::Test {
 protected:
  TopCardTest() {
    window.resize(400, 800);
    nav = new Navigator(&window);
    nav->setGeometry(window.rect());
    below = new Below;
    nav->pushRoute(std::make_unique<PageRoute>([this] { return below; }, Route::Settings{"home"}));
    window.show();
    QApplication::setActiveWindow(&window);
    settle();
  }
  ~TopCardTest() override {
    clearMediaOverride(&window);
    delete nav;
    clock.flush();
  }
  void settle() { clock.advance(Millis{1000}); }
  Outcome& open() {
    Outcome& out = outcomes.emplace_back();
    launch(collect(showKavroTopCard<std::string>(
                       below, [this] { return card = new Card; }, QMarginsF(16, 60, 16, 0), std::string("notYet")),
                   &out));
    // Relies on launch having pushed the card's route before it returns, so that the route is
    // already on top. No time has passed yet, so a test can still see the starting position.
    page = dynamic_cast<KavroTopCardRoute*>(nav->top())->cardPage();
    return out;
  }
  void pressWindowAt(QPoint at) { test::tapAt(&window, at); }

  // Declared first and so destroyed last, after the window and its widgets.
  ScopedFakeClock clock;
  // A deque, because emplace_back leaves references to its elements valid: open() hands one out,
  // and tests add a second outcome while the first is in use.
  std::deque<Outcome> outcomes;
  QWidget window;
  Navigator* nav;
  Below* below;
  Card* card = nullptr;
  KavroTopCardPage* page = nullptr;
};

TEST_F(TopCardTest, DropsInFromAboveAndRestsInsideThePaddingAtMost600Wide) {
  open();
  EXPECT_LT(page->geometry().bottom(), 60) << "starts above its place";
  settle();
  EXPECT_DOUBLE_EQ(page->progress(), 1.0);
  EXPECT_EQ(page->geometry(), QRect(16, 60, 400 - 32, 200));
  EXPECT_TRUE(below->isVisible()) << "no barrier, nothing hidden";
}

TEST_F(TopCardTest, APressOutsideDismissesWithTheFallbackAndStillReachesTheScreenBelow) {
  Outcome& out = open();
  settle();
  QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 10));
  settle();
  EXPECT_FALSE(out.done) << "a press on the card itself";
  // The card covers y 60 to 259, so this point is on the page below.
  pressWindowAt(QPoint(200, 600));
  EXPECT_EQ(below->presses, 1);
  EXPECT_TRUE(page->isDismissing());
  settle();
  ASSERT_TRUE(out.done);
  EXPECT_EQ(out.value, "notYet");
  EXPECT_EQ(nav->routes().size(), 1);
}

TEST_F(TopCardTest, TheFirstResultWinsAndTheContentMayCloseWithItsOwn) {
  Outcome& out = open();
  settle();
  KavroSheet::close(card, std::string("newSale"));
  // A short step rather than settle(), so the press can arrive while the card is still leaving.
  clock.advance(Millis{50});
  pressWindowAt(QPoint(200, 600));
  settle();
  EXPECT_EQ(out.value, "newSale");
}

TEST_F(TopCardTest, TheBackKeyDismissesWithTheFallback) {
  Outcome& out = open();
  settle();
  QTest::keyClick(&window, Qt::Key_Escape);
  settle();
  EXPECT_EQ(out.value, "notYet");
}

TEST_F(TopCardTest, PressesDoNotDismissWhileASheetOpenedFromTheCardLiesAbove) {
  Outcome& out = open();
  settle();
  Outcome& sheet = outcomes.emplace_back();
  launch(collect(showKavroSheet<std::string>(card, [] { return new Card; }), &sheet));
  settle();
  pressWindowAt(QPoint(200, 20));
  settle();
  EXPECT_FALSE(out.done);
  EXPECT_TRUE(sheet.done) << "the scrim tap closed the sheet";
  pressWindowAt(QPoint(200, 600));
  settle();
  EXPECT_EQ(out.value, "notYet");
}

TEST_F(TopCardTest, CoveredWhileLeavingItIsTakenOutWhereItIs) {
  Outcome& out = open();
  settle();
  pressWindowAt(QPoint(200, 600));
  // No time passes after the press, so the sheet covers a card that is still on its way out.
  launch(collect(showKavroSheet<std::string>(below, [] { return new Card; }), &outcomes.emplace_back()));
  settle();
  EXPECT_EQ(out.value, "notYet");
  // Home and the sheet remain; the card's route has gone from between them.
  ASSERT_EQ(nav->routes().size(), 2);
  EXPECT_EQ(nav->routes().last()->name(), "sheet");
}

TEST_F(TopCardTest, UnderReducedMotionItComesAndGoesWithoutSliding) {
  overrideMedia(&window, MediaOverride{.reducedMotion = true});
  Outcome& out = open();
  clock.flush();
  EXPECT_DOUBLE_EQ(page->progress(), 1.0);
  EXPECT_EQ(page->geometry().top(), 60);
  pressWindowAt(QPoint(200, 600));
  clock.flush();
  EXPECT_TRUE(out.done);
  EXPECT_EQ(out.value, "notYet");
}

}  // namespace
}  // namespace kavro
