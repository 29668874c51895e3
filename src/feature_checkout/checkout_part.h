#pragma once
// A domain of the checkout state holder (charging, tender, discounts, customer). The charge sheet
// shows one priced state and every edit is re-priced as a whole, so the domains share the holder's
// state and lifetime; each keeps its own acts and fields.

namespace kavro {

class CheckoutNotifier;

class CheckoutPart {
 public:
  CheckoutPart(const CheckoutPart&) = delete;
  CheckoutPart& operator=(const CheckoutPart&) = delete;

 protected:
  explicit CheckoutPart(CheckoutNotifier& holder) : holder_(holder) {}
  ~CheckoutPart() = default;

  CheckoutNotifier& holder_;
};

}  // namespace kavro
