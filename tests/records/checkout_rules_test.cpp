// The checkout's rules: the sale's number text and name, the receipt's rows, discounts as sent,
// split legs and what a cart's charge sends.
#include <gtest/gtest.h>

#include "records/checkout_rules.h"
#include "records/online_tender.h"

namespace kavro::checkout {
namespace {

using Mods = QList<ReceiptModifierView>;

// Sets just the five fields that the number and the name are read from. Totals, lines and payments
// stay at their defaults, so they can't influence a case.
ReceiptView receipt(QString orderId, std::optional<qint64> number, QString displayRef, bool queued = false,
                    std::optional<QString> reference = std::nullopt) {
  return ReceiptView({.orderId = OrderId(orderId),
                      .number = number,
                      .displayRef = displayRef,
                      .reference = reference,
                      .queued = queued});
}

// Pairs one receipt with the two texts it should give. The number is a plain text because it can
// fall back as far as the order id, while the name may be missing altogether, and nullopt states
// that.
struct NumberCase {
  const char* name;
  ReceiptView receipt;
  QString number;
  std::optional<QString> cartSaleName;
};

class ReceiptNumber : public ::testing::TestWithParam<NumberCase> {};

// The true marks the sale as one from the cart. The same receipt can get another name when it
// comes from a bill, which the SaleName test below covers.
TEST_P(ReceiptNumber, TextAndSaleName) {
  EXPECT_EQ(receiptNumberText(GetParam().receipt), GetParam().number);
  EXPECT_EQ(saleName(GetParam().receipt, true), GetParam().cartSaleName);
}

// The number text goes from the display reference to the number and then to the id up to its first
// dash, in capitals and without a #: test-print gives TEST, and a1b2c3d4 has no dash and is taken
// whole. The sale name doesn't fall back that way, so a sale that isn't queued and has neither
// number nor reference has none. A queued cart sale takes the id's first eight characters as they
// are, so abcdef0123-45 gives #abcdef01, yet a display reference still beats it. A reference such
// as T4 is used without a #.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReceiptNumber,
    ::testing::Values(
        NumberCase{"DisplayRefFirst", receipt("ord-1", 42, "A-7", true), "#A-7", QStringLiteral("#A-7")},
        NumberCase{"ThenTheNumber", receipt("ord-1", 42, ""), "#42", QStringLiteral("#42")},
        NumberCase{"ThenTheIdsFirstPart", receipt("test-print", std::nullopt, ""), "TEST", std::nullopt},
        NumberCase{"AnIdWithoutADash", receipt("a1b2c3d4", std::nullopt, ""), "A1B2C3D4", std::nullopt},
        // A queued cart sale is named by its id before its number.
        NumberCase{"QueuedCartSale", receipt("abcdef0123-45", 42, "", true), "#42", QStringLiteral("#abcdef01")},
        NumberCase{"ByItsReference", receipt("x-1", std::nullopt, "", false, QStringLiteral("T4")), "X",
                   QStringLiteral("T4")}),
    [](const auto& info) { return std::string(info.param.name); });

// The false says that the sale isn't from the cart. The id rule for queued sales then doesn't
// apply, and the result is #42 rather than #abcdef01.
TEST(SaleName, AQueuedSaleFromABillKeepsItsNumber) {
  EXPECT_EQ(saleName(receipt("abcdef0123", 42, "", true), false), QStringLiteral("#42"));
}

// --- rows --------------------------------------------------------------------------------------------

QString money(qint64 minor) {
  // Bare minor units, with no currency or decimals, so the expected rows show the exact amounts
  // that the rules worked out.
  return QString::number(minor);
}

// The total is for the whole line and not for one piece: a quantity of 2 with a total of 1000
// means 500 each. Modifier and extra prices, by contrast, are per piece.
ReceiptLineView item(qint64 qty, qint64 total, Mods modifiers, Mods extras = {},
                     std::optional<QString> size = std::nullopt, std::optional<QString> note = std::nullopt,
                     std::optional<QString> comp = std::nullopt) {
  // The comp amount follows the label: with a label it is 300, without one 0, so a case can't hold
  // one and lack the other. The line total isn't lowered by it here.
  return ReceiptLineView({.name = QStringLiteral("Latte"),
                          .qty = qty,
                          .sizeName = size,
                          .lineTotalMinor = total,
                          .staffCompLabel = comp,
                          .staffCompMinor = comp ? 300 : 0,
                          .modifiers = modifiers,
                          .extras = extras,
                          .kind = QStringLiteral("item"),
                          .note = note});
}

// The texts go through fromUtf8 because the cases hold characters outside ASCII, such as × and ★.
// The two flags are strong and then muted, an order that is easy to swap when adding a row.
ReceiptRow row(const char* label, const char* value, bool strong = false, bool muted = false, const char* key = "") {
  return ReceiptRow{QString::fromUtf8(label), QString::fromUtf8(value), strong, muted, QString::fromUtf8(key)};
}

struct LineCase {
  const char* name;
  ReceiptLineView line;
  // In printing order. The indentation is part of the label: two spaces for what belongs to the
  // line, four for what belongs to a part of a combo.
  QList<ReceiptRow> rows;
};

// The Combo case adds up like this: the first row is 2 × 3500 = 7000, without the combo's size.
// The latte's extra of 200 is shown as 100 on its own row and 100 on the oat milk's. These extras
// are per combo, so 7000 + 2 × 200 gives the line total of 7400. The croissant has no extra and so
// gets an empty value.
class ReceiptLineRows : public ::testing::TestWithParam<LineCase> {};

// The note's label and the money formatter are handed in, which keeps the expected rows free of
// language and currency. Whole lists are compared, so a row too many or in the wrong place fails
// as well.
TEST_P(ReceiptLineRows, Rows) {
  EXPECT_EQ(lineRows(GetParam().line, QStringLiteral("Note:"), &money), GetParam().rows);
}

// One priced and one free modifier are enough for the cases: whether a line is broken down depends
// on there being an add-on with a price.
const ReceiptModifierView kOat(QStringLiteral("Oat milk"), 100);
const ReceiptModifierView kFree(QStringLiteral("No sugar"), 0);

// BrokenDown: 1000 / 2 = 500 a piece, less 100 for the oat milk, leaves 400 for the latte, and a
// closing row repeats 2 × 500. This needs a priced add-on and sums that come out exactly. 1001
// can't be halved, free modifiers leave nothing to split off, and 50 can't hold a modifier of 100.
// Such lines show the whole total in the first row, with the quantity before the name if it is
// above 1, and their modifiers carry no amount. The size check ignores outer blanks and letter
// case, so " One_Size " is hidden.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReceiptLineRows,
    ::testing::Values(
        LineCase{"BrokenDown",
                 item(2, 1000, {kOat}),
                 {row("Latte", "400", true), row("  + Oat milk", "+100", false, true),
                  row("2 × 500", "1000", true)}},
        // The optionals are priced with the add-ons.
        LineCase{"ExtrasCount",
                 item(1, 700, {}, {kOat}),
                 {row("Latte", "600", true), row("  + Oat milk", "+100", false, true),
                  row("1 × 700", "700", true)}},
        LineCase{"UnevenTotal",
                 item(2, 1001, {kOat}),
                 {row("2× Latte", "1001", true), row("  + Oat milk", "", false, true)}},
        LineCase{"FreeModifiersOnly",
                 item(3, 1500, {kFree}),
                 {row("3× Latte", "1500", true), row("  + No sugar", "", false, true)}},
        LineCase{"ModifiersDearerThanTheUnit",
                 item(1, 50, {kOat}),
                 {row("Latte", "50", true), row("  + Oat milk", "", false, true)}},
        LineCase{"NoQuantityCountsAsOne", item(0, 700, {}), {row("Latte", "700", true)}},
        LineCase{
            "SizeShown", item(1, 700, {}, {}, QStringLiteral("Large")), {row("Latte (Large)", "700", true)}},
        LineCase{"OneSizeNotShown",
                 item(1, 700, {}, {}, QStringLiteral(" One_Size ")),
                 {row("Latte", "700", true)}},
        LineCase{"CompAndNote",
                 item(1, 700, {}, {}, std::nullopt, QStringLiteral("hot"), QStringLiteral("Sara")),
                 {row("Latte", "700", true), row("  ★ Sara", "-300", false, false, "receipt-staff-comp"),
                  row("  Note: hot", "", false, true)}},
        LineCase{"Combo",
                 ReceiptLineView({.name = QStringLiteral("Breakfast"),
                                  .qty = 2,
                                  .sizeName = QStringLiteral("Large"),
                                  .lineTotalMinor = 7400,
                                  .kind = QStringLiteral("combo"),
                                  .comboUnitMinor = 3500,
                                  .parts = {ReceiptPartView({.name = QStringLiteral("Latte"),
                                                             .qty = 1,
                                                             .sizeName = QStringLiteral("Large"),
                                                             .extraMinor = 200,
                                                             .modifiers = {kOat},
                                                             .extras = {kFree},
                                                             .note = QStringLiteral("extra hot")}),
                                            ReceiptPartView({.name = QStringLiteral("Croissant"), .qty = 1})},
                                  .note = QStringLiteral("to go")}),
                 // The latte's 200 holds its oat milk's 100: each amount once.
                 {row("2× Breakfast", "7000", true, false, "receipt-combo-Breakfast"),
                  row("  1× Latte (Large)", "+100"), row("    + Oat milk", "+100", false, true),
                  row("    + No sugar", "", false, true), row("    Note: extra hot", "", false, true),
                  row("  1× Croissant", ""), row("  Note: to go", "", false, true)}}),
    [](const auto& info) { return std::string(info.param.name); });

