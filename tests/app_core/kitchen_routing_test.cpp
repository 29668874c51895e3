// The branch's kitchen routing: which modes show the kitchen at the till, and the mode read from the
// branch and kept through an offline error.
#include <gtest/gtest.h>

#include "app_core/app_state_support.h"
#include "app_core/connectivity_state.h"
#include "app_core/kitchen_routing.h"
#include "simcore/core_error.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

// The match is exact and case-sensitive: "Till" is refused just like a missing, an empty or
// another mode.
TEST(TillShowsKitchen, OnlyForTillAndBoth) {
  EXPECT_TRUE(tillShowsKitchen(QStringLiteral("till")));
  EXPECT_TRUE(tillShowsKitchen(QStringLiteral("both")));
  for (const std::optional<QString>& other :
       {std::optional<QString>(), std::optional<QString>(QString()),
        std::optional<QString>(QStringLiteral("kitchen")), std::optional<QString>(QStringLiteral("Till"))}) {
    EXPECT_FALSE(tillShowsKitchen(other)) << other.value_or(QStringLiteral("<none>")).toStdString();
  }
}

TEST(KitchenRoutingMode, ReadsTheBranchSettingAndOnAnOfflineErrorKeepsItAndAsksForAProbe) {
  ScopedFakeClock clock;
  test::SimcoreCore sim;
  ProviderContainer container({coreProvider.overrideWithValue(sim.core())});
  // The first read has no value yet. The setting shows only once the clock is flushed and the
  // core's answer delivered, so callers must cope with an unknown mode.
  EXPECT_EQ(container.read(kitchenRoutingModeProvider), std::nullopt);
  clock.flush();
  test::deliver();
  EXPECT_EQ(container.read(kitchenRoutingModeProvider), QStringLiteral("till"));

  int probes = 0;
  container.notifier(connectivityRefreshProvider).set([&] { ++probes; });
  // Set before the pulse, because the pulse brings on the reread that has to meet this error.
  simcore::TestControl::failWith(149, simcore::CoreError::offline(QStringLiteral("no route")));
  container.notifier(connectivityPulseProvider).bump();
  test::deliver();
  // The offline error asks for one connectivity probe through the callback set above, not for a
  // series of them.
  EXPECT_EQ(probes, 1);
  // The earlier answer survives the failed reread; falling back to no value would hide the kitchen
  // at the till.
  EXPECT_EQ(container.read(kitchenRoutingModeProvider), QStringLiteral("till"));
}

}  // namespace
}  // namespace kavro
