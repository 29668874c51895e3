#pragma once
// simcore's demo branch in a temporary database, on the widgets application of a benchmark: the device
// activated with the demo code, the teller (PIN 1111) signed in with a till open at the suggested
// float, and as many card sales of karak as a benchmark asks for.

#include <QTemporaryDir>

#include <memory>

#include "await_result.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/generated/api/all.h"
#include "core_bridge/generated/kavro_bridge_impl.h"
#include "simcore/runtime.h"

namespace kavro::bench {

struct DemoShift {
  ShutdownWatcher watcher;
  CoreBridge bridge{watcher};
  QTemporaryDir dir;
  std::shared_ptr<KavroBridge> core;

  // `program` is a literal: it names the benchmark's application.
  explicit DemoShift(const char* program) {
    offscreenApplication(program);
    bridge.init(std::make_shared<ProcessImage>());
    core = awaitResult(KavroBridgeImpl::newInstance(
        bridge, KavroConfig(QStringLiteral("https://bench.example"), QStringLiteral("prod"),
                            dir.filePath(QStringLiteral("kavro.db")), QStringLiteral("en"), std::nullopt)));
    awaitResult(core->activateDevice(QStringLiteral("DEMO-1234")));
    awaitResult(core->signIn(LoginRequest(LoginMode::pin, std::nullopt, QStringLiteral("1111"), std::nullopt,
                                          std::nullopt, std::nullopt)));
    awaitResult(core->openTill(awaitResult(core->suggestedOpeningCashMinor()), std::nullopt));
  }

  // `count` card sales, the quantity of each going round from 1 to `cycle`.
  void cardSales(int count, int cycle) {
    const CheckoutInput byCard(QStringLiteral("card"), 0, 0, std::nullopt, std::nullopt, {}, std::nullopt, {},
                               false, std::nullopt);
    for (int i = 0; i < count; ++i) {
      awaitResult(core->cartAdd(std::nullopt, QStringLiteral("it-karak"), QString(), 1 + i % cycle));
      awaitResult(core->checkout(std::nullopt, byCard));
    }
  }
};

}  // namespace kavro::bench
