#pragma once
// A themed window for the selling screens' tests: the hub's scripted core answering texts from
// simcore's data in the look's language (a key without a text fails the test), a root navigator for
// sheets and dialogs, and one counter cart or table cart held as plain data.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonObject>

#include "design_system/design_support.h"
#include "design_system/gallery_scene.h"
#include "order_hub/hub_core.h"
#include "state/widget_ref.h"
#include "test_support/wire_of.h"
#include "toolkit/fake_clock.h"
#include "toolkit/navigator.h"

namespace kavro::test {

inline CartLineView sellLine(const QString& key, const QString& name = QStringLiteral("Latte"), qint64 qty = 1,
                             qint64 each = 1400) {
  return CartLineView({.lineKey = key,
                       .itemId = QStringLiteral("latte"),
                       .name = name,
                       .qty = qty,
                       .lineTotalMinor = each * qty,
                       .kind = QStringLiteral("item")});
}

// The hub's scripted core, with an item's option groups held like its other calls.
class SellCore : public HubCore {
 public:
  QCoro::Task<QList<ModifierGroupView>> listItemModifierGroups(const QString& itemId) override {
    return answer<QList<ModifierGroupView>>(QStringLiteral("listItemModifierGroups"), [this, itemId] {
      return onListItemModifierGroups ? onListItemModifierGroups(itemId) : QList<ModifierGroupView>();
    });
  }
};

struct SellScene {
  ScopedFakeClock clock;
  std::shared_ptr<SellCore> shared = std::make_shared<SellCore>();
  SellCore& core = *shared;
  ProviderContainer container;
  ThemedPage page;
  Navigator* root = nullptr;
  QMap<std::optional<QString>, QList<CartLineView>> carts;
  QMap<std::optional<QString>, CartMeta> metas;
  QStringList missingTexts;

  // `more` binds what a test needs besides the core (the seams of the screens it opens).
  explicit SellScene(const Look& look = kLooks[0], QSize size = kTablet.size, std::vector<Override> more = {})
      : container(withBridge(shared, std::move(more))), page(look) {
    clock.setWallNow(WallTime(std::chrono::milliseconds(QDateTime(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC)
                                                             .toMSecsSinceEpoch())));
    core.session = SessionSnapshot({.userId = QStringLiteral("u-1"),
                                    .displayName = QStringLiteral("Sara"),
                                    .role = QStringLiteral("teller"),
                                    .currency = QStringLiteral("SAR"),
                                    .taxRate = 0.15,
                                    .taxInclusive = true,
                                    .online = true});
    const QJsonObject texts = textsOf(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    core.onTr = [this, texts](const QString& key) {
      if (!texts.contains(key) && !missingTexts.contains(key)) missingTexts << key;
      return texts.value(key).toString(key);
    };
    core.onLocale = [look] { return look.rtl ? QStringLiteral("ar") : QStringLiteral("en"); };
    core.onIsRtl = [look] { return look.rtl; };
    core.onFormatTime = [](const QString&, auto) { return QStringLiteral("13:05"); };
    core.onCartLines = [this](const std::optional<CartId>& id) { return carts.value(wireOf(id)); };
    core.onCartTotals = [this](const std::optional<CartId>& id) {
      qint64 count = 0, sum = 0;
      for (const CartLineView& line : carts.value(wireOf(id))) {
        count += line.qty();
        sum += line.lineTotalMinor();
      }
      return CartTotals({.itemCount = count, .subtotalMinor = sum, .totalMinor = sum});
    };
    core.onCartMeta = [this](const std::optional<CartId>& id) { return metas.value(wireOf(id), CartMeta({})); };
    core.onCartSetMeta = [this](const std::optional<CartId>& id, const CartMeta& meta) {
      metas.insert(wireOf(id), meta);
    };
    core.onCartAppliedDeals = [](const auto&) { return QList<AppliedDealView>(); };
    core.onCartDealSuggestions = [](const auto&) { return QList<DealSuggestion>(); };
    core.onTakeDealNotices = [](const auto&) { return QStringList(); };
    core.onTakeStaffDrinkNotices = [](const auto&) { return QStringList(); };
    core.onCartRemove = [this](const std::optional<CartId>& id, const QString& key) {
      carts[wireOf(id)].removeIf([&](const CartLineView& l) { return l.lineKey() == key; });
      return carts.value(wireOf(id));
    };
    core.onCustomerById = [](const QString&) { return std::optional<CustomerView>(); };
    container.notifier(connectivityRefreshProvider).set(std::function<void()>([] {}));
    provideContainer(&page, container);
    page.resize(size);
    root = new Navigator(&page);
    root->setGeometry(page.rect());
  }
  static std::vector<Override> withBridge(const std::shared_ptr<SellCore>& core, std::vector<Override> more) {
    more.push_back(bridgeProvider.overrideWithValue(std::shared_ptr<KavroBridge>(core)));
    return more;
  }
  ~SellScene() {
    delete root;
    clock.flush();
    EXPECT_TRUE(missingTexts.isEmpty()) << "keys without a text: " << missingTexts.join(QStringLiteral(", ")).toStdString();
  }
  template <class W>
  W* show(W* widget) {
    root->pushRoute(std::make_unique<PageRoute>([widget] { return widget; }, Route::Settings{"home"}));
    page.show();
    settle();
    return widget;
  }
  void settle(Millis time = Millis{600}) {
    clock.advance(time);
    QCoreApplication::sendPostedEvents();
    clock.advance(Millis{50});
    QCoreApplication::sendPostedEvents();
  }
};

}  // namespace kavro::test
