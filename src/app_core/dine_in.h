#pragma once
// The dine-in flag of a cart.

#include <QString>

#include <optional>

#include "app_core/value_notifiers.h"
#include "core_bridge/generated/api/ids.h"
#include "state/provider.h"

namespace kavro {

// On for a table cart, off for the counter cart (no id).
class DineInNotifier : public SettableNotifier<bool> {
 public:
  explicit DineInNotifier(const std::optional<CartId>& cartId) : SettableNotifier(cartId.has_value()) {}
  bool reset() {
    set(initial());
    return initial();
  }
};
extern NotifierFamily<DineInNotifier, std::optional<CartId>> dineInProvider;

}  // namespace kavro
