#pragma once
// The discount of what is charged: a cart's preset stored in the core, or a bill's pick with the
// core's decision and a manager's approval.

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>

#include "feature_checkout/checkout_part.h"
#include "feature_checkout/checkout_state.h"

namespace kavro {

class CheckoutDiscounts : public CheckoutPart {
 public:
  explicit CheckoutDiscounts(CheckoutHolder& holder) : CheckoutPart(holder) {}

  // A bill's picked discount; a cart's applied preset among the offered ones.
  std::optional<DiscountView> pickedDiscount() const;
  // Stores (or with none clears) the cart's discount in the core, then reads it back. Nothing for a
  // bill or an online order: the selling cart is not what they charge.
  QCoro::Task<> setDiscount(std::optional<QString> discountId);
  // Reads the cart's discount and totals again (after the cart discount sheet changed them).
  QCoro::Task<> reloadCartDiscount();
  // Picks (or with none takes off) a bill's discount; a new pick needs a new approval.
  void setBillDiscount(std::optional<DiscountView> discount);
  // The core's decision on the picked bill discount; none unless a bill is charged.
  std::optional<ActDecisionView> billDiscountDecision();
  // A manager's approval of the picked bill discount; fails with the core's KavroError.
  QCoro::Task<ApprovalView> approveBillDiscount(QString pin);
  void setBillDiscountApproval(std::optional<ApprovalView> approval);
  void showDiscountRefusal(const QString& text);

 private:
  QCoro::Task<> reloadCartDiscountFor(qint64 generation);
  std::optional<CartId> cartTable() const;
  bool chargesACart() const;
};

}  // namespace kavro
