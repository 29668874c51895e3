/*
 * Runs the new-bill flow as three awaited steps, each started only after the one before it has
 * ended.
 */
#include "feature_floor/bills_controller.h"

#include "order_hub/order_providers.h"
#include "order_hub/tickets_state.h"
#include "state/widget_ref.h"

namespace kavro {

BillsController::BillsController(WidgetRef& ref, BillsViews views) : ref_(ref), views_(std::move(views)) {}

QCoro::Task<> BillsController::newBill() {
  const AliveToken alive = alive_.token();
  QCoro::Task<std::optional<NewBillAnswer>> asking = views_.askNewBill();
  const std::optional<NewBillAnswer> answer = co_await std::move(asking);
  // An empty name still counts as an answer; only a missing one stops here, before the cart is
  // touched.
  if (!answer || !alive) co_return;
  QCoro::Task<> starting = ref_.notifier(ticketsProvider).startNewBill(answer->name, answer->customer);
  co_await std::move(starting);
  if (!alive) co_return;
  QCoro::Task<> selling = views_.openSelling();
  co_await std::move(selling);
}

}  // namespace kavro
