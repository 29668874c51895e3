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
#include <QPaintEvent>
#include <QPointer>

#include <fcntl.h>
#include <time.h>
#include <typeinfo>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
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

// ---- paints seen while a tap is timed ------------------------------------------------------------

class PaintWatch : public QObject {
 public:
  PaintWatch() { qApp->installEventFilter(this); }
  ~PaintWatch() override { qApp->removeEventFilter(this); }
  void clear() {
    painted_.clear();
    windowAreas_.clear();
  }
  int count() const { return int(painted_.size()); }
  // Adds the widgets painted since clear() to `into`, by class and name.
  void tally(std::map<QString, int>& into) const {
    for (const QPointer<QWidget>& w : painted_)
      if (w) ++into[QString::fromLatin1(typeid(*w.data()).name()) + QLatin1Char(' ') + w->objectName()];
  }
  // The widgets painted from the `from`th paint event on (object name, else class), and before them
  // the rectangles the window painted since `areasFrom`: what one frame painted, and why.
  QString frameFrom(int from, qsizetype areasFrom) const {
    QStringList out;
    for (qsizetype i = areasFrom; i < windowAreas_.size(); ++i) {
      const QRect& r = windowAreas_[i];
      out << QStringLiteral("[%1x%2+%3+%4]").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
    }
    for (size_t i = size_t(from); i < painted_.size(); ++i)
      if (const QWidget* w = painted_[i].data())
        out << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                          : w->objectName());
    return out.join(QLatin1Char(' '));
  }
  qsizetype windowAreas() const { return windowAreas_.size(); }
  // The window's pixels painted since the `from`th rectangle.
  qint64 areaFrom(qsizetype from) const {
    qint64 area = 0;
    for (qsizetype i = from; i < windowAreas_.size(); ++i) area += qint64(windowAreas_[i].width()) * windowAreas_[i].height();
    return area;
  }
  // Whether a widget that `accept`s, or one inside it, was painted since clear().
  bool painted(const std::function<bool(const QWidget*)>& accept) const {
    for (const QPointer<QWidget>& w : painted_)
      for (const QWidget* at = w.data(); at != nullptr; at = at->parentWidget())
        if (accept(at)) return true;
    return false;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      if (w->isWindow())
        for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) windowAreas_.push_back(r);
      painted_.emplace_back(w);
    }
    return false;
  }

 private:
  std::vector<QPointer<QWidget>> painted_;
  QList<QRect> windowAreas_;
};

bool named(const QWidget* w, const char* prefix) {
  return w->objectName().startsWith(QLatin1String(prefix));
}

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// perf's control fifos (`perf record -D -1 --control fifo:CTL,ACK`), named by APP_TAPS_PERF_CTL and
// APP_TAPS_PERF_ACK: the profile then holds the timed taps only, not the set-up between them.
class PerfGate {
 public:
  PerfGate() {
    const QByteArray ctl = qgetenv("APP_TAPS_PERF_CTL"), ack = qgetenv("APP_TAPS_PERF_ACK");
    if (ctl.isEmpty() || ack.isEmpty()) return;
    ctl_ = ::open(ctl.constData(), O_WRONLY | O_CLOEXEC);
    ack_ = ::open(ack.constData(), O_RDONLY | O_CLOEXEC);
  }
  ~PerfGate() {
    if (ctl_ >= 0) ::close(ctl_);
    if (ack_ >= 0) ::close(ack_);
  }
  void enable() { say("enable\n"); }
  void disable() { say("disable\n"); }

