// simcore's checkout through the real entry points: a cart charged into an order with its payments and
// receipt (cash with change, card, split, tip), the refusals that leave the cart as it was, the retried
// charge, the cart discount with a manager's approval, and the tender arithmetic.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core_bridge/generated/api/all.h"
#include "core_bridge/kavro_error_message.h"
#include "simcore/session_core.h"
#include "simcore/test_control.h"
#include "simcore_fixture.h"

namespace kavro {
namespace {

// An empty id stands for the counter's own cart. The store keeps that cart under the id 'counter',
// which is why AConfiguredLineKeepsItsSizeAndModifiersOnTheReceipt can insert rows with that id
// and then charge them through kCounter.
const std::optional<CartId> kCounter;
const QString kKarak = QStringLiteral("it-karak");          // 700
const QString kCroissant = QStringLiteral("it-croissant");  // 900
const MethodId kCash{QStringLiteral("cash")};
const MethodId kCard{QStringLiteral("card")};

// Amounts are in minor units. The two trailing arguments matter to the core: with tipMethod left
// empty the tip goes on the paying method, and with splits given the legs say who pays what. There
// is no parameter for a customer, so a case that needs one builds its CheckoutInput itself.
CheckoutInput input(const MethodId& method, qint64 tendered, qint64 tip = 0, QList<CheckoutSplit> splits = {},
                    std::optional<MethodId> tipMethod = std::nullopt) {
  return CheckoutInput({.methodId = method,
                        .tenderedMinor = tendered,
                        .tipMinor = tip,
                        .tipMethodId = tipMethod,
                        .splits = std::move(splits)});
}

class SimcoreCheckout : public test::SimcoreFixture {
 public:
  // Signing in while someone else is signed in replaces them, without a logout between. Tests use
  // this to go from the teller of SetUp to another role halfway through. This and exec are public
  // because the set-up lambdas of the refusal cases call them from outside the class.
  void signIn(const char* pin) {
    settled(core->signIn(LoginRequest({.mode = LoginMode::pin, .pin = QString::fromLatin1(pin)})));
  }
  // Runs SQL straight on the store's connection, past the core, for states the entry points are
  // not asked to make here, such as a closed till or a database file that may not grow.
  void exec(const char* sql) { site->store().db().exec(sql); }

 protected:
  // The base fixture goes first because the calls after it use its core and store. PIN 1111
  // belongs to stf-teller-01, and the till is opened for that same person: a charge without an
  // open till is refused, so both are needed before a test can sell.
  void SetUp() override {
    SimcoreFixture::SetUp();
    signIn("1111");
    openTill(QStringLiteral("stf-teller-01"));
  }
  // The offline switch is set through static calls and so outlives the fixture. Resetting it here
  // rather than in the test body matters, because gtest runs TearDown even after a failed ASSERT
  // has left the test early; otherwise the next test in the process could start offline.
  void TearDown() override {
    simcore::TestControl::reset();
    simcore::World::setOffline(false);
  }

