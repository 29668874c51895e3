// A write operation's round trip through simcore's real entry points: the call, the worker runs it
// as one transaction committed to the database, the reply reaches the UI thread and the awaiting
// coroutine resumes. On a database file (WAL, a durable commit) and in memory, to tell the disk
// apart from the rest; and a synchronous read of the same row for scale.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <memory>

#include "core_bridge/core_bridge.h"
#include "core_bridge/generated/api/all.h"
#include "core_bridge/generated/kavro_bridge_impl.h"
#include "simcore/runtime.h"

namespace {

using namespace kavro;

QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "store_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication instance(argc, argv);
  return instance;
}

void wait(QCoro::Task<void>& task) {
  while (!task.isReady()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

QCoro::Task<void> start(CoreBridge& bridge, QString dbPath, std::shared_ptr<KavroBridge>& out) {
  out = co_await KavroBridgeImpl::newInstance(
      bridge, KavroConfig({.baseUrl = QStringLiteral("https://bench.example"), .environment = QStringLiteral("prod"),
                           .dbPath = dbPath,
                           .locale = QStringLiteral("en")}));
}

struct Started {
  ShutdownWatcher watcher;
  CoreBridge bridge{watcher};
  QTemporaryDir dir;
  std::shared_ptr<KavroBridge> onFile;
  std::shared_ptr<KavroBridge> inMemory;

  std::shared_ptr<KavroBridge> open(const QString& dbPath) {
    std::shared_ptr<KavroBridge> core;
    QCoro::Task<void> opening = start(bridge, dbPath, core);
    wait(opening);
    return core;
  }
  Started() {
    app();
    bridge.init(std::make_shared<ProcessImage>());
    onFile = open(dir.filePath(QStringLiteral("kavro.db")));
    inMemory = open(QStringLiteral(":memory:"));
  }
};

Started& started() {
  static Started s;
  return s;
}

void writeRoundTrip(benchmark::State& state, KavroBridge& core) {
  bool on = false;
  for (auto _ : state) {
    QCoro::Task<void> task = core.setDeviceReceiptStub(on = !on);
    wait(task);
  }
}

void WriteRoundTripOnFile(benchmark::State& state) {
  writeRoundTrip(state, *started().onFile);
}
BENCHMARK(WriteRoundTripOnFile)->UseRealTime();

void WriteRoundTripInMemory(benchmark::State& state) {
  writeRoundTrip(state, *started().inMemory);
}
BENCHMARK(WriteRoundTripInMemory)->UseRealTime();

void ReadDeviceConfigSync(benchmark::State& state) {
  KavroBridge& core = *started().onFile;
  for (auto _ : state) benchmark::DoNotOptimize(core.deviceConfig());
}
BENCHMARK(ReadDeviceConfigSync);

}  // namespace
