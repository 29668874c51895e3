// The kitchen board at the pass: simcore's demo branch in a test database with 100 kitchen tickets of
// eight lines each (counter tickets fired from the teller's cart), the board on a 1280 × 820 window.
// A scroll frame (the grid moved by 96 pixels, then the window painted), a bump (the tap, the line
// busy at once, then bumped once simcore's reload has arrived and the window painted) and the
// 20-second repaint (ages taken again, no core call) are timed one by one.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>

#include "await_result.h"
#include "demo_branch.h"
#include "themed_window.h"
#include "app_core/core_access.h"
#include "core_bridge/generated/api/all.h"
#include "design_system/theme.h"
#include "feature_queue/kds_board.h"
#include "feature_queue/kds_state.h"
#include "state/widget_ref.h"
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"

namespace {

using namespace kavro;

constexpr int kTickets = 100;

// Eight items that need no choice before they go in the cart.
const QStringList kItems{"it-espresso", "it-americano", "it-mint-tea", "it-karak",
                         "it-water",    "it-croissant", "it-date-muffin", "it-brownie"};

struct BusyPass : bench::DemoShift {
  BusyPass() : DemoShift("kds_board_bench") {
    for (int t = 0; t < kTickets; ++t) {
      for (int i = 0; i < kItems.size(); ++i)
        bench::awaitResult(core->cartAdd(std::nullopt, kItems[i], QString(), 1 + (t + i) % 3));
      bench::awaitResult(core->fireTicket(std::nullopt, QStringLiteral("Guest %1").arg(t + 1), std::nullopt,
                                          std::nullopt, std::nullopt, std::nullopt));
    }
  }
};

BusyPass& pass() {
  static BusyPass p;
  return p;
}

struct Board : bench::ThemedWindow {
  KdsBoardBody* board;

  explicit Board(std::shared_ptr<KavroBridge> core) : ThemedWindow(std::move(core)) {
    board = new KdsBoardBody(&window);
    board->setGeometry(window.rect());
    window.show();
    waitUntil([&] { return int(container.read(kdsProvider(std::nullopt)).tickets.size()) >= kTickets; });
    settle();
  }
  QScrollBar* bar() { return board->findChild<QScrollArea*>(QStringLiteral("kds.grid"))->verticalScrollBar(); }
  // The first line of the first card in the view.
  KdsLineRow* firstRow() {
    const KdsTicketView first = container.read(kdsProvider(std::nullopt)).tickets.first();
    return board->cardFor(first.id())->rowFor(first.lines().first().id());
  }
};

void BM_ScrollFrame(benchmark::State& state) {
  Board b(pass().core);
  QScrollBar* bar = b.bar();
  int step = 96;
  for (auto _ : state) {
    if (bar->value() + step > bar->maximum() || bar->value() + step < 0) step = -step;
    bar->setValue(bar->value() + step);
    b.settle();
    b.paint();
  }
  state.counters["tickets"] = double(b.container.read(kdsProvider(std::nullopt)).tickets.size());
}
KAVRO_BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMillisecond);

// From the tap to the bumped line painted; the line is unbumped again outside the timing.
void BM_Bump(benchmark::State& state) {
  Board b(pass().core);
  const QString lineId = b.firstRow()->line().id();
  const auto row = [&] {
    const KdsTicketView first = b.container.read(kdsProvider(std::nullopt)).tickets.first();
    return b.board->cardFor(first.id())->rowFor(lineId);
  };
  int busyAtOnce = 0;
  for (auto _ : state) {
    row()->handleTap();
    b.settle();
    busyAtOnce += row()->isBusy() ? 1 : 0;
    b.waitUntil([&] { return row()->line().bumped() && !row()->isBusy(); });
    b.paint();
    state.PauseTiming();
    row()->handleTap();
    b.waitUntil([&] { return !row()->line().bumped() && !row()->isBusy(); });
    state.ResumeTiming();
  }
  state.counters["busy_at_once"] = benchmark::Counter(busyAtOnce, benchmark::Counter::kAvgIterations);
}
KAVRO_BENCHMARK(BM_Bump)->Unit(benchmark::kMillisecond)->Iterations(30);

// What a bump waits for besides the board: simcore's reload of every ticket, its skew and outbox.
void BM_ReloadOnly(benchmark::State& state) {
  Board b(pass().core);
  KdsNotifier& kitchen = b.container.notifier(kdsProvider(std::nullopt));
  for (auto _ : state) {
    bool done = false;
    auto loading = [&]() -> QCoro::Task<> {
      co_await kitchen.load();
      done = true;
    };
    launch(loading());
    b.waitUntil([&] { return done; });
  }
}
KAVRO_BENCHMARK(BM_ReloadOnly)->Unit(benchmark::kMillisecond)->Iterations(30);

// simcore's answer alone: every ticket with its lines, read and decoded.
void BM_ListOnly(benchmark::State& state) {
  for (auto _ : state) bench::awaitResult(pass().core->kdsList(std::nullopt));
}
KAVRO_BENCHMARK(BM_ListOnly)->Unit(benchmark::kMillisecond)->Iterations(30);

// The 20-second tick: every card takes its age again; none is made anew.
void BM_Repaint(benchmark::State& state) {
  Board b(pass().core);
  QList<KdsTicketCard*> before;
  const QList<KdsTicketView> shown = b.container.read(kdsProvider(std::nullopt)).tickets;
  for (const KdsTicketView& t : shown) before << b.board->cardFor(t.id());
  for (auto _ : state) {
    b.clock.advance(Millis{20000});
    QCoreApplication::sendPostedEvents();
    b.paint();
  }
  int anew = 0;
  const QList<KdsTicketView> tickets = b.container.read(kdsProvider(std::nullopt)).tickets;
  for (int i = 0; i < tickets.size(); ++i) anew += b.board->cardFor(tickets[i].id()) != before.value(i) ? 1 : 0;
  state.counters["cards_made_anew"] = anew;
}
KAVRO_BENCHMARK(BM_Repaint)->Unit(benchmark::kMillisecond);

}  // namespace
