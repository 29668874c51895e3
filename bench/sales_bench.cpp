// Work on one sale or one till, on a branch with 1,000, 10,000 and 100,000 past sales: a checkout,
// one sale's detail, its receipt view and rendered receipt, listing a till's orders, closing a till of
// 10 sales and a page of the branch's order history (all, and voided). None of it should grow with the
// sales of other days and tills.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <map>
#include <memory>

#include "core_bridge/core_bridge.h"
#include "await_result.h"
#include "core_bridge/generated/api/all.h"
#include "core_bridge/generated/kavro_bridge_impl.h"
#include "simcore/runtime.h"

namespace {

using namespace kavro;

const std::optional<CartId> kCounter;
constexpr qint64 kBranchFloat = 50000;  // the demo branch's suggested float
constexpr int kHistoryPage = 20;        // rows on a page of the order history

QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "sales_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication instance(argc, argv);
  return instance;
}

template <typename T>
T await(QCoro::Task<T> task) {
  return bench::awaitResult(std::move(task));
}

QCoro::Task<std::shared_ptr<KavroBridge>> start(CoreBridge& bridge, QString dbPath) {
  co_return co_await KavroBridgeImpl::newInstance(
      bridge, KavroConfig({.baseUrl = QStringLiteral("https://bench.example"), .environment = QStringLiteral("prod"),
                           .dbPath = dbPath,
                           .locale = QStringLiteral("en")}));
}

CheckoutInput byCard() {
  return CheckoutInput({.methodId = MethodId(QStringLiteral("card"))});
}

// Copies the rows of `table` that `where` picks, `count` times, with some columns made anew from the
// copy's number `i`.
void copyRows(SQLite::Database& db, const std::string& table, const std::string& where, int count,
              const std::map<std::string, std::string>& made) {
  std::string columns, values;
  SQLite::Statement info(db, "SELECT name FROM pragma_table_info('" + table + "')");
  while (info.executeStep()) {
    const std::string c = info.getColumn(0).getString();
    columns += (columns.empty() ? "" : ", ") + c;
    const auto it = made.find(c);
    values += (values.empty() ? "" : ", ") + (it == made.end() ? "src." + c : it->second);
  }
  db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
          ") INSERT INTO " + table + " (" + columns + ") SELECT " + values + " FROM n, " + table + " AS src WHERE " +
          where);
}

struct Branch {
  ShutdownWatcher watcher;
  CoreBridge bridge{watcher};
  QTemporaryDir dir;
  std::shared_ptr<KavroBridge> core;
  OrderId orderId;  // a sale of the open till
  QString tillId;   // the open till, with 10 sales

  OrderId sale() {
    await(core->cartAdd(kCounter, QStringLiteral("it-karak"), QString(), 1));
    await(core->cartAdd(kCounter, QStringLiteral("it-croissant"), QString(), 1));
    return await(core->checkout(kCounter, byCard())).orderId();
  }

  QString openTill() {
    await(core->openTill(kBranchFloat, std::nullopt));
    return await(core->refreshTill())->tillId();
  }

  explicit Branch(int pastSales) {
    app();
    bridge.init(std::make_shared<ProcessImage>());
    const QString path = dir.filePath(QStringLiteral("kavro.db"));
    core = await(start(bridge, path));
    await(core->activateDevice(QStringLiteral("DEMO-1234")));
    await(core->signIn(LoginRequest({.mode = LoginMode::pin, .pin = QStringLiteral("1111")})));
    tillId = openTill();
    orderId = sale();
    // The past: copies of this sale on a closed till of their own, a refund on every tenth.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    db.setBusyTimeout(5000);
    SQLite::Transaction tx(db);
    const std::string order = "'" + orderId.wire().toStdString() + "'";
    copyRows(db, "tills", "src.id = '" + tillId.toStdString() + "' AND n.i = 1",
             1, {{"id", "'till-past'"}, {"status", "'closed'"}});
    copyRows(db, "orders", "src.id = " + order, pastSales,
             {{"id", "'past-' || i"},
              {"number", "100000 + i"},
              {"display_ref", "'P' || i"},
              {"till_id", "'till-past'"},
              {"created_at", "'2026-01-01T08:00:00.000Z'"}});
    copyRows(db, "order_lines", "src.order_id = " + order, pastSales,
             {{"id", "'past-' || i || '-' || src.id"}, {"order_id", "'past-' || i"}});
    copyRows(db, "payments", "src.order_id = " + order, pastSales,
             {{"id", "'past-' || i || '-' || src.id"}, {"order_id", "'past-' || i"}});
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(pastSales) +
            ") INSERT INTO refunds (id, order_id, till_id, method_id, amount_minor, reason, at) "
            "SELECT 'rf-' || i, 'past-' || i, 'till-past', 'card', 100, 'bench', '2026-01-01T09:00:00.000Z' "
            "FROM n WHERE i % 10 = 0");
    // One sale in a hundred voided, and never fewer than two pages of them: at 1,000 sales one in a
    // hundred would leave the voided filter's first page half empty, and a half page is no anchor.
    const int voidEvery = std::min(100, pastSales / (2 * kHistoryPage));
    db.exec("UPDATE orders SET voided_at = '2026-01-01T10:00:00.000Z' WHERE id LIKE 'past-%' AND number % " +
            std::to_string(voidEvery) + " = 5");
    tx.commit();
    for (int i = 1; i < 10; ++i) sale();
  }
};

