// The checkout state holder against a recording core: what each start loads and publishes, the
// generation guard, the own till, the totals that cannot be read, the charge of each kind of target
// with its exact arguments and outcome, single flight, and the split legs the core fills.
#include <gtest/gtest.h>

#include "app_core/app_state_support.h"
#include "app_core/app_toast.h"
#include "app_core/core_access.h"
#include "app_core/reauth_request.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "feature_checkout/checkout_core.h"
#include "feature_checkout/checkout_provider.h"
#include "feature_checkout/payment_methods.h"
#include "test_support/wire_of.h"
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using test::CheckoutCore;
using test::kCard;
using test::kCash;
using OptText = std::optional<QString>;
using test::customer;
using test::kTenOff;
using test::member;
using test::order;
using test::receipt;
using test::session;
using test::ticket;
using test::till;

// Runs the real notifier in a provider container whose bridge is the recording core, with time and
// queued work under a fake clock. A test changes the core's fields or hooks, calls the notifier,
// flushes the clock and then reads the published state or the recorded calls.
class Checkout : public ::testing::Test {
 protected:
  // Declared first, so it is in place before the container is built and is destroyed after it.
  ScopedFakeClock clock;
  std::shared_ptr<CheckoutCore> core = std::make_shared<CheckoutCore>();
  ProviderContainer container{{bridgeProvider.overrideWithValue(std::shared_ptr<KavroBridge>(core))}};
  // A listener held for the fixture's whole life; its callback does nothing because the tests read
  // the state directly. It stands after the container so that it is released before it.
  Subscription keep = container.listen(checkoutProvider, [](const CheckoutState&) {});

  ~Checkout() override {
    // The destructor body runs before the members go, so a load or checkout still held at a gate
    // is let go while the core, the container and the clock exist. The checkout gate is optional
    // and is opened just when a test has set one.
    core->methodsGate.complete();
    if (core->checkoutGate) core->checkoutGate->complete();
  }

  CheckoutNotifier& holder() { return container.notifier(checkoutProvider); }
  const CheckoutState& state() { return holder().state(); }
  // Starts a charge and runs the queued steps, so the caller finds the load finished unless a gate
  // holds it. Tests that need the state in the middle of a load call the holder's start themselves
  // and flush later.
  void start(ChargeTarget target) {
    auto task = holder().start(std::move(target));
    clock.flush();
  }
  // Keeps the order of the calls, so last() is the most recent question about the tender, whatever
  // was recorded in between.
  QStringList tenderCalls() {
    QStringList out;
    for (const QString& c : core->calls)
      if (c.startsWith("tender ")) out << c;
    return out;
  }
};

TEST_F(Checkout, ACartLoadsItsTotalsAndTheSessionsFacts) {
  start(ChargeTarget(kDefaultCartTarget));
  EXPECT_TRUE(state().loaded);
  EXPECT_EQ(state().tillId, QStringLiteral("till-1"));
  // The subtotal comes first, the tax third and the total last. The 130 of tax lies within the
  // 1000 and is not added to it.
  EXPECT_EQ(state().summary, (CheckoutSummary{1000, 0, 130, 0, 0, 1000}));
  EXPECT_EQ(state().baseSummary, state().summary);
  EXPECT_EQ(state().currency, QStringLiteral("SAR"));
  EXPECT_EQ(state().branchName, QStringLiteral("Olaya"));
  EXPECT_EQ(state().paymentMethods.size(), 2);
  // The load itself is complete; what still blocks the charge is that no payment method has been
  // chosen.
  EXPECT_EQ(state().block(), ChargeBlock::needTender);
  // Reads as 1000 due, no tip, tip not in cash, nothing tendered, no legs, a final total and no
  // extras.
  EXPECT_EQ(tenderCalls().last(), QStringLiteral("tender 1000 0 0 0 0 1 0"));
}

// A failed read of the totals must look different from a cart worth nothing. The summary is zero
// in both, so `loaded` stays false, the base summary stays empty and the block stays at loading,
// which keeps the charge shut.
TEST_F(Checkout, CartTotalsThatCannotBeReadAreNotChargedAtZero) {
  core->totalsFail = KavroError::offline(QStringLiteral("no link"));
  start(ChargeTarget(kDefaultCartTarget));
  EXPECT_FALSE(state().loaded);
  EXPECT_EQ(state().summary, kZeroSummary);
  EXPECT_FALSE(state().baseSummary);
  EXPECT_EQ(state().error, UiText::fromError(*core->totalsFail));
  EXPECT_EQ(state().block(), ChargeBlock::loading);
  // Choosing cash shows that a method alone does not open the exact charge while the total is
  // unknown.
  holder().tender().selectMethod(MethodId(QStringLiteral("cash")));
  EXPECT_FALSE(state().canChargeExact());
  // Opening the sheet again tries again.
  core->totalsFail.reset();
  start(ChargeTarget(kDefaultCartTarget));
  EXPECT_TRUE(state().loaded);
  EXPECT_FALSE(state().error);
}

// Unlike failed totals, failed methods leave `loaded` true, because the amount is known. The
// charge is stopped by noMethods instead, and the error tells why the list is empty.
TEST_F(Checkout, MethodsThatFailLeaveNoneAndShowWhy) {
  core->methodsFail = KavroError::offline(QStringLiteral("no link"));
  start(ChargeTarget(kDefaultCartTarget));
  EXPECT_TRUE(state().loaded);
  EXPECT_EQ(state().block(), ChargeBlock::noMethods);
  EXPECT_EQ(state().error, UiText::fromError(*core->methodsFail));
}

TEST_F(Checkout, ABillWithoutAPricedBillChargesTheTicketsAmount) {
  start(ChargeTarget(BillChargeTarget{ticket(std::nullopt), QStringLiteral("T4")}));
  // The ticket carries no priced bill, so its own total of 1800 serves as both subtotal and total,
  // with the parts between them at zero.
  EXPECT_EQ(state().summary, (CheckoutSummary{1800, 0, 0, 0, 0, 1800}));
  // The core answers that waiving is allowed, yet without a priced service charge there is nothing
  // to waive.
  EXPECT_FALSE(state().canWaiveService);
  EXPECT_TRUE(core->calls.contains("discounts"));
  // Same order of figures as for a cart, but the sixth one is 0: a bill's amount is not passed as
  // a final total.
  EXPECT_EQ(tenderCalls().last(), QStringLiteral("tender 1800 0 0 0 0 0 0"));
}

