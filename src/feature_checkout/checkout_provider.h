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

  // --- shared with the discount, customer and loyalty operations ---
  // Replaces the state with the priced edit while the holder lives.
  void update(const Edit& edit);
  // The same, only while `generation` is the latest start's.
  void updateFor(qint64 generation, const Edit& edit);
  qint64 generation() const { return generation_; }
  // Re-fills the automatic split leg after the total changed for another reason than the legs.
  void refillSplit();
  // Reads the member's balance again after a charge that redeemed rewards. Nothing yet.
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
