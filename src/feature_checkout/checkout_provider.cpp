#include "feature_checkout/checkout_provider.h"

#include "app_core/app_toast.h"
#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "app_core/dine_in.h"
#include "app_core/printer_service.h"
#include "app_core/reauth_request.h"
#include "app_core/shell_state.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/api/device.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/kavro_error_message.h"
#include "design_system/touch.h"
#include "feature_checkout/charge_flow.h"
#include "records/floor_rules.h"
#include "records/online_tender.h"
#include "records/stamp.h"
#include "toolkit/clock.h"

namespace kavro {

namespace {

std::optional<QString> ownTillId(const ShellState& shell) {
  if (!shell.ownTill) return std::nullopt;
  return shell.ownTill->tillId();
}

CheckoutSummary summaryOf(const CartTotals& t) {
  return {t.subtotalMinor(), t.discountMinor(), t.taxMinor(), t.serviceChargeMinor(), 0, t.totalMinor()};
}

CheckoutSummary summaryOfBill(const TicketBillView& b) {
  return {b.subtotalMinor(), b.discountMinor(), b.taxMinor(), b.serviceChargeMinor(), 0, b.totalMinor()};
}

floor::BillDiscountSent billDiscountOf(const CheckoutState& s) {
  return floor::billDiscountSent(s.billDiscount, s.billDiscountCleared);
}

std::optional<QString> memberIdOf(const CheckoutState& s) {
  if (!s.loyaltyScan) return std::nullopt;
  return s.loyaltyScan->member().id();
}

QCoro::Task<> printInto(std::shared_ptr<KavroBridge> core, std::shared_ptr<PrinterService> printer,
                        ReceiptView receipt, Completer<PrintResult> result) {
  result.complete(co_await printReceiptView(std::move(core), std::move(printer), std::move(receipt), true));
}

}  // namespace

CheckoutState CheckoutNotifier::build(Ref& ref) {
  // The own open till decides whether money can be taken; a till closed meanwhile blocks the charge.
  ref.listen(shellProvider, [this](const ShellState* previous, const ShellState& next) {
    const std::optional<QString> till = ownTillId(next);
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
  return [this, alive = alive()](const KavroError& e) {
    if (alive) reportQuietly(e);
  };
}

void CheckoutNotifier::update(const Edit& edit) {
  if (disposed()) return;
  setState(priced(edit(state())));
}

void CheckoutNotifier::updateFor(qint64 generation, const Edit& edit) {
  if (generation == generation_) update(edit);
}

// ---- loading -------------------------------------------------------------------------------------

QCoro::Task<> CheckoutNotifier::start(ChargeTarget target) {
  const qint64 generation = ++generation_;
  charging_.reset();
  touchedLegs_.clear();
  autoLeg_.reset();
  customerTouched_ = false;
  if (disposed()) co_return;

  CheckoutState fresh;
  fresh.target = target;
  fresh.tillId = ownTillId(ref().read(shellProvider));
  if (const CartChargeTarget* cart = target.cart()) fresh.dineIn = ref().read(dineInProvider(cart->cartId));
  setState(priced(fresh));

  // Arguments named before each co_await: GCC 12 destroys some temporaries of a co_await twice.
  if (const OnlineChargeTarget* online = target.online()) {
    const DeliveryOrderView& o = online->order;
    const CheckoutSummary summary{o.subtotalMinor(), o.discountMinor(), o.taxMinor(), 0, o.deliveryFeeMinor(), o.totalMinor()};
    const std::optional<QString> customerId = o.customerId();
    co_await startFixed(generation, summary, customerId, std::nullopt, false, std::nullopt);
  } else if (const BillChargeTarget* bill = target.bill()) {
    const TicketView& t = bill->ticket;
    const CheckoutSummary summary =
        t.bill() ? summaryOfBill(*t.bill()) : CheckoutSummary{t.totalMinor(), 0, 0, 0, 0, t.totalMinor()};
    const std::optional<QString> customerId = t.customerId();
    const std::optional<TicketBillView> policy = t.bill();
    const std::optional<QString> ticketId = t.id();
    co_await startFixed(generation, summary, customerId, policy, true, ticketId);
  } else {
    const CartChargeTarget& cart = *target.cart();
    co_await startCart(generation, cart.cartId, cart.customerId);
  }
}

QCoro::Task<> CheckoutNotifier::startCart(qint64 generation, std::optional<QString> cartId,
                                          std::optional<QString> customerId) {
  const AliveToken alive = this->alive();
  const QuietReport report = quietReport();
  const std::shared_ptr<KavroBridge> bridge = core();
  const CartChargeLoad load = co_await loadCartCharge(bridge, cartId, customerId, report);
  if (!alive) co_return;
  if (load.methodsError)
    updateFor(generation, [e = *load.methodsError](const CheckoutState& s) {
      return s.copyWith({.error = UiText::fromError(e)});
    });
  updateFor(generation, [this, &load](const CheckoutState& current) {
    const CheckoutState s = withSession(current);
    const std::optional<CheckoutSummary> summary =
        load.totals ? std::optional(summaryOf(*load.totals)) : std::nullopt;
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
                                     .customer = customerTouched_ ? s.customer : load.customer});
    // Totals that cannot be read are not a total of zero: the core would charge its own total while
    // the teller collects what the sheet shows. The sheet stays loading with the reason.
    if (load.totalsError) next = next.copyWith({.loaded = false, .error = UiText::fromError(*load.totalsError)});
    return next;
  });
}

QCoro::Task<> CheckoutNotifier::startFixed(qint64 generation, CheckoutSummary summary,
                                           std::optional<QString> customerId,
                                           std::optional<TicketBillView> billPolicy, bool loadDiscounts,
                                           std::optional<QString> ticketId) {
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
        .customer = customerTouched_ ? s.customer : load.customer,
    });
  });
}

