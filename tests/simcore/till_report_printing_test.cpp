// simcore's till report on paper through the real entry points: golden byte streams in both command
// sets written from the command tables, every line within 32 columns, and the report's cash sales.
#include <gtest/gtest.h>

#include <QFile>

#include "core_bridge/generated/api/orders.h"
#include "core_bridge/generated/api/printing.h"
#include "core_bridge/generated/api/till_review.h"
#include "test_support/printer_bytes.h"
#include "simcore/sim_clock.h"
#include "simcore_fixture.h"

namespace kavro {
namespace {

using namespace test::printer;
// The same figure goes to the renderer as the paper width and serves as the limit for each decoded
// line, so changing it changes both the request and the check, and the golden scripts would have
// to follow.
constexpr qint32 kWidth = 32;

// A day on drawer D1: 100.00 float (90.00 suggested), two cash sales 43.00, a card sale 28.00, a card
// sale of 23.20 voided, a cash refund 5.00, a 15.00 pay-out for milk; counted 122.50 against 123.00
// expected, closed at 13:30 UTC.
TillReportView dayReport() {
  // The figures have to agree with each other: 10000 float + 4300 cash sales - 500 cash refund -
  // 1500 pay-out = 12300 expected, and 12250 counted is 50 short. The payments, 4300 cash and 2800
  // card, add up to 7100; the voided 2320 stays outside that sum. A change to one figure here
  // needs the matching ones and both golden scripts changed too.
  return TillReportView(
      {.tellerName = QStringLiteral("Sara Nadim"),
       .openedAt = QStringLiteral("2026-12-14T05:00:00.000Z"),
       .auxText = QStringLiteral("2026-12-14T13:30:00.000Z"),
       .auxCode = QStringLiteral("closed"),
       .expectedCashMinor = 12300,
       .openingFloatMinor = 10000,
       .openingMismatch = true,
       .suggestedOpeningMinor = 9000,
       .openingReason = QStringLiteral("extra change"),
       .countedCashMinor = 12250,
       .paymentsMinor = 7100,
       .voidedMinor = 2320,
       .refundsMinor = 500,
       .refundsCashMinor = 500,
       .refundCount = 1,
       .taxMinor = 926,
       .auxValue = 3,
       .cashOutMinor = 1500,
       .payments = {TillReportPaymentLine(MethodId(QStringLiteral("cash")), true, 2, 4300),
                    TillReportPaymentLine(MethodId(QStringLiteral("card")), false, 1, 2800)},
       .cashLines = {TillReportCashLine(-1500, QStringLiteral("Milk"), QStringLiteral("Sara Nadim"),
                                        QStringLiteral("2026-12-14T07:30:00.000Z"))},
       .online = true,
       .deviceCode = QStringLiteral("D1"),
       .firstNumber = 1,
       .lastNumber = 3,
       .reconciliation = {ReconciliationLineView({.methodId = MethodId(QStringLiteral("card")),
                                                  .label = QStringLiteral("Card"),
                                                  .systemMinor = 2800,
                                                  .status = QStringLiteral("checked")})},
       .oldBillCount = 0,
       .auxCount = 1,
       .auxTotal = -1500,
       .auxNumber = 0,
       .flagged = true,
       .verification = QStringLiteral("verified")});
}

// The script is read from the Qt resources and turned into printer bytes by assemble(). A file
// that cannot be opened gives back a message with its name instead, so the comparison fails and
// says which file is missing rather than comparing against nothing.
QByteArray golden(const QString& name) {
  QFile file(QStringLiteral(":/golden/") + name);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray("missing golden file ") + name.toUtf8();
  return assemble(QString::fromUtf8(file.readAll()));
}

class SimcoreTillReportPrint : public test::SimcoreTellerFixture {
 protected:
  // The clock is fixed before the base fixture sets itself up, so its setup already runs at 14:00
  // UTC. TearDown undoes this in reverse and hands the system clock back, because the clock is set
  // through static calls and would otherwise stay fixed for later tests.
  void SetUp() override {
    simcore::SimClock::useManual(QDateTime(QDate(2026, 12, 14), QTime(14, 0), Qt::UTC));
    SimcoreTellerFixture::SetUp();
  }
  void TearDown() override {
    SimcoreTellerFixture::TearDown();
    simcore::SimClock::useSystem();
  }
  // Runs the task to its end and gives the raw bytes. The default empty order list prints the
  // report without its orders; the order test passes one.
  QByteArray render(PrinterBrand brand, const QList<OrderSummaryView>& orders = {}) {
    return settled(core->renderTillReport(dayReport(), QStringLiteral("Olaya Street"), QStringLiteral("SAR"), kWidth,
                                          brand, orders));
  }
};

// One printer to check: the brand picks the command set the renderer writes, and the dialect picks
// the one decode() reads, so the two must name the same printer.
struct GoldenCase {
  const char* name;
  PrinterBrand brand;
  Dialect dialect;
  const char* file;
};

class TillReportGolden : public SimcoreTillReportPrint, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(TillReportGolden, MatchesTheScriptWrittenFromTheCommandTable) {
  const GoldenCase& c = GetParam();
  const QByteArray bytes = render(c.brand);
  // The bytes are decoded first so that a bad command or an overlong line is reported in its own
  // right. These checks do not stop the test, so the exact byte comparison below still runs, with
  // both sides as text in its message.
  const Printout p = decode(bytes, c.dialect);
  EXPECT_TRUE(p.error.isEmpty()) << p.error.toStdString();
  for (const Line& line : p.lines) EXPECT_LE(line.columns(), kWidth) << line.text.toStdString();
  EXPECT_EQ(bytes, golden(QString::fromLatin1(c.file)))
      << "printed:\n" << texts(p).join('\n').toStdString() << "\nexpected:\n"
      << texts(decode(golden(QString::fromLatin1(c.file)), c.dialect)).join('\n').toStdString();
}

// The case name becomes the end of the test's name, where gtest takes letters, digits and
// underscores, so no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Reports, TillReportGolden,
                         ::testing::Values(GoldenCase{"Epson", PrinterBrand::epson, Dialect::epson, "report.epson.txt"},
                                           GoldenCase{"Star", PrinterBrand::star, Dialect::star, "report.star.txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The lines under the teller's: an open till since when, a closed one when it opened and closed, or,
// without its closing stamp, that it closed and when the report was printed.
struct StateCase {
  // The expected lines are those directly under the teller's line, in order. An absent closing
  // stamp is a case of its own, apart from whether the till is open.
  const char* name;
  bool open;
  std::optional<QString> closedAt;
  QStringList lines;
};

class TillStateOnPaper : public SimcoreTillReportPrint, public ::testing::WithParamInterface<StateCase> {};

TEST_P(TillStateOnPaper, ANeverClosedTillAloneReadsOpen) {
  const StateCase& c = GetParam();
  // Three values of the day's report change together: the closing stamp, the state's code and the
  // open flag. ClosedWithoutItsStamp has the same empty stamp as Open, so the printed wording must
  // come from the state and not from the missing stamp.
  const TillReportView report =
      dayReport().withAuxText(c.closedAt).withAuxCode(c.open ? QStringLiteral("open") : QStringLiteral("closed")).withAuxFlag(c.open);
  const QStringList lines = texts(decode(settled(core->renderTillReport(report, QStringLiteral("Olaya Street"),
                                                                        QStringLiteral("SAR"), kWidth,
                                                                        PrinterBrand::epson, {})),
                                         Dialect::epson));
  const qsizetype teller = lines.indexOf(QStringLiteral("Teller: Sara Nadim"));
  // indexOf gives -1 when the line is missing, and mid() would then start at the top of the
  // report; stopping here keeps that failure clear.
  ASSERT_GE(teller, 0) << lines.join('\n').toStdString();
  EXPECT_EQ(lines.mid(teller + 1, c.lines.size()), c.lines) << lines.join('\n').toStdString();
}

// Stamps are stored in UTC and printed three hours ahead: 05:00Z reads 08:00 and 13:30Z reads
// 16:30. The 17:00 of the last case is the fixture's fixed clock, 14:00 UTC, as there is no
// closing stamp to print.
INSTANTIATE_TEST_SUITE_P(
    States, TillStateOnPaper,
    ::testing::Values(StateCase{"Open", true, std::nullopt, {QStringLiteral("Open since 14/12/2026 08:00")}},
                      StateCase{"Closed", false, QStringLiteral("2026-12-14T13:30:00.000Z"),
                                {QStringLiteral("Opened 14/12/2026 08:00"), QStringLiteral("Closed 14/12/2026 16:30")}},
                      StateCase{"ClosedWithoutItsStamp", false, std::nullopt,
                                {QStringLiteral("Opened 14/12/2026 08:00"), QStringLiteral("Closed; report taken"),
                                 QStringLiteral("14/12/2026 17:00")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimcoreTillReportPrint, OrdersPrintWhenGivenAndCashSalesAreTheCashLines) {
  const OrderSummaryView order({.id = OrderId(QStringLiteral("ord-1")),
                                .number = 1,
                                .subtotalMinor = 3739,
                                .taxMinor = 561,
                                .totalMinor = 4300,
                                .paymentMethod = MethodId(QStringLiteral("cash")),
                                .status = QStringLiteral("paid"),
                                .createdAt = QStringLiteral("2026-12-14T06:05:00.000Z"),
                                .orderType = QStringLiteral("takeaway"),
                                .displayRef = QStringLiteral("0001")});
  const QStringList lines = texts(decode(render(PrinterBrand::epson, {order}), Dialect::epson));
  // The line fills the paper exactly: 11 characters of number and time, 16 spaces and 5 of amount
  // make 32. The time is 06:05Z shown three hours ahead.
  EXPECT_TRUE(lines.contains(QStringLiteral("#0001 09:05                43.00"))) << lines.join('\n').toStdString();
  // The cash line's 4300 comes back whole: the card's 2800 is left out and the 500 cash refund is
  // not taken off.
  EXPECT_EQ(core->tillCashSalesMinor(dayReport()), 4300);
}

}  // namespace
}  // namespace kavro