// The amounts agree with each other: 1500 less 100 is 1400, and the tax of 209 is not added
// because prices include it. The method label stays Cash whatever paidCash says, and the waiver
// note is set even when nothing was waived. TotalsAndACashSale therefore also proves that the note
// needs a waived amount to show.
ReceiptView sale(qint64 cashTendered, qint64 change, bool paidCash, QList<ReceiptPaymentView> payments,
                 QList<ReceiptDealView> deals = {}, qint64 serviceWaived = 0) {
  return ReceiptView({.orderId = OrderId(QStringLiteral("ord-1")),
                      .number = 1,
                      .methodLabel = QStringLiteral("Cash"),
                      .subtotalMinor = 1500,
                      .discountMinor = 100,
                      .taxMinor = 209,
                      .taxInclusive = true,
                      .taxRate = 0.15,
                      .serviceWaivedMinor = serviceWaived,
                      .serviceWaivedNote = QStringLiteral("birthday"),
                      .totalMinor = 1400,
                      .cashTenderedMinor = cashTendered,
                      .changeMinor = change,
                      .paidCash = paidCash,
                      .payments = payments,
                      .deals = deals});
}

// Flattens each row to label=value so that a whole receipt can be compared in one list. The strong
// and muted flags and the key are lost here, so tests that care about them look at the rows
// themselves.
QStringList labels(const QList<ReceiptRow>& rows) {
  QStringList out;
  for (const ReceiptRow& r : rows) out << r.label + QLatin1Char('=') + r.value;
  return out;
}

