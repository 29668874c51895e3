// Records the front-end hands back to operations that cannot refuse (split legs, receipts, till reports,
// kitchen chits, the reward board), with amounts and counts at the edges of 64 bits: each answers from
// the values clamped into their bounds (an amount to the till's ceiling of 1,000,000,000.00, a count
// to 100,000) and never wraps. Through the real entry points; under the sanitizers a wrap aborts.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "core_bridge/generated/api/all.h"
#include "test_support/printer_bytes.h"
#include "simcore_fixture.h"

namespace kavro {
namespace {

using namespace test::printer;

// Two kMax amounts cannot be summed in 64 bits, and kMin has no positive counterpart, so a sum or
// sign change made before the clamp would overflow.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// Declared ahead because each needs the other: a case's `read` takes the fixture by reference, and
// the fixture takes the case as its parameter type.
class SentBack;

struct SentBackCase {
  const char* name;
  // What a person reads of the answer: a figure, or a slip's line with its spaces collapsed.
  std::function<QString(SentBack&, KavroBridge&)> read;
  // Rows that read a number directly give minor units (100000000000), while rows that read a slip
  // give the printed amount for the same value (1,000,000,000.00).
  QString expected;
};

// The row lambdas and the line helpers are not members of the fixture, so `settled` is brought
// into the public section for them to call.
class SentBack : public test::SimcoreTellerFixture, public testing::WithParamInterface<SentBackCase> {
 public:
  using SimcoreFixture::settled;
};

// No row expects an empty string, so a label missing from the slip or an answer that was not given
// fails here instead of passing unnoticed.
TEST_P(SentBack, IsAnsweredFromClampedValuesNeverWrapped) {
  EXPECT_EQ(GetParam().read(*this, *core), GetParam().expected);
}

// The printed line that starts with `label`, its runs of spaces collapsed (none: empty).
QString slipLine(const QByteArray& bytes, const QString& label) {
  // The dialect has to match the PrinterBrand::epson that both render helpers ask for. The first
  // match wins, and trimming before the comparison lets an indented line be found by its label.
  for (const Line& line : decode(bytes, Dialect::epson).lines)
    if (line.text.trimmed().startsWith(label)) return line.text.simplified();
  return QString();
}

CheckoutSplit leg(const char* method, qint64 amountMinor) {
  return CheckoutSplit(MethodId(QString::fromLatin1(method)), amountMinor);
}

ReceiptLineView item(const QString& name, qint64 qty, qint64 totalMinor) {
  return ReceiptLineView(
      {.name = name, .qty = qty, .lineTotalMinor = totalMinor, .kind = QStringLiteral("item")});
}

// The subtotal also serves as the total, so a row passing kMax puts both at the edge. Deals are
// listed as given and not taken off either figure here.
ReceiptView receipt(QList<ReceiptLineView> lines, qint64 subtotalMinor = 500, QList<ReceiptDealView> deals = {}) {
  return ReceiptView({.orderId = OrderId(QStringLiteral("ord-1")),
                      .number = 1,
                      .displayRef = QStringLiteral("0001"),
                      .lines = std::move(lines),
                      .methodLabel = QStringLiteral("Card"),
                      .subtotalMinor = subtotalMinor,
                      .taxInclusive = true,
                      .taxRate = 0.15,
                      .totalMinor = subtotalMinor,
                      .createdAt = QStringLiteral("2026-12-14T13:05:00Z"),
                      .deals = std::move(deals)});
}

QString receiptLine(SentBack& f, KavroBridge& core, const ReceiptView& r, const char* label) {
  // Rendered at width 32, which is enough for the short labels read from receipts; reportLine
  // needs 64 for its longer ones.
  return slipLine(f.settled(core.renderReceipt(r, QString(), QString(), 32, PrinterBrand::epson)),
                  QString::fromUtf8(label));
}

// A drawer with a 100.00 float and nothing else: each row changes what it is about.
TillReportView drawer() {
  // With no payments, the expected cash equals the float: 10000 minor units, printed as 100.00.
  // Rows chain `with...` calls onto this to replace only the fields they test.
  return TillReportView({.tellerName = QStringLiteral("Sara Nadim"),
                         .openedAt = QStringLiteral("2026-12-14T05:00:00.000Z"),
                         .auxCode = QStringLiteral("open"),
                         .expectedCashMinor = 10000,
                         .openingFloatMinor = 10000,
                         .online = true,
                         .verification = QStringLiteral("verified")});
}

QList<TillReportPaymentLine> cashTwiceAtTheTop() {
  // Two lines of the same method, so that the cash total has to add them. The rows expect a single
  // ceiling, not two, which means the sum is bounded as well as its parts.
  return {TillReportPaymentLine(MethodId(QStringLiteral("cash")), true, 1, kMax),
          TillReportPaymentLine(MethodId(QStringLiteral("cash")), true, 1, kMax)};
}

QString reportLine(SentBack& f, KavroBridge& core, const TillReportView& r, const char* label) {
  // The widest slip, so that a long label keeps its amount on its line.
  return slipLine(f.settled(core.renderTillReport(r, QString(), QString(), 64, PrinterBrand::epson, {})),
                  QString::fromUtf8(label));
}

CartPartView part(qint64 qty) {
  return CartPartView(
      {.itemId = QStringLiteral("it-latte"), .itemName = QStringLiteral("Latte"), .qty = qty});
}

CartLineView combo(qint64 qty, QList<CartPartView> parts) {
  // The combo's quantity and its parts' quantities are set separately, because a chit multiplies
  // them.
  return CartLineView({.lineKey = QStringLiteral("ln-1"),
                       .itemId = QStringLiteral("cb-breakfast"),
                       .name = QStringLiteral("Breakfast"),
                       .qty = qty,
                       .kind = QStringLiteral("combo"),
                       .parts = std::move(parts)});
}

// A member with `balance` points, one reward costing `cost`, and `lines` lines of `quantity` worth
// `valueMinor` each that the reward may be taken on, `picked` taken of each.
struct Board {
  qint64 balance;
  qint64 cost;
  qint32 quantity;
  qint64 valueMinor;
  int lines;
  // 0 sends no pick at all for the line, rather than a pick of zero.
  qint32 picked;
};

RewardBoardView board(KavroBridge& core, const Board& b) {
  const LoyaltyScanView scan(
      {.member = LoyaltyMemberView({.id = QStringLiteral("lm-1"),
                                    .name = QStringLiteral("Noura"),
                                    .unitKind = QStringLiteral("points"),
                                    .balance = b.balance,
                                    .goal = 100}),
       .rewards = {LoyaltyRewardView(
           {.id = QStringLiteral("rw-1"), .name = QStringLiteral("Free latte"), .auxNumber = b.cost})}});
  QList<RewardLineInput> lines;
  QList<RewardPick> picks;
  for (int i = 0; i < b.lines; ++i) {
    // The note repeats the id of the only reward in the scan, and the position is the same `i`
    // that the pick below carries. Both must stay in step, or the picks would refer to other
    // lines.
    lines << RewardLineInput({.name = QStringLiteral("Latte"),
                              .auxPosition = quint32(i),
                              .auxNote = QStringLiteral("rw-1"),
                              .quantity = b.quantity,
                              .auxMinor = b.valueMinor});
    if (b.picked > 0) picks << RewardPick(quint32(i), b.picked);
  }
  return core.rewardBoard(lines, scan, picks);
}

QList<CheckoutSplit> manyLegsPastTheRange() {
  QList<CheckoutSplit> legs;
  // Each leg fits in 64 bits by itself, and a running sum of the raw amounts still fits after 100
  // legs; the 101st passes the range. Clamped, 200 legs come to 200 x 100,000,000,000, which fits
  // easily.
  for (int i = 0; i < 200; ++i) legs << leg("card", kMax / 100);
  return legs;
}

// Each row's name becomes part of its test's name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Fuzzed, SentBack,
    testing::Values(
        SentBackCase{"restHereTwoLegsAtTheTop",
                     [](auto&, KavroBridge& c) {
                       // The two legs cover far more than the 500 due, so nothing is left for
                       // cash: the answer stops at 0 and does not go negative.
                       return QString::number(
                           c.splitRestHere(500, {leg("card", kMax), leg("voucher", kMax)}, MethodId(QStringLiteral("cash"))));
                     },
                     "0"},
        SentBackCase{"restHereManyLegsSummingPastTheRange",
                     [](auto&, KavroBridge& c) {
                       return QString::number(c.splitRestHere(500, manyLegsPastTheRange(), MethodId(QStringLiteral("cash"))));
                     },
                     "0"},
        SentBackCase{"restHereLegAtTheBottom",
                     [](auto&, KavroBridge& c) {
                       // If this leg counted as minus the ceiling, cash would be left with
                       // 100,000,000,500. The expected 500 means that a negative leg counts for
                       // nothing.
                       return QString::number(c.splitRestHere(500, {leg("card", kMin)}, MethodId(QStringLiteral("cash"))));
                     },
                     "500"},
        SentBackCase{"autoFillBesideTwoLegsAtTheTop",
                     [](auto&, KavroBridge& c) {
                       // Cash is the one leg that the list of methods does not name, and it is the
                       // leg answered. It gets 0 because the other two already exceed the 500 due.
                       const auto filled =
                           c.splitAutoFill(500, {leg("cash", 0), leg("card", kMax), leg("voucher", kMax)},
                                           {MethodId(QStringLiteral("card")), MethodId(QStringLiteral("voucher"))}, MethodId(QStringLiteral("card")));
                       return filled ? filled->methodId().wire() + QLatin1Char(' ') + QString::number(filled->amountMinor())
                                     : QString();
                     },
                     "cash 0"},
        SentBackCase{"receiptDealsPastTheRange",
                     [](SentBack& f, KavroBridge& c) {
                       // The printed subtotal has the deals added back: 5.00 plus two ceilings,
                       // held to one ceiling. Without the deals this line would read 5.00.
                       return receiptLine(f, c,
                                          receipt({item(QStringLiteral("Tea"), 1, 500)}, 500,
                                                  {ReceiptDealView(QStringLiteral("A"), kMax),
                                                   ReceiptDealView(QStringLiteral("B"), kMax)}),
                                          "Subtotal");
                     },
                     "Subtotal 1,000,000,000.00"},
        SentBackCase{"receiptSubtotalAtTheTopWithADeal",
                     [](SentBack& f, KavroBridge& c) {
                       // Here the subtotal alone is already at the ceiling, so adding the 1.00
                       // deal must not carry it past.
                       return receiptLine(f, c,
                                          receipt({item(QStringLiteral("Tea"), 1, 500)}, kMax,
                                                  {ReceiptDealView(QStringLiteral("A"), 100)}),
                                          "Subtotal");
                     },
                     "Subtotal 1,000,000,000.00"},
        SentBackCase{"receiptModifiersPastTheRange",
                     [](SentBack& f, KavroBridge& c) {
                       // Two modifiers at the edge must not disturb the price on the tea's own
                       // line, which stays at its line total of 5.00.
                       const ReceiptLineView tea =
                           item(QStringLiteral("Tea"), 1, 500)
                               .withModifiers({ReceiptModifierView(QStringLiteral("Honey"), kMax),
                                               ReceiptModifierView(QStringLiteral("Mint"), kMax)});
                       return receiptLine(f, c, receipt({tea}), "Tea");
                     },
                     "Tea 5.00"},
        SentBackCase{"receiptComboOfTooMany",
                     [](SentBack& f, KavroBridge& c) {
                       // The line total is 0 on purpose, so the printed amount can only come from
                       // quantity times unit: 100,000 x 2 = 200,000 minor units, or 2,000.00.
                       const ReceiptLineView meal = item(QStringLiteral("Meal"), kMax, 0)
                                                        .withKind(QStringLiteral("combo"))
                                                        .withComboUnitMinor(2);
                       // The label is the clamped quantity itself, so a line printed with another
                       // count is not found and the row fails.
                       return receiptLine(f, c, receipt({meal}), "100000x");
                     },
                     "100000x Meal 2,000.00"},
        SentBackCase{"receiptStaffDrinkAtTheBottom",
                     [](SentBack& f, KavroBridge& c) {
                       // The amount prints without a minus although it was sent as a negative.
                       // Clamping has to come first: kMin cannot be negated in 64 bits, while
                       // minus the ceiling can.
                       const ReceiptLineView tea = item(QStringLiteral("Tea"), 1, 500)
                                                       .withStaffCompLabel(QStringLiteral("Staff"))
                                                       .withStaffCompMinor(kMin);
                       return receiptLine(f, c, receipt({tea}), "* Staff");
                     },
                     "* Staff 1,000,000,000.00"},
        SentBackCase{"reportCashSalesPastTheRange",
                     [](SentBack& f, KavroBridge& c) {
                       return reportLine(f, c, drawer().withPayments(cashTwiceAtTheTop()), "Cash sales");
                     },
                     "Cash sales 1,000,000,000.00"},
        SentBackCase{"reportOpeningMismatchAcrossTheRange",
                     [](SentBack& f, KavroBridge& c) {
                       // Opening less suggested is -1,000,000,000.00 - 1,000,000,000.00. Only the
                       // two inputs are clamped, so a difference may reach twice the ceiling in
                       // either direction.
                       const TillReportView r =
                           drawer().withOpeningFloatMinor(kMin).withOpeningMismatch(true).withSuggestedOpeningMinor(kMax);
                       return reportLine(f, c, r, "Opening differs from suggested");
                     },
                     "Opening differs from suggested -2,000,000,000.00"},
        SentBackCase{"reportDifferenceAcrossTheRange",
                     [](SentBack& f, KavroBridge& c) {
                       // Counted less expected, the opposite sign to the row above:
                       // 1,000,000,000.00 - (-1,000,000,000.00) gives a positive 2,000,000,000.00.
                       return reportLine(f, c, drawer().withExpectedCashMinor(kMin).withCountedCashMinor(kMax),
                                         "Difference");
                     },
                     "Difference 2,000,000,000.00"},
        SentBackCase{"cashSalesPastTheRange",
                     [](auto&, KavroBridge& c) {
                       // The same sum as the "Cash sales" line, asked for directly:
                       // 100,000,000,000 minor units are the 1,000,000,000.00 printed there.
                       return QString::number(c.tillCashSalesMinor(drawer().withPayments(cashTwiceAtTheTop())));
                     },
                     "100000000000"},
        SentBackCase{"chitOfAComboPartOfTooMany",
                     [](auto&, KavroBridge& c) {
                       // The part's count is clamped to 100,000 and then multiplied by the 2
                       // combos. The product is not clamped again, hence 200000.
                       const QList<KitchenChit> chits = c.kitchenChitsForLine(combo(2, {part(kMax)}), std::nullopt,
                                                                             std::nullopt);
                       return chits.isEmpty() ? QString() : QString::number(chits.first().qty());
                     },
                     "200000"},
        SentBackCase{"rewardBoardValueOfALineAtTheTop",
                     [](auto&, KavroBridge& c) {
                       // The values follow Board's field order: balance 10, cost 1, 5 units, kMax
                       // each, 1 line, 2 picked. The figure is one full ceiling, neither doubled
                       // for the two picks nor shared out over the five units.
                       return QString::number(board(c, {10, 1, 5, kMax, 1, 2}).auxSecondNumber());
                     },
                     "100000000000"},
        SentBackCase{"rewardBoardUnitsOfLinesOfTooMany",
                     [](auto&, KavroBridge& c) {
                       constexpr qint32 kMost = std::numeric_limits<qint32>::max();
                       // Each line counts for 100,000 units, and the two together for 200,000. The
                       // raw quantities would already overflow 32 bits when added.
                       return QString::number(board(c, {0, 0, kMost, 100, 2, kMost}).auxCount());
                     },
                     "200000"},
        SentBackCase{"rewardBoardBalanceAtTheBottom",
                     [](auto&, KavroBridge& c) {
                       // The shortfall, 5 - kMin, is larger than 64 bits can hold, so the note
                       // shows the largest value that fits. Points are therefore not held to the
                       // till's money ceiling.
                       const RewardBoardView b = board(c, {kMin, 5, 1, 100, 1, 0});
                       return b.lines().isEmpty() ? QString() : b.lines().first().note().value_or(QString());
                     },
                     "9223372036854775807 more needed"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavro
