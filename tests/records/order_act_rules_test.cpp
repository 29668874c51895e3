// The rules of refunds, voids and the sales figures: the fixed reasons, what is left to refund and the
// refund form's first amount, picked lines and the amount they make, the form's checks in order, and
// when a period has figures to show.
#include <gtest/gtest.h>

#include "records/order_act_rules.h"

namespace kavro::order_acts {
namespace {

// Subtotal and total are the same amount. The id and total are what the refund cases depend on;
// the rest is filler that keeps the record complete.
OrderSummaryView sale(const char* id, qint64 total) {
  return OrderSummaryView({.id = OrderId(QString::fromLatin1(id)),
                           .number = 7,
                           .subtotalMinor = total,
                           .totalMinor = total,
                           .paymentMethod = MethodId(QStringLiteral("cash")),
                           .status = QStringLiteral("paid"),
                           .createdAt = QStringLiteral("2026-12-14T08:00:00Z"),
                           .orderType = QStringLiteral("takeaway"),
                           .displayRef = QStringLiteral("0007")});
}
// Refunded and left are given separately and need not add up to the sale's total, so a test can
// tell a value read from the record from one worked out by subtraction.
OrderRefundsView refunds(const char* orderId, qint64 refunded, qint64 left) {
  return OrderRefundsView(
      {.orderId = OrderId(QString::fromLatin1(orderId)), .refundedMinor = refunded, .refundableMinor = left});
}
// The quantity sold stays at 3 while the refundable quantity varies, so a limit taken from the
// wrong field would give a different result.
RefundableLineView line(const char* id, qint32 left, qint64 unit) {
  return RefundableLineView({.lineId = QString::fromLatin1(id),
                             .name = QStringLiteral("Karak"),
                             .qty = 3,
                             .refundableQty = left,
                             .unitMinor = unit});
}

TEST(OrderActRules, TheReasonsInTheirChipOrder) {
  QStringList refund;
  // Code and key are joined into one string, so a single list comparison checks the pairing, the
  // order and the number of reasons.
  for (const Reason& r : refundReasons()) refund << r.code + QLatin1Char('=') + r.key;
  EXPECT_EQ(refund, (QStringList{"customer=history.refund_reason_customer", "wrong_order=history.refund_reason_wrong",
                                 "quality=history.refund_reason_quality",
                                 "overcharged=history.refund_reason_overcharged", "other=history.refund_reason_other"}));
  // The void list is separate from the refund list: both have "customer", "quality" and "other",
  // but under different text keys.
  QStringList voids;
  for (const Reason& r : voidReasons()) voids << r.code + QLatin1Char('=') + r.key;
  EXPECT_EQ(voids, (QStringList{"mistake=void.reason_mistake", "customer=void.reason_customer",
                                "quality=void.reason_quality", "other=void.reason_other"}));
}

// An unknown amount left is null, whereas the starting amount is always a number because the form
// needs something to show.
struct LeftCase {
  const char* name;
  std::optional<OrderRefundsView> record;
  std::optional<qint64> left;
  qint64 starting;
};

class RefundLeft : public ::testing::TestWithParam<LeftCase> {};

TEST_P(RefundLeft, ComesOnlyFromTheSalesOwnRecord) {
  const LeftCase& c = GetParam();
  EXPECT_EQ(refundLeft(sale("ord-1", 2000), c.record), c.left);
  EXPECT_EQ(startingAmount(sale("ord-1", 2000), c.record), c.starting);
}

// A record counts only if its order id matches the sale. The 300 left on "ord-2" is ignored, so
// the amount left is unknown and the form starts at the total of 2000. A known 0 is not the same
// as unknown: NothingLeft starts at 0 and must not fall back to 2000, even though its refunded
// amount is also 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefundLeft,
    ::testing::Values(LeftCase{"NoRecord", std::nullopt, std::nullopt, 2000},
                      LeftCase{"AnotherSalesRecord", refunds("ord-2", 0, 300), std::nullopt, 2000},
                      LeftCase{"PartlyRefunded", refunds("ord-1", 1500, 500), 500, 500},
                      LeftCase{"NothingLeft", refunds("ord-1", 0, 0), 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OrderActRules, PicksKeepTheirFirstOrderAndStayWithinWhatIsLeft) {
  const QList<RefundableLineView> lines{line("a", 2, 450), line("b", 3, 700), line("c", 0, 900)};
  RefundPicks picks;
  // The second line is picked first on purpose, so that pick order and line order disagree and the
  // checks below can tell them apart.
  picks.pick(lines[1], 1);
  picks.pick(lines[0], 5);  // only 2 are left
  picks.pick(lines[2], 1);  // nothing left of it
  // Two picks, not three, because the line with nothing left adds no entry. This is an assert, as
  // the next checks index into the list and must not run on a shorter one.
  ASSERT_EQ(picks.picks().size(), 2);
  EXPECT_EQ(picks.picks()[0].lineId(), QStringLiteral("b"));
  EXPECT_EQ(picks.picks()[1].qty(), 2);
  // One of "b" at 700 plus two of "a" at 450 makes 1600. That is under the cap of 5000, so it
  // stands; the second call caps the same 1600 at 1000.
  EXPECT_EQ(picks.amount(lines, 5000), 700 + 900);
  EXPECT_EQ(picks.amount(lines, 1000), 1000);  // lowered to the cap
  picks.pick(lines[1], 2);                      // changed in place, still first
  EXPECT_EQ(picks.picks()[0].qty(), 2);
  // Picking 0 removes the entry instead of keeping it with no quantity, and asking for the
  // quantity of an absent line then gives 0.
  picks.pick(lines[1], 0);
  EXPECT_EQ(picks.qtyOf(QStringLiteral("b")), 0);
  EXPECT_EQ(picks.picks().size(), 1);
  picks.pick(lines[0], 0);
  EXPECT_TRUE(picks.isEmpty());
}

// The key is null for the outcomes that show no refusal, which are an empty amount and a refund
// that may proceed.
struct CheckCase {
  const char* name;
  qint64 amount;
  std::optional<QString> reason;
  std::optional<MethodId> method;
  RefundCheck expected;
  std::optional<QString> key;
};

class RefundForm : public ::testing::TestWithParam<CheckCase> {};

TEST_P(RefundForm, ChecksInTheirOrder) {
  const CheckCase& c = GetParam();
  // The cap is fixed at 500 here, so the amounts 500 and 501 in the cases sit on either side of
  // the limit.
  EXPECT_EQ(checkRefund(c.amount, c.reason, c.method, 500), c.expected);
  EXPECT_EQ(refusalKey(c.expected), c.key);
}

const std::optional<QString> kWhy = QStringLiteral("quality");
const std::optional<MethodId> kHow = MethodId(QStringLiteral("cash"));

// An amount of 0 is answered first and silently, even with the reason and method also missing.
// With 100 entered and both missing, the reason is asked for before the method. The cap itself is
// allowed: 500 proceeds and 501 is over.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefundForm,
    ::testing::Values(CheckCase{"NoAmountSaysNothing", 0, std::nullopt, std::nullopt, RefundCheck::nothing, {}},
                      CheckCase{"ReasonBeforeMethod", 100, std::nullopt, std::nullopt, RefundCheck::reasonRequired,
                                QStringLiteral("history.reason_required")},
                      CheckCase{"NoMethod", 100, kWhy, std::nullopt, RefundCheck::methodRequired,
                                QStringLiteral("history.refund_method_pick")},
                      CheckCase{"OverTheCap", 501, kWhy, kHow, RefundCheck::over, QStringLiteral("history.refund_over")},
                      CheckCase{"TheWholeCap", 500, kWhy, kHow, RefundCheck::proceed, {}}),
    [](const auto& info) { return std::string(info.param.name); });

PosMetricsView figures(qint64 orders, qint64 voided, qint64 refunds) {
  return PosMetricsView({.currency = QStringLiteral("SAR"),
                         .orderCount = orders,
                         .voidedCount = voided,
                         .refundsIssuedCount = refunds});
}

TEST(OrderActRules, APeriodHasDataWithOrdersVoidsOrRefunds) {
  EXPECT_FALSE(hasData(figures(0, 0, 0)));
  // Each count is enough by itself. A period with no orders but one refund still has figures to
  // show.
  EXPECT_TRUE(hasData(figures(0, 0, 1)));
  EXPECT_TRUE(hasData(figures(0, 2, 0)));
  EXPECT_TRUE(hasData(figures(1, 0, 0)));
  // Only some hours on the chart get a label: 0 and 6 do, 4 does not.
  EXPECT_TRUE(labelsHour(0));
  EXPECT_TRUE(labelsHour(6));
  EXPECT_FALSE(labelsHour(4));
}

}  // namespace
}  // namespace kavro::order_acts
