// The checkout state: its getters over a table of states (what blocks a charge, which method is in
// force, the split legs, the tip's method, what the sheet may offer), the copy that tells a field left
// out from one cleared, and the outcome's copy with a print in flight.
#include <gtest/gtest.h>

#include <functional>

#include "feature_checkout/checkout_state.h"
#include "feature_checkout/payment_methods.h"

namespace kavro {
namespace {

using OptText = std::optional<QString>;

using test::kCard;
using test::kCash;

// An open bill on table tb-4. The rows that charge it keep the 7.00 tender from ready(), so the
// due they are judged by is 700 and not the 1800 here; the outcome test uses 1800 as the amount of
// its sale.
TicketView ticket() {
  return TicketView({.id = TicketId(QStringLiteral("tk-1")),
                     .ref = QStringLiteral("B-0001"),
                     .tableId = TableId(QStringLiteral("tb-4")),
                     .status = QStringLiteral("open"),
                     .covers = 2,
                     .totalMinor = 1800,
                     .openedAt = QStringLiteral("2026-12-14T12:00:00Z")});
}

// A delivery order whose figures add up, 2000 for the goods and 500 for delivery making 2500. The
// online rows still carry the tender of ready(), so they differ from the cart rows only in the
// kind of target.
DeliveryOrderView order() {
  return DeliveryOrderView({.id = QStringLiteral("dl-1"),
                            .ref = QStringLiteral("W-12"),
                            .fulfilment = QStringLiteral("delivery"),
                            .status = QStringLiteral("accepted"),
                            .customerName = QStringLiteral("Huda"),
                            .customerPhone = QStringLiteral("0500000000"),
                            .subtotalMinor = 2000,
                            .deliveryFeeMinor = 500,
                            .totalMinor = 2500,
                            .placedAt = QStringLiteral("2026-12-14T12:00:00Z"),
                            .prepMinutes = 20,
                            .contactVisible = true});
}

// Charge and cash due are the same amount, so a row states one due. The split rest is what the
// legs leave uncovered and goes negative when they overshoot: 700 due against legs of 500 and 300
// gives -100.
TenderSummaryView tender(qint64 dueMinor, qint64 splitRestMinor = 0) {
  return TenderSummaryView({.chargeMinor = dueMinor,
                            .cashDueMinor = dueMinor,
                            .splitRestMinor = splitRestMinor,
                            .labelKey = QStringLiteral("order.total"),
                            .showsChange = true});
}

// A loaded cart on an open till, 7.00 due, with cash and card offered and nothing chosen.
CheckoutState ready() {
  CheckoutState s;
  // The default cart is the target most rows keep; it takes a tender and allows a split, which is
  // why those two expectations default to true.
  s.target = ChargeTarget(kDefaultCartTarget);
  s.tillId = QStringLiteral("till-1");
  s.loaded = true;
  s.paymentMethods = {kCash, kCard};
  // The tender is a plain field that nothing here recomputes, so a row that edits the split
  // amounts must also set the rest it wants the getters to see.
  s.tender = tender(700);
  return s;
}

using Edit = std::function<void(CheckoutState&)>;

// One row: an edit applied to a fresh ready() state, then what each getter must return. The rows
// fill the members by position, so a new member has to go at the end with a default, or every row
// shifts.
struct GetterCase {
  const char* name;
  Edit edit;
  ChargeBlock block;
  // Empty when no method is in force, be it because several are offered and none is selected, the
  // selected one is no longer offered, or none is offered at all.
  std::optional<MethodId> method;
  // Only split amounts above zero count as legs, in the order they were entered; a 0 or a -5 drops
  // out.
  QList<CheckoutSplit> legs;
  std::optional<MethodId> primary;
  // A tip method that was chosen stands as it is, even when it is not offered. With none chosen it
  // follows the sale's method, or in split mode the primary leg, and is empty if there is no leg.
  std::optional<MethodId> tipMethod;
  bool isCash;
  // This does not always follow from tipMethod: when that is empty or not an offered method, the
  // rows expect the answer for the sale's own method instead.
  bool tipIsCash;
  // Concerns paying the exact due in cash, so it stays true while the tender is short. It is false
  // for a card, for an online order, in split mode and before loading has finished.
  bool canChargeExact;
  // False with fewer than two offered methods and for a target that takes no tender. A row that
  // sets takesTender to false has to spell this one out too, since it comes first.
  bool canSplit = true;
  bool takesTender = true;
};

class CheckoutGetters : public ::testing::TestWithParam<GetterCase> {};

// Every row checks every getter, so a rule changed for one getter shows up wherever it moves
// another.
TEST_P(CheckoutGetters, FollowTheRulesInTheirOrder) {
  const GetterCase& c = GetParam();
  CheckoutState s = ready();
  c.edit(s);
  EXPECT_EQ(chargeBlockText(s.block()), chargeBlockText(c.block));
  // Charging is allowed exactly when nothing blocks it; canCharge has no condition of its own.
  EXPECT_EQ(s.canCharge(), c.block == ChargeBlock::none);
  EXPECT_EQ(s.effectiveMethodId(), c.method);
  // The method and its id must agree: the ternary turns a missing method into an empty id, so both
  // getters are held to the same expectation.
  EXPECT_EQ(s.effectiveMethod() ? std::optional(s.effectiveMethod()->id()) : std::nullopt, c.method);
  EXPECT_EQ(s.splitLegs(), c.legs);
  EXPECT_EQ(s.splitPrimary(), c.primary);
  EXPECT_EQ(s.effectiveTipMethodId(), c.tipMethod);
  EXPECT_EQ(s.isCash(), c.isCash);
  EXPECT_EQ(s.tipIsCash(), c.tipIsCash);
  EXPECT_EQ(s.canChargeExact(), c.canChargeExact);
  EXPECT_EQ(s.canSplit(), c.canSplit);
  EXPECT_EQ(s.takesTender(), c.takesTender);
}

// These ids must equal those of kCash and kCard, because the rows offer the methods and expect
// these ids back.
const MethodId kCashId{QStringLiteral("cash")};
const MethodId kCardId{QStringLiteral("card")};

// Serves both as a whole edit, passed by name, and as the first step of longer edits.
void selectCash(CheckoutState& s) { s.selectedMethodId = kCashId; }

// An outcome with nothing but its target, enough for the rows and full(), where only its presence
// matters.
ChargeOutcome outcome() {
  return ChargeOutcome{ChargeTarget(kDefaultCartTarget)};
}

// Several rows set two obstacles at once to fix which is reported. A charge under way comes before
// loading, loading before a missing till, a missing till before missing methods, and the missing
// tender or method comes last. Reordering the checks in block() breaks these rows.
INSTANTIATE_TEST_SUITE_P(
    States, CheckoutGetters,
    ::testing::Values(
        GetterCase{"TwoMethodsNoneSelected", [](CheckoutState&) {}, ChargeBlock::needTender, std::nullopt, {},
                   std::nullopt, std::nullopt, false, false, false},
        GetterCase{"OneMethodIsEffectiveWithoutASelection",
                   [](CheckoutState& s) { s.paymentMethods = {kCard}; }, ChargeBlock::none, kCardId, {},
                   std::nullopt, kCardId, false, false, false, false},
        GetterCase{"SelectionNoLongerOffered",
                   [](CheckoutState& s) { s.selectedMethodId = MethodId(QStringLiteral("voucher")); },
                   ChargeBlock::needTender, std::nullopt, {}, std::nullopt, std::nullopt, false, false, false},
        GetterCase{"CashShortOfTheDue", selectCash, ChargeBlock::needTender, kCashId, {}, std::nullopt, kCashId,
                   true, true, true},
        GetterCase{"CashTenderedInFull",
                   [](CheckoutState& s) {
                     selectCash(s);
                     // Exactly the due is enough: 700 against 700 lifts the block that the row
                     // before, with no tender entered, still has.
                     s.tenderedMinor = 700;
                   },
                   ChargeBlock::none, kCashId, {}, std::nullopt, kCashId, true, true, true},
        GetterCase{"CashWithNothingDue",
                   [](CheckoutState& s) {
                     selectCash(s);
                     // With a due of 0 an untouched tender already covers it, so cash can be
                     // charged without typing an amount.
                     s.tender = tender(0);
                   },
                   ChargeBlock::none, kCashId, {}, std::nullopt, kCashId, true, true, true},
        GetterCase{"CashWithANegativeDueWhateverWasTendered",
                   [](CheckoutState& s) {
                     selectCash(s);
                     // A negative due blocks the charge by itself. The 5000 below is far more than
                     // -1, so comparing tender with due alone would wrongly let this through.
                     s.tender = tender(-1);
                     s.tenderedMinor = 5000;
                   },
                   ChargeBlock::needTender, kCashId, {}, std::nullopt, kCashId, true, true, true},
        GetterCase{"CardNeedsNoTender", [](CheckoutState& s) { s.selectedMethodId = kCardId; }, ChargeBlock::none,
                   kCardId, {}, std::nullopt, kCardId, false, false, false},
        GetterCase{"OnlineOrderWithCashAndNothingTendered",
                   [](CheckoutState& s) {
                     // An online order takes no tender, so cash with nothing entered is not short,
                     // while exact cash and splitting are both off. The next row shows that a
                     // method must still be chosen.
                     s.target = ChargeTarget(OnlineChargeTarget{order()});
                     selectCash(s);
                   },
                   ChargeBlock::none, kCashId, {}, std::nullopt, kCashId, true, true, false, false, false},
        GetterCase{"OnlineOrderStillNeedsAMethod",
                   [](CheckoutState& s) { s.target = ChargeTarget(OnlineChargeTarget{order()}); },
                   ChargeBlock::needTender, std::nullopt, {}, std::nullopt, std::nullopt, false, false, false,
                   false, false},
        GetterCase{"BillTakesTenderLikeACart",
                   [](CheckoutState& s) {
                     // A bill behaves as a cart does: cash with nothing tendered is short of the
                     // 700 due and blocks the charge.
                     s.target = ChargeTarget(BillChargeTarget{ticket(), QStringLiteral("T4")});
                     selectCash(s);
                   },
                   ChargeBlock::needTender, kCashId, {}, std::nullopt, kCashId, true, true, true},
        GetterCase{"NoTargetTakesTender",
                   [](CheckoutState& s) {
                     // A missing target does not block by itself and counts as one that takes a
                     // tender, so a loaded state with a card selected can be charged.
                     s.target.reset();
                     s.selectedMethodId = kCardId;
                   },
                   ChargeBlock::none, kCardId, {}, std::nullopt, kCardId, false, false, false},
        GetterCase{"SplitWithEveryLegAtZero",
                   [](CheckoutState& s) {
                     selectCash(s);
                     s.splitMode = true;
                     // A leg of 0 is no leg, so the split is empty and there is no primary for the
                     // tip to follow. The selected cash stays in force for the sale and still
                     // makes the tip count as cash.
                     s.splitAmounts = {{kCardId, 0}};
                     // The rest is set to 0 on purpose: a rest of nothing must not pass for a
                     // covered split when no leg carries an amount.
                     s.tender = tender(700, 0);
                   },
                   ChargeBlock::needTender, kCashId, {}, std::nullopt, std::nullopt, true, true, false},
        GetterCase{"SplitWithLegsOverTheTotal",
                   [](CheckoutState& s) {
                     s.splitMode = true;
                     s.splitAmounts = {{kCardId, 500}, {kCashId, 300}};
                     // 500 and 300 make 800 against 700, leaving -100. An overshoot blocks just as
                     // a shortfall would, though both legs are still listed and the card, with the
                     // larger amount, is the primary.
                     s.tender = tender(700, -100);
                   },
                   ChargeBlock::needTender, std::nullopt,
                   {CheckoutSplit(kCardId, 500), CheckoutSplit(kCashId, 300)}, kCardId, kCardId, false, false,
                   false},
        GetterCase{"SplitCoveredFirstLegWinsATie",
                   [](CheckoutState& s) {
                     s.splitMode = true;
                     // Two legs of 500 cover the 1000 exactly. The tie goes to the card, which was
                     // entered first, and the negative amount neither becomes a leg nor upsets the
                     // cover. No single method is selected, and a covered split does not need one.
                     s.splitAmounts = {{kCardId, 500}, {kCashId, 500}, {MethodId(QStringLiteral("gone")), -5}};
                     s.tender = tender(1000, 0);
                   },
                   ChargeBlock::none, std::nullopt, {CheckoutSplit(kCardId, 500), CheckoutSplit(kCashId, 500)},
                   kCardId, kCardId, false, false, false},
        GetterCase{"TipMethodChosenAndCash",
                   [](CheckoutState& s) {
                     s.selectedMethodId = kCardId;
                     // The tip may go by another method than the sale: card for the sale, cash for
                     // the tip, so tipIsCash is true while isCash is false.
                     s.tipMethodId = kCashId;
                   },
                   ChargeBlock::none, kCardId, {}, std::nullopt, kCashId, false, true, false},
        GetterCase{"TipMethodNotOfferedFollowsTheSale",
                   [](CheckoutState& s) {
                     selectCash(s);
                     s.tenderedMinor = 700;
                     // The id is returned as chosen, but voucher is not among the offered methods,
                     // so whether the tip is cash is taken from the sale, which is cash here.
                     s.tipMethodId = MethodId(QStringLiteral("voucher"));
                   },
                   ChargeBlock::none, kCashId, {}, std::nullopt, MethodId(QStringLiteral("voucher")), true, true, true},
        GetterCase{"OutcomeWithoutAChargeInFlight",
                   [](CheckoutState& s) {
                     s.selectedMethodId = kCardId;
                     // An outcome alone keeps the state in charging, without isPlacingOrder, so a
                     // finished sale cannot be charged a second time from the same state.
                     s.outcome = outcome();
                   },
                   ChargeBlock::charging, kCardId, {}, std::nullopt, kCardId, false, false, false},
        GetterCase{"ChargeInFlightBeforeLoading",
                   [](CheckoutState& s) {
                     s.isPlacingOrder = true;
                     // Both a charge under way and an unloaded state; charging is the one
                     // reported.
                     s.loaded = false;
                   },
                   ChargeBlock::charging, std::nullopt, {}, std::nullopt, std::nullopt, false, false, false},
        GetterCase{"NotLoaded",
                   [](CheckoutState& s) {
                     selectCash(s);
                     s.loaded = false;
                     // The till is missing as well, yet loading is reported, since a till not read
                     // yet is no sign that there is none. The selected cash stays in force
                     // meanwhile.
                     s.tillId.reset();
                   },
                   ChargeBlock::loading, kCashId, {}, std::nullopt, kCashId, true, true, false},
        GetterCase{"NoTill",
                   [](CheckoutState& s) {
                     selectCash(s);
                     s.tillId.reset();
                     // Clearing the methods too proves that the missing till is reported first. It
                     // also leaves the selected cash without an offer to match, so no method is in
                     // force.
                     s.paymentMethods.clear();
                   },
                   ChargeBlock::noTill, std::nullopt, {}, std::nullopt, std::nullopt, false, false, false, false},
        GetterCase{"NoMethods", [](CheckoutState& s) { s.paymentMethods.clear(); }, ChargeBlock::noMethods,
                   std::nullopt, {}, std::nullopt, std::nullopt, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The text carries the type's name as a prefix, and the getter rows compare blocks through it.
TEST(ChargeBlockText, NamesTheValue) {
  EXPECT_EQ(chargeBlockText(ChargeBlock::needTender), QStringLiteral("ChargeBlock.needTender"));
  EXPECT_EQ(chargeBlockText(ChargeBlock::noTill), QStringLiteral("ChargeBlock.noTill"));
  EXPECT_EQ(chargeBlockText(ChargeBlock::none), QStringLiteral("ChargeBlock.none"));
}

// A fresh state has neither target nor till, yet it reports loading rather than noTill, because
// loading is checked first.
TEST(CheckoutInitialState, HoldsThePartsInitialValues) {
  const CheckoutState s;
  EXPECT_FALSE(s.target);
  EXPECT_FALSE(s.tillId);
  EXPECT_EQ(s.summary, kZeroSummary);
  EXPECT_TRUE(s.taxInclusive);
  EXPECT_EQ(s.printState, PrintState::idle);
  EXPECT_EQ(s.tender, TenderSummaryView({.labelKey = QStringLiteral("order.total"), .showsChange = true}));
  EXPECT_EQ(s.block(), ChargeBlock::loading);
}

// ---- copyWith ------------------------------------------------------------------------------------

// A state with every clearable field set.
CheckoutState full() {
  CheckoutState s = ready();
  s.target = ChargeTarget(BillChargeTarget{ticket(), QStringLiteral("T4")});
  // Set away from its default so that a copy which forgot the flag would no longer equal the
  // original.
  s.dineIn = true;
  s.cartDiscountId = QStringLiteral("disc-5");
  s.cartDiscount = CartDiscountView({.kind = QStringLiteral("preset"), .presetId = QStringLiteral("disc-5")});
  s.billDiscount = DiscountView({.id = QStringLiteral("disc-5"),
                                 .name = QStringLiteral("Staff"),
                                 .kind = QStringLiteral("percent"),
                                 .value = 0.1,
                                 .active = true});
  s.billDiscountApproval =
      ApprovalView({.auxText = QStringLiteral("ap-1"), .auxName = QStringLiteral("Omar")});
  s.orgLogoPath = QStringLiteral("/data/logo.png");
  // The figures agree with each other: tax contained in 700 at 0.15 is 700 * 15 / 115, about 91,
  // and 1000 tendered less 700 leaves 300 change.
  s.receipt = ReceiptView({.orderId = OrderId(QStringLiteral("ord-7")),
                           .number = 7,
                           .displayRef = QStringLiteral("7"),
                           .methodLabel = QStringLiteral("Cash"),
                           .subtotalMinor = 700,
                           .taxMinor = 91,
                           .taxInclusive = true,
                           .taxRate = 0.15,
                           .totalMinor = 700,
                           .cashTenderedMinor = 1000,
                           .changeMinor = 300,
                           .paidCash = true,
                           .createdAt = QStringLiteral("2026-12-14T13:05:00Z")});
  s.outcome = outcome();
  s.loyaltyScan = LoyaltyScanView({.member = LoyaltyMemberView({.id = QStringLiteral("mem-1"),
                                                                .name = QStringLiteral("Huda"),
                                                                .unitKind = QStringLiteral("stamps"),
                                                                .balance = 3,
                                                                .goal = 10})});
  s.rewardBoard = RewardBoardView({.balanceLeft = 3});
  s.error = UiText::fromKey(QStringLiteral("err.generic"));
  // Sale and tip use different methods, so a copy that mixed up the two fields would fail the
  // comparison.
  s.selectedMethodId = kCashId;
  s.tipMethodId = kCardId;
  s.baseSummary = CheckoutSummary{700, 0, 91, 0, 0, 700};
  s.loyaltyProgramme = LoyaltyProgrammeView(true, QString(), QStringLiteral("Stamps"), QString());
  s.customer = CustomerView({.customerId = QStringLiteral("cu-1"), .name = QStringLiteral("Huda")});
  s.loyaltyError = UiText::fromKey(QStringLiteral("loyalty.not_found"));
  // Differs from the base summary, 600 after 100 off against 700, so a copy taking one for the
  // other is noticed.
  s.summary = CheckoutSummary{600, 100, 78, 0, 0, 600};
  return s;
}

// What the clearing test needs for one field: an edit that gives it as none, a check that it holds
// a value, and a way to put the old value back.
struct ClearCase {
  const char* name;
  std::function<CheckoutEdit()> clear;
  std::function<bool(const CheckoutState&)> isSet;
  std::function<void(CheckoutState&, const CheckoutState&)> restore;
};

class CheckoutCopyClears : public ::testing::TestWithParam<ClearCase> {};

// Clears one field and compares whole states, so it catches both a field that stays and a
// neighbour lost along with it.
TEST_P(CheckoutCopyClears, LeftOutKeepsGivenNoneClears) {
  const CheckoutState before = full();
  // Without a value in full() the field would look cleared from the start and the row would prove
  // nothing.
  ASSERT_TRUE(GetParam().isSet(before));
  EXPECT_EQ(before.copyWith({}), before);
  const CheckoutState after = before.copyWith(GetParam().clear());
  EXPECT_FALSE(GetParam().isSet(after));
  // Nothing else moved; the target and the dine-in flag carried over.
  CheckoutState restored = after;
  // With the one cleared field put back, any remaining difference is something copyWith should
  // have carried over.
  GetParam().restore(restored, before);
  EXPECT_EQ(restored, before);
}

// Builds a row from a field's name, which must be the same in CheckoutEdit and CheckoutState and
// also becomes the test's name. The edit's field has to tell given-as-none from left out; a plain
// nested std::optional could not, as std::nullopt empties its outer level.
#define CLEARS(field)                                                                                   \
  ClearCase {                                                                                           \
    #field, [] { return CheckoutEdit{.field = std::nullopt}; },                                         \
        [](const CheckoutState& s) { return s.field.has_value(); },                                     \
        [](CheckoutState& s, const CheckoutState& from) { s.field = from.field; }                       \
  }

// A new clearable field needs a value in full() and an entry here; nothing else in this suite
// would notice it missing.
INSTANTIATE_TEST_SUITE_P(
    Fields, CheckoutCopyClears,
    ::testing::Values(CLEARS(cartDiscountId), CLEARS(cartDiscount), CLEARS(billDiscount),
                      CLEARS(billDiscountApproval), CLEARS(orgLogoPath), CLEARS(tillId), CLEARS(receipt),
                      CLEARS(outcome), CLEARS(error), CLEARS(selectedMethodId), CLEARS(tipMethodId),
                      CLEARS(baseSummary), CLEARS(loyaltyScan), CLEARS(rewardBoard), CLEARS(customer),
                      CLEARS(loyaltyError)),
    [](const auto& info) { return std::string(info.param.name); });

#undef CLEARS

TEST(CheckoutCopy, SetsWhatIsGivenAndKeepsTheRest) {
  const CheckoutState s = full();
  // One edit sets four fields and clears a fifth. Designated initialisers must follow the order in
  // which CheckoutEdit declares its members.
  const CheckoutState edited = s.copyWith({.error = UiText::fromKey(QStringLiteral("checkout.no_till")),
                                           .tenderedMinor = 1000,
                                           .splitMode = true,
                                           .splitAmounts = checkout::SplitAmounts{{kCardId, 300}},
                                           .customer = std::nullopt});
  EXPECT_EQ(edited.error, UiText::fromKey(QStringLiteral("checkout.no_till")));
  EXPECT_EQ(edited.tenderedMinor, 1000);
  EXPECT_TRUE(edited.splitMode);
  // The extra parentheses keep the macro from splitting its argument at the comma inside the
  // braces.
  EXPECT_EQ(edited.splitAmounts, (checkout::SplitAmounts{{kCardId, 300}}));
  EXPECT_FALSE(edited.customer);
  // Undoes the five edits one by one; equality with the original then shows that no other field
  // moved.
  CheckoutState back = edited;
  back.error = s.error;
  back.tenderedMinor = s.tenderedMinor;
  back.splitMode = s.splitMode;
  back.splitAmounts = s.splitAmounts;
  back.customer = s.customer;
  EXPECT_EQ(back, s);
}

// For these fields none means the same as left out, unlike the fields in the suite above, so a
// caller cannot empty them through copyWith.
TEST(CheckoutCopy, FieldsACopyMayNotClearKeepTheirValueWhenGivenNone) {
  const CheckoutState s = full();
  const CheckoutState copy = s.copyWith({.summary = std::nullopt,
                                         .tender = std::nullopt,
                                         .loyaltyProgramme = std::nullopt,
                                         .rewardPicks = std::nullopt});
  EXPECT_EQ(copy, s);
  // Makes sure the equality above did not hold merely because both sides had no programme.
  EXPECT_TRUE(copy.loyaltyProgramme);
  EXPECT_EQ(copy.summary, (CheckoutSummary{600, 100, 78, 0, 0, 600}));
}

// ---- the outcome's copy ---------------------------------------------------------------------------

TEST(ChargeOutcomeCopy, KeepsTheSaleAndTakesThePrintInFlight) {
  ChargeOutcome sale{ChargeTarget(BillChargeTarget{ticket(), QStringLiteral("T4")})};
  sale.amountMinor = 1800;
  sale.orderId = OrderId(QStringLiteral("ord-9"));
  sale.tableId = TableId(QStringLiteral("tb-4"));
  // Never completed, so the print is still in flight for the whole test.
  Completer<PrintResult> print;
  const ChargeOutcome printing = sale.copy(print.future());
  EXPECT_EQ(printing.printState, PrintState::printing);
  ASSERT_TRUE(printing.printResult);
  EXPECT_EQ(*printing.printResult, print.future());
  // Putting the two print fields back must give the original sale, so amount, order and table came
  // through the copy.
  ChargeOutcome back = printing;
  back.printState = sale.printState;
  back.printResult = sale.printResult;
  EXPECT_EQ(back, sale);
  // Both copies are printing; only the future differs. Equality must therefore look at which print
  // is awaited and not just at the state.
  EXPECT_NE(printing, sale.copy(Completer<PrintResult>().future()));
}

// Exactly the accessor of the held kind yields something, so callers can test them in turn to tell
// a cart, a bill and an online order apart.
TEST(ChargeTargets, DispatchOnTheKind) {
  const ChargeTarget cart(CartChargeTarget{CartId(QStringLiteral("tb-2")), QStringLiteral("cu-1")});
  const ChargeTarget online(OnlineChargeTarget{order()});
  ASSERT_TRUE(cart.cart());
  EXPECT_FALSE(cart.bill() || cart.online());
  EXPECT_EQ(cart.cart()->cartId, CartId(QStringLiteral("tb-2")));
  EXPECT_EQ(online.online()->order.id(), QStringLiteral("dl-1"));
  // The default cart equals one with no fields given, while a cart with an id and a customer
  // differs from it.
  EXPECT_EQ(ChargeTarget(kDefaultCartTarget), ChargeTarget(CartChargeTarget{}));
  EXPECT_NE(ChargeTarget(kDefaultCartTarget), cart);
}

}  // namespace
}  // namespace kavro