CheckoutState CheckoutNotifier::withSession(const CheckoutState& state) const {
  const std::shared_ptr<KavroBridge> bridge = core();
  std::optional<SessionSnapshot> session;
  std::optional<QString> branch;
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
  if (s.target && s.target->bill()) {
    pricing.bill = true;
    pricing.ticketId = s.target->bill()->ticket.id();
    const floor::BillDiscountSent discount = billDiscountOf(s);
    pricing.billDiscountKind = discount.kind;
    pricing.billDiscountValue = discount.value;
    pricing.waiveService = s.waiveService;
  } else if (s.target && s.target->online()) {
    pricing.fixed = true;
  } else {
    pricing.cartId = s.target && s.target->cart() ? s.target->cart()->cartId : std::nullopt;
  }
  const RewardPrices prices = priceRewards(*bridge, pricing);
  CheckoutSummary summary = s.baseSummary.value_or(s.summary);
  if (prices.cartTotals) summary = summaryOf(*prices.cartTotals);
  if (prices.bill) summary = summaryOfBill(*prices.bill);
  if (!s.loyaltyScan && !s.rewardBoard && s.rewardRedemptions.isEmpty() && summary == s.summary) return s;
  return s.copyWith({.summary = summary,
                     .rewardBoard = prices.board,
                     .rewardRedemptions = prices.redemptions});
}

