/*
 * Wires the scripted core to plain data. Cart lines and metas sit in maps keyed by the wire form
 * of the cart id, the handlers read and change those maps, and totals are summed afresh from the
 * lines at each call. The constructor binds the core into the container, sets clock, session and
 * handlers, and puts the navigator on the page last. Tests then move time with settle().
 */
#include "feature_order/sell_scene.h"

namespace kavro::test {

QCoro::Task<QList<ModifierGroupView>> SellCore::listItemModifierGroups(const QString& itemId) {
  return answer<QList<ModifierGroupView>>(QStringLiteral("listItemModifierGroups"), [this, itemId] {
    return onListItemModifierGroups ? onListItemModifierGroups(itemId) : QList<ModifierGroupView>();
  });
}

SellScene::SellScene(const Look& look, QSize size, std::vector<Override> more)
    : container(withBridge(shared, std::move(more))), page(look) {
  // Noon UTC is the "now" the tests' times are written against: something finished at 08:01 is
  // four hours old, at 11:59:30 half a minute.
  clock.setWallNow(WallTime(
      std::chrono::milliseconds(QDateTime(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch())));
  core.session = SessionSnapshot({.userId = QStringLiteral("u-1"),
                                  .displayName = QStringLiteral("Sara"),
                                  .role = QStringLiteral("teller"),
                                  .currency = QStringLiteral("SAR"),
                                  .taxRate = 0.15,
                                  .taxInclusive = true,
                                  .online = true});
  const QJsonObject texts = textsOf(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
  core.onTr = [this, texts](const QString& key) {
    // A missing key is noted once and shown as itself, so the screen still builds and the
    // destructor can name all such keys together.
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
    // No tax is added, so total and subtotal agree: one line of 2 at 1400 gives a count of 2 and
    // 2800 for both.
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

// Static because it runs in the initialiser list, before the later members exist.
std::vector<Override> SellScene::withBridge(const std::shared_ptr<SellCore>& core, std::vector<Override> more) {
  more.push_back(bridgeProvider.overrideWithValue(std::shared_ptr<KavroBridge>(core)));
  return more;
}

// The navigator must go first: the maps are declared after the page and so die before it, while
// widgets may still call handlers that read them.
SellScene::~SellScene() {
  delete root;
  clock.flush();
  EXPECT_TRUE(missingTexts.isEmpty()) << "keys without a text: "
                                      << missingTexts.join(QStringLiteral(", ")).toStdString();
}

// The second, 50 ms step runs timers that were started by events delivered after the first.
void SellScene::settle(Millis time) {
  clock.advance(time);
  QCoreApplication::sendPostedEvents();
  clock.advance(Millis{50});
  QCoreApplication::sendPostedEvents();
}

}  // namespace kavro::test
