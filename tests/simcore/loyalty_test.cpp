// simcore's loyalty through the real entry points: what a typed or scanned text is, members by card
// or phone with the customer they belong to, reward lines, the board and its picks, totals and a charge
// with rewards, and points added after a sale, queued while offline and sent once back online.
#include <gtest/gtest.h>

#include "core_bridge/generated/api/all.h"
#include "records/cart_place.h"
#include "simcore/runtime.h"
#include "simcore/session_core.h"
#include "simcore/sim_clock.h"
#include "simcore/site.h"
#include "simcore/store.h"
#include "simcore/test_control.h"
#include "simcore_fixture.h"
#include "statement_hook.h"

namespace kavro {
namespace {

// An empty cart id stands for the cart that belongs to no table; the ticket test below passes
// CartPlace(table).cart() in its place.
const std::optional<CartId> kCounter;
// Fills whichever of loyaltyLookup's two arguments, card or phone, a call leaves out; giving both
// or neither is refused.
const std::optional<QString> kNone;
const QString kHuda = QStringLiteral("lm-001");  // card KV-1001, +966500000101, 5 stamps
// The starting balance of 5 pays for exactly one of these, so tests that need two raise the
// balance to 12 first.
const QString kPastry = QStringLiteral("rw-pastry");  // a croissant for 5 stamps
const QString kCroissant = QStringLiteral("it-croissant");  // 900
const QString kKarak = QStringLiteral("it-karak");          // 700

// One typed or scanned text with the kind and cleaned value expected for it. An unknown text has
// an empty value, and name becomes the last part of the test's name.
struct ClassifyCase {
  const char* name;
  const char* text;
  const char* kind;
  const char* value;
};

class SimcoreClassify : public test::SimcoreFixture, public ::testing::WithParamInterface<ClassifyCase> {};

TEST_P(SimcoreClassify, KindAndValue) {
  const LoyaltyScanInput in = core->classifyLoyaltyInput(QString::fromUtf8(GetParam().text));
  EXPECT_EQ(in.kind(), QString::fromUtf8(GetParam().kind));
  EXPECT_EQ(in.value(), QString::fromUtf8(GetParam().value));
}

// Tokens come back trimmed and in capitals, phones without blanks, brackets or dashes. A local
// number keeps its leading 0 and gains no country code: "(050) 000-0101" becomes 0500000101. Six
// digits are too few for a phone and two after KV- too few for a token.
INSTANTIATE_TEST_SUITE_P(Cases, SimcoreClassify,
                         ::testing::Values(ClassifyCase{"CardToken", "KV-1001", "token", "KV-1001"},
                                           ClassifyCase{"TokenAnyCaseTrimmed", " kv-1002 ", "token", "KV-1002"},
                                           ClassifyCase{"PhoneWithBlanks", "+966 50 000 0101", "phone", "+966500000101"},
                                           ClassifyCase{"LocalPhone", "(050) 000-0101", "phone", "0500000101"},
                                           ClassifyCase{"TooShortForAPhone", "123456", "unknown", ""},
                                           ClassifyCase{"ShortToken", "KV-12", "unknown", ""},
                                           ClassifyCase{"Words", "latte please", "unknown", ""},
                                           ClassifyCase{"Empty", "", "unknown", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Tests act through core and then check the stored rows through site's database, so a wrong write
// shows even when the returned view looks right.
class SimcoreLoyalty : public test::SimcoreTellerFixture {
 protected:
  // The base goes first because exec needs site, which this class does not create itself. The row
  // is the open till that settleTicket names as till-1.
  void SetUp() override {
    SimcoreTellerFixture::SetUp();
    exec("INSERT INTO tills (id, staff_id, opening_float_minor, opened_at, status) "
         "VALUES ('till-1', 'stf-teller-01', 10000, '2026-12-14T08:00:00.000Z', 'open')");
  }
  // The clock is set through static calls, so a manual time left by a test that ended early would
  // carry over into the next one. It is put back here whatever the test did.
  void TearDown() override {
    simcore::SimClock::useSystem();
    SimcoreTellerFixture::TearDown();
  }
  void exec(const char* sql) { site->store().db().exec(sql); }
  // Reads the first column of the first row and ignores further rows. No row gives -1, while a
  // COUNT over nothing still has a row and gives 0, so the two can be told apart.
  qint64 number(const char* sql) {
    SQLite::Statement q(site->store().db(), sql);
    return q.executeStep() ? q.getColumn(0).getInt64() : -1;
  }
  // Taken straight from the table rather than by a lookup, so it also works while the service is
  // offline.
  qint64 balance() { return number("SELECT balance FROM loyalty_members WHERE id = 'lm-001'"); }
  // Adds a single unit, then sets the quantity on the first line holding that item, because the
  // line key is only known from the lines cartAdd returns. With qty 1 the second step is skipped.
  QList<CartLineView> add(const QString& itemId, qint64 qty = 1) {
    const QList<CartLineView> lines = settled(core->cartAdd(kCounter, itemId, QString(), 1));
    for (const CartLineView& l : lines)
      if (l.itemId() == itemId && qty != 1) return settled(core->cartSetQty(kCounter, l.lineKey(), qty));
    return lines;
  }
  // Each call looks the member up again, and the view it returns does not follow later changes. A
  // test that sets the balance by SQL has to do so before calling this.
  LoyaltyScanView huda() { return settled(core->loyaltyLookup(QStringLiteral("KV-1001"), kNone)); }
  // Pays the counter cart by card. With no arguments the sale names no member, which leaves its
  // stamp to be collected afterwards through award().
  ReceiptView charge(QList<CheckoutRedemption> redemptions = {}, std::optional<QString> member = std::nullopt) {
    return settled(core->checkout(kCounter, CheckoutInput({.methodId = MethodId(QStringLiteral("card")),
                                                           .loyaltyMemberId = member,
                                                           .redemptions = redemptions})));
  }
  // The sale goes in the second argument and the first stays empty, since naming it in both is
  // refused. The member may be named only one way too, so a caller giving a phone must pass
  // nullopt for member.
  LoyaltyAwardOutcome award(const OrderId& orderId, std::optional<QString> member = QStringLiteral("lm-001"),
                            std::optional<QString> phone = std::nullopt) {
    return settled(core->loyaltyAward(std::nullopt, orderId, QString(), std::nullopt, phone, member));
  }
};

TEST_F(SimcoreLoyalty, ProgrammeAndMembersByCardOrPhone) {
  const LoyaltyProgrammeView programme = settled(core->loyaltySettings());
  EXPECT_TRUE(programme.enabled());
  EXPECT_EQ(programme.name(), QStringLiteral("Coffee card"));

  const LoyaltyScanView byCard = huda();
  EXPECT_EQ(byCard.member().id(), kHuda);
  EXPECT_EQ(byCard.member().name(), QStringLiteral("Huda Salem"));
  EXPECT_EQ(byCard.member().unitKind(), QStringLiteral("visits"));  // a stamp a visit
  EXPECT_EQ(byCard.member().balance(), 5);
  EXPECT_EQ(byCard.member().goal(), 8);
  ASSERT_EQ(byCard.rewards().size(), 2);
  EXPECT_EQ(byCard.rewards()[1].id(), kPastry);

  // The phone typed the local way finds the same member; so does refreshing by id.
  EXPECT_EQ(settled(core->loyaltyLookup(kNone, QStringLiteral("0500000101"))).member(), byCard.member());
  EXPECT_EQ(settled(core->loyaltyRefresh(kHuda)).member(), byCard.member());

  // This call answers directly instead of returning a task, so it needs no settled(); an unknown
  // id makes it throw, as the next test checks.
  const std::optional<CustomerView> customer = core->customerForMember(kHuda);
  ASSERT_TRUE(customer);
  EXPECT_EQ(customer->customerId(), QStringLiteral("cus-001"));
  EXPECT_EQ(customer->memberId(), kHuda);
  EXPECT_TRUE(customer->member());
  EXPECT_FALSE(customer->pending());
}

TEST_F(SimcoreLoyalty, LookupRefusals) {
  // Gives the detail of a validation error and the whole error text for any other kind, so a wrong
  // kind fails the comparison with a readable message instead of following a null pointer.
  const auto detail = [](const KavroError& e) { return e.asValidation() ? e.asValidation()->detail : e.toString(); };
  EXPECT_EQ(detail(failure(core->loyaltyLookup(kNone, kNone))), QStringLiteral("scan a card or type a phone number"));
  EXPECT_EQ(detail(failure(core->loyaltyLookup(QStringLiteral("KV-1001"), QStringLiteral("0500000101")))),
            QStringLiteral("scan a card or type a phone number"));
  // A well-formed card that nobody holds gets its own message, unlike the input mistakes above.
  EXPECT_EQ(detail(failure(core->loyaltyLookup(QStringLiteral("KV-9999"), kNone))),
            core->tr(QStringLiteral("loyalty.member_unknown")));
  EXPECT_EQ(failure(core->loyaltyRefresh(QStringLiteral("lm-nope"))).tag(), KavroError::Tag::validation);
  EXPECT_THROW(core->customerForMember(QStringLiteral("lm-nope")), KavroError);

  simcore::TestControl::setOffline(true);
  // The same card is found while online, so the refusal can only come from the lost connection.
  EXPECT_EQ(failure(core->loyaltyLookup(QStringLiteral("KV-1001"), kNone)).tag(), KavroError::Tag::offline);
}

// With 12 stamps and a reward costing 5, two croissants fit (10) and a third (15) does not,
// although the line holds three.
TEST_F(SimcoreLoyalty, PicksAgainstTheBalanceThenTheChargeRedeemsThem) {
  exec("UPDATE loyalty_members SET balance = 12 WHERE id = 'lm-001'");
  add(kKarak);
  add(kCroissant, 3);
  // The karak was added first but gets no reward line, so the croissant is index 0. Picks and
  // redemptions count positions in this list, not in the cart.
  const QList<RewardLineInput> lines = core->cartRewardLines(kCounter);
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0].name(), QStringLiteral("Butter croissant"));
  EXPECT_EQ(lines[0].quantity(), 3);
  const LoyaltyScanView scan = huda();

  // Each tap takes one more while the balance pays for it; a tap that cannot takes the line's picks off.
  QList<RewardPick> picks = core->toggleReward(lines, scan, {}, 0);
  // toggleReward returns a new list and leaves the one passed in alone, so each result has to be
  // handed to the next call.
  EXPECT_EQ(picks, QList<RewardPick>{RewardPick(0, 1)});
  picks = core->toggleReward(lines, scan, picks, 0);
  EXPECT_EQ(picks, QList<RewardPick>{RewardPick(0, 2)});
  // A third would need 15 of the 12 stamps. The empty result is not stored, so picks still holds
  // two for the board below.
  EXPECT_TRUE(core->toggleReward(lines, scan, picks, 0).isEmpty());

  const RewardBoardView board = core->rewardBoard(lines, scan, picks);
  ASSERT_EQ(board.lines().size(), 1);
  EXPECT_TRUE(board.lines()[0].selectable());
  EXPECT_EQ(board.lines()[0].picked(), 2);
  // 12 - 2 × 5 = 2 stamps remain after the picks. The stored balance moves only at the charge.
  EXPECT_EQ(board.balanceLeft(), 2);
  EXPECT_EQ(board.picks(), picks);
  // Turns a pick, which holds just a line and a count, into a redemption that also names the
  // reward paying for it.
  const QList<CheckoutRedemption> redemptions = core->rewardRedemptions(lines, board.picks());
  EXPECT_EQ(redemptions, QList<CheckoutRedemption>{CheckoutRedemption(0, kPastry, 2)});

  // 700 + 3 × 900, two croissants free.
  const CartTotals totals = core->cartTotalsWithRewards(kCounter, redemptions);
  EXPECT_EQ(totals.subtotalMinor(), 3400);
  EXPECT_EQ(totals.discountMinor(), 1800);
  EXPECT_EQ(totals.totalMinor(), 1600);
  // Prices include the tax, so it is taken out of the total after rewards: 1600 × 15 / 115 =
  // 208.7, rounded to 209.
  EXPECT_EQ(totals.taxMinor(), 209);  // 15 % held in 1600

  const ReceiptView sale = charge(redemptions, kHuda);
  EXPECT_EQ(sale.totalMinor(), 1600);
  EXPECT_EQ(sale.discountMinor(), 1800);
  EXPECT_EQ(balance(), 2);
  // The ledger keeps signed units: two rewards at 5 stamps are one row of -10, which matches the
  // fall from 12 to 2.
  EXPECT_EQ(number("SELECT units FROM loyalty_ledger WHERE kind = 'redeem'"), -10);
  EXPECT_EQ(settled(core->loyaltyRefresh(kHuda)).member().balance(), 2);
}

// The totals read the cart twice (the rewards' lines, then the bill): a commit landing between the two
// shows in neither, so the rewards and the bill are priced from the same lines.
TEST_F(SimcoreLoyalty, TotalsPriceOneCartThoughACommitLandsBetweenItsReads) {
  exec("UPDATE loyalty_members SET balance = 12 WHERE id = 'lm-001'");
  add(kKarak);
  add(kCroissant, 3);
  const QList<CheckoutRedemption> redemptions{CheckoutRedemption(0, kPastry, 2)};
  const CartTotals before = core->cartTotalsWithRewards(kCounter, redemptions);
  // The hook has to watch the connection the totals read through, so its address is taken while a
  // Reading is alive. It is used after that scope ends, so the connection must outlive the
  // Reading.
  SQLite::Database* readSide = nullptr;
  {
    const simcore::Store::Reading reading;
    readSide = &site->store().db();
  }
  // A separate connection to the same file commits on its own, as another writer would. An update
  // over the reading connection would be visible to it at once and prove nothing.
  SQLite::Database other(dbPath().toStdString(), SQLite::OPEN_READWRITE);
  {
    // Tied to the second statement containing this text, so the update lands after the rewards'
    // lines are read and before the bill's. If the cart query is reworded or read a different
    // number of times, this text and count must follow.
    const test::StatementHook between(*readSide, "FROM cart_lines WHERE cart_id", 2, [&] {
      other.exec("UPDATE cart_lines SET qty = 5 WHERE item_id = 'it-croissant'");
    });
    // Had the second read seen five croissants, the subtotal would be 5200 instead of 3400 and
    // this comparison would fail.
    EXPECT_EQ(core->cartTotalsWithRewards(kCounter, redemptions), before);
  }
  // 700 + 5 × 900, two croissants free: the change is there for the next read.
  const CartTotals after = core->cartTotalsWithRewards(kCounter, redemptions);
  EXPECT_EQ(after.subtotalMinor(), 5200);
  EXPECT_EQ(after.totalMinor(), 3400);
}

// The stored balance stays 5 throughout; only copies of the scan are altered. A board that looked
// the member up again would miss the changes and fail here.
TEST_F(SimcoreLoyalty, TheBoardReadsTheScanItIsGiven) {
  add(kCroissant);
  const QList<RewardLineInput> lines = core->cartRewardLines(kCounter);
  const LoyaltyScanView scan = huda();
  // Balance 5: the pastry (5) fits once; with 4 it needs one more; without the rewards the scan carried,
  // the line is nothing this member can claim.
  EXPECT_TRUE(core->rewardBoard(lines, scan, {}).lines()[0].selectable());
  const RewardLineState short1 =
      core->rewardBoard(lines, scan.withMember(scan.member().withBalance(4)), {}).lines()[0];
  EXPECT_FALSE(short1.selectable());
  // The note counts what is missing: 5 - 4 = 1.
  EXPECT_EQ(short1.note(), QStringLiteral("1 more needed"));
  const RewardLineState unknown = core->rewardBoard(lines, scan.withRewards({}), {}).lines()[0];
  EXPECT_FALSE(unknown.selectable());
  // No reward covers the line, so there is no shortfall to state and the note is absent, not
  // empty.
  EXPECT_EQ(unknown.note(), std::nullopt);
  // Picks beyond what fits are dropped from the board's picks.
  EXPECT_EQ(core->rewardBoard(lines, scan, {RewardPick(0, 3), RewardPick(7, 1)}).picks(),
            QList<RewardPick>{RewardPick(0, 1)});
  // The board's note points at a line that can be taken, until one is, and only then.
  EXPECT_EQ(core->rewardBoard(lines, scan, {}).note(), core->tr(QStringLiteral("loyalty.board_note")));
  EXPECT_EQ(core->rewardBoard(lines, scan, {RewardPick(0, 1)}).note(), std::nullopt);
  EXPECT_EQ(core->rewardBoard(lines, scan.withMember(scan.member().withBalance(4)), {}).note(), std::nullopt);
}

// The 5 stamps would pay for one of the two croissants, so it is the deal alone that blocks the
// reward.
TEST_F(SimcoreLoyalty, ALineInADealIsShownButCannotBeRedeemed) {
  add(kCroissant, 2);
  settled(core->cartApplyDeal(kCounter, QStringLiteral("deal-2-croissants")));
  const QList<RewardLineInput> lines = core->cartRewardLines(kCounter);
  ASSERT_EQ(lines.size(), 1);
  const RewardLineState state = core->rewardBoard(lines, huda(), {}).lines()[0];
  EXPECT_FALSE(state.selectable());
  EXPECT_EQ(state.note(), core->tr(QStringLiteral("deal.reward")));
  EXPECT_TRUE(core->toggleReward(lines, huda(), {}, 0).isEmpty());
  // The redemption is built by hand, past the board and its picks, to show that pricing refuses it
  // as well.
  EXPECT_THROW(core->cartTotalsWithRewards(kCounter, {CheckoutRedemption(0, kPastry, 1)}), KavroError);
}

// The same cart and balance as the counter test, now through a table: its cart is fired into a
// ticket, the ticket's lines take the picks, and the bill is previewed and then settled.
TEST_F(SimcoreLoyalty, ABillsRewardsArePricedAndPaidWhenItIsSettled) {
  exec("UPDATE loyalty_members SET balance = 12 WHERE id = 'lm-001'");
  const TableId table{QStringLiteral("tb-1")};
  settled(core->cartAdd(CartPlace(table).cart(), kKarak, QString(), 1));
  // Three single adds end up as one line of quantity 3, which the reward lines below rely on.
  for (int i = 0; i < 3; ++i) settled(core->cartAdd(CartPlace(table).cart(), kCroissant, QString(), 1));
  const TicketId ticketId =
      settled(core->fireTicket(table, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt)).ticketId();

  const QList<RewardLineInput> lines = core->ticketRewardLines(ticketId);
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0].quantity(), 3);
  const LoyaltyScanView scan = huda();
  // The inner call picks one croissant and the outer call gets that list and raises it to two, 10
  // of the 12 stamps.
  const QList<RewardPick> picks = core->toggleReward(lines, scan, core->toggleReward(lines, scan, {}, 0), 0);
  const QList<CheckoutRedemption> redemptions = core->rewardRedemptions(lines, picks);