CheckoutState CheckoutNotifier::priced(const CheckoutState& state) const {
  const CheckoutState s = rewarded(state);
  const bool finalTotal = !(s.target && s.target->bill() && !s.target->bill()->ticket.bill());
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

// ---- charging ------------------------------------------------------------------------------------

QCoro::Task<> CheckoutNotifier::charge() {
  if (disposed()) co_return;
  // Taken before the flight starts: a charge that fails at once has already cleared `charging_`.
  std::optional<Future<void>> flight = charging_;
  if (!flight) {
    if (!state().canCharge()) co_return;
    Completer<> done;
    flight = done.future();
    charging_ = flight;
    launch(fly(done), "charge");
  }
  Future<void> awaited = *flight;
  co_await awaited;
}

QCoro::Task<> CheckoutNotifier::fly(Completer<> flight) {
  const AliveToken alive = this->alive();
  std::exception_ptr failure;
  try {
    co_await chargeNow();
  } catch (...) {
    failure = std::current_exception();
  }
  // A charge that failed may be tried again; one that succeeded stays the answer until the next start.
  if (alive && charging_ == flight.future() && !state().outcome) charging_.reset();
  if (failure) flight.fail(failure);
  else flight.complete();
}

QCoro::Task<> CheckoutNotifier::chargeNow() {
  const AliveToken alive = this->alive();
  const CheckoutState s = state();
  const std::optional<QString> methodId = s.splitMode ? s.splitPrimary() : s.effectiveMethodId();
  if (!methodId) co_return;
  const BillChargeTarget* bill = s.target ? s.target->bill() : nullptr;
  if (bill && !s.tillId) {
    update([](const CheckoutState& st) {
      return st.copyWith({.error = UiText::fromKey(QStringLiteral("waiter.need_shift"))});
    });
    co_return;
  }
  const std::shared_ptr<KavroBridge> bridge = core();
  const std::shared_ptr<PrinterService> printer = ref().read(printerServiceProvider);
  // The sale's bookkeeping belongs to the sale: taken now, it runs even if the sheet is gone by then.
  SaleBookkeepingNotifier* books = &ref().notifier(saleBookkeepingProvider);
  const AliveToken booksAlive = books->alive();
  update([](const CheckoutState& st) { return st.copyWith({.isPlacingOrder = true, .error = std::nullopt}); });

  try {
    std::optional<ChargeOutcome> charged;
    if (s.target && s.target->online())
      charged = co_await chargeOnline(s, *methodId, s.target->online()->order);
    else if (bill)
      charged = co_await chargeBill(s, *methodId, bill->ticket, bill->label);
    else
      charged = co_await chargeCart(s, *methodId);
    ChargeOutcome outcome = std::move(*charged);
    if (outcome.receipt) {
      Completer<PrintResult> print;
      launch(printInto(bridge, printer, *outcome.receipt, print), "receipt print");
      outcome = outcome.copy(print.future());
    }
    if (booksAlive) launch(books->settled(std::nullopt), "sale bookkeeping");
    if (alive) {
      update([&outcome](const CheckoutState& st) {
        return st.copyWith({.receipt = outcome.receipt,
                            .outcome = outcome,
                            .isPlacingOrder = false,
                            .printState = outcome.receipt ? PrintState::printing : PrintState::idle});
      });
      KavroHaptics::impact();
      if (outcome.printResult) launch(followPrint(outcome), "receipt print state");
    }
  } catch (const KavroError& e) {
    if (alive) {
      raise(*bridge, e);
      if (!s.rewardRedemptions.isEmpty()) launch(refreshLoyalty(), "loyalty refresh");
    }
  } catch (...) {
    if (alive && state().isPlacingOrder)
      update([](const CheckoutState& st) { return st.copyWith({.isPlacingOrder = false}); });
    throw;
  }
  if (alive && state().isPlacingOrder)
    update([](const CheckoutState& st) { return st.copyWith({.isPlacingOrder = false}); });
}

QCoro::Task<> CheckoutNotifier::followPrint(ChargeOutcome outcome) {
  const AliveToken alive = this->alive();
  const PrintResult result = co_await *outcome.printResult;
  if (!alive || state().outcome != outcome) co_return;
  update([result](const CheckoutState& s) { return s.copyWith({.printState = result.state}); });
}

void CheckoutNotifier::raise(KavroBridge& bridge, const KavroError& error) {
  update([&error](const CheckoutState& s) { return s.copyWith({.error = UiText::fromError(error)}); });
  if (disposed() || error.tag() != KavroError::Tag::unauthenticated) return;
  std::optional<SessionSnapshot> session;
  try {
    session = bridge.currentSession();
  } catch (const KavroError&) {
  }
  if (session) ref().notifier(reauthRequestProvider).bump();
}

QCoro::Task<ChargeOutcome> CheckoutNotifier::chargeCart(CheckoutState s, QString methodId) {
  const std::shared_ptr<KavroBridge> bridge = core();
  const std::optional<QString> cartId = s.target && s.target->cart() ? s.target->cart()->cartId : std::nullopt;
  DineInNotifier* dineIn = &ref().notifier(dineInProvider(cartId));
  const AliveToken dineInAlive = dineIn->alive();
  checkout::SaleExtras extras;
  if (s.customer) {
    extras.customerId = s.customer->customerId();
    extras.customerName = s.customer->name();
  }
  extras.loyaltyMemberId = memberIdOf(s);
  extras.redemptions = s.rewardRedemptions;
  extras.dineIn = s.dineIn;
  std::optional<CheckoutInput> input = checkout::checkoutInput(s.tenderOf(), extras);
  Q_ASSERT(input && input->methodId() == methodId);
  const ReceiptView r = co_await bridge->checkout(cartId, *input);
  if (dineInAlive) dineIn->reset();

  ChargeOutcome o{s.target.value_or(ChargeTarget(kDefaultCartTarget))};
  o.queued = r.queued();
  o.amountMinor = r.totalMinor() + r.tipMinor();
  o.methodLabel = r.methodLabel();
  o.isCash = r.paidCash();
  o.currency = s.currency;
  o.paidAt = r.createdAt();
  o.receipt = r;
  o.receiptId = r.orderId();
  o.number = r.number();
  o.changeMinor = r.changeMinor();
  o.memberId = memberIdOf(s);
  o.loyaltyOn = s.loyaltyProgramme && s.loyaltyProgramme->enabled();
  co_return o;
}

QCoro::Task<std::optional<ReceiptView>> CheckoutNotifier::receiptOf(std::shared_ptr<KavroBridge> bridge,
                                                                    QString orderId) {
  const AliveToken alive = this->alive();
  try {
    co_return co_await bridge->orderReceiptView(orderId);
  } catch (const KavroError& e) {
    if (alive) reportQuietly(e);
  }
  co_return std::nullopt;
}

QCoro::Task<ChargeOutcome> CheckoutNotifier::chargeBill(CheckoutState s, QString methodId, TicketView ticket,
                                                        std::optional<QString> label) {
  const std::shared_ptr<KavroBridge> bridge = core();
  floor::BillChoices choices;
  choices.discount = s.billDiscount;
  choices.discountCleared = s.billDiscountCleared;
  choices.loyaltyMemberId = memberIdOf(s);
  choices.redemptions = s.rewardRedemptions;
  choices.waiveService = s.waiveService;
  choices.discountApproval = s.billDiscountApproval;
  if (s.customer) choices.customerId = s.customer->customerId();
  const std::optional<floor::SettleTicketArgs> a = floor::settleTicketArgs(ticket, s.tillId, s.tenderOf(), choices);
  Q_ASSERT(a && a->methodId == methodId);
  const std::optional<QString> orderId =
      co_await bridge->settleTicket(a->ticketId, a->tillId, a->methodId, a->tenderedMinor, a->tipMinor,
                                    a->tipMethodId, a->billDiscountId, a->billDiscountKind, a->billDiscountValue,
                                    a->loyaltyMemberId, a->redemptions, a->splits, a->waiveService,
                                    a->billDiscountApproval, a->customerId);
  std::optional<ReceiptView> r;
  if (orderId) r = co_await receiptOf(bridge, *orderId);

  const std::optional<PaymentMethodView> method = s.effectiveMethod();
  ChargeOutcome o{*s.target};
  o.queued = !orderId;
  o.amountMinor = r ? r->totalMinor() + r->tipMinor() : s.tender.chargeMinor();
  o.methodLabel = r ? r->methodLabel() : method ? method->name() : QString();
  o.isCash = r ? r->paidCash() : s.isCash();
  o.currency = s.currency;
  o.paidAt = r ? r->createdAt() : utcStamp(clock().wallNow());
  o.receipt = r;
  o.orderId = orderId;
  if (r) o.number = r->number();
  o.changeMinor = r ? r->changeMinor() : s.tender.showsChange() ? s.tender.changeMinor() : 0;
  o.tableId = ticket.tableId();
  o.label = label;
  o.memberId = memberIdOf(s);
  o.loyaltyOn = s.loyaltyProgramme && s.loyaltyProgramme->enabled();
  co_return o;
}

QCoro::Task<ChargeOutcome> CheckoutNotifier::chargeOnline(CheckoutState s, QString methodId,
                                                          DeliveryOrderView order) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> bridge = core();
  const bool customerTouched = customerTouched_;
  AppToastNotifier* toasts = &ref().notifier(appToastProvider);
  const DeliveryFinalizeView finalized = co_await bridge->deliveryFinalize(order.id(), methodId);
  const std::optional<QString> customerId = s.customer ? std::optional(s.customer->customerId()) : std::nullopt;
  if (customerTouched && customerId != order.customerId()) {
    try {
      bridge->attachCustomer(finalized.orderId(), customerId);
    } catch (const KavroError& e) {
      // The sale stands; the teller must know the customer did not go with it.
      if (alive)
        toasts->show(KavroErrorMessage::humanMessage(*bridge, e), QStringLiteral("exclamationmark.triangle"),
                     ChipTone::warning);
    }
  }
  const std::optional<ReceiptView> r = co_await receiptOf(bridge, finalized.orderId());

  const std::optional<PaymentMethodView> method = s.effectiveMethod();
  ChargeOutcome o{*s.target};
  o.amountMinor = r ? r->totalMinor() : order.totalMinor();
  o.methodLabel = r ? r->methodLabel() : method ? method->name() : QString();
  o.isCash = r ? r->paidCash() : s.isCash();
  o.currency = s.currency;
  o.paidAt = r ? r->createdAt() : order.placedAt();
  o.receipt = r;
  o.orderId = finalized.orderId();
  if (r) o.number = r->number();
  o.loyaltyOn = s.loyaltyProgramme && s.loyaltyProgramme->enabled();
  co_return o;
}

