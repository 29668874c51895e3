// The core call path: a synchronous round trip, the translated text of a key, and an asynchronous
// round trip (to the coroutine's resumption) beside a bare thread hand-off, through simcore's real
// entry points; and the codec on a large record.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/syscall.h>
#include <unistd.h>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "await_result.h"
#include "core_bridge/call_executor.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/generated/api/all.h"
#include "core_bridge/generated/kavro_bridge_impl.h"
#include "core_bridge/core_handle.h"
#include "core_bridge/generated/wrappers/session.h"
#include "simcore/runtime.h"

namespace {

using namespace kavro;

QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "core_call_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication instance(argc, argv);
  return instance;
}

struct Started {
  ShutdownWatcher watcher;
  CoreBridge bridge{watcher};
  quint64 handle = 0;
  Started() {
    app();
    bridge.init(std::make_shared<ProcessImage>());
    handle = reinterpret_cast<quintptr>(
        simcore::Runtime::instance().adoptInstance(std::make_unique<simcore::Instance>()));
  }
};

Started& started() {
  static Started s;
  return s;
}

constexpr qint32 kEcho = 9101;
void echo(simcore::Call& call) {
  call.value().writeI32(call.args().readI32());
}

void SyncRoundTrip(benchmark::State& state) {
  Started& s = started();
  for (auto _ : state)
    benchmark::DoNotOptimize(coreApiBridgeKavroBridgeVersion(s.bridge.callLayer(), s.handle));
}
KAVRO_BENCHMARK(SyncRoundTrip);

// A core instance of simcore's own (a session with its language), in a database of its own.
struct Session {
  QTemporaryDir dir;
  std::shared_ptr<KavroBridge> core;
  explicit Session(CoreBridge& bridge) {
    core = bench::awaitResult(KavroBridgeImpl::newInstance(
        bridge, KavroConfig({.baseUrl = QStringLiteral("https://bench.example"), .environment = QStringLiteral("prod"),
                             .dbPath = dir.filePath(QStringLiteral("kavro.db")),
                             .locale = QStringLiteral("en")})));
  }
};

Session& session() {
  static Session s(started().bridge);
  return s;
}

// `tr` of a label, as every screen asks it while it builds, through the instance's facade: after the
// first ask in a language the text is the one this side kept.
void TrRoundTrip(benchmark::State& state) {
  Session& s = session();
  const QString key = QStringLiteral("sell.kitchen_note_title");
  for (auto _ : state) benchmark::DoNotOptimize(s.core->tr(key));
}
KAVRO_BENCHMARK(TrRoundTrip);

// The first ask of a text in a language: the same path as SyncRoundTrip plus the key going in and the
// text coming back (the operation's wrapper, as SyncRoundTrip calls `version`'s).
void TrWireRoundTrip(benchmark::State& state) {
  Started& s = started();
  const quint64 instance = static_cast<const KavroBridgeImpl&>(*session().core).handle()->address();
  const QString key = QStringLiteral("sell.kitchen_note_title");
  for (auto _ : state) benchmark::DoNotOptimize(coreApiBridgeKavroBridgeTr(s.bridge.callLayer(), instance, key));
}
KAVRO_BENCHMARK(TrWireRoundTrip);

// The least a reply from another thread can cost here: the UI thread hands a job to a waiting thread,
// which posts an event back to the UI thread's loop (what a bare Qt program does).
class BareHandOff {
 public:
  BareHandOff() : thread_([this] { run(); }) {}
  ~BareHandOff() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  void roundTrip() {
    bool back = false;
    {
      std::lock_guard lock(mutex_);
      job_ = &back;
    }
    wake_.notify_one();
    while (!back) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || job_ != nullptr; });
      if (stopping_) return;
      bool* back = std::exchange(job_, nullptr);
      lock.unlock();
      QMetaObject::invokeMethod(&receiver_, [back] { *back = true; }, Qt::QueuedConnection);
      lock.lock();
    }
  }

  QObject receiver_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool* job_ = nullptr;
  bool stopping_ = false;
  std::thread thread_;
};

double threadCpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

