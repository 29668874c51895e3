/*
 * Runs the charge sheet's acts as coroutines that wait on a person's answer and then change the
 * checkout through its notifier. Both charges take one path: the bill discount's decision is
 * cleared first, and only then does the notifier charge. An act that waits on a view takes an
 * alive token beforehand and tests it once the answer is back, before going on.
 */
#include "feature_checkout/charge_controller.h"

#include "feature_checkout/checkout_provider.h"
#include "state/widget_ref.h"

namespace kavro {

QCoro::Task<bool> passChargeGate(CheckoutNotifier& notifier, ApprovalAsker ask, AliveToken alive) {
  const std::optional<ActDecisionView> decision = notifier.discounts().billDiscountDecision();
  if (!decision) co_return true;
  std::function<void(const QString&)> refused = [&notifier](const QString& reason) {
    notifier.discounts().showDiscountRefusal(reason);
  };
  ActClearance clearance = co_await clearAct(*decision, std::move(ask), std::move(refused));
  // The token is tested before the clearance is used: an approval that comes back after the view
  // has gone is not stored, and the charge stops.
  if (!alive || !clearance.ok) co_return false;
  if (clearance.approval) notifier.discounts().setBillDiscountApproval(clearance.approval);
  co_return true;
}

ChargeController::ChargeController(WidgetRef& ref, ChargeTarget target, ChargeViews views)
    : ref_(ref), target_(std::move(target)), views_(std::move(views)) {}

QCoro::Task<> ChargeController::start() {
  QCoro::Task<> starting = ref_.notifier(checkoutProvider).start(target_);
  co_await std::move(starting);
}

ApprovalAsker ChargeController::approvalAsker() {
  CheckoutNotifier* notifier = &ref_.notifier(checkoutProvider);
  ApprovalAsker ask = views_.askManager(ManagerAct{
      .approve = [notifier](QString pin) { return notifier->discounts().approveBillDiscount(std::move(pin)); }});
  // The token is tested when the question is put, not when the asker is built: with the controller
  // gone by then, the answer is none and the manager is not asked.
  return [alive = alive_.token(), ask = std::move(ask)](const QString& reason) -> QCoro::Task<std::optional<ApprovalView>> {
    if (!alive) co_return std::nullopt;
    QCoro::Task<std::optional<ApprovalView>> asked = ask(reason);
    co_return co_await std::move(asked);
  };
}

QCoro::Task<> ChargeController::gated(bool exact) {
  const AliveToken alive = alive_.token();
  CheckoutNotifier& notifier = ref_.notifier(checkoutProvider);
  QCoro::Task<bool> gate = passChargeGate(notifier, approvalAsker(), alive);
  const bool go = co_await std::move(gate);
  // From here only locals are used. The notifier was fetched before the wait, so no member of a
  // controller that may be gone is read.
  if (!go || !alive) co_return;
  QCoro::Task<> charging = exact ? notifier.charging().chargeExact() : notifier.charging().charge();
  co_await std::move(charging);
}

QCoro::Task<> ChargeController::charge() { return gated(false); }

QCoro::Task<> ChargeController::chargeExact() { return gated(true); }

QCoro::Task<> ChargeController::pickDiscount() {
  const AliveToken alive = alive_.token();
  const CheckoutState s = ref_.read(checkoutProvider);
  if (!s.target || s.isOnline()) co_return;
  if (s.target->bill()) {
    QList<DiscountView> active;
    for (const DiscountView& d : s.discounts)
      if (d.active()) active.append(d);
    const std::optional<DiscountView> current = ref_.notifier(checkoutProvider).discounts().pickedDiscount();
    QCoro::Task<std::optional<DiscountPick>> picking =
        views_.pickBillDiscount(active, current ? std::optional<QString>(current->id()) : std::nullopt);
    const std::optional<DiscountPick> pick = co_await std::move(picking);
    // The token is tested before ref_ is touched. A pick that holds no discount still gets
    // through, as that is how the discount is taken off.
    if (pick && alive) ref_.notifier(checkoutProvider).discounts().setBillDiscount(pick->discount);
    co_return;
  }
  const std::optional<CartId> cartId = s.target->cart() ? s.target->cart()->cartId : std::nullopt;
  QCoro::Task<bool> shown = views_.cartDiscount(s.currency, s.discounts, cartId);
  const bool changed = co_await std::move(shown);
  if (!changed || !alive) co_return;
  QCoro::Task<> reloading = ref_.notifier(checkoutProvider).discounts().reloadCartDiscount();
  co_await std::move(reloading);
}

QCoro::Task<> ChargeController::removeMember() {
  const AliveToken alive = alive_.token();
  CheckoutNotifier* notifier = &ref_.notifier(checkoutProvider);
  QCoro::Task<bool> asked = views_.confirmRemoveMember();
  // The left side of && runs first, so the token is read after the answer; swapped, a controller
  // gone while the question was open would go unnoticed.
  if (co_await std::move(asked) && alive) notifier->customer().clearLoyalty();
}

QCoro::Task<> ChargeController::removeCustomer() {
  if (ref_.read(checkoutProvider).loyaltyScan) {
    QCoro::Task<> removing = removeMember();
    co_await std::move(removing);
    co_return;
  }
  ref_.notifier(checkoutProvider).customer().clearCustomer();
}

}  // namespace kavro
