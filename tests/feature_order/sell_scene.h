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
  QCoro::Task<QList<ModifierGroupView>> listItemModifierGroups(const QString& itemId) override;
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

  // `more` binds what a test needs besides the core (the seams of the screens it opens). Defined in
  // sell_scene.cpp, compiled once in each binary that uses it.
  explicit SellScene(const Look& look = kLooks[0], QSize size = kTablet.size, std::vector<Override> more = {});
  static std::vector<Override> withBridge(const std::shared_ptr<SellCore>& core, std::vector<Override> more);
  ~SellScene();
  template <class W>
  W* show(W* widget) {
    root->pushRoute(std::make_unique<PageRoute>([widget] { return widget; }, Route::Settings{"home"}));
    page.show();
    settle();
    return widget;
  }
  void settle(Millis time = Millis{600});
};

}  // namespace kavro::test
