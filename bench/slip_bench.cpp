// Rendering a kitchen chit whose note is one unbroken word of 1,000 to 100,000 characters, through
// simcore's real entry points: the layout cuts it into lines in one pass, so the time grows with the
// word's length, not with its square.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <memory>

#include "core_bridge/core_bridge.h"
#include "await_result.h"
#include "core_bridge/generated/api/all.h"
#include "core_bridge/generated/kavro_bridge_impl.h"
#include "simcore/runtime.h"

namespace {

using namespace kavro;

// QCoreApplication keeps references to argc and argv, so they are static like the instance and
// outlive every use of it.
QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "slip_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication instance(argc, argv);
  return instance;
}

// Declaration order matters: the bridge refers to the watcher, and the core, declared last, lets
// go of its handle before the temporary directory holding its database is removed.
struct Started {
  ShutdownWatcher watcher;
  CoreBridge bridge{watcher};
  QTemporaryDir dir;
  std::shared_ptr<KavroBridge> core;
  Started() {
    // The application must exist before waitFor below, which runs an event loop until the core is
    // ready.
    app();
    bridge.init(std::make_shared<ProcessImage>());
    core = QCoro::waitFor(KavroBridgeImpl::newInstance(
        bridge, KavroConfig({.baseUrl = QStringLiteral("https://bench.example"), .environment = QStringLiteral("prod"),
                             .dbPath = dir.filePath(QStringLiteral("kavro.db")),
                             .locale = QStringLiteral("en")})));
    bench::awaitResult(core->activateDevice(QStringLiteral("DEMO-1234")));
    bench::awaitResult(core->signIn(LoginRequest({.mode = LoginMode::pin, .pin = QStringLiteral("1111")})));
  }
};

void RenderChitWithOneLongWord(benchmark::State& state) {
  // Set up on the first call only and shared by all three lengths, so opening the core and signing
  // in stay out of the timing.
  static Started started;
  const KitchenChit chit({.name = QStringLiteral("Tea"),
                          .qty = 1,
                          .auxNote = QString(int(state.range(0)), QLatin1Char('w')),
                          .auxLabel = QStringLiteral("T4"),
                          .auxRef = QStringLiteral("A12"),
                          .auxTitle = QStringLiteral("Bar")});
  for (auto _ : state)
    benchmark::DoNotOptimize(bench::awaitResult(started.core->renderKitchenChit(chit, 32, PrinterBrand::epson)));
  // Gives Complexity() the word length as N for its curve fit: from 1,000 to 100,000 characters,
  // linear growth means about 100 times the time, quadratic about 10,000 times.
  state.SetComplexityN(state.range(0));
}
KAVRO_BENCHMARK(RenderChitWithOneLongWord)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity();

}  // namespace
