// The order screen's sheets against simcore, from the tap to the first painted frame with reduced motion
// on: the extras page with the demo bagel's toppings grown by 300 add-ons whose names start with Latin
// and Arabic letters (its sections sorted, every cell built and laid out), and the combo sheet for the
// demo's largest combo, the breakfast meal (the synchronous detail and new-draft calls included).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <SQLiteCpp/SQLiteCpp.h>

#include <memory>

#include "app_core/core_access.h"
#include "await_result.h"
#include "demo_branch.h"
#include "design_system/sheet.h"
#include "design_system/theme.h"
#include "feature_order/combo_sheet.h"
#include "feature_order/extras_page.h"
#include "feature_order/item_detail_sheet.h"
#include "feature_order/order_providers.h"
#include "simcore/runtime.h"
#include "simcore/site.h"
#include "simcore/store.h"
#include "state/widget_ref.h"
#include "toolkit/async.h"
#include "toolkit/media.h"
#include "toolkit/navigator.h"

namespace {

using namespace kavro;

constexpr int kMoreAddons = 300;

struct Bagel {
  bench::DemoShift shift{"order_sheets_bench"};
  std::shared_ptr<KavroBridge> core = shift.core;
  std::unique_ptr<ProviderContainer> container;
  std::optional<ItemSheetArgs> args;
  AddonGroup toppings;

