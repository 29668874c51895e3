// The past sales the running application starts with, from simcore's demo history: every shape of
// sale opens its receipt in the preview, on paper that says what simcore stored (a voided sale
// carries the voided banner, the others do not); the papers are rendered for a person to look at.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonObject>

#include <functional>

#include "app_core/app_state_support.h"
#include "core_bridge/generated/api/all.h"
#include "design_system/design_support.h"
#include "design_system/gallery_scene.h"
#include "feature_checkout/chit_preview.h"
#include "feature_checkout/receipt_paper.h"
#include "feature_history/orders_table.h"
#include "feature_history/sale_panel.h"
#include "harness/screens.h"
#include "simcore/demo_history.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

// Gives the task one round of test::deliver() and then takes its result. There is no loop here, so
// the task has to be able to finish within that round.
template <class T>
T settled(QCoro::Task<T>&& task) {
  test::deliver();
  return test::takeResult(task);
}

// The predicate gets both views because neither tells every shape apart: queued and refunded are
// read from the list's summary, deals and tips from the receipt.
struct Shape {
  const char* name;
  std::function<bool(const OrderSummaryView&, const ReceiptView&)> is;
};

// simcore over the branch's demo history, the manager signed in.
struct DemoSales {
  ScopedFakeClock clock;
  // Members are built in declaration order, so the comma expression turns the demo history on
  // before sim is built. The bool itself carries nothing; it only runs the call at this point and
  // must stay above sim.
  bool demo = (simcore::useDemoHistory(true), true);
  test::SimcoreCore sim;
  DemoSales() {
    // Turned off again as soon as sim exists, so a core built later in the same process does not
    // find the switch still on.
    simcore::useDemoHistory(false);
    settled(sim.bridge().signIn(LoginRequest({.mode = LoginMode::pin, .pin = QStringLiteral("9999")})));
  }
};

TEST(DemoSaleReceipts, EveryShapeOpensItsReceipt) {
  DemoSales demo;
  ScopedFakeClock& clock = demo.clock;
  test::SimcoreCore& sim = demo.sim;
  KavroBridge& core = sim.bridge();
  // Each sale is paired with its receipt once, up front; the loops below only search this list.
  QList<std::pair<OrderSummaryView, ReceiptView>> sales;
  for (qint32 page = 1;; ++page) {
    const OrderSearchPage got = settled(core.searchOrders(std::nullopt, page));
    for (const OrderSummaryView& s : got.orders()) sales.append({s, settled(core.orderReceiptView(s.id()))});
    if (!got.hasMore()) break;
  }
  // Shapes may overlap: a paid card sale with a tip satisfies both card and tip, so one sale can
  // be rendered under two names.
  const QList<Shape> shapes{
      {"cash", [](const OrderSummaryView& s, const ReceiptView& r) { return s.status() == "paid" && r.paidCash(); }},
      {"card", [](const OrderSummaryView& s, const ReceiptView&) { return s.status() == "paid" && s.paymentMethod() == MethodId(QStringLiteral("card")); }},
      {"split", [](const OrderSummaryView&, const ReceiptView& r) { return r.payments().size() > 1; }},
      {"deal", [](const OrderSummaryView&, const ReceiptView& r) { return !r.deals().isEmpty(); }},
      {"discount", [](const OrderSummaryView&, const ReceiptView& r) { return r.discountMinor() > 0; }},
      {"tip", [](const OrderSummaryView&, const ReceiptView& r) { return r.tipMinor() > 0; }},
      {"voided", [](const OrderSummaryView& s, const ReceiptView&) { return s.status() == "voided"; }},
      {"refunded", [](const OrderSummaryView& s, const ReceiptView&) { return s.status() == "refunded"; }},
      {"queued", [](const OrderSummaryView& s, const ReceiptView&) { return s.queued(); }}};
  for (const test::Look& look : test::kLooks) {
    const QString locale = look.rtl ? QStringLiteral("ar") : QStringLiteral("en");
    const QJsonObject texts = test::textsOf(locale);
    core.setLocale(locale);
    for (const Shape& shape : shapes) {
      SCOPED_TRACE(shape.name);
      const auto found = std::find_if(sales.begin(), sales.end(), [&](const auto& s) { return shape.is(s.first, s.second); });
      // A failed ASSERT leaves the test here, since found is dereferenced below; the remaining
      // shapes and looks are then not tried.
      ASSERT_NE(found, sales.end()) << "the demo history holds this shape";
      // Declared before the page so that it is destroyed after it, and made anew for each shape in
      // each look.
      ProviderContainer container{{coreProvider.overrideWithValue(sim.core())}};
      test::ThemedPage page(look);
      provideContainer(&page, container);
      page.resize(420, 1400);
      auto* sheet = new ReceiptSheet(found->second, &page);
      sheet->setGeometry(page.rect());
      page.show();
      // Posted events are sent between the two steps, so that anything they start on the clock
      // still gets 50 ms before the paper is read and rendered.
      clock.advance(Millis{300});
      QCoreApplication::sendPostedEvents();
      clock.advance(Millis{50});
      // Checked in both directions and in the look's own language: a refunded sale with the banner
      // fails just as a voided one without it does.
      const bool banner = sheet->paper()->texts().join('\n').contains(texts.value("receipt.voided").toString());
      EXPECT_EQ(banner, found->first.status() == "voided");
      test::renderScreen(&page, QStringLiteral("demo_receipt_%1_%2").arg(QLatin1String(shape.name), QLatin1String(look.name)));
    }
  }
}

