// The signed-in shell left alone: it paints nothing, unless a page shows a loop of its own, and then
// only that loop's pixels at that loop's own rate.
#include "harness/paint_log.h"
#include <gtest/gtest.h>

#include <QApplication>

#include <map>

#include "design_system/vector_animation_view.h"
#include "e2e/shift_rig.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;

using test::PaintLog;

class ShellAtRest : public test::ShiftRig {
 protected:
  // The time passes as it does for an application nobody touches: timers, frames, paints.
  quint64 framesOver(Millis span) {
    const quint64 before = clock.frameCount();
    for (int i = 0; i < int(span / Clock::kFrameInterval); ++i) {
      settle(1);
      QCoreApplication::processEvents();
    }
    return clock.frameCount() - before;
  }
  void openTab(const QString& label) {
    ASSERT_TRUE(tapLabelled(shown("kavro.rail"), label, 60)) << "no tab " << label.toStdString();
  }
  // The teller signed in with the till open, on the selling screen with an empty cart: its animation
  // loops there.
  void onTheEmptyCart() {
    ASSERT_NO_FATAL_FAILURE(activateWithDemoCode());
    ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("1111")));
    ASSERT_NO_FATAL_FAILURE(openTill(QStringLiteral("150"), QStringLiteral("Bank run this morning")));
    cart = shown<VectorAnimationView>("vectorAnimation");
    ASSERT_NE(cart, nullptr) << "no empty cart's animation";
  }
  // Over one loop of the cart's animation (2.8 s): 28 frames on the shell's beat, each painting the
  // cart's box and nothing else.
  void expectTheCartAloneMoves() {
    PaintLog log;
    EXPECT_NEAR(double(framesOver(2800ms)), 28, 1);
    EXPECT_NEAR(double(log.paints[cart]), 28, 1);
    log.paints.erase(cart);
    EXPECT_TRUE(log.paints.empty()) << log.paints.size() << " other widgets painted, the first "
                                    << log.paints.begin()->first->objectName().toStdString();
  }
  // After `settle`, no frame is scheduled and nothing paints for 10 s.
  void expectNothingMovesAfter(Millis settle) {
    framesOver(settle);
    EXPECT_FALSE(clock.frameScheduled());
    PaintLog log;
    EXPECT_EQ(framesOver(10s), 0u);
    EXPECT_TRUE(log.paints.empty()) << log.paints.size() << " widgets painted, the first "
                                    << log.paints.begin()->first->objectName().toStdString();
  }
  VectorAnimationView* cart = nullptr;
};

TEST_F(ShellAtRest, TheEmptyCartLoopsAloneAtItsOwnRateAndTheTillTabStopsTheTicker) {
  ASSERT_NO_FATAL_FAILURE(onTheEmptyCart());

  // Once the rail's mark has gone round and the pill's glyph has breathed, the cart's animation is the
  // one thing that moves: on the shell's beat, 10 frames a second, each painting its 140 x 140 box and
  // nothing else.
  EXPECT_EQ(cart->size(), QSize(140, 140));
  framesOver(12s);
  expectTheCartAloneMoves();

  // The till's page has no loop of its own: nothing is scheduled and nothing paints.
  ASSERT_NO_FATAL_FAILURE(openTab(QStringLiteral("Till")));
  expectNothingMovesAfter(2s);
}

// Another window in front (another application's, or one of this one's) may cover the shell: its loops
// stand still and nothing wakes for them until it is in front again.
TEST_F(ShellAtRest, NothingMovesWhileAnotherWindowIsInFront) {
  ASSERT_NO_FATAL_FAILURE(onTheEmptyCart());
  framesOver(12s);
  expectTheCartAloneMoves();

  QWidget front;
  front.resize(400, 300);
  front.show();
  QApplication::setActiveWindow(&front);
  expectNothingMovesAfter(1s);

  // In front again, it moves again, and only it: the rail's mark, which went round once when the shell
  // showed, does not go round again.
  QApplication::setActiveWindow(app.get());
  framesOver(1s);
  expectTheCartAloneMoves();
}

}  // namespace
}  // namespace kavro
