#pragma once
// The cart discount sheet's acts, apart from its widgets: reading the cart's discount, applying one
// (the core's decision first, a manager's PIN when it asks for one, then the guarded call with the
// approval) and clearing it. The manager's sheet, the touch's feel and closing the sheet go through
// the views handed in.

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <optional>

#include "app_core/act_clearance.h"
#include "feature_checkout/manager_acts.h"
#include "core_bridge/generated/api/orders.h"
#include "core_bridge/uitext.h"
#include "records/checkout_rules.h"
#include "toolkit/alive.h"

namespace kavro {

class WidgetRef;

// The cart's discount as the core holds it; none when it could not be read.
QCoro::Task<std::optional<CartDiscountView>> readCartDiscount(WidgetRef& ref, std::optional<CartId> cartId);

struct CartDiscountViews {
  // The manager's sheet over the discount sheet, with the decision's reason.
  ManagerAsker askManager;
  // The core refused the apply.
  std::function<void()> refusedFeel;
  // Closes the sheet once the cart's discount changed.
  std::function<void()> close;
};

class CartDiscountController {
 public:
  // `ref` reaches the core and outlives the controller; `cartId`: none for the counter cart; `changed`
  // runs after every change of the state.
  CartDiscountController(WidgetRef& ref, std::optional<CartId> cartId, CartDiscountViews views,
                         std::function<void()> changed);

  bool busy() const { return busy_; }
  const std::optional<UiText>& error() const { return error_; }
  void clearError() { error_.reset(); }

  QCoro::Task<> apply(checkout::DiscountAsk ask);
  // A clear the core refused leaves the sheet as it was.
  QCoro::Task<> clear();

 private:
  void changed();

  WidgetRef& ref_;
  std::optional<CartId> cartId_;
  CartDiscountViews views_;
  std::function<void()> changed_;
  bool busy_ = false;
  std::optional<UiText> error_;
  AliveGuard alive_;
};

}  // namespace kavro
