/*
 * Checks how clipped labels decide that they are cut, offer their full text in a bubble and place
 * it. Painting measures a label, but its cut flag and hint change only once a frame has passed, so
 * the tests paint, advance the fake clock by one frame and then read the result. A press held for
 * 500 ms opens the bubble, and more fake time closes it. Labels inside a reveal scope hold no
 * hints of their own; the scope joins their texts into one bubble. The clock is made before the
 * widgets, so it outlives them.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "design_system/clipped_text.h"
#include "design_system/touch.h"
#include "test_support/haptic_recorder.h"
#include "toolkit/fake_clock.h"
#include "toolkit/overlay.h"

namespace kavro {
namespace {

struct PlaceRow {
  const char* name;
  QSize overlay;
  QSize bubble;
  QRect target;
  // Worked for the first row: the target's centre is x 200, so a 120 wide bubble starts at 200 -
  // 60 = 140, and its top is 380 - 8 - 30 = 342.
  QRect expected;
};

class BubblePlacement : public ::testing::TestWithParam<PlaceRow> {};

// Near the top, above would be 10 - 8 - 30 = -28, so the bubble goes below at 10 + 40 + 8 = 58.
// When neither side fits, it is held at the margin of 16. Sideways it is clamped to the same
// margin: at the end edge 400 - 16 - 120 = 264. A 380 wide bubble exceeds 400 - 32 = 368, so it is
// centred instead, at (400 - 380) / 2 = 10.
TEST_P(BubblePlacement, PrefersAboveAndStaysInside) {
  const PlaceRow& r = GetParam();
  EXPECT_EQ(placeBubble(r.overlay, r.bubble, r.target), r.expected);
}

// Target 100 × 40 centred at (200, y): the bubble keeps 8 clear of the target's edge.
INSTANTIATE_TEST_SUITE_P(
    ClippedText, BubblePlacement,
    ::testing::Values(
        PlaceRow{"AboveWhenItFits", {400, 800}, {120, 30}, {150, 380, 100, 40}, {140, 342, 120, 30}},
        PlaceRow{"BelowNearTheTop", {400, 800}, {120, 30}, {150, 10, 100, 40}, {140, 58, 120, 30}},
        PlaceRow{"AboveHeldAtMarginWhenNeitherFits",
                 {400, 100},
                 {120, 80},
                 {150, 10, 100, 40},
                 {140, 16, 120, 80}},
        PlaceRow{"ClampedAtTheStartEdge", {400, 800}, {120, 30}, {0, 380, 40, 40}, {16, 342, 120, 30}},
        PlaceRow{"ClampedAtTheEndEdge", {400, 800}, {120, 30}, {360, 380, 40, 40}, {264, 342, 120, 30}},
        PlaceRow{"WideBubbleIsCentred", {400, 800}, {380, 30}, {0, 380, 40, 40}, {10, 342, 380, 30}}),
    [](const auto& info) { return std::string(info.param.name); });

// A window with a label placed at a fixed width; paints happen through repaint().
struct LabelFixture {
  ScopedFakeClock clock;
  QWidget window;
  KavroClippedText* text;
  explicit LabelFixture(const QString& label, int width) {
    window.resize(600, 400);
    text = new KavroClippedText(label, KavroType::body(), &window);
    text->setGeometry(100, 200, width, 24);
    window.show();
    paint();
  }
  // Grabbing the widget forces a paint, which measures the label; the frame that follows publishes
  // the result. Without the advance, isCut() and hint() would still hold their old values.
  void paint() {
    (void)text->grab();
    clock.advance(Clock::kFrameInterval);
  }
};

const QString kLong = QStringLiteral("Grilled halloumi wrap with extra pickles");

TEST(ClippedText, FittingLabelOffersNothing) {
  LabelFixture f(QStringLiteral("Tea"), 200);
  EXPECT_FALSE(f.text->label().isCut());
  EXPECT_EQ(f.text->label().hint(), nullptr);
}

TEST(ClippedText, CutLabelGainsItsHintAfterTheFrameAndRevealsOnHold) {
  test::HapticRecorder haptics;
  ScopedFakeClock clock;
  QWidget window;
  window.resize(600, 400);
  auto* text = new KavroClippedText(kLong, KavroType::body(), &window);
  text->setGeometry(100, 200, 120, 24);
  window.show();
  (void)text->grab();
  EXPECT_FALSE(text->label().isCut()) << "the flag moves only after the frame";
  clock.advance(Clock::kFrameInterval);
  ASSERT_TRUE(text->label().isCut());
  ASSERT_NE(text->label().hint(), nullptr);

  QTest::mousePress(text, Qt::LeftButton, {}, {10, 10});
  // The hold runs entirely on fake time: 500 ms after the press the bubble must already exist.
  clock.advance(Millis{500});
  HintBubble* bubble = text->label().hint()->bubble();
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(bubble->message(), kLong);
  EXPECT_LT(bubble->geometry().bottom(), 200) << "above the label";
  // The whole list is compared, so a second buzz during the hold would fail as well.
  EXPECT_EQ(haptics.events, std::vector<std::string>{"selection"});
  QTest::mouseRelease(text, Qt::LeftButton, {}, {10, 10});
  // No fake time passes between the opening and the release, so the bubble's 2500 ms count the
  // same from either: still showing at 2499, gone one millisecond later.
  clock.advance(Millis{2499});
  EXPECT_TRUE(text->label().hint()->isShowing());
  clock.advance(Millis{1});
  EXPECT_FALSE(text->label().hint()->isShowing());

  // A wider parent makes it whole again, and the hint goes.
  text->resize(500, 24);
  (void)text->grab();
  clock.advance(Clock::kFrameInterval);
  EXPECT_FALSE(text->label().isCut());
  EXPECT_EQ(text->label().hint(), nullptr);
}

// Paints a label into a box of a chosen fractional size and reports what it measured after a frame.
bool cutIn(ClippedLabel& label, QWidget& host, const QSizeF& box, FakeClock& clock) {
  QImage image(600, 100, QImage::Format_ARGB32);
  QPainter p(&image);
  // Widget geometry comes in whole pixels, so the label is painted straight into an image, where
  // the box can be a fraction of a pixel too small.
  label.paint(p, QRectF(QPointF(0, 0), box));
  clock.advance(Clock::kFrameInterval);
  Q_UNUSED(host);
  return label.isCut();
}

// The tolerance is half a pixel on each axis: 0.4 short still counts as whole, 0.6 short is cut.
// Each step changes one axis and leaves the other at its natural size, so a failure names the
// axis.
TEST(ClippedText, HalfAPixelOfOvershootIsNoCutAndMoreIs) {
  ScopedFakeClock clock;
  QWidget host;
  ClippedLabel label(&host);
  label.setText(QStringLiteral("Flat white"));
  // A width limit of a million lets the text lay out without wrapping, which gives its natural
  // size.
  const QSizeF natural = label.measure(1e6).size;
  EXPECT_FALSE(cutIn(label, host, {natural.width() - 0.4, natural.height()}, clock));
  EXPECT_TRUE(cutIn(label, host, {natural.width() - 0.6, natural.height()}, clock));
  EXPECT_FALSE(cutIn(label, host, {natural.width(), natural.height() - 0.4}, clock));
  EXPECT_TRUE(cutIn(label, host, {natural.width(), natural.height() - 0.6}, clock));

  // One glyph cannot wrap: only the width tells.
  label.setText(QStringLiteral("W"));
  const QSizeF glyph = label.measure(1e6).size;
  EXPECT_FALSE(cutIn(label, host, {glyph.width() - 0.3, glyph.height()}, clock));
  EXPECT_TRUE(cutIn(label, host, {glyph.width() - 0.8, glyph.height()}, clock));
}

TEST(ClippedText, VisibleOverflowIsNeverCut) {
  ScopedFakeClock clock;
  QWidget host;
  ClippedLabel label(&host);
  label.setText(kLong);
  label.setOverflow(ClippedLabel::Overflow::visible);
  EXPECT_FALSE(cutIn(label, host, {40, 20}, clock));
}

TEST(ClippedText, ClippedOverflowIsCutWithoutAnEllipsisOnlyWhenWider) {
  ScopedFakeClock clock;
  QWidget host;
  ClippedLabel label(&host);
  label.setText(kLong);
  label.setOverflow(ClippedLabel::Overflow::clip);
  const qreal natural = label.measure(1e6).size.width();
  // The height stays at 30 in both steps, so the width alone flips the answer.
  EXPECT_TRUE(cutIn(label, host, {natural / 2, 30}, clock));
  EXPECT_FALSE(cutIn(label, host, {natural + 1, 30}, clock));
}

TEST(ClippedText, WhatIsOffered) {
  ScopedFakeClock clock;
  QWidget host;
  ClippedLabel label(&host);
  label.setText(QStringLiteral("#12"));
  label.setAlwaysReveal(true);
  EXPECT_FALSE(cutIn(label, host, {200, 30}, clock));
  EXPECT_EQ(label.revealing(), std::nullopt) << "always-reveal without a reveal text offers nothing";
  label.setRevealText(QStringLiteral("Order 12, table 4"));
  EXPECT_EQ(label.revealing(), QStringLiteral("Order 12, table 4"));
  label.setAlwaysReveal(false);
  EXPECT_EQ(label.revealing(), std::nullopt);
  // Changing the text leaves the reveal text in place, which is why the cut label below still
  // offers the order and not its own long string.
  label.setText(kLong);
  EXPECT_TRUE(cutIn(label, host, {60, 30}, clock));
  EXPECT_EQ(label.revealing(), QStringLiteral("Order 12, table 4")) << "a cut label offers its reveal text";
}

TEST(ClippedText, RevealScopeJoinsCutTextsInEnrolmentOrder) {
  ScopedFakeClock clock;
  QWidget window;
  window.resize(600, 400);
  auto* chip = new QWidget(&window);
  chip->setGeometry(200, 200, 200, 60);
  auto* scope = new KavroRevealHints(chip);
  auto* first = new KavroClippedText(QStringLiteral("Chicken shawarma plate large"), KavroType::body(), chip);
  auto* second = new KavroClippedText(QStringLiteral("Table 14 by the window seat"), KavroType::body(), chip);
  first->setGeometry(0, 0, 80, 24);
  second->setGeometry(0, 30, 80, 24);
  window.show();
  // Paints and passes a frame twice, since the scope's message depends on cut flags that
  // themselves move only after a frame. The lambda captures the pointers by reference, so it sees
  // second become null once that label is deleted.
  auto frame = [&] {
    (void)first->grab();
    if (second) (void)second->grab();
    clock.advance(Clock::kFrameInterval);
    if (first) (void)first->grab();
    if (second) (void)second->grab();
    clock.advance(Clock::kFrameInterval);
  };
  frame();
  EXPECT_EQ(scope->message(), QStringLiteral("Chicken shawarma plate large\nTable 14 by the window seat"));
  ASSERT_NE(scope->bubble(), nullptr);
  EXPECT_EQ(scope->bubble()->message(), scope->message());
  EXPECT_EQ(first->label().hint(), nullptr) << "inside a scope the labels hold no hints of their own";

  // Deleting an enrolled label must take its line out of the scope's message, leaving no trailing
  // newline.
  delete second;
  second = nullptr;
  frame();
  EXPECT_EQ(scope->bubble()->message(), QStringLiteral("Chicken shawarma plate large"));

  // At 400 wide the last label fits, so the scope has nothing left to offer and drops its bubble
  // too.
  first->resize(400, 24);
  frame();
  EXPECT_EQ(scope->message(), QString());
  EXPECT_EQ(scope->bubble(), nullptr);
}

TEST(ClippedText, HoldHintStaysQuietWhenItMust) {
  ScopedFakeClock clock;
  QWidget window;
  window.resize(400, 400);
  auto* target = new KavroClippedText(QStringLiteral("x"), KavroType::body(), &window);
  target->setGeometry(100, 100, 100, 40);
  window.show();
  // A message of spaces alone leaves the hint inactive, even with opening by hold turned on.
  KavroHoldHint blank(target, QStringLiteral("   "), true, false);
  EXPECT_FALSE(blank.isActive());
  KavroHoldHint manual(target, QStringLiteral("Till is locked"), false, false);
  QTest::mousePress(target, Qt::LeftButton, {}, {10, 10});
  // 600 ms is longer than the 500 ms that opens a hint by hold, so staying closed is down to the
  // manual setting.
  clock.advance(Millis{600});
  QTest::mouseRelease(target, Qt::LeftButton, {}, {10, 10});
  EXPECT_FALSE(manual.isShowing()) << "a manual hint never opens by a hold";
  manual.show();
  EXPECT_TRUE(manual.isShowing());
  clock.advance(KavroHoldHint::kShowDuration);
  EXPECT_FALSE(manual.isShowing());

  // The mark goes on the window, an ancestor of the target, and is set before the next hint is
  // made. It silences that hint although its message and hold setting would otherwise do.
  KavroHoldHints::mark(&window);
  KavroHoldHint marked(target, QStringLiteral("Explains"), true, false);
  EXPECT_FALSE(marked.isActive());
}

}  // namespace
}  // namespace kavro
