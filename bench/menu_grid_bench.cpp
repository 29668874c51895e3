// The menu grid against simcore with 500 more active items (every fifth with a picture): the first show
// of the grid (built, laid out and painted once), and one scroll frame (the offset moved by a finger's
// step, the tiles that come into view handed over, the window painted).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>
#include <memory>

#include "app_core/core_access.h"
#include "await_result.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/generated/api/all.h"
#include "core_bridge/generated/kavro_bridge_impl.h"
#include "demo_branch.h"
#include "design_system/theme.h"
#include "feature_order/menu_grid.h"
#include "order_hub/order_providers.h"
#include "simcore/runtime.h"
#include "simcore/site.h"
#include "simcore/store.h"
#include "state/widget_ref.h"
#include "toolkit/async.h"

namespace {

using namespace kavro;

// Also the floor BM_FirstShow checks the listing against, since the branch's own items come on top
// of these.
constexpr int kExtraItems = 500;

// Members are destroyed in reverse order: the container goes first, then this reference to the
// core, then the directory holding the database. The watcher stands before the bridge, which is
// built from it.
struct Menu {
  ShutdownWatcher watcher;
  CoreBridge bridge{watcher};
  QTemporaryDir dir;
  std::shared_ptr<KavroBridge> core;
  std::unique_ptr<ProviderContainer> container;

  // The order matters: activation and sign-in come first, the extra rows are committed next, and
  // only then is the container made, so its order state starts with the full menu in the store.
  Menu() {
    bench::offscreenApplication("menu_grid_bench");
    bridge.init(std::make_shared<ProcessImage>());
    const QString path = dir.filePath(QStringLiteral("kavro.db"));
    core = bench::awaitResult(KavroBridgeImpl::newInstance(
        bridge, KavroConfig({.baseUrl = QStringLiteral("https://bench.example"), .environment = QStringLiteral("prod"),
                             .dbPath = path,
                             .locale = QStringLiteral("en")})));
    bench::awaitResult(core->activateDevice(QStringLiteral("DEMO-1234")));
    bench::awaitResult(core->signIn(LoginRequest({.mode = LoginMode::pin, .pin = QStringLiteral("1111")})));
    const std::shared_ptr<simcore::Site> site = simcore::Site::open(path);
    SQLite::Database& db = site->store().db();
    QStringList pictures;
    // Read before the inserts, so the list holds only paths the branch already had.
    SQLite::Statement withPicture(db, "SELECT image_path FROM items WHERE image_path IS NOT NULL");
    while (withPicture.executeStep()) pictures << QString::fromStdString(withPicture.getColumn(0).getString());
    // One transaction spares a commit per row; an exception before commit() rolls all the rows
    // back.
    SQLite::Transaction tx(db);
    for (int i = 0; i < kExtraItems; ++i) {
      SQLite::Statement item(db,
                             "INSERT INTO items (id, name, category_id, price_minor, image_path, active, sort_order) "
                             "VALUES (?, ?, ?, ?, ?, 1, ?)");
      item.bind(1, QStringLiteral("bench-%1").arg(i).toStdString());
      item.bind(2, QStringLiteral("Bench item %1").arg(i).toStdString());
      item.bind(3, i % 2 ? "cat-coffee" : "cat-bakery");
      item.bind(4, 900 + i);
      // With 3 pictures, items 0, 5 and 10 take pictures 0, 1 and 2, and item 15 starts again at
      // 0. An empty list must be caught here, as the remainder would divide by zero.
      if (i % 5 == 0 && !pictures.isEmpty()) {
        item.bind(5, pictures[i / 5 % pictures.size()].toStdString());
      } else {
        // Binding without a value stores NULL.
        item.bind(5);
      }
      item.bind(6, 100 + i);
      item.exec();
    }
    tx.commit();
    container = std::make_unique<ProviderContainer>(std::vector<Override>{bridgeProvider.overrideWithValue(core)});
    launch(container->notifier(orderProvider).ensureInit());
    bench::settle();
  }
};

// Built on the first call and shared by both benchmarks, so the setup stays out of their timed
// loops.
Menu& menu() {
  static Menu m;
  return m;
}

// The window owns the grid through Qt parenting, hence the raw pointer. The theme is declared
// first so that it outlives the window it is attached to.
struct Page {
  KavroThemeManager theme;
  QWidget window;
  MenuGrid* grid;
  explicit Page(Menu& m) {
    theme.attach(&window);
    provideContainer(&window, *m.container);
    window.resize(820, 760);
    grid = new MenuGrid({}, &window);
    grid->setGeometry(window.rect());
  }
};

void BM_FirstShow(benchmark::State& state) {
  Menu& m = menu();
  QImage frame(820, 760, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    // A new page each time, or later iterations would measure a repeat show.
    Page page(m);
    page.window.show();
    QCoreApplication::processEvents();
    QPainter painter(&frame);
    page.window.render(&painter);
    // The check is kept off the clock.
    state.PauseTiming();
    if (page.grid->catalog()->listed().size() < kExtraItems) state.SkipWithError("the menu did not load");
    state.ResumeTiming();
  }
}
KAVRO_BENCHMARK(BM_FirstShow)->Unit(benchmark::kMillisecond);

void BM_ScrollFrame(benchmark::State& state) {
  Menu& m = menu();
  Page page(m);
  page.window.show();
  bench::settle();
  LazyGrid* grid = page.grid->catalog()->grid();
  // Read after settling, because the scroll range depends on the laid-out content.
  const int end = grid->verticalScrollBar()->maximum();
  QImage frame(820, 760, QImage::Format_ARGB32_Premultiplied);
  int y = 0;
  int direction = 1;
  double worst = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    y += direction * 37;
    // Turns at either end. With end at 1000, y goes 999, 1036, then back to 999; being a multiple
    // of 37, it returns to exactly 0.
    if (y >= end || y <= 0) direction = -direction;
    grid->setOffset(y);
    QPainter painter(&frame);
    page.window.render(&painter);
    // Ended by hand so that painting is finished before the clock is read.
    painter.end();
    worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["worst_ms"] = worst;
  state.counters["items"] = double(page.grid->catalog()->listed().size());
  state.counters["tiles"] = double(grid->built().size());
}
// A fixed count keeps worst_ms comparable between runs, as a maximum tends to grow with more
// frames.
KAVRO_BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMillisecond)->Iterations(2000);

}  // namespace
