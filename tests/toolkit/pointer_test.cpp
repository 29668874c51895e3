/*
 * Sends synthetic mouse events to widgets and checks what the gesture helpers make of them:
 * presses and long presses, fling velocity, vertical drags, a watch on all presses, and a guard
 * that drops presses on an area that has just changed. Where timing matters a fake clock sets it,
 * so thresholds are met to the millisecond. The gesture tests collect callbacks in a list and
 * compare it whole, which also catches extra or misplaced ones.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

#include "toolkit/fake_clock.h"
#include "toolkit/pointer.h"
#include "toolkit/tap_guard.h"

namespace kavro {
namespace {

struct PressCase {
  const char* name;
  Millis hold;    // between press and release
  QPoint moveTo;  // where the finger goes before release
  QPoint releaseAt;
  bool withLongPress;
  std::vector<std::string> expected;
};

class PressableCases : public ::testing::TestWithParam<PressCase> {};

TEST_P(PressableCases, ReportsWhatThePressBecame) {
  const PressCase& c = GetParam();
  ScopedFakeClock clock;
  QWidget target;
  target.resize(100, 100);
  target.show();
  Pressable pressable(&target);
  std::vector<std::string> events;
  pressable.onDown = [&] { events.push_back("down"); };
  pressable.onUp = [&] { events.push_back("up"); };
  pressable.onCancel = [&] { events.push_back("cancel"); };
  pressable.onTap = [&] { events.push_back("tap"); };
  if (c.withLongPress) pressable.onLongPress = [&] { events.push_back("long"); };

  const QPoint start(50, 50);
  QTest::mousePress(&target, Qt::LeftButton, {}, start);
  // The move comes before the hold, so a finger that leaves the slop has already cancelled when
  // the long press would be due: 600 ms at 25 pixels away gives no "long".
  if (c.moveTo != start) QTest::mouseMove(&target, c.moveTo);
  clock.advance(c.hold);
  QTest::mouseRelease(&target, Qt::LeftButton, {}, c.releaseAt);
  EXPECT_EQ(events, c.expected);
}

// The cases sit on both sides of each limit. 499 ms is still a tap and 500 ms a long press, which
// then gives "up" but no "tap". A wander of 10 pixels each way is tolerated, while 25 pixels down
// cancels. A release at x 150, outside the 100-pixel widget, gives "up" without a tap.
INSTANTIATE_TEST_SUITE_P(
    Pointer, PressableCases,
    ::testing::Values(
        PressCase{"QuickTap", Millis{100}, {50, 50}, {50, 50}, true, {"down", "up", "tap"}},
        PressCase{"WanderWithinSlop", Millis{100}, {60, 60}, {60, 60}, true, {"down", "up", "tap"}},
        PressCase{"HeldShortOfLongPress", Millis{499}, {50, 50}, {50, 50}, true, {"down", "up", "tap"}},
        PressCase{"LongPress", Millis{500}, {50, 50}, {50, 50}, true, {"down", "long", "up"}},
        PressCase{
            "HeldWithoutLongPressStillTaps", Millis{900}, {50, 50}, {50, 50}, false, {"down", "up", "tap"}},
        PressCase{"MovedBeyondSlopCancels", Millis{600}, {50, 75}, {50, 75}, true, {"down", "cancel"}},
        PressCase{"ReleasedOutsideIsNoTap", Millis{100}, {50, 50}, {150, 50}, true, {"down", "up"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Pressable, LosingTheWidgetCancelsAndDoesNotConsumeTheEvents) {
  ScopedFakeClock clock;
  struct Counting : QWidget {
    int presses = 0;
    void mousePressEvent(QMouseEvent*) override { ++presses; }
  } target;
  target.resize(50, 50);
  target.show();
  Pressable pressable(&target);
  int cancels = 0;
  bool longPressed = false;
  pressable.onCancel = [&] { ++cancels; };
  pressable.onLongPress = [&] { longPressed = true; };
  QTest::mousePress(&target, Qt::LeftButton, {}, {10, 10});
  EXPECT_EQ(target.presses, 1) << "the widget still sees the press";
  // Hiding the widget in mid-press has to cancel it; the 800 ms that follow would otherwise be
  // enough for a long press.
  target.hide();
  clock.advance(Millis{800});
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(longPressed) << "a cancelled press never becomes a long press";
}

TEST(VelocityTracker, FitsTheRecentSamples) {
  VelocityTracker steady;
  for (int i = 0; i <= 5; ++i) steady.addPosition(Millis{i * 10}, QPointF(0, i * 10.0));  // 1000 px/s down
  EXPECT_NEAR(steady.velocity().y(), 1000.0, 1e-6);
  EXPECT_NEAR(steady.velocity().x(), 0.0, 1e-6);

  VelocityTracker paused;
  for (int i = 0; i <= 3; ++i) paused.addPosition(Millis{i * 10}, QPointF(i * 20.0, 0));
  // The samples reach x 60 at 30 ms and are still there at 90 ms. The earlier 2000 px/s must not
  // survive the rest as a fling.
  paused.addPosition(Millis{90}, QPointF(60, 0));  // the finger rested 60 ms before lifting
  EXPECT_EQ(paused.velocity(), QPointF(0, 0));

  VelocityTracker wild;
  wild.addPosition(Millis{0}, {0, 0});
  // 1000 pixels in 1 ms is a million pixels a second, so the result has to be held to the maximum.
  wild.addPosition(Millis{1}, {0, 1000});
  EXPECT_NEAR(wild.velocity().y(), kMaxFlingVelocity, 1e-6);

  VelocityTracker single;
  single.addPosition(Millis{0}, {5, 5});
  EXPECT_EQ(single.velocity(), QPointF(0, 0));
}

TEST(VerticalDragRecognizer, StartsPastTheSlopAndEndsWithAFling) {
  ScopedFakeClock clock;
  QWidget strip;
  strip.resize(200, 40);
  strip.show();
  VerticalDragRecognizer drag(&strip);
  std::vector<std::string> events;
  qreal moved = 0;
  qreal fling = 0;
  drag.onStart = [&] { events.push_back("start"); };
  drag.onUpdate = [&](qreal dy) { moved += dy; };
  drag.onEnd = [&](qreal v) {
    events.push_back("end");
    fling = v;
  };
  QTest::mousePress(&strip, Qt::LeftButton, {}, {100, 10});
  clock.advance(Millis{10});
  QTest::mouseMove(&strip, {100, 20});  // within the slop
  EXPECT_TRUE(events.empty());
  // Four moves of 20 pixels, 10 ms apart, which is 2000 px/s. The bound of 1500 on the fling
  // leaves room for the slower first move.
  for (int y = 40; y <= 100; y += 20) {
    clock.advance(Millis{10});
    QTest::mouseMove(&strip, {100, y});
  }
  clock.advance(Millis{10});
  QTest::mouseRelease(&strip, Qt::LeftButton, {}, {100, 100});
  EXPECT_EQ(events, (std::vector<std::string>{"start", "end"}));
  // The press was at y 10 and the last move at y 100, so the updates add up to those 90 pixels
  // less the slop.
  EXPECT_DOUBLE_EQ(moved, 100 - 10 - kTouchSlop) << "measured from where the slop was crossed";
  EXPECT_GT(fling, 1500);
}

TEST(PointerWatch, HearsEveryPressOnceUntilDropped) {
  QWidget window;
  window.resize(100, 100);
  auto* child = new QWidget(&window);
  child->setGeometry(0, 0, 50, 50);
  window.show();
  std::vector<QWidget*> seen;
  {
    // The watch lives only as long as this block, so the click after it must not be seen.
    PointerWatch watch([&](const QPointF&, QWidget* target) { seen.push_back(target); });
    QTest::mouseClick(child, Qt::LeftButton);  // ignored by the child, so it also travels to the window
    QTest::mouseClick(&window, Qt::LeftButton, {}, {80, 80});
  }
  QTest::mouseClick(child, Qt::LeftButton);
  EXPECT_EQ(seen, (std::vector<QWidget*>{child, &window}));
}

}  // namespace
}  // namespace kavro

namespace kavro {
namespace {

// A widget that notes the mouse events that reach it.
class Noting : public QWidget {
 public:
  using QWidget::QWidget;
  QStringList seen;

 protected:
  // The handlers do not pass the event to QWidget, which would ignore it, so it stays accepted
  // here and does not travel on to the window.
  void mousePressEvent(QMouseEvent*) override { seen << QStringLiteral("press"); }
  void mouseMoveEvent(QMouseEvent*) override { seen << QStringLiteral("move"); }
  void mouseReleaseEvent(QMouseEvent*) override { seen << QStringLiteral("release"); }
};

TEST(TapGuard, APressWhereTheScreenJustChangedIsDroppedWholeAndOnlyThere) {
  ScopedFakeClock clock;
  QWidget window;
  window.resize(200, 100);
  auto* changed = new Noting(&window);
  changed->setGeometry(0, 0, 100, 100);
  auto* beside = new Noting(&window);
  beside->setGeometry(100, 0, 100, 100);
  window.show();
  const auto tap = [&](QWidget* w) {
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(50, 50));
    clock.advance(Millis{50});
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(52, 50));
  };

  // Marks only this widget's area as changed. The tap on its neighbour follows at once and must
  // get through whole.
  tap_guard::changedBySelf(changed);
  tap(changed);
  tap(beside);
  EXPECT_EQ(changed->seen, QStringList()) << "the press and its release are dropped";
  EXPECT_EQ(beside->seen, QStringList({"press", "release"}));

  // Once this time has passed the same area takes presses again. The list was left empty by the
  // dropped tap, so it now holds just this press and release.
  clock.advance(tap_guard::kSettle);
  tap(changed);
  EXPECT_EQ(changed->seen, QStringList({"press", "release"})) << "the area has stood still";
}

}  // namespace
}  // namespace kavro