// A sale paid by more than one method reads "Split" wherever a method names the sale: the Orders list's
// payment column and the sale panel's line; any other sale its own method. Over every demo sale.
TEST(DemoSaleReceipts, ASplitSaleIsNamedSplitInTheListAndThePanel) {
  DemoSales demo;
  KavroBridge& core = demo.sim.bridge();
  // The bridge belongs to demo.sim, so the shared_ptr gets a deleter that does nothing; the
  // default one would delete an object it does not own. The columns may be used only while demo
  // lives.
  const QList<KavroColumn<OrderSummaryView>> columns =
      orderColumns(std::shared_ptr<KavroBridge>(&core, [](KavroBridge*) {}), QStringLiteral("SAR"));
  // Looked up by its translated heading rather than by position, so reordering the columns does
  // not break the test.
  const auto payment = std::find_if(columns.begin(), columns.end(), [&](const auto& c) {
    return c.label == core.tr(QStringLiteral("history.col_payment"));
  });
  ASSERT_NE(payment, columns.end());
  const QString split = core.tr(QStringLiteral("order.paid_split"));
  int splits = 0;
  for (qint32 page = 1;; ++page) {
    const OrderSearchPage got = settled(core.searchOrders(std::nullopt, page));
    for (const OrderSummaryView& s : got.orders()) {
      const ReceiptView receipt = settled(core.orderReceiptView(s.id()));
      // The number of payments on the receipt decides, because the summary's paymentMethod() gives
      // a single method even for a split sale.
      const bool paidSplit = receipt.payments().size() > 1;
      splits += paidSplit;
      const QString named = paidSplit ? split : core.paymentMethodLabel(s.paymentMethod());
      EXPECT_EQ(payment->textOf(s), named) << s.id().wire().toStdString();
      EXPECT_TRUE(saleMeta(core, s).contains(named)) << s.id().wire().toStdString();
      // The panel's line must not name the summary's single method beside the split text.
      if (paidSplit) EXPECT_FALSE(saleMeta(core, s).contains(core.paymentMethodLabel(s.paymentMethod())));
    }
    if (!got.hasMore()) break;
  }
  // Without this count the loop could pass on ordinary sales alone and prove nothing about split
  // ones.
  EXPECT_GT(splits, 0) << "the demo history holds split sales";
}

}  // namespace
}  // namespace kavro
