// The item configuration's commit against simcore: a line that breaks a required group is refused by
// the core whatever the sheet decided, and the sheet hears false with its commit free again; the same
// line with the group answered goes into the cart.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app_core/app_toast.h"
#include "app_core/core_access.h"
#include "feature_items/item_config.h"
#include "order_hub/catalog_state.h"
#include "order_hub/order_providers.h"
#include "simcore/runtime.h"
#include "order_hub/simcore_hub.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;

class ItemConfigOnSimcore : public test::SimcoreHubFixture {
 protected:
  void SetUp() override {
    SimcoreHubFixture::SetUp();
    startHub();
  }
  void TearDown() override {
    watch.reset();
    SimcoreHubFixture::TearDown();
  }
  bool commit(ItemConfigNotifier& config) {
    std::optional<bool> result;
    launchFor(&context, config.commit(std::nullopt, false), [&](bool ok) { result = ok; });
    pump();
    EXPECT_TRUE(result.has_value());
    return result.value_or(false);
  }

  QObject context;
  std::optional<Subscription> watch;
};

TEST_F(ItemConfigOnSimcore, TheCoreRefusesABrokenRequiredGroupAndTakesTheAnsweredOne) {
  const std::optional<MenuItemView> latte = container->read(catalogProvider).menuItemById(QStringLiteral("it-latte"));
  ASSERT_TRUE(latte.has_value());
  const QList<ModifierGroupView> groups = settled(core->listItemModifierGroups(QStringLiteral("it-latte")));
  const QList<ItemAddonView> addons = settled(core->listItemAddons(QStringLiteral("it-latte")));
  const ItemSheetArgs args = ItemSheetArgs::make(std::nullopt, CartPlace::counter(), *latte, addons, groups, std::nullopt);
  watch.emplace(container->listen(itemConfigProvider(args), [](const ItemConfigState&) {}));
  ItemConfigNotifier& config = container->notifier(itemConfigProvider(args));
  config.selectSize(QStringLiteral("Large"));
  // The required milk group is left open: the sheet would not allow it, the core must not either.
  ASSERT_FALSE(config.state().single.contains(QStringLiteral("mg-milk")));

  EXPECT_FALSE(commit(config));
  EXPECT_FALSE(config.state().committing);
  EXPECT_TRUE(container->read(appToastProvider).has_value()) << "the refusal is said";
  EXPECT_TRUE(container->read(cartProvider(CartPlace::counter())).lines.isEmpty());

  const QList<AddonGroup> sheet = fromCoreGroups(args, [](const QString& key) { return key; });
  const auto milk = std::find_if(sheet.begin(), sheet.end(), [](const AddonGroup& g) { return g.id == QLatin1String("mg-milk"); });
  ASSERT_NE(milk, sheet.end());
  config.toggleSingle(*milk, QStringLiteral("ad-milk-oat"));
  EXPECT_TRUE(commit(config));
  const QList<CartLineView> lines = container->read(cartProvider(CartPlace::counter())).lines;
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines.first().sizeLabel(), std::optional(QStringLiteral("Large")));
}

}  // namespace
}  // namespace kavro
