/*
 * Builds a sell scene whose scripted core already holds two parked orders, then puts a strip of
 * them on screen for a test to work with. The constructor scripts the core first and loads the
 * drafts afterwards, so the strip that show() creates later finds them in place. Renames and
 * switches that reach the core come back as plain text in renamed and switched, for tests to
 * compare.
 */
#pragma once
// The parked orders strip over the hub's scripted core: two parked orders (one on a table) and the
// calls that open and rename them.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

#include "feature_order/held_orders_strip.h"
#include "feature_order/sell_scene.h"
#include "feature_order/teller_held_strip.h"
#include "order_hub/drafts_state.h"
#include "order_hub/order_providers.h"
#include "test_support/wire_of.h"
#include "toolkit/async.h"

namespace kavro::test {

// One table name feeds both table fields: T4 gives the id t-T4 and the label T4, and without a
// table both stay empty.
inline DraftView parkedOn(const char* id, const char* name, const char* stamp, std::optional<QString> table = std::nullopt) {
  return DraftView({.id = QString::fromLatin1(id),
                    .name = QString::fromUtf8(name),
                    .itemCount = 2,
                    .startedAt = QString::fromLatin1(stamp),
                    .tableId = table ? std::optional(TableId(QStringLiteral("t-") + *table)) : std::nullopt,
                    .tableLabel = table});
}

struct ParkedScene {
  explicit ParkedScene(const Look& look = kLooks[0], QSize size = {420, 760},
                       std::vector<Override> more = {})
      : scene(look, size, std::move(more)) {
    scene.core.drafts = {parkedOn("d1", "Ali", "2026-12-14T09:00:00Z"),
                         parkedOn("d2", "12:30", "2026-12-14T10:00:00Z", QStringLiteral("T4"))};
    scene.core.onDecideDraftAct = [](const QString&, const QString&) {
      return ActDecisionView(QStringLiteral("allow"), QString());
    };
    // This callback and the next hold this, so a copied or moved scene would still write into the
    // first one's lists.
    scene.core.onRenameDraft = [this](const QString& id, const QString& name) { renamed << id + QLatin1Char('=') + name; };
    scene.core.onSwitchToDraft = [this](const std::optional<CartId>& fromSent, const QString& id,
                                        const std::optional<HeldParkInput>& inHand, const std::optional<HeldParkInput>&,
                                        const std::optional<ApprovalView>&) {
      const std::optional<QString> from = test::wireOf(fromSent);
      // The pieces are joined without a separator: opening d2 with a cart in hand and no sent cart
      // gives "d2 parking the cart".
      switched << id + (inHand ? QStringLiteral(" parking the cart") : QString()) + (from ? *from : QString());
      return DraftSwitchView({});
    };
    launch(scene.container.notifier(draftsProvider).loadDrafts());
    scene.settle();
  }
  TellerHeldStrip* show(bool folded, HeldChipStyle style = HeldChipStyle::full) {
    auto* host = new QWidget;
    strip = new TellerHeldStrip(CartPlace::counter(), style, folded, host);
    strip->setGeometry(0, 0, 400, HeldOrdersStrip::kHeight);
    scene.show(host);
    return strip;
  }
  SellScene scene;
  // Null until show() has run; a second call replaces it with the newer strip.
  TellerHeldStrip* strip = nullptr;
  QStringList renamed;
  QStringList switched;
};

}  // namespace kavro::test
