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
#include "harness/screens.h"
#include "simcore/demo_history.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

template <class T>
T settled(QCoro::Task<T>&& task) {
  test::deliver();
  return test::takeResult(task);
}

struct Shape {
  const char* name;
  std::function<bool(const OrderSummaryView&, const ReceiptView&)> is;
};

TEST(DemoSaleReceipts, EveryShapeOpensItsReceipt) {
  ScopedFakeClock clock;
  simcore::useDemoHistory(true);
  test::SimcoreCore sim;
  simcore::useDemoHistory(false);
  KavroBridge& core = sim.bridge();
  settled(core.signIn(LoginRequest({.mode = LoginMode::pin, .pin = QStringLiteral("9999")})));
  QList<std::pair<OrderSummaryView, ReceiptView>> sales;
  for (qint32 page = 1;; ++page) {
    const OrderSearchPage got = settled(core.searchOrders(std::nullopt, page));
    for (const OrderSummaryView& s : got.orders()) sales.append({s, settled(core.orderReceiptView(s.id()))});
    if (!got.hasMore()) break;
  }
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
      ASSERT_NE(found, sales.end()) << "the demo history holds this shape";
      ProviderContainer container{{coreProvider.overrideWithValue(sim.core())}};
      test::ThemedPage page(look);
      provideContainer(&page, container);
      page.resize(420, 1400);
      auto* sheet = new ReceiptSheet(found->second, &page);
      sheet->setGeometry(page.rect());
      page.show();
      clock.advance(Millis{300});
      QCoreApplication::sendPostedEvents();
      clock.advance(Millis{50});
      const bool banner = sheet->paper()->texts().join('\n').contains(texts.value("receipt.voided").toString());
      EXPECT_EQ(banner, found->first.status() == "voided");
      test::renderScreen(&page, QStringLiteral("demo_receipt_%1_%2").arg(QLatin1String(shape.name), QLatin1String(look.name)));
    }
  }
}

}  // namespace
}  // namespace kavro
