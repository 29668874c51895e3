// The interface language as the picker changes it: every reader of the core reads its texts again.
#include <gtest/gtest.h>

#include <QStringList>

#include "app_core/app_state_support.h"
#include "app_core/core_access.h"
#include "app_core/locale_state.h"
#include "state/widget_ref.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

TEST(Locale, SettingTheCurrentCodeAgainStillMovesTheGenerationAndRebuildsEveryReaderOfTheCore) {
  ScopedFakeClock clock;
  test::SimcoreCore sim;
  QStringList stored;
  ProviderContainer container(
      {coreProvider.overrideWithValue(sim.core()),
       localePersisterProvider.overrideWithValue([&](const QString& code) { stored << code; })});
  // Counts how often the text is built, which shows whether a reader that goes through
  // `localizedBridge` was really run again.
  int textBuilds = 0;
  Provider<QString> signInText([&](Ref& ref) {
    ++textBuilds;
    return localizedBridge(ref)->tr(QStringLiteral("login.sign_in"));
  });
  int viewBuilds = 0;
  WidgetRef view(container, [&] {
    ++viewBuilds;
    // The result is dropped: asking for the bridge is enough to make this view a reader of the
    // core, rebuilt along with it.
    bridge(view);
  });
  view.rebuildNow();
  const QString english = container.read(signInText);
  EXPECT_EQ(container.read(localeProvider), (LocaleState{QStringLiteral("en"), false}));

  auto& locale = container.notifier(localeProvider);
  locale.set(QStringLiteral("ar"));
  // Time is faked, so the view gets its chance to rebuild only when the frames are advanced here.
  clock.advance(Clock::kFrameInterval * 2);
  EXPECT_EQ(container.read(localeProvider), (LocaleState{QStringLiteral("ar"), true}));
  EXPECT_EQ(container.read(localeGenerationProvider), 1);
  EXPECT_NE(container.read(signInText), english);

  locale.set(QStringLiteral("ar"));
  clock.advance(Clock::kFrameInterval * 2);
  EXPECT_EQ(container.read(localeGenerationProvider), 2);
  // Read so that the count below takes in a build for the second setting; the text itself is not
  // needed.
  container.read(signInText);
  // Three builds for each reader: the first one, the change to "ar", and "ar" set again. If an
  // equal code were ignored, both counts would stop at two.
  EXPECT_EQ(textBuilds, 3);
  EXPECT_EQ(viewBuilds, 3);
  // The repeated code is handed to the persister as well, not only the first one.
  EXPECT_EQ(stored, (QStringList{"ar", "ar"}));
}

}  // namespace
}  // namespace kavro