 private:
  // Waits for perf's acknowledgement, so the samples start and stop where the tap does.
  void say(const char* command) {
    if (ctl_ < 0 || ack_ < 0) return;
    if (::write(ctl_, command, std::strlen(command)) < 0) return;
    char reply[8];
    [[maybe_unused]] const ssize_t n = ::read(ack_, reply, sizeof reply);
  }
  int ctl_ = -1;
  int ack_ = -1;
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
    boot();
  }

  // Empties the walk-in cart through its state holder, as the cart's clear does (not timed).
  void emptyCart() {
    bench::awaitResult([](CartNotifier& cart) -> QCoro::Task<bool> {
      co_await cart.clear();
      co_return true;
    }(app->readyScope()->container().notifier(cartProvider(std::nullopt))));
    hands::settle(*this, 30);
  }

  // Taps `w` and runs frames until `done` holds (at most 240 frames); false when it never did.
  bool timeTap(QWidget* w, const std::function<bool()>& done) {
    if (w == nullptr || !w->isEnabled()) return false;
    watch.clear();
    perf.enable();
    const int sync0 = syncCalls, async0 = asyncCalls;
    const double cpu0 = threadCpuMs();
    const auto wall0 = std::chrono::steady_clock::now();
    tapTimed = true;
    test::tap(w, clock);
    bool reached = false;
    std::vector<double> frameMs;
    for (int frame = 0; frame < 240 && !(reached = done()); ++frame) {
      const auto frame0 = std::chrono::steady_clock::now();
      const int before = watch.count();
      const qsizetype areasBefore = watch.windowAreas();
      hands::settle(*this, 1);
      if (traceFrames)
        std::fprintf(stderr, "  frame %d: %d paint events\n", frame + 1, watch.count() - before);
      if (traceFrameWidgets)
        std::fprintf(stderr, "    %s\n", qPrintable(watch.frameFrom(before, areasBefore)));
      frameMs.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frame0).count());
    }
    tapTimed = false;
    const auto wall1 = std::chrono::steady_clock::now();
    const double cpu1 = threadCpuMs();
    perf.disable();

    paints.push_back(watch.count());
    if (tallyPaints) watch.tally(paintedBy);
    // With APP_TAPS_REST set: the frames after it, untimed, until one paints nothing (the slide's or
    // the fade's end), each with the window's area it painted; traced like the timed ones.
    if (toRest && reached) {
      int frames = 0, events = 0;
      qint64 area = 0;
      for (int frame = 0; frame < 120; ++frame) {
        const int before = watch.count();
        const qsizetype areasBefore = watch.windowAreas();
        hands::settle(*this, 1);
        if (watch.count() == before) break;
        ++frames, events += watch.count() - before;
        const qint64 frameArea = watch.areaFrom(areasBefore);
        area += frameArea;
        if (traceFrames)
          std::fprintf(stderr, "  to rest, frame %d: %d paint events, %lld px of the window\n", frame + 1,
                       watch.count() - before, static_cast<long long>(frameArea));
        if (traceFrameWidgets)
          std::fprintf(stderr, "    %s\n", qPrintable(watch.frameFrom(before, areasBefore)));
      }
      restFrames.push_back(frames);
      restPaints.push_back(events);
      restArea.push_back(double(area));
    }
    wall.push_back(std::chrono::duration<double, std::milli>(wall1 - wall0).count());
    cpu.push_back(cpu1 - cpu0);
    // With APP_TAPS_SLOW=ms: each tap slower than that, with its UI-thread CPU and each frame's wall.
    if (slowMs > 0 && wall.back() > slowMs) {
      QStringList frames;
      for (double ms : frameMs) frames << QString::number(ms, 'f', 1);
      std::fprintf(stderr, "  slow tap: %.1f ms wall, %.1f ms UI-thread CPU; frames %s ms\n", wall.back(),
                   cpu.back(), qPrintable(frames.join(QLatin1Char(' '))));
    }
    sync.push_back(syncCalls - sync0);
    async.push_back(asyncCalls - async0);
    return reached;
  }

  void report(benchmark::State& state, const char* bench) {
    bench::reportPercentiles(state, wall, "wall");
    bench::reportPercentiles(state, cpu, "ui_cpu");
    const auto mean = [](const std::vector<int>& v) {
      double sum = 0;
      for (int n : v) sum += n;
      return v.empty() ? 0.0 : sum / double(v.size());
    };
    state.counters["sync_calls"] = mean(sync);
    state.counters["async_calls"] = mean(async);
    state.counters["paints"] = mean(paints);
    if (toRest) {
      state.counters["rest_frames"] = mean(restFrames);
      state.counters["rest_paints"] = mean(restPaints);
      double area = 0;
      for (double a : restArea) area += a;
      // The window's area painted after the tap's frame until rest, in whole windows.
      state.counters["rest_windows"] = restArea.empty() ? 0.0 : area / double(restArea.size()) / (1180.0 * 800.0);
      restFrames.clear(), restPaints.clear(), restArea.clear();
    }
    printOperations(bench, wall.size());
    if (tallyPaints) printPaints(bench, wall.size());
  }

  // With APP_TAPS_PAINTS set: the widgets a tap painted, by class and name, most first.
  void printPaints(const std::string& bench, size_t taps) {
    std::vector<std::pair<QString, int>> rows(paintedBy.begin(), paintedBy.end());
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::fprintf(stderr, "%s: paint events a tap, by widget\n", bench.c_str());
    const double n = taps == 0 ? 1.0 : double(taps);
    for (const auto& [widget, count] : rows)
      std::fprintf(stderr, "  %6.2f %s\n", count / n, qPrintable(widget));
    paintedBy.clear();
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

  PaintWatch watch;
  PerfGate perf;
  const bool tallyPaints = qEnvironmentVariableIsSet("APP_TAPS_PAINTS");
  // With APP_TAPS_FRAMES set: the paint events of each frame of a timed tap.
  const bool traceFrames = qEnvironmentVariableIsSet("APP_TAPS_FRAMES");
  // With APP_TAPS_FRAMES=widgets: and what each frame painted, the window's rectangles and the widgets.
  const bool traceFrameWidgets = qgetenv("APP_TAPS_FRAMES") == "widgets";
  const double slowMs = qEnvironmentVariableIntValue("APP_TAPS_SLOW");
  const bool toRest = qEnvironmentVariableIsSet("APP_TAPS_REST");
  std::vector<int> restFrames, restPaints;
  std::vector<double> restArea;
  std::map<QString, int> paintedBy;
  std::vector<double> wall, cpu;
  std::vector<int> sync, async, paints;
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
  rig->wall.clear(), rig->cpu.clear(), rig->sync.clear(), rig->async.clear(), rig->paints.clear();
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
          return rig->watch.painted([](const QWidget* w) { return named(w, "line-tap-"); });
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
            return named(w, "line-tap-") && read.startsWith(now);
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
          return rig->watch.painted([](const QWidget* w) { return named(w, "item-detail-sheet"); });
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
          return rig->watch.painted([](const QWidget* w) { return named(w, "done-card"); });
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