  // The staff id is bound twice, once to form the till's id and once as its owner, so
  // 'stf-teller-01' gets the till 'till-stf-teller-01'. The cash test looks the order up by that
  // id. The float of 10000 is no part of the sums checked here.
  void openTill(const QString& staffId) {
    SQLite::Statement q(site->store().db(),
                        "INSERT INTO tills (id, staff_id, opening_float_minor, opened_at, status) "
                        "VALUES ('till-' || ?, ?, 10000, '2026-12-14T08:00:00.000Z', 'open')");
    q.bind(1, staffId.toStdString());
    q.bind(2, staffId.toStdString());
    q.exec();
  }
  // The name handed in does not reach the receipt: a karak added as "ignored" is printed as "Karak
  // tea" in the cash test. The last argument is the quantity.
  void add(const QString& itemId) { settled(core->cartAdd(kCounter, itemId, QStringLiteral("ignored"), 1)); }
  // A karak and a croissant: 1600, tax 15 % included.
  void fillCart() {
    add(kKarak);
    add(kCroissant);
  }
  qint64 count(const char* sql) {
    SQLite::Statement q(site->store().db(), sql);
    q.executeStep();
    return q.getColumn(0).getInt64();
  }
  // Asks the core rather than the table, so it needs a signed-in session and reads the counter's
  // cart alone.
  qint64 cartLines() { return settled(core->cartLines(kCounter)).size(); }
};

// Follows one cash sale through the places it must show up: the returned receipt, the rows in the
// store, the emptied cart and the announced table changes. It then reads the sale back by id,
// which shows that the receipt can be rebuilt from what was stored.
TEST_F(SimcoreCheckout, CashWithChangeStoresTheOrderItsPaymentAndEmptiesTheCart) {
  fillCart();
  settled(core->cartSetNote(kCounter, QStringLiteral("no sugar")));
  // Created after the cart is filled and its note set, and before the charge, so that the areas
  // checked below are those the charge itself announces.
  test::TableChanges changes;
  const ReceiptView r = settled(core->checkout(kCounter, input(kCash, 2000)));

  EXPECT_TRUE(r.orderId().wire().startsWith(QStringLiteral("ord-")));
  EXPECT_EQ(r.number(), 1);
  EXPECT_EQ(r.displayRef(), QStringLiteral("0001"));
  EXPECT_EQ(r.methodLabel(), QStringLiteral("Cash"));
  EXPECT_EQ(r.subtotalMinor(), 1600);
  // The tax is taken out of the price, not added: 1600 × 15 / 115 is 208.7, rounded to 209, and
  // the total stays 1600.
  EXPECT_EQ(r.taxMinor(), 209);  // 1600 × 15/115
  EXPECT_TRUE(r.taxInclusive());
  EXPECT_DOUBLE_EQ(r.taxRate(), 0.15);
  EXPECT_EQ(r.totalMinor(), 1600);
  EXPECT_EQ(r.cashTenderedMinor(), 2000);
  EXPECT_EQ(r.changeMinor(), 400);
  EXPECT_TRUE(r.paidCash());
  // A sale with a single payment leaves this list empty and is described by methodLabel and the
  // cash fields instead. The payment is still stored, as the count on payments below shows. The
  // list is filled once there are two payments, as with a split or a tip on another method.
  EXPECT_TRUE(r.payments().isEmpty());
  EXPECT_EQ(r.staffName(), QStringLiteral("Sara Nadim"));
  EXPECT_EQ(r.orderNotes(), QStringLiteral("no sugar"));
  EXPECT_FALSE(r.queued());
  EXPECT_FALSE(r.voided());
  ASSERT_EQ(r.lines().size(), 2);
  EXPECT_EQ(r.lines()[0].name(), QStringLiteral("Karak tea"));
  EXPECT_EQ(r.lines()[0].lineTotalMinor(), 700);
  EXPECT_EQ(r.lines()[0].kind(), QStringLiteral("item"));

  EXPECT_EQ(cartLines(), 0);
  // The note belongs to the cart and moves to the order with it; left behind, it would turn up on
  // the next customer's sale.
  EXPECT_EQ(settled(core->cartNote(kCounter)), std::nullopt);
  EXPECT_EQ(count("SELECT COUNT(*) FROM orders WHERE till_id = 'till-stf-teller-01' AND staff_id = 'stf-teller-01'"), 1);
  // The amount is what the sale takes, 1600, and not the 2000 handed over. Tender and change have
  // columns of their own, so the sum of amount_minor stays equal to the money kept.
  EXPECT_EQ(count("SELECT COUNT(*) FROM payments WHERE method_id = 'cash' AND amount_minor = 1600 AND "
                  "tendered_minor = 2000 AND change_minor = 400"),
            1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM order_lines"), 2);
  // Announcements come in batches of areas. They are flattened because the test cares that both
  // areas were named, not in which batch or order.
  QStringList announced;
  for (const QStringList& areas : changes.seen()) announced << areas;
  EXPECT_TRUE(announced.contains(QStringLiteral("orders")));
  EXPECT_TRUE(announced.contains(QStringLiteral("carts")));

  // The stored sale reads back the same, and the next sale takes the next number.
  const ReceiptView again = settled(core->orderReceiptView(r.orderId()));
  EXPECT_EQ(again.totalMinor(), r.totalMinor());
  EXPECT_EQ(again.changeMinor(), 400);
  EXPECT_EQ(again.lines().size(), 2);
  // The time of sale is stored with the order, so a receipt opened again does not show the time of
  // reading.
  EXPECT_EQ(again.createdAt(), r.createdAt());
  add(kKarak);
  EXPECT_EQ(settled(core->checkout(kCounter, input(kCard, 0))).number(), 2);
}

// With no tip method given, the tip joins the card payment: 1600 + 200 is stored as one row of
// 1800. The total stays 1600, because a tip is not part of the sale's price. The 5000 passed as
// tendered is dropped, giving no change on the receipt and NULL in the row.
TEST_F(SimcoreCheckout, CardWithATipOnTheSameMethodIsOnePayment) {
  fillCart();
  const ReceiptView r = settled(core->checkout(kCounter, input(kCard, 5000, 200)));
  EXPECT_EQ(r.totalMinor(), 1600);
  EXPECT_EQ(r.tipMinor(), 200);
  EXPECT_FALSE(r.paidCash());
  EXPECT_EQ(r.cashTenderedMinor(), 0);
  EXPECT_EQ(r.changeMinor(), 0);
  // Cash typed earlier is not a card's tender.
  EXPECT_EQ(count("SELECT COUNT(*) FROM payments WHERE method_id = 'card' AND amount_minor = 1800 AND "
                  "tendered_minor IS NULL"),
            1);
}

// The tip names a method other than the sale's, so it becomes a payment of its own: 1600 by card,
// then 300 in cash. One cash payment is enough to make paidCash true. The tendered amount is 0 and
// the charge still goes through, so a cash tip on a card sale is not held against the tender.
TEST_F(SimcoreCheckout, ACashTipOnACardSaleIsPaidInCash) {
  fillCart();
  const ReceiptView r = settled(core->checkout(kCounter, input(kCard, 0, 300, {}, kCash)));
  EXPECT_TRUE(r.paidCash());
  ASSERT_EQ(r.payments().size(), 2);
  EXPECT_EQ(r.payments()[0].label(), QStringLiteral("Card"));
  EXPECT_EQ(r.payments()[0].amountMinor(), 1600);
  EXPECT_EQ(r.payments()[1].label(), QStringLiteral("Cash"));
  EXPECT_EQ(r.payments()[1].amountMinor(), 300);
}

// The legs 1000 and 600 add up to the total of 1600 and keep their order on the receipt. Nothing
// is passed as tendered, so the cash leg counts as handed over exactly: 600 tendered, no change.
TEST_F(SimcoreCheckout, ASplitIsOnePaymentPerLeg) {
  fillCart();
  const ReceiptView r =
      settled(core->checkout(kCounter, input(kCard, 0, 0, {CheckoutSplit(kCard, 1000), CheckoutSplit(kCash, 600)})));
  EXPECT_EQ(r.methodLabel(), QStringLiteral("Card"));
  ASSERT_EQ(r.payments().size(), 2);
  EXPECT_EQ(r.payments()[0].amountMinor(), 1000);
  EXPECT_EQ(r.payments()[1].amountMinor(), 600);
  EXPECT_TRUE(r.paidCash());
  EXPECT_EQ(r.cashTenderedMinor(), 600);
  EXPECT_EQ(r.changeMinor(), 0);
  EXPECT_EQ(count("SELECT SUM(amount_minor) FROM payments"), 1600);
}

// Two croissants come to 1800. A deal is taken off before the receipt's subtotal, so subtotal and
// deal together give 1800 again, and discountMinor stays 0 because it is kept for discounts on the
// cart. In the cart's totals, by contrast, the deal does count in discountMinor.
TEST_F(SimcoreCheckout, DealsAreOnTheReceiptUnderTheSubtotal) {
  add(kCroissant);
  add(kCroissant);
  settled(core->cartApplyDeal(kCounter, QStringLiteral("deal-2-croissants")));
  const CartTotals totals = settled(core->cartTotals(kCounter));
  // Without this, a deal that took nothing off would satisfy the equalities below with zeros.
  ASSERT_GT(totals.discountMinor(), 0);
  const ReceiptView r = settled(core->checkout(kCounter, input(kCard, 0)));
  ASSERT_EQ(r.deals().size(), 1);
  EXPECT_EQ(r.deals()[0].amountMinor(), totals.discountMinor());
  EXPECT_EQ(r.subtotalMinor() + r.deals()[0].amountMinor(), 1800);
  EXPECT_EQ(r.discountMinor(), 0);
  EXPECT_EQ(r.totalMinor(), totals.totalMinor());
}

TEST_F(SimcoreCheckout, AConfiguredLineKeepsItsSizeAndModifiersOnTheReceipt) {
  // A large latte with two extra shots, as the item sheet adds it.
  SQLite::Statement q(site->store().db(),
                      "INSERT INTO carts (id) VALUES ('counter') ON CONFLICT DO NOTHING");
  // The cart's row may or may not exist yet, hence the insert that tolerates a conflict. It goes
  // in before the line that names it.
  q.exec();
  // unit_minor already holds the price of one configured latte, extras included. The line total is
  // therefore 2500 × 2 = 5000, and the add-on's 600 is shown beside its modifier without being
  // added again.
  SQLite::Statement line(
      site->store().db(),
      "INSERT INTO cart_lines (cart_id, line_key, position, item_id, qty, unit_minor, config) VALUES "
      "('counter', 'ln-1', 1, 'it-latte', 2, 2500, '{\"name\":\"Latte\",\"sizeLabel\":\"Large\",\"addons\":"
      "[{\"addonId\":\"ad-shot\",\"name\":\"Extra shot\",\"qty\":2,\"priceMinor\":600}]}')");
  line.exec();
  const ReceiptView r = settled(core->checkout(kCounter, input(kCard, 0)));
  ASSERT_EQ(r.lines().size(), 1);
  const ReceiptLineView l = r.lines()[0];
  EXPECT_EQ(l.name(), QStringLiteral("Latte"));
  EXPECT_EQ(l.qty(), 2);
  EXPECT_EQ(l.sizeName(), QStringLiteral("Large"));
  EXPECT_EQ(l.lineTotalMinor(), 5000);
  ASSERT_EQ(l.modifiers().size(), 1);
  // The add-on's quantity is folded into the printed name; a modifier has no separate count
  // checked here. Its price is carried over from the config as it stands, 600 and not 1200.
  EXPECT_EQ(l.modifiers()[0].name(), QStringLiteral("Extra shot ×2"));
  EXPECT_EQ(l.modifiers()[0].priceMinor(), 600);
}

// One charge that must be refused. The name becomes part of the gtest name, so it has to be unique
// in the suite and made of letters, digits or underscores.
struct Refusal {
  const char* name;
  // Runs after the cart is filled and before the charge. It may be null, when the charge's input
  // alone is reason enough for the refusal.
  std::function<void(SimcoreCheckout&)> setUp;
  CheckoutInput input;
  KavroError::Tag tag;
  // Compared as a whole string, so rewording a detail in the core means changing it here.
  QString detail;  // the validation's detail; empty for other errors
};

class SimcoreCheckoutRefusal : public SimcoreCheckout, public ::testing::WithParamInterface<Refusal> {};

// The common rule for the refusals: whatever the reason, no order and no payment is written and
// both lines stay in the cart, so the person can correct the charge and send it again.
TEST_P(SimcoreCheckoutRefusal, LeavesTheCartAndMakesNoOrder) {
  const Refusal& c = GetParam();
  fillCart();
  if (c.setUp) c.setUp(*this);
  const KavroError e = failure(core->checkout(kCounter, c.input));
  EXPECT_EQ(e.tag(), c.tag) << e.toString().toStdString();
  if (!c.detail.isEmpty()) {
    // Fatal on purpose: the next line follows the pointer from asValidation, which is only of use
    // when the error is a validation.
    ASSERT_EQ(e.tag(), KavroError::Tag::validation);
    EXPECT_EQ(e.asValidation()->detail, c.detail);
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM orders"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM payments"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM cart_lines"), 2);
}

// The numbers are chosen so that one rule decides. 1599 is one short of 1600; 1600 with a cash tip
// of 100 is short of 1700. SplitShort gives 1500 of 1600, while the legs of SplitLegOfNothing do
// add up to 1600, so the zero leg itself is what is refused. NoOpenTill and AWaiterTakesNoPayments
// send an input that would otherwise be accepted and change the surroundings instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimcoreCheckoutRefusal,
    ::testing::Values(Refusal{"CashShort", nullptr, input(kCash, 1599), KavroError::Tag::validation,
                              QStringLiteral("is less than the amount due")},
                      // The cash tip is cash due too.
                      Refusal{"CashShortOfTheTip", nullptr, input(kCash, 1600, 100),
                              KavroError::Tag::validation, QStringLiteral("is less than the amount due")},
                      Refusal{"UnknownMethod", nullptr, input(MethodId(QStringLiteral("cheque")), 0),
                              KavroError::Tag::validation, QStringLiteral("unknown payment method")},
                      Refusal{"UnknownTipMethod", nullptr, input(kCard, 0, 100, {}, MethodId(QStringLiteral("cheque"))),
                              KavroError::Tag::validation, QStringLiteral("unknown payment method")},
                      Refusal{"NegativeTip", nullptr, input(kCard, 0, -1), KavroError::Tag::validation,
                              QStringLiteral("must not be negative")},
                      Refusal{"SplitShort", nullptr,
                              input(kCard, 0, 0, {CheckoutSplit(kCard, 1000), CheckoutSplit(kCash, 500)}),
                              KavroError::Tag::validation, QStringLiteral("do not add up to the total")},
                      Refusal{"SplitLegOfNothing", nullptr,
                              input(kCard, 0, 0, {CheckoutSplit(kCard, 1600), CheckoutSplit(kCash, 0)}),
                              KavroError::Tag::validation, QStringLiteral("must be greater than zero")},
                      Refusal{"NoOpenTill",
                              [](SimcoreCheckout& t) { t.exec("UPDATE tills SET status = 'closed'"); },
                              input(kCard, 0), KavroError::Tag::validation, QStringLiteral("no open shift")},
                      Refusal{"AWaiterTakesNoPayments", [](SimcoreCheckout& t) { t.signIn("2222"); },
                              input(kCard, 0), KavroError::Tag::forbidden, QString()},
                      Refusal{"UnknownCustomer", nullptr,
                              CheckoutInput({.methodId = kCard, .customerId = QStringLiteral("cu-nobody")}),
                              KavroError::Tag::validation, QStringLiteral("names no customer")}),
    [](const auto& info) { return std::string(info.param.name); });

// A sale the device's storage has no room for reaches the person as a sentence in their language
// that says what to do, never SQLite's words; the cart keeps its lines, and once there is room the
// same charge makes the sale.
struct FullDiskCase {
  const char* name;
  // The locale code given to setLocale; the message is then read in that language.
  const char* language;
};

class SimcoreCheckoutFullDisk : public SimcoreCheckout, public ::testing::WithParamInterface<FullDiskCase> {};

// Brings about a real full-storage failure in SQLite instead of faking one, then lifts the limit
// and charges again. Six karaks with six different notes make six cart lines, the number expected
// after the refusal and again as order lines once the sale goes through.
TEST_P(SimcoreCheckoutFullDisk, IsASentenceAndLosesNothing) {
  // Lines with long notes: the sale's rows take more than a page, so they need the file to grow.
  for (const char letter : {'a', 'b', 'c', 'd', 'e', 'f'})
    settled(core->cartAddConfigured(kCounter, kKarak, std::nullopt, {}, {}, 1, QString(1000, QLatin1Char(letter))));
  // Set before the failure is turned into text, since humanMessage is given the core and its
  // answer is compared with the core's own translation.
  core->setLocale(QString::fromLatin1(GetParam().language));
  // Every page packed and the file held to the pages it has.
  exec("VACUUM");
  // VACUUM must come first: it leaves no free pages and can change the page count read here. With
  // the maximum equal to the present count, the first insert that needs a new page fails as a full
  // disk. SQLite keeps this limit per connection, so it has to be set on the connection the sale
  // is written through.
  exec(("PRAGMA max_page_count = " + std::to_string(count("PRAGMA page_count"))).c_str());

  const KavroError e = failure(core->checkout(kCounter, input(kCard, 0)));
  const QString shown = KavroErrorMessage::humanMessage(*core, e);
  EXPECT_EQ(shown, core->tr(QStringLiteral("err.disk_full")));
  // A key without a text comes back as the key itself. Both sides of the comparison above would
  // then be equal, so this check is what proves that the language has a sentence.
  EXPECT_NE(shown, QStringLiteral("err.disk_full")) << "the language has the text";
  EXPECT_EQ(count("SELECT COUNT(*) FROM orders"), 0);
  EXPECT_EQ(cartLines(), 6) << "the cart keeps its lines";

  // Raises the limit far above the file's size, so that the file can grow again.
  exec("PRAGMA max_page_count = 1073741823");
  // The same input as the failed charge. The failure left nothing to be taken for an earlier sale,
  // so this one makes the first order.
  settled(core->checkout(kCounter, input(kCard, 0)));
  EXPECT_EQ(count("SELECT COUNT(*) FROM orders"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM order_lines"), 6);
  EXPECT_EQ(cartLines(), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, SimcoreCheckoutFullDisk,
                         ::testing::Values(FullDiskCase{"English", "en"}, FullDiskCase{"Arabic", "ar"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The cart is filled before signing out, so the second refusal is due to the session and not to an
// empty cart. The receipt is asked for with an id that does not exist, and the answer is still
// unauthenticated: the session is checked before the order is looked up.
TEST_F(SimcoreCheckout, AnEmptyCartOrNoSessionIsRefused) {
  const KavroError empty = failure(core->checkout(kCounter, input(kCash, 0)));
  ASSERT_EQ(empty.tag(), KavroError::Tag::validation);
  EXPECT_EQ(empty.asValidation()->detail, QStringLiteral("cart is empty"));
  fillCart();
  settled(core->logout(false));
  EXPECT_EQ(failure(core->checkout(kCounter, input(kCash, 2000))).tag(), KavroError::Tag::unauthenticated);
  EXPECT_EQ(failure(core->orderReceiptView(OrderId(QStringLiteral("ord-x")))).tag(), KavroError::Tag::unauthenticated);
}

// Covers a till that sends a charge again because the first answer did not arrive. By then the
// cart is empty, yet the same input is answered with the order already made, and neither orders
// nor payments gain a row.
TEST_F(SimcoreCheckout, TheSameChargeSentAgainAnswersTheSaleItMade) {
  fillCart();
  const CheckoutInput sent = input(kCash, 2000);
  const ReceiptView first = settled(core->checkout(kCounter, sent));
  const ReceiptView retried = settled(core->checkout(kCounter, sent));
  EXPECT_EQ(retried.orderId(), first.orderId());
  EXPECT_EQ(retried.changeMinor(), 400);
  EXPECT_EQ(count("SELECT COUNT(*) FROM orders"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM payments"), 1);
  // Another charge of the emptied cart is no retry.
  const KavroError other = failure(core->checkout(kCounter, input(kCash, 5000)));
  ASSERT_EQ(other.tag(), KavroError::Tag::validation);
  EXPECT_EQ(other.asValidation()->detail, QStringLiteral("cart is empty"));
  // Once the cart holds something again, the same input is a new sale.
  add(kKarak);
  // What is in the cart decides before the likeness of the input does. Otherwise a second customer
  // paying with the same note would be handed the first customer's receipt and go uncharged.
  EXPECT_NE(settled(core->checkout(kCounter, sent)).orderId(), first.orderId());
  EXPECT_EQ(count("SELECT COUNT(*) FROM orders"), 2);
}

// Being offline does not refuse the sale. The queued mark is not frozen into the receipt: the same
// order reads as queued while offline and as not queued once the connection is back, so a view
// held from earlier can be out of date.
TEST_F(SimcoreCheckout, ASaleMadeOfflineIsQueuedUntilItIsSent) {
  fillCart();
  simcore::TestControl::setOffline(true);
  const ReceiptView r = settled(core->checkout(kCounter, input(kCard, 0)));
  EXPECT_TRUE(r.queued());
  EXPECT_TRUE(settled(core->orderReceiptView(r.orderId())).queued());
  simcore::TestControl::setOffline(false);
  EXPECT_FALSE(settled(core->orderReceiptView(r.orderId())).queued());
  // With a session, an unknown order is a validation error; without one it would be
  // unauthenticated, as in AnEmptyCartOrNoSessionIsRefused.
  const KavroError unknown = failure(core->orderReceiptView(OrderId(QStringLiteral("ord-nope"))));
  EXPECT_EQ(unknown.tag(), KavroError::Tag::validation);
}

// Checks what the checkout screen loads before a charge: methods, discount presets, receipt
// footer, the service charge permission and the logo. Positions are compared by index, so the
// order of both lists is part of what is promised.
TEST_F(SimcoreCheckout, PaymentMethodsAndPresets) {
  const QList<PaymentMethodView> methods = settled(core->availablePaymentMethods());
  ASSERT_EQ(methods.size(), 5);
  EXPECT_EQ(methods[0], PaymentMethodView({.id = kCash,
                                           .name = QStringLiteral("Cash"),
                                           .isCash = true,
                                           .icon = QStringLiteral("cash"),
                                           .color = QStringLiteral("#2E7D32")}));
  EXPECT_EQ(methods[1].id(), kCard);
  EXPECT_FALSE(methods[1].isCash());
  EXPECT_EQ(methods[3].icon(), QStringLiteral("qr_code")) << "a method with an icon key of its own";
  // isCash is left out and so expected at its default; the whole view is compared, not just its
  // id.
  EXPECT_EQ(methods[4], PaymentMethodView({.id = MethodId(QStringLiteral("online")),
                                           .name = QStringLiteral("Paid online"),
                                           .icon = QStringLiteral("link"),
                                           .color = QStringLiteral("#455A64")}))
      << "the tender of orders paid on the ordering platform, last";

  const QList<DiscountView> presets = settled(core->listDiscounts());
  ASSERT_EQ(presets.size(), 3);
  // A percentage preset holds a fraction, 0.2 for 20 %, unlike a manual percent, which is given in
  // basis points.
  EXPECT_EQ(presets[0], DiscountView({.id = QStringLiteral("disc-staff"),
                                      .name = QStringLiteral("Staff"),
                                      .kind = QStringLiteral("percentage"),
                                      .value = 0.2,
                                      .active = true}));
  EXPECT_EQ(presets[2].kind(), QStringLiteral("amount"));
  // For a preset of kind amount the same field holds minor units, so 500 is taken off as 500 and
  // the kind must be read before the value.
  EXPECT_DOUBLE_EQ(presets[2].value(), 500);

  EXPECT_EQ(core->receiptFooter(), QStringLiteral("Thank you for your visit!"));
  EXPECT_FALSE(core->canWaiveServiceCharge());  // a teller gives no amount off alone
  EXPECT_EQ(core->orgLogoLocalPath(), std::nullopt);
  // The logo is looked for next to the database file under a fixed name. The empty file made here
  // is enough, so the path depends on the file being there and not on its content, and the second
  // call sees it without a restart.
  QFile logo(QFileInfo(dbPath()).dir().filePath(QStringLiteral("org_logo.png")));
  ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
  logo.close();
  EXPECT_EQ(core->orgLogoLocalPath(), logo.fileName());

  settled(core->logout(false));
  EXPECT_EQ(failure(core->availablePaymentMethods()).tag(), KavroError::Tag::unauthenticated);
}

struct OnlineTenderCase {
  const char* name;
  CheckoutInput input;
};

// The shared steps are in IsRefusedAndTheCartKept; the parameter differs in where the online
// method is put.
class OnlineTenderAtTheCounter : public SimcoreCheckout, public ::testing::WithParamInterface<OnlineTenderCase> {};

// The online tender records money the ordering platform took: a counter sale took none there.
TEST_P(OnlineTenderAtTheCounter, IsRefusedAndTheCartKept) {
  fillCart();
  const KavroError refused = failure(core->checkout(kCounter, GetParam().input));
  ASSERT_EQ(refused.tag(), KavroError::Tag::validation);
  // Checks the sentence shown to the person rather than the raw detail, because it has to tell
  // them what to do next.
  EXPECT_EQ(KavroErrorMessage::humanMessage(*core, refused),
            QStringLiteral("Paid online is only for orders paid on the ordering platform. Choose another method."));
  EXPECT_EQ(cartLines(), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM orders"), 0);
}

// The id of the fifth method in PaymentMethodsAndPresets. It is on offer in that list, so the
// refusal at the counter has to come from the charge.
const MethodId kOnline{QStringLiteral("online")};

// The three places where a method can enter a charge: paying the whole, as one leg of a split, or
// taking the tip. The legs 600 and 1000 add up to 1600, so the split cannot be refused for its
// sum.
INSTANTIATE_TEST_SUITE_P(
    Charges, OnlineTenderAtTheCounter,
    ::testing::Values(OnlineTenderCase{"Whole", input(kOnline, 0)},
                      OnlineTenderCase{"SplitLeg", input(kCard, 0, 0, {CheckoutSplit(kCard, 600), CheckoutSplit(kOnline, 1000)})},
                      OnlineTenderCase{"Tip", input(kCard, 0, 200, {}, kOnline)}),
    [](const auto& info) { return std::string(info.param.name); });

// --- cart discounts ---------------------------------------------------------------------------------

TEST_F(SimcoreCheckout, APresetATellerMayGiveAppliesWithoutApproval) {
  // Deciding and applying are separate calls. The first answers at once and changes nothing, so a
  // screen can ask it before offering the discount; the second puts it on the cart.
  fillCart();
  const QString preset = QStringLiteral("disc-regular");  // 10 %
  EXPECT_EQ(core->decideDiscount(kCounter, QStringLiteral("preset"), preset, std::nullopt, std::nullopt).decision(),
            QStringLiteral("allow"));
  settled(core->applyDiscount(kCounter, QStringLiteral("preset"), preset, std::nullopt, std::nullopt, std::nullopt));
  EXPECT_EQ(settled(core->cartDiscountId(kCounter)), preset);
  const CartDiscountView d = settled(core->cartDiscount(kCounter));
  EXPECT_EQ(d.kind(), QStringLiteral("preset"));
  EXPECT_EQ(d.presetId(), preset);
  // 10 % of 1600 is 160, which leaves 1440. The tax is worked out again from the reduced total:
  // 1440 × 15 / 115 is 187.8, rounded to 188.
  EXPECT_EQ(settled(core->cartTotals(kCounter)), CartTotals({.itemCount = 2,
                                                             .subtotalMinor = 1600,
                                                             .discountMinor = 160,
                                                             .taxMinor = 188,
                                                             .totalMinor = 1440}));

  settled(core->cartClearDiscount(kCounter));
  // A cart without a discount still answers with a view, whose kind is empty; there is no error to
  // catch. The id from cartDiscountId is an empty optional instead.
  EXPECT_EQ(settled(core->cartDiscount(kCounter)).kind(), QString());
  EXPECT_EQ(settled(core->cartDiscountId(kCounter)), std::nullopt);
  EXPECT_EQ(settled(core->cartTotals(kCounter)).totalMinor(), 1600);

  // A shorter way to give a preset, by its id alone. An id that names no preset is refused.
  settled(core->cartSetDiscount(kCounter, QStringLiteral("disc-5")));
  EXPECT_EQ(settled(core->cartTotals(kCounter)).discountMinor(), 500);
  EXPECT_EQ(failure(core->cartSetDiscount(kCounter, QStringLiteral("disc-none"))).tag(), KavroError::Tag::validation);
}

TEST_F(SimcoreCheckout, AManualPercentNeedsAManagersPinAndIsChargedWithIt) {
  fillCart();
  const QString percent = QStringLiteral("manual_percent");
  const ActDecisionView asked = core->decideDiscount(kCounter, percent, std::nullopt, std::nullopt, 1250);
  EXPECT_EQ(asked.decision(), QStringLiteral("needs_approval"));
  EXPECT_EQ(asked.reason(), QStringLiteral("A manager must approve this discount."));

  // Without an approval, or with the teller's own PIN or a wrong one, nothing is given.
  EXPECT_EQ(failure(core->applyDiscount(kCounter, percent, std::nullopt, std::nullopt, 1250, std::nullopt)).tag(),
            KavroError::Tag::forbidden);
  // Two different failures: a PIN that belongs to nobody is a validation error, while the teller's
  // PIN below is a known one whose owner may not approve, hence forbidden.
  const KavroError wrong = failure(core->approveDiscount(QStringLiteral("0000"), kCounter, percent, std::nullopt,
                                                         std::nullopt, 1250));
  ASSERT_EQ(wrong.tag(), KavroError::Tag::validation);
  EXPECT_EQ(wrong.asValidation()->detail, QStringLiteral("wrong pin"));
  EXPECT_EQ(failure(core->approveDiscount(QStringLiteral("1111"), kCounter, percent, std::nullopt, std::nullopt, 1250))
                .tag(),
            KavroError::Tag::forbidden);
  EXPECT_EQ(settled(core->cartDiscount(kCounter)).kind(), QString());

  // The spaces around the PIN are deliberate: they must not make it a wrong one.
  const ApprovalView approval =
      settled(core->approveDiscount(QStringLiteral(" 9999 "), kCounter, percent, std::nullopt, std::nullopt, 1250));
  // An approval covers the discount it was given for, not a bigger one.
  EXPECT_EQ(failure(core->applyDiscount(kCounter, percent, std::nullopt, std::nullopt, 5000, approval)).tag(),
            KavroError::Tag::forbidden);
  // The same approval was just turned down for 5000 and still works here, so a refused use does
  // not spend it.
  settled(core->applyDiscount(kCounter, percent, std::nullopt, std::nullopt, 1250, approval));
  const CartDiscountView d = settled(core->cartDiscount(kCounter));
  EXPECT_EQ(d.kind(), percent);
  EXPECT_EQ(d.percentBps(), 1250);
  // One row, although approving was tried three times: an attempt that failed is not put down as
  // the manager's approval.
  EXPECT_EQ(count("SELECT COUNT(*) FROM manager_actions WHERE act = 'discount' AND approved_by = 'stf-manager-01'"),
            1);

  const ReceiptView r = settled(core->checkout(kCounter, input(kCard, 0)));
  EXPECT_EQ(r.discountMinor(), 200);  // 12.5 % of 1600
  EXPECT_EQ(r.totalMinor(), 1400);
  // The discount went with the sale.
  EXPECT_EQ(settled(core->cartDiscount(kCounter)).kind(), QString());
}

// One question to decideDiscount and its answer. The kind says which of the three optionals
// carries the value: presetId, amountMinor or percentBps.
struct DiscountDecision {
  const char* name;
  const char* pin;  // who is signed in
  QString kind;
  std::optional<QString> presetId;
  std::optional<qint64> amountMinor;
  std::optional<qint64> percentBps;
  QString decision;
};

class SimcoreDiscountDecision : public SimcoreCheckout, public ::testing::WithParamInterface<DiscountDecision> {};

// The cart is left empty on purpose, so the answers here follow from role, kind and value.
// SimcoreDiscountSize fills the cart to test the limits on size.
TEST_P(SimcoreDiscountDecision, Decides) {
  const DiscountDecision& c = GetParam();
  signIn(c.pin);
  EXPECT_EQ(core->decideDiscount(kCounter, c.kind, c.presetId, c.amountMinor, c.percentBps).decision(), c.decision);
}

// The three answers to a discount question: give it, fetch a manager, or do not offer it.
const QString kAllow = QStringLiteral("allow");
const QString kAsk = QStringLiteral("needs_approval");
const QString kDeny = QStringLiteral("deny");

// The manager's rows show that rank does not help when the discount itself makes no sense: 0,
// 10001 basis points (just over 100 %), an unknown preset and an unknown kind are denied for 9999
// too. Staff differ on the same preset: 2222 has to ask, 5555 is denied outright.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimcoreDiscountDecision,
    ::testing::Values(
        DiscountDecision{"TellerAmount", "1111", QStringLiteral("manual_amount"), std::nullopt, 500, std::nullopt, kAsk},
        DiscountDecision{"ManagerPercent", "9999", QStringLiteral("manual_percent"), std::nullopt, std::nullopt, 1250,
                         kAllow},
        DiscountDecision{"WaiterPreset", "2222", QStringLiteral("preset"), QStringLiteral("disc-staff"), std::nullopt,
                         std::nullopt, kAsk},
        DiscountDecision{"KitchenPreset", "5555", QStringLiteral("preset"), QStringLiteral("disc-staff"), std::nullopt,
                         std::nullopt, kDeny},
        DiscountDecision{"AmountOfNothing", "9999", QStringLiteral("manual_amount"), std::nullopt, 0, std::nullopt,
                         kDeny},
        DiscountDecision{"MoreThanEverything", "9999", QStringLiteral("manual_percent"), std::nullopt, std::nullopt,
                         10001, kDeny},
        DiscountDecision{"UnknownPreset", "9999", QStringLiteral("preset"), QStringLiteral("disc-x"), std::nullopt,
                         std::nullopt, kDeny},
        DiscountDecision{"UnknownKind", "9999", QStringLiteral("coupon"), std::nullopt, 100, std::nullopt, kDeny},
        // Past what any amount may be: refused before a manager is asked, not after their PIN.
        DiscountDecision{"TellerAmountPastTheCeiling", "1111", QStringLiteral("manual_amount"), std::nullopt,
                         100'000'000'001, std::nullopt, kDeny}),
    [](const auto& info) { return std::string(info.param.name); });

// A manual discount is given alone only up to the role's share of the cart (the teller's is 10 %).
struct SizeCase {
  const char* name;
  const char* pin;
  QString kind;
  std::optional<qint64> amountMinor;
  std::optional<qint64> percentBps;
  QString decision;
};
class SimcoreDiscountSize : public SimcoreCheckout, public ::testing::WithParamInterface<SizeCase> {};

// SetUp signs in the teller, so signing in again here matters for the other roles. The till stays
// the teller's, which does no harm because nothing is charged.
TEST_P(SimcoreDiscountSize, DecidesByTheShareOfTheCart) {
  const SizeCase& c = GetParam();
  signIn(c.pin);
  fillCart();  // 1600
  EXPECT_EQ(core->decideDiscount(kCounter, c.kind, std::nullopt, c.amountMinor, c.percentBps).decision(), c.decision);
}

// The limit is inclusive: 1000 basis points is exactly 10 % and allowed, 1001 asks. An amount is
// treated differently from a percent: 10 out of 1600 is about 0.6 %, far below the limit, and a
// teller must still ask. A waiter asks even for 1 %.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimcoreDiscountSize,
    ::testing::Values(
        SizeCase{"TellerPercentAtTheLimit", "1111", QStringLiteral("manual_percent"), std::nullopt, 1000, kAllow},
        SizeCase{"TellerPercentOverIt", "1111", QStringLiteral("manual_percent"), std::nullopt, 1001, kAsk},
        SizeCase{"TellerAmountOnlyWithAManager", "1111", QStringLiteral("manual_amount"), 10, std::nullopt, kAsk},
        SizeCase{"ManagerHasNoLimit", "9999", QStringLiteral("manual_percent"), std::nullopt, 9000, kAllow},
        SizeCase{"WaiterAlwaysAsks", "2222", QStringLiteral("manual_percent"), std::nullopt, 100, kAsk}),
    [](const auto& info) { return std::string(info.param.name); });

// A discount that will be refused is refused at every step naming its field, the approval too: nobody
// spends a manager's PIN on it.
TEST_F(SimcoreCheckout, ADiscountThatWillBeRefusedNamesItsFieldBeforeAnyApproval) {
  fillCart();
  const QString amount = QStringLiteral("manual_amount"), percent = QStringLiteral("manual_percent");
  // The field is the name reported with the error. It follows the kind: amountMinor for an amount,
  // percentBps for a percent.
  const struct {
    const char* name;
    QString kind;
    std::optional<qint64> amountMinor;
    std::optional<qint64> percentBps;
    const char* field;
  } cases[] = {
      {"amount past the ceiling", amount, 100'000'000'001, std::nullopt, "amountMinor"},
      {"zero amount", amount, 0, std::nullopt, "amountMinor"},
      {"negative amount", amount, -500, std::nullopt, "amountMinor"},
      {"zero percent", percent, std::nullopt, 0, "percentBps"},
      {"past all of it", percent, std::nullopt, 10001, "percentBps"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives an empty string for errors other than validation. That matches none of the expected
    // names, so such a case fails its comparison instead of following a null pointer.
    const auto field = [](const KavroError& e) { return e.asValidation() ? e.asValidation()->field : QString(); };
    EXPECT_EQ(core->decideDiscount(kCounter, c.kind, std::nullopt, c.amountMinor, c.percentBps).decision(), kDeny);
    // The PIN is the right one, so the refusal can only be about the discount.
    EXPECT_EQ(field(failure(core->approveDiscount(QStringLiteral("9999"), kCounter, c.kind, std::nullopt, c.amountMinor,
                                                  c.percentBps))),
              QString::fromLatin1(c.field));
    // Sent by the teller without an approval, which for a sound discount would be forbidden.
    // Naming the field shows that the value is checked before the approval is.
    EXPECT_EQ(field(failure(core->applyDiscount(kCounter, c.kind, std::nullopt, c.amountMinor, c.percentBps,
                                                std::nullopt))),
              QString::fromLatin1(c.field));
  }
}

// 500 basis points is 5 %, within the teller's limit, so no approver is recorded. 2500 is over it
// and needs the approval, whose giver's name then appears in auxText. The second discount takes
// the first one's place without a clear between them.
TEST_F(SimcoreCheckout, AnApprovalOverTheLimitNamesTheManagerOnTheCart) {
  fillCart();
  const QString percent = QStringLiteral("manual_percent");
  settled(core->applyDiscount(kCounter, percent, std::nullopt, std::nullopt, 500, std::nullopt));
  EXPECT_EQ(settled(core->cartDiscount(kCounter)).auxText(), std::nullopt) << "given alone";
  const ApprovalView approval =
      settled(core->approveDiscount(QStringLiteral("9999"), kCounter, percent, std::nullopt, std::nullopt, 2500));
  settled(core->applyDiscount(kCounter, percent, std::nullopt, std::nullopt, 2500, approval));
  EXPECT_EQ(settled(core->cartDiscount(kCounter)).auxText(), QStringLiteral("Layla Mansour"));
}

// The manager signs in because a teller gives no amount off alone. 5000 off a cart of 700 is cut
// down to 700, so the total stops at zero instead of going negative. The cart the teller filled is
// still there after the change of person.
TEST_F(SimcoreCheckout, AnAmountOffIsHeldToTheCart) {
  add(kKarak);
  signIn("9999");
  settled(core->applyDiscount(kCounter, QStringLiteral("manual_amount"), std::nullopt, 5000, std::nullopt,
                              std::nullopt));
  EXPECT_EQ(settled(core->cartTotals(kCounter)),
            CartTotals({.itemCount = 1, .subtotalMinor = 700, .discountMinor = 700}));
}

// A bill discount belongs to an open ticket instead of a cart and sends the preset's id, kind and
// value together. The value must agree with the preset: 0.2 does, 0.5 does not, and a caller
// cannot raise it by sending another number.
TEST_F(SimcoreCheckout, ABillDiscountIsDecidedOnTheTicketsPreset) {
  SQLite::Statement t(site->store().db(),
                      "INSERT INTO tickets (id, status, opened_at) VALUES ('tk-1', 'open', '2026-12-14T08:00:00Z')");
  t.exec();
  const TicketId ticket(QStringLiteral("tk-1"));
  const QString staff = QStringLiteral("disc-staff");
  const QString percentage = QStringLiteral("percentage");
  EXPECT_EQ(core->decideBillDiscount(ticket, staff, percentage, 0.2).decision(), kAllow);
  // Taking the discount off is asked with kind "none" and no preset. It is allowed without
  // approval, and asking a manager to approve it, as done further down, is a validation error
  // because there is nothing to approve.
  EXPECT_EQ(core->decideBillDiscount(ticket, std::nullopt, QStringLiteral("none"), std::nullopt).decision(), kAllow);
  // A value that is not the preset's, or a ticket that does not exist, is no discount to give.
  EXPECT_EQ(core->decideBillDiscount(ticket, staff, percentage, 0.5).decision(), kDeny);
  EXPECT_EQ(core->decideBillDiscount(TicketId(QStringLiteral("tk-x")), staff, percentage, 0.2).decision(), kDeny);

  signIn("2222");
  EXPECT_EQ(core->decideBillDiscount(ticket, staff, percentage, 0.2).decision(), kAsk);
  const ApprovalView approval = settled(core->approveBillDiscount(QStringLiteral("9999"), ticket, staff, percentage, 0.2));
  EXPECT_EQ(count("SELECT COUNT(*) FROM manager_actions WHERE act = 'bill_discount'"), 1);
  // The approval carries a reference; an empty one would leave nothing to tell it by.
  EXPECT_FALSE(approval.auxRef().isEmpty());
  EXPECT_EQ(failure(core->approveBillDiscount(QStringLiteral("9999"), ticket, std::nullopt, QStringLiteral("none"),
                                              std::nullopt))
                .tag(),
            KavroError::Tag::validation);

  settled(core->logout(false));
  // Signed out, the question is still answered, with a denial and not an error, so a caller
  // reading the decision needs no separate path for it.
  EXPECT_EQ(core->decideBillDiscount(ticket, staff, percentage, 0.2).decision(), kDeny);
  EXPECT_EQ(core->decideDiscount(kCounter, QStringLiteral("preset"), staff, std::nullopt, std::nullopt).decision(),
            kDeny);
}

// The first four wrong PINs are ordinary validation errors. The fifth is already the throttle, a
// server error with its own code, so callers must tell the two apart by tag.
TEST_F(SimcoreCheckout, WrongManagerPinsAreThrottled) {
  // Hands back the core's pending answer unsettled, since failure() is what waits for it and takes
  // out the error.
  const auto approve = [&](const char* pin) {
    return core->approveDiscount(QString::fromLatin1(pin), kCounter, QStringLiteral("manual_amount"), std::nullopt,
                                 100, std::nullopt);
  };
  for (int i = 0; i < 4; ++i) EXPECT_EQ(failure(approve("0000")).tag(), KavroError::Tag::validation);
  const KavroError fifth = failure(approve("0000"));
  ASSERT_EQ(fifth.tag(), KavroError::Tag::server);
  EXPECT_EQ(fifth.asServer()->code, QStringLiteral("PIN_THROTTLED"));
  // The right PIN waits too; the sign-in's own PINs are counted apart.
  EXPECT_EQ(failure(approve("9999")).tag(), KavroError::Tag::server);
  EXPECT_EQ(core->pinWaitSeconds(), 0u);
}

// --- tender arithmetic ------------------------------------------------------------------------------

struct TenderCase {
  const char* name;
  // The tip is not included in due; the summary adds it.
  qint64 due, tip;
  bool tipIsCash;
  qint64 tendered;
  QList<CheckoutSplit> legs;
  bool hasBillTotals, extrasOnTop;
  TenderSummaryView expected;
};

// Builds on the fixture for its core; the cart stays empty and the sums come from the arguments.
class SimcoreTender : public SimcoreCheckout, public ::testing::WithParamInterface<TenderCase> {};

TEST_P(SimcoreTender, Summary) {
  const TenderCase& c = GetParam();
  EXPECT_EQ(core->tenderSummary(c.due, c.tip, c.tipIsCash, c.tendered, c.legs, c.hasBillTotals, c.extrasOnTop),
            c.expected);
}

const QString kTotal = QStringLiteral("order.total");

// The charge is due plus tip; cash due takes in the tip only when it is paid in cash, so 1600 with
// a tip of 200 is 1800 or 1600. Tendering 2000 then gives 200 or 400 back. Too little shows as
// shortMinor, 1600 − 1000 = 600, not as negative change. With split legs, splitRestMinor is what
// they leave open and goes below zero when they overshoot: 1600 − 1700 = −100. Fields not named
// are expected at their defaults.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimcoreTender,
    ::testing::Values(TenderCase{"Change",
                                 1600,
                                 0,
                                 true,
                                 2000,
                                 {},
                                 true,
                                 false,
                                 TenderSummaryView({.chargeMinor = 1600,
                                                    .cashDueMinor = 1600,
                                                    .changeMinor = 400,
                                                    .labelKey = kTotal,
                                                    .showsChange = true})},
                      TenderCase{"Short",
                                 1600,
                                 0,
                                 true,
                                 1000,
                                 {},
                                 true,
                                 false,
                                 TenderSummaryView({.chargeMinor = 1600,
                                                    .cashDueMinor = 1600,
                                                    .shortMinor = 600,
                                                    .labelKey = kTotal,
                                                    .showsChange = true})},
                      TenderCase{"CashTipIsCashDue",
                                 1600,
                                 200,
                                 true,
                                 2000,
                                 {},
                                 true,
                                 false,
                                 TenderSummaryView({.chargeMinor = 1800,
                                                    .cashDueMinor = 1800,
                                                    .changeMinor = 200,
                                                    .labelKey = kTotal,
                                                    .showsChange = true})},
                      TenderCase{"CardTipIsNot",
                                 1600,
                                 200,
                                 false,
                                 2000,
                                 {},
                                 true,
                                 false,
                                 TenderSummaryView({.chargeMinor = 1800,
                                                    .cashDueMinor = 1600,
                                                    .changeMinor = 400,
                                                    .labelKey = kTotal,
                                                    .showsChange = true})},
                      TenderCase{"SplitRest",
                                 1600,
                                 0,
                                 true,
                                 0,
                                 {CheckoutSplit(kCard, 1000)},
                                 true,
                                 false,
                                 TenderSummaryView({.chargeMinor = 1600,
                                                    .cashDueMinor = 1600,
                                                    .splitRestMinor = 600,
                                                    .labelKey = kTotal})},
                      TenderCase{"SplitOver",
                                 1600,
                                 0,
                                 true,
                                 0,
                                 {CheckoutSplit(kCard, 1000), CheckoutSplit(kCash, 700)},
                                 true,
                                 false,
                                 TenderSummaryView({.chargeMinor = 1600,
                                                    .cashDueMinor = 1600,
                                                    .splitRestMinor = -100,
                                                    .labelKey = kTotal})},
                      TenderCase{"BillWithoutTotals",
                                 1600,
                                 0,
                                 true,
                                 0,
                                 {},
                                 false,
                                 true,
                                 TenderSummaryView({.chargeMinor = 1600,
                                                    .cashDueMinor = 1600,
                                                    .shortMinor = 1600,
                                                    .labelKey = QStringLiteral("order.subtotal"),
                                                    .subtotalOnly = true,
                                                    .showsChange = true})}),
    [](const auto& info) { return std::string(info.param.name); });

// Calls the core's helpers for the payment screen, which take their numbers as arguments and need
// no cart. The sums use round figures so that the rest can be followed by hand.
TEST_F(SimcoreCheckout, QuickTendersSplitsAndTaxReading) {
  QList<qint64> amounts;
  for (const CashQuickTenderView& t : core->cashQuickTenders(2345, QStringLiteral("SAR"))) amounts << t.amountMinor();
  // The offers fit rounding 2345 up to the next 500, 1000, 5000 and 10000.
  EXPECT_EQ(amounts, (QList<qint64>{2500, 3000, 5000, 10000}));
  EXPECT_EQ(core->cashQuickTenders(2345, QStringLiteral("SAR"))[0].label(), QStringLiteral("25"));
  EXPECT_TRUE(core->cashQuickTenders(0, QStringLiteral("SAR")).isEmpty());
  amounts.clear();
  for (const CashQuickTenderView& t : core->cashQuickTenders(1000, QStringLiteral("SAR"))) amounts << t.amountMinor();
  // An amount that is already round is not offered itself: 1000 starts at 1500, so the buttons
  // stand for notes larger than the price.
  EXPECT_EQ(amounts, (QList<qint64>{1500, 2000, 5000, 10000}));

  const MethodId wallet{QStringLiteral("wallet")};
  // The order of the legs matters, since the rest is offered to the first one still untouched,
  // here cash before wallet.
  const QList<CheckoutSplit> legs{CheckoutSplit(kCash, 0), CheckoutSplit(kCard, 3000), CheckoutSplit(wallet, 0)};
  // The first method the user has not filled takes the rest.
  EXPECT_EQ(core->splitAutoFill(10000, legs, {kCard}, kCard), CheckoutSplit(kCash, 7000));
  // Cash counts as filled by the user although its leg is 0, so it is passed over and the wallet
  // gets 10000 − 3000 = 7000. Once the three methods are filled there is nowhere to put the rest,
  // and the answer is empty.
  EXPECT_EQ(core->splitAutoFill(10000, legs, {kCard, kCash}, kCash), CheckoutSplit(wallet, 7000));
  EXPECT_EQ(core->splitAutoFill(10000, legs, {kCard, kCash, wallet}, wallet), std::nullopt);
  EXPECT_EQ(core->splitRestHere(10000, legs, wallet), 7000);
  // The card leg of 3000 is already more than 2000; the rest stops at 0 instead of becoming −1000.
  EXPECT_EQ(core->splitRestHere(2000, legs, wallet), 0);

  EXPECT_TRUE(core->saleTaxInclusive(1600, 0, 0, 0, 209, 1600));
  // Here the tax was added on top: 1600 − 100 = 1500, and 1500 + 225 = 1725. In the call above the
  // total equals the subtotal although there is tax of 209, so the tax must be inside the price.
  EXPECT_FALSE(core->saleTaxInclusive(1600, 100, 0, 0, 225, 1725));
  // With no tax both readings give the same total; the answer is then inclusive.
  EXPECT_TRUE(core->saleTaxInclusive(1600, 0, 0, 0, 0, 1600));
}

}  // namespace
}  // namespace kavro
