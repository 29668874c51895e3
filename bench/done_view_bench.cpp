// A cash sale of the demo cart against simcore, from the charge call to the done card on screen, with
// reduced motion on: the core's checkout with its receipt, the outcome, the card dropped in from the top
// (its facts, marks and buttons built and laid out) and the window painted once. The receipt print runs
// beside a sale and is left out.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

#include "app_core/core_access.h"
#include "await_result.h"
#include "demo_branch.h"
#include "feature_checkout/done_view.h"
#include "state/widget_ref.h"
#include "toolkit/async.h"

namespace {

using namespace kavro;

void BM_CashSaleToDoneCard(benchmark::State& state) {
  bench::DemoShift shift("done_view_bench");
  ProviderContainer container{{bridgeProvider.overrideWithValue(shift.core)}};
  bench::SheetWindow w(container, QSize(1180, 820));
  const CheckoutInput cash({.methodId = MethodId(QStringLiteral("cash")), .tenderedMinor = 10000});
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
    launch(showDoneCard(w.home, outcome));
    QCoreApplication::processEvents();
    w.paint();
    state.PauseTiming();
    if (!w.close("done-card")) {
      state.SkipWithError("the done card did not open");
      break;
    }
    state.ResumeTiming();
  }
}
KAVRO_BENCHMARK(BM_CashSaleToDoneCard)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
