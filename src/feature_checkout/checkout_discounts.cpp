/*
 * Handles the two kinds of discount a charge can have. A cart's discount lives in the core: it is
 * stored there, then read back with the totals into the state. A bill's discount lives in the
 * checkout state, where the decision, the approval and finally the settlement pick it up. Both
 * kinds end by refilling the tender's split, since the amount to pay may have changed.
 */
#include "feature_checkout/checkout_discounts.h"

#include "app_core/shell_state.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "feature_checkout/charge_flow.h"
#include "feature_checkout/checkout_tender.h"
#include "records/floor_rules.h"

namespace kavro {

namespace {

// The decision and the approval both take their id, kind and value from here, so a manager
// approves the same discount the core was asked about.
floor::BillDiscountSent billDiscountOf(const CheckoutState& s) {
  return floor::billDiscountSent(s.billDiscount, s.billDiscountCleared);
}

}  // namespace

std::optional<DiscountView> CheckoutDiscounts::pickedDiscount() const {
  const CheckoutState& s = holder_.current();
  if (s.target && s.target->bill()) return s.billDiscount;
  // The state holds just the preset's id, so the view is looked up among the offered discounts; an
  // id that is not among them gives none.
  for (const DiscountView& d : s.discounts)
    if (s.cartDiscountId && d.id() == *s.cartDiscountId) return d;
  return std::nullopt;
}

std::optional<CartId> CheckoutDiscounts::cartTable() const {
  const CheckoutState& s = holder_.current();
  if (s.target && s.target->cart()) return s.target->cart()->cartId;
  return std::nullopt;
}

bool CheckoutDiscounts::chargesACart() const {
  const CheckoutState& s = holder_.current();
  // No target counts as a cart, in line with `chargeNow()`, which sends such a sale to
  // `chargeCart()`.
  return !s.target || s.target->cart();
}

QCoro::Task<> CheckoutDiscounts::setDiscount(std::optional<QString> discountId) {
  // A bill's or an online order's discount is not the selling cart's: that cart is not what is charged.
  if (holder_.gone() || !chargesACart()) co_return;
  const AliveToken alive = holder_.token();
  // Taken before the store, so that the reload belongs to the start that asked for it; if another
  // start comes in between, its state is left alone.
  const qint64 generation = holder_.generation();
  const std::shared_ptr<KavroBridge> bridge = holder_.core();
  const std::optional<CartId> cartId = cartTable();
  // Fetched while the holder is alive, because a failure may arrive after it has gone; the report
  // then does nothing.
  const QuietReport report = holder_.quietReport();
  try {
    if (discountId)
      co_await bridge->cartSetDiscount(cartId, *discountId);
    else
      co_await bridge->cartClearDiscount(cartId);
  } catch (const KavroError& e) {
    report(e);
  }
  // A failed store gets here too: the reload then shows the discount the core really holds and not
  // the one asked for.
  if (!alive) co_return;
  co_await reloadCartDiscountFor(generation);
}

QCoro::Task<> CheckoutDiscounts::reloadCartDiscount() {
  if (holder_.gone() || !chargesACart()) co_return;
  co_await reloadCartDiscountFor(holder_.generation());
}

// Each read has its own try, so one failure is reported and the others still run. The results go
// into the state together after the last read, which keeps the discount and the totals from being
// shown out of step.
QCoro::Task<> CheckoutDiscounts::reloadCartDiscountFor(qint64 generation) {
  const AliveToken alive = holder_.token();
  const std::shared_ptr<KavroBridge> bridge = holder_.core();
  const std::optional<CartId> cartId = cartTable();
  const QuietReport report = holder_.quietReport();
  std::optional<QString> presetId;
  std::optional<CartDiscountView> applied;
  std::optional<CartTotals> totals;
  try {
    presetId = co_await bridge->cartDiscountId(cartId);
  } catch (const KavroError& e) {
    report(e);
  }
  try {
    applied = co_await bridge->cartDiscount(cartId);
  } catch (const KavroError& e) {
    report(e);
  }
  try {
    totals = co_await bridge->cartTotals(cartId);
  } catch (const KavroError& e) {
    report(e);
  }
  if (!alive) co_return;
  const std::optional<CheckoutSummary> summary = totals ? std::optional(cartSummaryOf(*totals)) : std::nullopt;
  holder_.updateFor(generation, [&](const CheckoutState& s) {
    return s.copyWith({.cartDiscountId = presetId, .cartDiscount = applied, .summary = summary, .baseSummary = summary});
  });
  // Comes after the update, so the split is refilled against the new totals.
  holder_.tender().refillSplit();
  if (!holder_.gone()) holder_.context().notifier(shellProvider).refresh();
}

void CheckoutDiscounts::setBillDiscount(std::optional<DiscountView> discount) {
  // The flag tells a discount taken off from one not picked: both have an empty `billDiscount`,
  // but only the first sets `billDiscountCleared`. The old approval goes in the same edit, as it
  // was given for another choice.
  const bool cleared = !discount;
  holder_.update([&](const CheckoutState& s) {
    return s.copyWith(
        {.billDiscount = discount, .billDiscountCleared = cleared, .billDiscountApproval = std::nullopt});
  });
  holder_.tender().refillSplit();
}

std::optional<ActDecisionView> CheckoutDiscounts::billDiscountDecision() {
  if (holder_.gone() || !holder_.current().target || !holder_.current().target->bill()) return std::nullopt;
  // Asks about the discount as it stands in the state and changes nothing there.
  const floor::BillDiscountSent d = billDiscountOf(holder_.current());
  return holder_.core()->decideBillDiscount(holder_.current().target->bill()->ticket.id(), d.id, d.kind, d.value);
}

// Without a bill this throws to whoever awaits it, where `billDiscountDecision()` answers none.
// The approval is returned and not stored; it reaches the charge once `setBillDiscountApproval()`
// has put it in the state.
QCoro::Task<ApprovalView> CheckoutDiscounts::approveBillDiscount(QString pin) {
  if (holder_.gone() || !holder_.current().target || !holder_.current().target->bill())
    throw std::logic_error("a bill discount is approved only while a bill is charged");
  const std::shared_ptr<KavroBridge> bridge = holder_.core();
  const TicketId ticketId = holder_.current().target->bill()->ticket.id();
  const floor::BillDiscountSent d = billDiscountOf(holder_.current());
  co_return co_await bridge->approveBillDiscount(pin, ticketId, d.id, d.kind, d.value);
}

void CheckoutDiscounts::setBillDiscountApproval(std::optional<ApprovalView> approval) {
  holder_.update([&](const CheckoutState& s) { return s.copyWith({.billDiscountApproval = approval}); });
}

void CheckoutDiscounts::showDiscountRefusal(const QString& text) {
  // A refusal without a reason still says something.
  const UiText shown = text.trimmed().isEmpty() ? UiText::fromKey(QStringLiteral("err.generic")) : UiText::fromText(text);
  holder_.update([&](const CheckoutState& s) { return s.copyWith({.error = shown}); });
}

}  // namespace kavro
