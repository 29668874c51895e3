/*
 * Turns the priced checkout state into one sale in the core and writes its outcome back to the
 * state. `charge()` starts a flight or joins the one held in `charging_`; the flight runs
 * `chargeNow()`, which copies the state and hands it to the cart, bill or online path. Each path
 * calls the core, then builds a `ChargeOutcome` from the receipt, or for a bill or an online order
 * from what is known without one. Printing and bookkeeping are launched beside the flight, so
 * neither delays the outcome. The holder can go away during an await, so tokens are checked before
 * the state is touched again.
 */
#include "feature_checkout/checkout_charging.h"

#include "app_core/app_toast.h"
#include "app_core/dine_in.h"
#include "app_core/printer_service.h"
#include "app_core/reauth_request.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/kavro_error_message.h"
#include "core_bridge/uitext.h"
#include "design_system/touch.h"
#include "feature_checkout/charge_flow.h"
#include "feature_checkout/checkout_customer.h"
#include "feature_checkout/checkout_tender.h"
#include "records/floor_rules.h"
#include "records/stamp.h"
#include "toolkit/clock.h"
#include "toolkit/failure.h"

namespace kavro {

namespace {

std::optional<QString> memberIdOf(const CheckoutState& s) {
  if (!s.loyaltyScan) return std::nullopt;
  return s.loyaltyScan->member().id();
}

// Turns the print into a future the outcome can carry before the printer has answered. The
// parameters are taken by value because the task is launched and not awaited, so it can outlive
// its caller's locals.
QCoro::Task<> printInto(std::shared_ptr<KavroBridge> core, std::shared_ptr<PrinterService> printer,
                        ReceiptView receipt, Completer<PrintResult> result) {
  result.complete(co_await printReceiptView(std::move(core), std::move(printer), std::move(receipt), true));
}

}  // namespace

QCoro::Task<> CheckoutCharging::charge() {
  if (holder_.gone()) co_return;
  // Taken before the flight starts: a charge that fails at once has already cleared `charging_`.
  std::optional<Future<void>> flight = charging_;
  // `canCharge()` guards a new flight only; a caller who finds one in `charging_` waits for it
  // without that check.
  if (!flight) {
    if (!holder_.current().canCharge()) co_return;
    Completer<> done;
    flight = done.future();
    // Stored before the launch: `fly()` may end at once and clear it, and storing it afterwards
    // would leave a finished failure for later calls to join.
    charging_ = flight;
    launch(fly(done), "charge");
  }
  Future<void> awaited = *flight;
  co_await awaited;
}

QCoro::Task<> CheckoutCharging::chargeExact() {
  if (!holder_.current().canChargeExact()) co_return;
  // The tendered amount must be in the state first, because `charge()` takes no arguments and
  // `chargeNow()` copies whatever the state holds.
  holder_.tender().setTendered(holder_.current().tender.cashDueMinor());
  co_await charge();
}

QCoro::Task<std::optional<ChargeOutcome>> CheckoutCharging::settledOutcome() {
  const AliveToken alive = holder_.token();
  if (charging_) {
    // A copy, since `fly()` clears `charging_` before it ends a failed flight. The flight's
    // KavroError is swallowed here: the answer is the state's outcome, which a failed charge
    // leaves empty.
    Future<void> flight = *charging_;
    try {
      co_await flight;
    } catch (const KavroError&) {
    }
  }
  if (!alive) co_return std::nullopt;
  co_return holder_.current().outcome;
}

// Catches whatever `chargeNow()` throws, so that the flight ends and nobody waits on it forever.
// `charging_` is cleared only if it still holds this flight: after a `reset()` and a new charge it
// holds another one, which a late end of this flight must not drop.
QCoro::Task<> CheckoutCharging::fly(Completer<> flight) {
  const AliveToken alive = holder_.token();
  std::exception_ptr failure;
  try {
    co_await chargeNow();
  } catch (...) {
    failure = std::current_exception();
  }
  // A charge that failed may be tried again; one that succeeded stays the answer until the next start.
  if (alive && charging_ == flight.future() && !holder_.current().outcome) charging_.reset();
  // Ended after `charging_` is cleared, so a waiter that charges again on waking starts a new
  // flight instead of joining the failed one.
  if (failure) flight.fail(failure);
  else flight.complete();
}

QCoro::Task<> CheckoutCharging::chargeNow() {
  const AliveToken alive = holder_.token();
  // One copy serves the whole charge: edits made while the core is awaited do not change what is
  // sent or how the outcome is described.
  const CheckoutState s = holder_.current();
  const std::optional<MethodId> methodId = checkout::saleMethodId(s.tenderOf());
  if (!methodId) co_return;
  const BillChargeTarget* bill = s.target ? s.target->bill() : nullptr;
  // Settling a bill needs a till, which `chargeBill()` asserts. Stopping here gives the user a
  // specific message, and the core has not been called yet.
  if (bill && !s.tillId) {
    holder_.update([](const CheckoutState& st) {
      return st.copyWith({.error = UiText::fromKey(QStringLiteral("waiter.need_shift"))});
    });
    co_return;
  }
  // Read before the first await, while the holder is known to be there. The shared pointers let
  // the receipt print start even when the holder has gone by the time the sale returns.
  const std::shared_ptr<KavroBridge> bridge = holder_.core();
  const std::shared_ptr<PrinterService> printer = holder_.context().read(printerServiceProvider);
  // The sale's bookkeeping belongs to the sale: taken now, it runs even if the sheet is gone by then.
  SaleBookkeepingNotifier* books = &holder_.context().notifier(saleBookkeepingProvider);
  // The notifier has a lifetime of its own, so its raw pointer is guarded by its own token and not
  // by the holder's.
  const AliveToken booksAlive = books->alive();
  holder_.update([](const CheckoutState& st) { return st.copyWith({.isPlacingOrder = true, .error = std::nullopt}); });

  try {
    std::optional<ChargeOutcome> charged;
    // An online order comes first, then a bill. A cart target and no target at all both end in
    // `chargeCart()`.
    if (s.target && s.target->online())
      charged = co_await chargeOnline(s, *methodId, s.target->online()->order);
    else if (bill)
      charged = co_await chargeBill(s, bill->ticket, bill->label);
    else
      charged = co_await chargeCart(s);
    // An empty answer means the sale's input could not be built. The core was not asked to sell,
    // so the state gets a generic error and, with no outcome set, the charge can be tried again.
    if (!charged) {
      if (alive)
        holder_.update([](const CheckoutState& st) {
          return st.copyWith({.isPlacingOrder = false, .error = UiText::fromKey(QStringLiteral("err.generic"))});
        });
      co_return;
    }
    ChargeOutcome outcome = std::move(*charged);
    if (outcome.receipt) {
      Completer<PrintResult> print;
      launch(printInto(bridge, printer, *outcome.receipt, print), "receipt print");
      // The outcome takes the print's future along, so whoever holds it can follow the print
      // without the charge waiting for the printer.
      outcome = outcome.copy(print.future());
    }
    if (booksAlive) launch(books->settled(std::nullopt), "sale bookkeeping");
    // Setting the outcome also makes `fly()` keep `charging_`, so a second `charge()` joins the
    // finished flight instead of selling twice. The print state stays at printing until
    // `followPrint()` hears the result.
    if (alive) {
      holder_.update([&outcome](const CheckoutState& st) {
        return st.copyWith({.receipt = outcome.receipt,
                            .outcome = outcome,
                            .isPlacingOrder = false,
                            .printState = outcome.receipt ? PrintState::printing : PrintState::idle});
      });
      KavroHaptics::impact();
      if (outcome.printResult) launch(followPrint(outcome), "receipt print state");
    }
  } catch (const KavroError& e) {
    // A KavroError ends here as text in the state, so the flight itself completes normally. When
    // rewards were part of the charge, the member's balance and reward lines are read again
    // without holding up the flight.
    if (alive) {
      raise(*bridge, e);
      if (!s.rewardRedemptions.isEmpty()) launch(holder_.customer().refreshLoyalty(), "loyalty refresh");
    }
  } catch (...) {
    // Other exceptions release the busy flag and travel on through `fly()` to those awaiting the
    // flight.
    if (alive && holder_.current().isPlacingOrder)
      holder_.update([](const CheckoutState& st) { return st.copyWith({.isPlacingOrder = false}); });
    throw;
  }
  // Still set after a KavroError, because `raise()` edits just the error; the success path has
  // cleared it already.
  if (alive && holder_.current().isPlacingOrder)
    holder_.update([](const CheckoutState& st) { return st.copyWith({.isPlacingOrder = false}); });
}

QCoro::Task<> CheckoutCharging::followPrint(ChargeOutcome outcome) {
  const AliveToken alive = holder_.token();
  const PrintResult result = co_await *outcome.printResult;
  // A print can end long after the sale. If the state holds another outcome by then, or none, this
  // result must not overwrite the print state shown now.
  if (!alive || holder_.current().outcome != outcome) co_return;
  holder_.update([result](const CheckoutState& s) { return s.copyWith({.printState = result.state}); });
}

void CheckoutCharging::raise(KavroBridge& bridge, const KavroError& error) {
  holder_.update([&error](const CheckoutState& s) { return s.copyWith({.error = UiText::fromError(error)}); });
  // The error text is shown for each failure; a new sign-in is requested only for an
  // unauthenticated one while the core still reports a session. A failure to read the session
  // counts as having none.
  if (holder_.gone() || error.tag() != KavroError::Tag::unauthenticated) return;
  std::optional<SessionSnapshot> session;
  try {
    session = bridge.currentSession();
  } catch (const KavroError&) {
  }
  if (session) holder_.context().notifier(reauthRequestProvider).bump();
}

namespace {

// The done card names a sale paid over several methods split, as its receipt does.
QString methodLabelOf(KavroBridge& bridge, const CheckoutState& s, const std::optional<ReceiptView>& r) {
  const auto tr = [&bridge](const QString& key) { return trKey(bridge, key); };
  // The receipt wins over the sheet's choices. Without one, split mode with two legs gives the
  // split label, while split mode with one leg falls through to the effective method's name, or to
  // an empty label.
  if (r) return checkout::saleMethodLabel(*r, tr);
  if (s.splitMode && s.splitLegs().size() >= 2) return tr(QStringLiteral("order.paid_split"));
  const std::optional<PaymentMethodView> method = s.effectiveMethod();
  return method ? method->name() : QString();
}

}  // namespace

// Sells the cart through the core. The cart id is empty when there is no target or the target
// carries no id, and the same value picks both the dine-in notifier and the cart to check out.
QCoro::Task<std::optional<ChargeOutcome>> CheckoutCharging::chargeCart(CheckoutState s) {
  const std::shared_ptr<KavroBridge> bridge = holder_.core();
  const std::optional<CartId> cartId = s.target && s.target->cart() ? s.target->cart()->cartId : std::nullopt;
  DineInNotifier* dineIn = &holder_.context().notifier(dineInProvider(cartId));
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
  if (!softAssert(input.has_value(), "a charged cart's sale has a method")) co_return std::nullopt;
  const ReceiptView r = co_await bridge->checkout(cartId, *input);
  // Reset only once the checkout has returned: a refused sale throws past this line, so the
  // dine-in choice is still there for another try.
  if (dineInAlive) dineIn->reset();

  ChargeOutcome o{s.target.value_or(ChargeTarget(kDefaultCartTarget))};
  o.queued = r.queued();
  // The amount includes the tip: a total of 1200 with a tip of 150 gives 1350.
  o.amountMinor = r.totalMinor() + r.tipMinor();
  o.methodLabel = methodLabelOf(*bridge, s, r);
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

// By now the sale has gone through, so a KavroError while reading its receipt becomes an empty
// answer. Letting it out would show a completed sale as failed and open the way to charging it
// again.
QCoro::Task<std::optional<ReceiptView>> CheckoutCharging::receiptOf(std::shared_ptr<KavroBridge> bridge,
                                                                    OrderId orderId) {
  const AliveToken alive = holder_.token();
  try {
    co_return co_await bridge->orderReceiptView(orderId);
  } catch (const KavroError& e) {
    if (alive) holder_.reportQuietly(e);
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<ChargeOutcome>> CheckoutCharging::chargeBill(CheckoutState s, TicketView ticket,
                                                                       std::optional<QString> label) {
  const std::shared_ptr<KavroBridge> bridge = holder_.core();
  floor::BillChoices choices;
  choices.discount = s.billDiscount;
  choices.discountCleared = s.billDiscountCleared;
  choices.loyaltyMemberId = memberIdOf(s);
  choices.redemptions = s.rewardRedemptions;
  choices.waiveService = s.waiveService;
  choices.discountApproval = s.billDiscountApproval;
  if (s.customer) choices.customerId = s.customer->customerId();
  const std::optional<floor::SettleTicketArgs> a = floor::settleTicketArgs(ticket, s.tillId, s.tenderOf(), choices);
  if (!softAssert(a.has_value(), "a charged bill has a method and a till")) co_return std::nullopt;
  // The call may return without an order id. The outcome is then marked queued and no receipt is
  // fetched.
  const std::optional<OrderId> orderId =
      co_await bridge->settleTicket(a->ticketId, a->tillId, a->methodId, a->tenderedMinor, a->tipMinor,
                                    a->tipMethodId, a->billDiscountId, a->billDiscountKind, a->billDiscountValue,
                                    a->loyaltyMemberId, a->redemptions, a->splits, a->waiveService,
                                    a->billDiscountApproval, a->customerId);
  std::optional<ReceiptView> r;
  if (orderId) r = co_await receiptOf(bridge, *orderId);

  ChargeOutcome o{*s.target};
  o.queued = !orderId;
  // The receipt's figures win when there is one. A queued sale or an unreadable receipt falls back
  // to the tender's own amount, and further down to the local clock and the tender's change, which
  // is 0 when the tender shows none.
  o.amountMinor = r ? r->totalMinor() + r->tipMinor() : s.tender.chargeMinor();
  o.methodLabel = methodLabelOf(*bridge, s, r);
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

QCoro::Task<ChargeOutcome> CheckoutCharging::chargeOnline(CheckoutState s, MethodId methodId,
                                                          DeliveryOrderView order) {
  const AliveToken alive = holder_.token();
  const std::shared_ptr<KavroBridge> bridge = holder_.core();
  // Read before the await, because `reset()` can clear the flag while the core is finalizing the
  // order.
  const bool customerTouched = holder_.customer().touched();
  AppToastNotifier* toasts = &holder_.context().notifier(appToastProvider);
  const DeliveryFinalizeView finalized = co_await bridge->deliveryFinalize(order.id(), methodId);
  const std::optional<QString> customerId = s.customer ? std::optional(s.customer->customerId()) : std::nullopt;
  // Runs after finalizing because it needs the resulting order id. If the user picked the customer
  // the order already had, nothing is sent; if the user removed that customer, an empty id is
  // sent.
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

  ChargeOutcome o{*s.target};
  // No tip is added here: finalizing sends the order and the method alone. Without a receipt the
  // order's own total stands in.
  o.amountMinor = r ? r->totalMinor() : order.totalMinor();
  o.methodLabel = methodLabelOf(*bridge, s, r);
  o.isCash = r ? r->paidCash() : s.isCash();
  o.currency = s.currency;
  o.paidAt = r ? r->createdAt() : order.placedAt();
  o.receipt = r;
  o.orderId = finalized.orderId();
  if (r) o.number = r->number();
  o.loyaltyOn = s.loyaltyProgramme && s.loyaltyProgramme->enabled();
  co_return o;
}

}  // namespace kavro