QCoro::Task<std::optional<ChargeOutcome>> CheckoutNotifier::settledOutcome() {
  const AliveToken alive = this->alive();
  if (charging_) {
    Future<void> flight = *charging_;
    try {
      co_await flight;
    } catch (const KavroError&) {
    }
  }
  if (!alive) co_return std::nullopt;
  co_return state().outcome;
}

QCoro::Task<> CheckoutNotifier::refreshLoyalty() {
  if (disposed() || !state().loyaltyScan) co_return;
  const AliveToken alive = this->alive();
  const qint64 generation = generation_;
  const std::shared_ptr<KavroBridge> bridge = core();
  const QString memberId = state().loyaltyScan->member().id();
  const std::optional<ChargeTarget> target = state().target;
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
  updateFor(generation, [&](const CheckoutState& st) {
    return st.copyWith({.rewardLines = lines, .loyaltyScan = scan});
  });
}

// ---- discounts -----------------------------------------------------------------------------------

std::optional<DiscountView> CheckoutNotifier::pickedDiscount() const {
  const CheckoutState& s = state();
  if (s.target && s.target->bill()) return s.billDiscount;
  for (const DiscountView& d : s.discounts)
    if (s.cartDiscountId && d.id() == *s.cartDiscountId) return d;
  return std::nullopt;
}

