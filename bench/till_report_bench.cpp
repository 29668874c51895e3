// Opening the till report sheet on a busy shift: a till of 400 card sales in simcore (a test
// database), the sheet made on a tablet-sized window with the report in hand, its orders list opened
// and read, and everything laid out and painted once. One iteration is the whole opening.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <memory>

#include "await_result.h"
#include "demo_branch.h"
#include "app_core/core_access.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/generated/api/all.h"
#include "core_bridge/generated/kavro_bridge_impl.h"
#include "design_system/theme.h"
#include "feature_till/till_report_sheet.h"
#include "feature_till/till_report_state.h"
#include "simcore/runtime.h"
#include "state/widget_ref.h"
#include "toolkit/fake_clock.h"

namespace {

using namespace kavro;

constexpr int kSales = 400;

template <typename T>
T await(QCoro::Task<T>&& task) {
  return bench::awaitResult(std::move(task));
}

// The demo branch with the teller's till open and 400 card sales in it.
struct BusyShift : bench::DemoShift {
  std::shared_ptr<const TillReportView> report;

  BusyShift() : DemoShift("till_report_bench") {
    cardSales(kSales, 3);
    report = std::make_shared<const TillReportView>(await(core->tillReport()));
  }
};

void BM_OpenReportSheetWithOrders(benchmark::State& state) {
  static BusyShift shift;
  ScopedFakeClock clock;
  KavroThemeManager theme;
  qint64 rows = 0;
  for (auto _ : state) {
    bench::CoreWindow w(shift.core, theme);
    auto* sheet = new TillReportSheet({.report = shift.report}, &w.window);
    w.show(sheet);
    clock.flush();
    w.container.notifier(tillReportProvider(sheet->request())).toggleExpanded();
    while (!w.container.read(tillReportProvider(sheet->request())).orders) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      clock.flush();
    }
    clock.flush();
    QCoreApplication::sendPostedEvents();
    w.paint();
    rows = w.container.read(tillReportProvider(sheet->request())).orders->size();
  }
  state.counters["orders"] = double(rows);
}
KAVRO_BENCHMARK(BM_OpenReportSheetWithOrders)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
