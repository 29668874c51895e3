#pragma once
// The charge's calls to the core in their fixed orders, as pieces the charge sheet's state holder is
// made of: what it reads when it opens for a cart, a table bill or an online order; how it prices
// rewards after every change; and what a finished sale leaves to do, which the application does
// whether or not the sheet that charged is still open.
//
// Quiet reads hand their KavroError to the caller's report (the connectivity monitor) and give their
// fallback; synchronous lookups that fail give theirs silently; any other failure is not caught.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "records/checkout_rules.h"
#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/api/customers.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/api/loyalty.h"
#include "core_bridge/generated/api/orders.h"
#include "core_bridge/generated/api/tickets.h"
#include "state/provider.h"

namespace kavro {

class KavroBridge;

using QuietReport = std::function<void(const KavroError&)>;

// What the sheet reads when it opens for a cart, in the order read.
struct CartChargeLoad {
  QList<PaymentMethodView> methods;
  std::optional<KavroError> methodsError;  // the methods failed: the sheet shows it and offers none
  QList<DiscountView> discounts;
  std::optional<QString> cartDiscountId;
  std::optional<CartDiscountView> cartDiscount;
  std::optional<LoyaltyProgrammeView> programme;
  std::optional<QString> logoPath;
  std::optional<CartTotals> totals;
  std::optional<KavroError> totalsError;  // the totals failed: the sheet must not offer a total of zero
  QList<RewardLineInput> rewardLines;
  std::optional<CustomerView> customer;
};

// Methods; presets, the cart's preset id and discount, the loyalty programme (quietly); the logo; the
// cart's totals (quietly); its reward lines; the customer named by the target.
QCoro::Task<CartChargeLoad> loadCartCharge(std::shared_ptr<KavroBridge> core, std::optional<CartId> cartId,
                                           std::optional<QString> customerId, QuietReport report);

// A table bill's or an online order's: their amounts come with the ticket or the order.
struct FixedChargeRequest {
  std::optional<QString> customerId;
  bool loadDiscounts = false;        // a bill's presets; an online order has none
  std::optional<TicketId> ticketId;   // a bill: its reward lines
  bool hasBillTotals = false;        // a bill priced by the core: whether its service charge may go
};

struct FixedChargeLoad {
  std::optional<CustomerView> customer;
  QList<PaymentMethodView> methods;
  std::optional<KavroError> methodsError;
  QList<DiscountView> discounts;
  std::optional<LoyaltyProgrammeView> programme;
  QList<RewardLineInput> rewardLines;
  bool canWaiveService = false;
  std::optional<QString> logoPath;
};

// The customer; methods; presets when asked and the loyalty programme (quietly); the ticket's reward
// lines; whether the service charge may be waived; the logo.
QCoro::Task<FixedChargeLoad> loadFixedCharge(std::shared_ptr<KavroBridge> core, FixedChargeRequest request,
                                             QuietReport report);

// The rewards step of pricing, before the tender summary.
struct RewardPricing {
  std::optional<LoyaltyScanView> scan;
  QList<RewardLineInput> lines;
  QList<RewardPick> picks;
  // What is charged: a cart (by its id) or a table bill with its discount and service-charge choices.
  bool bill = false;
  bool fixed = false;  // an online order: its amounts are the order's, only the board is asked
  std::optional<CartId> cartId;
  TicketId ticketId;
  std::optional<QString> billDiscountKind;  // "none" when the user took the bill's discount off
  std::optional<double> billDiscountValue;
  bool waiveService = false;
};

struct RewardPrices {
  std::optional<RewardBoardView> board;
  QList<CheckoutRedemption> redemptions;
  // The reward-priced figures when the core answered them; otherwise the figures as loaded hold.
  std::optional<CartTotals> cartTotals;
  std::optional<TicketBillView> bill;
};

// With a scanned member: the board and its redemptions. Then a cart (not an online order) with
// redemptions is priced with them; a bill with redemptions, a discount picked or taken off, or its service charge waived is
// priced with those.
RewardPrices priceRewards(KavroBridge& core, const RewardPricing& pricing);

// The last step of every re-pricing: the core's tender figures for the amount due (the summary's
// total) and the sheet's tender, tip and split. `hasBillTotals` is false only for a table bill the core
// has not priced; `extrasOnTop` when a service charge applies unwaived or prices exclude tax.
TenderSummaryView priceTender(KavroBridge& core, qint64 dueMinor, const checkout::Tender& tender, bool hasBillTotals,
                              bool extrasOnTop);

// What a finished sale leaves to do. Held by the application, not by the sheet that charged: the
// held order the cart came from is completed and the till's figures are read again even when that
// sheet (or the screen that opened it) is gone by the time the sale comes back.
class SaleBookkeepingNotifier : public Notifier<qint64> {
 public:
  // The sales settled so far.
  qint64 build(Ref&) override { return 0; }
  // Completes `draftId` when given (a failure goes to the connectivity monitor), then refreshes the
  // shell state and bumps the drawer tick.
  QCoro::Task<> settled(std::optional<QString> draftId);
};
extern NotifierProvider<SaleBookkeepingNotifier> saleBookkeepingProvider;

}  // namespace kavro
