#pragma once
// The checkout state holder behind the charge sheet: it loads what a charge target needs, follows the
// shell's own open till, re-prices after every edit (rewards, then the core's tender figures), charges
// the target once, and keeps the tender, split and tip the user edits. Every amount it shows comes from
// the core.

#include <QCoro/QCoroTask>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "feature_checkout/checkout_state.h"
#include "state/provider.h"

namespace kavro {

class KavroBridge;

class CheckoutNotifier : public Notifier<CheckoutState> {
 public:
  using Edit = std::function<CheckoutState(const CheckoutState&)>;

  CheckoutState build(Ref& ref) override;

  // Resets the state for `target` and loads it; ends when the loads of this start have ended (or were
  // overtaken by a later start). A failure other than the core's ends it.
  QCoro::Task<> start(ChargeTarget target);

  // --- charging ---
  // At most one charge per start: a charge in flight (or one that succeeded) is joined, not repeated.
  QCoro::Task<> charge();
  // The outcome of the charge once any charge in flight has ended; none when there is none or the
  // holder has gone.
  QCoro::Task<std::optional<ChargeOutcome>> settledOutcome();

  // --- tender, split and tip ---
  void selectMethod(const QString& methodId);
  void setTendered(qint64 amountMinor);
  // Exact cash: the cash due as tendered, then the charge; nothing when exact cash is not offered.
  QCoro::Task<> chargeExact();
  void toggleSplit();
  void setSplitAmount(const QString& methodId, qint64 amountMinor);
  void fillSplitRest(const QString& methodId);
  void setTip(qint64 amountMinor);
  void setTipMethod(const QString& methodId);
  void openTip();
  void closeTip();
  void setWaiveService(bool waive);

  // --- discounts ---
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

  // --- customer and loyalty ---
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

  // --- shared with the discount, customer and loyalty operations ---
  // Replaces the state with the priced edit while the holder lives.
  void update(const Edit& edit);
  // The same, only while `generation` is the latest start's.
  void updateFor(qint64 generation, const Edit& edit);
  qint64 generation() const { return generation_; }
  // Re-fills the automatic split leg after the total changed for another reason than the legs.
  void refillSplit();
  // Reads the member's balance and the reward lines again after a charge that redeemed rewards.
  QCoro::Task<> refreshLoyalty();

  // The state with its rewards and the core's tender figures for it.
  CheckoutState priced(const CheckoutState& state) const;
  CheckoutState rewarded(const CheckoutState& state) const;
  CheckoutState withSession(const CheckoutState& state) const;

 private:
  std::shared_ptr<KavroBridge> core() const;
  void reportQuietly(const KavroError& error);
  // Hands a quiet read's failure to the connectivity monitor while the holder lives.
  std::function<void(const KavroError&)> quietReport();
  QCoro::Task<> startCart(qint64 generation, std::optional<QString> cartId, std::optional<QString> customerId);
  QCoro::Task<> startFixed(qint64 generation, CheckoutSummary summary, std::optional<QString> customerId,
                           std::optional<TicketBillView> billPolicy, bool loadDiscounts,
                           std::optional<QString> ticketId);

  QCoro::Task<> fly(Completer<> flight);
  QCoro::Task<> chargeNow();
  QCoro::Task<ChargeOutcome> chargeCart(CheckoutState s, QString methodId);
  QCoro::Task<ChargeOutcome> chargeBill(CheckoutState s, QString methodId, TicketView ticket,
                                        std::optional<QString> label);
  QCoro::Task<ChargeOutcome> chargeOnline(CheckoutState s, QString methodId, DeliveryOrderView order);
  QCoro::Task<std::optional<ReceiptView>> receiptOf(std::shared_ptr<KavroBridge> core, QString orderId);
  QCoro::Task<> followPrint(ChargeOutcome outcome);
  void raise(KavroBridge& core, const KavroError& error);

  using MemberLookup = std::function<QCoro::Task<LoyaltyScanView>()>;
  QCoro::Task<bool> attachMember(MemberLookup lookup);
  void rememberBillCustomer(const std::optional<QString>& customerId);
  QCoro::Task<> reloadCartDiscountFor(qint64 generation);
  std::optional<QString> cartTable() const;
  bool chargesACart() const;

  void setLeg(const QString& methodId, qint64 amountMinor);
  void touch(const QString& methodId);
  QList<CheckoutSplit> allLegs() const;

  qint64 generation_ = 0;
  std::optional<Future<void>> charging_;
  bool customerTouched_ = false;
  QStringList touchedLegs_;  // in the order first touched
  std::optional<QString> autoLeg_;
};

inline NotifierProvider<CheckoutNotifier> checkoutProvider{Lifetime::autoDispose};

}  // namespace kavro
