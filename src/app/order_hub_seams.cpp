/*
 * Binds the role shell's and the order family's providers to the order hub, the tickets, the queue
 * and the floor. Each function returns an override that has an effect once a provider container is
 * given it. Loads go out through an adapter around three notifiers, while the facts for the tabs
 * come back as values selected from their state.
 */
#include "app/order_hub_seams.h"

#include "app/role_shell.h"
#include "feature_floor/table_picker.h"
#include "feature_order/order_seams.h"
#include "feature_order/sell_screen.h"
#include "feature_queue/incoming_state.h"
#include "order_hub/floor_state.h"
#include "order_hub/order_providers.h"
#include "order_hub/tickets_state.h"
#include "toolkit/async.h"

namespace kavro {

namespace {

// Starts loads on notifiers it does not own. Each pointer is paired with a token taken at
// construction, and a load checks its token before it touches the pointer, so a call after that
// notifier has gone does nothing. The loads return void, so the shell learns of results through
// state.
class OrderShellHubs final : public ShellHubs {
 public:
  OrderShellHubs(OrderNotifier& hub, TicketsNotifier& tickets, IncomingNotifier& queue)
      : hub_(&hub), alive_(hub.alive()), tickets_(&tickets), ticketsAlive_(tickets.alive()), queue_(&queue),
        queueAlive_(queue.alive()) {}
  void ensureInit() override {
    if (alive_) launch(hub_->ensureInit(), "order hub start-up");
  }
  void loadOrderTickets() override {
    if (ticketsAlive_) launch(tickets_->loadOpenTickets(), "open tickets");
  }
  void loadQueueTickets() override {
    if (queueAlive_) launch(queue_->loadOpenTickets(), "queue tickets");
  }
  void loadDeliveryOrders() override {
    if (queueAlive_) launch(queue_->loadDeliveryOrders(), "online orders");
  }

 private:
  OrderNotifier* hub_;
  AliveToken alive_;
  TicketsNotifier* tickets_;
  AliveToken ticketsAlive_;
  // Serves both queue loads, which therefore share one token.
  IncomingNotifier* queue_;
  AliveToken queueAlive_;
};

int readyBills(const QList<TicketView>& tickets) {
  int ready = 0;
  for (const TicketView& ticket : tickets) {
    if (ticket.status() == TicketStatus::ready) ++ready;
  }
  return ready;
}

}  // namespace

Override orderShellHubs() {
  return shellHubsProvider.overrideWith([](Ref& ref) -> std::shared_ptr<ShellHubs> {
    return std::make_shared<OrderShellHubs>(ref.notifier(orderProvider), ref.notifier(ticketsProvider),
                                            ref.notifier(incomingProvider));
  });
}

Override orderShellHubFacts() {
  return shellHubFactsProvider.overrideWith([](Ref& ref) {
    // The ticket list is reduced to a number inside the selector, so the facts depend on the count
    // and not on the tickets themselves. An empty list gives 0.
    const int ready = ref.select(ticketsProvider, [](const TicketsState& s) { return readyBills(s.openTickets); });
    const bool hasFloor = ref.select(floorProvider, [](const FloorState& s) { return s.hasFloor(); });
    const int queueBadge = ref.select(incomingProvider, [](const IncomingState& s) { return s.queueBadge(); });
    return ShellHubFacts{
        .hasFloor = hasFloor, .readyBills = ready, .queueBadge = queueBadge};
  });
}

Override orderTablePicker() {
  return tablePickerProvider.overrideWithValue(&showTablePickerSheet);
}

Override orderTableScreen() {
  // Each call makes a new screen and passes it no parent, so the caller has to take it over.
  return tableOrderScreenProvider.overrideWithValue(
      [](const TableId& tableId) -> QWidget* { return new TableOrderScreen(tableId); });
}

}  // namespace kavro
