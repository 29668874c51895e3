/*
 * Checks how a screen size, a tablet threshold in inches and a mode become a tablet flag and an
 * ordered list of preferred orientations. In the device mode the tablet flag picks the list; the
 * portrait and landscape modes pick it whatever the device is. The later tests change one input at
 * a time and watch which changes reach the persistence callbacks and the `changed` signal. Tests
 * that build a controller set up a fake clock first, because a restore's notification waits until
 * that clock is flushed.
 */
#include <gtest/gtest.h>

#include "app_core/orientation.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using D = DeviceOrientation;
// Lists are compared in order, so these two differ: the side in force comes first and the opposite
// one follows.
const QList<D> kLandscapeRightFirst{D::landscapeRight, D::landscapeLeft};
const QList<D> kLandscapeLeftFirst{D::landscapeLeft, D::landscapeRight};
const QList<D> kPortrait{D::portraitUp};

// `size` is in logical pixels and `threshold` in inches of diagonal.
struct ClassCase {
  const char* name;
  QSizeF size;
  double threshold;
  OrientationMode mode;
  bool tablet;
  QList<D> preferred;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
  // struct's raw bytes.
  friend void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.name; }
};

class OrientationClassTest : public ::testing::TestWithParam<ClassCase> {};

TEST_P(OrientationClassTest, ClassifiesAndApplies) {
  ScopedFakeClock clock;
  const ClassCase& c = GetParam();
  OrientationController controller;
  // The threshold and the mode are in place before the size arrives, so the size is judged by the
  // case's own values and not by the defaults.
  controller.restoreTabletThresholdInches(c.threshold);
  controller.restoreMode(c.mode);
  controller.setDeviceClass(c.size);
  EXPECT_EQ(controller.isTablet(), c.tablet);
  EXPECT_EQ(controller.preferredOrientations(), c.preferred);
  EXPECT_TRUE(controller.applied());
}

