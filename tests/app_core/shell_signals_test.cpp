// The shell's small signals and flags: the alert's sequence, the device reset before and after the
// ready scope stored one, and the dine-in flag of a cart.
#include <gtest/gtest.h>

#include "app_core/alert_signal.h"
#include "app_core/app_state_support.h"
#include "app_core/device_reset.h"
#include "app_core/dine_in.h"
#include "app_core/realtime_signals.h"
#include "app_core/shell_state.h"

namespace kavro {
namespace {

// Equal commands must still reach the listener twice, so the sequence is what sets the second
// ping's signal apart from the first.
TEST(Alerts, EveryAlertGetsTheNextSequenceNumberFromOneEvenWhenEqual) {
  ProviderContainer container;
  EXPECT_FALSE(container.read(alertProvider).has_value());
  QList<qint64> heard;
  // The alert is still empty at this point and the lambda dereferences it unchecked, so this
  // relies on listen not calling back with the current value. The later check for exactly 1 and 2
  // confirms that.
  Subscription sub =
      container.listen(alertProvider, [&](const std::optional<AlertSignal>& s) { heard << s->sequence; });
  auto& alerts = container.notifier(alertProvider);
  EXPECT_EQ(alerts.emit(AlertCommand::ping()).sequence, 1);
  EXPECT_EQ(alerts.emit(AlertCommand::ping()).sequence, 2);
  EXPECT_EQ(heard, (QList<qint64>{1, 2}));
  EXPECT_EQ(container.read(alertProvider), (AlertSignal{2, AlertCommand::ping()}));
}

TEST(DeviceReset, BeforeTheReadyScopeStoredItRefreshesTheShellInstead) {
  auto fake = std::make_shared<test::FakeKavroBridge>();
  int route = 0;
  // The first read gives login and each later one deviceSetup, so a changed route proves that the
  // shell was read again.
  fake->onAppRoute = [&] { return route++ == 0 ? AppRoute::login : AppRoute::deviceSetup; };
  fake->onTillLock = [] { return test::freeTillLock(); };
  fake->onOwnOpenTill = [] { return std::nullopt; };
  fake->onCurrentSession = [] { return std::nullopt; };
  int armed = 0;
  int resets = 0;
  ProviderContainer container(
      {bridgeProvider.overrideWithValue(fake), realtimeArmerProvider.overrideWithValue([&] { ++armed; })});
  EXPECT_EQ(container.read(shellProvider).route, AppRoute::login);

  // No callback is stored yet, so reset falls back to a shell refresh, which also arms realtime
  // once.
  container.notifier(deviceResetProvider).reset();
  EXPECT_EQ(container.read(shellProvider).route, AppRoute::deviceSetup);
  EXPECT_EQ(armed, 1);

  // A stored callback replaces the fallback: resets goes to 1 while armed stays at 1.
  container.notifier(deviceResetProvider).set([&] { ++resets; });
  container.notifier(deviceResetProvider).reset();
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(armed, 1);
}

TEST(DineIn, TheCounterCartStartsOffATableCartOnAndResetReturnsThere) {
  ProviderContainer container;
  const auto counter = dineInProvider(std::nullopt);
  const auto table = dineInProvider(CartId(QStringLiteral("T4")));
  EXPECT_FALSE(container.read(counter));
  EXPECT_TRUE(container.read(table));
  // Both flags are moved off their defaults first, so that reset has something to undo. It returns
  // the restored value, false for the counter and true for the table.
  container.notifier(counter).set(true);
  container.notifier(table).set(false);
  EXPECT_FALSE(container.notifier(counter).reset());
  EXPECT_TRUE(container.notifier(table).reset());
  EXPECT_FALSE(container.read(counter));
  EXPECT_TRUE(container.read(table));
}

}  // namespace
}  // namespace kavro