double wallMicros() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// Context switches (voluntary and not) of this process's threads so far: of the calling thread, and
// of all the others together (simcore's worker and the hand-off's thread, which run by turns).
struct Switches {
  double self = 0, others = 0;
  static Switches now() {
    Switches s;
    const QString me = QString::number(long(syscall(SYS_gettid)));
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      QFile status(tasks.filePath(tid + QStringLiteral("/status")));
      if (!status.open(QIODevice::ReadOnly)) continue;
      double n = 0;
      for (const QByteArray& line : status.readAll().split('\n'))
        if (line.contains("ctxt_switches:"))
          n += line.mid(line.indexOf(':') + 1).trimmed().toDouble();
      (tid == me ? s.self : s.others) += n;
    }
    return s;
  }
};

// The median of `v` (sorted in place).
double median(std::vector<double>& v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t mid = v.size() / 2;
  return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

// An echo on simcore's worker, awaited by a coroutine, timed in pairs with a bare hand-off: each
// iteration makes one of each, in turn first, so both see the machine in the same state. A virtual
// machine settles into a fast or a slow mode for a while (the host's scheduling, the vCPU's idle
// state), which moves both alike, so the ratio is taken per pair and its median reported:
// `pair_ratio` (wall) and `pair_cpu_ratio` (the UI thread's CPU), with their quartiles. The time is
// the round trip's wall time; `bare_us` the hand-off's mean, `ratio` the one sum over the other;
// `ui_cpu_us` and `bare_ui_cpu_us` the UI thread's CPU for each (the CPU column counts both).
void AsyncRoundTrip(benchmark::State& state) {
  Started& s = started();
  simcore::Runtime::instance().registerOperation(
      {kEcho, "echo", simcore::Mode::Async, simcore::Receiver::None, &echo});
  CallExecutor& exec = s.bridge.callLayer().executor();
  BareHandOff bare;
  // ASYNC_ALONE=round or =bare runs one side only, to count its threads' system calls and context
  // switches from outside (`perf stat --per-thread`, `perf trace -s`); the ratios then mean nothing.
  enum class Alone { No, RoundTrip, HandOff };
  const QByteArray aloneAsked = qgetenv("ASYNC_ALONE");
  const Alone alone = aloneAsked == "round" ? Alone::RoundTrip : aloneAsked == "bare" ? Alone::HandOff : Alone::No;
  double wall = 0, cpu = 0, bareWall = 0, bareCpu = 0;
  std::vector<double> pairWall, pairCpu;
  qint32 i = 0;
  const Switches switchesBefore = Switches::now();
  for (auto _ : state) {
    double roundWall = 0, roundCpu = 0, handWall = 0, handCpu = 0;
    const auto timed = [](double& w, double& c, auto&& body) {
      const double w0 = wallMicros(), c0 = threadCpuMicros();
      body();
      w = wallMicros() - w0;
      c = threadCpuMicros() - c0;
    };
    const auto handOff = [&] { timed(handWall, handCpu, [&] { bare.roundTrip(); }); };
    const auto roundTrip = [&] {
      timed(roundWall, roundCpu, [&] {
        QCoro::Task<qint32> task = exec.callAsync<qint32>(
            kEcho, [&](WireWriter& w) { w.writeI32(i); }, &readI32);
        while (!task.isReady()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      });
    };
    if (alone == Alone::RoundTrip) {
      roundTrip();
      handWall = handCpu = 1;
    } else if (alone == Alone::HandOff) {
      handOff();
      roundWall = roundCpu = 1;
    } else if (i % 2) {
      roundTrip();
      handOff();
    } else {
      handOff();
      roundTrip();
    }
    wall += roundWall, cpu += roundCpu, bareWall += handWall, bareCpu += handCpu;
    pairWall.push_back(roundWall / handWall);
    pairCpu.push_back(roundCpu / std::max(handCpu, 0.001));
    state.SetIterationTime(roundWall / 1e6);
    ++i;
  }
  const double n = double(state.iterations());
  const Switches switchesAfter = Switches::now();
  // Per iteration (a round trip and a hand-off, or one of them alone): the UI thread's context
  // switches, and the other threads'.
  state.counters["ui_switches"] = (switchesAfter.self - switchesBefore.self) / n;
  state.counters["other_switches"] = (switchesAfter.others - switchesBefore.others) / n;
  state.counters["bare_us"] = bareWall / n;
  state.counters["ratio"] = wall / bareWall;
  state.counters["ui_cpu_us"] = cpu / n;
  state.counters["bare_ui_cpu_us"] = bareCpu / n;
  const auto quartiles = [&state](std::vector<double>& v, const std::string& name) {
    state.counters[name] = median(v);
    state.counters[name + "_q1"] = v[v.size() / 4];
    state.counters[name + "_q3"] = v[v.size() * 3 / 4];
  };
  if (!pairWall.empty()) {
    quartiles(pairWall, "pair_ratio");
    quartiles(pairCpu, "pair_cpu_ratio");
  }
}
KAVRO_BENCHMARK(AsyncRoundTrip)->UseManualTime();

// A receipt-sized record: 120 lines with texts, money, an option and a list each.
struct Line {
  QString name;
  qint64 unitMinor;
  qint32 quantity;
  std::optional<QString> note;
  QStringList modifiers;
};
struct Receipt {
  QString orderId;
  QString cashier;
  qint64 totalMinor;
  QList<Line> lines;
  QByteArray logo;
};

void encodeLine(WireWriter& w, const Line& l) {
  w.writeString(l.name);
  w.writeI64(l.unitMinor);
  w.writeI32(l.quantity);
  w.writeOptString(l.note);
  w.writeStringList(l.modifiers);
}
Line decodeLine(WireReader& r) {
  Line l;
  l.name = r.readString();
  l.unitMinor = r.readI64();
  l.quantity = r.readI32();
  l.note = r.readOptString();
  l.modifiers = r.readStringList();
  return l;
}
void encodeReceipt(WireWriter& w, const Receipt& x) {
  w.writeString(x.orderId);
  w.writeString(x.cashier);
  w.writeI64(x.totalMinor);
  w.writeList(x.lines, &encodeLine);
  w.writeBytes(x.logo);
}
Receipt decodeReceipt(WireReader& r) {
  Receipt x;
  x.orderId = r.readString();
  x.cashier = r.readString();
  x.totalMinor = r.readI64();
  x.lines = r.readList(&decodeLine);
  x.logo = r.readBytes();
  return x;
}

Receipt largeReceipt() {
  Receipt x{QStringLiteral("ORD-2026-000123"),
            QStringLiteral("\u0633\u0627\u0631\u0629"),
            0,
            {},
            QByteArray(2048, 'L')};
  for (int i = 0; i < 120; ++i) {
    Line l{QStringLiteral("Flat white %1 \u0642\u0647\u0648\u0629").arg(i),
           1450 + i,
           1 + i % 3,
           i % 4 == 0 ? std::optional<QString>(QStringLiteral("extra hot")) : std::nullopt,
           {QStringLiteral("oat milk"), QStringLiteral("double shot")}};
    x.totalMinor += l.unitMinor * l.quantity;
    x.lines.append(l);
  }
  return x;
}

void EncodeLargeRecord(benchmark::State& state) {
  const Receipt receipt = largeReceipt();
  int64_t bytes = 0;
  for (auto _ : state) {
    WireWriter w = WireWriter::onHeap();  // 8 bytes, as the core's vectors start
    encodeReceipt(w, receipt);
    bytes += w.length();
    std::free(w.finish().data);
  }
  state.SetBytesProcessed(bytes);
}
KAVRO_BENCHMARK(EncodeLargeRecord);

void DecodeLargeRecord(benchmark::State& state) {
  WireWriter w = WireWriter::onHeap();
  encodeReceipt(w, largeReceipt());
  const WireWriter::Finished encoded = w.finish();
  for (auto _ : state) {
    WireReader r(encoded.data, encoded.length);
    benchmark::DoNotOptimize(decodeReceipt(r));
  }
  state.SetBytesProcessed(state.iterations() * encoded.length);
  std::free(encoded.data);
}
KAVRO_BENCHMARK(DecodeLargeRecord);

}  // namespace
