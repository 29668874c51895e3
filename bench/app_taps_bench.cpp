// Single taps in the application as it starts (the boot rig, offscreen, the teller's till open on the
// Sell tab), each timed from the tap until what it leads to has been painted:
// - BM_TapTileToNewLine: the karak tile on an empty cart, until the new cart line is painted;
// - BM_TapTileToQuantity: the karak tile with its line in the cart, until the line painted shows the
//   new quantity (the quantity change);
// - BM_TapTileToItemSheet: the latte tile, until the item sheet is painted;
// - BM_CashChargeToDoneCard: the charge button with cash tendered, until the done card is painted.
// Counters: the wall and the UI thread's CPU (p50/p95 over the taps), and the core calls a tap made,
// synchronous and asynchronous (counted at the core's two dispatch entry points). Rounds of the event
// loop step the fake clock by a frame, so the wall is the work, not animation time; the worker's time
// is in the wall where the UI waits for its answer.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "app_rig.h"
#include "await_result.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/kavro_core.h"
#include "core_bridge/native_library.h"
#include "order_hub/order_providers.h"
#include "percentiles.h"
#include "simcore/runtime.h"
#include "tap_timing.h"

namespace {

using namespace kavro;
namespace hands = kavro::test::hands;

// ---- the core's calls, counted where they enter it ---------------------------------------------

std::atomic<int> syncCalls{0};
std::atomic<int> asyncCalls{0};
KavroCoreDispatchSyncFn realSync = nullptr;
KavroCoreDispatchAsyncFn realAsync = nullptr;

// Calls by operation while a tap is timed: (synchronous, asynchronous).
std::atomic<bool> tapTimed{false};
std::mutex byOperationLock;
std::map<int32_t, std::pair<int, int>> byOperation;

void countOperation(int32_t operation, bool sync) {
  if (!tapTimed) return;
  const std::lock_guard<std::mutex> lock(byOperationLock);
  std::pair<int, int>& n = byOperation[operation];
  ++(sync ? n.first : n.second);
}

KavroCoreReply countedSync(int32_t operation, uint8_t* vector, int32_t capacity, int32_t length) {
  ++syncCalls;
  countOperation(operation, true);
  return realSync(operation, vector, capacity, length);
}
void countedAsync(int32_t operation, int64_t port, uint8_t* vector, int32_t capacity, int32_t length) {
  ++asyncCalls;
  countOperation(operation, false);
  realAsync(operation, port, vector, capacity, length);
}

// The process image, with the two dispatch entry points counting what passes through them.
class CountingImage final : public NativeLibrary {
 public:
  QString label() const override { return image_.label(); }
  void* lookup(const char* symbol) const override {
    void* real = image_.lookup(symbol);
    if (real == nullptr) return nullptr;
    if (qstrcmp(symbol, KAVRO_CORE_SYM_DISPATCH_SYNC) == 0) {
      realSync = reinterpret_cast<KavroCoreDispatchSyncFn>(real);
      return reinterpret_cast<void*>(&countedSync);
    }
    if (qstrcmp(symbol, KAVRO_CORE_SYM_DISPATCH_ASYNC) == 0) {
      realAsync = reinterpret_cast<KavroCoreDispatchAsyncFn>(real);
      return reinterpret_cast<void*>(&countedAsync);
    }
    return real;
  }

 private:
  ProcessImage image_;
};

class Taps : public bench::AppRig {
 public:
  Taps() {
    env.startCore = [this](const KavroConfig& config) -> QCoro::Task<KavroCore> {
      KavroCore core = co_await KavroCore::start(
          CoreBridge::instance(), [] { return std::make_shared<CountingImage>(); }, config);
      co_await core.bridge()->activateDevice(QStringLiteral("DEMO-1234"));
      co_return core;
    };
    // The calls a tap makes, counted while it is timed.
    timer.onStart = [this] {
      sync0 = syncCalls, async0 = asyncCalls;
      tapTimed = true;
    };
    timer.onEnd = [this] {
      tapTimed = false;
      sync.push_back(syncCalls - sync0);
      async.push_back(asyncCalls - async0);
    };
    boot();
  }

  // Empties the walk-in cart through its state holder, as the cart's clear does (not timed).
  void emptyCart() {
    bench::awaitResult([](CartNotifier& cart) -> QCoro::Task<bool> {
      co_await cart.clear();
      co_return true;
    }(app->readyScope()->container().notifier(cartProvider(CartPlace::counter()))));
    hands::settle(*this, 30);
  }

  // Taps `w` and runs frames until `done` holds; false when it never did.
  bool timeTap(QWidget* w, const std::function<bool()>& done) { return timer.tap(w, done); }

  void report(benchmark::State& state, const char* bench) {
    bench::reportPercentiles(state, timer.wall, "wall");
    bench::reportPercentiles(state, timer.cpu, "ui_cpu");
    const auto mean = [](const std::vector<int>& v) {
      double sum = 0;
      for (int n : v) sum += n;
      return v.empty() ? 0.0 : sum / double(v.size());
    };
    state.counters["sync_calls"] = mean(sync);
    state.counters["async_calls"] = mean(async);
    state.counters["paints"] = mean(timer.paints);
    timer.reportRest(state, 1180.0 * 800.0);
    printOperations(bench, timer.wall.size());
    if (timer.tallyPaints) timer.printPaints(bench, timer.wall.size());
  }

