// The selling screen against simcore's demo branch with the teller's till open: the sell tab on a
// phone and a tablet, the fast layout with its cart locked while a charge is open, a pushed table page
// with its round and guests in the header, and the search open with results; both themes and
// directions.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app_core/appearance_state.h"
#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "design_system/chips.h"
#include "design_system/design_support.h"
#include "design_system/field.h"
#include "feature_order/kitchen_chits.h"
#include "feature_order/sell_cart.h"
#include "feature_order/sell_screen.h"
#include "harness/screens.h"
#include "order_hub/drafts_state.h"
#include "order_hub/look_window.h"
#include "order_hub/order_providers.h"
#include "order_hub/simcore_hub.h"
#include "simcore/runtime.h"
#include "state/widget_ref.h"
#include "toolkit/fake_clock.h"
#include "toolkit/navigator.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;

class SellScreens : public test::SimcoreHubFixture {
 protected:
  void SetUp() override {
    SimcoreHubFixture::SetUp();
    settled(core->openTill(settled(core->suggestedOpeningCashMinor()), std::nullopt));
    settled(core->cartAdd(std::nullopt, QStringLiteral("it-croissant"), QString(), 2));
    settled(core->cartAdd(std::nullopt, QStringLiteral("it-karak"), QString(), 1));
    // Table 2 has its first round in and a second being taken.
    settled(core->seatTable(TableId(QStringLiteral("tb-2")), 3));
    settled(core->cartAdd(CartId(QStringLiteral("tb-2")), QStringLiteral("it-croissant"), QString(), 2));
    settled(core->fireTicket(TableId(QStringLiteral("tb-2")), std::nullopt, std::nullopt, 3, std::nullopt, std::nullopt));
    settled(core->cartAdd(CartId(QStringLiteral("tb-2")), QStringLiteral("it-karak"), QString(), 1));
    container->notifier(shellProvider).refresh();
    pump();
  }
  // Laid out as well: the layouts' requests are posted events too.
  void pump() {
    for (int i = 0; i < 16; ++i) {
      SimcoreHubFixture::pump(1, 40ms);
      QCoreApplication::sendPostedEvents();
    }
  }

  void shoot(const test::Look& look, const char* name, QSize size, std::optional<QString> table,
             const std::function<void(OrderScreen&)>& setUp = {}) {
    lookName_ = QLatin1String(look.name);
    core->setLocale(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    {
      test::LookWindow host(look);
      render(host, name, size, std::move(table), setUp);
    }
    // What waited on the window's pages hears that they ended.
    pump();
    container->notifier(sellLayoutProvider).set(SellLayout::standard);
  }
  void render(test::LookWindow& host, const char* name, QSize size, std::optional<QString> table,
              const std::function<void(OrderScreen&)>& setUp) {
    provideContainer(&host.window, *container);
    host.window.resize(size);
    auto* root = new Navigator(&host.window);
    root->setGeometry(QRect(QPoint(0, 0), size));
    auto* sell = new TakeawaySellScreen(false);
    root->pushRoute(std::make_unique<PageRoute>([sell] { return sell; }, Route::Settings{"sell"}));
    OrderScreen* screen = sell;
    host.window.show();
    pump();
    if (table) {
      auto* page = new TableOrderScreen(TableId(*table));
      root->pushRoute(std::make_unique<PageRoute>([page] { return page; }, Route::Settings{"table"}));
      screen = page;
      pump();
    }
    if (setUp) {
      setUp(*screen);
      pump();
    }
    clock.advance(800ms);
    QCoreApplication::sendPostedEvents();
    test::renderScreen(&host.window, QStringLiteral("sell_screen_%1_%2").arg(QLatin1String(name), lookName_));
  }

  QString lookName_;
};

TEST_F(SellScreens, TabsFastTableAndSearch) {
  const auto search = [this](OrderScreen& screen) {
    test::tap(screen.searchToggle(), clock);
    screen.findChild<KavroField*>(QStringLiteral("sell-search"))->controller()->setText(QStringLiteral("la"));
  };
  for (const test::Look& look : test::kLooks) {
    shoot(look, "phone", {390, 844}, std::nullopt);
    shoot(look, "tablet", {1180, 820}, std::nullopt);
    shoot(look, "search", {1180, 820}, std::nullopt, search);
    shoot(look, "table", {1180, 820}, QStringLiteral("tb-2"));
    container->notifier(sellLayoutProvider).set(SellLayout::fast);
    shoot(look, "fast_charging", {1180, 820}, std::nullopt, [](OrderScreen& screen) { screen.terminal(); });
  }
}

// The phone's cart sheet with a parked order beside the cart in hand: the strip of held orders in its
// header.
TEST_F(SellScreens, PhoneCartSheetWithAParkedOrder) {
  launch(container->notifier(orderProvider).ensureInit());
  launch(container->notifier(cartProvider(CartPlace::counter())).load());
  pump();
  launch(container->notifier(cartProvider(CartPlace::counter())).hold());
  pump();
  settled(core->cartAdd(std::nullopt, QStringLiteral("it-karak"), QString(), 2));
  launch(container->notifier(cartProvider(CartPlace::counter())).load());
  pump();
  ASSERT_EQ(container->read(draftsProvider).drafts.size(), 1);
  const auto openSheet = [this](OrderScreen& screen) {
    QWidget* bar = screen.findChild<QWidget*>(QStringLiteral("sell-bar-body"));
    ASSERT_TRUE(bar);
    test::tap(bar, clock);
  };
  for (const test::Look& look : test::kLooks) shoot(look, "phone_cart_sheet_parked", {390, 844}, std::nullopt, openSheet);
}

// The line's kitchen sheet with and without a kitchen note and a recipe, and the cart column at its three
// densities with the kitchen button.
TEST_F(SellScreens, KitchenSheetsAndColumnDensities) {
  settled(core->cartAdd(std::nullopt, QStringLiteral("it-mint-tea"), QString(), 1));
  const QList<CartLineView> lines = settled(core->cartLines(std::nullopt));
  const CartLineView karak = lines.at(1);
  const CartLineView mint = lines.at(2);
  settled(core->cartSetLineKitchenNote(std::nullopt, mint.lineKey(), QStringLiteral("Less sugar, extra mint")));
  startHub();
  launch(container->notifier(cartProvider(CartPlace::counter())).load());
  pump();
  Subscription watching = container->listen(cartProvider(CartPlace::counter()), [](const CartState&) {});
  const auto place = [&](const test::Look& look, QSize size, QWidget* content, const char* name) {
    core->setLocale(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    test::LookWindow host(look);
    provideContainer(&host.window, *container);
    host.window.resize(size);
    content->setParent(&host.window);
    content->setGeometry(QRect(QPoint(0, 0), size));
    host.window.show();
    pump();
    clock.advance(800ms);
    test::renderScreen(&host.window, QStringLiteral("sell_kitchen_%1_%2").arg(QLatin1String(name), QLatin1String(look.name)));
  };
  for (const test::Look& look : test::kLooks) {
    place(look, {420, 420}, new RowKitchenSheet(CartPlace::counter(), karak, std::nullopt, std::nullopt), "sheet_plain");
    place(look, {420, 420}, new RowKitchenSheet(CartPlace::counter(), mint, std::nullopt, std::nullopt), "sheet_note_recipe");
    place(look, {420, 820}, new SellCart({}), "column_full");
    place(look, {340, 820}, new SellCart({}), "column_short");
    place(look, {300, 820}, new SellCart({}), "column_icons");
  }
  pump();
}

}  // namespace
}  // namespace kavro
