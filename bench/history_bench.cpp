// The orders tab with thousands of sales: simcore's demo branch in a test database with 3,000 sales
// on the teller's till, the tab on a 1280 × 820 window in the branch scope with every page loaded.
// A scroll frame (the table moved by one row height, then the window painted), a search keystroke
// (the rows filtered again, the table given them and the window painted) and opening a sale (the
// panel beside the list read from simcore and painted) are timed one by one.
#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>

#include <memory>

#include "await_result.h"
#include "demo_branch.h"
#include "themed_window.h"
#include "app_core/core_access.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/generated/api/all.h"
#include "core_bridge/generated/kavro_bridge_impl.h"
#include "design_system/data_table.h"
#include "design_system/theme.h"
#include "feature_history/history_state.h"
#include "feature_history/order_history_screen.h"
#include "feature_history/orders_table.h"
#include "feature_history/sale_panel.h"
#include "simcore/runtime.h"
#include "state/widget_ref.h"
#include "toolkit/fake_clock.h"

namespace {

using namespace kavro;

constexpr int kSales = 3000;

template <typename T>
T await(QCoro::Task<T>&& task) {
  return bench::awaitResult(std::move(task));
}

struct BusyBranch : bench::DemoShift {
  BusyBranch() : DemoShift("history_bench") { cardSales(kSales, 5); }
};

// The tab in the branch scope with every page loaded.
struct Tab : bench::ThemedWindow {
  OrderHistoryScreen* screen;

  explicit Tab(std::shared_ptr<KavroBridge> core) : ThemedWindow(std::move(core)) {
    screen = new OrderHistoryScreen(OrdersScope::thisTill, &window);
    screen->setGeometry(window.rect());
    window.show();
    settle();
    HistoryNotifier& history = container.notifier(historyProvider);
    history.setScope(OrdersScope::all);
    waitUntil([&] { return !container.read(historyProvider).loading; });
    while (container.read(historyProvider).hasMore) {
      history.showMore();
      waitUntil([&] { return !container.read(historyProvider).loadingMore; });
    }
    settle();
  }
  KavroDataTable<OrderSummaryView>* table() { return screen->master()->table()->table(); }
};

BusyBranch& branch() {
  static BusyBranch b;
  return b;
}

void BM_ScrollFrame(benchmark::State& state) {
  Tab tab(branch().core);
  QScrollBar* bar = tab.table()->scrollArea()->verticalScrollBar();
  int step = 64;
  for (auto _ : state) {
    if (bar->value() + step > bar->maximum() || bar->value() + step < 0) step = -step;
    bar->setValue(bar->value() + step);
    tab.settle();
    tab.paint();
  }
  state.counters["rows"] = double(tab.container.read(historyProvider).rows.size());
}
KAVRO_BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State& state) {
  Tab tab(branch().core);
  HistoryNotifier& history = tab.container.notifier(historyProvider);
  // Three hundred different searches in turn, so the rows each one shows are new to the table and
  // their texts are laid out afresh, as when a person types.
  int i = 0;
  for (auto _ : state) {
    history.setSearch(QString::number(100 + i++ % 300));
    tab.settle();
    tab.paint();
  }
  state.counters["shown"] = double(tab.table()->rows().size());
}
KAVRO_BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_OpenSale(benchmark::State& state) {
  Tab tab(branch().core);
  HistoryNotifier& history = tab.container.notifier(historyProvider);
  const QList<OrderSummaryView> rows = tab.container.read(historyProvider).filtered;
  int i = 0;
  for (auto _ : state) {
    history.select(rows[(i++ * 37) % rows.size()]);
    tab.waitUntil([&] { return !tab.container.read(historyProvider).detailLoading; });
    tab.settle();
    tab.paint();
  }
  state.counters["panel"] = tab.screen->panel() ? 1 : 0;
}
KAVRO_BENCHMARK(BM_OpenSale)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
namespace {
// The search alone: the loaded rows filtered and ordered again, without any widget.
void BM_DeriveOnly(benchmark::State& state) {
  Tab tab(branch().core);
  const QList<OrderSummaryView> rows = tab.container.read(historyProvider).rows;
  int i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(filterOrders(rows, OrdersFilter::all, i++ % 2 ? QStringLiteral("12") : QStringLiteral("1")));
}
KAVRO_BENCHMARK(BM_DeriveOnly)->Unit(benchmark::kMillisecond);
}  // namespace
