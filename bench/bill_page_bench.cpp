// The bill page of a long bill against simcore: a table's bill of 12 rounds of 8 lines each, fired
// through the core. Opening measures the page's build, layout and first paint in a tablet window. The
// repaint measures the minute repaint (the page built again from the same state) and the window's
// paint; the tick measures a reload of the open tickets that found nothing new: the core's read, the
// state published again, the page's rebuild and the paint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <memory>

#include "app_core/core_access.h"
#include "await_result.h"
#include "demo_branch.h"
#include "design_system/theme.h"
#include "feature_floor/bill_screen.h"
#include "order_hub/order_providers.h"
#include "order_hub/tickets_state.h"
#include "simcore/runtime.h"
#include "state/widget_ref.h"
#include "toolkit/async.h"
#include "toolkit/media.h"
#include "toolkit/navigator.h"

namespace {

using namespace kavro;

constexpr int kRounds = 12;
constexpr int kLinesPerRound = 8;

struct LongBill {
  bench::DemoShift shift{"bill_page_bench"};
  std::shared_ptr<KavroBridge> core = shift.core;
  std::unique_ptr<ProviderContainer> container;
  TicketId ticketId;
  int lines = 0;

  LongBill() {
    const TableId table{QStringLiteral("tb-3")};
    const QStringList items{QStringLiteral("it-latte"), QStringLiteral("it-karak"), QStringLiteral("it-croissant"),
                            QStringLiteral("it-brownie"), QStringLiteral("it-water"), QStringLiteral("it-espresso"),
                            QStringLiteral("it-mint-tea"), QStringLiteral("it-halloumi")};
    for (int r = 0; r < kRounds; ++r) {
      for (int l = 0; l < kLinesPerRound; ++l)
        bench::awaitResult(core->cartAdd(CartId(table.wire()), items[l % items.size()], QString(), 1 + (r + l) % 3));
      const TicketFiredView fired = r == 0 ? bench::awaitResult(core->fireTicket(table, QStringLiteral("Bench"), std::nullopt,
                                                                                 4, std::nullopt, std::nullopt))
                                           : bench::awaitResult(core->addTicketRound(table, ticketId));
      ticketId = fired.ticketId();
    }
    container = std::make_unique<ProviderContainer>(std::vector<Override>{bridgeProvider.overrideWithValue(core)});
    launch(container->notifier(orderProvider).ensureInit());
    bench::settle();
    for (const TicketView& t : container->read(ticketsProvider).openTickets)
      if (t.id() == ticketId) lines = int(t.lines().size());
  }
};

LongBill& longBill() {
  static LongBill b;
  return b;
}

void BM_OpenLongBill(benchmark::State& state) {
  LongBill& b = longBill();
  if (b.lines != kRounds * kLinesPerRound) {
    state.SkipWithError("the long bill did not load");
    return;
  }
  bench::SheetWindow w(*b.container, QSize(1180, 820));
  for (auto _ : state) {
    auto* page = new BillScreen(b.ticketId, true);
    page->setParent(&w.window);
    page->setGeometry(w.window.rect());
    page->show();
    QCoreApplication::processEvents();
    w.paint();
    state.PauseTiming();
    if (page->shape() != BillScreen::Shape::shown) state.SkipWithError("the bill did not show");
    delete page;
    bench::settle();
    state.ResumeTiming();
  }
  state.counters["lines"] = double(b.lines);
}
KAVRO_BENCHMARK(BM_OpenLongBill)->Unit(benchmark::kMillisecond)->Iterations(20);

BillScreen* shownBill(LongBill& b, bench::SheetWindow& w) {
  auto* page = new BillScreen(b.ticketId, true);
  page->setParent(&w.window);
  page->setGeometry(w.window.rect());
  page->show();
  bench::settle();
  return page->shape() == BillScreen::Shape::shown ? page : nullptr;
}

void BM_RepaintLongBill(benchmark::State& state) {
  LongBill& b = longBill();
  bench::SheetWindow w(*b.container, QSize(1180, 820));
  BillScreen* page = shownBill(b, w);
  if (!page) {
    state.SkipWithError("the bill did not show");
    return;
  }
  for (auto _ : state) {
    page->repaintNow();
    w.paint();
  }
  state.counters["lines"] = double(b.lines);
}
KAVRO_BENCHMARK(BM_RepaintLongBill)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_TickLongBill(benchmark::State& state) {
  LongBill& b = longBill();
  bench::SheetWindow w(*b.container, QSize(1180, 820));
  if (!shownBill(b, w)) {
    state.SkipWithError("the bill did not show");
    return;
  }
  WidgetRef ref(*b.container, [] {});
  for (auto _ : state) {
    // The state published anew with the same tickets: what a tick's reload or the minute repaint does.
    launch(ref.notifier(ticketsProvider).loadOpenTickets());
    simcore::Runtime::instance().drain();
    QCoreApplication::processEvents();
    w.paint();
  }
  state.counters["lines"] = double(b.lines);
}
KAVRO_BENCHMARK(BM_TickLongBill)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
