#include "app/order_hub_seams.h"

#include "app/role_shell.h"
#include "feature_order/order_providers.h"
#include "toolkit/async.h"

namespace kavro {

namespace {

class OrderShellHubs final : public ShellHubs {
 public:
  explicit OrderShellHubs(OrderNotifier& hub) : hub_(&hub), alive_(hub.alive()) {}
  void ensureInit() override {
    if (alive_) launch(hub_->ensureInit(), "order hub start-up");
  }
  void loadOrderTickets() override {
    if (alive_) launch(hub_->loadOpenTickets(), "open tickets");
  }
  void loadQueueTickets() override {}
  void loadDeliveryOrders() override {}

 private:
  OrderNotifier* hub_;
  AliveToken alive_;
};

int readyBills(const QList<TicketView>& tickets) {
  int ready = 0;
  for (const TicketView& ticket : tickets) {
    if (ticket.status() == QLatin1String("ready")) ++ready;
  }
  return ready;
}

}  // namespace

Override orderShellHubs() {
  return shellHubsProvider.overrideWith([](Ref& ref) -> std::shared_ptr<ShellHubs> {
    return std::make_shared<OrderShellHubs>(ref.notifier(orderProvider));
  });
}

Override orderShellHubFacts() {
  return shellHubFactsProvider.overrideWith([](Ref& ref) {
    const OrderState order = ref.watch(orderProvider);
    return ShellHubFacts{.hasFloor = order.hasFloor(), .readyBills = readyBills(order.openTickets), .queueBadge = 0};
  });
}

}  // namespace kavro