std::optional<QString> CheckoutNotifier::cartTable() const {
  const CheckoutState& s = state();
  if (s.target && s.target->cart()) return s.target->cart()->cartId;
  return std::nullopt;
}

bool CheckoutNotifier::chargesACart() const {
  const CheckoutState& s = state();
  return !s.target || s.target->cart();
}

QCoro::Task<> CheckoutNotifier::setDiscount(std::optional<QString> discountId) {
  // A bill's or an online order's discount is not the selling cart's: that cart is not what is charged.
  if (disposed() || !chargesACart()) co_return;
  const AliveToken alive = this->alive();
  const qint64 generation = generation_;
  const std::shared_ptr<KavroBridge> bridge = core();
  const std::optional<QString> cartId = cartTable();
  const QuietReport report = quietReport();
  try {
    if (discountId)
      co_await bridge->cartSetDiscount(cartId, *discountId);
    else
      co_await bridge->cartClearDiscount(cartId);
  } catch (const KavroError& e) {
    report(e);
  }
  if (!alive) co_return;
  co_await reloadCartDiscountFor(generation);
}

QCoro::Task<> CheckoutNotifier::reloadCartDiscount() {
  if (disposed() || !chargesACart()) co_return;
  co_await reloadCartDiscountFor(generation_);
}

