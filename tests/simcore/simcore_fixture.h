#pragma once
// A facade over simcore through its real entry points, with a fresh core instance per test.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

#include "core_bridge/core_bridge.h"
#include "core_bridge/core_handle.h"
#include "core_bridge/fake_core.h"
#include "core_bridge/generated/kavro_bridge_impl.h"
#include "simcore/runtime.h"

namespace kavro::test {

class SimcoreFixture : public ::testing::Test {
 protected:
  ShutdownWatcher watcher;  // not the process one: firing it would stop simcore's worker
  CoreBridge bridge{watcher};
  std::unique_ptr<KavroBridgeImpl> core;

  void SetUp() override {
    bridge.init(std::make_shared<ProcessImage>());
    simcore::Instance* instance =
        simcore::Runtime::instance().adoptInstance(std::make_unique<simcore::Instance>());
    auto handle = std::make_shared<CoreHandle>(reinterpret_cast<quintptr>(instance), 0,
                                               bridge.callLayer().wire().releaseInstance());
    core = std::make_unique<KavroBridgeImpl>(bridge, std::move(handle));
  }

  template <typename T>
  T settled(QCoro::Task<T>& task) {
    simcore::Runtime::instance().drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    return takeResult(task);
  }
  template <typename T>
  T settled(QCoro::Task<T>&& task) {
    return settled(task);
  }
};

}  // namespace kavro::test
