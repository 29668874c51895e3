// The ready scope: the container's bindings in their order and what they start from, arming and the
// connectivity service after the first frame, and the device reset that rebuilds everything.
#include <gtest/gtest.h>

#include <QStringList>

#include "app/boot_rig.h"
#include "app/ready_scope.h"
#include "app/login_screen.h"
#include "app/role_shell.h"
#include "app_core/appearance_state.h"
#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "app_core/device_reset.h"
#include "app_core/language.h"
#include "app_core/realtime_signals.h"
#include "app_core/reauth_request.h"
#include "app_core/seams.h"
#include "design_system/theme.h"
#include "feature_order/order_seams.h"
#include "platform/app_lifecycle.h"
#include "platform/network_monitor.h"
#include "state/async_provider.h"

namespace kavro {
namespace {

struct FakeNetworkMonitor : NetworkMonitor {
  using NetworkMonitor::notify;
};
struct FakeAppLifecycle : AppLifecycle {};

// A booted core against simcore, and services that record what the scope does with them.
class ReadyScopeTest : public ::testing::Test, public test::BootRig {
 protected:
  ~ReadyScopeTest() override {
    scope.reset();
    bootContainer.reset();
  }

  BootData boot() {
    bootContainer = makeContainer();
    Subscription booting = bootContainer->listen(bootProvider, [](const AsyncValue<BootData>&) {}, true);
    for (int i = 0; i < 20 && !bootContainer->read(bootProvider).hasValue(); ++i) deliver(Clock::kFrameInterval);
    return *bootContainer->read(bootProvider).valueOrNone();
  }

  ReadyScopeServices services() {
    ReadyScopeServices s;
    s.armer = [this](const KavroCore&, Ref& ref) {
      ref.onDispose([this] { log << QStringLiteral("armer disposed"); });
      return std::function<void()>([this] { log << QStringLiteral("armed"); });
    };
    s.connectivity = [this](std::shared_ptr<KavroBridge> core, ConnectivityCallbacks callbacks) {
      auto monitor = std::make_unique<FakeNetworkMonitor>();
      network = monitor.get();
      log << QStringLiteral("connectivity");
      return std::make_unique<ConnectivityService>(std::move(core), std::move(callbacks), std::move(monitor),
                                                   std::make_unique<FakeAppLifecycle>());
    };
    return s;
  }

  void makeScope() {
    scope = std::make_unique<ReadyScope>(boot(), services(), [](QWidget* parent, int generation) {
      auto* shell = new QWidget(parent);
      shell->setObjectName(QStringLiteral("shell %1").arg(generation));
      return shell;
    });
    scope->resize(400, 300);
  }

  // The next frame, whatever the frame grid (or 100 ms when none is asked for).
  void frame() {
    const quint64 before = clock.frameCount();
    for (int i = 0; i < 100 && clock.frameCount() == before; ++i) deliver(Millis{1});
  }

