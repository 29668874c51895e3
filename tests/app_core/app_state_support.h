#pragma once
// What the tests of the application-wide state share: a container over a scripted bridge, a core
// started against simcore, and the delivery of simcore's replies.

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include "app_core/core_access.h"
#include "core_bridge/core_bridge.h"
#include "test_support/fake_core.h"
#include "core_bridge/generated/api/all.h"
#include "core_bridge/kavro_core.h"
#include "core_bridge/native_library.h"
#include "simcore/runtime.h"
#include "simcore/test_control.h"
#include "state/provider.h"
#include "test_support/fake_kavro_bridge.h"
#include "test_support/new_database.h"

namespace kavro::test {

// Lets simcore's worker finish and hands its replies to the waiting coroutines.
inline void deliver() {
  simcore::Runtime::instance().drain();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// The lock of a core that holds no till on this device: unlocked, opening allowed.
inline TillLockView freeTillLock() {
  return TillLockView({.canOpen = true});
}

// A container whose core is a FakeKavroBridge.
struct FakeCoreScope {
  std::shared_ptr<FakeKavroBridge> fake = std::make_shared<FakeKavroBridge>();
  ProviderContainer container{{bridgeProvider.overrideWithValue(fake)}};
};

// A core started against simcore; every control is reset afterwards.
class SimcoreCore {
 public:
  SimcoreCore() {
    placeNewDatabase(dbPath());
    auto task = KavroCore::start(
        bridge_, [] { return std::make_shared<ProcessImage>(); },
        KavroConfig(
            {.baseUrl = QStringLiteral("https://demo.example"), .environment = QStringLiteral("prod"),
             .dbPath = dbPath(),
             .locale = QStringLiteral("en")}));
    deliver();
    core_.emplace(takeResult(task));
    // A new database is a device not yet set up; these tests start on one activated for the demo branch.
    auto activated = bridge().activateDevice(QStringLiteral("DEMO-1234"));
    deliver();
    takeResult(activated);
  }
  ~SimcoreCore() {
    core_.reset();
    simcore::TestControl::reset();
  }
  SimcoreCore(const SimcoreCore&) = delete;
  SimcoreCore& operator=(const SimcoreCore&) = delete;

  const KavroCore& core() const { return *core_; }
  KavroBridge& bridge() { return *core_->bridge(); }
  QString dbPath() const { return dir_.filePath(QStringLiteral("kavro.db")); }

 private:
  QTemporaryDir dir_;  // the core's database, one per test
  ShutdownWatcher watcher_;  // not the process one: firing it would stop simcore's worker
  CoreBridge bridge_{watcher_};
  std::optional<KavroCore> core_;
};

}  // namespace kavro::test