  // Priced without redemptions only to compare with the bill below; nothing is stored by either
  // preview.
  const std::optional<TicketBillView> plain = core->billWithRewards(ticketId, {}, std::nullopt, std::nullopt, false);
  const std::optional<TicketBillView> bill = core->billWithRewards(ticketId, redemptions, std::nullopt, std::nullopt, false);
  ASSERT_TRUE(plain && bill);
  EXPECT_EQ(bill->subtotalMinor(), 3400);
  // A bill shows the 2 × 900 apart from its discount, which stays 0, whereas the cart totals above
  // count rewards as discount.
  EXPECT_EQ(bill->rewardsMinor(), 1800);
  EXPECT_EQ(bill->discountMinor(), 0);
  EXPECT_LT(bill->totalMinor(), plain->totalMinor());
  // A preset's percentage is taken from what the rewards leave.
  EXPECT_EQ(core->billWithRewards(ticketId, redemptions, QStringLiteral("percentage"), 0.1, false)->discountMinor(), 160);
  // The last argument drops the service charge from the bill.
  EXPECT_EQ(core->billWithRewards(ticketId, redemptions, std::nullopt, std::nullopt, true)->serviceChargeMinor(), 0);

  const std::optional<OrderId> orderId = settled(core->settleTicket(
      ticketId, QStringLiteral("till-1"), MethodId(QStringLiteral("card")), std::nullopt, std::nullopt, std::nullopt,
      std::nullopt, std::nullopt, std::nullopt, kHuda, redemptions, {}, false, std::nullopt, std::nullopt));
  ASSERT_TRUE(orderId);
  // What is stored must equal what was previewed, so settling has to price the redemptions the
  // same way as billWithRewards.
  EXPECT_EQ(number("SELECT total_minor FROM orders"), bill->totalMinor());
  // The order has the rewards in its discount column, although the bill listed them separately.
  EXPECT_EQ(number("SELECT discount_minor FROM orders"), 1800);
  EXPECT_EQ(balance(), 2);
  // The bill is closed: its lines can no longer be read for rewards.
  EXPECT_THROW(core->ticketRewardLines(ticketId), KavroError);
}

// A checkout that must be refused. The cart is always two croissants and the balance 5, so a row
// only says what is asked for, by whom and whether the service can be reached.
struct RedemptionCase {
  const char* name;
  QList<CheckoutRedemption> redemptions;
  std::optional<QString> member;
  bool offline;
};

class SimcoreRedemptionRefused : public SimcoreLoyalty, public ::testing::WithParamInterface<RedemptionCase> {};

TEST_P(SimcoreRedemptionRefused, LeavesTheCartTheBalanceAndNoOrder) {
  add(kCroissant, 2);
  // Set after the cart is filled, so that only the checkout meets the lost connection.
  simcore::TestControl::setOffline(GetParam().offline);
  // Being offline counts as a validation error here too, unlike loyaltyLookup, which reports the
  // offline tag.
  EXPECT_EQ(failure(core->checkout(kCounter, CheckoutInput({.methodId = MethodId(QStringLiteral("card")),
                                                            .loyaltyMemberId = GetParam().member,
                                                            .redemptions = GetParam().redemptions})))
                .tag(),
            KavroError::Tag::validation);
  simcore::TestControl::setOffline(false);
  EXPECT_EQ(balance(), 5);
  EXPECT_EQ(number("SELECT COUNT(*) FROM orders"), 0);
  // One line, still holding both croissants, means the refused checkout did not empty the cart.
  EXPECT_EQ(settled(core->cartLines(kCounter)).size(), 1);
}

// Two pastries fit the line but cost 10 of 5 stamps. The Offline row asks for one, which the line
// and the balance both allow, so the connection is all that stands in its way.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimcoreRedemptionRefused,
    ::testing::Values(RedemptionCase{"NoSuchLine", {CheckoutRedemption(1, kPastry, 1)}, kHuda, false},
                      RedemptionCase{"AnotherReward", {CheckoutRedemption(0, QStringLiteral("rw-coffee"), 1)}, kHuda,
                                     false},
                      RedemptionCase{"MoreThanTheLine", {CheckoutRedemption(0, kPastry, 3)}, kHuda, false},
                      RedemptionCase{"MoreThanTheBalance", {CheckoutRedemption(0, kPastry, 2)}, kHuda, false},
                      RedemptionCase{"WithoutAMember", {CheckoutRedemption(0, kPastry, 1)}, std::nullopt, false},
                      RedemptionCase{"Offline", {CheckoutRedemption(0, kPastry, 1)}, kHuda, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The sale's time and the present are both given as text, so these cases need neither a stored
// sale nor the clock.
struct WindowCase {
  const char* name;
  const char* createdAt;
  const char* now;
  bool open;
};

class SimcoreAwardWindow : public test::SimcoreFixture, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(SimcoreAwardWindow, Open) {
  EXPECT_EQ(core->loyaltyAwardWindowOpen(QString::fromUtf8(GetParam().createdAt), QString::fromUtf8(GetParam().now)),
            GetParam().open);
}

// The limit is inclusive: exactly seven days is still open. 12:00+03:00 is 09:00Z, the same edge.
// A sale slightly ahead of the clock is accepted, a whole day ahead is not, and an unreadable time
// closes the window instead of throwing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimcoreAwardWindow,
    ::testing::Values(WindowCase{"SameDay", "2026-12-14T08:00:00.000Z", "2026-12-14T09:00:00Z", true},
                      WindowCase{"SevenDaysExactly", "2026-12-07T09:00:00Z", "2026-12-14T09:00:00Z", true},
                      WindowCase{"EightDays", "2026-12-06T09:00:00Z", "2026-12-14T09:00:00Z", false},
                      WindowCase{"OffsetsCount", "2026-12-07T12:00:00+03:00", "2026-12-14T09:00:00Z", true},
                      WindowCase{"ClocksAMinuteApart", "2026-12-14T09:01:00Z", "2026-12-14T09:00:00Z", true},
                      WindowCase{"ASaleFromTomorrow", "2026-12-15T09:00:00Z", "2026-12-14T09:00:00Z", false},
                      WindowCase{"UnreadableSaleTime", "yesterday", "2026-12-14T09:00:00Z", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The charge names no member, so the balance is still 5 when award() runs and its one stamp makes
// 6.
TEST_F(SimcoreLoyalty, AwardAddsTheSalesStampOnce) {
  add(kKarak);
  const ReceiptView sale = charge();
  const LoyaltyAwardOutcome first = award(sale.orderId());
  EXPECT_FALSE(first.queued());
  EXPECT_FALSE(first.alreadyCollected());
  EXPECT_EQ(first.units(), 1);
  ASSERT_TRUE(first.member());
  EXPECT_EQ(first.member()->balance(), 6);

  // Again, by phone this time: already collected, nothing added.
  const LoyaltyAwardOutcome again = award(sale.orderId(), std::nullopt, QStringLiteral("+966500000101"));
  // Collecting is remembered for the sale: the second try is an ordinary answer with 0 units, not
  // an error, however the member is named.
  EXPECT_TRUE(again.alreadyCollected());
  EXPECT_EQ(again.units(), 0);
  EXPECT_EQ(balance(), 6);
}

// One valid sale serves all the calls, so each refusal comes from the single thing changed in it.
// The final balance shows that none of them added a stamp.
TEST_F(SimcoreLoyalty, AwardRefusals) {
  add(kKarak);
  const OrderId orderId = charge().orderId();
  // Takes over the task and keeps just the error's tag; the wording of these refusals is not
  // tested.
  const auto refused = [&](QCoro::Task<LoyaltyAwardOutcome>&& task) { return failure(std::move(task)).tag(); };
  // The sale named twice or not at all; the member named twice or not at all; an unknown sale or member.
  EXPECT_EQ(refused(core->loyaltyAward(orderId, orderId, QString(), std::nullopt, std::nullopt, kHuda)),
            KavroError::Tag::validation);
  EXPECT_EQ(refused(core->loyaltyAward(std::nullopt, std::nullopt, QString(), std::nullopt, std::nullopt, kHuda)),
            KavroError::Tag::validation);
  EXPECT_EQ(refused(core->loyaltyAward(orderId, std::nullopt, QString(), QStringLiteral("KV-1001"), std::nullopt,
                                       kHuda)),
            KavroError::Tag::validation);
  EXPECT_EQ(refused(core->loyaltyAward(orderId, std::nullopt, QString(), std::nullopt, std::nullopt, std::nullopt)),
            KavroError::Tag::validation);
  EXPECT_EQ(refused(core->loyaltyAward(OrderId(QStringLiteral("ord-nope")), std::nullopt, QString(), std::nullopt,
                                       std::nullopt, kHuda)),
            KavroError::Tag::validation);
  EXPECT_EQ(refused(core->loyaltyAward(orderId, std::nullopt, QString(), QStringLiteral("KV-9999"), std::nullopt,
                                       std::nullopt)),
            KavroError::Tag::validation);
  // Eight days later the window has closed.
  simcore::SimClock::useManual(QDateTime::currentDateTimeUtc().addDays(8));
  EXPECT_EQ(refused(core->loyaltyAward(orderId, std::nullopt, QString(), std::nullopt, std::nullopt, kHuda)),
            KavroError::Tag::validation);
  // The window is open again before the kitchen signs in, so the forbidden below comes from who is
  // asking and not from the date.
  simcore::SimClock::useSystem();
  // The kitchen does not add points.
  signIn("5555");
  EXPECT_EQ(refused(core->loyaltyAward(orderId, std::nullopt, QString(), std::nullopt, std::nullopt, kHuda)),
            KavroError::Tag::forbidden);
  EXPECT_EQ(balance(), 5);
}

// The sale is charged while online; only the award meets the lost connection and waits in the
// outbox.
TEST_F(SimcoreLoyalty, AnAwardWhileOfflineIsQueuedAndSentOnceBackOnline) {
  add(kKarak);
  const OrderId orderId = charge().orderId();
  simcore::TestControl::setOffline(true);
  const LoyaltyAwardOutcome queued = award(orderId);
  EXPECT_TRUE(queued.queued());
  // No member comes back because the service could not be asked, yet the stamp to expect is
  // already reported as 1 while the stored balance stays 5.
  EXPECT_FALSE(queued.member());
  EXPECT_EQ(queued.units(), 1);
  EXPECT_EQ(balance(), 5);
  EXPECT_EQ(number("SELECT COUNT(*) FROM outbox WHERE kind = 'loyalty_award'"), 1);
  // Asked again while it waits: still queued, not queued twice.
  const LoyaltyAwardOutcome twice = award(orderId);
  EXPECT_TRUE(twice.queued());
  EXPECT_EQ(number("SELECT COUNT(*) FROM outbox WHERE kind = 'loyalty_award'"), 1);

  simcore::TestControl::setOffline(false);
  core->syncStatus();  // a read that finds the service reachable again has the worker send what waits
  // Lets the worker finish its sending before the rows are read; without it the checks below would
  // race with it.
  simcore::Runtime::instance().drain();
  EXPECT_EQ(number("SELECT COUNT(*) FROM outbox WHERE kind = 'loyalty_award'"), 0);
  // A stamp sent twice would make this 7.
  EXPECT_EQ(balance(), 6);
  EXPECT_EQ(number("SELECT units FROM loyalty_ledger WHERE kind = 'earn'"), 1);
  // The sent award counts as collected for this sale, so asking again online adds nothing, just as
  // after a direct award.
  EXPECT_TRUE(award(orderId).alreadyCollected());
  EXPECT_EQ(balance(), 6);
}

}  // namespace
}  // namespace kavro
