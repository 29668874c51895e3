#include "feature_order/table_clear_prompt.h"

#include <QPointer>

#include "app_core/value_notifiers.h"
#include "core_bridge/uitext.h"
#include "design_system/modal.h"
#include "feature_order/order_providers.h"
#include "state/widget_ref.h"
#include "toolkit/async.h"

namespace kavro {

namespace {

// The request a prompt is open for in this container, so a second listening screen stays quiet.
NotifierProvider<SettableNotifier<std::optional<PendingTableClear>>> askingProvider;

QString promptTitle(OrderNotifier& hub, const PendingTableClear& request) {
  const QString label = request.label.value_or(QString()).trimmed();
  if (label.isEmpty()) return hub.text(QStringLiteral("tables.clear_ask_generic"));
  return hub.text(QStringLiteral("tables.clear_ask")) + QLatin1Char(' ') + label;
}

// Asks until no request is left; a request replaced while its prompt was open is not answered by it.
QCoro::Task<> askUntilAnswered(QPointer<QWidget> context, OrderNotifier& hub,
                               SettableNotifier<std::optional<PendingTableClear>>& asking) {
  const AliveToken hubAlive = hub.alive();
  const AliveToken askingAlive = asking.alive();
  for (;;) {
    const std::optional<PendingTableClear> request = hub.state().pendingTableClear;
    if (!request || !context) break;
    asking.set(request);
    QCoro::Task<bool> prompt = showKavroConfirm(context, hub.text(QStringLiteral("tables.clear_later")),
                                                hub.text(QStringLiteral("tables.clear_now")), promptTitle(hub, *request),
                                                hub.text(QStringLiteral("tables.clear_ask_hint")));
    const bool clear = co_await std::move(prompt);
    if (!hubAlive || !askingAlive) co_return;
    if (hub.state().pendingTableClear != request) continue;
    if (clear) {
      co_await hub.clearPendingTable();
      if (!hubAlive || !askingAlive) co_return;
    } else {
      hub.dismissPendingTableClear();
    }
  }
  asking.set(std::nullopt);
}

}  // namespace

void listenForTableClear(QWidget* context, WidgetRef& ref) {
  QPointer<QWidget> where(context);
  ref.listen(orderProvider, [where, &ref](const OrderState* previous, const OrderState& next) {
    if (!next.pendingTableClear || (previous && previous->pendingTableClear == next.pendingTableClear)) return;
    auto& asking = ref.notifier(askingProvider);
    if (asking.state()) return;  // the open prompt asks this one when it is answered
    asking.set(next.pendingTableClear);
    launch(askUntilAnswered(where, ref.notifier(orderProvider), asking), "table clear prompt");
  });
}

}  // namespace kavro
