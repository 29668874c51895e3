// Panning the floor plan: a 60-table section from simcore (a test database), drawn on a tablet-sized
// canvas, panned by a few pixels per frame while one ready table breathes; one frame is the pan, the
// breath's step and the whole canvas painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>
#include <qcoro/qcorotask.h>

#include <memory>

#include "await_result.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/generated/api/all.h"
#include "core_bridge/generated/kavro_bridge_impl.h"
#include "core_bridge/uitext.h"
#include "design_system/theme.h"
#include "app_core/core_access.h"
#include "feature_floor/floor_canvas.h"
#include "feature_floor/floor_screen.h"
#include "order_hub/floor_state.h"
#include "order_hub/order_providers.h"
#include "state/widget_ref.h"
#include "toolkit/navigator.h"
#include "simcore/runtime.h"
#include "simcore/site.h"
#include "simcore/store.h"
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"
#include "toolkit/pan_zoom.h"

namespace {

using namespace kavro;

// Times one frame of the floor plan at a time, first on a bare canvas and then on the whole page.
// A floor branch is built through simcore once for each benchmark function and kept in a static,
// so repeated calls of that function reuse its database, while windows and widgets are made anew
// on each call. Setup waits for core calls by pumping the event loop; the measured loops run on a
// fake clock moved 16 ms a frame, so an animation's step does not depend on how long painting
// took.
QApplication& application() {
  return bench::offscreenApplication("floor_pan_bench");
}

// Runs the task inside a small coroutine that stores its result, and pumps events until that
// coroutine has ended. WaitForMoreEvents sleeps between events instead of spinning.
template <typename T>
T await(QCoro::Task<T>&& task) {
  std::optional<T> out;
  // The lambda has a name because its coroutine reaches `out` and `task` through the closure
  // object, which must stay alive until the coroutine ends.
  auto run = [&]() -> QCoro::Task<void> { out = co_await std::move(task); };
  QCoro::Task<void> running = run();
  while (!running.isReady()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return std::move(*out);
}

// The same wait for a task without a result, since there is no std::optional<void> for `await` to
// fill.
void awaitVoid(QCoro::Task<void>&& task) {
  auto run = [&]() -> QCoro::Task<void> { co_await std::move(task); };
  QCoro::Task<void> running = run();
  while (!running.isReady()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

constexpr int kTables = 60;

// A demo branch with a section of 60 tables in ten columns, one of them with food ready.
struct Floor {
  ShutdownWatcher watcher;
  CoreBridge bridge{watcher};
  QTemporaryDir dir;
  std::shared_ptr<KavroBridge> core;
  FloorLayoutView layout{{}, {}};
  QList<TicketView> tickets;

  // The order matters: the core is created, activated and signed in before the rows go in, and the
  // layout and tickets are read last, so that both snapshots hold the bench section and the ready
  // food.
  Floor() {
    application();
    bridge.init(std::make_shared<ProcessImage>());
    const QString path = dir.filePath(QStringLiteral("kavro.db"));
    core = await(KavroBridgeImpl::newInstance(
        bridge, KavroConfig({.baseUrl = QStringLiteral("https://bench.example"), .environment = QStringLiteral("prod"),
                             .dbPath = path,
                             .locale = QStringLiteral("en")})));
    await(core->activateDevice(QStringLiteral("DEMO-1234")));
    await(core->signIn(LoginRequest({.mode = LoginMode::pin, .pin = QStringLiteral("1111")})));
    // Opened on the same path as the core, so that rows written here by SQL are what the core's
    // later calls read.
    const std::shared_ptr<simcore::Site> site = simcore::Site::open(path);
    SQLite::Database& db = site->store().db();
    db.exec("INSERT INTO sections (id, name, sort_order, width, height) VALUES ('sec-bench', 'Bench', 9, 1400, 900)");
    for (int i = 0; i < kTables; ++i) {
      SQLite::Statement t(db,
                          "INSERT INTO floor_tables (id, section_id, label, seats, shape, x, y, width, height, rotation) "
                          "VALUES (?, 'sec-bench', ?, ?, ?, ?, ?, 90, 80, ?)");
      t.bind(1, QStringLiteral("bt-%1").arg(i).toStdString());
      t.bind(2, QStringLiteral("B%1").arg(i + 1).toStdString());
      t.bind(3, 2 + i % 5);
      t.bind(4, i % 3 == 0 ? "round" : "rect");
      // Ten columns and six rows fit the 1400 × 900 section: the last table starts at x = 30 + 9 ×
      // 135 = 1245 and y = 30 + 5 × 140 = 730, and ends at 1335 and 810.
      t.bind(5, 30 + (i % 10) * 135);
      t.bind(6, 30 + (i / 10) * 140);
      t.bind(7, i % 7 == 0 ? 15 : 0);
      t.exec();
    }
    // The cart is keyed by the table's own id, and the fire call below names the same id as its
    // table.
    await(core->cartAdd(CartId(QStringLiteral("bt-12")), QStringLiteral("it-croissant"), QString(), 2));
    const TicketId ready =
        await(core->fireTicket(TableId(QStringLiteral("bt-12")), std::nullopt, std::nullopt, 2, std::nullopt, std::nullopt)).ticketId();
    // Marks the fired lines ready straight in the database; it has to come before listOpenTickets
    // for the snapshot to show it.
    SQLite::Statement done(db, "UPDATE ticket_lines SET ready = 1 WHERE ticket_id = ?");
    done.bind(1, ready.wire().toStdString());
    done.exec();
    layout = await(core->floorLayout());
    tickets = await(core->listOpenTickets());
  }
};

void BM_PanSixtyTables(benchmark::State& state) {
  static Floor floor;
  ScopedFakeClock clock;
  KavroThemeManager theme;
  QWidget window;
  theme.attach(&window);
  window.resize(1180, 820);
  auto* canvas = new floor::FloorCanvas(&window);
  canvas->setGeometry(window.rect());
  floor::FloorCanvasInputs in;
  for (const FloorSectionInfo& s : floor.layout.sections())
    if (s.id() == QLatin1String("sec-bench")) in.section = s;
  for (const FloorTableStateView& t : floor.layout.tables())
    if (t.sectionId() == QStringLiteral("sec-bench")) in.tables << t;
  in.tickets = floor.tickets;
  in.seatsWord = trKey(*floor.core, QStringLiteral("tables.seats"));
  in.words = floor::TableStatusWords::of(*floor.core);
  in.interactive = true;
  in.fitLabel = trKey(*floor.core, QStringLiteral("floor.fit_room"));
  canvas->setInputs(in);
  window.show();
  // (590, 410) is the middle of the 1180 × 820 window.
  canvas->panZoom()->zoomBy(1.5, QPointF(590, 410));
  QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
  int step = 0;
  for (auto _ : state) {
    // The pan goes 20 frames right and 20 back, 30 down and 30 up. The steps add up to nothing
    // after 120 frames, so a long run stays around the same tables.
    canvas->panZoom()->panBy(QPointF((step / 20) % 2 ? -6 : 6, (step / 30) % 2 ? -3 : 3));
    ++step;
    clock.advance(Millis{16});
    QPainter painter(&frame);
    window.render(&painter);
  }
  state.counters["tables"] = double(in.tables.size());
}
KAVRO_BENCHMARK(BM_PanSixtyTables)->Unit(benchmark::kMillisecond);

// The whole floor page on a tablet over the same branch: the hub loaded through its own calls, the
// 60-table section chosen by its chip, the worklist beside the plan.
struct Page {
  ScopedFakeClock clock;
  ProviderContainer container;
  KavroThemeManager theme;
  QWidget window;
  Navigator* nav;
  floor::FloorScreen* screen = nullptr;

  explicit Page(Floor& floor) : container({bridgeProvider.overrideWithValue(floor.core)}) {
    theme.attach(&window);
    window.resize(1180, 820);
    provideContainer(&window, container);
    nav = new Navigator(&window);
    nav->setGeometry(window.rect());
    // `screen` is set only when the navigator calls this builder; the navigator owns the widget.
    nav->pushRoute(std::make_unique<PageRoute>([this] { return screen = new floor::FloorScreen(true); },
                                                Route::Settings{"floor"}));
    window.show();
    awaitVoid(container.notifier(orderProvider).ensureInit());
    awaitVoid(container.notifier(floorProvider).loadFloor());
    settle();
    auto* chip = screen->findChild<QWidget*>(QStringLiteral("floor.section.sec-bench"));
    if (chip) {
      const QPointF at = QRectF(chip->rect()).center();
      QMouseEvent press(QEvent::MouseButtonPress, at, chip->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
      // A release carries no held button in its last state argument, because Qt reports the
      // buttons left down after the event.
      QMouseEvent release(QEvent::MouseButtonRelease, at, chip->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
      QApplication::sendEvent(chip, &press);
      QApplication::sendEvent(chip, &release);
    }
    settle();
  }
  // Takes the navigator and its page down while the window, theme, container and clock still
  // exist; a deleted child leaves its parent's list, so the window does not delete it again.
  ~Page() { delete nav; }
  // Ten frames of 16 ms, 160 ms of fake time, with the posted events handled after each.
  void settle() {
    for (int i = 0; i < 10; ++i) {
      clock.advance(Millis{16});
      QCoreApplication::processEvents();
    }
  }
};

void BM_FloorPagePan(benchmark::State& state) {
  static Floor floor;
  Page page(floor);
  floor::FloorCanvas* canvas = page.screen->canvas();
  canvas->panZoom()->zoomBy(1.5, QPointF(400, 400));
  QImage frame(page.window.size(), QImage::Format_ARGB32_Premultiplied);
  int step = 0;
  for (auto _ : state) {
    canvas->panZoom()->panBy(QPointF((step / 20) % 2 ? -6 : 6, (step / 30) % 2 ? -3 : 3));
    ++step;
    page.clock.advance(Millis{16});
    QPainter painter(&frame);
    page.window.render(&painter);
  }
  state.counters["tables"] = double(canvas->inputs().tables.size());
}
KAVRO_BENCHMARK(BM_FloorPagePan)->Unit(benchmark::kMillisecond);

// A change of the floor's state (what a floor tick's reload brings): the page built again
// in the next frame and painted; beside the plan the worklist (0), or the inspector of the table whose
// food is ready (1), which another table's change leaves as it is.
void BM_FloorPageRebuild(benchmark::State& state) {
  static Floor floor;
  Page page(floor);
  FloorNotifier& tables = page.container.notifier(floorProvider);
  if (state.range(0) == 1) {
    const FloorState now = page.container.read(floorProvider);  // held: the loop runs over a list inside it
    for (const FloorTableStateView& t : now.floorLayout->tables())
      if (t.id() == TableId(QStringLiteral("bt-12"))) launch(page.screen->onTable(t), "select");
    page.settle();
  }
  QImage frame(page.window.size(), QImage::Format_ARGB32_Premultiplied);
  int step = 0;
  // Taken after the setup, so the `builds` counter holds only what the loop caused.
  const int before = page.screen->builds();
  for (auto _ : state) {
    // The covers go 2, 1, 2, 1, so each pass really changes the state; a repeated value might not.
    // The table is bt-3, never the inspected bt-12.
    tables.setPendingCovers(TableId(QStringLiteral("bt-3")), 1 + (++step % 2));
    page.clock.advance(Millis{16});
    QPainter painter(&frame);
    page.window.render(&painter);
  }
  state.counters["builds"] = double(page.screen->builds() - before);
  state.counters["inspector"] = page.screen->selectedTable() ? 1 : 0;
}
KAVRO_BENCHMARK(BM_FloorPageRebuild)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);

}  // namespace
