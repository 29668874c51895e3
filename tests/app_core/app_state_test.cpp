// The application-wide state: the core accessor and the appearance choices. The language, the
// shell's small signals and the kitchen routing have files of their own, so a change to one of their
// headers recompiles only its own tests.
#include <gtest/gtest.h>

#include <QWidget>

#include "app_core/app_state_support.h"
#include "app_core/appearance_state.h"
#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "design_system/chrome_values.h"
#include "state/widget_ref.h"
#include "toolkit/fake_clock.h"
#include "toolkit/media.h"

namespace kavro {
namespace {

// With no overrides in the container, reading bridgeProvider throws a StateFailure whose message
// names coreProvider, and the text is compared exactly.
TEST(CoreProvider, ReadBeforeTheBootBoundItIsAStateFailureWithItsMessage) {
  ProviderContainer container;
  try {
    container.read(bridgeProvider);
    // Reached only if the read returns. FAIL records the failure and returns from the test, so the
    // catch below does not hide it.
    FAIL() << "an unbound core was read";
  } catch (const StateFailure& e) {
    EXPECT_STREQ(e.what(), "coreProvider read before boot override");
  }
}

struct ParseCase {
  const char* text;
  SellLayout::Value expected;
};

// Matching is by whole string and case: "fast" and "legacy" give fast, while " fast", "FAST", the
// empty string and unknown words fall back to standard without an error.
TEST(SellLayoutParse, OnlyTheExactStoredNamesGiveFast) {
  const ParseCase cases[] = {
      {"fast", SellLayout::fast},       {"legacy", SellLayout::fast},      {"standard", SellLayout::standard},
      {"FAST", SellLayout::standard},   {" fast", SellLayout::standard},   {"", SellLayout::standard},
      {"Legacy", SellLayout::standard}, {"reduced", SellLayout::standard},
  };
  for (const ParseCase& c : cases) {
    // The quotes in the message keep the empty text and the leading space of " fast" readable in a
    // failure.
    EXPECT_EQ(SellLayout::parse(QString::fromUtf8(c.text)), c.expected) << '"' << c.text << '"';
  }
}

struct MotionScopeRow {
  const char* name;
  bool platformReduced;  // stood in for by an outer override
  MotionChoice choice;
  bool reduced;
};

class MotionScopeTable : public ::testing::TestWithParam<MotionScopeRow> {};

TEST_P(MotionScopeTable, TheChoiceForcesTheSettingOrLeavesThePlatformsInForce) {
  const MotionScopeRow& r = GetParam();
  QWidget window;
  auto* shell = new QWidget(&window);
  auto* page = new QWidget(shell);
  // The page has no override of its own, so what it reads comes from its ancestors: the window
  // plays the platform and the shell carries the scope under test.
  overrideMedia(&window, {.reducedMotion = r.platformReduced});
  // Set on the same widget that motionScope then changes, so a scope that replaced the shell's
  // whole override would lose the 120.
  overrideMedia(shell, {.keyboardInset = 120.0});
  // Starts from a different choice than the row's, so leftovers show. In systemLeavesAFullPlatform
  // the shell is first forced to reduced, then system must clear that and let the window's false
  // through.
  motionScope(shell, MotionChoice::reduced == r.choice ? MotionChoice::full : MotionChoice::reduced);
  motionScope(shell, r.choice);  // a later choice replaces the earlier one
  EXPECT_EQ(motionReduced(page), r.reduced);
  EXPECT_EQ(mediaOf(page).keyboardInset, 120.0) << "the scope's other overrides stay";
}

// The row names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Appearance, MotionScopeTable,
    ::testing::Values(MotionScopeRow{"fullTurnsAnimationsOnOverAReducedPlatform", true, MotionChoice::full,
                                     false},
                      MotionScopeRow{"reducedTurnsThemOff", false, MotionChoice::reduced, true},
                      MotionScopeRow{"systemLeavesAReducedPlatform", true, MotionChoice::system, true},
                      MotionScopeRow{"systemLeavesAFullPlatform", false, MotionChoice::system, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Appearance, ChoicesStartFromTheirInitialValueAndStoreEverySetAlsoWithoutChange) {
  // Declared before the container because its persisters hold references to both lists.
  QList<ThemeChoice> themes;
  QList<SellLayout> layouts;
  ProviderContainer container(
      {themeChoicePersisterProvider.overrideWithValue([&](ThemeChoice c) { themes << c; }),
       sellLayoutPersisterProvider.overrideWithValue([&](SellLayout l) { layouts << l; }),
       sellLayoutProvider.overrideWith(
           [] { return std::make_unique<SellLayoutNotifier>(SellLayout::fast); })});
  EXPECT_EQ(container.read(themeChoiceProvider), ThemeChoice::light);
  EXPECT_EQ(container.read(motionChoiceProvider), MotionChoice::full);
  EXPECT_EQ(container.read(sellLayoutProvider), SellLayout::fast);

  container.notifier(themeChoiceProvider).set(ThemeChoice::dark);
  // The state is already dark, yet the persister must run again, which gives the second entry in
  // themes.
  container.notifier(themeChoiceProvider).set(ThemeChoice::dark);
  container.notifier(sellLayoutProvider).set(SellLayout::fast);
  EXPECT_EQ(container.read(themeChoiceProvider), ThemeChoice::dark);
  EXPECT_EQ(themes, (QList<ThemeChoice>{ThemeChoice::dark, ThemeChoice::dark}));
  // One entry, from the set to the value it already had; starting at fast stored nothing.
  EXPECT_EQ(layouts, (QList<SellLayout>{SellLayout::fast}));
}

}  // namespace
}  // namespace kavro
