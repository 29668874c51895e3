// The selling screen against simcore's demo branch: a tap on a plain menu tile (karak tea) until the new
// cart line is painted in the tablet's cart column, or the phone bar shows the new count. The cart is
// emptied between taps (not timed); the 95th percentile is reported as a counter.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "await_result.h"
#include "demo_branch.h"
#include "design_system/theme.h"
#include "feature_order/sell_cart.h"
#include "feature_order/sell_screen.h"
#include "order_hub/catalog_state.h"
#include "order_hub/order_providers.h"
#include "simcore/runtime.h"
#include "state/widget_ref.h"
#include "toolkit/async.h"
#include "toolkit/keyed_children.h"
#include "toolkit/navigator.h"

namespace {

using namespace kavro;

// Members are built top to bottom, so shift.core exists before the container's bridgeProvider
// override takes it, and the container is destroyed before the shift it reads from.
struct Shop {
  bench::DemoShift shift{"sell_screen_bench"};
  std::unique_ptr<ProviderContainer> container =
      std::make_unique<ProviderContainer>(std::vector<Override>{bridgeProvider.overrideWithValue(shift.core)});
  Shop() {
    container->notifier(shellProvider).refresh();
    launch(container->notifier(orderProvider).ensureInit());
    bench::settle();
  }
};

// Built on the first call and kept until exit, so the tablet and phone runs share one cart and
// whatever an earlier run left in it.
Shop& shop() {
  static Shop s;
  return s;
}

// The window, screen and menu item are prepared once, outside the timed loop; only the tap, the
// wait and the painting repeat.
void tapUntilShown(benchmark::State& state, QSize size, bool phone) {
  Shop& s = shop();
  KavroThemeManager theme;
  QWidget window;
  theme.attach(&window);
  provideContainer(&window, *s.container);
  window.resize(size);
  auto* root = new Navigator(&window);
  root->setGeometry(window.rect());
  auto* screen = new TakeawaySellScreen(false);
  // The builder hands back the one screen made above, so the raw pointer used by the loop is the
  // screen on show.
  root->pushRoute(std::make_unique<PageRoute>([screen] { return screen; }, Route::Settings{"sell"}));
  window.show();
  bench::settle();
  const std::optional<MenuItemView> karak = s.container->read(catalogProvider).menuItemById(QStringLiteral("it-karak"));
  if (!karak) {
    state.SkipWithError("the demo menu did not load");
    return;
  }
  CartNotifier& cart = s.container->notifier(cartProvider(CartPlace::counter()));
  QImage frame(size, QImage::Format_ARGB32_Premultiplied);
  std::vector<double> taken;
  for (auto _ : state) {
    state.PauseTiming();
    // The cart goes in as a parameter because a coroutine's frame keeps its parameters, while a
    // capture would live in the temporary lambda object.
    bench::awaitResult([](CartNotifier& c) -> QCoro::Task<bool> {
      co_await c.clear();
      co_return true;
    }(cart));
    bench::settle();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    screen->onTileTap(*karak, QPointF(100, 300));
    // Both tests rely on the cart having been emptied: a leftover "round-" key, or a count already
    // starting with 1, would end the wait before the tap had any effect.
    const auto shown = [&] {
      if (phone) return screen->bar() && screen->bar()->bodyText().startsWith(QLatin1Char('1'));
      if (!screen->cart()) return false;
      const QStringList keys = screen->cart()->lines()->keys();
      return std::any_of(keys.begin(), keys.end(), [](const QString& key) { return key.startsWith(QLatin1String("round-")); });
    };
    // Rebuilds wait for the next frame: spin until the line is there (two seconds at most).
    while (!shown() && std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
      simcore::Runtime::instance().drain();
      QCoreApplication::processEvents();
    }
    // Painting into the image is part of the sample, so the time covers drawing the line as well
    // as its arrival.
    QPainter painter(&frame);
    window.render(&painter);
    painter.end();
    taken.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    // The wait also ends on timeout, so the condition is tested again to tell the two apart; one
    // miss stops the run.
    if (!shown()) {
      state.SkipWithError("the line did not arrive");
      break;
    }
  }
  std::sort(taken.begin(), taken.end());
  // With 60 samples the index is 60 * 95 / 100 = 57, the 58th smallest. With none, the size minus
  // one would wrap around, hence the check.
  if (!taken.empty()) state.counters["p95_ms"] = taken[std::min(taken.size() - 1, taken.size() * 95 / 100)];
}

void BM_TapToLineTablet(benchmark::State& state) { tapUntilShown(state, {1180, 820}, false); }
KAVRO_BENCHMARK(BM_TapToLineTablet)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_TapToCountPhone(benchmark::State& state) { tapUntilShown(state, {390, 844}, true); }
KAVRO_BENCHMARK(BM_TapToCountPhone)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
