/*
 * Derives what the charge sheet may offer from one state and makes the edited copies that replace
 * it. copyWith() applies a CheckoutEdit to a copy, leaving the original as it was. tenderOf()
 * gathers the payment fields for the shared checkout rules, which the method, split and tip
 * getters ask, and block() combines those answers with the loading, till and tender fields into a
 * single reason. The summary helpers bring cart totals and bill figures into the same shape.
 */
#include "feature_checkout/checkout_state.h"

namespace kavro {

namespace {

// A field a copy may not clear: none keeps it.
template <class T>
T keepOr(const std::optional<T>& replacement, const T& old) {
  // Tests whether a replacement is present, not what it holds, so false, 0 and an empty list are
  // real replacements.
  return replacement ? *replacement : old;
}

}  // namespace

// Moves stay noexcept, as the implicit ones were: lists of states move their elements on growth.
static_assert(std::is_nothrow_move_constructible_v<CheckoutState> && std::is_nothrow_move_assignable_v<CheckoutState>);
CheckoutState::CheckoutState(const CheckoutState&) = default;
CheckoutState::CheckoutState(CheckoutState&&) noexcept = default;
CheckoutState& CheckoutState::operator=(const CheckoutState&) = default;
CheckoutState& CheckoutState::operator=(CheckoutState&&) noexcept = default;
CheckoutState::~CheckoutState() = default;
bool operator==(const CheckoutState&, const CheckoutState&) = default;

QString chargeBlockText(ChargeBlock block) {
  const char* name = "none";
  // There is no default case, so a compiler's switch warning can point out a value added to the
  // enum later. Until it gets a case here it would read as "none".
  switch (block) {
    case ChargeBlock::charging: name = "charging"; break;
    case ChargeBlock::loading: name = "loading"; break;
    case ChargeBlock::noTill: name = "noTill"; break;
    case ChargeBlock::noMethods: name = "noMethods"; break;
    case ChargeBlock::needTender: name = "needTender"; break;
    case ChargeBlock::none: break;
  }
  return QStringLiteral("ChargeBlock.") + QLatin1String(name);
}

ChargeOutcome ChargeOutcome::copy(Future<PrintResult> result) const {
  ChargeOutcome next = *this;
  // The state and the pending result are set together, so a copy marked as printing also has a
  // result to wait for.
  next.printState = PrintState::printing;
  next.printResult = std::move(result);
  return next;
}

TenderSummaryView initialTender() {
  return TenderSummaryView({.labelKey = QStringLiteral("order.total"), .showsChange = true});
}

CheckoutState CheckoutState::copyWith(const CheckoutEdit& e) const {
  // Starting from the whole state is what carries over fields that CheckoutEdit lacks. A field
  // added to CheckoutEdit also needs a line below, or its edits are silently ignored.
  CheckoutState s = *this;
  s.paymentMethods = keepOr(e.paymentMethods, paymentMethods);
  s.discounts = keepOr(e.discounts, discounts);
  e.cartDiscountId.applyTo(s.cartDiscountId);
  e.cartDiscount.applyTo(s.cartDiscount);
  e.billDiscount.applyTo(s.billDiscount);
  s.billDiscountCleared = keepOr(e.billDiscountCleared, billDiscountCleared);
  e.billDiscountApproval.applyTo(s.billDiscountApproval);
  s.waiveService = keepOr(e.waiveService, waiveService);
  s.canWaiveService = keepOr(e.canWaiveService, canWaiveService);
  e.orgLogoPath.applyTo(s.orgLogoPath);
  s.currency = keepOr(e.currency, currency);
  s.branchName = keepOr(e.branchName, branchName);
  s.summary = keepOr(e.summary, summary);
  s.taxInclusive = keepOr(e.taxInclusive, taxInclusive);
  s.serviceChargeRate = keepOr(e.serviceChargeRate, serviceChargeRate);
  s.taxRate = keepOr(e.taxRate, taxRate);
  e.tillId.applyTo(s.tillId);
  s.loaded = keepOr(e.loaded, loaded);
  s.tender = keepOr(e.tender, tender);
  e.receipt.applyTo(s.receipt);
  e.outcome.applyTo(s.outcome);
  s.isPlacingOrder = keepOr(e.isPlacingOrder, isPlacingOrder);
  s.printState = keepOr(e.printState, printState);
  e.error.applyTo(s.error);
  e.selectedMethodId.applyTo(s.selectedMethodId);
  s.tenderedMinor = keepOr(e.tenderedMinor, tenderedMinor);
  s.tipOpen = keepOr(e.tipOpen, tipOpen);
  s.tipMinor = keepOr(e.tipMinor, tipMinor);
  e.tipMethodId.applyTo(s.tipMethodId);
  s.splitMode = keepOr(e.splitMode, splitMode);
  s.splitAmounts = keepOr(e.splitAmounts, splitAmounts);
  s.rewardLines = keepOr(e.rewardLines, rewardLines);
  e.loyaltyScan.applyTo(s.loyaltyScan);
  // Both sides are optional here, so keepOr() does not fit: none in the edit keeps the programme.
  // It goes away only with a fresh state, as start() builds one.
  s.loyaltyProgramme = e.loyaltyProgramme ? e.loyaltyProgramme : loyaltyProgramme;
  s.rewardPicks = keepOr(e.rewardPicks, rewardPicks);
  e.rewardBoard.applyTo(s.rewardBoard);
  s.rewardRedemptions = keepOr(e.rewardRedemptions, rewardRedemptions);
  e.baseSummary.applyTo(s.baseSummary);
  s.loyaltyBusy = keepOr(e.loyaltyBusy, loyaltyBusy);
  e.customer.applyTo(s.customer);
  e.loyaltyError.applyTo(s.loyaltyError);
  return s;
}

checkout::Tender CheckoutState::tenderOf() const {
  // The values are positional, and the tendered amount and the tip have the same type, so swapping
  // them would still compile.
  return checkout::Tender{paymentMethods, selectedMethodId, tenderedMinor, splitMode,
                          splitAmounts,   tipMinor,         tipMethodId};
}

std::optional<MethodId> CheckoutState::effectiveMethodId() const {
  return checkout::effectiveMethodId(tenderOf());
}

std::optional<PaymentMethodView> CheckoutState::effectiveMethod() const {
  // The id alone is not enough: if no offered method carries it, the result is none and block()
  // asks for a tender.
  const std::optional<MethodId> id = effectiveMethodId();
  if (id)
    for (const PaymentMethodView& m : paymentMethods)
      if (m.id() == *id) return m;
  return std::nullopt;
}

bool CheckoutState::isCash() const {
  const std::optional<PaymentMethodView> method = effectiveMethod();
  // False also when no method is in effect, so callers need not check for one first.
  return method && method->isCash();
}

QList<CheckoutSplit> CheckoutState::splitLegs() const { return checkout::splitLegs(splitAmounts); }

std::optional<MethodId> CheckoutState::splitPrimary() const { return checkout::splitPrimary(splitAmounts); }

std::optional<MethodId> CheckoutState::effectiveTipMethodId() const { return checkout::tipMethodId(tenderOf()); }

bool CheckoutState::tipIsCash() const { return checkout::tipIsCash(tenderOf()); }

bool CheckoutState::takesTender() const { return !isOnline(); }

// With a single method there is nothing to split between.
bool CheckoutState::canSplit() const { return !isOnline() && paymentMethods.size() >= 2; }

bool CheckoutState::canChargeExact() const {
  // Unlike block(), this ignores the amount entered: with 1000 due in cash and 0 tendered, block()
  // answers `needTender` while this is true. An empty method list needs no test of its own, since
  // isCash() is then false.
  if (isPlacingOrder || outcome || !loaded || !tillId || splitMode || isOnline()) return false;
  return isCash();
}

ChargeBlock CheckoutState::block() const {
  // The first match wins, so the order decides which reason the user sees. A finished outcome
  // blocks as well, which keeps the same state from being charged twice; start() clears it.
  if (isPlacingOrder || outcome) return ChargeBlock::charging;
  if (!loaded) return ChargeBlock::loading;
  if (!tillId) return ChargeBlock::noTill;
  if (paymentMethods.isEmpty()) return ChargeBlock::noMethods;
  // The legs must cover the total exactly: with 400 left, or a negative rest, the charge waits.
  // The empty check is needed because the core reports nothing left before the first leg, which
  // would otherwise pass.
  if (splitMode)
    return tender.splitRestMinor() != 0 || splitLegs().isEmpty() ? ChargeBlock::needTender : ChargeBlock::none;
  // Comes before the online exit, so an online order still needs a method even though its tendered
  // amount is not checked.
  const std::optional<PaymentMethodView> method = effectiveMethod();
  if (!method) return ChargeBlock::needTender;
  if (isOnline()) return ChargeBlock::none;  // its tender plays no part
  // With 1000 due, 900 tendered blocks and 1000 passes. A negative due needs its own test, because
  // 0 tendered is not less than -1 and would get through the first one.
  if (method->isCash() && (tenderedMinor < tender.cashDueMinor() || tender.cashDueMinor() < 0))
    return ChargeBlock::needTender;
  return ChargeBlock::none;
}

CheckoutSummary cartSummaryOf(const CartTotals& t) {
  // The fifth value is the delivery fee, which neither a cart nor a bill supplies, so it is 0 in
  // both helpers. The order must follow the fields of CheckoutSummary, as all of them are plain
  // integers.
  return {t.subtotalMinor(), t.discountMinor(), t.taxMinor(), t.serviceChargeMinor(), 0, t.totalMinor()};
}

CheckoutSummary billSummaryOf(const TicketBillView& b) {
  return {b.subtotalMinor(), b.discountMinor(), b.taxMinor(), b.serviceChargeMinor(), 0, b.totalMinor()};
}

}  // namespace kavro
