/*
 * Keeps the customer, the loyalty member and the picked rewards of a charge consistent with each
 * other. Both ways of finding a member build a lookup and pass it to `attachMember()`, which runs
 * one at a time and writes the result into the shared state. Changes made by hand also set
 * `touched_`, which an online charge reads, and go straight to the ticket when a bill is charged.
 * Work that awaits the core remembers the start's generation, so an answer meant for an earlier
 * start is dropped.
 */
#include "feature_checkout/checkout_customer.h"

#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "design_system/touch.h"

namespace kavro {

void CheckoutCustomer::attachCustomer(const CustomerView& customer) {
  if (holder_.gone()) return;
  holder_.update([&](const CheckoutState& s) {
    // With member m1 scanned, a customer whose own id or member id is m1 keeps the scan and the
    // picked rewards. A customer with member id m2, or with none, drops both, since the rewards
    // were picked against m1's scan.
    const bool keepsMember =
        !s.loyaltyScan || customer.customerId() == s.loyaltyScan->member().id() ||
        (customer.memberId() && *customer.memberId() == s.loyaltyScan->member().id());
    if (keepsMember) return s.copyWith({.customer = customer});
    return s.copyWith(
        {.loyaltyScan = std::nullopt, .rewardPicks = QList<RewardPick>{}, .customer = customer, .loyaltyError = std::nullopt});
  });
  rememberBillCustomer(customer.customerId());
}

void CheckoutCustomer::clearCustomer() { clearLoyalty(); }

void CheckoutCustomer::clearLoyalty() {
  if (holder_.gone()) return;
  // Read before the update empties it. Clearing a member who came without a customer neither sets
  // `touched_` nor writes to the ticket.
  const bool hadCustomer = holder_.current().customer.has_value();
  holder_.update([](const CheckoutState& s) {
    return s.copyWith({.loyaltyScan = std::nullopt,
                       .rewardPicks = QList<RewardPick>{},
                       .customer = std::nullopt,
                       .loyaltyError = std::nullopt});
  });
  if (hadCustomer) rememberBillCustomer(std::nullopt);
}

void CheckoutCustomer::rememberBillCustomer(const std::optional<QString>& customerId) {
  // Set before the bill check, so that the change also counts for carts and online orders, where
  // nothing is written to a ticket.
  touched_ = true;
  if (holder_.gone() || !holder_.current().target || !holder_.current().target->bill()) return;
  const TicketId ticketId = holder_.current().target->bill()->ticket.id();
  const std::shared_ptr<KavroBridge> bridge = holder_.core();
  tried([&] {
    bridge->setTicketCustomer(ticketId, customerId);
    return true;
  });
}

QCoro::Task<bool> CheckoutCustomer::scanLoyalty(std::optional<QString> phone, std::optional<QString> token) {
  if (holder_.gone()) co_return false;
  const std::shared_ptr<KavroBridge> bridge = holder_.core();
  // The bridge takes the token first and the phone second, the reverse of this method's
  // parameters.
  MemberLookup lookup = [bridge, phone, token] { return bridge->loyaltyLookup(token, phone); };
  co_return co_await attachMember(std::move(lookup));
}

QCoro::Task<bool> CheckoutCustomer::useCustomerLoyalty() {
  if (holder_.gone() || !holder_.current().customer || !holder_.current().customer->memberId()) co_return false;
  const std::shared_ptr<KavroBridge> bridge = holder_.core();
  // Copied out of the state, because `attachMember()` replaces the state before it runs the
  // lookup.
  const QString key = *holder_.current().customer->memberId();
  MemberLookup lookup = [bridge, key] { return bridge->loyaltyRefresh(key); };
  co_return co_await attachMember(std::move(lookup));
}

// Shared path of both lookups. A KavroError becomes the loyalty error in the state; any other
// exception is held back until the busy flag is released and then rethrown. It answers true only
// when the member was written to the state.
QCoro::Task<bool> CheckoutCustomer::attachMember(MemberLookup lookup) {
  if (holder_.gone() || holder_.current().loyaltyBusy) co_return false;
  const AliveToken alive = holder_.token();
  const qint64 generation = holder_.generation();
  const std::shared_ptr<KavroBridge> bridge = holder_.core();
  holder_.update([](const CheckoutState& s) { return s.copyWith({.loyaltyBusy = true, .loyaltyError = std::nullopt}); });
  std::optional<LoyaltyScanView> scan;
  std::optional<KavroError> refused;
  std::exception_ptr other;
  try {
    scan = co_await lookup();
  } catch (const KavroError& e) {
    refused = e;
  } catch (...) {
    other = std::current_exception();
  }
  bool attached = false;
  if (alive && generation == holder_.generation()) {
    if (scan) {
      // The customer follows the member: when the core names none for it, the one attached before
      // is removed. The reward picks start empty because they belonged to the earlier scan.
      const std::optional<CustomerView> customer =
          tried([&] { return bridge->customerForMember(scan->member().id()); }).value_or(std::nullopt);
      holder_.update([&](const CheckoutState& s) {
        return s.copyWith(
            {.loyaltyScan = scan, .rewardPicks = QList<RewardPick>{}, .customer = customer, .loyaltyError = std::nullopt});
      });
      KavroHaptics::impact();
      attached = true;
    } else if (refused) {
      holder_.updateFor(generation, [&](const CheckoutState& s) { return s.copyWith({.loyaltyError = UiText::fromError(*refused)}); });
    }
  }
  // Bound to the generation, so a lookup from an earlier start cannot release the busy flag of a
  // newer one.
  if (alive) holder_.updateFor(generation, [](const CheckoutState& s) { return s.copyWith({.loyaltyBusy = false}); });
  if (other) std::rethrow_exception(other);
  co_return attached;
}

void CheckoutCustomer::toggleReward(quint32 lineIndex) {
  if (holder_.gone() || !holder_.current().loyaltyScan) return;
  const CheckoutState& s = holder_.current();
  // Starts from the reward board's picks if there is a board, otherwise from the stored ones. The
  // core answers with the complete new list, which replaces the old.
  const QList<RewardPick> current = s.rewardBoard ? s.rewardBoard->picks() : s.rewardPicks;
  const QList<RewardPick> picks = holder_.core()->toggleReward(s.rewardLines, *s.loyaltyScan, current, lineIndex);
  holder_.update([&](const CheckoutState& st) { return st.copyWith({.rewardPicks = picks}); });
}

QCoro::Task<> CheckoutCustomer::refreshLoyalty() {
  if (holder_.gone() || !holder_.current().loyaltyScan) co_return;
  const AliveToken alive = holder_.token();
  const qint64 generation = holder_.generation();
  const std::shared_ptr<KavroBridge> bridge = holder_.core();
  const QString memberId = holder_.current().loyaltyScan->member().id();
  // The target is copied with the member id before the await, so the lines read afterwards belong
  // to the charge that asked for them.
  const std::optional<ChargeTarget> target = holder_.current().target;
  std::optional<LoyaltyScanView> scan;
  try {
    scan = co_await bridge->loyaltyRefresh(memberId);
  } catch (const KavroError&) {
    co_return;  // the balance shown stays as it was
  }
  if (!alive) co_return;
  std::optional<QList<RewardLineInput>> lines;
  if (target && target->bill()) {
    lines = tried([&] { return bridge->ticketRewardLines(target->bill()->ticket.id()); });
  } else if (target && target->cart()) {
    lines = tried([&] { return bridge->cartRewardLines(target->cart()->cartId); });
  }
  // Lines and balance go in as one edit; two edits would price the new balance against the old
  // lines in between.
  holder_.updateFor(generation, [&](const CheckoutState& st) {
    return st.copyWith({.rewardLines = lines, .loyaltyScan = scan});
  });
}

}  // namespace kavro