// The translator returns the key it is given, which makes the expected labels independent of a
// language. ORDER.TOTAL in capitals shows that the label is raised after the lookup. The discount
// carries the minus sign U+2212, not a hyphen, and the tax rate of 0.15 reads as 15%. The mid(5)
// further down skips the five rows from the subtotal to the note on included tax.
TEST(ReceiptMoneyRows, TotalsAndACashSale) {
  const auto tr = [](const QString& key) { return key; };
  EXPECT_EQ(labels(moneyRows(sale(2000, 600, true, {}), tr, &money)),
            (QStringList{"order.subtotal=1500", "order.discount=\u2212100", "receipt.vat (15%)=209",
                         "ORDER.TOTAL=1400", "receipt.prices_include_vat (15%)=", "receipt.cash=2000",
                         "order.change=600"}));
  // Cash and change show for a cash sale even when nothing was handed over.
  EXPECT_EQ(labels(moneyRows(sale(0, 0, true, {}), tr, &money)).mid(5),
            (QStringList{"receipt.cash=0", "order.change=0"}));
}

// The sale is marked as paid in cash with nothing tendered, as in the test above, but now it has
// payments. They replace the cash and change rows, which would otherwise show as 0.
TEST(ReceiptMoneyRows, DealsPaymentsAndTheWaivedService) {
  const auto tr = [](const QString& key) { return key; };
  // The sale's subtotal of 1500 is already net of the deal, so the 300 is added back for the first
  // row: 1500 + 300 = 1800. The deal's own row then takes it off again, and the two agree with the
  // total.
  const QList<ReceiptRow> rows =
      moneyRows(sale(0, 0, true, {ReceiptPaymentView("Card", 1000), ReceiptPaymentView("Cash", 400)},
                     {ReceiptDealView("2 for 15", 300)}, 250),
                tr, &money);
  // The subtotal is shown before the deals' savings.
  EXPECT_EQ(rows[0], row("order.subtotal", "1800"));
  // Compared as a full row because the key matters here: it is the prefix receipt-deal- followed
  // by the deal's name.
  EXPECT_EQ(rows[1], row("2 for 15", "\u2212300", false, false, "receipt-deal-2 for 15"));
  // Six rows come before these: subtotal, deal, discount, tax, total and the note on included tax.
  // The waived amount and its reason follow, and the payments come last in the order they were
  // given.
  EXPECT_EQ(labels(rows).mid(6), (QStringList{"receipt.service_waived=\u2212250", "birthday=", "Card=1000",
                                              "Cash=400"}));
  // labels() drops the flag, so it has to be read from the row.
  EXPECT_TRUE(rows[6].muted);
  // After the payments, cash and change only when both are above 0.
  EXPECT_EQ(labels(moneyRows(sale(500, 100, true, {ReceiptPaymentView("Cash", 400)}), tr, &money)).mid(5),
            (QStringList{"Cash=400", "receipt.cash=500", "order.change=100"}));
}

