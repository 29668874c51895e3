// Touch drags scroll any scroll area with the finger and fling on with speed; taps still tap; a long
// press, a drag the area cannot follow and a mouse drag scroll nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QBoxLayout>

#include <vector>

#include "design_system/finger_scroll.h"
#include "toolkit/fake_clock.h"
#include "toolkit/pointer.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;

// Created once and shared by the tests in this file, so successive touches come from the same
// device.
QPointingDevice* touchScreen() {
  static QPointingDevice* device = QTest::createTouchDevice();
  return device;
}

// `count` buttons one after another without gaps, each `extent` long along the line.
QWidget* buttonLine(QBoxLayout::Direction direction, int count, int extent,
                    std::vector<QPushButton*>* buttons = nullptr) {
  auto* content = new QWidget;
  auto* layout = new QBoxLayout(direction, content);
  // Without margins or gaps, button i covers exactly i * extent to (i + 1) * extent, which lets
  // tests work out which one lies under a point.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (int i = 0; i < count; ++i) {
    auto* button = new QPushButton(QString::number(i));
    if (direction == QBoxLayout::TopToBottom) {
      button->setFixedHeight(extent);
    } else {
      button->setFixedSize(extent, 40);
    }
    layout->addWidget(button);
    // The list holds plain pointers. The buttons belong to the content widget, which belongs to
    // the scroll area it is set on.
    if (buttons) buttons->push_back(button);
  }
  return content;
}

// A 200 × 200 area over a column of 30 buttons, 40 high each; a press at (100, 150) lands on the fourth.
struct Column {
  // First member, so the clock exists before the area and outlives it.
  ScopedFakeClock clock;
  QScrollArea area;
  std::vector<QPushButton*> buttons;
  int taps = 0;

  Column() {
    installFingerScrolling();
    area.setWidget(buttonLine(QBoxLayout::TopToBottom, 30, 40, &buttons));
    for (QPushButton* button : buttons) QObject::connect(button, &QPushButton::clicked, [this] { ++taps; });
    // Lets the content take the viewport's width while the fixed button heights keep it 30 * 40 =
    // 1200 high, leaving 1000 to scroll.
    area.setWidgetResizable(true);
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.resize(200, 200);
    area.show();
    // Lets the layout and show events run, so the first touch meets final positions and a final
    // scroll range.
    QApplication::processEvents();
  }

  QWidget* viewport() { return area.viewport(); }
  int scrolled() { return area.verticalScrollBar()->value(); }

  // A finger down at `at`, held `hold`, then through `path` (offsets from `at`), one step a frame.
  void drag(QPoint at, const std::vector<QPoint>& path, Millis hold = Millis{0}) {
    // The sequence object sends its event when it is destroyed at the end of the statement. Press,
    // moves and release therefore arrive separately, with the clock moving between them.
    QTest::touchEvent(viewport(), touchScreen()).press(0, at, viewport());
    clock.advance(hold);
    QPoint last = at;
    for (const QPoint& step : path) {
      clock.advance(16ms);
      // Steps are offsets from the starting point and do not add up: {0, -30}, {0, -100} travels
      // 100, not 130. An empty path releases where it pressed, which is a tap.
      last = at + step;
      QTest::touchEvent(viewport(), touchScreen()).move(0, last, viewport());
    }
    QTest::touchEvent(viewport(), touchScreen()).release(0, last, viewport());
  }
};

struct Gesture {
  const char* name;
  std::vector<QPoint> path;
  Millis hold;
  int scrolled;
  bool taps;
};

class FingerScroll : public ::testing::TestWithParam<Gesture> {};

TEST_P(FingerScroll, MovesTheContentWithTheFingerOrLeavesTheTapAlone) {
  const Gesture& g = GetParam();
  Column column;
  column.drag({100, 150}, g.path, g.hold);
  EXPECT_EQ(column.scrolled(), g.scrolled);
  // Exact, so a drag that scrolls must also cancel the click of the button it began on.
  EXPECT_EQ(column.taps, g.taps ? 1 : 0);
}

// Used for drags of 100. The first part of the way, up to the slop, decides that this is a drag
// and is not made up for later, so the content follows by the rest.
const int kFollowed = 100 - int(kTouchSlop);