// The 600 by 960 screen measures about 7.08 inches, so it is a tablet at a threshold of 7 and not
// at 7.5. A diagonal equal to the threshold counts as a tablet. A zero size with no real one
// before it leaves the controller a tablet.
INSTANTIATE_TEST_SUITE_P(
    Sizes, OrientationClassTest,
    ::testing::Values(
        ClassCase{"phone", {390, 844}, 7, OrientationMode::device, false, kPortrait},
        ClassCase{"tablet", {1180, 820}, 7, OrientationMode::device, true, kLandscapeRightFirst},
        ClassCase{"smallTabletAtDefault", {600, 960}, 7, OrientationMode::device, true, kLandscapeRightFirst},
        ClassCase{"smallTabletAboveThreshold", {600, 960}, 7.5, OrientationMode::device, false, kPortrait},
        // 960 x 1280 has a diagonal of exactly 10 inches.
        ClassCase{
            "exactlyTheThreshold", {960, 1280}, 10, OrientationMode::device, true, kLandscapeRightFirst},
        ClassCase{"zeroSizeIsATablet", {0, 0}, 7, OrientationMode::device, true, kLandscapeRightFirst},
        ClassCase{
            "landscapeOnAPhone", {390, 844}, 7, OrientationMode::landscape, false, kLandscapeRightFirst},
        ClassCase{"portraitOnATablet", {1180, 820}, 7, OrientationMode::portrait, true, kPortrait}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OrientationController, DiagonalAt160LogicalPixelsPerInch) {
  // The root of 390² + 844² is about 929.8 pixels, and divided by 160 that gives 5.81 inches.
  EXPECT_NEAR(OrientationController::diagonalInches({390, 844}), 5.81, 0.005);
  EXPECT_NEAR(OrientationController::diagonalInches({1180, 820}), 8.98, 0.005);
  EXPECT_NEAR(OrientationController::diagonalInches({600, 960}), 7.08, 0.005);
  // One side of zero makes the whole diagonal zero; the other side alone would have given 800 /
  // 160 = 5 inches.
  EXPECT_EQ(OrientationController::diagonalInches({0, 800}), 0);
}

TEST(OrientationController, ZeroSizeKeepsTheLastRealSize) {
  ScopedFakeClock clock;
  OrientationController controller;
  controller.setDeviceClass({390, 844});
  // A zero size after a real one is ignored. Taken at its word, it would turn this phone into a
  // tablet, as a zero size is with nothing before it.
  controller.setDeviceClass({0, 0});
  EXPECT_FALSE(controller.isTablet());
  EXPECT_EQ(controller.lastSize(), QSizeF(390, 844));
}

TEST(OrientationController, FlipOnlyWhereTheLandscapeSetIsInForce) {
  ScopedFakeClock clock;
  OrientationController controller;
  int persisted = 0;
  controller.onLandscapeRightChanged = [&](bool) { ++persisted; };

  controller.setDeviceClass({390, 844});  // a phone in the device mode
  // A phone in the device mode prefers portrait, so there is no landscape side to turn: the flip
  // changes nothing and persists nothing.
  controller.flip();
  EXPECT_TRUE(controller.landscapeRight());
  controller.setMode(OrientationMode::portrait);
  controller.flip();
  EXPECT_EQ(persisted, 0);

  // The landscape mode puts the landscape set in force even on a phone, so this flip goes through
  // and calls the callback once.
  controller.setMode(OrientationMode::landscape);
  controller.flip();
  EXPECT_FALSE(controller.landscapeRight());
  EXPECT_EQ(controller.preferredOrientations(), kLandscapeLeftFirst);
  EXPECT_EQ(persisted, 1);
}

TEST(OrientationController, UserChangesPersistAndNotifyAtOnceRestoresDoNeither) {
  ScopedFakeClock clock;
  OrientationController controller;
  QList<OrientationMode> modes;
  QList<double> thresholds;
  int notified = 0;
  controller.onModeChanged = [&](OrientationMode mode) { modes << mode; };
  controller.onTabletThresholdChanged = [&](double inches) { thresholds << inches; };
  QObject::connect(&controller, &OrientationController::changed, [&] { ++notified; });

  controller.restoreMode(OrientationMode::portrait);
  controller.restoreTabletThresholdInches(8);
  EXPECT_EQ(notified, 0);  // deferred
  clock.flush();
  // One notification for each restore; the two are deferred but not merged.
  EXPECT_EQ(notified, 2);
  // Restored values must not come back through the persistence callbacks, which are for changes
  // the user makes.
  EXPECT_TRUE(modes.isEmpty());
  EXPECT_TRUE(thresholds.isEmpty());

  controller.setMode(OrientationMode::landscape);
  EXPECT_EQ(notified, 3);  // at once
  EXPECT_EQ(modes, QList<OrientationMode>{OrientationMode::landscape});
  controller.setMode(OrientationMode::landscape);  // unchanged: nothing
  EXPECT_EQ(modes.size(), 1);

  // The restore above already made the threshold 8.
  controller.setTabletThresholdInches(8);  // unchanged: nothing
  EXPECT_TRUE(thresholds.isEmpty());
  controller.setTabletThresholdInches(9);  // no real size yet: stored, class kept
  EXPECT_EQ(thresholds, QList<double>{9});
  // With no size to judge, the new threshold leaves the class the controller started with.
  EXPECT_TRUE(controller.isTablet());
}

TEST(OrientationController, ThresholdChangeReclassifiesTheLastSize) {
  ScopedFakeClock clock;
  OrientationController controller;
  controller.setDeviceClass({600, 960});
  ASSERT_TRUE(controller.isTablet());
  // No new size is given: the controller measures the remembered 7.08 inches against 7.5, and both
  // the class and the preferred orientations follow.
  controller.setTabletThresholdInches(7.5);
  EXPECT_FALSE(controller.isTablet());
  EXPECT_EQ(controller.preferredOrientations(), kPortrait);
}

TEST(OrientationController, ModeNamesParseLeniently) {
  EXPECT_EQ(parseOrientationMode(QStringLiteral("portrait")), OrientationMode::portrait);
  EXPECT_EQ(parseOrientationMode(QStringLiteral("landscape")), OrientationMode::landscape);
  // An unknown name falls back to the device mode instead of failing, so an unexpected stored
  // value still yields a usable mode.
  EXPECT_EQ(parseOrientationMode(QStringLiteral("sideways")), OrientationMode::device);
  EXPECT_EQ(orientationModeName(OrientationMode::landscape), QStringLiteral("landscape"));
}

}  // namespace
}  // namespace kavro
