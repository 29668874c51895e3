/*
 * Runs a charge through the callable it is given and, once that reports success, marks the ticket
 * charged in the hub, wrapped in the table's after-charge steps when there is a table.
 */
#include "feature_floor/bill_charge.h"

#include "feature_checkout/after_charge.h"
#include "order_hub/floor_state.h"
#include "order_hub/order_providers.h"
#include "order_hub/tickets_state.h"
#include "state/widget_ref.h"
#include "toolkit/async.h"

namespace kavro {

QCoro::Task<bool> chargeBill(WidgetRef& ref, TicketCharge charge, TicketView ticket, QString tableLabel) {
  // Hub, steps and floor are fetched before the first wait, so nothing after it touches `ref`,
  // whose page may be gone by then.
  TicketsNotifier* hub = &ref.notifier(ticketsProvider);
  const AliveToken hubAlive = hub->alive();
  const std::shared_ptr<AfterChargeSteps> steps = ref.read(afterChargeStepsProvider);
  FloorNotifier* tables = &ref.notifier(floorProvider);
  QCoro::Task<bool> charging = charge(ticket, std::move(tableLabel), [tables, tablesAlive = tables->alive()] {
    if (tablesAlive) launch(tables->loadFloor(), "floor after a charge");
  });
  const bool charged = co_await std::move(charging);
  if (!charged || !hubAlive) co_return charged;
  // Registered before any other wait, so the done view's clear of the table waits for the mark.
  QCoro::Task<> after = hub->afterBillCharged(ticket.id());
  if (ticket.tableId()) after = steps->run(*ticket.tableId(), std::move(after));
  co_await std::move(after);
  co_return true;
}

}  // namespace kavro
