#pragma once
// What a charge is about and where it stands: the three kinds of thing that can be charged, the
// amounts in force, the outcome a finished charge hands to the done views, and the one immutable
// state the checkout state holder publishes, with the getters through which the charge sheet decides
// what it may offer. The getters are pure functions of one state; they call nothing.

#include <QList>
#include <QString>

#include <optional>
#include <variant>

#include "app_core/receipt_printing.h"
#include "core_bridge/generated/api/approvals.h"
#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/api/customers.h"
#include "core_bridge/generated/api/delivery.h"
#include "core_bridge/generated/api/loyalty.h"
#include "core_bridge/generated/api/orders.h"
#include "core_bridge/generated/api/tickets.h"
#include "core_bridge/uitext.h"
#include "records/checkout_rules.h"
#include "state/copy_with.h"
#include "toolkit/async.h"

namespace kavro {

// --- what is charged -------------------------------------------------------------------------------

// A cart of the core: none is the selling screen's counter cart (a table's cart is named by the
// table's id). The customer is the one the selling screen linked to the cart.
struct CartChargeTarget {
  std::optional<CartId> cartId{};
  std::optional<QString> customerId{};
  friend bool operator==(const CartChargeTarget&, const CartChargeTarget&) = default;
};
// The counter cart with no customer.
inline const CartChargeTarget kDefaultCartTarget{};

// An open table-service ticket; `label` is the table or bill name the caller shows.
struct BillChargeTarget {
  TicketView ticket;
  std::optional<QString> label{};
  friend bool operator==(const BillChargeTarget&, const BillChargeTarget&) = default;
};

// An online order accepted earlier: its amounts are fixed by the order.
struct OnlineChargeTarget {
  DeliveryOrderView order;
  friend bool operator==(const OnlineChargeTarget&, const OnlineChargeTarget&) = default;
};

// One of the three; code dispatches on the kind.
class ChargeTarget {
 public:
  ChargeTarget(CartChargeTarget cart) : kind_(std::move(cart)) {}
  ChargeTarget(BillChargeTarget bill) : kind_(std::move(bill)) {}
  ChargeTarget(OnlineChargeTarget online) : kind_(std::move(online)) {}

  const CartChargeTarget* cart() const { return std::get_if<CartChargeTarget>(&kind_); }
  const BillChargeTarget* bill() const { return std::get_if<BillChargeTarget>(&kind_); }
  const OnlineChargeTarget* online() const { return std::get_if<OnlineChargeTarget>(&kind_); }
  template <class Visitor>
  decltype(auto) visit(Visitor&& visitor) const {
    return std::visit(std::forward<Visitor>(visitor), kind_);
  }

  friend bool operator==(const ChargeTarget&, const ChargeTarget&) = default;

 private:
  std::variant<CartChargeTarget, BillChargeTarget, OnlineChargeTarget> kind_;
};

// --- amounts, blocks and outcome -------------------------------------------------------------------

// The amounts in force, minor units.
struct CheckoutSummary {
  qint64 subtotalMinor = 0;
  qint64 discountMinor = 0;
  qint64 taxMinor = 0;
  qint64 serviceChargeMinor = 0;
  qint64 deliveryFeeMinor = 0;
  qint64 totalMinor = 0;
  friend bool operator==(const CheckoutSummary&, const CheckoutSummary&) = default;
};

// A cart's totals and a bill's figures as the summary the sheet shows.
CheckoutSummary cartSummaryOf(const CartTotals& totals);
CheckoutSummary billSummaryOf(const TicketBillView& bill);

inline constexpr CheckoutSummary kZeroSummary{};

// Why the charge may not go ahead yet; `none`: it may.
enum class ChargeBlock { charging, loading, noTill, noMethods, needTender, none };
// "ChargeBlock." and the value's name.
QString chargeBlockText(ChargeBlock block);

// A finished charge as the done views show it.
struct ChargeOutcome {
  ChargeTarget target;
  bool queued = false;  // stored on this device, still waiting to reach the server
  qint64 amountMinor = 0;
  QString methodLabel{};
  bool isCash = false;
  QString currency{};
  QString paidAt{};  // ISO 8601
  std::optional<ReceiptView> receipt{};
  std::optional<OrderId> orderId{};    // a bill settle's or an online finalize's; none for carts and offline bills
  std::optional<OrderId> receiptId{};  // a cart sale's receipt record
  std::optional<qint64> number{};
  qint64 changeMinor = 0;
  std::optional<TableId> tableId{};
  std::optional<QString> label{};
  std::optional<QString> memberId{};
  bool loyaltyOn = false;
  PrintState printState = PrintState::idle;  // printing when a receipt print was started
  std::optional<Future<PrintResult>> printResult{};  // the final state of that first print

  // The same sale with a print in flight whose result is `printResult`.
  ChargeOutcome copy(Future<PrintResult> printResult) const;

  friend bool operator==(const ChargeOutcome&, const ChargeOutcome&) = default;
};

// --- the state -------------------------------------------------------------------------------------

struct CheckoutEdit;

// The initial tender figures: all zero, labelled "order.total", showing change.
TenderSummaryView initialTender();

struct CheckoutState {
  // Copied in many files: its copies, moves and == are compiled once, in checkout_state.cpp.
  CheckoutState() = default;
  CheckoutState(const CheckoutState&);
  CheckoutState(CheckoutState&&) noexcept;
  CheckoutState& operator=(const CheckoutState&);
  CheckoutState& operator=(CheckoutState&&) noexcept;
  ~CheckoutState();

