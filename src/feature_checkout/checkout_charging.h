#pragma once
// Charging the started target: at most one charge per start, its outcome and the first receipt print.

#include <QCoro/QCoroTask>

#include <QString>

#include <memory>
#include <optional>

#include "feature_checkout/checkout_part.h"
#include "feature_checkout/checkout_state.h"
#include "state/provider.h"

namespace kavro {

class KavroBridge;
class KavroError;

class CheckoutCharging : public CheckoutPart {
 public:
  explicit CheckoutCharging(CheckoutHolder& holder) : CheckoutPart(holder) {}

  // A charge in flight (or one that succeeded) is joined, not repeated.
  QCoro::Task<> charge();
  // Exact cash: the cash due as tendered, then the charge; nothing when exact cash is not offered.
  QCoro::Task<> chargeExact();
  // The outcome of the charge once any charge in flight has ended; none when there is none or the
  // holder has gone.
  QCoro::Task<std::optional<ChargeOutcome>> settledOutcome();

  // A new start forgets the last start's charge.
  void reset() { charging_.reset(); }

 private:
  QCoro::Task<> fly(Completer<> flight);
  QCoro::Task<> chargeNow();
  // Nothing when the sale's input could not be built (a broken invariant, reported).
  QCoro::Task<std::optional<ChargeOutcome>> chargeCart(CheckoutState s);
  QCoro::Task<std::optional<ChargeOutcome>> chargeBill(CheckoutState s, TicketView ticket,
                                                       std::optional<QString> label);
  QCoro::Task<ChargeOutcome> chargeOnline(CheckoutState s, MethodId methodId, DeliveryOrderView order);
  QCoro::Task<std::optional<ReceiptView>> receiptOf(std::shared_ptr<KavroBridge> core, OrderId orderId);
  QCoro::Task<> followPrint(ChargeOutcome outcome);
  void raise(KavroBridge& core, const KavroError& error);

  std::optional<Future<void>> charging_;
};

}  // namespace kavro
