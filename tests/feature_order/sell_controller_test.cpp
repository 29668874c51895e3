// The selling screen's flows without a widget: the controller over the hub on simcore's demo menu, its
// sheets, charge and flight answered by a script. What a tile's tap does with each kind of item, one
// tap at a time (a tap meanwhile dropped, then told the screen is busy), and a charge from the fast
// layout that holds the cart while it runs.
#include <gtest/gtest.h>

#include <optional>

#include "app_core/app_toast.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/api/till.h"
#include "core_bridge/uitext.h"
#include "feature_order/sell_controller.h"
#include "order_hub/catalog_state.h"
#include "order_hub/simcore_hub.h"
#include "simcore/runtime.h"
#include "simcore/test_control.h"
#include "state/widget_ref.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;

// Given to TestControl::delayReplies in the slow-tap test, so that the first add gets no reply and
// the controller stays busy.
constexpr qint32 kCartAdd = 31;

using test::answered;

class SellFlows : public test::ControllerFixture {
 protected:
  // The menu has to be loaded before a test body runs, because item() looks its ids up in the
  // catalog and fails on one that is not there.
  void SetUp() override {
    ControllerFixture::SetUp();
    launch(container->notifier(catalogProvider).loadCatalog());
    pump();
  }
  void dropController() override { controller.reset(); }

  // A controller whose sheets, charge and flight answer from the script below and say so in `seen`.
  SellController& make() {
    // Each seam captures the fixture and reads it when called, so a test may change `fast` after
    // make() and the next charge follows it.
    SellViews v;
    v.fast = [this] { return fast; };
    v.flyToCart = [this](QPointF) { seen << QStringLiteral("fly"); };
    v.itemSheet = [this](ItemSheetArgs args) {
      seen << QStringLiteral("item sheet ") + args.item.id();
      // An empty result stands for a sheet closed without a choice, so a tap that opens the sheet
      // leaves the cart as it was.
      return answered(std::optional<ItemSheetResult>());
    };
    v.comboSheet = [this](QString comboId, std::optional<ComboDraft>) -> QCoro::Task<> {
      seen << QStringLiteral("combo sheet ") + comboId;
      co_return;
    };
    v.charge = [this](std::optional<QString>) {
      // The hold is read from the controller at the moment the charge opens, which shows that it
      // was set before this call and not after it.
      seen << QStringLiteral("charge%1").arg(controller->chargeHold() ? QStringLiteral(", cart held") : QString());
      return answered(false);
    };
    v.changed = [this] { ++changes; };
    // A second make() in one test destroys the first controller, and the reference returned
    // earlier must not be used after that.
    controller.emplace(*ref, CartPlace::counter(), std::move(v));
    return *controller;
  }
  // EXPECT_TRUE only records the unknown id and goes on; value() then throws, which ends the test
  // before a tap can run on a missing item.
  MenuItemView item(const char* id) {
    const std::optional<MenuItemView> found = container->read(catalogProvider).menuItemById(QString::fromLatin1(id));
    EXPECT_TRUE(found.has_value()) << id;
    return found.value();
  }
  // Writes one text per cart line: the item id alone, or with its addon names, so a line x with
  // addons a and b reads "x + a,b".
  QStringList lines() {
    QStringList out;
    for (const CartLineView& line : container->read(cartProvider(CartPlace::counter())).lines) {
      QStringList addons;
      for (const CartAddonView& a : line.addons()) addons << a.name();
      out << line.itemId() + (addons.isEmpty() ? QString() : QStringLiteral(" + ") + addons.join(u','));
    }
    return out;
  }
  QString said() {
    const std::optional<ToastData> toast = container->read(appToastProvider);
    return toast ? toast->message : QString();
  }

  std::optional<SellController> controller;
  QStringList seen;
  bool fast = false;
  int changes = 0;
};

// One tap on a tile and what must follow: the seams called, in order, and the cart's lines
// afterwards.
struct TapRow {
  const char* name;
  const char* item;
  QStringList seen;
  QStringList lines;
};

class SellTaps : public SellFlows, public ::testing::WithParamInterface<TapRow> {};

TEST_P(SellTaps, DoWhatTheItemNeeds) {
  const TapRow& r = GetParam();
  SellController& sell = make();
  sell.onTileTap(item(r.item), QPointF(10, 10));
  pump();
  EXPECT_EQ(seen, r.seen);
  EXPECT_EQ(lines(), r.lines);
  EXPECT_FALSE(sell.isBusy());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SellTaps,
    ::testing::Values(TapRow{"APlainItemIsAddedAndFlies", "it-karak", {"fly"}, {"it-karak"}},
                      TapRow{"SizesToPickOpenTheSheet", "it-latte", {"item sheet it-latte"}, {}},
                      TapRow{"AComboWithChoicesOpensItsSheet", "it-pastry-box", {"combo sheet it-pastry-box"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SellFlows, OneTapAtATimeAndALateOneIsToldTheScreenIsBusy) {
  SellController& sell = make();
  // Set before the tap, or its add could be answered at once and there would be no busy time to
  // tap into.
  simcore::TestControl::delayReplies(kCartAdd);
  sell.onTileTap(item("it-karak"), QPointF(10, 10));
  pump(2);
  ASSERT_TRUE(sell.isBusy());
  sell.onTileTap(item("it-water"), QPointF(10, 10));
  pump(2);
  EXPECT_NE(said(), trKey(*core, QStringLiteral("order.still_busy"))) << "dropped quietly at first";
  // Moves the first tap past the 1500 ms during which further taps are dropped without a word.
  clock.advance(1600ms);
  sell.onTileTap(item("it-water"), QPointF(10, 10));
  pump(2);
  EXPECT_EQ(said(), trKey(*core, QStringLiteral("order.still_busy")));

  simcore::Runtime::instance().clearInterceptions();
  // The first add is answered only now, so the single line and the single flight below belong to
  // the first tap.
  simcore::TestControl::releaseDelayed();
  pump();
  EXPECT_FALSE(sell.isBusy());
  EXPECT_EQ(lines(), QStringList{"it-karak"}) << "the taps made meanwhile added nothing";
  EXPECT_EQ(seen, QStringList{"fly"});
}

TEST_F(SellFlows, AChargeFromTheFastLayoutHoldsTheCartWhileItRuns) {
  if (!core->ownOpenTill()) settled(core->openTill(10000, QStringLiteral("counted")));
  container->notifier(shellProvider).refresh();
  pump();
  SellController& sell = make();
  sell.onTileTap(item("it-karak"), QPointF(10, 10));
  pump();
  ASSERT_EQ(lines(), QStringList{"it-karak"});
  // Drops the "fly" of the tap above, so the list compared next holds the charge alone.
  seen.clear();

  fast = true;
  sell.terminal();
  pump();
  EXPECT_EQ(seen, QStringList{"charge, cart held"});
  EXPECT_FALSE(sell.chargeHold()) << "released once the charge sheet closed";
  // The counter is not reset after the tap, so 2 is the total since make().
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(lines(), QStringList{"it-karak"}) << "a charge given up keeps the cart";

  seen.clear();
  fast = false;
  sell.terminal();
  pump();
  EXPECT_EQ(seen, QStringList{"charge"});
}

}  // namespace
}  // namespace kavro
