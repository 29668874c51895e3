// Closing the till at the counter, on simcore (a test database) with the teller's till open and 50
// card sales in it: opening the close page (its loads read and everything laid out and painted), one
// keystroke in the counted-cash field (the core's count check asked while building, then a repaint),
// and the closed till's report sheet opened once the close has answered.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QKeyEvent>

#include <qcoro/qcorotask.h>

#include <memory>

#include "await_result.h"
#include "demo_branch.h"
#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/generated/api/all.h"
#include "core_bridge/generated/kavro_bridge_impl.h"
#include "design_system/amount_field.h"
#include "design_system/field.h"
#include "design_system/theme.h"
#include "feature_till/close_till_screen.h"
#include "feature_till/close_till_state.h"
#include "feature_till/till_report_sheet.h"
#include "feature_till/till_report_state.h"
#include "simcore/runtime.h"
#include "state/widget_ref.h"
#include "toolkit/fake_clock.h"

namespace {

using namespace kavro;

template <typename T>
T await(QCoro::Task<T>&& task) {
  return bench::awaitResult(std::move(task));
}

struct OpenShift : bench::DemoShift {
  OpenShift() : DemoShift("close_till_bench") { cardSales(50, 1); }
};

OpenShift& shift() {
  static OpenShift s;
  return s;
}

// Pumps until `done` or the core's replies stop coming.
template <class Done>
void pump(ScopedFakeClock& clock, Done done) {
  for (int i = 0; i < 200 && !done(); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    clock.flush();
  }
}

void BM_OpenClosePage(benchmark::State& state) {
  OpenShift& s = shift();
  ScopedFakeClock clock;
  KavroThemeManager theme;
  for (auto _ : state) {
    bench::CoreWindow w(s.core, theme);
    w.container.notifier(shellProvider).refresh();
    w.show(new CloseTillScreen(&w.window));
    pump(clock, [&] { return w.container.read(closeTillProvider).report.has_value(); });
    QCoreApplication::sendPostedEvents();
    w.paint();
  }
}
KAVRO_BENCHMARK(BM_OpenClosePage)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_KeystrokeInTheCount(benchmark::State& state) {
  OpenShift& s = shift();
  ScopedFakeClock clock;
  KavroThemeManager theme;
  bench::CoreWindow w(s.core, theme);
  w.container.notifier(shellProvider).refresh();
  auto* page = new CloseTillScreen(&w.window);
  w.show(page);
  pump(clock, [&] { return w.container.read(closeTillProvider).report.has_value(); });
  QLineEdit* input = page->count()->countField()->field()->input();
  int digit = 0;
  for (auto _ : state) {
    if (input->text().size() > 6) input->clear();
    const QChar c = QLatin1Char(char('0' + (digit++ % 10)));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - '0'), Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(input, &press);
    QCoreApplication::sendPostedEvents();
    clock.flush();
    w.paint();
  }
}
KAVRO_BENCHMARK(BM_KeystrokeInTheCount)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_ClosedTillsReportSheet(benchmark::State& state) {
  OpenShift& s = shift();
  ScopedFakeClock clock;
  KavroThemeManager theme;
  const QString tillId = await(s.core->refreshTill())->tillId();
  for (auto _ : state) {
    bench::CoreWindow w(s.core, theme);
    auto* sheet = new TillReportSheet({.closedTillId = tillId, .closed = true}, &w.window);
    w.show(sheet);
    pump(clock, [&] { return w.container.read(tillReportProvider(sheet->request())).report.has_value(); });
    QCoreApplication::sendPostedEvents();
    w.paint();
  }
}
KAVRO_BENCHMARK(BM_ClosedTillsReportSheet)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
