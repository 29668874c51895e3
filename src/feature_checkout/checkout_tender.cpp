/*
 * Writes the tender's edits into the shared checkout state, each as a copy of that state with a
 * few fields replaced. Split amounts live in the state, while the touched legs and the automatic
 * leg are kept in this object, so leaving or entering split mode has to clear both places. After a
 * typed amount the core may name another leg to take the rest; that leg becomes the automatic one
 * and is computed again by refillSplit when the total changes.
 */
#include "feature_checkout/checkout_tender.h"

#include "core_bridge/generated/kavro_bridge.h"

namespace kavro {

void CheckoutTender::reset() {
  touchedLegs_.clear();
  autoLeg_.reset();
}

void CheckoutTender::selectMethod(const MethodId& methodId) {
  holder_.update([&](const CheckoutState& s) { return s.copyWith({.error = std::nullopt, .selectedMethodId = methodId}); });
}

void CheckoutTender::setTendered(qint64 amountMinor) {
  holder_.update([&](const CheckoutState& s) { return s.copyWith({.error = std::nullopt, .tenderedMinor = amountMinor}); });
}

void CheckoutTender::toggleSplit() {
  touchedLegs_.clear();
  autoLeg_.reset();
  holder_.update([](const CheckoutState& s) {
    return s.copyWith({.error = std::nullopt, .splitMode = !s.splitMode, .splitAmounts = checkout::SplitAmounts{}});
  });
}

QList<CheckoutSplit> CheckoutTender::allLegs() const {
  return checkout::allLegs(holder_.current().paymentMethods, holder_.current().splitAmounts);
}

void CheckoutTender::setLeg(const MethodId& methodId, qint64 amountMinor) {
  holder_.update([&](const CheckoutState& s) {
    return s.copyWith(
        {.error = std::nullopt, .splitAmounts = checkout::withAmount(s.splitAmounts, methodId, amountMinor)});
  });
}

void CheckoutTender::touch(const MethodId& methodId) {
  if (!touchedLegs_.contains(methodId)) touchedLegs_.append(methodId);
}

void CheckoutTender::setSplitAmount(const MethodId& methodId, qint64 amountMinor) {
  if (holder_.gone()) return;
  touch(methodId);
  // Typing into the automatic leg ends its automatic role; otherwise refillSplit would later
  // overwrite the typed amount.
  if (autoLeg_ == methodId) autoLeg_.reset();
  // Stored before the core is asked, because allLegs() reads the amounts back from the holder.
  setLeg(methodId, amountMinor);
  const std::optional<CheckoutSplit> filled =
      holder_.core()->splitAutoFill(holder_.current().summary.totalMinor, allLegs(), touchedLegs_, methodId);
  if (!filled) return;
  autoLeg_ = filled->methodId();
  setLeg(filled->methodId(), filled->amountMinor());
}

void CheckoutTender::fillSplitRest(const MethodId& methodId) {
  if (holder_.gone()) return;
  touch(methodId);
  autoLeg_ = methodId;
  setLeg(methodId, holder_.core()->splitRestHere(holder_.current().summary.totalMinor, allLegs(), methodId));
}

void CheckoutTender::refillSplit() {
  if (holder_.gone() || !holder_.current().splitMode || !autoLeg_) return;
  const MethodId leg = *autoLeg_;
  setLeg(leg, holder_.core()->splitRestHere(holder_.current().summary.totalMinor, allLegs(), leg));
}

void CheckoutTender::setTip(qint64 amountMinor) {
  holder_.update([&](const CheckoutState& s) { return s.copyWith({.tipMinor = amountMinor}); });
}

void CheckoutTender::setTipMethod(const MethodId& methodId) {
  holder_.update([&](const CheckoutState& s) { return s.copyWith({.tipMethodId = methodId}); });
}

void CheckoutTender::openTip() {
  holder_.update([](const CheckoutState& s) { return s.copyWith({.tipOpen = true}); });
}

void CheckoutTender::closeTip() {
  // The amount and method go with the panel, so a closed tip leaves nothing behind in the state.
  holder_.update([](const CheckoutState& s) {
    return s.copyWith({.tipOpen = false, .tipMinor = 0, .tipMethodId = std::nullopt});
  });
}

void CheckoutTender::setWaiveService(bool waive) {
  // Only setting the waiver needs canWaiveService; taking it back passes. Without a target that
  // has a bill, a request for true is stored as false.
  if (holder_.gone() || (waive && !holder_.current().canWaiveService)) return;
  holder_.update([waive](const CheckoutState& s) {
    return s.copyWith({.waiveService = waive && s.target && s.target->bill()});
  });
  refillSplit();
}

}  // namespace kavro
