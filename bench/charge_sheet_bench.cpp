// The charge sheet against simcore's demo branch on a 1280 × 800 window with reduced motion (the
// entrance does not count): `BM_OpenCart` and `BM_OpenBill` time `showCharge` up to the first painted
// frame that shows the loaded tender, for the demo cart and for a table bill of 40 lines;
// `BM_TenderedKeystroke` types one digit into the tendered field (the holder's synchronous core calls,
// the in-place update of the sheet) and paints.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "demo_branch.h"
#include "design_system/amount_field.h"
#include "design_system/cards.h"
#include "design_system/theme.h"
#include "feature_checkout/charge_body.h"
#include "feature_checkout/charge_sheet.h"
#include "feature_checkout/checkout_provider.h"
#include "records/floor_rules.h"
#include "simcore/runtime.h"
#include "state/widget_ref.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"
#include "toolkit/media.h"
#include "toolkit/navigator.h"

namespace {

using namespace kavro;

constexpr int kBillLines = 40;
const TableId kTable{QStringLiteral("tb-3")};

void pump(bool wait = false) {
  simcore::Runtime::instance().drain();
  // Waiting lets the clock's frame timers fire: a rebuild runs in the frame after a change.
  QCoreApplication::processEvents(wait ? QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
}

struct Branch {
  bench::DemoShift shift{"charge_sheet_bench"};
  std::unique_ptr<ProviderContainer> container;
  std::optional<BillChargeTarget> bill;

  Branch() {
    bench::awaitResult(shift.core->cartAdd(std::nullopt, QStringLiteral("it-karak"), QString(), 1));
    bench::awaitResult(shift.core->cartAdd(std::nullopt, QStringLiteral("it-croissant"), QString(), 1));
    const QStringList items{"it-karak", "it-croissant", "it-latte", "it-brownie", "it-espresso"};
    for (int i = 0; i < kBillLines; ++i)
      bench::awaitResult(shift.core->cartAdd(CartId(kTable.wire()), items[i % items.size()], QStringLiteral("line %1").arg(i), 1));
    bench::awaitResult(shift.core->fireTicket(kTable, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    const std::optional<TicketView> ticket = floor::liveTicketOf(kTable, bench::awaitResult(shift.core->listOpenTickets()));
    if (ticket) bill = BillChargeTarget{*ticket, QStringLiteral("T3")};
    container = std::make_unique<ProviderContainer>(std::vector<Override>{bridgeProvider.overrideWithValue(shift.core)});
  }
};

Branch& branch() {
  static Branch b;
  return b;
}

struct Window {
  KavroThemeManager theme;
  QWidget window;
  Navigator* nav;
  QWidget* home = new QWidget;
  QImage frame{1280, 800, QImage::Format_ARGB32_Premultiplied};

  explicit Window(Branch& b) {
    theme.attach(&window);
    provideContainer(&window, *b.container);
    overrideMedia(&window, {.reducedMotion = true});
    window.resize(1280, 800);
    nav = new Navigator(&window);
    nav->setGeometry(window.rect());
    nav->pushRoute(std::make_unique<PageRoute>([this] { return home; }, Route::Settings{"home"}));
    window.show();
    QCoreApplication::processEvents();
  }
  ChargeSheet* sheet() const { return dynamic_cast<ChargeSheet*>(nav->findChild<QWidget*>(QStringLiteral("charge-sheet"))); }
  void paint() {
    QPainter painter(&frame);
    window.render(&painter);
  }
  // Opens the sheet and waits until its tender is loaded and painted.
  bool open(Branch& b, ChargeTarget target) {
    launch(showCharge(home, std::move(target)), "bench charge");
    QElapsedTimer limit;
    limit.start();
    while (limit.elapsed() < 5000) {
      pump(true);
      ChargeSheet* s = sheet();
      if (s && b.container->read(checkoutProvider).loaded && !s->chargeBar()->isBusy()) {
        paint();
        return true;
      }
    }
    return false;
  }
  void close() {
    nav->pop();
    for (int i = 0; i < 5; ++i) pump();
  }
};

void openBench(benchmark::State& state, bool bill) {
  Branch& b = branch();
  if (bill && !b.bill) {
    state.SkipWithError("the bill was not fired");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<Window>(b);
    state.ResumeTiming();
    const bool shown = bill ? w->open(b, *b.bill) : w->open(b, kDefaultCartTarget);
    state.PauseTiming();
    if (!shown) state.SkipWithError("the sheet did not load");
    w->close();
    w.reset();
    state.ResumeTiming();
  }
}

void BM_OpenCart(benchmark::State& state) { openBench(state, false); }
KAVRO_BENCHMARK(BM_OpenCart)->Unit(benchmark::kMillisecond);

void BM_OpenBill(benchmark::State& state) { openBench(state, true); }
KAVRO_BENCHMARK(BM_OpenBill)->Unit(benchmark::kMillisecond);

void BM_TenderedKeystroke(benchmark::State& state) {
  Branch& b = branch();
  Window w(b);
  if (!w.open(b, kDefaultCartTarget)) {
    state.SkipWithError("the sheet did not load");
    return;
  }
  b.container->notifier(checkoutProvider).tender().selectMethod(MethodId(QStringLiteral("cash")));
  // The cash section gets its field in the rebuild of the next frame.
  QElapsedTimer limit;
  limit.start();
  QTimer wake;
  wake.start(Clock::kFrameInterval.count());
  while (!w.sheet()->cashSection()->tenderedField() && limit.elapsed() < 5000) pump(true);
  wake.stop();
  KavroAmountField* amount = w.sheet()->cashSection()->tenderedField();
  if (!amount) {
    state.SkipWithError("the cash section has no tendered field");
    return;
  }
  QLineEdit* field = amount->findChild<QLineEdit*>();
  int digit = 0;
  for (auto _ : state) {
    if (field->text().size() > 4) field->clear();
    field->insert(QString::number(++digit % 10));
    // The frame after the edit rebuilds the sheet. A waiting pump with nothing left to do would wait
    // for ever: a timer at the deadline wakes it.
    const int deadline = int(Clock::kFrameInterval.count()) + 2;
    bool due = false;
    QTimer::singleShot(deadline, [&due] { due = true; });
    while (!due) pump(true);
    w.paint();
  }
  w.close();
}
KAVRO_BENCHMARK(BM_TenderedKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