// In the first drag the finger rests at its last position for one more step. Dragging down at the
// top and sideways move nothing and still produce no click: leaving the slop ends the tap even
// where the area cannot follow.
INSTANTIATE_TEST_SUITE_P(
    Gestures, FingerScroll,
    ::testing::Values(Gesture{"a_tap_taps", {}, Millis{0}, 0, true},
                      Gesture{"a_wobble_within_the_slop_still_taps", {{3, -5}, {-2, 8}}, Millis{0}, 0, true},
                      // Slow steps, so the release flings nothing on.
                      Gesture{"a_drag_up_scrolls_by_the_way_past_the_slop", {{0, -30}, {0, -100}, {0, -100}},
                              Millis{0}, kFollowed, false},
                      Gesture{"a_drag_down_at_the_top_scrolls_nothing", {{0, 30}, {0, 100}}, Millis{0}, 0, false},
                      Gesture{"sideways_where_nothing_scrolls_sideways", {{-60, 0}, {-120, 0}}, Millis{0}, 0, false},
                      Gesture{"after_a_long_press_the_control_keeps_the_drag", {{0, -30}, {0, -100}},
                              kLongPressDelay, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The second of two quick touches reaches widgets as a double click, not a press.
TEST(FingerScrollTwice, ADragRightAfterATapStillScrolls) {
  Column column;
  // No time passes before the next press at the same point, which is what makes the second touch a
  // double click. The single tap expected below is this one.
  column.drag({100, 150}, {});
  column.drag({100, 150}, {{0, -30}, {0, -100}});
  EXPECT_EQ(column.taps, 1);
  // Read before the clock moves again, so no fling has been added to the distance.
  EXPECT_EQ(column.scrolled(), kFollowed);
}

struct Sideways {
  const char* name;
  Qt::LayoutDirection direction;
  int dx;  // towards the end: what lies further on comes under the finger
};

class FingerScrollSideways : public ::testing::TestWithParam<Sideways> {};

TEST_P(FingerScrollSideways, TheButtonUnderTheFingerStaysUnderIt) {
  const Sideways& c = GetParam();
  ScopedFakeClock clock;
  QScrollArea area;
  area.setLayoutDirection(c.direction);
  QWidget* content = buttonLine(QBoxLayout::LeftToRight, 20, 60);
  area.setWidget(content);
  area.setFrameShape(QFrame::NoFrame);
  area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area.resize(200, 60);
  area.show();
  QApplication::processEvents();
  QWidget* viewport = area.viewport();
  const QPoint at(100, 20);
  // Remembered before the drag, so the same button can be looked for under the finger's final
  // position.
  QWidget* under = content->childAt(content->mapFrom(viewport, at));
  ASSERT_NE(under, nullptr);

  QTest::touchEvent(viewport, touchScreen()).press(0, at, viewport);
  // Moves in two steps, a third of the way and then all of it: 20 and 60 to the side given by the
  // sign.
  for (const int step : {c.dx / 3, c.dx}) {
    clock.advance(40ms);
    QTest::touchEvent(viewport, touchScreen()).move(0, at + QPoint(step, 0), viewport);
  }
  QTest::touchEvent(viewport, touchScreen()).release(0, at + QPoint(c.dx, 0), viewport);
  // The same positive value is expected both ways, because in a right-to-left area the bar counts
  // from the right edge, where the content starts.
  EXPECT_EQ(area.horizontalScrollBar()->value(), std::abs(c.dx) - int(kTouchSlop));
  // The content trails the finger by the slop, and the 60 wide button is broad enough for the
  // finger to stay on it.
  EXPECT_EQ(content->childAt(content->mapFrom(viewport, at + QPoint(c.dx, 0))), under);
}

INSTANTIATE_TEST_SUITE_P(Directions, FingerScrollSideways,
                         ::testing::Values(Sideways{"left_to_right", Qt::LeftToRight, -60},
                                           Sideways{"right_to_left", Qt::RightToLeft, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FingerScrollFling, AQuickReleaseFlingsOnSlowsDownAndStopsAtTheEnd) {
  Column column;
  std::vector<QPoint> quick;
  // Six steps of 20, one every 16 ms, so the finger is still fast when it lifts. It travels 120 in
  // all.
  for (int i = 1; i <= 6; ++i) quick.push_back({0, -20 * i});
  column.drag({100, 180}, quick);
  const int released = column.scrolled();
  EXPECT_EQ(released, 120 - int(kTouchSlop));
  column.clock.advance(100ms);
  const int soon = column.scrolled();
  EXPECT_GT(soon, released) << "it flings on";
  column.clock.advance(5s);
  const int rest = column.scrolled();
  EXPECT_GT(rest - soon, 0);
  // The fling may run out before the end or reach it, but must not pass it.
  EXPECT_LE(rest, column.area.verticalScrollBar()->maximum());
  column.clock.advance(5s);
  EXPECT_EQ(column.scrolled(), rest) << "and comes to rest";

  // A finger on a flinging list stops it where it is.
  for (int i = 1; i <= 6; ++i) quick[i - 1] = {0, 20 * i};
  column.drag({100, 20}, quick);
  // Taken right at the release, with the fling back up under way but no time passed yet. The press
  // that follows must hold exactly this position for a whole second.
  const int back = column.scrolled();
  QTest::touchEvent(column.viewport(), touchScreen()).press(0, {100, 100}, column.viewport());
  column.clock.advance(1s);
  EXPECT_LT(back, rest);
  EXPECT_EQ(column.scrolled(), back) << "a touch stops the fling";
  // Ends the touch, since the device is shared and would otherwise still have a finger down.
  QTest::touchEvent(column.viewport(), touchScreen()).release(0, {100, 100}, column.viewport());
}

TEST(FingerScrollMouse, AMouseDragOnADesktopScrollsNothing) {
  Column column;
  QPushButton* pressed = column.buttons[3];
  // In the button's own coordinates. The fourth button starts at 120, so this is the viewport
  // point (100, 150) that the touch drags also use.
  const QPointF at(100, 30);
  const auto send = [&](QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
    // Sent straight to the button as plain mouse events, with no touch device involved. The path
    // matches that of a touch drag that does scroll.
    QMouseEvent e(type, pos, pressed->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(pressed, &e);
  };
  send(QEvent::MouseButtonPress, at, Qt::LeftButton);
  for (int dy : {-30, -100}) send(QEvent::MouseMove, at + QPointF(0, dy), Qt::LeftButton);
  // `buttons` holds what is still down after the event, so a release carries none.
  send(QEvent::MouseButtonRelease, at + QPointF(0, -100), Qt::NoButton);
  EXPECT_EQ(column.scrolled(), 0);
}

}  // namespace
}  // namespace kavro
