// Synchronous calls on the UI thread while simcore's worker commits card checkouts back to back (a
// karak added, then checked out, again as soon as the reply is in). One iteration is one call, a
// quarter of a millisecond after the last (as a screen that builds or paints makes them), so a share
// of the calls meets the worker inside a write. Each call's latency is taken by itself: the run
// reports the median, the 99th percentile and the longest, with the checkouts committed meanwhile.
// The reads (every synchronous operation the schema marks `read`, `can` among them) answer beside the
// write; `appRoute`, a synchronous write, takes its turn behind it, for comparison.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "demo_branch.h"

namespace {

using namespace kavro;

bench::DemoShift& shift() {
  static bench::DemoShift s("sync_read_bench");
  return s;
}

QCoro::Task<> checkoutsWhile(KavroBridge& core, const bool& running, int& committed) {
  const CheckoutInput byCard({.methodId = MethodId(QStringLiteral("card"))});
  while (running) {
    co_await core.cartAdd(std::nullopt, QStringLiteral("it-karak"), QString(), 1);
    co_await core.checkout(std::nullopt, byCard);
    ++committed;
  }
}

void whileCheckingOut(benchmark::State& state, const std::function<void(KavroBridge&)>& call) {
  KavroBridge& core = *shift().core;
  bool running = true;
  int committed = 0;
  QCoro::Task<> loop = checkoutsWhile(core, running, committed);
  std::vector<qint64> nanos;
  QElapsedTimer timer;
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::microseconds(250));
    QCoreApplication::processEvents();  // the next checkout goes out as soon as the last one's reply is in
    state.ResumeTiming();
    timer.start();
    call(core);
    nanos.push_back(timer.nsecsElapsed());
  }
  running = false;
  while (!loop.isReady()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  std::sort(nanos.begin(), nanos.end());
  const auto at = [&](double share) { return double(nanos[size_t(share * double(nanos.size() - 1))]) / 1000.0; };
  state.counters["p50_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = at(1.0);
  state.counters["checkouts"] = committed;
}

BENCHMARK_CAPTURE(whileCheckingOut, deviceConfig, [](KavroBridge& core) { (void)core.deviceConfig(); })
    ->Iterations(4000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(whileCheckingOut, syncStatus, [](KavroBridge& core) { (void)core.syncStatus(); })
    ->Iterations(4000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(whileCheckingOut, tr, [](KavroBridge& core) { (void)core.tr(QStringLiteral("order.pay")); })
    ->Iterations(4000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(whileCheckingOut, can, [](KavroBridge& core) { (void)core.can(QStringLiteral("orders.create")); })
    ->Iterations(4000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(whileCheckingOut, appRoute_takesItsTurn, [](KavroBridge& core) { (void)core.appRoute(); })
    ->Iterations(4000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
