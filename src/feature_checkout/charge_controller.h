#pragma once
// The charge sheet's acts, apart from its widgets: the start of the checkout for its target, the charge
// and the exact-cash charge behind the bill discount's gate, the discount pick (the bill's picker, or
// the cart discount sheet that applies at once) and taking the member off. What needs a person (the
// manager's PIN, a picker, a question) goes through the views the sheet hands in.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "app_core/act_clearance.h"
#include "feature_checkout/manager_acts.h"
#include "core_bridge/generated/api/catalog.h"
#include "feature_checkout/checkout_state.h"
#include "toolkit/alive.h"

namespace kavro {

class CheckoutNotifier;
class WidgetRef;

// The bill picker's answer: a preset, or none to take the bill's discount off. Dismissing the sheet
// gives no pick at all.
struct DiscountPick {
  std::optional<DiscountView> discount;
  friend bool operator==(const DiscountPick&, const DiscountPick&) = default;
};

// The gate before a charge: the core's decision on a bill's picked discount. "deny" (or any word but
// "allow" and "needs_approval") shows its reason and stops; "needs_approval" asks a manager through
// `ask` and stores the approval. True when the charge may go ahead (always for carts and online orders).
// `alive` is the asking view's: gone after the approval, nothing more happens.
QCoro::Task<bool> passChargeGate(CheckoutNotifier& notifier, ApprovalAsker ask, AliveToken alive);

struct ChargeViews {
  // The manager's sheet over the charge sheet, with the decision's reason.
  ManagerAsker askManager;
  // The bill's discount picker over the active discounts, `currentId` drawn picked.
  std::function<QCoro::Task<std::optional<DiscountPick>>(QList<DiscountView> active, std::optional<QString> currentId)>
      pickBillDiscount;
  // The cart discount sheet: true when the cart's discount changed.
  std::function<QCoro::Task<bool>(QString currency, QList<DiscountView> discounts, std::optional<CartId> cartId)>
      cartDiscount;
  // The question before the loyalty member is taken off: true to take it off.
  std::function<QCoro::Task<bool>()> confirmRemoveMember;
};

class ChargeController {
 public:
  // `ref` reaches the checkout and outlives the controller.
  ChargeController(WidgetRef& ref, ChargeTarget target, ChargeViews views);

  const ChargeTarget& target() const { return target_; }

  QCoro::Task<> start();
  QCoro::Task<> charge();
  QCoro::Task<> chargeExact();
  // Nothing for an online order.
  QCoro::Task<> pickDiscount();
  QCoro::Task<> removeMember();
  // A customer who is the loyalty member is taken off as the member is (after the question).
  QCoro::Task<> removeCustomer();
  // Asks the manager for the picked bill discount.
  ApprovalAsker approvalAsker();

 private:
  QCoro::Task<> gated(bool exact);

  WidgetRef& ref_;
  ChargeTarget target_;
  ChargeViews views_;
  AliveGuard alive_;
};

}  // namespace kavro