QCoro::Task<> CheckoutNotifier::reloadCartDiscountFor(qint64 generation) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> bridge = core();
  const std::optional<QString> cartId = cartTable();
  const QuietReport report = quietReport();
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
  const std::optional<CheckoutSummary> summary = totals ? std::optional(summaryOf(*totals)) : std::nullopt;
  updateFor(generation, [&](const CheckoutState& s) {
    return s.copyWith({.cartDiscountId = presetId, .cartDiscount = applied, .summary = summary, .baseSummary = summary});
  });
  refillSplit();
  if (!disposed()) ref().notifier(shellProvider).refresh();
}

void CheckoutNotifier::setBillDiscount(std::optional<DiscountView> discount) {
  const bool cleared = !discount;
  update([&](const CheckoutState& s) {
    return s.copyWith(
        {.billDiscount = discount, .billDiscountCleared = cleared, .billDiscountApproval = std::nullopt});
  });
  refillSplit();
}

std::optional<ActDecisionView> CheckoutNotifier::billDiscountDecision() {
  if (disposed() || !state().target || !state().target->bill()) return std::nullopt;
  const floor::BillDiscountSent d = billDiscountOf(state());
  return core()->decideBillDiscount(state().target->bill()->ticket.id(), d.id, d.kind, d.value);
}

QCoro::Task<ApprovalView> CheckoutNotifier::approveBillDiscount(QString pin) {
  if (disposed() || !state().target || !state().target->bill())
    throw std::logic_error("a bill discount is approved only while a bill is charged");
  const std::shared_ptr<KavroBridge> bridge = core();
  const QString ticketId = state().target->bill()->ticket.id();
  const floor::BillDiscountSent d = billDiscountOf(state());
  co_return co_await bridge->approveBillDiscount(pin, ticketId, d.id, d.kind, d.value);
}

void CheckoutNotifier::setBillDiscountApproval(std::optional<ApprovalView> approval) {
  update([&](const CheckoutState& s) { return s.copyWith({.billDiscountApproval = approval}); });
}

void CheckoutNotifier::showDiscountRefusal(const QString& text) {
  // A refusal without a reason still says something.
  const UiText shown = text.trimmed().isEmpty() ? UiText::fromKey(QStringLiteral("err.generic")) : UiText::fromText(text);
  update([&](const CheckoutState& s) { return s.copyWith({.error = shown}); });
}

// ---- customer and loyalty ------------------------------------------------------------------------

