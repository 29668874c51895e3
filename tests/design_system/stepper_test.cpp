// The stepper's keys: bounds mute them, taps propose value ± 1, minus sits at the start edge.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QGridLayout>

#include <optional>

#include "design_system/design_support.h"
#include "design_system/stepper.h"
#include "harness/screens.h"
#include "harness/shown.h"

namespace kavro {
namespace {

using test::tap;

// One row gives a value with its bounds and the enabled state expected of each key; an empty max
// leaves the top open.
struct LimitRow {
  const char* name;
  int value;
  int min;
  std::optional<int> max;
  bool minus;  // enabled
  bool plus;
};

class StepperLimits : public ::testing::TestWithParam<LimitRow> {};

// Both keys are tapped in every row, muted or not, so a muted key has to stay silent as well as
// report itself disabled.
TEST_P(StepperLimits, KeysActOnlyWithinTheBounds) {
  const LimitRow& r = GetParam();
  ScopedFakeClock clock;
  test::HapticRecorder haptics;
  std::vector<int> proposed;
  QWidget window;
  // The callback only records and never calls setValue, so the second tap still starts from
  // r.value: the "inside" row, at 3, must propose 2 and then 4, not 2 and then 3.
  auto* stepper = new KavroStepper(r.value, [&](int v) { proposed.push_back(v); }, r.min, r.max, false, &window);
  window.show();
  EXPECT_EQ(stepper->minusEnabled(), r.minus);
  EXPECT_EQ(stepper->plusEnabled(), r.plus);
  tap(stepper->minusKey(), clock);
  tap(stepper->plusKey(), clock);
  std::vector<int> expected;
  if (r.minus) expected.push_back(r.value - 1);
  if (r.plus) expected.push_back(r.value + 1);
  EXPECT_EQ(proposed, expected);
  // One "selection" tick per proposal; a tap on a muted key must give none.
  EXPECT_EQ(haptics.events, std::vector<std::string>(expected.size(), "selection"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(stepper->minusKey())->state().disabled, !r.minus);
}

// "belowMin" starts outside its range: from -2 with a minimum of 0, plus proposes -1, one step up
// and not a jump to the bound. "singlePoint" has min equal to max, so nothing is proposed at all.
INSTANTIATE_TEST_SUITE_P(Stepper, StepperLimits,
                         ::testing::Values(LimitRow{"inside", 3, 1, 6, true, true},
                                           LimitRow{"atMin", 1, 1, 6, false, true},
                                           LimitRow{"atMax", 6, 1, 6, true, false},
                                           LimitRow{"noMax", 500, 0, std::nullopt, true, true},
                                           LimitRow{"belowMin", -2, 0, 6, false, true},
                                           LimitRow{"singlePoint", 4, 4, 4, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Stepper, NeverClampsAndFollowsTheCallersValue) {
  ScopedFakeClock clock;
  int shown = 1;
  QWidget window;
  // Declared before it is built because the callback captures it by reference; the callback first
  // runs on a tap, when the pointer is set.
  KavroStepper* stepper = nullptr;
  // Here the callback feeds the accepted value back, so the keys' state follows it: 1 goes to 2,
  // the maximum, which mutes plus until minus returns to 1.
  stepper = new KavroStepper(
      shown, [&](int v) { stepper->setValue(shown = v); }, 1, 2, false, &window);
  window.show();
  tap(stepper->plusKey(), clock);
  EXPECT_EQ(shown, 2);
  EXPECT_FALSE(stepper->plusEnabled());
  tap(stepper->plusKey(), clock);
  EXPECT_EQ(shown, 2) << "the muted key does nothing";
  tap(stepper->minusKey(), clock);
  EXPECT_EQ(shown, 1);
}

TEST(Stepper, FormsAndDirection) {
  ScopedFakeClock clock;
  QWidget window;
  auto* regular = new KavroStepper(2, nullptr, 0, std::nullopt, false, &window);
  auto* compact = new KavroStepper(2, nullptr, 0, std::nullopt, true, &window);
  // Widths add up as key, value box, key: 120 for the regular form and 86 for the compact one.
  EXPECT_EQ(regular->size(), QSize(44 + 32 + 44, 44));
  EXPECT_EQ(compact->size(), QSize(32 + 22 + 32, 36));
  EXPECT_DOUBLE_EQ(compact->valueScale(), 1.0);
  compact->setValue(4096);
  EXPECT_LT(compact->valueScale(), 1.0) << "four digits are scaled down to the 22-wide box";
  // The window is never shown, so the keys must swap places as soon as the direction changes.
  regular->setLayoutDirection(Qt::RightToLeft);
  EXPECT_GT(regular->minusKey()->x(), regular->plusKey()->x());
}

TEST(StepperGallery, FormsBoundsAndLongValues) {
  for (const test::Look& look : test::kLooks) {
    ScopedFakeClock clock;
    test::ThemedPage page(look);
    auto* grid = new QGridLayout(&page);
    grid->setSpacing(12);
    struct Case {
      const char* name;
      int value;
      int min;
      std::optional<int> max;
    };
    // The empty braces leave the last case without a maximum.
    const Case cases[] = {{"inside", 3, 1, 8}, {"at min", 1, 1, 8}, {"at max", 8, 1, 8}, {"long", 4096, 0, {}}};
    int row = 0;
    for (const Case& c : cases) {
      grid->addWidget(test::caption(QString::fromLatin1(c.name)), row, 0);
      // Built without a parent; adding it to the grid hands it to the page. No key is tapped here,
      // so the callback can be null.
      grid->addWidget(new KavroStepper(c.value, nullptr, c.min, c.max, false), row, 1);
      grid->addWidget(new KavroStepper(c.value, nullptr, c.min, c.max, true), row, 2);
      ++row;
    }
    page.resize(page.sizeHint());
    const test::Shown shown =
        test::Shown::render(&page, QStringLiteral("stepper_%1").arg(QLatin1StringView(look.name)));
    EXPECT_TRUE(shown.whole({"3", "1", "8", "4096"})) << look.name;
  }
}

}  // namespace
}  // namespace kavro
