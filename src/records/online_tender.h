#pragma once
// The methods a charge offers, and the branch's tender for orders paid on the ordering platform.

#include <QList>

#include <optional>

#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/api/delivery.h"

namespace kavro::checkout {

// The branch's online tender (the method keyed "online") stands for money the ordering platform took,
// none at the till: it settles exactly the online orders paid there (their payment reads its name), so
// such an order is offered it alone, and everything else (a cart, a bill, an order paid on delivery)
// every method but it. `online` is the order of an online charge.
QList<PaymentMethodView> offeredMethods(const QList<PaymentMethodView>& methods,
                                        const std::optional<DeliveryOrderView>& online);
// Whether the online order was paid on the ordering platform, by the branch's methods.
bool paidOnline(const DeliveryOrderView& order, const QList<PaymentMethodView>& methods);

}  // namespace kavro::checkout