  std::optional<ChargeTarget> target{};  // none only before the first start
  QList<PaymentMethodView> paymentMethods{};
  QList<DiscountView> discounts{};
  std::optional<QString> cartDiscountId{};
  std::optional<CartDiscountView> cartDiscount{};
  std::optional<DiscountView> billDiscount{};  // picked for a bill, not yet stored
  bool billDiscountCleared = false;
  std::optional<ApprovalView> billDiscountApproval{};
  bool waiveService = false;
  bool canWaiveService = false;
  std::optional<QString> orgLogoPath{};
  QString currency{};
  QString branchName{};
  CheckoutSummary summary = kZeroSummary;  // with rewards and the bill discount
  bool taxInclusive = true;
  double serviceChargeRate = 0.0;
  double taxRate = 0.0;  // a fraction: 0.15 is 15 %
  std::optional<QString> tillId{};
  bool loaded = false;
  TenderSummaryView tender = initialTender();
  std::optional<ReceiptView> receipt{};
  std::optional<ChargeOutcome> outcome{};
  bool isPlacingOrder = false;
  PrintState printState = PrintState::idle;
  std::optional<UiText> error{};
  std::optional<MethodId> selectedMethodId{};
  qint64 tenderedMinor = 0;
  bool tipOpen = false;
  qint64 tipMinor = 0;
  std::optional<MethodId> tipMethodId{};
  bool dineIn = false;
  bool splitMode = false;
  checkout::SplitAmounts splitAmounts{};  // in the order the methods first received an amount
  QList<RewardLineInput> rewardLines{};
  std::optional<LoyaltyScanView> loyaltyScan{};
  std::optional<LoyaltyProgrammeView> loyaltyProgramme{};
  QList<RewardPick> rewardPicks{};
  std::optional<RewardBoardView> rewardBoard{};
  QList<CheckoutRedemption> rewardRedemptions{};
  std::optional<CheckoutSummary> baseSummary{};  // as loaded, before rewards and the bill discount
  bool loyaltyBusy = false;
  std::optional<CustomerView> customer{};
  std::optional<UiText> loyaltyError{};

  // A copy with the given fields replaced; `target` and `dineIn` carry over.
  CheckoutState copyWith(const CheckoutEdit& edit) const;

  // The tender as the shared rules read it.
  checkout::Tender tenderOf() const;

  ChargeBlock block() const;
  bool canCharge() const { return block() == ChargeBlock::none; }
  bool canChargeExact() const;
  bool takesTender() const;
  bool canSplit() const;
  bool isCash() const;
  bool tipIsCash() const;
  std::optional<PaymentMethodView> effectiveMethod() const;
  std::optional<MethodId> effectiveMethodId() const;
  std::optional<MethodId> effectiveTipMethodId() const;
  QList<CheckoutSplit> splitLegs() const;
  std::optional<MethodId> splitPrimary() const;
  // In split mode, the amount on no leg yet. The core hears only the legs above 0, so before the first
  // one it answers as for a single payment (nothing left): then the whole total is left.
  qint64 splitRestMinor() const { return splitLegs().isEmpty() ? summary.totalMinor : tender.splitRestMinor(); }

  bool isOnline() const { return target && target->online(); }

  friend bool operator==(const CheckoutState&, const CheckoutState&);
};

// The replacements of a copy, in the state's order. The sixteen optional fields that a copy may clear
// take a Given (left out keeps, none clears); every other field keeps its value when left out or given
// none, so a loaded programme is never cleared by a copy.
struct CheckoutEdit {
  std::optional<QList<PaymentMethodView>> paymentMethods{};
  std::optional<QList<DiscountView>> discounts{};
  Given<std::optional<QString>> cartDiscountId{};
  Given<std::optional<CartDiscountView>> cartDiscount{};
  Given<std::optional<DiscountView>> billDiscount{};
  std::optional<bool> billDiscountCleared{};
  Given<std::optional<ApprovalView>> billDiscountApproval{};
  std::optional<bool> waiveService{};
  std::optional<bool> canWaiveService{};
  Given<std::optional<QString>> orgLogoPath{};
  std::optional<QString> currency{};
  std::optional<QString> branchName{};
  std::optional<CheckoutSummary> summary{};
  std::optional<bool> taxInclusive{};
  std::optional<double> serviceChargeRate{};
  std::optional<double> taxRate{};
  Given<std::optional<QString>> tillId{};
  std::optional<bool> loaded{};
  std::optional<TenderSummaryView> tender{};
  Given<std::optional<ReceiptView>> receipt{};
  Given<std::optional<ChargeOutcome>> outcome{};
  std::optional<bool> isPlacingOrder{};
  std::optional<PrintState> printState{};
  Given<std::optional<UiText>> error{};
  Given<std::optional<MethodId>> selectedMethodId{};
  std::optional<qint64> tenderedMinor{};
  std::optional<bool> tipOpen{};
  std::optional<qint64> tipMinor{};
  Given<std::optional<MethodId>> tipMethodId{};
  std::optional<bool> splitMode{};
  std::optional<checkout::SplitAmounts> splitAmounts{};
  std::optional<QList<RewardLineInput>> rewardLines{};
  Given<std::optional<LoyaltyScanView>> loyaltyScan{};
  std::optional<LoyaltyProgrammeView> loyaltyProgramme{};
  std::optional<QList<RewardPick>> rewardPicks{};
  Given<std::optional<RewardBoardView>> rewardBoard{};
  std::optional<QList<CheckoutRedemption>> rewardRedemptions{};
  Given<std::optional<CheckoutSummary>> baseSummary{};
  std::optional<bool> loyaltyBusy{};
  Given<std::optional<CustomerView>> customer{};
  Given<std::optional<UiText>> loyaltyError{};
};

}  // namespace kavro
