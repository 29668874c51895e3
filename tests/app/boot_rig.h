#pragma once
// A boot against simcore whose platform services are the test's: a vault in a temporary folder that
// can be made to fail, a recorded trace of the steps and of the configurations given to the core.

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <stdexcept>
#include <vector>

#include "app/boot.h"
#include "app/connectivity_service.h"
#include "app/ready_scope.h"
#include "app_core/orientation.h"
#include "core_bridge/generated/api/bridge.h"
#include "core_bridge/generated/api/device.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "platform/app_lifecycle.h"
#include "platform/network_monitor.h"
#include "simcore/runtime.h"
#include "test_support/new_database.h"
#include "toolkit/fake_clock.h"

namespace kavro::test {

struct QuietNetwork : NetworkMonitor {};
struct QuietLifecycle : AppLifecycle {};

// The ready scope's services with no network or lifecycle events; `armed` hears every arming.
inline ReadyScopeServices quietServices(std::function<void()> armed = [] {}) {
  ReadyScopeServices services;
  services.armer = [armed](const KavroCore&, Ref&) { return armed; };
  services.connectivity = [](std::shared_ptr<KavroBridge> core, ConnectivityCallbacks callbacks) {
    return std::make_unique<ConnectivityService>(std::move(core), std::move(callbacks),
                                                 std::make_unique<QuietNetwork>(),
                                                 std::make_unique<QuietLifecycle>());
  };
  return services;
}

struct BootRig {
  BootRig() {
    env.openVault = [this]() -> QCoro::Task<HostVault> {
      trace << QStringLiteral("vault");
      if (vaultFailures > 0) {
        --vaultFailures;
        if (vaultRefusal) throw KavroError::internal(*vaultRefusal);
        throw std::runtime_error("The device preferences could not be opened.");
      }
      co_return vault();
    };
    env.appSupportDir = [this] {
      trace << QStringLiteral("support");
      const QString path = dir.filePath(QStringLiteral("support"));
      QDir().mkpath(path);
      return path;
    };
    env.packageVersion = [this] {
      trace << QStringLiteral("version");
      return packageVersion;
    };
    env.startCore = [this](const KavroConfig& config) {
      trace << QStringLiteral("core");
      configs.push_back(config);
      return startCore(config, activated);
    };
    env.orientation = &orientation;
    env.platformLocale = QLocale(QLocale::English);
    env.baseUrl = QStringLiteral("https://cloud.test");
  }

  bool activated = true;  // false: the core starts on a device never set up

  // Takes its inputs by value: a test may end, and the rig go, while a core it started is still starting.
  static QCoro::Task<KavroCore> startCore(KavroConfig config, bool activate) {
    placeNewDatabase(config.dbPath());
    KavroCore core = co_await KavroCore::start(config);
    // A new data folder is a device not yet set up; unless a test wants that, it starts activated.
    if (activate) co_await core.bridge()->activateDevice(QStringLiteral("DEMO-1234"));
    co_return core;
  }

  HostVault vault() { return HostVault::openFile(dir.filePath(QStringLiteral("prefs.ini"))); }

  // A container whose boot runs on `env` as it stands now.
  std::unique_ptr<ProviderContainer> makeContainer() const {
    BootEnvironment e = env;
    return std::make_unique<ProviderContainer>(
        std::vector<Override>{bootProvider.overrideWith([e] { return std::make_unique<BootNotifier>(e); })});
  }

  // One round: the core runs what was asked, its replies arrive, and time moves by `step`.
  void deliver(Millis step = Millis{0}) {
    simcore::Runtime::instance().drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    clock.advance(step);
  }

  ScopedFakeClock clock;
  QTemporaryDir dir;
  OrientationController orientation;
  BootEnvironment env;
  QStringList trace;
  std::vector<KavroConfig> configs;
  QString packageVersion = QStringLiteral("2.4.0");
  int vaultFailures = 0;
  std::optional<QString> vaultRefusal;  // the storage's words a failing vault gives, else none
};

}  // namespace kavro::test