// The sale's total stays 1400 and the tip is kept apart from it, so the charged row is their sum:
// 1400 + 300 = 1700.
TEST(ReceiptMoneyRows, ATipShowsTheAmountCharged) {
  const auto tr = [](const QString& key) { return key; };
  const QStringList rows = labels(moneyRows(sale(0, 0, false, {}).withTipMinor(300), tr, &money));
  // Looks the tip up instead of fixing its index, so that a new row above it doesn't break this
  // test. What counts is that the charged row comes straight after.
  const qsizetype tip = rows.indexOf("order.tip=300");
  // Has to stop the test: with a missing tip the index is -1, and the next check would read row 0
  // and report a misleading difference.
  ASSERT_GE(tip, 0) << rows.join(' ').toStdString();
  EXPECT_EQ(rows.value(tip + 1), "RECEIPT.CHARGED=1700");
  // With no tip the amount charged would only repeat the total, so the row is left out.
  EXPECT_FALSE(labels(moneyRows(sale(0, 0, false, {}), tr, &money)).join(' ').contains("RECEIPT.CHARGED"));
}

// Without a list of payments the label stored with the sale is used. With two payments that label
// could name just one of them, so the translated split text takes its place.
TEST(SaleMethodLabel, ASalePaidMoreThanOneWayIsSplit) {
  const auto tr = [](const QString& key) { return key; };
  EXPECT_EQ(saleMethodLabel(sale(0, 0, false, {}), tr), "Cash");
  EXPECT_EQ(saleMethodLabel(sale(0, 0, true, {ReceiptPaymentView("Cash", 1000), ReceiptPaymentView("Card", 400)}), tr),
            "order.paid_split");
}

// --- discounts and decisions -------------------------------------------------------------------------