void CheckoutNotifier::attachCustomer(const CustomerView& customer) {
  if (disposed()) return;
  update([&](const CheckoutState& s) {
    const bool keepsMember =
        !s.loyaltyScan || customer.customerId() == s.loyaltyScan->member().id() ||
        (customer.memberId() && *customer.memberId() == s.loyaltyScan->member().id());
    if (keepsMember) return s.copyWith({.customer = customer});
    return s.copyWith(
        {.loyaltyScan = std::nullopt, .rewardPicks = QList<RewardPick>{}, .customer = customer, .loyaltyError = std::nullopt});
  });
  rememberBillCustomer(customer.customerId());
}

void CheckoutNotifier::clearCustomer() { clearLoyalty(); }

void CheckoutNotifier::clearLoyalty() {
  if (disposed()) return;
  const bool hadCustomer = state().customer.has_value();
  update([](const CheckoutState& s) {
    return s.copyWith({.loyaltyScan = std::nullopt,
                       .rewardPicks = QList<RewardPick>{},
                       .customer = std::nullopt,
                       .loyaltyError = std::nullopt});
  });
  if (hadCustomer) rememberBillCustomer(std::nullopt);
}

void CheckoutNotifier::rememberBillCustomer(const std::optional<QString>& customerId) {
  customerTouched_ = true;
  if (disposed() || !state().target || !state().target->bill()) return;
  const QString ticketId = state().target->bill()->ticket.id();
  const std::shared_ptr<KavroBridge> bridge = core();
  tried([&] {
    bridge->setTicketCustomer(ticketId, customerId);
    return true;
  });
}

QCoro::Task<bool> CheckoutNotifier::scanLoyalty(std::optional<QString> phone, std::optional<QString> token) {
  if (disposed()) co_return false;
  const std::shared_ptr<KavroBridge> bridge = core();
  MemberLookup lookup = [bridge, phone, token] { return bridge->loyaltyLookup(token, phone); };
  co_return co_await attachMember(std::move(lookup));
}

QCoro::Task<bool> CheckoutNotifier::useCustomerLoyalty() {
  if (disposed() || !state().customer || !state().customer->memberId()) co_return false;
  const std::shared_ptr<KavroBridge> bridge = core();
  const QString key = *state().customer->memberId();
  MemberLookup lookup = [bridge, key] { return bridge->loyaltyRefresh(key); };
  co_return co_await attachMember(std::move(lookup));
}

QCoro::Task<bool> CheckoutNotifier::attachMember(MemberLookup lookup) {
  if (disposed() || state().loyaltyBusy) co_return false;
  const AliveToken alive = this->alive();
  const qint64 generation = generation_;
  const std::shared_ptr<KavroBridge> bridge = core();
  update([](const CheckoutState& s) { return s.copyWith({.loyaltyBusy = true, .loyaltyError = std::nullopt}); });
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
  if (alive && generation == generation_) {
    if (scan) {
      const std::optional<CustomerView> customer =
          tried([&] { return bridge->customerForMember(scan->member().id()); }).value_or(std::nullopt);
      update([&](const CheckoutState& s) {
        return s.copyWith(
            {.loyaltyScan = scan, .rewardPicks = QList<RewardPick>{}, .customer = customer, .loyaltyError = std::nullopt});
      });
      KavroHaptics::impact();
      attached = true;
    } else if (refused) {
      updateFor(generation, [&](const CheckoutState& s) { return s.copyWith({.loyaltyError = UiText::fromError(*refused)}); });
    }
  }
  if (alive) updateFor(generation, [](const CheckoutState& s) { return s.copyWith({.loyaltyBusy = false}); });
  if (other) std::rethrow_exception(other);
  co_return attached;
}

void CheckoutNotifier::toggleReward(quint32 lineIndex) {
  if (disposed() || !state().loyaltyScan) return;
  const CheckoutState& s = state();
  const QList<RewardPick> current = s.rewardBoard ? s.rewardBoard->picks() : s.rewardPicks;
  const QList<RewardPick> picks = core()->toggleReward(s.rewardLines, *s.loyaltyScan, current, lineIndex);
  update([&](const CheckoutState& st) { return st.copyWith({.rewardPicks = picks}); });
}

