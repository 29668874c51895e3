#pragma once
// The checkout state holder behind the charge sheet: it loads what a charge target needs, follows the
// shell's own open till and re-prices after every edit (rewards, then the core's tender figures). Its
// domains act on that one state: `charging()` charges the target once, `tender()` keeps the tender,
// split and tip the user edits, `discounts()` the discount, `customer()` the customer and the loyalty
// member. Every amount it shows comes from the core.

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "feature_checkout/checkout_charging.h"
#include "feature_checkout/checkout_customer.h"
#include "feature_checkout/checkout_discounts.h"
#include "feature_checkout/checkout_part.h"
#include "feature_checkout/checkout_state.h"
#include "feature_checkout/checkout_tender.h"
#include "state/provider.h"

namespace kavro {

class KavroBridge;
class KavroError;

class CheckoutNotifier : public Notifier<CheckoutState>, public CheckoutHolder {
 public:
  using Edit = CheckoutHolder::Edit;

  CheckoutState build(Ref& ref) override;

  // Resets the state for `target` and loads it; ends when the loads of this start have ended (or were
  // overtaken by a later start). A failure other than the core's ends it.
  QCoro::Task<> start(ChargeTarget target);

  CheckoutCharging& charging() override { return charging_; }
  CheckoutTender& tender() override { return tender_; }
  CheckoutDiscounts& discounts() override { return discounts_; }
  const CheckoutDiscounts& discounts() const { return discounts_; }
  CheckoutCustomer& customer() override { return customer_; }

  void update(const Edit& edit) override;
  void updateFor(qint64 generation, const Edit& edit) override;
  qint64 generation() const override { return generation_; }

  // The state with its rewards and the core's tender figures for it.
  CheckoutState priced(const CheckoutState& state) const;
  CheckoutState rewarded(const CheckoutState& state) const;
  CheckoutState withSession(const CheckoutState& state) const;

 private:
  // What the domains see of the holder.
  const CheckoutState& current() const override { return state(); }
  bool gone() const override { return disposed(); }
  AliveToken token() const override { return alive(); }
  Ref& context() const override { return ref(); }
  std::shared_ptr<KavroBridge> core() const override;
  void reportQuietly(const KavroError& error) override;
  std::function<void(const KavroError&)> quietReport() override;
  QCoro::Task<> startCart(qint64 generation, std::optional<CartId> cartId, std::optional<QString> customerId);
  QCoro::Task<> startFixed(qint64 generation, CheckoutSummary summary, std::optional<QString> customerId,
                           std::optional<TicketBillView> billPolicy, bool loadDiscounts,
                           std::optional<TicketId> ticketId);

  qint64 generation_ = 0;
  CheckoutCharging charging_{*this};
  CheckoutTender tender_{*this};
  CheckoutDiscounts discounts_{*this};
  CheckoutCustomer customer_{*this};
};

inline NotifierProvider<CheckoutNotifier> checkoutProvider{Lifetime::autoDispose};

}  // namespace kavro