struct PercentCase {
  const char* name;
  // The text as it stands in the field: a comma or a point may be the decimal mark, and outer
  // blanks are allowed.
  const char* typed;
  // Hundredths of a percent, so 12.5 becomes 1250. Expecting nullopt means that the text gives no
  // discount at all, which covers bad text as well as values that round to 0.
  std::optional<qint64> bps;
};

class TypedPercent : public ::testing::TestWithParam<PercentCase> {};

TEST_P(TypedPercent, InBasisPoints) {
  EXPECT_EQ(percentBps(QString::fromUtf8(GetParam().typed)), GetParam().bps);
}

// The halves must be rounded on the decimal text. 1.005 is 100.5 basis points and goes up to 101,
// whereas the nearest double lies just below 1.005 and would give 100. 0.005 is half a point and
// becomes 1, while 0.004 rounds to 0 and is refused. The whole text has to be a number, so 12%
// fails on its sign. The twenty nines would pass the range of qint64 once multiplied by 100, and
// are refused rather than wrapped.
INSTANTIATE_TEST_SUITE_P(Cases, TypedPercent,
                         ::testing::Values(PercentCase{"Comma", "12,5", 1250}, PercentCase{"Point", "12.5", 1250},
                                           PercentCase{"Whole", " 10 ", 1000}, PercentCase{"Hundredth", "0.01", 1},
                                           PercentCase{"TooSmall", "0.004", std::nullopt},
                                           PercentCase{"Zero", "0", std::nullopt},
                                           PercentCase{"Negative", "-5", std::nullopt},
                                           PercentCase{"Empty", "", std::nullopt},
                                           PercentCase{"NoNumber", "ten", std::nullopt},
                                           PercentCase{"Huge", "1e400", std::nullopt},
                                           PercentCase{"HalfAwayFromZeroExactly", "1.005", 101},
                                           PercentCase{"HalfOfABasisPoint", "0.005", 1},
                                           PercentCase{"BelowHalf", "12.3449", 1234},
                                           PercentCase{"TwoHalves", "12.345", 1235},
                                           PercentCase{"Exponent", "1.25e1", 1250},
                                           PercentCase{"TrailingText", "12%", std::nullopt},
                                           PercentCase{"TwoPoints", "1.2.3", std::nullopt},
                                           PercentCase{"TooLargeForBasisPoints", "99999999999999999999", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// Goes through both directions: first the label made from basis points, then the request built
// from the sheet's fields. The label has at most one decimal and drops it when it is 0.
TEST(Discounts, WhatTheSheetSends) {
  EXPECT_EQ(percentLabel(1250), QStringLiteral("12.5%"));
  EXPECT_EQ(percentLabel(1000), QStringLiteral("10%"));
  // 5005 is 50.05%, which rounds to 50.1. The nearest double to 50.05 is slightly smaller and
  // would round to 50.0, so the rounding has to work on whole numbers.
  EXPECT_EQ(percentLabel(5005), QStringLiteral("50.1%")) << "a half that a double would lose";
  // 4 basis points are 0.04% and disappear in the label, while 5 are 0.05% and round up to 0.1%.
  EXPECT_EQ(percentLabel(4), QStringLiteral("0%"));
  EXPECT_EQ(percentLabel(5), QStringLiteral("0.1%"));
  const QString none;
  // A request holds the kind, the preset's id, the amount and the basis points, in that order.
  // Each kind fills in its own value and leaves the others at nullopt.
  EXPECT_EQ(discountAsk(QStringLiteral("manual_percent"), std::nullopt, 0, QStringLiteral("12,5")),
            (DiscountAsk{QStringLiteral("manual_percent"), std::nullopt, std::nullopt, 1250}));
  // 0.001% is a tenth of a basis point and rounds to 0, so there is nothing to send.
  EXPECT_EQ(discountAsk(QStringLiteral("manual_percent"), std::nullopt, 0, QStringLiteral("0.001")), std::nullopt);
  EXPECT_EQ(discountAsk(QStringLiteral("manual_amount"), std::nullopt, 500, none),
            (DiscountAsk{QStringLiteral("manual_amount"), std::nullopt, 500, std::nullopt}));
  EXPECT_EQ(discountAsk(QStringLiteral("manual_amount"), std::nullopt, 0, none), std::nullopt);
  // A preset sends its id alone, and without an id there is no request.
  EXPECT_EQ(discountAsk(QStringLiteral("preset"), QStringLiteral("disc-5"), 0, none),
            (DiscountAsk{QStringLiteral("preset"), QStringLiteral("disc-5"), std::nullopt, std::nullopt}));
  EXPECT_EQ(discountAsk(QStringLiteral("preset"), std::nullopt, 0, none), std::nullopt);
  // An unknown kind gives no request, even though the amount of 500 would do for manual_amount.
  EXPECT_EQ(discountAsk(QStringLiteral("coupon"), std::nullopt, 500, none), std::nullopt);
}

// --- tender ------------------------------------------------------------------------------------------

const PaymentMethodView kCash({.id = MethodId(QStringLiteral("cash")),
                               .name = QStringLiteral("Cash"),
                               .isCash = true,
                               .icon = QStringLiteral("cash"),
                               .color = QStringLiteral("#000000")});
// isCash is left at its default, and the tip tests below rely on the card not counting as cash.
const PaymentMethodView kCard({.id = MethodId(QStringLiteral("card")),
                               .name = QStringLiteral("Card"),
                               .icon = QStringLiteral("card"),
                               .color = QStringLiteral("#000000")});

// --- the methods offered --------------------------------------------------------------------------

const PaymentMethodView kOnline({.id = MethodId(QStringLiteral("online")),
                                 .name = QStringLiteral("Paid online"),
                                 .icon = QStringLiteral("link"),
                                 .color = QStringLiteral("#000000")});

// Apart from the payment label, each order is the same, so a difference in the methods offered can
// come from nothing else.
DeliveryOrderView orderPaidBy(std::optional<QString> payment) {
  return DeliveryOrderView({.id = QStringLiteral("d-1"),
                            .fulfilment = QStringLiteral("pickup"),
                            .status = QStringLiteral("confirmed"),
                            .customerName = QStringLiteral("Huda"),
                            .customerPhone = QStringLiteral("+966500000000"),
                            .paymentLabel = std::move(payment),
                            .subtotalMinor = 3000,
                            .totalMinor = 3000,
                            .taxMinor = 391,
                            .placedAt = QStringLiteral("2026-12-14T09:00:00Z")});
}

struct OfferCase {
  const char* name;
  QList<PaymentMethodView> branch;
  // nullopt stands for a cart or a bill, where no online order is being settled.
  std::optional<DeliveryOrderView> online;
  QStringList offered;
};

class MethodsOffered : public ::testing::TestWithParam<OfferCase> {};

// The ids are compared as a list, so the methods must also keep the branch's order.
TEST_P(MethodsOffered, TheOnlineTenderSettlesOnlyWhatWasPaidOnline) {
  QStringList ids;
  for (const PaymentMethodView& m : offeredMethods(GetParam().branch, GetParam().online)) ids << m.id().wire();
  EXPECT_EQ(ids, GetParam().offered);
}

// The online tender and the ordinary methods exclude each other: an order paid online gets that
// tender alone, everything else gets the rest. The payment label is matched without regard to
// outer blanks and letter case. An order without a label counts as not paid online. If the branch
// lacks the online tender, its other methods are offered instead of an empty list.
INSTANTIATE_TEST_SUITE_P(
    Targets, MethodsOffered,
    ::testing::Values(
        OfferCase{"ACartOrABill", {kCash, kCard, kOnline}, std::nullopt, {"cash", "card"}},
        OfferCase{"AnOrderPaidOnline", {kCash, kCard, kOnline}, orderPaidBy(QStringLiteral("Paid online")), {"online"}},
        OfferCase{"ItsPaymentInOtherLettersAndBlanks",
                  {kCash, kOnline},
                  orderPaidBy(QStringLiteral("  paid ONLINE ")),
                  {"online"}},
        OfferCase{"AnOrderPaidOnDelivery",
                  {kCash, kCard, kOnline},
                  orderPaidBy(QStringLiteral("Cash on delivery")),
                  {"cash", "card"}},
        OfferCase{"AnOrderThatSaysNothingOfItsPayment", {kCash, kOnline}, orderPaidBy(std::nullopt), {"cash"}},
        OfferCase{"ABranchWithoutTheOnlineTender",
                  {kCash, kCard},
                  orderPaidBy(QStringLiteral("Paid online")),
                  {"cash", "card"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The amounts keep the order in which methods were first entered. Setting a method to 0 doesn't
// remove its entry, so the card is still ahead of the cash when it gets its 500 back.
TEST(SplitLegs, OrderLargestAndAllMethods) {
  SplitAmounts amounts = withAmount({}, MethodId(QStringLiteral("card")), 500);
  amounts = withAmount(amounts, MethodId(QStringLiteral("cash")), 500);
  amounts = withAmount(amounts, MethodId(QStringLiteral("card")), 0);
  amounts = withAmount(amounts, MethodId(QStringLiteral("card")), 500);  // keeps its place
  EXPECT_EQ(splitLegs(amounts), (QList<CheckoutSplit>{CheckoutSplit(MethodId("card"), 500), CheckoutSplit(MethodId("cash"), 500)}));
  EXPECT_EQ(splitPrimary(amounts), MethodId(QStringLiteral("card")));  // a tie goes to the first
  // One unit more is enough to move the primary method: 501 in cash against 500 by card.
  EXPECT_EQ(splitPrimary(withAmount(amounts, MethodId(QStringLiteral("cash")), 501)), MethodId(QStringLiteral("cash")));
  // A leg at 0 pays nothing and so can't be the primary one.
  EXPECT_EQ(splitPrimary(withAmount({}, MethodId(QStringLiteral("card")), 0)), std::nullopt);
  // Follows the order of the methods handed in, not of the entries, and gives 0 to a method that
  // has no amount. splitLegs, by contrast, lists just what was entered.
  EXPECT_EQ(allLegs({kCash, kCard}, withAmount({}, MethodId(QStringLiteral("card")), 300)),
            (QList<CheckoutSplit>{CheckoutSplit(MethodId("cash"), 0), CheckoutSplit(MethodId("card"), 300)}));
}

TEST(ChargeInput, SingleMethod) {
  // The fields are, in order: the methods offered, the one selected, the cash tendered, split
  // mode, the split amounts, the tip and the tip's method. The 5000 tendered stays in place while
  // the selection changes below.
  Tender t{{kCash, kCard}, std::nullopt, 5000, false, {}, 0, MethodId(QStringLiteral("card"))};
  // Two methods and none picked: nothing to charge with.
  EXPECT_EQ(checkoutInput(t, {}), std::nullopt);
  // A selected method that isn't among those offered is treated like no selection.
  t.selectedMethodId = MethodId(QStringLiteral("cheque"));
  EXPECT_EQ(checkoutInput(t, {}), std::nullopt);

  t.selectedMethodId = MethodId(QStringLiteral("card"));
  std::optional<CheckoutInput> in = checkoutInput(t, {});
  // Stops the test here, because the lines below dereference the optional.
  ASSERT_TRUE(in);
  EXPECT_EQ(in->methodId(), MethodId(QStringLiteral("card")));
  EXPECT_EQ(in->tenderedMinor(), 0);  // cash typed earlier is not a card's
  EXPECT_EQ(in->tipMethodId(), std::nullopt);  // no tip, no tip method

  t.selectedMethodId = MethodId(QStringLiteral("cash"));
  t.tipMinor = 200;
  in = checkoutInput(t, {std::nullopt, std::nullopt, QStringLiteral("mem-1"), {}, true});
  EXPECT_EQ(in->tenderedMinor(), 5000);
  // The tip keeps its own method: the sale is paid in cash while the tip goes on the card.
  EXPECT_EQ(in->tipMethodId(), MethodId(QStringLiteral("card")));
  EXPECT_EQ(in->loyaltyMemberId(), std::nullopt);  // no redemptions, no member
  EXPECT_TRUE(in->dineIn());

  // With a single method on offer nothing needs to be picked. That method pays the sale and, as no
  // tip method is set, takes the tip as well.
  Tender only{{kCard}, std::nullopt, 0, false, {}, 100, std::nullopt};
  in = checkoutInput(only, {QStringLiteral("cu-1"), QStringLiteral("Huda"), QStringLiteral("mem-1"),
                            {CheckoutRedemption(0, std::nullopt, 1)}, false});
  EXPECT_EQ(in->methodId(), MethodId(QStringLiteral("card")));
  EXPECT_EQ(in->tipMethodId(), MethodId(QStringLiteral("card")));
  // The same member id was held back above. Here a redemption goes with it, so it is sent.
  EXPECT_EQ(in->loyaltyMemberId(), QStringLiteral("mem-1"));
  EXPECT_EQ(in->customerId(), QStringLiteral("cu-1"));
  EXPECT_EQ(in->customerName(), QStringLiteral("Huda"));
  EXPECT_EQ(in->redemptions().size(), 1);
}

// The tip's own method comes first and the selected one second. Whether the tip is cash is then
// read from the offered method with that id.
TEST(ChargeInput, TheTipsMethodAndWhetherItIsCash) {
  Tender t{{kCash, kCard}, MethodId(QStringLiteral("card")), 0, false, {}, 300, std::nullopt};
  EXPECT_EQ(tipMethodId(t), MethodId(QStringLiteral("card")));
  EXPECT_FALSE(tipIsCash(t));
  t.tipMethodId = MethodId(QStringLiteral("cash"));
  EXPECT_TRUE(tipIsCash(t));
  // A tip method no longer offered: the selected method's kind.
  t.tipMethodId = MethodId(QStringLiteral("cheque"));
  t.selectedMethodId = MethodId(QStringLiteral("cash"));
  EXPECT_TRUE(tipIsCash(t));
  // In split mode without a leg above 0 and no tip method: none, and not cash.
  const Tender split{{kCash, kCard}, std::nullopt, 0, true, withAmount({}, MethodId(QStringLiteral("card")), 0), 300, std::nullopt};
  EXPECT_EQ(tipMethodId(split), std::nullopt);
  EXPECT_FALSE(tipIsCash(split));
}

// The selected cash and the 2000 tendered are leftovers that split mode must ignore. The card's
// 1000 beats the cash's 400, so the card is both the sale's method and the tip's.
TEST(ChargeInput, SplitSendsTheLargestLegsMethodAndNoTender) {
  SplitAmounts amounts = withAmount({}, MethodId(QStringLiteral("cash")), 400);
  amounts = withAmount(amounts, MethodId(QStringLiteral("card")), 1000);
  amounts = withAmount(amounts, MethodId(QStringLiteral("wallet")), 0);
  const Tender t{{kCash, kCard}, MethodId(QStringLiteral("cash")), 2000, true, amounts, 100, std::nullopt};
  const std::optional<CheckoutInput> in = checkoutInput(t, {});
  ASSERT_TRUE(in);
  EXPECT_EQ(in->methodId(), MethodId(QStringLiteral("card")));
  EXPECT_EQ(in->tenderedMinor(), 0);
  EXPECT_EQ(in->tipMethodId(), MethodId(QStringLiteral("card")));
  // The wallet's leg of 0 isn't sent, and the others keep the order of entry instead of being
  // sorted by size.
  EXPECT_EQ(in->splits(), (QList<CheckoutSplit>{CheckoutSplit(MethodId("cash"), 400), CheckoutSplit(MethodId("card"), 1000)}));
  // Every leg at 0: no method of the sale.
  EXPECT_EQ(checkoutInput(Tender{{kCash, kCard}, MethodId(QStringLiteral("cash")), 0, true, withAmount({}, MethodId("cash"), 0), 0, {}}, {}),
            std::nullopt);
}

}  // namespace
}  // namespace kavro::checkout