TEST_F(Checkout, AnOnlineOrderLoadsNoDiscountsAndCannotWaive) {
  start(ChargeTarget(OnlineChargeTarget{order(std::nullopt)}));
  // The total follows from the order's own figures: 2000 less 100 of discount plus a delivery fee
  // of 500 makes 2400.
  EXPECT_EQ(state().summary, (CheckoutSummary{2000, 100, 0, 0, 500, 2400}));
  EXPECT_FALSE(core->calls.contains("discounts"));
  EXPECT_FALSE(state().canWaiveService);
  EXPECT_TRUE(state().discounts.isEmpty());
}

// Two starts overlap and the older one finishes last. Its answer belongs to a target that has been
// replaced, so it must be dropped whole, methods and totals alike.
TEST_F(Checkout, ALateAnswerOfAnEarlierStartChangesNothing) {
  core->holdMethods = true;
  // The start has to reach the methods call before it returns, since holding is switched off on
  // the next line without a flush. The core copies its answer before it waits, so this start would
  // later bring cash and card.
  auto first = holder().start(ChargeTarget(kDefaultCartTarget));
  core->holdMethods = false;
  // The second start gets card alone, so the late list of two methods would be visible if it were
  // published.
  core->methods = {kCard};
  start(ChargeTarget(BillChargeTarget{ticket(std::nullopt), QStringLiteral("T4")}));
  ASSERT_TRUE(state().target->bill());
  // A copy, not a reference: state() refers to the live state, and comparing that with itself
  // would prove nothing.
  const CheckoutState billState = state();
  core->methodsGate.complete();
  clock.flush();
  EXPECT_EQ(state(), billState);
}

// The user may pick a method before the load ends. The load must then add its results to the
// current state rather than write back the one it began with.
TEST_F(Checkout, AnEditWhileLoadingSurvivesTheLoad) {
  core->holdMethods = true;
  auto task = holder().start(ChargeTarget(kDefaultCartTarget));
  holder().tender().selectMethod(MethodId(QStringLiteral("card")));
  core->methodsGate.complete();
  clock.flush();
  EXPECT_TRUE(state().loaded);
  EXPECT_EQ(state().selectedMethodId, MethodId(QStringLiteral("card")));
  // With card chosen and the totals in, nothing more is needed, since a card takes no tendered
  // amount.
  EXPECT_EQ(state().block(), ChargeBlock::none);
}

TEST_F(Checkout, FollowsTheOwnOpenTill) {
  start(ChargeTarget(kDefaultCartTarget));
  holder().tender().selectMethod(MethodId(QStringLiteral("card")));
  // The till hook reads this field on each call, so clearing it and refreshing the shell is enough
  // to act out a till being closed elsewhere. No new start of the charge is involved.
  core->ownTill.reset();
  container.notifier(shellProvider).refresh();
  EXPECT_EQ(state().block(), ChargeBlock::noTill);
  core->ownTill = till("till-2");
  container.notifier(shellProvider).refresh();
  EXPECT_EQ(state().tillId, QStringLiteral("till-2"));
  // The card picked before the till went away is still selected, so the new till alone clears the
  // block.
  EXPECT_EQ(state().block(), ChargeBlock::none);
}

// ---- charging ------------------------------------------------------------------------------------

TEST_F(Checkout, ACashCartSaleSendsItsTenderOnceAndGivesItsOutcome) {
  int checkouts = 0;
  core->onCheckout = [&](const std::optional<CartId>& cartIdSent, const CheckoutInput& input) {
    const std::optional<QString> cartId = test::wireOf(cartIdSent);
    ++checkouts;
    EXPECT_EQ(cartId, std::nullopt);
    // The whole input is compared, so fields not named here must hold their defaults: no tip, no
    // legs and no discount may slip into a plain cash sale.
    EXPECT_EQ(input, CheckoutInput({.methodId = MethodId(QStringLiteral("cash")), .tenderedMinor = 2000}));
    return receipt(OrderId(QStringLiteral("rc-1")), 1000, 1000, true);
  };
  start(ChargeTarget(kDefaultCartTarget));
  holder().tender().selectMethod(MethodId(QStringLiteral("cash")));
  holder().tender().setTendered(2000);
  // Both charges are asked for before the clock runs, as with a double tap. The second must join
  // the first, so one checkout is sent.
  auto a = holder().charging().charge();
  auto b = holder().charging().charge();
  clock.flush();
  EXPECT_EQ(checkouts, 1);
  ASSERT_TRUE(state().outcome);
  const ChargeOutcome& o = *state().outcome;
  EXPECT_EQ(o.amountMinor, 1000);
  // Cash of 2000 against 1000 gives 1000 back, and the receipt the core returns carries the same
  // change.
  EXPECT_EQ(o.changeMinor, 1000);
  EXPECT_TRUE(o.isCash);
  EXPECT_EQ(o.receiptId, OrderId(QStringLiteral("rc-1")));
  EXPECT_EQ(o.currency, QStringLiteral("SAR"));
  EXPECT_TRUE(o.loyaltyOn);
  EXPECT_FALSE(state().isPlacingOrder);
  // Although placing has ended, the block stays at charging after a success, so the finished sale
  // cannot be sent again from the same start.
  EXPECT_EQ(state().block(), ChargeBlock::charging);
  // After a success a further charge joins the first.
  auto c = holder().charging().charge();
  clock.flush();
  EXPECT_EQ(checkouts, 1);
}

// Single flight must let go after a failure. The first checkout throws and leaves an error without
// an outcome; the second charge is then a new call, not a join to the failed one, and its success
// clears the error.
TEST_F(Checkout, AFailedChargeShowsWhyAndMayBeTriedAgain) {
  int checkouts = 0;
  core->onCheckout = [&](const std::optional<CartId>&, const CheckoutInput&) -> ReceiptView {
    if (++checkouts == 1) throw KavroError::validation(QStringLiteral("cart"), QStringLiteral("cart is empty"));
    return receipt(OrderId(QStringLiteral("rc-2")), 1000, 0, false);
  };
  start(ChargeTarget(kDefaultCartTarget));
  holder().tender().selectMethod(MethodId(QStringLiteral("card")));
  auto first = holder().charging().charge();
  clock.flush();
  EXPECT_TRUE(state().error);
  EXPECT_FALSE(state().outcome);
  EXPECT_FALSE(state().isPlacingOrder);
  auto second = holder().charging().charge();
  clock.flush();
  EXPECT_EQ(checkouts, 2);
  EXPECT_TRUE(state().outcome);
  EXPECT_FALSE(state().error);
}

