/*
 * Turns the order, ticket and cart states into one value for the main button; the firing branch
 * returns early, so the amount and the blocking reason are filled in for a charge alone.
 */
#include "feature_order/sell_cta.h"

#include "core_bridge/uitext.h"
#include "order_hub/order_providers.h"
#include "order_hub/tickets_state.h"

namespace kavro {

SellCta sellCtaFor(const OrderState& order, const TicketsState& tickets, const CartState& cart, KavroBridge& core,
                   bool tillOpen) {
  SellCta cta;
  cta.count = cart.totals.itemCount();
  cta.fire = order.isWaiter || !cart.place.isCounter() || cartTicket(tickets, cart).has_value();
  if (cta.fire) {
    cta.label = trKey(core, QStringLiteral("sell.fire"));
    cta.enabled = cta.count > 0;
    return cta;
  }
  cta.label = trKey(core, QStringLiteral("sell.charge"));
  cta.amountMinor = cart.totals.totalMinor();
  // A missing table hides a closed till: noShift stays false then, even with `tillOpen` false.
  if (order.requireTableForOrders) {
    cta.reason = trKey(core, QStringLiteral("sell.table_required"));
  } else if (!tillOpen) {
    cta.reason = trKey(core, QStringLiteral("sell.no_shift"));
    cta.noShift = true;
  }
  cta.enabled = cta.count >= 1 && !cta.reason;
  return cta;
}

}  // namespace kavro