// ---- tender, split and tip -----------------------------------------------------------------------

void CheckoutNotifier::selectMethod(const QString& methodId) {
  update([&](const CheckoutState& s) { return s.copyWith({.error = std::nullopt, .selectedMethodId = methodId}); });
}

void CheckoutNotifier::setTendered(qint64 amountMinor) {
  update([&](const CheckoutState& s) { return s.copyWith({.error = std::nullopt, .tenderedMinor = amountMinor}); });
}

QCoro::Task<> CheckoutNotifier::chargeExact() {
  if (!state().canChargeExact()) co_return;
  setTendered(state().tender.cashDueMinor());
  co_await charge();
}

void CheckoutNotifier::toggleSplit() {
  touchedLegs_.clear();
  autoLeg_.reset();
  update([](const CheckoutState& s) {
    return s.copyWith({.error = std::nullopt, .splitMode = !s.splitMode, .splitAmounts = checkout::SplitAmounts{}});
  });
}

QList<CheckoutSplit> CheckoutNotifier::allLegs() const {
  return checkout::allLegs(state().paymentMethods, state().splitAmounts);
}

void CheckoutNotifier::setLeg(const QString& methodId, qint64 amountMinor) {
  update([&](const CheckoutState& s) {
    return s.copyWith(
        {.error = std::nullopt, .splitAmounts = checkout::withAmount(s.splitAmounts, methodId, amountMinor)});
  });
}

void CheckoutNotifier::touch(const QString& methodId) {
  if (!touchedLegs_.contains(methodId)) touchedLegs_.append(methodId);
}

void CheckoutNotifier::setSplitAmount(const QString& methodId, qint64 amountMinor) {
  if (disposed()) return;
  touch(methodId);
  if (autoLeg_ == methodId) autoLeg_.reset();
  setLeg(methodId, amountMinor);
  const std::optional<CheckoutSplit> filled =
      core()->splitAutoFill(state().summary.totalMinor, allLegs(), touchedLegs_, methodId);
  if (!filled) return;
  autoLeg_ = filled->methodId();
  setLeg(filled->methodId(), filled->amountMinor());
}

void CheckoutNotifier::fillSplitRest(const QString& methodId) {
  if (disposed()) return;
  touch(methodId);
  autoLeg_ = methodId;
  setLeg(methodId, core()->splitRestHere(state().summary.totalMinor, allLegs(), methodId));
}

void CheckoutNotifier::refillSplit() {
  if (disposed() || !state().splitMode || !autoLeg_) return;
  const QString leg = *autoLeg_;
  setLeg(leg, core()->splitRestHere(state().summary.totalMinor, allLegs(), leg));
}

void CheckoutNotifier::setTip(qint64 amountMinor) {
  update([&](const CheckoutState& s) { return s.copyWith({.tipMinor = amountMinor}); });
}

void CheckoutNotifier::setTipMethod(const QString& methodId) {
  update([&](const CheckoutState& s) { return s.copyWith({.tipMethodId = methodId}); });
}

void CheckoutNotifier::openTip() {
  update([](const CheckoutState& s) { return s.copyWith({.tipOpen = true}); });
}

void CheckoutNotifier::closeTip() {
  update([](const CheckoutState& s) {
    return s.copyWith({.tipOpen = false, .tipMinor = 0, .tipMethodId = std::nullopt});
  });
}

void CheckoutNotifier::setWaiveService(bool waive) {
  if (disposed() || (waive && !state().canWaiveService)) return;
  update([waive](const CheckoutState& s) {
    return s.copyWith({.waiveService = waive && s.target && s.target->bill()});
  });
  refillSplit();
}

}  // namespace kavro