// One row of the sign-in test: the suffix of the test's name, whether a session remains when the
// charge is refused, and the expected value of the request counter.
struct ReauthCase {
  const char* name;
  bool signedIn;
  qint64 requests;
};
// Joins the checkout fixture to the row parameter, so the rows share its clock, core and
// container.
class ChargeReauth : public Checkout, public ::testing::WithParamInterface<ReauthCase> {};

// An expired sign-in is worth asking about when somebody was signed in. Without a session the same
// refusal must leave the request counter at 0.
TEST_P(ChargeReauth, AsksForSignInOnlyWithASession) {
  core->onCheckout = [](const std::optional<CartId>&, const CheckoutInput&) -> ReceiptView {
    throw KavroError::unauthenticated(QStringLiteral("expired"));
  };
  start(ChargeTarget(kDefaultCartTarget));
  holder().tender().selectMethod(MethodId(QStringLiteral("card")));
  // The session is removed after the load and just before the charge, so both rows load alike and
  // differ only in what the refusal finds.
  if (!GetParam().signedIn) core->signedIn.reset();
  auto task = holder().charging().charge();
  clock.flush();
  EXPECT_EQ(container.read(reauthRequestProvider), GetParam().requests);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Sessions, ChargeReauth,
                         ::testing::Values(ReauthCase{"SignedIn", true, 1}, ReauthCase{"SignedOut", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Checkout, ABillSettledOfflineIsQueuedWithoutReceipt) {
  QStringList settled;
  // An empty order id in the answer stands for a bill that was queued: the settlement is accepted,
  // but there is no order yet to read a receipt from.
  core->onSettleTicket = [&](const TicketId& ticketId, const QString& tillId, const MethodId& method,
                             const std::optional<qint64>& tendered, const std::optional<qint64>& tip,
                             const std::optional<MethodId>& tipMethod, const OptText& discountId, const OptText& kind,
                             const std::optional<double>&, const OptText&, const QList<CheckoutRedemption>&,
                             const QList<CheckoutSplit>&, bool waive, const std::optional<ApprovalView>&,
                             const OptText&) {
    // Missing optionals are written as "-", which keeps "no amount sent" apart from an amount of
    // 0.
    settled << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                   .arg(ticketId.wire(), tillId, method.wire())
                   .arg(tendered ? QString::number(*tendered) : "-")
                   .arg(tip ? QString::number(*tip) : "-")
                   .arg(tipMethod ? tipMethod->wire() : "-", discountId.value_or("-"), kind.value_or("-"))
                   .arg(waive);
    return std::optional<OrderId>();
  };
  start(ChargeTarget(BillChargeTarget{ticket(std::nullopt), QStringLiteral("T4")}));
  holder().tender().selectMethod(MethodId(QStringLiteral("card")));
  // The 5000 is typed while card is selected and must not be sent, because a tendered amount
  // belongs to cash.
  holder().tender().setTendered(5000);
  holder().tender().setTip(200);
  auto task = holder().charging().charge();
  clock.flush();
  // From the left: ticket, till, method, no tender, a tip of 200 that goes with the card, no
  // discount id, no discount kind and no waiver.
  EXPECT_EQ(settled, QStringList{"tk-1 till-1 card - 200 card - - 0"});
  ASSERT_TRUE(state().outcome);
  EXPECT_TRUE(state().outcome->queued);
  EXPECT_FALSE(state().outcome->receipt);
  EXPECT_EQ(state().outcome->amountMinor, 2000);  // the tender's charge: 1800 and the tip
  EXPECT_EQ(state().outcome->tableId, TableId(QStringLiteral("tb-4")));
  EXPECT_EQ(state().outcome->label, QStringLiteral("T4"));
  // Nothing was printed or tried, because a queued bill has no receipt.
  EXPECT_EQ(state().printState, PrintState::idle);
}

TEST_F(Checkout, ABillWithoutAnOpenTillSendsNothing) {
  int settles = 0;
  // Takes whatever arguments the settlement has and ignores them; the count of calls is the point.
  core->onSettleTicket = [&](auto&&...) {
    ++settles;
    return std::optional<OrderId>();
  };
  core->ownTill.reset();
  container.notifier(shellProvider).refresh();
  start(ChargeTarget(BillChargeTarget{ticket(std::nullopt), QStringLiteral("T4")}));
  holder().tender().selectMethod(MethodId(QStringLiteral("card")));
  EXPECT_EQ(state().block(), ChargeBlock::noTill);
  // The charge is called in spite of the block, so the refusal must come from the holder and not
  // from a disabled button.
  auto task = holder().charging().charge();
  clock.flush();
  EXPECT_EQ(settles, 0);
  EXPECT_FALSE(state().outcome);
}

TEST_F(Checkout, AnOnlineOrderWhoseCustomerLinkFailsStillStandsAndSaysSo) {
  // The finalize call needs just the order's id and the chosen method; the sale then goes by the
  // order id that comes back, ord-5.
  core->onDeliveryFinalize = [](const QString& id, const MethodId& method) {
    EXPECT_EQ(id, QStringLiteral("dl-1"));
    EXPECT_EQ(method, MethodId(QStringLiteral("card")));
    return DeliveryFinalizeView(OrderId(QStringLiteral("ord-5")), std::nullopt, {});
  };
  // Answers with a card receipt for whichever order id it is asked about, at the order's total of
  // 2400.
  core->onOrderReceiptView = [](const OrderId& id) { return receipt(id, 2400, 0, false); };
  start(ChargeTarget(OnlineChargeTarget{order(std::nullopt)}));
  holder().tender().selectMethod(MethodId(QStringLiteral("card")));
  auto task = holder().charging().charge();
  clock.flush();
  ASSERT_TRUE(state().outcome);
  EXPECT_EQ(state().outcome->orderId, OrderId(QStringLiteral("ord-5")));
  EXPECT_EQ(state().outcome->amountMinor, 2400);
  EXPECT_EQ(state().outcome->changeMinor, 0);
}

// What each kind of charge sends for the state the user left: one row per state.
struct SentCase {
  const char* name;
  // Applied twice per row, first to a cart of 1000 and then to a bill of 1800, so it should depend
  // on no particular amount.
  std::function<void(CheckoutNotifier&)> edit;
  // A cart writes a missing tender or tip as 0, while a bill leaves the optional empty, shown as
  // "-". That is why the two texts of a row differ.
  const char* checkout;  // method tendered tip tipMethod legs
  const char* settle;    // method tendered tip tipMethod legs
};
class ChargeSends : public Checkout, public ::testing::WithParamInterface<SentCase> {};

// Legs keep the order in which they were sent, and an empty list reads "-", so a charge without a
// split is told apart from one with a leg of 0.
QString legsText(const QList<CheckoutSplit>& legs) {
  QStringList out;
  for (const CheckoutSplit& l : legs) out << QStringLiteral("%1=%2").arg(l.methodId().wire()).arg(l.amountMinor());
  return out.isEmpty() ? QStringLiteral("-") : out.join(',');
}
QString methodText(const std::optional<MethodId>& id) { return id ? id->wire() : QStringLiteral("-"); }
// Zero and absent must read differently here, as the bill's settlement leaves an amount out rather
// than sending 0.
QString optNumber(const std::optional<qint64>& n) { return n ? QString::number(*n) : QStringLiteral("-"); }

// Charges a cart and then a bill with the same edits and compares what the core received. One
// holder serves both, so the test also needs the second start to clear the first outcome and the
// edits that led to it.
TEST_P(ChargeSends, TheCartsInputAndTheBillsSettle) {
  QString sentCheckout, sentSettle;
  core->onCheckout = [&](const std::optional<CartId>&, const CheckoutInput& in) {
    sentCheckout = QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(in.methodId().wire())
                       .arg(in.tenderedMinor())
                       .arg(in.tipMinor())
                       .arg(methodText(in.tipMethodId()), legsText(in.splits()));
    return receipt(OrderId(QStringLiteral("rc-1")), 1000, 0, true);
  };
  core->onSettleTicket = [&](const TicketId&, const QString&, const MethodId& method,
                             const std::optional<qint64>& tendered, const std::optional<qint64>& tip,
                             const std::optional<MethodId>& tipMethod, const OptText&, const OptText&, const std::optional<double>&,
                             const OptText&, const QList<CheckoutRedemption>&, const QList<CheckoutSplit>& legs, bool,
                             const std::optional<ApprovalView>&, const OptText&) {
    sentSettle = QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(method.wire(), optNumber(tendered), optNumber(tip), methodText(tipMethod), legsText(legs));
    // Answering as queued keeps the bill's part short: no receipt is needed to see what was sent.
    return std::optional<OrderId>();
  };
  start(ChargeTarget(kDefaultCartTarget));
  GetParam().edit(holder());
  auto cart = holder().charging().charge();
  clock.flush();
  // Without this new start the next charge would join the finished cart sale and no settlement
  // would be sent.
  start(ChargeTarget(BillChargeTarget{ticket(std::nullopt), QStringLiteral("T4")}));
  GetParam().edit(holder());
  auto bill = holder().charging().charge();
  clock.flush();
  EXPECT_EQ(sentCheckout, QString::fromLatin1(GetParam().checkout));
  EXPECT_EQ(sentSettle, QString::fromLatin1(GetParam().settle));
}

INSTANTIATE_TEST_SUITE_P(
    States, ChargeSends,
    ::testing::Values(
        SentCase{"CashTendered",
                 [](CheckoutNotifier& h) {
                   // Cash is the method for which the tendered amount goes out, here 2000 to both
                   // targets. The tip left alone becomes 0 for the cart and is absent for the
                   // bill.
                   h.tender().selectMethod(MethodId("cash"));
                   h.tender().setTendered(2000);
                 },
                 "cash 2000 0 - -", "cash 2000 - - -"},
        SentCase{"CardIgnoresATenderTypedEarlier",
                 [](CheckoutNotifier& h) {
                   // The order matters: the amount is typed first and card is chosen after it, so
                   // the stale 5000 has to be dropped when the charge is sent.
                   h.tender().setTendered(5000);
                   h.tender().selectMethod(MethodId("card"));
                 },
                 "card 0 0 - -", "card - - - -"},
        SentCase{"ATipOfZeroSendsNoTipMethod",
                 [](CheckoutNotifier& h) {
                   // A tip method without a tip means nothing, so neither target receives one.
                   h.tender().selectMethod(MethodId("card"));
                   h.tender().setTipMethod(MethodId("cash"));
                 },
                 "card 0 0 - -", "card - - - -"},
        SentCase{"ATipGoesWithTheMethodPaying",
                 [](CheckoutNotifier& h) {
                   // No tip method is set by hand, so the 150 goes with the card that pays the
                   // rest.
                   h.tender().selectMethod(MethodId("card"));
                   h.tender().setTip(150);
                 },
                 "card 0 150 card -", "card - 150 card -"},
        SentCase{"ASplitSendsTheLargestLegsMethodAndLegsAboveZero",
                 [](CheckoutNotifier& h) {
                   // Cash and its 3000 are left over from before the split. Filling the card takes
                   // the whole due, 1000 for the cart and 1800 for the bill; the cash leg stays at
                   // 0 and is not sent. Card, as the largest leg, becomes the method, and the
                   // tender is dropped.
                   h.tender().selectMethod(MethodId("cash"));
                   h.tender().setTendered(3000);
                   h.tender().toggleSplit();
                   h.tender().fillSplitRest(MethodId("card"));
                 },
                 "card 0 0 - card=1000", "card - - - card=1800"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Checkout, TheReceiptsPrintStateFollowsTheFirstPrint) {
  core->onCheckout = [](const std::optional<CartId>&, const CheckoutInput&) { return receipt(OrderId(QStringLiteral("rc-1")), 1000, 0, false); };
  start(ChargeTarget(kDefaultCartTarget));
  holder().tender().selectMethod(MethodId(QStringLiteral("card")));
  auto task = holder().charging().charge();
  clock.flush();
  ASSERT_TRUE(state().outcome);
  // The outcome carries the first print's result as something to wait for; the flush above has
  // already let it finish.
  ASSERT_TRUE(state().outcome->printResult);
  // No printer is set up on this device: the first print ends at once.
  EXPECT_EQ(state().printState, PrintState::noPrinter);
  // The drawer tick has moved once for this sale, although it was paid by card and nothing could
  // be printed.
  EXPECT_EQ(container.read(drawerTickProvider), 1);
}

TEST_F(Checkout, SettledOutcomeWaitsForTheChargeInFlight) {
  // Holds the checkout inside the core, so the state between sending and answer can be looked at.
  core->checkoutGate.emplace();
  core->onCheckout = [](const std::optional<CartId>&, const CheckoutInput&) { return receipt(OrderId(QStringLiteral("rc-1")), 1000, 0, false); };
  start(ChargeTarget(kDefaultCartTarget));
  holder().tender().selectMethod(MethodId(QStringLiteral("card")));
  auto charging = holder().charging().charge();
  // Two layers, because there are two things to tell apart: the outer value says that the wait has
  // returned, the inner one whether the charge gave an outcome.
  std::optional<std::optional<ChargeOutcome>> settled;
  // The holder and the result are passed as parameters and not captured. The lambda is a temporary
  // that is gone after this statement, while the coroutine waits on; its frame keeps parameters
  // but not captures.
  launch([](CheckoutNotifier& h, auto& out) -> QCoro::Task<> { out = co_await h.charging().settledOutcome(); }(holder(), settled));
  clock.flush();
  EXPECT_TRUE(state().isPlacingOrder);
  EXPECT_EQ(state().block(), ChargeBlock::charging);
  // The waiter must stay suspended while the checkout is out, rather than return early with an
  // empty outcome.
  EXPECT_FALSE(settled);
  core->checkoutGate->complete();
  clock.flush();
  ASSERT_TRUE(settled && *settled);
  EXPECT_EQ((*settled)->receiptId, OrderId(QStringLiteral("rc-1")));
}

// ---- discounts, customer and loyalty -------------------------------------------------------------

TEST_F(Checkout, ACartDiscountIsStoredThenReadBackForTheStartThatAsked) {
  // Doubles as the cart's memory and the record of writes: the last entry is the current discount,
  // and an empty entry means it was cleared.
  QList<OptText> stored;
  core->onCartSetDiscount = [&](const std::optional<CartId>&, const QString& id) { stored << id; };
  core->onCartClearDiscount = [&](const std::optional<CartId>&) { stored << OptText(); };
  core->onCartDiscountId = [&](const std::optional<CartId>&) { return stored.isEmpty() ? OptText() : stored.last(); };
  // Totals follow the stored discount, so the state can show 900 only if it read them again after
  // the write. Taking 10% off 1000 leaves 900, and the tax inside that is 117.
  core->onCartTotals = [&](const std::optional<CartId>&) {
    return stored.isEmpty() || !stored.last()
               ? CartTotals({.itemCount = 2, .subtotalMinor = 1000, .taxMinor = 130, .totalMinor = 1000})
               : CartTotals({.itemCount = 2,
                             .subtotalMinor = 1000,
                             .discountMinor = 100,
                             .taxMinor = 117,
                             .totalMinor = 900});
  };
  // The discount must be in this list for pickedDiscount to turn the stored id back into its full
  // record.
  core->onListDiscounts = [] { return QList<DiscountView>{kTenOff}; };
  start(ChargeTarget(kDefaultCartTarget));
  auto set = holder().discounts().setDiscount(QStringLiteral("disc-10"));
  clock.flush();
  EXPECT_EQ(state().cartDiscountId, QStringLiteral("disc-10"));
  EXPECT_EQ(holder().discounts().pickedDiscount(), kTenOff);
  EXPECT_EQ(state().summary.totalMinor, 900);
  // A cart's discount is part of the base figures as well, since it lives in the cart; with no
  // rewards in play the two summaries are equal.
  EXPECT_EQ(state().baseSummary, state().summary);
  // An empty id takes the clearing call rather than the setting one, which is what the second,
  // empty entry in `stored` shows.
  auto cleared = holder().discounts().setDiscount(std::nullopt);
  clock.flush();
  EXPECT_EQ(stored, (QList<OptText>{QStringLiteral("disc-10"), OptText()}));
  EXPECT_FALSE(state().cartDiscountId);
  EXPECT_EQ(state().summary.totalMinor, 1000);

  // A reload answered after another start changes nothing of it.
  core->holdMethods = true;
  // Written past the holder, so the state still has no discount while the cart has one. A reload
  // that published its answer would therefore be noticed.
  stored << QStringLiteral("disc-10");
  core->onCartTotals = [&](const std::optional<CartId>&) {
    return CartTotals(
        {.itemCount = 2, .subtotalMinor = 1000, .discountMinor = 100, .taxMinor = 117, .totalMinor = 900});
  };
  // Starts a bill from inside the reload's own read. The answer returned below thus arrives when
  // the cart is no longer the target, which is the moment the reload must check for.
  core->onCartDiscount = [&](const std::optional<CartId>&) -> CartDiscountView {
    launch(holder().start(ChargeTarget(BillChargeTarget{ticket(std::nullopt), QStringLiteral("T4")})));
    return CartDiscountView({.kind = QStringLiteral("preset"), .presetId = QStringLiteral("disc-10")});
  };
  auto late = holder().discounts().reloadCartDiscount();
  clock.flush();
  // The bill has stayed the target and has not picked up disc-10 from the cart.
  EXPECT_TRUE(state().target->bill());
  EXPECT_FALSE(state().cartDiscountId);
}

// The selling cart may hold another sale while a bill or an online order is being paid. Setting or
// reloading a cart discount must then write nothing to the core and leave the state as it was,
// with no error shown.
TEST_F(Checkout, ABillOrAnOnlineOrderNeverTouchesTheSellingCartsDiscount) {
  int writes = 0;
  core->onCartSetDiscount = [&](const std::optional<CartId>&, const QString&) { ++writes; };
  core->onCartClearDiscount = [&](const std::optional<CartId>&) { ++writes; };
  for (const ChargeTarget& target :
       {ChargeTarget(BillChargeTarget{ticket(std::nullopt), QStringLiteral("T4")}), ChargeTarget(OnlineChargeTarget{order(std::nullopt)})}) {
    start(target);
    // Copied before the two calls, as the live state would follow any change they made.
    const CheckoutState before = state();
    auto set = holder().discounts().setDiscount(QStringLiteral("disc-10"));
    auto reload = holder().discounts().reloadCartDiscount();
    clock.flush();
    EXPECT_EQ(state(), before);
  }
  EXPECT_EQ(writes, 0);
}

TEST_F(Checkout, ABillDiscountTakenOffIsSentAsNoneAndANewPickNeedsANewApproval) {
  QStringList decided;
  // Records what the holder asks and answers that approval is needed. The test reads the
  // questions; the answer itself changes none of the figures checked here.
  core->onDecideBillDiscount = [&](const TicketId& ticketId, const OptText& id, const OptText& kind,
                                   const std::optional<double>& value) {
    decided << QStringLiteral("%1 %2 %3 %4").arg(ticketId.wire(), id.value_or("-"), kind.value_or("-"),
                                                  value ? QString::number(*value) : "-");
    return ActDecisionView(QStringLiteral("needs_approval"), QStringLiteral("Over your limit"));
  };
  // Prices the bill by the kind of discount sent: a percentage takes 180 off 1800 and leaves 1620,
  // and other kinds leave the full 1800.
  core->onBillWithRewards = [](const TicketId&, const QList<CheckoutRedemption>&, const OptText& kind,
                               const std::optional<double>&, bool) {
    return kind == QStringLiteral("percentage")
               ? TicketBillView({.subtotalMinor = 1800,
                                 .discountMinor = 180,
                                 .totalMinor = 1620,
                                 .taxRate = 0.15,
                                 .taxInclusive = true})
               : TicketBillView(
                     {.subtotalMinor = 1800, .totalMinor = 1800, .taxRate = 0.15, .taxInclusive = true});
  };
  // Asked before a start there is no ticket to decide about. The answer is empty and the core is
  // not called, which is why just two entries are expected in `decided`.
  EXPECT_EQ(holder().discounts().billDiscountDecision(), std::nullopt) << "no bill yet";
  start(ChargeTarget(BillChargeTarget{ticket(std::nullopt), QStringLiteral("T4")}));
  holder().discounts().setBillDiscount(kTenOff);
  EXPECT_EQ(state().summary.totalMinor, 1620);
  EXPECT_EQ(holder().discounts().pickedDiscount(), kTenOff);
  holder().discounts().setBillDiscountApproval(ApprovalView({.auxText = QStringLiteral("apr-1"),
                                                 .auxRef = QStringLiteral("r"),
                                                 .auxName = QStringLiteral("Mona")}));
  // Even the same discount picked again drops the approval, so an approval holds for one pick and
  // cannot carry over to a later one.
  holder().discounts().setBillDiscount(kTenOff);
  EXPECT_FALSE(state().billDiscountApproval) << "a new pick needs a new approval";
  holder().discounts().billDiscountDecision();
  // Taking the discount off is remembered as a decision of its own. It goes to the core as kind
  // "none" without id or value, which differs from a bill on which no discount was ever chosen.
  holder().discounts().setBillDiscount(std::nullopt);
  EXPECT_TRUE(state().billDiscountCleared);
  EXPECT_EQ(state().summary.totalMinor, 1800);
  holder().discounts().billDiscountDecision();
  EXPECT_EQ(decided, (QStringList{"tk-1 disc-10 percentage 0.1", "tk-1 - none -"}));
  // The refusal text is shown as it was given, through the same error field that failed charges
  // use.
  holder().discounts().showDiscountRefusal(QStringLiteral("Over your limit"));
  EXPECT_EQ(state().error, UiText::fromText(QStringLiteral("Over your limit")));
}

TEST_F(Checkout, TheCustomerAndTheMemberFollowEachOther) {
  QStringList linked;
  // Records the links written to the ticket; "-" stands for a customer taken off.
  core->onSetTicketCustomer = [&](const TicketId& ticketId, const OptText& id) {
    linked << QStringLiteral("%1 %2").arg(ticketId.wire(), id.value_or("-"));
  };
  // Only the member mem-1 has a customer here, and that is the member the core's lookup returns.
  core->onCustomerForMember = [](const QString& memberId) -> std::optional<CustomerView> {
    if (memberId == QStringLiteral("mem-1")) return customer("cu-member", QStringLiteral("mem-1"));
    return std::nullopt;
  };
  start(ChargeTarget(BillChargeTarget{ticket(std::nullopt), QStringLiteral("T4")}));
  bool attached = false;
  launch([](CheckoutNotifier& h, bool& out) -> QCoro::Task<> { out = co_await h.customer().scanLoyalty(QStringLiteral("055"), std::nullopt); }(holder(), attached));
  clock.flush();
  EXPECT_TRUE(attached);
  EXPECT_EQ(state().customer->customerId(), QStringLiteral("cu-member")) << "the member's customer comes with it";
  // A customer holding the member's key keeps the member; another customer drops it.
  holder().customer().attachCustomer(customer("cu-2", QStringLiteral("mem-1")));
  EXPECT_TRUE(state().loyaltyScan);
  holder().customer().attachCustomer(customer("cu-3"));
  EXPECT_FALSE(state().loyaltyScan);
  EXPECT_EQ(state().customer->customerId(), QStringLiteral("cu-3"));
  holder().customer().clearCustomer();
  EXPECT_FALSE(state().customer);
  // The customer found through the scan is not in this list; the three entries come from the two
  // attachments and the clearing.
  EXPECT_EQ(linked, (QStringList{"tk-1 cu-2", "tk-1 cu-3", "tk-1 -"}));
}

TEST_F(Checkout, OneMemberLookupAtATimeAndNoneAfterANewStart) {
  start(ChargeTarget(kDefaultCartTarget));
  // Set after the first start, so the lookup itself is what waits and the load is already
  // finished.
  core->lookupGate.emplace();
  std::optional<bool> first, second;
  // A small coroutine that stores the scan's answer when it ends. Until then the optional stays
  // empty, so "still waiting" and "answered false" can be told apart.
  const auto scan = [](CheckoutNotifier& h, std::optional<bool>& out) -> QCoro::Task<> {
    out = co_await h.customer().scanLoyalty(std::nullopt, QStringLiteral("tok"));
  };
  launch(scan(holder(), first));
  launch(scan(holder(), second));
  // Checked without a flush: the second scan is turned away at once while the first is out, and
  // the single recorded lookup confirms that it never reached the core.
  EXPECT_EQ(second, false);
  EXPECT_TRUE(state().loyaltyBusy);
  EXPECT_EQ(core->calls.filter("lookup").size(), 1);
  // The new start makes the held lookup stale. When its answer comes, the scan must report false
  // and attach no member, and the busy mark must not be left on.
  start(ChargeTarget(kDefaultCartTarget));
  core->lookupGate->complete();
  clock.flush();
  EXPECT_EQ(first, false);
  EXPECT_FALSE(state().loyaltyScan);
  EXPECT_FALSE(state().loyaltyBusy);
  // A refused lookup says why; the busy mark goes.
  core->lookupGate.reset();
  // The gate is gone by now, so this lookup runs straight to its refusal. The reason lands in the
  // loyalty error, apart from the error of the charge.
  core->lookupFails = KavroError::validation(QStringLiteral("token"), QStringLiteral("unknown card"));
  launch(scan(holder(), first));
  clock.flush();
  EXPECT_EQ(first, false);
  EXPECT_EQ(state().loyaltyError, UiText::fromError(*core->lookupFails));
  EXPECT_FALSE(state().loyaltyBusy);
}

// Without a scanned member there is nobody to redeem for. The toggle must stop before it reaches
// the core and leave the state untouched.
TEST_F(Checkout, RewardsNeedAMember) {
  int toggles = 0;
  core->onToggleReward = [&](const QList<RewardLineInput>&, const LoyaltyScanView&, const QList<RewardPick>&, quint32) {
    ++toggles;
    return QList<RewardPick>{};
  };
  start(ChargeTarget(kDefaultCartTarget));
  const CheckoutState before = state();
  holder().customer().toggleReward(0);
  EXPECT_EQ(toggles, 0);
  EXPECT_EQ(state(), before);
}

TEST_F(Checkout, AFailedChargeWithRewardsReadsTheMemberAgain) {
  // One drink at 700 is the line the reward covers; the totals below depend on that figure.
  const RewardLineInput line(
      {.name = QStringLiteral("Karak"), .auxPosition = 0u, .quantity = 1, .auxMinor = 700});
  core->onCartRewardLines = [&](const std::optional<CartId>&) { return QList<RewardLineInput>{line}; };
  // The board already comes back with one pick, so the scan alone leads to a redemption and no
  // toggle is needed.
  core->onRewardBoard = [](const QList<RewardLineInput>&, const LoyaltyScanView&, const QList<RewardPick>&) {
    return RewardBoardView({.picks = {RewardPick(0, 1)}});
  };
  core->onRewardRedemptions = [](const QList<RewardLineInput>&, const QList<RewardPick>&) {
    return QList<CheckoutRedemption>{CheckoutRedemption(0, QStringLiteral("rw-1"), 1)};
  };
  // The free drink takes 700 off 1000 and leaves 300, with 39 of tax inside it. Seeing 300 in the
  // state proves that the redemptions were priced by this hook and not by the plain totals.
  core->onCartTotalsWithRewards = [](const std::optional<CartId>&, const QList<CheckoutRedemption>&) {
    return CartTotals(
        {.itemCount = 2, .subtotalMinor = 1000, .discountMinor = 700, .taxMinor = 39, .totalMinor = 300});
  };
  // The refusal says that the reward has been used, so the member's balance and picks held in the
  // state can no longer be relied on.
  core->onCheckout = [](const std::optional<CartId>&, const CheckoutInput&) -> ReceiptView {
    throw KavroError::validation(QStringLiteral("reward"), QStringLiteral("already used"));
  };
  start(ChargeTarget(kDefaultCartTarget));
  auto scanned = holder().customer().scanLoyalty(std::nullopt, QStringLiteral("tok"));
  clock.flush();
  EXPECT_EQ(state().summary.totalMinor, 300);
  holder().tender().selectMethod(MethodId(QStringLiteral("card")));
  // Empties the record before the charge, so a refresh found afterwards was caused by the failure
  // and not by the scan.
  core->calls.clear();
  auto charged = holder().charging().charge();
  clock.flush();
  EXPECT_TRUE(state().error);
  // The member is read again by the id the lookup gave, without asking for the card or phone a
  // second time.
  EXPECT_TRUE(core->calls.contains("refresh mem-1"));
  EXPECT_EQ(state().rewardLines, QList<RewardLineInput>{line});
}

TEST_F(Checkout, AnOnlineOrderSendsTheCustomerTheUserChangedAndSaysWhenThatFails) {
  QStringList attached;
  core->onDeliveryFinalize = [](const QString&, const MethodId&) {
    return DeliveryFinalizeView(OrderId(QStringLiteral("ord-5")), std::nullopt, {});
  };
  core->onOrderReceiptView = [](const OrderId& id) { return receipt(id, 2400, 0, false); };
  // Writes down the call before it throws, so the attempt can be checked even though it fails.
  core->onAttachCustomer = [&](const OrderId& orderId, const OptText& id) -> bool {
    attached << QStringLiteral("%1 %2").arg(orderId.wire(), id.value_or("-"));
    throw KavroError::offline(QStringLiteral("no link"));
  };
  // The temporary Latin-1 bytes live until the end of the full expression, and customer() has
  // copied them into a QString by then.
  core->onCustomerById = [](const QString& id) -> std::optional<CustomerView> { return customer(id.toLatin1().constData()); };
  // The order names cu-1, so the start loads that customer; clearing it afterwards is a change by
  // the user and must be sent.
  start(ChargeTarget(OnlineChargeTarget{order(QStringLiteral("cu-1"))}));
  EXPECT_EQ(state().customer->customerId(), QStringLiteral("cu-1"));
  holder().customer().clearCustomer();
  holder().tender().selectMethod(MethodId(QStringLiteral("card")));
  auto task = holder().charging().charge();
  clock.flush();
  // The link goes to the order id that finalize returned, and the empty customer shows as "-".
  EXPECT_EQ(attached, QStringList{"ord-5 -"});
  // Payment is taken before the link is tried, so a failed link must not turn the sale into a
  // failed charge. It is told in a warning toast beside the outcome.
  ASSERT_TRUE(state().outcome) << "the sale stands";
  const std::optional<ToastData> toast = container.read(appToastProvider);
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->tone, ChipTone::warning);
}

// ---- split and tip -------------------------------------------------------------------------------

TEST_F(Checkout, TheCoreFillsTheLegNotTouchedAndRefillsItAfterAWaiver) {
  start(ChargeTarget(kDefaultCartTarget));
  holder().tender().toggleSplit();
  // Switching to a split may already have asked the core for figures, so the record is emptied to
  // leave the calls of the next edit.
  core->calls.clear();
  // Card is now touched and cash is not, so the core gives cash what is left: 1000 − 300 = 700.
  // The split then covers the due and the charge is open.
  holder().tender().setSplitAmount(MethodId(QStringLiteral("card")), 300);
  EXPECT_TRUE(core->calls.contains("autofill 1000 [cash=0,card=300] [card] card"));
  EXPECT_EQ(state().splitAmounts, (checkout::SplitAmounts{{MethodId("card"), 300}, {MethodId("cash"), 700}}));
  EXPECT_EQ(state().block(), ChargeBlock::none);
  // Set by hand, the cash leg is no longer filled.
  holder().tender().setSplitAmount(MethodId(QStringLiteral("cash")), 600);
  EXPECT_TRUE(core->calls.contains("autofill 1000 [cash=600,card=300] [card,cash] cash"));
  // Both legs are set by hand, so the core fills neither. 600 and 300 make 900, which is 100 short
  // of the due.
  EXPECT_EQ(state().block(), ChargeBlock::needTender);
  // Asks for the rest on purpose, so it replaces a leg set by hand: 1000 less the card's 300 puts
  // cash back at 700.
  holder().tender().fillSplitRest(MethodId(QStringLiteral("cash")));
  EXPECT_EQ(state().splitAmounts, (checkout::SplitAmounts{{MethodId("card"), 300}, {MethodId("cash"), 700}}));
  // Leaving the split throws its amounts away, so they cannot turn up in a later charge or a new
  // split.
  holder().tender().toggleSplit();
  EXPECT_FALSE(state().splitMode);
  EXPECT_TRUE(state().splitAmounts.isEmpty());
}

TEST_F(Checkout, AWaiverTheCoreRefusesReachesTheBanner) {
  const KavroError refused = KavroError::forbidden(QStringLiteral("service charge"), QStringLiteral("waive"));
  std::optional<bool> waived;
  // Notes the waiver flag and then refuses, which shows both that the flag was sent and what the
  // holder does with the refusal.
  core->onSettleTicket = [&](const TicketId&, const QString&, const MethodId&, const std::optional<qint64>&,
                             const std::optional<qint64>&, const std::optional<MethodId>&, const OptText&, const OptText&,
                             const std::optional<double>&, const OptText&, const QList<CheckoutRedemption>&,
                             const QList<CheckoutSplit>&, bool waive, const std::optional<ApprovalView>&,
                             const OptText&) -> std::optional<OrderId> {
    waived = waive;
    throw refused;
  };
  // A priced bill is needed for a waiver: 1600 with 12.5% service, 200, makes the total of 1800.
  start(ChargeTarget(BillChargeTarget{ticket(TicketBillView({.subtotalMinor = 1600,
                                                             .serviceChargeMinor = 200,
                                                             .totalMinor = 1800,
                                                             .taxRate = 0.15,
                                                             .serviceChargeRate = 0.125,
                                                             .taxInclusive = true})),
                                      QStringLiteral("T4")}));
  holder().tender().selectMethod(MethodId(QStringLiteral("card")));
  holder().tender().setWaiveService(true);
  auto task = holder().charging().charge();
  clock.flush();
  EXPECT_EQ(waived, true);
  EXPECT_EQ(state().error, UiText::fromError(refused));
  EXPECT_FALSE(state().outcome);
  EXPECT_EQ(state().block(), ChargeBlock::none) << "the charge may be tried again";
}

TEST_F(Checkout, TheAutomaticLegFollowsAWaivedServiceCharge) {
  // Prices the bill again for the waiver: 1800 with the service charge of 200, and 1600 without
  // it.
  core->onBillWithRewards = [](const TicketId&, const QList<CheckoutRedemption>&, const OptText&,
                               const std::optional<double>&, bool waive) {
    return waive ? TicketBillView({.subtotalMinor = 1600,
                                   .totalMinor = 1600,
                                   .taxRate = 0.15,
                                   .serviceChargeRate = 0.125,
                                   .taxInclusive = true,
                                   .serviceWaived = true})
                 : TicketBillView({.subtotalMinor = 1600,
                                   .serviceChargeMinor = 200,
                                   .totalMinor = 1800,
                                   .taxRate = 0.15,
                                   .serviceChargeRate = 0.125,
                                   .taxInclusive = true});
  };
  start(ChargeTarget(BillChargeTarget{ticket(TicketBillView({.subtotalMinor = 1600,
                                                             .serviceChargeMinor = 200,
                                                             .totalMinor = 1800,
                                                             .taxRate = 0.15,
                                                             .serviceChargeRate = 0.125,
                                                             .taxInclusive = true})),
                                      QStringLiteral("T4")}));
  holder().tender().toggleSplit();
  // The card leg is set by hand, so cash becomes the automatic one and takes 1800 − 1000 = 800.
  holder().tender().setSplitAmount(MethodId(QStringLiteral("card")), 1000);
  EXPECT_EQ(state().splitAmounts, (checkout::SplitAmounts{{MethodId("card"), 1000}, {MethodId("cash"), 800}}));
  // The due drops to 1600. The card keeps its 1000 because the user set it, and cash is filled
  // again to 600; without the refill the legs would exceed the bill by 200.
  holder().tender().setWaiveService(true);
  EXPECT_EQ(state().summary.totalMinor, 1600);
  EXPECT_EQ(state().splitAmounts, (checkout::SplitAmounts{{MethodId("card"), 1000}, {MethodId("cash"), 600}}));
}

// Closing the tip must clear the amount and its method as well as the open mark; otherwise a tip
// that is no longer on screen would still be charged.
TEST_F(Checkout, ClosingTheTipRemovesIt) {
  start(ChargeTarget(kDefaultCartTarget));
  holder().tender().openTip();
  holder().tender().setTip(500);
  holder().tender().setTipMethod(MethodId(QStringLiteral("card")));
  holder().tender().closeTip();
  EXPECT_FALSE(state().tipOpen);
  EXPECT_EQ(state().tipMinor, 0);
  EXPECT_FALSE(state().tipMethodId);
}

// Checks the two guards apart: first a cart, where waiving is allowed but there is no bill, then a
// bill whose core denies the waiver.
TEST_F(Checkout, AWaiverIsOnlyForABillAndOnlyWhenAllowed) {
  start(ChargeTarget(kDefaultCartTarget));
  holder().tender().setWaiveService(true);
  EXPECT_FALSE(state().waiveService);
  // The bill does carry a service charge of 200, so the denied permission is the one thing left to
  // stop the waiver.
  TicketBillView priced({.subtotalMinor = 1600,
                         .serviceChargeMinor = 200,
                         .totalMinor = 1800,
                         .taxRate = 0.15,
                         .serviceChargeRate = 0.125,
                         .taxInclusive = true});
  // Changed before the start, so the load that prepares the bill already sees the denial.
  core->onCanWaiveServiceCharge = [] { return false; };
  start(ChargeTarget(BillChargeTarget{ticket(priced), QStringLiteral("T4")}));
  const CheckoutState before = state();
  holder().tender().setWaiveService(true);
  EXPECT_EQ(state(), before);
}

}  // namespace
}  // namespace kavro
