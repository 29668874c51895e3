// The charge's calls in their orders: what the sheet reads when it opens for each kind of target, the
// rewards step of pricing, and the bookkeeping after a sale, which outlives the sheet that charged.
#include <gtest/gtest.h>

#include <QWidget>

#include "app_core/core_access.h"
#include "app_core/app_state_support.h"
#include "feature_checkout/charge_flow.h"
#include "app_core/connectivity_state.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "toolkit/async.h"

namespace kavro {
namespace {

// The recording core offers this as its one payment method. It leaves isCash unset, so the tender
// test can put it beside a cash method.
const PaymentMethodView kCard({.id = MethodId(QStringLiteral("card")),
                               .name = QStringLiteral("Card"),
                               .icon = QStringLiteral("card"),
                               .color = QStringLiteral("#1565C0")});
// Hooks throw this to play a failed read. Its offline tag is what the load keeps as methodsError,
// and the bookkeeping asks for a connectivity probe after it.
const KavroError kOffline = KavroError::offline(QStringLiteral("could not reach the service"));

// Built afresh on each call from fixed values, so the hook's answer and the expected value compare
// equal without sharing an object.
CustomerView customer() {
  return CustomerView({.customerId = QStringLiteral("cu-1"), .name = QStringLiteral("Huda")});
}

// A core that writes down every call the charge makes, in order.
struct RecordingCore : test::FakeKavroBridge {
  // Names in the order the hooks ran. A test that does two loads on one core clears it in between.
  QStringList calls;
  // Logs the name and passes the value through. T is deduced from the argument and becomes the
  // hook's result type, so the empty answers below are spelled out as typed lists and optionals.
  template <class T>
  T hit(const char* call, T value) {
    calls << QString::fromLatin1(call);
    return value;
  }
  // The hooks capture this, so the object must stay where it was built: a copy's hooks would still
  // write to the first object's calls. The tests hold it in a shared_ptr or as a plain local.
  RecordingCore() {
    onAvailablePaymentMethods = [this] { return hit("methods", QList<PaymentMethodView>{kCard}); };
    onListDiscounts = [this] { return hit("discounts", QList<DiscountView>{}); };
    // The cart's discount comes from its own lookup and not from the preset list, which is empty
    // here. That is why disc-5 can still be read when listing the presets fails.
    onCartDiscountId = [this](const auto&) { return hit("discountId", std::optional<QString>("disc-5")); };
    onCartDiscount = [this](const auto&) {
      return hit("discount",
                 CartDiscountView({.kind = QStringLiteral("preset"), .presetId = QStringLiteral("disc-5")}));
    };
    onLoyaltySettings = [this] {
      return hit("loyalty", LoyaltyProgrammeView(true, QString(), QStringLiteral("Stamps"), QString()));
    };
    onOrgLogoLocalPath = [this] { return hit("logo", std::optional<QString>()); };
    onCartTotals = [this](const auto&) {
      return hit("totals",
                 CartTotals({.itemCount = 1, .subtotalMinor = 700, .taxMinor = 91, .totalMinor = 700}));
    };
    // Both reward lookups log the same word. The expected lists therefore fix when reward lines
    // are read, but do not tell a cart's lookup from a ticket's.
    onCartRewardLines = [this](const auto&) { return hit("rewardLines", QList<RewardLineInput>{}); };
    onTicketRewardLines = [this](const auto&) { return hit("rewardLines", QList<RewardLineInput>{}); };
    onCustomerById = [this](const auto&) { return hit("customer", std::optional<CustomerView>(customer())); };
    // Answers true so that a load with canWaiveService false shows the question was not asked,
    // rather than answered with no.
    onCanWaiveServiceCharge = [this] { return hit("waiver", true); };
  }
};

// Takes the finished task's result, for tests whose hooks answer at once. T may be void, as it is
// for the bookkeeping's settled, since returning a void expression is allowed.
template <class T>
T run(QCoro::Task<T>&& task) {
  return test::takeResult(task);
}

// The cart id is left empty and a customer id is given, which is why a customer lookup ends the
// list.
TEST(ChargeLoad, ACartReadsInItsOrder) {
  auto core = std::make_shared<RecordingCore>();
  QList<KavroError> reports;
  const CartChargeLoad load =
      run(loadCartCharge(core, std::nullopt, QStringLiteral("cu-1"), [&](const KavroError& e) { reports << e; }));
  // Compares the whole list, so a read that is repeated, added or dropped fails here just as a
  // changed order does.
  EXPECT_EQ(core->calls, (QStringList{"methods", "discounts", "discountId", "discount", "loyalty", "logo", "totals",
                                      "rewardLines", "customer"}));
  EXPECT_EQ(load.methods, QList<PaymentMethodView>{kCard});
  EXPECT_EQ(load.cartDiscountId, QStringLiteral("disc-5"));
  ASSERT_TRUE(load.totals);
  EXPECT_EQ(load.totals->totalMinor(), 700);
  EXPECT_EQ(load.customer, customer());
  EXPECT_TRUE(reports.isEmpty());
}

// Five of the reads throw and the load must still finish. Which failures reach the callback is
// part of the contract: three do, and two pass in silence.
TEST(ChargeLoad, QuietReadsFallBackAndAreReportedLookupsAreNot) {
  auto core = std::make_shared<RecordingCore>();
  // The replaced hooks spell out their return type because a body that only throws would otherwise
  // be deduced as returning void. They also stop logging, so this test checks results and not
  // calls.
  core->onListDiscounts = []() -> QList<DiscountView> { throw kOffline; };
  core->onCartTotals = [](const auto&) -> CartTotals { throw kOffline; };
  core->onCustomerById = [](const auto&) -> std::optional<CustomerView> { throw kOffline; };
  core->onCartRewardLines = [](const auto&) -> QList<RewardLineInput> { throw kOffline; };
  core->onAvailablePaymentMethods = []() -> QList<PaymentMethodView> { throw kOffline; };
  QList<KavroError> reports;
  const CartChargeLoad load = run(loadCartCharge(core, CartId(QStringLiteral("tb-1")), QStringLiteral("cu-1"),
                                                 [&](const KavroError& e) { reports << e; }));
  // The methods, the presets and the totals are reported; the customer and reward lookups are not.
  EXPECT_EQ(reports.size(), 3);
  EXPECT_TRUE(load.methods.isEmpty());
  // An empty list could also mean a core with no methods. The error kept beside it tells a failed
  // read apart from that.
  ASSERT_TRUE(load.methodsError);
  EXPECT_EQ(load.methodsError->tag(), KavroError::Tag::offline);
  EXPECT_TRUE(load.discounts.isEmpty());
  // Failed totals stay absent instead of becoming zeros, which could be taken for a free cart.
  EXPECT_EQ(load.totals, std::nullopt);
  EXPECT_EQ(load.customer, std::nullopt);
  EXPECT_TRUE(load.rewardLines.isEmpty());
  EXPECT_EQ(load.cartDiscountId, QStringLiteral("disc-5"));  // the rest still read
}

// One loader serves both targets, and the request decides what is read. The bill's request fills
// in a customer, a ticket and both flags, and leads to seven reads; a default request leads to
// three. No hook throws here, so a null reporter is enough.
TEST(ChargeLoad, ABillAndAnOnlineOrder) {
  auto core = std::make_shared<RecordingCore>();
  const FixedChargeLoad bill = run(loadFixedCharge(
      core, FixedChargeRequest{QStringLiteral("cu-1"), true, TicketId(QStringLiteral("tk-1")), true}, nullptr));
  // Unlike a cart, a bill looks up its customer first and reads neither the cart's discount nor
  // its totals.
  EXPECT_EQ(core->calls,
            (QStringList{"customer", "methods", "discounts", "loyalty", "rewardLines", "waiver", "logo"}));
  EXPECT_TRUE(bill.canWaiveService);

  // Without this the second list would begin with the bill's seven names.
  core->calls.clear();
  const FixedChargeLoad online = run(loadFixedCharge(core, FixedChargeRequest{}, nullptr));
  EXPECT_EQ(core->calls, (QStringList{"methods", "loyalty", "logo"}));
  // The core would have answered true, so false here is the value the load holds when the waiver
  // is not looked up.
  EXPECT_FALSE(online.canWaiveService);
  EXPECT_EQ(online.customer, std::nullopt);
}

// --- rewards ------------------------------------------------------------------------------------------

LoyaltyScanView scan() {
  // A scan with a member in it is enough to start the rewards step.
  return LoyaltyScanView({.member = LoyaltyMemberView({.id = QStringLiteral("mem-1"),
                                                       .name = QStringLiteral("Huda"),
                                                       .unitKind = QStringLiteral("points"),
                                                       .balance = 12,
                                                       .goal = 10})});
}

// Pricing runs as a chain: the board's picks become redemptions, and the redemptions go into the
// totals. The test starts with states that need no call, then adds one hook per link and records
// what each link was given.
TEST(RewardPricing, OnlyWhatTheStateCallsFor) {
  RecordingCore core;  // no reward hooks: a call the state does not need fails the test
  EXPECT_EQ(priceRewards(core, RewardPricing{}).board, std::nullopt);
  // A bill with a ticket but no scan and no waiver has nothing to change, so its loaded figures
  // stand. The same object is used again below with the waiver on.
  RewardPricing bill;
  bill.bill = true;
  bill.ticketId = TicketId(QStringLiteral("tk-1"));
  EXPECT_EQ(priceRewards(core, bill).bill, std::nullopt);

  const QList<RewardPick> picks{RewardPick(0, 1)};
  const QList<CheckoutRedemption> redeemed{CheckoutRedemption(0, QStringLiteral("rw-1"), 1)};
  // The board answers with one pick although the cart state carries none, so a pick that arrives
  // at the next hook can have come from here alone.
  core.onRewardBoard = [&](const auto&, const auto&, const auto&) {
    return RewardBoardView({.picks = picks, .balanceLeft = 2});
  };
  QList<RewardPick> pickedWith;
  core.onRewardRedemptions = [&](const auto&, const QList<RewardPick>& p) {
    pickedWith = p;
    return redeemed;
  };
  QList<CheckoutRedemption> pricedWith;
  // The total is left unset and reads as 0 below, in line with 700 of subtotal less 700 of
  // discount.
  core.onCartTotalsWithRewards = [&](const auto&, const QList<CheckoutRedemption>& r) {
    pricedWith = r;
    return CartTotals({.itemCount = 1, .subtotalMinor = 700, .discountMinor = 700});
  };
  RewardPricing cart;
  cart.scan = scan();
  const RewardPrices priced = priceRewards(core, cart);
  EXPECT_EQ(pickedWith, picks);  // the board's picks, not the sheet's
  EXPECT_EQ(pricedWith, redeemed);
  ASSERT_TRUE(priced.cartTotals);
  EXPECT_EQ(priced.cartTotals->totalMinor(), 0);

  // A failed rewards pricing leaves the figures as loaded.
  core.onCartTotalsWithRewards = [](const auto&, const auto&) -> CartTotals { throw kOffline; };
  // The exception does not leave priceRewards: the caller gets no cart totals and can keep the
  // ones it has.
  EXPECT_EQ(priceRewards(core, cart).cartTotals, std::nullopt);

  // A bill is priced again when only its service charge is waived.
  std::optional<bool> waived;
  // The waiver flag is stored in an optional so that a hook that did not run (empty) differs from
  // one that was passed false. The kind must be empty because this bill has no discount.
  core.onBillWithRewards = [&](const auto&, const auto&, const auto& kind, const auto&, bool waive) {
    waived = waive;
    EXPECT_EQ(kind, std::nullopt);
    // The figures follow tax held inside the price: 1000 × 0.15 / 1.15 is 130.4, given as 130, and
    // the total stays 1000. The service rate is present but adds nothing, as the charge is waived.
    return std::optional<TicketBillView>(TicketBillView({.subtotalMinor = 1000,
                                                         .taxMinor = 130,
                                                         .totalMinor = 1000,
                                                         .taxRate = 0.15,
                                                         .serviceChargeRate = 0.1,
                                                         .taxInclusive = true,
                                                         .serviceWaived = true}));
  };
  // The one change from the bill that was left unpriced above, so the waiver alone brings on the
  // new pricing.
  bill.waiveService = true;
  EXPECT_TRUE(priceRewards(core, bill).bill);
  EXPECT_EQ(waived, true);
}

// Checks what is sent to the core. The figures that come back are the hook's own, though they
// agree: 1600 due plus a 200 tip is 1800, and 1600 less the 1000 card leg leaves 600.
TEST(TenderPricing, SendsTheLegsAboveZeroAndTheTipsKind) {
  test::FakeKavroBridge core;
  QList<CheckoutSplit> legs;
  std::optional<bool> tipCash;
  // Expectations inside a hook say nothing if it is not called, so the legs and the tip's flag are
  // also carried out and checked after the call.
  core.onTenderSummary = [&](qint64 due, qint64 tip, bool tipIsCash, qint64 tendered, const QList<CheckoutSplit>& l,
                             bool hasBill, bool extras) {
    EXPECT_EQ(due, 1600);
    EXPECT_EQ(tip, 200);
    EXPECT_EQ(tendered, 0);
    EXPECT_FALSE(hasBill);
    EXPECT_TRUE(extras);
    legs = l;
    tipCash = tipIsCash;
    return TenderSummaryView({.chargeMinor = 1800,
                              .cashDueMinor = 1600,
                              .splitRestMinor = 600,
                              .labelKey = QStringLiteral("order.total")});
  };
  const PaymentMethodView cash({.id = MethodId(QStringLiteral("cash")),
                                .name = QStringLiteral("Cash"),
                                .isCash = true,
                                .icon = QStringLiteral("cash"),
                                .color = QStringLiteral("#2E7D32")});
  // withAmount returns the changed amounts and the result has to be kept. The second call puts in
  // a leg of 0 on purpose: card 1000 must reach the core and cash 0 must not.
  checkout::SplitAmounts amounts = checkout::withAmount({}, MethodId(QStringLiteral("card")), 1000);
  amounts = checkout::withAmount(amounts, MethodId(QStringLiteral("cash")), 0);
  const checkout::Tender tender{{cash, kCard}, std::nullopt, 0, true, amounts, 200, MethodId(QStringLiteral("cash"))};
  EXPECT_EQ(priceTender(core, 1600, tender, false, true).splitRestMinor(), 600);
  EXPECT_EQ(legs, QList<CheckoutSplit>{CheckoutSplit(MethodId(QStringLiteral("card")), 1000)});
  // The tender names the tip's method by id, while the core is told just whether it is cash.
  EXPECT_EQ(tipCash, true);
}

// --- after a sale -------------------------------------------------------------------------------------

// A core whose completion of a held order waits until the test lets it go.
struct HeldCompletion : test::FakeKavroBridge {
  QStringList completed;
  // Empty until a completion is asked for, so the test can tell that the request has reached the
  // core.
  std::optional<Completer<>> gate;
  HeldCompletion() {
    onAppRoute = [] { return AppRoute::order; };
    onCurrentSession = [] { return std::nullopt; };
    onTillLock = [] { return TillLockView({.canOpen = true}); };
    onOwnOpenTill = [] { return std::nullopt; };
    // Runs from the base class's completeDraft, which comes after the gate, so an id in completed
    // means the wait is over. The bookkeeping passes no auxiliary text.
    onCompleteDraft = [this](const QString& id, const std::optional<QString>& aux) {
      EXPECT_EQ(aux, std::nullopt);
      completed << id;
    };
  }
  // A plain function and not a coroutine: it opens a new gate and hands its future to the
  // coroutine that waits. The gate is replaced on every call, so this core suits one held
  // completion at a time.
  QCoro::Task<void> completeDraft(const QString& draftId, const std::optional<QString>& auxText) override {
    gate.emplace();
    return afterGate(gate->future(), draftId, auxText);
  }
  // The id and text are taken by value because a coroutine's reference parameters could dangle
  // once the caller's strings are gone, and this one sleeps across that moment.
  QCoro::Task<void> afterGate(Future<void> wait, QString draftId, std::optional<QString> auxText) {
    co_await wait;
    // The class name in the call picks the base version. An unqualified call would come back to
    // the override and wait on a new gate.
    co_await FakeKavroBridge::completeDraft(draftId, auxText);
  }
};

// The completion is held open while the sheet is destroyed, then let go. The notifier belongs to
// the container and not to the sheet, which is what lets the work go on.
TEST(SaleBookkeeping, RunsToItsEndAfterTheSheetThatChargedIsGone) {
  auto core = std::make_shared<HeldCompletion>();
  ProviderContainer container{{bridgeProvider.overrideWithValue(core)}};
  container.read(shellProvider);
  {
    // The sheet hands the finished sale over and closes before the core has answered.
    QWidget sheet;
    // Launched and not awaited, so the block ends and destroys the sheet while the completion is
    // still waiting.
    launch(container.notifier(saleBookkeepingProvider).settled(QStringLiteral("dr-7")), "sale bookkeeping");
  }
  // The drawer's tick waits for the core's answer; it must not move while the order is still being
  // completed.
  EXPECT_EQ(container.read(drawerTickProvider), 0);
  // Shows that the completion was asked for, and guards the next line, which would otherwise reach
  // into an empty optional.
  ASSERT_TRUE(core->gate);
  core->gate->complete();
  // Delivers whatever completing the gate has posted, so the bookkeeping can reach its end before
  // the checks.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(core->completed, QStringList{"dr-7"});
  EXPECT_EQ(container.read(drawerTickProvider), 1);
  EXPECT_EQ(container.read(saleBookkeepingProvider), 1);
}

// The two other ways through settled: no order to complete, and a completion that fails. The
// drawer's tick must move in both, from 0 to 1 and then to 2.
TEST(SaleBookkeeping, WithoutAHeldOrderOrWhenItsCompletionFails) {
  auto core = std::make_shared<test::FakeKavroBridge>();
  core->onAppRoute = [] { return AppRoute::order; };
  core->onCurrentSession = [] { return std::nullopt; };
  core->onTillLock = [] { return TillLockView({.canOpen = true}); };
  core->onOwnOpenTill = [] { return std::nullopt; };
  ProviderContainer container{{bridgeProvider.overrideWithValue(core)}};
  int probes = 0;
  // The provider holds a callable, so the test can put in a counter in place of a real probe.
  container.notifier(connectivityRefreshProvider).set(std::function<void()>([&] { ++probes; }));
  run(container.notifier(saleBookkeepingProvider).settled(std::nullopt));  // no hook: never called
  EXPECT_EQ(container.read(drawerTickProvider), 1);

  core->onCompleteDraft = [](const auto&, const auto&) { throw kOffline; };
  // run returns normally: the failed completion is handled inside settled and does not reach
  // whoever reported the sale.
  run(container.notifier(saleBookkeepingProvider).settled(QStringLiteral("dr-1")));
  EXPECT_EQ(probes, 1);  // the offline failure asked for a probe
  EXPECT_EQ(container.read(drawerTickProvider), 2);  // and the till's figures were read again
}

// After a sale the shell shows what the core says now, read once: the drawer's tick rereads it, and
// no refresh reads it again just before.
TEST(SaleBookkeeping, TheShellReadsTheCoreOnceAfterASale) {
  // The hooks capture route and lockReads by reference, so the core's answer can change under a
  // shell that has already been read. The till lock's reads are counted as the measure of how
  // often the shell reads the core.
  auto core = std::make_shared<test::FakeKavroBridge>();
  AppRoute route = AppRoute::order;
  int lockReads = 0;
  core->onAppRoute = [&route] { return route; };
  core->onCurrentSession = [] { return std::nullopt; };
  core->onTillLock = [&lockReads] {
    ++lockReads;
    return TillLockView({.canOpen = true});
  };
  core->onOwnOpenTill = [] { return std::nullopt; };
  ProviderContainer container{{bridgeProvider.overrideWithValue(core)}};
  // Builds the shell with the old route. Without this first read the later one would be a first
  // load and would prove nothing about rereading.
  ASSERT_EQ(container.read(shellProvider).route, AppRoute::order);
  // Drops the reads made while the shell was built, so the count covers the sale alone.
  lockReads = 0;
  route = AppRoute::openTill;
  run(container.notifier(saleBookkeepingProvider).settled(std::nullopt));
  // Read before the count is checked, so a reread that waits for someone to ask is counted too.
  EXPECT_EQ(container.read(shellProvider).route, AppRoute::openTill);
  // Zero would mean the shell kept its old state, and two that something besides the tick
  // refreshed it.
  EXPECT_EQ(lockReads, 1);
  EXPECT_EQ(container.read(drawerTickProvider), 1);
}

}  // namespace
}  // namespace kavro
