// The combo sheet against simcore for the demo's largest combo (the breakfast meal: three slots, seven
// choices): from the tap that opens it (the synchronous detail and new-draft calls included) to the
// sheet's first painted frame, reduced motion on.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <memory>

#include "app_core/core_access.h"
#include "demo_branch.h"
#include "design_system/sheet.h"
#include "design_system/theme.h"
#include "feature_order/combo_sheet.h"
#include "feature_order/order_providers.h"
#include "simcore/runtime.h"
#include "state/widget_ref.h"
#include "toolkit/async.h"
#include "toolkit/media.h"
#include "toolkit/navigator.h"

namespace {

using namespace kavro;

void settle() {
  for (int i = 0; i < 20; ++i) {
    simcore::Runtime::instance().drain();
    QCoreApplication::processEvents();
  }
}

// A benchmark runs on the real clock: wait a little for the sheet to go.
void waitFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

QWidget* sheetIn(QWidget& window) {
  return window.findChild<QWidget*>(QStringLiteral("combo-sheet"));
}

void BM_ComboTapToFirstFrame(benchmark::State& state) {
  static bench::DemoShift shift("combo_sheet_bench");
  ProviderContainer container(std::vector<Override>{bridgeProvider.overrideWithValue(shift.core)});
  launch(container.notifier(orderProvider).ensureInit());
  settle();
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
    launch(showComboSheet(home, nullptr, QStringLiteral("it-breakfast-meal"), std::nullopt, std::nullopt));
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
    settle();
    state.ResumeTiming();
  }
  delete nav;
}
BENCHMARK(BM_ComboTapToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
