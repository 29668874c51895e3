/*
 * Checks how a size becomes a layout, spans, gutters and margins, and how the widgets built on
 * those values behave on screen. The pure functions are fed from tables of rows, so a new boundary
 * is simply a new row. The widget cases lay out real widgets in a window and read their geometry
 * back. The keyboard case runs on the fake clock, so its padding moves only when the test advances
 * time, and the builder cases record the widths they are called with.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include <cmath>
#include <limits>
#include <string>

#include "design_system/responsive.h"
#include "harness/report_capture.h"
#include "toolkit/fake_clock.h"
#include "toolkit/media.h"

namespace kavro {
namespace {

struct SizeRow {
  const char* name;
  QSizeF size;
  KavroLayout layout;
  KavroSpan width;
  KavroSpan height;
  qreal cartColumn;
};

class ResponsiveSizes : public ::testing::TestWithParam<SizeRow> {};

TEST_P(ResponsiveSizes, ClassifyEachAxisAtTheBoundaries) {
  const SizeRow& r = GetParam();
  EXPECT_EQ(layoutFromSize(r.size), r.layout);
  const KavroRoom room = KavroRoom::fromSize(r.size);
  EXPECT_EQ(room, (KavroRoom{r.width, r.height}));
  EXPECT_EQ(room.cartColumnWidth(), r.cartColumn);
}

constexpr qreal kNaN = std::numeric_limits<qreal>::quiet_NaN();
using L = KavroLayout;
using S = KavroSpan;
// Width turns snug at 600 and roomy at 1000, height at 640 and 900, and each limit belongs to the
// upper class: 599.9 is tight, 600 is snug. The cart column follows the width alone, so
// TabletPortrait with its roomy height still gets 300. Comparisons with NaN are false, so the last
// row also fixes which way round the limits may be tested: the layout must fall to phone while
// both spans fall to roomy.
INSTANTIATE_TEST_SUITE_P(
    Responsive, ResponsiveSizes,
    ::testing::Values(SizeRow{"JustBelowTablet", {599.9, 800}, L::phone, S::tight, S::snug, 300},
                      SizeRow{"TabletAt600", {600, 800}, L::tablet, S::snug, S::snug, 300},
                      SizeRow{"TabletPortrait", {600, 1000}, L::tablet, S::snug, S::roomy, 300},
                      SizeRow{"TabletLandscape", {1000, 600}, L::tablet, S::roomy, S::tight, 340},
                      SizeRow{"TallPhone", {599, 2000}, L::phone, S::tight, S::roomy, 300},
                      SizeRow{"JustBelowRoomy", {999, 899}, L::tablet, S::snug, S::snug, 300},
                      SizeRow{"RoomyAtBoundary", {1000, 900}, L::tablet, S::roomy, S::roomy, 340},
                      SizeRow{"TightBothWays", {599, 639}, L::phone, S::tight, S::tight, 300},
                      SizeRow{"HeightAt640", {400, 640}, L::phone, S::tight, S::snug, 300},
                      SizeRow{"NotANumberIsRoomy", {kNaN, kNaN}, L::phone, S::roomy, S::roomy, 340}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Responsive, GuttersAndTheRoomsTextForm) {
  EXPECT_EQ(gutter(KavroLayout::tablet), 24);
  EXPECT_EQ(gutter(KavroLayout::phone), 16);
  EXPECT_EQ(KavroRoom::fromSize({1000, 700}).toString(),
            "KavroRoom(width: KavroSpan.roomy, height: KavroSpan.snug)");
}

struct FrameRow {
  const char* name;
  KavroContentWidth width;
  bool gutters;
  KavroLayout layout;
  qreal incoming;
  Qt::LayoutDirection direction;
  // In the order left, top, right, bottom, already resolved for the direction: the start side is
  // left or right depending on it.
  QMarginsF expected;
};

class ContentFrames : public ::testing::TestWithParam<FrameRow> {};

TEST_P(ContentFrames, PadTheEndByWhatExceedsTheClassWidth) {
  const FrameRow& r = GetParam();
  EXPECT_EQ(contentFrameMargins(r.width, r.gutters, r.layout, r.incoming, r.direction), r.expected);
}

constexpr qreal kInf = std::numeric_limits<qreal>::infinity();
using W = KavroContentWidth;
// Reading content is limited to 880 on a tablet, so 1200 leaves 320 at the end. With gutters of 24
// on both sides 1152 remain, and the excess of 272 is added to the end gutter, which is the left
// one in right-to-left. The phone row has the same 1200 and gets its gutters alone. An infinite
// width has no finite excess, so nothing may be added.
INSTANTIATE_TEST_SUITE_P(
    Responsive, ContentFrames,
    ::testing::Values(
        FrameRow{"ReadingOnTablet", W::reading, false, L::tablet, 1200, Qt::LeftToRight, {0, 0, 320, 0}},
        FrameRow{
            "ReadingWithGutters", W::reading, true, L::tablet, 1200, Qt::LeftToRight, {24, 0, 24 + 272, 0}},
        FrameRow{
            "ReadingRightToLeft", W::reading, true, L::tablet, 1200, Qt::RightToLeft, {24 + 272, 0, 24, 0}},
        FrameRow{"ReadingOnPhone", W::reading, true, L::phone, 1200, Qt::LeftToRight, {16, 0, 16, 0}},
        FrameRow{"FormInNarrowPane", W::form, false, L::tablet, 500, Qt::LeftToRight, {0, 0, 0, 0}},
        FrameRow{"FullIsNeverLimited", W::full, true, L::tablet, 2000, Qt::LeftToRight, {24, 0, 24, 0}},
        FrameRow{"UnboundedAddsNothing", W::form, false, L::tablet, kInf, Qt::LeftToRight, {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Responsive, ContentFrameKeepsTheClassWidthAtTheStartSide) {
  for (Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft}) {
    QWidget window;
    window.setLayoutDirection(dir);
    window.resize(1200, 800);
    auto* child = new QLabel(QStringLiteral("content"));
    auto* frame = new KavroContentFrame(child, KavroContentWidth::reading, true, &window);
    frame->setGeometry(0, 0, 1200, 800);
    window.show();
    EXPECT_EQ(child->width(), 880);
    // Right-to-left puts the start gutter on the right: 1200 - 24 - 880 = 296.
    EXPECT_EQ(child->x(), dir == Qt::LeftToRight ? 24 : 1200 - 24 - 880);
  }
}

TEST(Responsive, KeyboardInsetAnimatesAndHidesTheInsetFromWhatIsInside) {
  ScopedFakeClock clock;
  QWidget window;
  window.resize(400, 800);
  auto* child = new QLabel(QStringLiteral("form"));
  auto* inset = new KavroKeyboardInset(child, &window);
  inset->setGeometry(0, 0, 400, 800);
  window.show();
  EXPECT_EQ(child->geometry().bottom() + 1, 800);

  // The safe padding of 340 is larger than the keyboard's 300 on purpose of the sum below: 40 must
  // be left over for the widgets inside.
  overrideMedia(&window, MediaOverride{.safePadding = QMarginsF(0, 0, 0, 340), .keyboardInset = 300.0});
  clock.advance(Millis{100});
  EXPECT_GT(inset->bottomPadding(), 0);
  EXPECT_LT(inset->bottomPadding(), 300);
  clock.advance(Millis{200});
  EXPECT_EQ(inset->bottomPadding(), 300);
  EXPECT_EQ(child->geometry().bottom() + 1, 500);
  // The inset has already been applied as padding, so the child must see none, or a nested inset
  // would pad a second time.
  EXPECT_EQ(mediaOf(child).keyboardInset, 0);
  EXPECT_EQ(mediaOf(child).safePadding.bottom(), 40);

  overrideMedia(&window, MediaOverride{.keyboardInset = 0.0});
  clock.advance(Millis{300});
  EXPECT_EQ(child->geometry().bottom() + 1, 800);
}

// The change from 600 to 500 in height keeps the width at 800 and must not build again.
TEST(Responsive, BuilderHearsEachNewWidthOnce) {
  QList<qreal> widths;
  ResponsiveBuilder builder(
      [&](ResponsiveBuilder*, const ResponsiveInfo& info) { widths.append(info.maxWidth); });
  builder.resize(800, 600);
  builder.show();
  builder.resize(800, 500);
  builder.resize(700, 500);
  EXPECT_EQ(widths, (QList<qreal>{800, 700}));
}

// The throw at 700 comes before the append, so that width is missing from the list. It has to be
// caught and reported with its prefix, and must not stop the build at 800.
TEST(Responsive, AFailingBuildIsReportedAndTheNextWidthStillBuilds) {
  test::ReportCapture capture;
  QList<qreal> widths;
  ResponsiveBuilder builder([&](ResponsiveBuilder*, const ResponsiveInfo& info) {
    if (info.maxWidth < 760) throw std::runtime_error("narrow arrangement broke");
    widths.append(info.maxWidth);
  });
  builder.resize(700, 500);
  builder.show();
  builder.resize(800, 500);
  EXPECT_EQ(widths, QList<qreal>{800});
  EXPECT_EQ(capture.reports, std::vector<std::string>{"responsive build: narrow arrangement broke"});
}

}  // namespace
}  // namespace kavro