  Bagel() {
    const std::shared_ptr<simcore::Site> site = simcore::Site::open(shift.dir.filePath(QStringLiteral("kavro.db")));
    SQLite::Database& db = site->store().db();
    const QString starts = QStringLiteral("ABCDEFGHIKLMNOPRSTVWZابتجحدرسشصطعفقلمنهوي0(");
    SQLite::Transaction tx(db);
    for (int i = 0; i < kMoreAddons; ++i) {
      const QString id = QStringLiteral("bench-tp-%1").arg(i);
      SQLite::Statement addon(db, "INSERT INTO addons (id, name, addon_type, price_minor) VALUES (?, ?, 'extra', ?)");
      addon.bind(1, id.toStdString());
      addon.bind(2, (starts.at(i % starts.size()) + QStringLiteral("opping %1").arg(i)).toStdString());
      addon.bind(3, i % 4 == 0 ? 0 : 100 + i);
      addon.exec();
      SQLite::Statement option(db, "INSERT INTO modifier_options (group_id, addon_id, sort_order) VALUES ('mg-toppings', ?, ?)");
      option.bind(1, id.toStdString());
      option.bind(2, 100 + i);
      option.exec();
    }
    tx.commit();
    container = std::make_unique<ProviderContainer>(std::vector<Override>{bridgeProvider.overrideWithValue(core)});
    launch(container->notifier(orderProvider).ensureInit());
    bench::settle();
    const std::optional<MenuItemView> item = container->read(orderProvider).menuItemById(QStringLiteral("it-bagel"));
    if (!item) return;
    args.emplace(ItemSheetArgs::make(std::nullopt, std::nullopt, *item,
                                     bench::awaitResult(core->listItemAddons(QStringLiteral("it-bagel"))),
                                     bench::awaitResult(core->listItemModifierGroups(QStringLiteral("it-bagel"))),
                                     std::nullopt));
    for (const AddonGroup& g : fromCoreGroups(*args, [](const QString& key) { return key; }))
      if (g.id == QLatin1String("mg-toppings")) toppings = g;
  }
};

Bagel& bagel() {
  static Bagel b;
  return b;
}

void BM_ExtrasTapToFirstFrame(benchmark::State& state) {
  Bagel& b = bagel();
  if (!b.args || b.toppings.addons.size() < kMoreAddons) {
    state.SkipWithError("the bagel's toppings did not load");
    return;
  }
  bench::SheetWindow w(*b.container, QSize(820, 1000));
  auto* row = new ExtrasStepRow(*b.args, b.toppings, QStringLiteral("SAR"), [](const QString&) { return qint64(150); },
                                false, w.home);
  row->setGeometry(16, 16, 600, 84);
  row->show();
  bench::settle();
  const QPointF at(40, 40);
  for (auto _ : state) {
    QMouseEvent press(QEvent::MouseButtonPress, at, row->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, row->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(row, &press);
    QCoreApplication::sendEvent(row, &release);
    QCoreApplication::processEvents();
    w.paint();
    state.PauseTiming();
    if (!w.close("extras-page")) {
      state.SkipWithError("the page did not open");
      break;
    }
    state.ResumeTiming();
  }
  state.counters["addons"] = double(b.toppings.addons.size());
}
BENCHMARK(BM_ExtrasTapToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ComboTapToFirstFrame(benchmark::State& state) {
  Bagel& b = bagel();
  bench::SheetWindow w(*b.container, QSize(820, 1000));
  for (auto _ : state) {
    launch(showComboSheet(w.home, nullptr, QStringLiteral("it-breakfast-meal"), std::nullopt, std::nullopt));
    QCoreApplication::processEvents();
    w.paint();
    state.PauseTiming();
    if (!w.close("combo-sheet")) {
      state.SkipWithError("the sheet did not open");
      break;
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ComboTapToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// The item sheet for the demo latte (three groups, sizes, optionals, steps and a meal offer, asked on
// every rebuild): from the tap to the first painted frame, and one rebuild after a size chip's tap.
struct LatteSheet {
  std::optional<ItemSheetArgs> args;
  LatteSheet() {
    Bagel& b = bagel();
    const std::optional<MenuItemView> item =
        b.container->read(orderProvider).menuItemById(QStringLiteral("it-latte"));
    if (!item) return;
    args.emplace(ItemSheetArgs::make(std::nullopt, std::nullopt, *item,
                                     bench::awaitResult(b.core->listItemAddons(QStringLiteral("it-latte"))),
                                     bench::awaitResult(b.core->listItemModifierGroups(QStringLiteral("it-latte"))),
                                     std::nullopt));
  }
};

void BM_ItemSheetTapToFirstFrame(benchmark::State& state) {
  static LatteSheet latte;
  if (!latte.args) {
    state.SkipWithError("the latte did not load");
    return;
  }
  bench::SheetWindow w(*bagel().container, QSize(820, 1000));
  for (auto _ : state) {
    ItemSheetArgs args = ItemSheetArgs::make(std::nullopt, std::nullopt, latte.args->item, latte.args->itemAddons,
                                             latte.args->groups, std::nullopt);
    launch(showItemDetailSheet(w.home, std::move(args)), "bench item sheet");
    QCoreApplication::processEvents();
    w.paint();
    state.PauseTiming();
    if (!w.close("item-detail-sheet")) {
      state.SkipWithError("the sheet did not open");
      break;
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ItemSheetTapToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ItemSheetRebuildAfterChipTap(benchmark::State& state) {
  static LatteSheet latte;
  if (!latte.args) {
    state.SkipWithError("the latte did not load");
    return;
  }
  bench::SheetWindow w(*bagel().container, QSize(820, 1000));
  launch(showItemDetailSheet(w.home, *latte.args), "bench item sheet");
  bench::settle();
  auto* sheet = dynamic_cast<ItemDetailSheet*>(w.find("item-detail-sheet"));
  if (!sheet) {
    state.SkipWithError("the sheet did not open");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    sheet->config().selectSize(++i % 2 ? QStringLiteral("Large") : QStringLiteral("Medium"));
    QCoreApplication::processEvents();
    w.paint();
    state.PauseTiming();
    bench::settle();  // the new price
    state.ResumeTiming();
  }
  w.close("item-detail-sheet");
}
BENCHMARK(BM_ItemSheetRebuildAfterChipTap)->Unit(benchmark::kMillisecond)->Iterations(50);


}  // namespace
