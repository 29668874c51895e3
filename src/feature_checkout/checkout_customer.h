#pragma once
// The customer and the loyalty member of a charge: attached by hand, by card or phone, or through the
// customer's own membership, with the rewards taken.

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <optional>

#include "feature_checkout/checkout_part.h"
#include "feature_checkout/checkout_state.h"

namespace kavro {

class CheckoutCustomer : public CheckoutPart {
 public:
  explicit CheckoutCustomer(CheckoutHolder& holder) : CheckoutPart(holder) {}

  // A customer whose member key is not the attached member's replaces the member.
  void attachCustomer(const CustomerView& customer);
  void clearCustomer();
  // Looks a member up by card token or phone; true when one was attached. One lookup at a time.
  QCoro::Task<bool> scanLoyalty(std::optional<QString> phone, std::optional<QString> token);
  // The attached customer's own membership; false at once without one.
  QCoro::Task<bool> useCustomerLoyalty();
  // Drops the member, the rewards taken and the customer.
  void clearLoyalty();
  void toggleReward(quint32 lineIndex);
  // Reads the member's balance and the reward lines again after a charge that redeemed rewards.
  QCoro::Task<> refreshLoyalty();

  // Whether the user changed the customer since the start: a load or a charge then keeps the choice.
  bool touched() const { return touched_; }
  void reset() { touched_ = false; }

 private:
  using MemberLookup = std::function<QCoro::Task<LoyaltyScanView>()>;
  QCoro::Task<bool> attachMember(MemberLookup lookup);
  void rememberBillCustomer(const std::optional<QString>& customerId);

  bool touched_ = false;
};

}  // namespace kavro