Branch& branch(int pastSales) {
  static std::map<int, std::unique_ptr<Branch>> branches;
  std::unique_ptr<Branch>& b = branches[pastSales];
  if (!b) b = std::make_unique<Branch>(pastSales);
  return *b;
}

void OrderDetail(benchmark::State& state) {
  Branch& b = branch(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(await(b.core->orderDetail(b.orderId)));
}

void OrderReceiptView(benchmark::State& state) {
  Branch& b = branch(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(await(b.core->orderReceiptView(b.orderId)));
}

void RenderOrderReceipt(benchmark::State& state) {
  Branch& b = branch(int(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(await(b.core->renderOrderReceipt(b.orderId, QStringLiteral("Olaya Street"),
                                                              QStringLiteral("SAR"), 32, PrinterBrand::epson)));
}

void ListTenSaleTillOrders(benchmark::State& state) {
  Branch& b = branch(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(await(b.core->listOrdersForTill(b.tillId)));
}

void Checkout(benchmark::State& state) {
  Branch& b = branch(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(b.sale());
}

// The first page of the branch's order history, as the history screen asks it on every search. Every
// size is timed on a full page, or not at all: pages of different lengths are no comparison.
void historyPage(benchmark::State& state, const std::optional<QString>& status) {
  Branch& b = branch(int(state.range(0)));
  qsizetype rows = 0;
  for (auto _ : state) {
    const OrderSearchPage page = await(b.core->searchOrders(status, 1));
    rows = page.orders().size();
    benchmark::DoNotOptimize(page);
  }
  if (rows != kHistoryPage) state.SkipWithError(qPrintable(QStringLiteral("the page held %1 rows").arg(rows)));
  state.counters["rows"] = double(rows);
}

void HistoryPage(benchmark::State& state) { historyPage(state, std::nullopt); }

// The same with the voided filter (one sale in a hundred voided, at least two pages' worth).
void VoidedHistoryPage(benchmark::State& state) { historyPage(state, QStringLiteral("voided")); }

// Each round: a fresh till with 10 sales (not timed), then its close.
void CloseTenSaleTill(benchmark::State& state) {
  Branch& b = branch(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    await(b.core->closeTill(kBranchFloat, std::nullopt, {}, true));
    b.openTill();
    for (int i = 0; i < 10; ++i) b.sale();
    state.ResumeTiming();
    benchmark::DoNotOptimize(await(b.core->closeTill(kBranchFloat, std::nullopt, {}, true)));
    state.PauseTiming();
    b.openTill();
    state.ResumeTiming();
  }
}

#define SALES_BENCHMARK(name) \
  KAVRO_BENCHMARK(name)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime()

SALES_BENCHMARK(OrderDetail);
SALES_BENCHMARK(OrderReceiptView);
SALES_BENCHMARK(RenderOrderReceipt);
SALES_BENCHMARK(ListTenSaleTillOrders);
SALES_BENCHMARK(Checkout);
SALES_BENCHMARK(CloseTenSaleTill);
SALES_BENCHMARK(HistoryPage);
SALES_BENCHMARK(VoidedHistoryPage);

}  // namespace
