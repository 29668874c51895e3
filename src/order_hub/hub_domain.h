#pragma once
// What the order family's domain states (catalogue, parked orders, tickets, floor) share: the core
// they read, kept when they are built, and the order hub whose carts and call conventions they use.

#include <memory>

#include "state/provider.h"

namespace kavro {

class KavroBridge;
class OrderNotifier;

// The core and the order hub of the container behind `ref` (out of line: the hub's header holds
// these states).
std::shared_ptr<KavroBridge> hubDomainCore(Ref& ref);
OrderNotifier& orderHubOf(Ref& ref);

template <class State>
class HubDomainNotifier : public Notifier<State> {
 public:
  State build(Ref& ref) override {
    core_ = hubDomainCore(ref);
    return State();
  }

 protected:
  OrderNotifier& hub() const { return orderHubOf(this->ref()); }

  std::shared_ptr<KavroBridge> core_;
};

}  // namespace kavro
