// The order screen's sheets against simcore, from the tap to the first painted frame with reduced motion
// on: the extras page with the demo bagel's toppings grown by 300 add-ons whose names start with Latin
// and Arabic letters (its sections sorted, every cell built and laid out), and the combo sheet for the
// demo's largest combo, the breakfast meal (the synchronous detail and new-draft calls included).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "app_core/core_access.h"
#include "await_result.h"
#include "demo_branch.h"
#include "order_hub/catalog_state.h"
#include "percentiles.h"
#include "design_system/sheet.h"
#include "design_system/theme.h"
#include "feature_items/combo_sheet.h"
#include "feature_items/extras_page.h"
#include "feature_items/item_detail_sheet.h"
#include "feature_items/item_sheet_chip.h"
#include "order_hub/order_providers.h"
#include "simcore/runtime.h"
#include "simcore/site.h"
#include "simcore/store.h"
#include "state/widget_ref.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"
#include "toolkit/media.h"
#include "toolkit/navigator.h"

namespace {

using namespace kavro;

// Serves twice: as the number of rows written and as the least number of toppings the extras
// benchmark accepts before it times anything.
constexpr int kMoreAddons = 300;

// A fixed twenty rounds with no test for quiet. The core and the Qt queue take turns, so that work
// one side hands to the other still gets its go.
void settle() {
  for (int i = 0; i < 20; ++i) {
    simcore::Runtime::instance().drain();
    QCoreApplication::processEvents();
  }
}

// Real time passes here (a benchmark runs on the real clock): wait a little for a page to go.
void waitFor(int ms) {
  // A nested loop and not a sleep: timers and posted events on this thread keep running, which a
  // closing page needs to finish.
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

struct Bagel {
  bench::DemoShift shift{"order_sheets_bench"};
  // Initialised from `shift`, so it must stay declared after it. Members go in reverse order, so
  // the container is destroyed before the core it was given.
  std::shared_ptr<KavroBridge> core = shift.core;
  std::unique_ptr<ProviderContainer> container;
  // Stays empty when the bagel is not in the catalogue; users must check it before dereferencing.
  std::optional<ItemSheetArgs> args;
  // Stays default-made when no group matches, which the size check in the benchmark then catches.
  AddonGroup toppings;

  // The order matters: the rows are committed first, then the providers start, and only then are
  // the catalogue and the add-on lists read, so the reads include the new toppings.
  Bagel() {
    const std::shared_ptr<simcore::Site> site = simcore::Site::open(shift.dir.filePath(QStringLiteral("kavro.db")));
    SQLite::Database& db = site->store().db();
    // Row i takes the character at i modulo the length, so the names are spread over many first
    // letters; the digit and the bracket give names that start with no letter at all.
    const QString starts = QStringLiteral("ABCDEFGHIKLMNOPRSTVWZابتجحدرسشصطعفقلمنهوي0(");
    // One transaction for all 600 inserts: a single commit, and an exception on the way rolls
    // everything back.
    SQLite::Transaction tx(db);
    for (int i = 0; i < kMoreAddons; ++i) {
      const QString id = QStringLiteral("bench-tp-%1").arg(i);
      SQLite::Statement addon(db, "INSERT INTO addons (id, name, addon_type, price_minor) VALUES (?, ?, 'extra', ?)");
      addon.bind(1, id.toStdString());
      // Row 0 becomes "Aopping 0" and row 1 "Bopping 1"; the number keeps names with the same
      // first letter distinct.
      addon.bind(2, (starts.at(i % starts.size()) + QStringLiteral("opping %1").arg(i)).toStdString());
      // Every fourth add-on is free (0, 4, 8, ...); the others cost 100 + i, so row 1 costs 101
      // and row 299 costs 399.
      addon.bind(3, i % 4 == 0 ? 0 : 100 + i);
      addon.exec();
      // This row puts the add-on in the toppings group. It comes second because it names the id
      // inserted just above.
      SQLite::Statement option(db, "INSERT INTO modifier_options (group_id, addon_id, sort_order) VALUES ('mg-toppings', ?, ?)");
      option.bind(1, id.toStdString());
      option.bind(2, 100 + i);
      option.exec();
    }
    tx.commit();
    // The override makes the providers use this same core, the one whose database was just filled.
    container = std::make_unique<ProviderContainer>(std::vector<Override>{bridgeProvider.overrideWithValue(core)});
    // Launched, not awaited: the settle that follows gives it the turns it needs before the
    // catalogue is read.
    launch(container->notifier(orderProvider).ensureInit());
    settle();
    const std::optional<MenuItemView> item = container->read(catalogProvider).menuItemById(QStringLiteral("it-bagel"));
    if (!item) return;
    args.emplace(ItemSheetArgs::make(std::nullopt, CartPlace::counter(), *item,
                                     bench::awaitResult(core->listItemAddons(QStringLiteral("it-bagel"))),
                                     bench::awaitResult(core->listItemModifierGroups(QStringLiteral("it-bagel"))),
                                     std::nullopt));
    // The lambda hands each text key back unchanged, so no translations are needed here.
    for (const AddonGroup& g : fromCoreGroups(*args, [](const QString& key) { return key; }))
      if (g.id == QLatin1String("mg-toppings")) toppings = g;
  }
};

// Built on the first call and shared by the benchmarks that follow. They call it before their
// timing loops, so the setup is not measured.
Bagel& bagel() {
  static Bagel b;
  return b;
}

// Null means no page is there. The benchmark uses that both ways: as a failure after a tap, and as
// the sign that a closed page has gone.
QWidget* pageIn(QWidget& window) {
  return window.findChild<QWidget*>(QStringLiteral("extras-page"));
}

void BM_ExtrasTapToFirstFrame(benchmark::State& state) {
  Bagel& b = bagel();
  // Checked up front, so a failed load is reported as an error and not as a very fast page.
  if (!b.args || b.toppings.addons.size() < kMoreAddons) {
    state.SkipWithError("the bagel's toppings did not load");
    return;
  }
  KavroThemeManager theme;
  QWidget window;
  theme.attach(&window);
  provideContainer(&window, *b.container);
  overrideMedia(&window, MediaOverride{.reducedMotion = true});
  window.resize(820, 1000);
  auto* nav = new Navigator(&window);
  nav->setGeometry(window.rect());
  auto* home = new QWidget;
  nav->pushRoute(std::make_unique<PageRoute>([home] { return home; }, Route::Settings{"home"}));
  // The price callback answers 150 for whatever it is asked, so no lookup is part of the timing.
  auto* row = new ExtrasStepRow(*b.args, b.toppings, QStringLiteral("SAR"), [](const QString&) { return qint64(150); },
                                false, home);
  row->setGeometry(16, 16, 600, 84);
  window.show();
  settle();
  // Allocated once outside the loop, so the rounds time the painting and not the allocation.
  QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
  // In the row's own coordinates: 40, 40 lies inside its 600 by 84, and is 56, 56 in the window.
  const QPointF at(40, 40);
  for (auto _ : state) {
    QMouseEvent press(QEvent::MouseButtonPress, at, row->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The buttons still held are none here, as Qt reports a release.
    QMouseEvent release(QEvent::MouseButtonRelease, at, row->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent returns after the handlers have run. It goes straight to the row, with no search
    // for the widget under the point.
    QCoreApplication::sendEvent(row, &press);
    QCoreApplication::sendEvent(row, &release);
    QCoreApplication::processEvents();
    QPainter painter(&frame);
    // Draws the window and its children into the image at once, so the round need not wait for a
    // paint event.
    window.render(&painter);
    painter.end();
    state.PauseTiming();
    QWidget* page = pageIn(window);
    if (!page) {
      state.SkipWithError("the page did not open");
      break;
    }
    KavroSheet::close(page);
    // Waits up to 50 times 10 ms. The old page must be gone before the next tap, or the next
    // search could find it and pass for a new one.
    for (int i = 0; i < 50 && pageIn(window); ++i) waitFor(10);
    state.ResumeTiming();
  }
  state.counters["addons"] = double(b.toppings.addons.size());
  // Takes the pages down while the window, the theme and the container still exist.
  delete nav;
}
// The count is fixed because the library would otherwise choose it from the timed part alone,
// blind to the time spent closing pages.
KAVRO_BENCHMARK(BM_ExtrasTapToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

QWidget* sheetIn(QWidget& window) {
  return window.findChild<QWidget*>(QStringLiteral("combo-sheet"));
}

void BM_ComboTapToFirstFrame(benchmark::State& state) {
  Bagel& b = bagel();
  ProviderContainer& container = *b.container;
  KavroThemeManager theme;
  QWidget window;
  theme.attach(&window);
  provideContainer(&window, container);
  overrideMedia(&window, MediaOverride{.reducedMotion = true});
  window.resize(820, 1000);
  auto* nav = new Navigator(&window);
  nav->setGeometry(window.rect());
  auto* home = new QWidget;
  nav->pushRoute(std::make_unique<PageRoute>([home] { return home; }, Route::Settings{"home"}));
  window.show();
  settle();
  QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    // The call itself stands for the tap; no mouse event is sent.
    launch(showComboSheet(home, nullptr, QStringLiteral("it-breakfast-meal"), std::nullopt, CartPlace::counter()));
    QCoreApplication::processEvents();
    QPainter painter(&frame);
    window.render(&painter);
    painter.end();
    state.PauseTiming();
    QWidget* sheet = sheetIn(window);
    if (!sheet) {
      state.SkipWithError("the sheet did not open");
      break;
    }
    KavroSheet::close(sheet);
    for (int i = 0; i < 50 && sheetIn(window); ++i) waitFor(10);
    // Work left over from the closing runs here, untimed, and not in the next round.
    settle();
    state.ResumeTiming();
  }
  delete nav;
}
KAVRO_BENCHMARK(BM_ComboTapToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// The item sheet for the demo latte, the item with the most option groups (three, with their add-ons,
// sizes, optionals, recipe and steps), its meal offer asked on every rebuild and its last configuration
// from an earlier sale: from the tap to the first painted frame, and one rebuild after a size chip's tap
// with the frame that paints what it changed.
struct LatteSheet {
  std::optional<ItemSheetArgs> args;
  LatteSheet() {
    // Finishing the shared bagel inside this constructor also means that it outlives any static
    // LatteSheet.
    Bagel& b = bagel();
    const CheckoutInput byCard({.methodId = MethodId(QStringLiteral("card"))});
    const QList<AddonSelection> picks{AddonSelection(QStringLiteral("ad-milk-oat"), 1),
                                      AddonSelection(QStringLiteral("ad-syr-vanilla"), 1),
                                      AddonSelection(QStringLiteral("ad-shot"), 2)};
    // The sale is what leaves a last configuration behind, so the cart is filled and checked out,
    // each awaited in turn, before that is looked up.
    bench::awaitResult(b.core->cartAddConfigured(std::nullopt, QStringLiteral("it-latte"), QStringLiteral("Large"),
                                                 picks, {}, 1, std::nullopt));
    bench::awaitResult(b.core->checkout(std::nullopt, byCard));
    // Without a last configuration the sheet would have less to show, so `args` stays empty and
    // the benchmarks skip.
    if (!b.core->lastItemConfig(QStringLiteral("it-latte"))) return;
    const std::optional<MenuItemView> item =
        b.container->read(catalogProvider).menuItemById(QStringLiteral("it-latte"));
    if (!item) return;
    args.emplace(ItemSheetArgs::make(std::nullopt, CartPlace::counter(), *item,
                                     bench::awaitResult(b.core->listItemAddons(QStringLiteral("it-latte"))),
                                     bench::awaitResult(b.core->listItemModifierGroups(QStringLiteral("it-latte"))),
                                     std::nullopt));
  }
};

QWidget* itemSheetIn(QWidget& window) {
  return window.findChild<QWidget*>(QStringLiteral("item-detail-sheet"));
}

// The sheets open over a phone-sized window.
struct SheetWindow : bench::SheetWindow {
  explicit SheetWindow(ProviderContainer& container) : bench::SheetWindow(container, QSize(820, 1000)) {}
};

void BM_ItemSheetTapToFirstFrame(benchmark::State& state) {
  // Each benchmark that uses the latte has its own static copy, so each makes its own sale on the
  // shared branch.
  static LatteSheet latte;
  if (!latte.args) {
    state.SkipWithError("the latte or its last configuration did not load");
    return;
  }
  SheetWindow w(*bagel().container);
  QImage frame(w.window.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    // Made anew each round because the call below takes it by move; `latte.args` has to stay whole
    // for the next one.
    ItemSheetArgs args = ItemSheetArgs::make(std::nullopt, CartPlace::counter(), latte.args->item, latte.args->itemAddons,
                                             latte.args->groups, std::nullopt);
    launch(showItemDetailSheet(w.home, std::move(args)), "bench item sheet");
    QCoreApplication::processEvents();
    QPainter painter(&frame);
    w.window.render(&painter);
    painter.end();
    state.PauseTiming();
    QWidget* sheet = itemSheetIn(w.window);
    if (!sheet) {
      state.SkipWithError("the sheet did not open");
      break;
    }
    KavroSheet::close(sheet);
    for (int i = 0; i < 50 && itemSheetIn(w.window); ++i) waitFor(10);
    settle();
    state.ResumeTiming();
  }
}
KAVRO_BENCHMARK(BM_ItemSheetTapToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// The area a widget's paints cover.
struct PaintedArea : QObject {
  qint64 pixels = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    // Adds up the rectangles of each paint: 100 by 50 adds 5000. A pixel painted in two events
    // counts twice.
    if (event->type() == QEvent::Paint)
      for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) pixels += qint64(r.width()) * r.height();
    // False lets the event go on, so the widget still paints.
    return false;
  }
};

void BM_ItemSheetRebuildAfterChipTap(benchmark::State& state) {
  static LatteSheet latte;
  if (!latte.args) {
    state.SkipWithError("the latte or its last configuration did not load");
    return;
  }
  SheetWindow w(*bagel().container);
  launch(showItemDetailSheet(w.home, *latte.args), "bench item sheet");
  settle();
  // One null check covers both a missing sheet and a widget of another type.
  auto* sheet = dynamic_cast<ItemDetailSheet*>(itemSheetIn(w.window));
  if (!sheet) {
    state.SkipWithError("the sheet did not open");
    return;
  }
  // Paints what the opening left over before the filter goes in, so it is not counted.
  w.paintChanges();
  PaintedArea painted;
  w.window.installEventFilter(&painted);
  std::vector<double> frames, rebuilds;
  double share = 0;
  int i = 0;
  for (auto _ : state) {
    // `i` is raised first: round 1 taps Large, round 2 Medium, and so on, so each later tap asks
    // for the size the one before did not.
    auto* chip = dynamic_cast<ItemSheetChip*>(
        sheet->findChild<QWidget*>(++i % 2 ? QStringLiteral("item-size-Large") : QStringLiteral("item-size-Medium")));
    if (!chip) {
      state.SkipWithError("no size chip");
      break;
    }
    // As between a user's taps, no frame ran for over a frame: the rebuild's frame is due at once.
    for (quint64 seen = kavro::clock().frameCount() + 1, n = 0; seen != kavro::clock().frameCount() && n < 50; ++n) {
      // `seen` starts one past the count, so at least one wait happens; the loop ends once a whole
      // wait passes without a frame, or after 50.
      seen = kavro::clock().frameCount();
      waitFor(int(Clock::kFrameInterval.count()) + 4);
    }
    painted.pixels = 0;
    const auto start = std::chrono::steady_clock::now();
    // Through the window as the platform delivers a touch: it picks the widget and moves focus.
    QTest::mousePress(chip, Qt::LeftButton);
    QTest::mouseRelease(chip, Qt::LeftButton);
    // Gives up after two seconds; the check below then reports the chip that was never selected.
    while (!chip->isSelected() && std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
      QCoreApplication::processEvents();
    const auto rebuilt = std::chrono::steady_clock::now();
    QCoreApplication::sendPostedEvents();  // the layout requests
    w.paintChanges();
    const auto shown = std::chrono::steady_clock::now();
    // The library wants seconds, the percentiles take milliseconds. A frame sample runs from press
    // to painted, a rebuild sample only until the chip is selected.
    state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    frames.push_back(std::chrono::duration<double, std::milli>(shown - start).count());
    rebuilds.push_back(std::chrono::duration<double, std::milli>(rebuilt - start).count());
    if (!chip->isSelected() || painted.pixels == 0) {
      state.SkipWithError("the tap did not reach the screen");
      break;
    }
    // The window has 820,000 pixels, so 205,000 painted ones add 0.25.
    share += double(painted.pixels) / (w.window.width() * w.window.height());
    settle();  // the new price, not timed
    // Paints the price change now, so that it does not count towards the next tap.
    w.paintChanges();
  }
  w.window.removeEventFilter(&painted);
  // With no samples there is nothing to rank, and the share would be divided by zero.
  if (!frames.empty()) {
    bench::reportPercentiles(state, frames, "frame");
    bench::reportPercentiles(state, rebuilds, "rebuild");
    state.counters["painted_share"] = share / double(frames.size());
  }
  KavroSheet::close(sheet);
  for (int n = 0; n < 50 && itemSheetIn(w.window); ++n) waitFor(10);
}
// Manual time keeps the waits and settling between taps out of the result. With 60 samples the
// 95th percentile is index 57, the 58th smallest.
KAVRO_BENCHMARK(BM_ItemSheetRebuildAfterChipTap)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);


}  // namespace
