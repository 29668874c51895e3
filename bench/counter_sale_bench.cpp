// The counter's sale of the day's story in the application as it starts (KavroApp over simcore in a
// temporary folder, offscreen), driven by taps and typing as a person does: from the tap on the first
// tile (karak) to the done view shown, through a configured latte, a combo, a cart note, a percentage
// discount approved with the manager's PIN and cash tendered. No printer is set, so printing is left
// out. The fake clock steps the frames: the figure is the work of the taps, the core and the screens,
// not the time animations take.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "app_rig.h"
#include "await_result.h"
#include "percentiles.h"

namespace {

using namespace kavro;

class Counter : public bench::AppRig {
 public:
  Counter() { boot(); }

  // The story's sale, first tile to the done view; false at the first step that could not be done.
  bool sale() {
    return tap("sell-tile.it-karak") && tap("sell-tile.it-latte", 60) && tap("item-size-Large") &&
           tapReading("item-detail-sheet", "Full-fat milk") && tapReading("item-detail-sheet", "Syrup") &&
           tapReading("item-detail-sheet", "Vanilla syrup") && tapReading("item-detail-sheet", "Add to cart", 60) &&
           tap("category-chip-cat-meals") && tap("sell-tile.it-coffee-croissant", 60) && tap("combo-save", 60) &&
           tap("cart-order-note", 60) && type("note.field", "Birthday: one candle") && tap("note.save", 60) &&
           tap("cart-charge", 60) && tapReading("charge-sheet", "Discount", 60) &&
           tap("discount.kind.manual_percent") && type("discount.percent", "15") && tap("discount.apply", 60) &&
           type("approval.pin", "9999") && tap("approval.approve", 60) && tap("method.cash") &&
           typeAmount(shown("charge-sheet"), "50") && tap("charge.button", 60) && shown("done-card") != nullptr;
  }
};

void BM_CounterSaleFirstTileToDoneView(benchmark::State& state) {
  bench::offscreenApplication("counter_sale_bench");
  Counter counter;
  if (!counter.openCounter()) {
    state.SkipWithError("the teller could not open the counter");
    return;
  }
  std::vector<double> ms;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    const bool done = counter.sale();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    state.PauseTiming();
    if (!done) {
      state.SkipWithError("a step of the sale could not be done");
      break;
    }
    // The next sale starts from the menu's first page, as after a guest is served.
    if (!counter.tap("done-new-sale", 60) || !counter.tap("category-chip-all")) {
      state.SkipWithError("the done view did not give way to the next sale");
      break;
    }
    state.ResumeTiming();
  }
  bench::reportPercentiles(state, std::move(ms));
}
KAVRO_BENCHMARK(BM_CounterSaleFirstTileToDoneView)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
