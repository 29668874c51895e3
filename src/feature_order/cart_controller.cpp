/*
 * Runs two dialogues as coroutines that suspend while a question is open. Since the notifiers may
 * be destroyed during such a wait, each is checked again, by QPointer or alive token, before it is
 * used after a co_await.
 */
#include "feature_order/cart_controller.h"

#include <QPointer>

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "order_hub/order_providers.h"
#include "state/widget_ref.h"

namespace kavro {

QCoro::Task<> clearCartAsked(WidgetRef& ref, CartPlace place, CartConfirm confirm, std::function<void()> felt) {
  // The bridge and the cart are fetched before the first wait, so ref is not touched after it.
  const std::shared_ptr<KavroBridge> core = ref.read(bridgeProvider);
  const QPointer<CartNotifier> cart = &ref.notifier(cartProvider(place));
  const qint64 count = cart->state().totals.itemCount();
  const auto tr = [&core](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  QCoro::Task<bool> asking = confirm(tr("common.cancel"), tr("order.clear_cart"),
                                     trCount(*core, QStringLiteral("order.clear_cart_title"), count),
                                     tr("order.clear_cart_body"));
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || !cart) co_return;
  if (felt) felt();
  QCoro::Task<> clearing = cart->clear();
  co_await std::move(clearing);
}

QCoro::Task<> askTableClears(OrderNotifier& hub, FloorNotifier& tables,
                             SettableNotifier<std::optional<PendingTableClear>>& asking, TableClearAsk ask) {
  const AliveToken hubAlive = hub.alive();
  const AliveToken tablesAlive = tables.alive();
  const AliveToken askingAlive = asking.alive();
  for (;;) {
    const std::optional<PendingTableClear> request = tables.state().pendingTableClear;
    if (!request) break;
    asking.set(request);
    QCoro::Task<std::optional<bool>> prompt = ask(*request);
    const std::optional<bool> clear = co_await std::move(prompt);
    // Leaves without resetting asking, as that notifier may itself be gone.
    if (!hubAlive || !tablesAlive || !askingAlive) co_return;
    if (!clear) break;
    // The request changed while its question was open, so the answer is dropped and the loop
    // starts over with the current request, or ends if there is none.
    if (tables.state().pendingTableClear != request) continue;
    if (*clear) {
      co_await tables.clearPendingTable();
      if (!tablesAlive || !askingAlive) co_return;
    } else {
      tables.dismissPendingTableClear();
    }
  }
  // Reached when no request is left or the question could not be put; a request still pending then
  // stays in tables.
  asking.set(std::nullopt);
}

}  // namespace kavro
