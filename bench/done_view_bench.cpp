// A cash sale of the demo cart against simcore, from the charge call to the done card on screen, with
// reduced motion on: the core's checkout with its receipt, the outcome, the card dropped in from the top
// (its facts, marks and buttons built and laid out) and the window painted once. The receipt print runs
// beside a sale and is left out.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <memory>

#include "app_core/core_access.h"
#include "await_result.h"
#include "demo_branch.h"
#include "design_system/sheet.h"
#include "design_system/theme.h"
#include "feature_checkout/done_view.h"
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

// Real time passes here (a benchmark runs on the real clock): wait a little for the card to go.
void waitFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

QWidget* cardIn(QWidget& window) { return window.findChild<QWidget*>(QStringLiteral("done-card")); }

void BM_CashSaleToDoneCard(benchmark::State& state) {
  bench::DemoShift shift("done_view_bench");
  ProviderContainer container{{bridgeProvider.overrideWithValue(shift.core)}};
  KavroThemeManager theme;
  QWidget window;
  theme.attach(&window);
  provideContainer(&window, container);
  overrideMedia(&window, MediaOverride{.reducedMotion = true});
  window.resize(1180, 820);
  auto* nav = new Navigator(&window);
  nav->setGeometry(window.rect());
  auto* home = new QWidget;
  nav->pushRoute(std::make_unique<PageRoute>([home] { return home; }, Route::Settings{"home"}));
  window.show();
  settle();
  QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
  const CheckoutInput cash(QStringLiteral("cash"), 10000, 0, std::nullopt, std::nullopt, {}, std::nullopt, {}, false,
                           std::nullopt);
  for (auto _ : state) {
    state.PauseTiming();
    // The demo cart: a latte, a croissant and a karak.
    for (const char* item : {"it-latte", "it-croissant", "it-karak"})
      bench::awaitResult(shift.core->cartAdd(std::nullopt, QString::fromLatin1(item), QString(), 1));
    state.ResumeTiming();
    const ReceiptView receipt = bench::awaitResult(shift.core->checkout(std::nullopt, cash));
    ChargeOutcome outcome{.target = kDefaultCartTarget};
    outcome.amountMinor = receipt.totalMinor();
    outcome.methodLabel = receipt.methodLabel();
    outcome.isCash = true;
    outcome.currency = QStringLiteral("SAR");
    outcome.paidAt = receipt.createdAt();
    outcome.receipt = receipt;
    outcome.receiptId = receipt.orderId();
    outcome.changeMinor = receipt.changeMinor();
    launch(showDoneCard(home, outcome));
    QCoreApplication::processEvents();
    QPainter painter(&frame);
    window.render(&painter);
    painter.end();
    state.PauseTiming();
    QWidget* card = cardIn(window);
    if (!card) {
      state.SkipWithError("the done card did not open");
      break;
    }
    KavroSheet::close(card);
    for (int i = 0; i < 50 && cardIn(window); ++i) waitFor(10);
    settle();
    state.ResumeTiming();
  }
  delete nav;
}
BENCHMARK(BM_CashSaleToDoneCard)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
