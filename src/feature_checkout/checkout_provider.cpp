/*
 * Turns a charge target into a priced state and keeps that state current. start() publishes a
 * fresh state at once, then awaits startCart() for a cart or startFixed() for a bill or an online
 * order, and the loaded data lands through updateFor(). Both start() and update() publish through
 * priced(), which runs rewarded() first and then asks the core for the tender figures of the
 * resulting total. generation_ ties a load to the start that began it, so an overtaken load
 * changes nothing, and an AliveToken covers the holder going away during an await.
 */
#include "feature_checkout/checkout_provider.h"

#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "app_core/dine_in.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/api/device.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "feature_checkout/charge_flow.h"
#include "records/floor_rules.h"
#include "records/online_tender.h"

namespace kavro {

namespace {

std::optional<QString> ownTillId(const ShellState& shell) {
  if (!shell.ownTill) return std::nullopt;
  return shell.ownTill->tillId();
}

}  // namespace

CheckoutState CheckoutNotifier::build(Ref& ref) {
  // The own open till decides whether money can be taken; a till closed meanwhile blocks the charge.
  ref.listen(shellProvider, [this](const ShellState* previous, const ShellState& next) {
    const std::optional<QString> till = ownTillId(next);
    // A shell change that leaves the till id as it was must not trigger another round of pricing.
    // Without a previous state there is nothing to compare, so the edit goes through.
    if (previous && ownTillId(*previous) == till) return;
    update([till](const CheckoutState& s) { return s.copyWith({.tillId = till}); });
  });
  return CheckoutState{};
}

std::shared_ptr<KavroBridge> CheckoutNotifier::core() const { return ref().read(bridgeProvider); }

void CheckoutNotifier::reportQuietly(const KavroError& error) {
  if (!disposed()) ref().notifier(connectivityRefreshProvider).reportError(error);
}

QuietReport CheckoutNotifier::quietReport() {
  // The callback can outlive this object, so it carries its own copy of the token and tests it
  // before touching `this`.
  return [this, alive = alive()](const KavroError& e) {
    if (alive) reportQuietly(e);
  };
}

void CheckoutNotifier::update(const Edit& edit) {
  if (disposed()) return;
  // The edit runs synchronously on the state of this moment, which is why the loaders may capture
  // their locals by reference in the edits they pass.
  setState(priced(edit(state())));
}

void CheckoutNotifier::updateFor(qint64 generation, const Edit& edit) {
  if (generation == generation_) update(edit);
}

// ---- loading -------------------------------------------------------------------------------------

QCoro::Task<> CheckoutNotifier::start(ChargeTarget target) {
  // Raised before anything else, so that edits of an earlier start stop matching. If start A holds
  // 1 and start B raises the counter to 2, A's load still finishes but updateFor(1, ...) drops its
  // result.
  const qint64 generation = ++generation_;
  charging_.reset();
  tender_.reset();
  customer_.reset();
  if (disposed()) co_return;

  // Built from defaults rather than copied from the old state, so the outcome, error and tender of
  // the previous charge do not carry over. The till has to be read here because the listener in
  // build() only acts on changes. `dineIn` is set directly, as CheckoutEdit has no field for it.
  CheckoutState fresh;
  fresh.target = target;
  fresh.tillId = ownTillId(ref().read(shellProvider));
  if (const CartChargeTarget* cart = target.cart()) fresh.dineIn = ref().read(dineInProvider(cart->cartId));
  // Shown while the loads run: `loaded` is still false, so block() answers `loading` whatever the
  // figures are.
  setState(priced(fresh));

  // Arguments named before each co_await: GCC 12 destroys some temporaries of a co_await twice.
  if (const OnlineChargeTarget* online = target.online()) {
    // `target` is a by-value parameter and lives in the coroutine frame, so references into it
    // stay valid across the co_await.
    const DeliveryOrderView& o = online->order;
    const CheckoutSummary summary{o.subtotalMinor(), o.discountMinor(), o.taxMinor(), 0, o.deliveryFeeMinor(), o.totalMinor()};
    const std::optional<QString> customerId = o.customerId();
    co_await startFixed(generation, summary, customerId, std::nullopt, false, std::nullopt);
  } else if (const BillChargeTarget* bill = target.bill()) {
    const TicketView& t = bill->ticket;
    // A ticket without a bill has only its total, which then stands as the subtotal too: 1200
    // becomes {1200, 0, 0, 0, 0, 1200}. priced() tells the core that such a total is not final.
    const CheckoutSummary summary =
        t.bill() ? billSummaryOf(*t.bill()) : CheckoutSummary{t.totalMinor(), 0, 0, 0, 0, t.totalMinor()};
    const std::optional<QString> customerId = t.customerId();
    const std::optional<TicketBillView> policy = t.bill();
    const std::optional<TicketId> ticketId = t.id();
    co_await startFixed(generation, summary, customerId, policy, true, ticketId);
  } else {
    const CartChargeTarget& cart = *target.cart();
    co_await startCart(generation, cart.cartId, cart.customerId);
  }
}

QCoro::Task<> CheckoutNotifier::startCart(qint64 generation, std::optional<CartId> cartId,
                                          std::optional<QString> customerId) {
  const AliveToken alive = this->alive();
  const QuietReport report = quietReport();
  const std::shared_ptr<KavroBridge> bridge = core();
  const CartChargeLoad load = co_await loadCartCharge(bridge, cartId, customerId, report);
  // The holder may have gone during the await. This test must come before any use of a member,
  // updateFor() included.
  if (!alive) co_return;
  // The error is published first and survives the next edit, which does not name `error`. If the
  // totals failed too, their error replaces this one.
  if (load.methodsError)
    updateFor(generation, [e = *load.methodsError](const CheckoutState& s) {
      return s.copyWith({.error = UiText::fromError(e)});
    });
  updateFor(generation, [this, &load](const CheckoutState& current) {
    // Starts from the current state, not one saved before the await, so a till change or a user's
    // edit made during the load is kept.
    const CheckoutState s = withSession(current);
    const std::optional<CheckoutSummary> summary =
        load.totals ? std::optional(cartSummaryOf(*load.totals)) : std::nullopt;
    // With no totals, `summary` keeps its old value while `baseSummary` is cleared, because only
    // the latter can be cleared by a copy. A customer the user touched during the load wins over
    // the loaded one.
    CheckoutState next = s.copyWith({.paymentMethods = checkout::offeredMethods(load.methods, std::nullopt),
                                     .discounts = load.discounts,
                                     .cartDiscountId = load.cartDiscountId,
                                     .cartDiscount = load.cartDiscount,
                                     .orgLogoPath = load.logoPath,
                                     .summary = summary,
                                     .loaded = true,
                                     .rewardLines = load.rewardLines,
                                     .loyaltyProgramme = load.programme,
                                     .baseSummary = summary,
                                     .customer = customer_.touched() ? s.customer : load.customer});
    // Totals that cannot be read are not a total of zero: the core would charge its own total while
    // the teller collects what the sheet shows. The sheet stays loading with the reason.
    if (load.totalsError) next = next.copyWith({.loaded = false, .error = UiText::fromError(*load.totalsError)});
    return next;
  });
}

QCoro::Task<> CheckoutNotifier::startFixed(qint64 generation, CheckoutSummary summary,
                                           std::optional<QString> customerId,
                                           std::optional<TicketBillView> billPolicy, bool loadDiscounts,
                                           std::optional<TicketId> ticketId) {
  const AliveToken alive = this->alive();
  const QuietReport report = quietReport();
  const std::shared_ptr<KavroBridge> bridge = core();
  const FixedChargeRequest request{customerId, loadDiscounts, ticketId, billPolicy.has_value()};
  const FixedChargeLoad load = co_await loadFixedCharge(bridge, request, report);
  if (!alive) co_return;
  if (load.methodsError)
    updateFor(generation, [e = *load.methodsError](const CheckoutState& s) {
      return s.copyWith({.error = UiText::fromError(e)});
    });
  updateFor(generation, [this, &load, &summary, &billPolicy](const CheckoutState& current) {
    const CheckoutState s = withSession(current);
    const OnlineChargeTarget* online = s.target ? s.target->online() : nullptr;
    // The bill's own tax and service rates replace those withSession() has just set, so that call
    // has to come first. With a session tax rate of 0.15 and a bill rate of 0.10 the state holds
    // 0.10; without a bill the edit leaves 0.15 and a service rate of 0.
    return s.copyWith({
        .paymentMethods =
            checkout::offeredMethods(load.methods, online ? std::optional(online->order) : std::nullopt),
        .discounts = load.discounts,
        .canWaiveService = load.canWaiveService,
        .orgLogoPath = load.logoPath,
        .summary = summary,
        .taxInclusive = billPolicy ? std::optional(billPolicy->taxInclusive()) : std::nullopt,
        .serviceChargeRate = billPolicy ? std::optional(billPolicy->serviceChargeRate()) : std::nullopt,
        .taxRate = billPolicy ? std::optional(billPolicy->taxRate()) : std::nullopt,
        .loaded = true,
        .rewardLines = load.rewardLines,
        .loyaltyProgramme = load.programme,
        .baseSummary = summary,
        .customer = customer_.touched() ? s.customer : load.customer,
    });
  });
}

CheckoutState CheckoutNotifier::withSession(const CheckoutState& state) const {
  const std::shared_ptr<KavroBridge> bridge = core();
  std::optional<SessionSnapshot> session;
  std::optional<QString> branch;
  // The two reads share one try: if the session fails, the branch is not asked for, but a session
  // already read is kept when only the branch fails. What is missing falls back to empty text,
  // inclusive tax and zero rates.
  try {
    session = bridge->currentSession();
    branch = bridge->deviceConfig().branchName();
  } catch (const KavroError&) {
  }
  return state.copyWith({.currency = session ? session->currency() : QString(),
                         .branchName = branch.value_or(QString()),
                         .taxInclusive = session ? session->taxInclusive() : true,
                         .serviceChargeRate = 0.0,
                         .taxRate = session ? session->taxRate() : 0.0});
}

// ---- pricing -------------------------------------------------------------------------------------

CheckoutState CheckoutNotifier::rewarded(const CheckoutState& s) const {
  const std::shared_ptr<KavroBridge> bridge = core();
  RewardPricing pricing;
  pricing.scan = s.loyaltyScan;
  pricing.lines = s.rewardLines;
  pricing.picks = s.rewardPicks;
  // Bills send their discount and waiver along, online orders are marked fixed, and everything
  // else is priced as a cart, including a state that has no target yet.
  if (s.target && s.target->bill()) {
    pricing.bill = true;
    pricing.ticketId = s.target->bill()->ticket.id();
    const floor::BillDiscountSent discount = floor::billDiscountSent(s.billDiscount, s.billDiscountCleared);
    pricing.billDiscountKind = discount.kind;
    pricing.billDiscountValue = discount.value;
    pricing.waiveService = s.waiveService;
  } else if (s.target && s.target->online()) {
    pricing.fixed = true;
  } else {
    pricing.cartId = s.target && s.target->cart() ? s.target->cart()->cartId : std::nullopt;
  }
  const RewardPrices prices = priceRewards(*bridge, pricing);
  // Pricing restarts from the loaded amounts, so reductions do not pile up. With a base of 1000
  // and a reward that brought the summary to 900, the next round begins at 1000 again, and
  // removing the reward restores it.
  CheckoutSummary summary = s.baseSummary.value_or(s.summary);
  if (prices.cartTotals) summary = cartSummaryOf(*prices.cartTotals);
  if (prices.bill) summary = billSummaryOf(*prices.bill);
  // Nothing to show and nothing to clear. An old board or redemption prevents this shortcut, so
  // the copy below can remove it once the scan is gone.
  if (!s.loyaltyScan && !s.rewardBoard && s.rewardRedemptions.isEmpty() && summary == s.summary) return s;
  return s.copyWith({.summary = summary,
                     .rewardBoard = prices.board,
                     .rewardRedemptions = prices.redemptions});
}

CheckoutState CheckoutNotifier::priced(const CheckoutState& state) const {
  // Rewards come first because they can change the total that the tender is priced on.
  const CheckoutState s = rewarded(state);
  // False only for a bill target whose ticket has no bill yet.
  const bool finalTotal = !(s.target && s.target->bill() && !s.target->bill()->ticket.bill());
  // True when a service charge applies or tax comes on top. A rate of 0.1 counts until it is
  // waived; with the waiver and inclusive tax this is false.
  const bool extras = (s.serviceChargeRate > 0 && !s.waiveService) || !s.taxInclusive;
  std::optional<TenderSummaryView> tender;
  try {
    tender = priceTender(*core(), s.summary.totalMinor, s.tenderOf(), finalTotal, extras);
  } catch (const KavroError&) {
    return s;  // the figures of the last pricing stay
  }
  if (*tender == s.tender) return s;
  return s.copyWith({.tender = tender});
}

}  // namespace kavro
