#pragma once
// The cart's questions, apart from its widgets: the cart emptied once the person confirms, and each
// table the hub leaves to clear asked about, cleared now or left for later, until none is left. The
// questions go through the views handed in.

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <optional>

#include "app_core/value_notifiers.h"
#include "order_hub/floor_state.h"
#include "records/cart_place.h"

namespace kavro {

class OrderNotifier;
class WidgetRef;

// A question with its cancel and confirm words, its title and body; true when confirmed.
using CartConfirm = std::function<QCoro::Task<bool>(QString cancel, QString confirm, QString title, QString body)>;

// Asks, then empties the cart at `place`; `felt` runs as it empties.
QCoro::Task<> clearCartAsked(WidgetRef& ref, CartPlace place, CartConfirm confirm, std::function<void()> felt);

// Whether to clear the table now (true) or later (false); none when it can no longer be asked (the
// screen that asks went).
using TableClearAsk = std::function<QCoro::Task<std::optional<bool>>(PendingTableClear request)>;

// Asks until no request is left, with the request being asked in `asking`; a request replaced while
// its question was open is not answered by it.
QCoro::Task<> askTableClears(OrderNotifier& hub, FloorNotifier& tables,
                             SettableNotifier<std::optional<PendingTableClear>>& asking, TableClearAsk ask);

}  // namespace kavro