  // The operations a tap called, by name, most first: what a cut would start from.
  static void printOperations(const std::string& bench, size_t taps) {
    const std::lock_guard<std::mutex> lock(byOperationLock);
    std::vector<std::pair<int32_t, std::pair<int, int>>> rows(byOperation.begin(), byOperation.end());
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
      return a.second.first + a.second.second > b.second.first + b.second.second;
    });
    std::fprintf(stderr, "%s: calls a tap, by operation (sync / async)\n", bench.c_str());
    const double n = taps == 0 ? 1.0 : double(taps);
    for (const auto& [number, calls] : rows) {
      const simcore::Operation* op = simcore::Runtime::instance().operation(number);
      std::fprintf(stderr, "  %-32s %5.2f / %5.2f\n", op != nullptr ? op->name : "?", calls.first / n,
                   calls.second / n);
    }
    byOperation.clear();
  }

  bench::TapTimer timer{*this};
  bench::PaintWatch& watch = timer.watch;
  std::vector<int> sync, async;
  int sync0 = 0, async0 = 0;
};

// One rig for the run, kept to the end: the boot and the sign-in are not what is measured. Null when
// the teller could not open the counter.
Taps* taps() {
  static Taps* rig = [] {
    bench::offscreenApplication("app_taps_bench");
    auto* made = new Taps;
    return made->openCounter() ? made : nullptr;
  }();
  return rig;
}

// The rig with no samples yet, or null when the teller could not open the counter (said as the
// benchmark's error).
Taps* begin(benchmark::State& state) {
  Taps* rig = taps();
  if (rig == nullptr) {
    state.SkipWithError("the teller could not open the counter");
    return nullptr;
  }
  rig->timer.clear(), rig->sync.clear(), rig->async.clear();
  {
    const std::lock_guard<std::mutex> lock(byOperationLock);
    byOperation.clear();
  }
  return rig;
}

void BM_TapTileToNewLine(benchmark::State& state) {
  Taps* rig = begin(state);
  if (rig == nullptr) return;
  for (auto _ : state) {
    state.PauseTiming();
    rig->emptyCart();
    state.ResumeTiming();
    if (!rig->timeTap(rig->shown("sell-tile.it-karak"), [rig] {
          return rig->watch.painted([](const QWidget* w) { return bench::named(w, "line-tap-"); });
        })) {
      state.SkipWithError("the new line was not painted");
      break;
    }
  }
  rig->report(state, __func__);
}
KAVRO_BENCHMARK(BM_TapTileToNewLine)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_TapTileToQuantity(benchmark::State& state) {
  Taps* rig = begin(state);
  if (rig == nullptr) return;
  int inCart = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The last tap's flow runs on after its paint (the flight to the cart): a tap meanwhile is dropped,
    // as the screen takes one tap at a time.
    hands::settle(*rig, 10);
    if (inCart == 0 || inCart >= 10) {
      rig->emptyCart();
      rig->tap("sell-tile.it-karak");
      inCart = 1;
    }
    state.ResumeTiming();
    // The line's face reads its quantity first ("2× Karak"): done once one reading the new one is painted.
    const QString now = QString::number(++inCart) + QStringLiteral("×");
    if (!rig->timeTap(rig->shown("sell-tile.it-karak"), [rig, now] {
          return rig->watch.painted([&now](const QWidget* w) {
            QString read = w->accessibleName();
            read.remove(QChar(0x2066)).remove(QChar(0x2069));  // the quantity's direction marks
            return bench::named(w, "line-tap-") && read.startsWith(now);
          });
        })) {
      state.SkipWithError("the new quantity was not painted");
      break;
    }
  }
  rig->report(state, __func__);
}
KAVRO_BENCHMARK(BM_TapTileToQuantity)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_TapTileToItemSheet(benchmark::State& state) {
  Taps* rig = begin(state);
  if (rig == nullptr) return;
  for (auto _ : state) {
    if (!rig->timeTap(rig->shown("sell-tile.it-latte"), [rig] {
          return rig->watch.painted([](const QWidget* w) { return bench::named(w, "item-detail-sheet"); });
        })) {
      state.SkipWithError("the item sheet was not painted");
      break;
    }
    state.PauseTiming();
    // Configured and added to the cart, which closes the sheet; the cart emptied again.
    hands::settle(*rig, 40);
    const bool added = rig->tap("item-size-Large") && rig->tapReading("item-detail-sheet", "Full-fat milk") &&
                       rig->tapReading("item-detail-sheet", "Add to cart", 60);
    rig->emptyCart();
    state.ResumeTiming();
    if (!added) {
      state.SkipWithError("the item sheet did not close");
      break;
    }
  }
  rig->report(state, __func__);
}
KAVRO_BENCHMARK(BM_TapTileToItemSheet)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_CashChargeToDoneCard(benchmark::State& state) {
  Taps* rig = begin(state);
  if (rig == nullptr) return;
  for (auto _ : state) {
    state.PauseTiming();
    rig->emptyCart();
    const bool ready = rig->tap("sell-tile.it-karak") && rig->tap("cart-charge", 60) &&
                       rig->tap("method.cash") && rig->typeAmount(rig->shown("charge-sheet"), "50");
    state.ResumeTiming();
    if (!ready) {
      state.SkipWithError("the charge sheet could not be filled");
      break;
    }
    if (!rig->timeTap(rig->shown("charge.button"), [rig] {
          return rig->watch.painted([](const QWidget* w) { return bench::named(w, "done-card"); });
        })) {
      state.SkipWithError("the done card was not painted");
      break;
    }
    state.PauseTiming();
    const bool next = rig->tap("done-new-sale", 60);
    state.ResumeTiming();
    if (!next) {
      state.SkipWithError("the done view did not give way to the next sale");
      break;
    }
  }
  rig->report(state, __func__);
}
KAVRO_BENCHMARK(BM_CashChargeToDoneCard)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