  std::unique_ptr<ProviderContainer> bootContainer;
  std::unique_ptr<ReadyScope> scope;
  FakeNetworkMonitor* network = nullptr;
  QStringList log;
};

TEST_F(ReadyScopeTest, BindsItsProvidersInOrder) {
  const std::vector<Override> overrides = readyScopeOverrides(boot(), services().armer);
  const std::vector<const detail::ProviderBase*> expected{
      &coreProvider,          &themeChoiceProvider,          &motionChoiceProvider,
      &motionChoicePersisterProvider, &sellLayoutProvider, &sellLayoutPersisterProvider,
      &signedInHereProvider,  &localePersisterProvider, &themeChoicePersisterProvider, &realtimeArmerProvider,
      &reconfigureSheetProvider, &printerSettingsProvider, &shellHubsProvider, &shellHubFactsProvider, &tablePickerProvider,
      &tableOrderScreenProvider, &shellScreensProvider};
  ASSERT_EQ(overrides.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(&overrides[i].provider(), expected[i]) << "override " << i;
}

struct StoredChoices {
  const char* name;
  QString theme, motion, layout;  // as stored; empty: never written
  ThemeChoice wantTheme;
  MotionChoice wantMotion;
  SellLayout wantLayout;
};

class ReadyScopeStoredChoices : public ReadyScopeTest, public ::testing::WithParamInterface<StoredChoices> {};

TEST_P(ReadyScopeStoredChoices, StartFromTheVaultAndUnknownTextsFallBack) {
  const StoredChoices& row = GetParam();
  HostVault stored = vault();
  if (!row.theme.isEmpty()) stored.setThemeMode(row.theme);
  if (!row.motion.isEmpty()) stored.setMotion(row.motion);
  if (!row.layout.isEmpty()) stored.setSellLayout(row.layout);
  ProviderContainer container(readyScopeOverrides(boot(), services().armer));
  EXPECT_EQ(container.read(themeChoiceProvider), row.wantTheme);
  EXPECT_EQ(container.read(motionChoiceProvider), row.wantMotion);
  EXPECT_EQ(SellLayout::Value(container.read(sellLayoutProvider)), SellLayout::Value(row.wantLayout));
  EXPECT_EQ(container.read(coreProvider).bridge(), bootContainer->read(bootProvider).valueOrNone()->core.bridge());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ReadyScopeStoredChoices,
    ::testing::Values(
        StoredChoices{"freshInstall", {}, {}, {}, ThemeChoice::light, MotionChoice::full, SellLayout::standard},
        StoredChoices{"dark", "dark", "reduced", "fast", ThemeChoice::dark, MotionChoice::reduced, SellLayout::fast},
        StoredChoices{"system", "system", "system", "standard", ThemeChoice::system, MotionChoice::system,
                      SellLayout::standard},
        StoredChoices{"unknownTexts", "Dark", "none", "quick", ThemeChoice::light, MotionChoice::full,
                      SellLayout::standard}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReadyScopeTest, ThePersistersStoreTheChoicesNames) {
  ProviderContainer container(readyScopeOverrides(boot(), services().armer));
  container.notifier(themeChoiceProvider).set(ThemeChoice::system);
  container.notifier(motionChoiceProvider).set(MotionChoice::reduced);
  container.notifier(sellLayoutProvider).set(SellLayout::fast);
  container.read(localePersisterProvider)(QStringLiteral("ar"));
  const HostVault stored = vault();
  EXPECT_EQ(stored.themeMode(), QStringLiteral("system"));
  EXPECT_EQ(stored.motion(), QStringLiteral("reduced"));
  EXPECT_EQ(stored.sellLayout(), QStringLiteral("fast"));
  EXPECT_EQ(stored.locale(), QStringLiteral("ar"));
}

TEST_F(ReadyScopeTest, ArmsAndStartsConnectivityAfterTheFirstFrame) {
  makeScope();
  EXPECT_TRUE(log.isEmpty());
  EXPECT_EQ(scope->connectivity(), nullptr);
  EXPECT_FALSE(scope->container().read(deviceResetProvider).has_value());

  frame();
  EXPECT_EQ(log, (QStringList{"armed", "connectivity"}));
  ASSERT_NE(scope->connectivity(), nullptr);
  EXPECT_TRUE(scope->container().read(connectivityRefreshProvider).has_value());
  EXPECT_TRUE(scope->container().read(deviceResetProvider).has_value());

  // The service's first check pulses; a network change arms again.
  for (int i = 0; i < 5; ++i) deliver(Clock::kFrameInterval);
  EXPECT_GT(scope->container().read(connectivityPulseProvider), 0);
  log.clear();
  network->notify();
  EXPECT_EQ(log, QStringList{"armed"});
}

// On screen the arming waits for the frame that draws the scope (its own paint here), or half a second
// when no paint comes (a covered window).
TEST_F(ReadyScopeTest, AScopeOnScreenArmsOnceTheFrameThatDrawsItIsDone) {
  makeScope();
  scope->setAttribute(Qt::WA_DontShowOnScreen);  // shown, but painted only when asked
  scope->show();
  frame();
  EXPECT_TRUE(log.isEmpty()) << "not before its first frame";
  (void)scope->grab();
  EXPECT_TRUE(log.isEmpty()) << "not inside the frame";
  deliver();
  EXPECT_EQ(log, (QStringList{"armed", "connectivity"}));
  (void)scope->grab();
  deliver(Millis{600});
  EXPECT_EQ(log.count(QStringLiteral("armed")), 1) << "armed once, the half-second fallback included";
}

TEST_F(ReadyScopeTest, AScopeOnScreenThatNeverPaintsArmsAfterHalfASecond) {
  makeScope();
  scope->setAttribute(Qt::WA_DontShowOnScreen);
  scope->show();
  frame();
  deliver(Millis{480});
  EXPECT_TRUE(log.isEmpty());
  deliver(Millis{40});
  EXPECT_EQ(log, (QStringList{"armed", "connectivity"}));
}

TEST_F(ReadyScopeTest, ADeviceResetRebuildsTheShellOnAFreshContainer) {
  makeScope();
  frame();
  ProviderContainer* first = &scope->container();
  const QWidget* firstShell = scope->shell();
  first->notifier(reauthRequestProvider).bump();
  log.clear();

  first->notifier(deviceResetProvider).reset();
  EXPECT_EQ(scope->generation(), 0);  // after the current frame
  frame();
  EXPECT_EQ(scope->generation(), 1);
  EXPECT_NE(&scope->container(), first);
  EXPECT_NE(scope->shell(), firstShell);
  EXPECT_EQ(scope->shell()->objectName(), QStringLiteral("shell 1"));
  EXPECT_EQ(scope->shell()->geometry(), scope->rect());
  EXPECT_EQ(scope->connectivity(), nullptr);  // the old service stopped, the new one not yet started
  EXPECT_TRUE(log.isEmpty());                 // the old container still lives

  frame();
  // The new container is armed first, the old one disposed second.
  EXPECT_EQ(log, (QStringList{"armed", "connectivity", "armer disposed"}));
  EXPECT_NE(scope->connectivity(), nullptr);
  EXPECT_EQ(scope->container().read(reauthRequestProvider), 0);
}

TEST_F(ReadyScopeTest, TwoResetsBeforeAFrameEachReplaceTheContainerOfTheirTurn) {
  makeScope();
  frame();
  log.clear();
  scope->container().notifier(deviceResetProvider).reset();
  scope->container().notifier(deviceResetProvider).reset();
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(scope->generation(), 2);
  // The middle container is replaced before its arming runs, so it never builds an armer; the first
  // one's armer goes with it, before the last container is armed.
  EXPECT_EQ(log, (QStringList{"armer disposed", "armed", "connectivity"}));
}

TEST_F(ReadyScopeTest, AResetAskedOfAScopeThatIsGoneDoesNothing) {
  makeScope();
  frame();
  const std::function<void()> reset = *scope->container().read(deviceResetProvider);
  scope->resetDevice();  // scheduled for after this frame, but the scope goes first
  scope.reset();
  reset();
  frame();
  frame();
  EXPECT_EQ(log.count(QStringLiteral("armed")), 1);
}

}  // namespace
}  // namespace kavro
