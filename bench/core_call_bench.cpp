// The core call path: a synchronous round trip and an asynchronous one (to the coroutine's
// resumption) through simcore's real entry points, and the codec on a large record.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <cstdlib>
#include <memory>

#include "core_bridge/call_executor.h"
#include "core_bridge/core_bridge.h"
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
BENCHMARK(SyncRoundTrip);

void AsyncRoundTrip(benchmark::State& state) {
  Started& s = started();
  simcore::Runtime::instance().registerOperation(
      {kEcho, "echo", simcore::Mode::Async, simcore::Receiver::None, &echo});
  CallExecutor& exec = s.bridge.callLayer().executor();
  qint32 i = 0;
  for (auto _ : state) {
    QCoro::Task<qint32> task = exec.callAsync<qint32>(
        kEcho, [&](WireWriter& w) { w.writeI32(i); }, &readI32);
    while (!task.isReady()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ++i;
  }
}
BENCHMARK(AsyncRoundTrip);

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
BENCHMARK(EncodeLargeRecord);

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
BENCHMARK(DecodeLargeRecord);

}  // namespace
