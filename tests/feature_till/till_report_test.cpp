// The till report sheet and its holder against a recording fake core: the request's identity, which
// reads a sheet makes, what a print hands the printer (the orders only while the list is open, read
// first when missing), one print at a time, a sheet closed during a print, an order reprint that
// never answers, the callback after a printed report only, the report's sections drawn from its
// line model; a report printed through simcore read back from the bytes; and the screens rendered.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include "app_core/app_state_support.h"
#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/data_table.h"
#include "design_system/data_table_layout.h"
#include "design_system/list_row.h"
#include "design_system/refresh.h"
#include "design_system/sheet.h"
#include "design_system/states.h"
#include "design_system/status.h"
#include "feature_checkout/chit_preview.h"
#include "feature_till/till_report_sheet.h"
#include "feature_till/till_report_state.h"
#include "feature_till/till_scene.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "test_support/loopback_printer.h"
#include "test_support/printer_bytes.h"

namespace kavro {
namespace {

using test::TillCore;
using test::TillScene;

// Checks the till report from its holder up to the finished screens. Requests go to a provider
// that gives each a holder; the holder reads the report and orders from the core and runs the
// prints, and the sheet draws the holder's state. Most tests use a fake core whose calls can be
// held, released or made to fail, so a test has to flush the clock or settle the scene before it
// reads an outcome. One test runs the real path through simcore to a loopback printer, and the
// last renders the screens.
TillReportView reportWith(std::optional<qint64> counted, bool online = true) {
  // The values are picked to fill every section of the sheet. Against the expected 52000, a count
  // of 50000 is 2000 short, 52000 matches and 53000 is 1000 over; with no count there is no
  // counted card. One reason is padded with spaces and one cash note is blank, and the
  // reconciliation has one line that agrees and one that does not.
  return TillReportView(
      {.tellerName = QStringLiteral("Sara"),
       .openedAt = QStringLiteral("2026-12-14T06:00:00Z"),
       .expectedCashMinor = 52000,
       .openingFloatMinor = 10000,
       .openingMismatch = true,
       .suggestedOpeningMinor = 12000,
       .openingReason = QStringLiteral("  float borrowed  "),
       .countedCashMinor = counted,
       .paymentsMinor = 61500,
       .voidedMinor = 1200,
       .refundsMinor = 3000,
       .refundsCashMinor = 1000,
       .refundCount = 2,
       .cashInRefundedMinor = 500,
       .taxMinor = 8000,
       .serviceMinor = 2500,
       .serviceWaivedCount = 1,
       .serviceWaivedMinor = 700,
       .cashInMinor = 5000,
       .cashOutMinor = 2000,
       .payments = {TillReportPaymentLine(MethodId(QStringLiteral("cash")), false, 9, 42000),
                    TillReportPaymentLine(MethodId(QStringLiteral("card")), false, 4, 19500)},
       .cashLines = {TillReportCashLine(5000, QStringLiteral("Float top-up"), QStringLiteral("Sara"),
                                        QStringLiteral("2026-12-14T07:00:00Z")),
                     TillReportCashLine(-2000, QStringLiteral("  "), QStringLiteral("Omar"),
                                        QStringLiteral("2026-12-14T09:30:00Z"))},
       .online = online,
       .deviceCode = QStringLiteral("POS-1"),
       .firstNumber = 12,
       .lastNumber = 40,
       .reconciliation = {ReconciliationLineView({.methodId = MethodId(QStringLiteral("card")),
                                                  .label = QStringLiteral("Card"),
                                                  .systemMinor = 19500,
                                                  .status = QStringLiteral("checked")}),
                          ReconciliationLineView({.methodId = MethodId(QStringLiteral("wallet")),
                                                  .label = QStringLiteral("Wallet"),
                                                  .systemMinor = 900,
                                                  .status = QStringLiteral("disagreed"),
                                                  .amountMinor = 700,
                                                  .note = QStringLiteral("one refund missing")})},
       .oldBillCount = 3,
       .flagged = true,
       .verification = QStringLiteral("unverified")});
}

// Each call makes a new object, so two calls with equal reports give two different identities to a
// request.
std::shared_ptr<const TillReportView> shared(TillReportView report) {
  return std::make_shared<const TillReportView>(std::move(report));
}

// ---- the holder -------------------------------------------------------------------------------------

TEST(TillReportRequestKey, TheSameObjectSharesAHolderAndAnEqualCopyDoesNot) {
  ScopedFakeClock clock;
  test::TillScope scope;
  ProviderContainer& c = scope.container;
  const auto report = shared(TillCore::reportOf(100));
  // Copies the report's values into a second object; the requests below differ from it by pointer
  // alone.
  const auto copy = shared(*report);
  const TillReportRequest a{report, QStringLiteral("t-1")};
  const TillReportRequest b{report, QStringLiteral("t-1")};
  EXPECT_EQ(a, b);
  // Equal requests must hash alike, or a hashed lookup could miss the holder they are meant to
  // share.
  EXPECT_EQ(qHash(a), qHash(b));
  EXPECT_FALSE(a == (TillReportRequest{copy, QStringLiteral("t-1")})) << "an equal copy is another report";
  EXPECT_FALSE(a == (TillReportRequest{report, std::nullopt}));
  // The subscriptions stay in scope to keep the holders alive while their addresses are compared
  // below.
  Subscription first = c.listen(tillReportProvider(a), [](const auto&) {});
  Subscription second = c.listen(tillReportProvider(b), [](const auto&) {});
  Subscription third = c.listen(tillReportProvider({copy, QStringLiteral("t-1")}), [](const auto&) {});
  EXPECT_EQ(&c.notifier(tillReportProvider(a)), &c.notifier(tillReportProvider(b)));
  EXPECT_NE(&c.notifier(tillReportProvider(a)), &c.notifier(tillReportProvider({copy, QStringLiteral("t-1")})));
}

// One request and the core calls it should lead to. The expected strings carry the till id where
// the call takes one, so a read for the wrong till fails too.
struct ReadCase {
  const char* name;
  bool withReport;
  std::optional<QString> tillId;
  QStringList onBuild;   // the report reads right after the build
  QString ordersRead;    // the read when the list first opens
};

class TillReportReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TillReportReads, ReadWhatTheRequestNames) {
  const ReadCase& row = GetParam();
  ScopedFakeClock clock;
  test::TillScope scope;
  // A null report makes the holder read one; a report handed in is used as it is.
  const TillReportRequest request{row.withReport ? shared(TillCore::reportOf(5)) : nullptr, row.tillId};
  Subscription watching = scope.container.listen(tillReportProvider(request), [](const auto&) {});
  clock.flush();
  TillReportNotifier& holder = scope.container.notifier(tillReportProvider(request));
  // Both kinds of report read are joined, so a call to the wrong one shows up as surely as a
  // missing call.
  QStringList reads = scope.callsOf(QStringLiteral("tillReport")) + scope.callsOf(QStringLiteral("tillReportFor"));
  EXPECT_EQ(reads, row.onBuild);
  ASSERT_TRUE(holder.state().report);
  // Open, close and open again with no flush between: the third toggle has to make do with the
  // read the first one started.
  holder.toggleExpanded();
  holder.toggleExpanded();
  holder.toggleExpanded();
  clock.flush();
  // The expected list has a single entry, so a second read, or a read of the other kind, fails the
  // comparison.
  const QStringList orders = scope.callsOf(QStringLiteral("listTillOrders")) +
                             scope.callsOf(QStringLiteral("listOrdersForTill"));
  EXPECT_EQ(orders, QStringList{row.ordersRead}) << "read once, kept when the list closes";
}

// A till id picks the reads made for that till, and no id picks the current till's. The held
// report shows that the two reads are separate: it needs no report read but still reads its orders
// when the list opens.
INSTANTIATE_TEST_SUITE_P(
    Requests, TillReportReads,
    ::testing::Values(ReadCase{"ClosedTill", false, QStringLiteral("till-9"), {"tillReportFor till-9"},
                               "listOrdersForTill till-9"},
                      ReadCase{"CurrentTill", false, std::nullopt, {"tillReport"}, "listTillOrders"},
                      ReadCase{"HeldReportReadsNothing", true, std::nullopt, {}, "listTillOrders"}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds one request with its report already in hand, so the tests start at the orders and prints.
// The subscription stands in for an open sheet: resetting it is how a test closes the sheet, and
// until then it keeps the holder alive.
class TillReportHolder : public ::testing::Test {
 protected:
  ScopedFakeClock clock;
  test::TillScope scope;
  TillCore& core = *scope.core;
  // The figure 700 comes back in the recorded render call, which shows that this report was the
  // one printed.
  TillReportRequest request{shared(TillCore::reportOf(700)), std::nullopt};
  std::optional<Subscription> watching;
  QList<TillPrintState> prints{TillPrintState::idle};  // each print state published

  void SetUp() override {
    core.printerHost = QStringLiteral("10.0.0.7");
    core.orders = {test::orderOf(QStringLiteral("o1"), false), test::orderOf(QStringLiteral("o2"), false)};
    watching.emplace(scope.container.listen(tillReportProvider(request), [this](const TillReportSheetState& s) {
      // The listener runs on other state changes too, such as the list opening, so a print state
      // is added only when it differs from the last. The list starts with idle because that state
      // is there before the first change.
      if (prints.isEmpty() || prints.last() != s.print) prints << s.print;
    }));
    clock.flush();
  }
  // Looks the holder up on each call, so no test keeps a reference that could outlive the
  // subscription.
  TillReportNotifier& holder() { return scope.container.notifier(tillReportProvider(request)); }
  QStringList renders() { return scope.callsOf(QStringLiteral("renderTillReport")); }
};

TEST_F(TillReportHolder, ACollapsedListPrintsNoOrdersEvenWhenTheyWereRead) {
  holder().toggleExpanded();
  clock.flush();
  // The two orders are read by now; closing the list again must keep them out of the print, hence
  // orders 0 in the render.
  holder().toggleExpanded();
  launch(holder().printReport());
  clock.flush();
  EXPECT_EQ(renders(), QStringList{"renderTillReport 700 Olaya|SAR|32 orders 0"});
  // The send is checked apart from the render, as a report could be rendered and still never reach
  // the printer.
  EXPECT_EQ(core.sent, QStringList{"10.0.0.7 report"});
  EXPECT_EQ(holder().state().print, TillPrintState::printed);
}

TEST_F(TillReportHolder, AnOpenListPrintsItsOrdersReadingThemFirstWhenMissing) {
  // The hold is set before the list opens, so the print starts while the orders are still missing.
  core.hold(QStringLiteral("listTillOrders"));
  holder().toggleExpanded();
  // SetUp gave two orders; with one left, the render must say orders 1.
  core.orders = {test::orderOf(QStringLiteral("o1"), false)};
  launch(holder().printReport());
  clock.flush();
  EXPECT_TRUE(renders().isEmpty()) << "waits for the orders";
  // Waiting for the orders already counts as printing, so the sheet is busy from the tap on and
  // not just from the send.
  EXPECT_EQ(holder().state().print, TillPrintState::printing);
  core.releaseAll(QStringLiteral("listTillOrders"));
  clock.flush();
  EXPECT_EQ(renders(), QStringList{"renderTillReport 700 Olaya|SAR|32 orders 1"});
  EXPECT_EQ(holder().state().print, TillPrintState::printed);
}

TEST_F(TillReportHolder, AFailedOrdersReadFailsThePrintWithoutRendering) {
  // An open list promises its orders on paper. When they cannot be read the print ends as failed,
  // and no report goes out with the orders left off.
  core.failing = {QStringLiteral("listTillOrders")};
  holder().toggleExpanded();
  clock.flush();
  ASSERT_TRUE(holder().state().ordersError);
  launch(holder().printReport());
  clock.flush();
  EXPECT_TRUE(renders().isEmpty());
  EXPECT_EQ(holder().state().print, TillPrintState::failed);
}

TEST_F(TillReportHolder, TwoQuickTapsRenderOnceAndNoPrinterSkipsPrinting) {
  // Holding the send keeps the first print unfinished while the other two are asked for.
  core.hold(QStringLiteral("sendToPrinter"));
  launch(holder().printReport());
  launch(holder().printReport());
  // A report print and an order reprint share one print state, so a reprint is turned away as well
  // while a report is printing.
  launch(holder().printOrder(test::orderOf(QStringLiteral("o1"), false)));
  clock.flush();
  EXPECT_EQ(renders().size(), 1);
  EXPECT_TRUE(scope.callsOf(QStringLiteral("renderOrderReceipt")).isEmpty());
  core.releaseAll(QStringLiteral("sendToPrinter"));
  clock.flush();
  // Three requests leave one run of states. Had a second print started after the first, printing
  // and printed would be in the list twice.
  EXPECT_EQ(prints, (QList<TillPrintState>{TillPrintState::idle, TillPrintState::printing, TillPrintState::printed}));

  // With no host the outcome is known before any work starts, so nothing is rendered and the
  // printing state is skipped. The list then holds idle, printing, printed and no printer, which
  // makes the 4 below.
  core.printerHost.reset();
  launch(holder().printReport());
  clock.flush();
  EXPECT_EQ(prints.last(), TillPrintState::noPrinter);
  EXPECT_EQ(prints.size(), 4) << "straight from printed to no printer";
  EXPECT_EQ(renders().size(), 1);
}

TEST_F(TillReportHolder, ASheetClosedDuringAPrintDropsTheOutcome) {
  // The print has to be in flight when the sheet goes, so the send is held until after the
  // subscription is dropped.
  core.hold(QStringLiteral("sendToPrinter"));
  launch(holder().printReport());
  clock.flush();
  watching.reset();
  clock.flush();  // the holder goes with its last listener
  core.releaseAll(QStringLiteral("sendToPrinter"));
  clock.flush();
  EXPECT_EQ(core.sent, QStringList{"10.0.0.7 report"}) << "the print went on";
  // Looks at the recorded states, which outlive the subscription, and not at the holder, which is
  // gone by now.
  EXPECT_EQ(prints.last(), TillPrintState::printing) << "nothing published after the sheet went";
}

// A reprint the core has begun sending is waited for past the print bound (the core gives it up when the
// printer stops taking bytes); the core's giving up ends it failed.
TEST_F(TillReportHolder, AnOrderReprintOnASlowPrinterIsWaitedForUntilTheCoreGivesUp) {
  core.hold(QStringLiteral("sendToPrinter"));
  launch(holder().printOrder(test::orderOf(QStringLiteral("o2"), false)));
  // Thirty seconds pass on the fake clock with the send still held; the holder must not give up by
  // itself.
  clock.advance(Millis{30000});
  EXPECT_EQ(holder().state().print, TillPrintState::printing);
  EXPECT_EQ(scope.callsOf(QStringLiteral("renderOrderReceipt")), QStringList{"renderOrderReceipt o2"});
  // The failure is set while the send is still held, so releasing it ends the call with this error
  // and not with a finished print.
  core.failing = {QStringLiteral("sendToPrinter")};
  core.failure = KavroError::transient(QStringLiteral("the printer stopped taking bytes"));
  core.releaseAll(QStringLiteral("sendToPrinter"));
  clock.flush();
  EXPECT_EQ(holder().state().print, TillPrintState::failed);
}

// Takes one holder through three loads: refused, read, then offline. A refusal hides the figures
// and gives no error text, while an offline reload shows its error beside the report from the load
// before, so a lost connection does not empty the sheet.
TEST(TillReportLoad, ARefusalHidesTheFiguresAndAFailureNeverClearsAHeldReport) {
  ScopedFakeClock clock;
  test::TillScope scope;
  TillCore& core = *scope.core;
  core.failing = {QStringLiteral("tillReport")};
  core.failure = KavroError::forbidden(QStringLiteral("till"), QStringLiteral("read"));
  const TillReportRequest request{nullptr, std::nullopt};
  Subscription watching = scope.container.listen(tillReportProvider(request), [](const auto&) {});
  clock.flush();
  TillReportNotifier& holder = scope.container.notifier(tillReportProvider(request));
  EXPECT_TRUE(holder.state().figuresHidden);
  EXPECT_FALSE(holder.state().loadError) << "a refusal says nothing";

  // The same holder reloads, so the report it gets here is the one the offline reload below must
  // leave in place.
  core.failing.clear();
  launch(holder.reload());
  clock.flush();
  ASSERT_TRUE(holder.state().report);
  core.failing = {QStringLiteral("tillReport")};
  core.failure = KavroError::offline(QStringLiteral("no network"));
  launch(holder.reload());
  clock.flush();
  // The expected text is built from the same error the core threw, so the test does not depend on
  // its wording.
  EXPECT_EQ(holder.state().loadError, UiText::fromError(core.failure));
  EXPECT_TRUE(holder.state().report) << "the held report stays";
}

// ---- the sheet --------------------------------------------------------------------------------------

struct PrintedCase {
  const char* name;
  bool orderReprint;
  std::optional<QString> printerHost;
  bool sendFails;
  int called;
};

class TillReportOnPrinted : public ::testing::TestWithParam<PrintedCase> {};

TEST_P(TillReportOnPrinted, RunsOnlyAfterAPrintedReport) {
  const PrintedCase& row = GetParam();
  TillScene scene;
  scene.core.printerHost = row.printerHost;
  if (row.sendFails) scene.core.failing = {QStringLiteral("sendToPrinter")};
  int called = 0;
  auto* sheet = scene.show(new TillReportSheet({.report = shared(reportWith(std::nullopt)),
                                                .onPrinted = [&called] { ++called; }}));
  if (row.orderReprint) {
    // The holder is found through the sheet's own request. A request built here around an equal
    // copy of the report would reach another holder, and the sheet would never hear of the
    // reprint.
    launch(scene.c().notifier(tillReportProvider(sheet->request())).printOrder(test::orderOf(QStringLiteral("o1"), false)));
  } else {
    QTest::mouseClick(sheet->printButton(), Qt::LeftButton);
  }
  scene.settle();
  EXPECT_EQ(called, row.called);
}

// The reprint row matters most: its print succeeds just as the report's does, so success alone
// must not run the callback. The other two rows end without a printed report.
INSTANTIATE_TEST_SUITE_P(
    Prints, TillReportOnPrinted,
    ::testing::Values(PrintedCase{"ReportPrinted", false, QStringLiteral("10.0.0.7"), false, 1},
                      PrintedCase{"OrderReprinted", true, QStringLiteral("10.0.0.7"), false, 0},
                      PrintedCase{"ReportFailed", false, QStringLiteral("10.0.0.7"), true, 0},
                      PrintedCase{"NoPrinter", false, std::nullopt, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// What the subtitle says of the till, by what its opener knows: open, closed at the stamp of its
// record, or closed with no stamp at hand (then when the report was taken, said as such).
struct SubtitleCase {
  const char* name;
  bool closed;
  std::optional<TillSummaryView> till;
  const char* english;
  const char* arabic;
};

// The status is closed whether or not there is a stamp, so a missing stamp must not make the till
// read as open.
TillSummaryView closedAt(std::optional<QString> stamp) {
  return TillSummaryView({.tillId = QStringLiteral("t-1"),
                          .tellerName = QStringLiteral("Sara"),
                          .openedAt = QStringLiteral("2026-12-14T06:00:00Z"),
                          .closedAt = std::move(stamp),
                          .openingFloatMinor = 10000,
                          .declaredMinor = 9000,
                          .differenceMinor = 0,
                          .status = QStringLiteral("closed")});
}

class TillReportSubtitle : public ::testing::TestWithParam<SubtitleCase> {};

TEST_P(TillReportSubtitle, AClosedTillSaysWhenItClosedNeverThatItIsOpen) {
  const SubtitleCase& c = GetParam();
  for (const bool arabic : {false, true}) {
    TillScene scene(arabic ? test::kLooks[1] : test::kLooks[0]);
    // The clock's time of day, as the stamps are shown.
    scene.core.onFormatStamp = [](const QString& stamp) { return stamp.mid(11, 5); };
    auto* sheet = scene.show(new TillReportSheet(
        {.report = shared(reportWith(50000)), .closedTillId = QStringLiteral("t-1"), .closed = c.closed, .till = c.till}));
    QString shown = sheet->subtitle()->label().text();
    // The subtitle wraps its values in direction isolates, U+2068 and U+2069. They are taken out
    // here so the expected texts can be written plainly; the full report test checks them in
    // place.
    shown.remove(QChar(0x2068)).remove(QChar(0x2069));
    EXPECT_EQ(shown, QString::fromUtf8(arabic ? c.arabic : c.english));
  }
}

// Either sign of closing is enough: ClosedDrawer has the flag false but a closed record, and
// JustClosed has the flag and no record. Only a record with its stamp gives a closing time; the
// two rows without one give the time the report was taken.
INSTANTIATE_TEST_SUITE_P(
    Tills, TillReportSubtitle,
    ::testing::Values(
        SubtitleCase{"OwnOpenTill", false, std::nullopt, "Sara · Open since 06:00", "Sara · مفتوح منذ 06:00"},
        SubtitleCase{"OpenDrawer", false, test::summaryOf(QStringLiteral("t-1"), true), "Sara · Open since 06:00",
                     "Sara · مفتوح منذ 06:00"},
        SubtitleCase{"ClosedDrawer", false, closedAt(QStringLiteral("2026-12-14T11:40:00Z")),
                     "Sara · Opened 06:00 · Closed 11:40", "Sara · فُتح 06:00 · أُغلق 11:40"},
        SubtitleCase{"ClosedWithoutItsStamp", false, closedAt(std::nullopt),
                     "Sara · Opened 06:00 · Closed; report taken 12:00", "Sara · فُتح 06:00 · مغلق؛ أُعدّ التقرير 12:00"},
        SubtitleCase{"JustClosed", true, std::nullopt, "Sara · Opened 06:00 · Closed; report taken 12:00",
                     "Sara · فُتح 06:00 · مغلق؛ أُعدّ التقرير 12:00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TillReportSheetView, AFullReportDrawsEveryPartOfItsLineModel) {
  TillScene scene;
  // Passing false for online brings up the offline pill, and closed changes the title.
  auto* sheet = scene.show(new TillReportSheet({.report = shared(reportWith(50000, false)), .closed = true}));
  TillReportBody* body = sheet->report();
  EXPECT_EQ(sheet->shownBody(), body);
  // Compares the whole list, so a section out of its place fails as well as one that is missing.
  EXPECT_EQ(body->sectionNames(),
            QStringList({"till-report.badges", "till-report.stats_section", "till-report.payments", "till-report.tax",
                         "till-report.reconciliation", "till-report.cash", "till-report.drawer", "till-report.orders"}));
  EXPECT_EQ(sheet->title()->label().text(), test::textsOf(QStringLiteral("en"))[QStringLiteral("till.closed_report_title")].toString());
  // No stamp format is set here, so the fake core shows both stamps as the same text. This line
  // checks the wording and the isolates; the subtitle cases above check which time goes where.
  EXPECT_EQ(sheet->subtitle()->label().text(),
            QStringLiteral("\u2068Sara\u2069 · Opened \u206814/12 06:00\u2069 · Closed; report taken \u206814/12 06:00\u2069"));
  EXPECT_TRUE(sheet->offlinePill()->isVisible());
  EXPECT_TRUE(body->findChild<QWidget*>(QStringLiteral("till.flagged_badge")));
  EXPECT_TRUE(body->findChild<QWidget*>(QStringLiteral("till.unverified_badge")));
  auto* device = body->findChild<KavroClippedText*>(QStringLiteral("till-report.device"));
  ASSERT_TRUE(device);
  // The device code joins the first and last numbers, 12 and 40. The whole range sits in one
  // isolate so that right-to-left text around it cannot swap its ends.
  EXPECT_TRUE(device->label().text().endsWith(QStringLiteral(" · \u2066POS-1-12\u2026POS-1-40\u2069")))
      << "the sequence as one left-to-right isolate";
  EXPECT_FALSE(body->statCards()->stacked()) << "one row on a tablet";
  // The third card is there because the report has a counted amount; the minimal report has none
  // and shows two.
  EXPECT_EQ(body->statCards()->cards().size(), 3);
  const auto* counted = body->statCards()->cards().last();
  EXPECT_EQ(counted->objectName(), QStringLiteral("till.counted_cash"));
  // The drawer card signs what it should and mutes the voided line.
  const QWidget* drawer = body->section(QStringLiteral("till-report.drawer"));
  const auto* voided = drawer->findChild<KavroSummaryLine*>(QStringLiteral("history.voided"));
  ASSERT_TRUE(voided);
  EXPECT_TRUE(voided->data().muted);
  // The report holds 1200 voided as a positive figure; the drawer shows it taken away, as -1200.
  EXPECT_EQ(voided->data().amount, -1200);
  const auto* difference = drawer->findChild<KavroSummaryLine*>(QStringLiteral("till.difference"));
  ASSERT_TRUE(difference);
  EXPECT_TRUE(difference->data().isSigned);
  // Counted 50000 against expected 52000 is -2000, a shortage, hence the danger tone.
  EXPECT_EQ(difference->data().tone, KavroTone::danger);
  EXPECT_FALSE(drawer->findChild<KavroSummaryLine*>(QStringLiteral("till.opening_cash"))->data().isSigned);
}

// The smallest report gives the lower bound: badges, tax, reconciliation and cash movements have
// nothing to show and drop out, while these four sections stay even with nothing in them.
TEST(TillReportSheetView, AMinimalReportKeepsStatsPaymentsDrawerAndOrders) {
  TillScene scene(test::kLooks[0], test::kPhone.size);
  auto* sheet = scene.show(new TillReportSheet({.report = shared(TillCore::reportOf(0))}));
  TillReportBody* body = sheet->report();
  EXPECT_EQ(body->sectionNames(), QStringList({"till-report.stats_section", "till-report.payments",
                                               "till-report.drawer", "till-report.orders"}));
  EXPECT_TRUE(body->statCards()->stacked()) << "stacked on a phone";
  EXPECT_EQ(body->statCards()->cards().size(), 2);
  EXPECT_FALSE(sheet->offlinePill()->isVisible());
  EXPECT_EQ(sheet->title()->label().text(), QStringLiteral("Till report"));
}

TEST(TillReportSheetView, TheCashTableDropsTheTellerBeforeTheTime) {
  TillScene scene;
  auto* sheet = scene.show(new TillReportSheet({.report = shared(reportWith(std::nullopt))}));
  auto* table = sheet->report()->section(QStringLiteral("till-report.cash"))->findChild<KavroDataTableBase*>();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->columnsInUse(), QList<int>({0, 1, 2, 3})) << "all four on a tablet";
  // The grid narrower than the columns need: the teller goes first, the note and amount stay.
  const auto& columns = table->spec().columns;
  // The layout function is asked directly for a width, which spares resizing the sheet. At 480
  // column 1, the teller, goes; at 300 column 2, the time, goes as well.
  EXPECT_EQ(table_detail::fitColumns(columns, 480, false, false), QList<int>({0, 2, 3}));
  EXPECT_EQ(table_detail::fitColumns(columns, 300, false, false), QList<int>({0, 3}));
}

TEST(TillReportSheetView, TheOrdersListReadsOnOpeningRetriesAndReprintsARow) {
  TillScene scene;
  scene.core.printerHost = QStringLiteral("10.0.0.7");
  scene.core.orders = {test::orderOf(QStringLiteral("o1"), false), test::orderOf(QStringLiteral("o2"), false)};
  // The first orders read fails, so the table has to show its error before the retry can be tried.
  scene.core.failing = {QStringLiteral("listTillOrders")};
  auto* sheet = scene.show(new TillReportSheet({.report = shared(reportWith(std::nullopt))}));
  TillReportBody* body = sheet->report();
  EXPECT_FALSE(body->ordersTable()) << "nothing read before the list opens";
  QTest::mouseClick(body->ordersToggle(), Qt::LeftButton);
  scene.settle();
  // The cast names the row type, so the test can count the rows and reach the table's callbacks.
  auto* table = body->ordersTable()->findChild<KavroDataTable<OrderSummaryView>*>();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->spec().state, table_detail::StateKind::error);
  scene.core.failing.clear();
  // Runs the handler the table was given for its retry, with no need to find the button.
  table->spec().error.onRetry();
  scene.settle();
  EXPECT_EQ(table->rows().size(), 2);
  // The tile's name ends in its order's id, so the test reprints the second row and would notice
  // if the first were printed.
  auto* reprint = body->findChild<KavroGlyphTile*>(QStringLiteral("reprint.o2"));
  ASSERT_TRUE(reprint);
  QTest::mouseClick(reprint, Qt::LeftButton);
  scene.settle();
  EXPECT_EQ(scene.scope.callsOf(QStringLiteral("renderOrderReceipt")), QStringList{"renderOrderReceipt o2"});
  EXPECT_EQ(sheet->feedback()->status().tone, KavroTone::success) << "the footer tells a reprint too";
  // One failed read and one retry make two; the reprint works from the rows already there and adds
  // none.
  EXPECT_EQ(scene.scope.callsOf(QStringLiteral("listTillOrders")).size(), 2);
}

TEST(TillReportSheetView, ATappedOrderOpensItsReceiptAndAFailedReadShowsNothing) {
  TillScene scene;
  scene.core.orders = {test::orderOf(QStringLiteral("o1"), false)};
  auto* sheet = scene.show(new TillReportSheet({.report = shared(reportWith(std::nullopt))}));
  QTest::mouseClick(sheet->report()->ordersToggle(), Qt::LeftButton);
  scene.settle();
  auto* table = sheet->report()->ordersTable()->findChild<KavroDataTable<OrderSummaryView>*>();
  ASSERT_TRUE(table && table->spec().onRowTap);
  scene.core.failing = {QStringLiteral("orderReceiptView")};
  // Calls the row handler with index 0, the only order in the list.
  table->spec().onRowTap(0);
  scene.settle();
  // The receipt is read before its sheet is built, so a failed read leaves nothing open.
  EXPECT_EQ(scene.page.findChild<QWidget*>(QStringLiteral("receipt-sheet")), nullptr);
  scene.core.failing.clear();
  table->spec().onRowTap(0);
  scene.settle();
  EXPECT_NE(scene.page.findChild<QWidget*>(QStringLiteral("receipt-sheet")), nullptr);
  // The failed read counts as well: the second tap has to ask the core again.
  EXPECT_EQ(scene.scope.callsOf(QStringLiteral("orderReceiptView")).size(), 2);
}

TEST(TillReportSheetView, BodyStatesWithoutAReport) {
  TillScene scene;
  scene.core.failing = {QStringLiteral("tillReport")};
  // The two reads are set apart so one scene can show both states: the read for a named till
  // hangs, and the current till's read fails.
  scene.core.hold(QStringLiteral("tillReportFor"));
  auto* loading = scene.show(new TillReportSheet({.closedTillId = QStringLiteral("t-1")}));
  EXPECT_EQ(loading->shownBody()->objectName(), QStringLiteral("till-report.skeleton"));
  EXPECT_FALSE(loading->printButton()->isButtonEnabled());
  // With no arguments the sheet reads the current till, which is the call set to fail.
  auto* failed = scene.show(new TillReportSheet({}));
  EXPECT_EQ(failed->shownBody()->objectName(), QStringLiteral("till-report.error"));
  scene.core.failing.clear();
  auto* retry = failed->shownBody()->findChild<ErrorState*>()->retryButton();
  QTest::mouseClick(retry, Qt::LeftButton);
  scene.settle();
  // After the retry the shown body is the report itself, not a state drawn in its place.
  EXPECT_EQ(failed->shownBody(), failed->report());
  // Lets the first sheet's read finish while the scene is still there to receive it.
  scene.core.releaseAll(QStringLiteral("tillReportFor"));
  scene.settle();
}

// A sheet should fit what it holds, so both ends are measured on a phone: a lone notice stays
// under half the screen, and a full report takes more than eight tenths of it.
TEST(TillReportSheetView, HiddenFiguresStandAsTallAsTheirNoticeAndAReportTakesTheWholeSheet) {
  for (const bool hidden : {true, false}) {
    TillScene scene(test::kLooks[0], test::kPhone.size);
    if (hidden) {
      // The refusal has to be in place before the sheet opens, since a sheet without a report
      // reads as soon as it is built.
      scene.core.failing = {QStringLiteral("tillReport")};
      scene.core.failure = KavroError::forbidden(QStringLiteral("till"), QStringLiteral("read"));
    }
    QWidget* home = scene.show(new QWidget);
    // A QCoro task runs at once up to its first wait, so the sheet is opening before the scene is
    // settled.
    QCoro::Task<> shown = showTillReportSheet(
        home, hidden ? TillReportSheetArgs{} : TillReportSheetArgs{.report = shared(reportWith(50000))});
    // Heights are measured below, so the sheet gets longer than usual to come to rest.
    scene.settle(Millis{1500});
    TillReportSheet* sheet = nullptr;
    for (QWidget* w : scene.page.findChildren<QWidget*>(QStringLiteral("till-report-sheet")))
      sheet = dynamic_cast<TillReportSheet*>(w);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->isVisible());
    const int screen = scene.page.height();
    if (hidden) {
      ASSERT_NE(sheet->shownBody(), sheet->report());
      EXPECT_LT(sheet->height(), screen / 2) << "one notice in a sheet " << sheet->height() << " px tall";
      test::renderScreen(&scene.page, QStringLiteral("till_report_sheet_figures_hidden_phone"));
      // Maps the button's lower edge to the page: it must fall between 0 and the page height, or
      // Done would be out of reach.
      EXPECT_GE(sheet->doneButton()->mapTo(&scene.page, QPoint(0, sheet->doneButton()->height())).y(), 0);
      EXPECT_LE(sheet->doneButton()->mapTo(&scene.page, QPoint(0, sheet->doneButton()->height())).y(), screen);
    } else {
      EXPECT_EQ(sheet->shownBody(), sheet->report());
      // Multiplies before dividing to stay in whole pixels: a page 800 px tall asks for more than
      // 640.
      EXPECT_GT(sheet->height(), screen * 8 / 10);
    }
    // Closing the sheet and settling lets the waiting task end before the scene is torn down.
    KavroSheet::close(sheet);
    scene.settle();
  }
}

// ---- through simcore ------------------------------------------------------------------------------

TEST(TillReportThroughSimcore, APrintedReportReadsBackAsTheTillsLines) {
  ScopedFakeClock clock;
  test::SimcoreCore sim;
  std::shared_ptr<KavroBridge> core = sim.core().bridge();
  ProviderContainer c({coreProvider.overrideWithValue(sim.core())});
  // The manager: her own till's figures are hers to see.
  auto signIn = core->signIn(LoginRequest(
      {.mode = LoginMode::pin, .pin = QStringLiteral("9999"), .branchId = QStringLiteral("br-olaya")}));
  test::deliver();
  test::takeResult(signIn);
  auto suggested = core->suggestedOpeningCashMinor();
  test::deliver();
  // Opens the till with the amount the core itself suggests, so the test does not depend on the
  // demo data's figures.
  auto open = core->openTill(test::takeResult(suggested), std::nullopt);
  test::deliver();
  test::takeResult(open);
  test::LoopbackPrinter printer;
  ASSERT_TRUE(printer.isListening());
  // Points the core at the loopback printer's own port, so the printed bytes come back to the
  // test.
  auto set = core->setDevicePrinter(QStringLiteral("127.0.0.1"), printer.port(), std::nullopt);
  test::deliver();
  test::takeResult(set);

  const TillReportRequest request{nullptr, std::nullopt};
  Subscription watching = c.listen(tillReportProvider(request), [](const auto&) {});
  TillReportNotifier& holder = c.notifier(tillReportProvider(request));
  // The load needs both the clock's queued work and the core's replies, so each round runs the two
  // in turn. The limit of 10 rounds makes a stuck load fail at the assertion below and not hang.
  for (int i = 0; i < 10 && !holder.state().report; ++i) {
    clock.flush();
    test::deliver();
  }
  ASSERT_TRUE(holder.state().report);
  launch(holder.printReport());
  // Printing takes more exchanges than the load, so it may have up to 20 rounds; it stops as soon
  // as the state leaves printing.
  for (int i = 0; i < 20 && holder.state().print == TillPrintState::printing; ++i) {
    clock.flush();
    test::deliver();
  }
  EXPECT_EQ(holder.state().print, TillPrintState::printed);
  const QList<QByteArray> jobs = printer.jobs();
  // Exactly one job must have arrived; the decoding below reads the first and needs it to be
  // there.
  ASSERT_EQ(jobs.size(), 1);
  const test::printer::Printout printout = test::printer::decode(jobs.first(), test::printer::Dialect::epson);
  EXPECT_TRUE(printout.error.isEmpty()) << printout.error.toStdString();
  QStringList texts;
  for (const test::printer::Line& line : printout.lines) texts << line.text;
  const TillReportView& report = *holder.state().report;
  EXPECT_TRUE(texts.contains(QStringLiteral("Teller: ") + report.tellerName())) << texts.join(QLatin1Char('\n')).toStdString();
  // Turns minor units into the printed form with two decimals: 52000 would read 520.00.
  const QString expected = QString::number(double(report.expectedCashMinor()) / 100, 'f', 2);
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const QString& line) {
    // Only the label and the amount are compared, so the padding between them may change with the
    // paper width.
    return line.startsWith(QStringLiteral("Expected cash")) && line.endsWith(expected);
  })) << texts.join(QLatin1Char('\n')).toStdString();
}

// ---- screens ---------------------------------------------------------------------------------------

TEST(TillReportScreens, RenderForPeopleToLookAt) {
  // One screen to render. Its setUp prepares the fake core and returns the sheet's arguments, and
  // shows lists the texts that must be readable in the picture.
  struct ScreenCase {
    const char* name;
    std::function<TillReportSheetArgs(TillCore&)> setUp;
    test::Shown::Sees shows;
  };
  const QList<ScreenCase> cases{
      {"full", [](TillCore&) { return TillReportSheetArgs{.report = shared(reportWith(50000, false)), .closed = true}; },
       {{"", "till.closed_report_title"}}},
      {"minimal", [](TillCore&) { return TillReportSheetArgs{.report = shared(TillCore::reportOf(0))}; },
       {{"", "till.report_title"}}},
      {"figures_hidden",
       [](TillCore& core) {
         core.failing = {QStringLiteral("tillReport")};
         core.failure = KavroError::forbidden(QStringLiteral("till"), QStringLiteral("read"));
         return TillReportSheetArgs{};
       },
       {{"", "spot.blind"}}},
      {"load_error",
       [](TillCore& core) {
         core.failing = {QStringLiteral("tillReport")};
         return TillReportSheetArgs{};
       },
       {{"", "history.retry"}}},
      {"orders_open_printed",
       [](TillCore& core) {
         core.printerHost = QStringLiteral("10.0.0.7");
         core.orders = {test::orderOf(QStringLiteral("o1"), false), test::orderOf(QStringLiteral("o2"), true)};
         return TillReportSheetArgs{.report = shared(reportWith(std::nullopt))};
       },
       {{"", "tills.orders"}, {"", "receipt.printed"}}},
      {"no_printer", [](TillCore&) { return TillReportSheetArgs{.report = shared(reportWith(52000))}; },
       {{"", "till.report_title"}}},
      {"print_failed",
       [](TillCore& core) {
         core.printerHost = QStringLiteral("10.0.0.7");
         core.failing = {QStringLiteral("sendToPrinter")};
         return TillReportSheetArgs{.report = shared(reportWith(53000))};
       },
       {{"", "receipt.print_failed"}}},
  };
  for (const test::Device& device : {test::kPhone, test::kTablet}) {
    for (const test::Look& look : test::kLooks) {
      for (const ScreenCase& row : cases) {
        // Each picture gets its own scene, so failures and printers set for one case do not carry
        // over to the next.
        TillScene scene(look, device.size);
        // The setUp runs before the sheet is built, as its result is the constructor's argument,
        // so the first read already meets the prepared core.
        auto* sheet = scene.show(new TillReportSheet(row.setUp(scene.core)));
        const QString name = QString::fromLatin1(row.name);
        if (name == QLatin1String("orders_open_printed")) {
          QTest::mouseClick(sheet->report()->ordersToggle(), Qt::LeftButton);
          scene.settle();
          auto* scroll = sheet->findChild<KavroPullable*>();
          // The orders are the last section, so the sheet is scrolled to its end to bring them
          // into the picture.
          scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
          scene.settle();
        }
        // Matches orders_open_printed, no_printer and print_failed, the three cases whose footer
        // should tell how a print ended.
        if (name.contains(QLatin1String("print"))) {
          QTest::mouseClick(sheet->printButton(), Qt::LeftButton);
          scene.settle();
        }
        // The texts are looked up in the language of the look, Arabic for right-to-left and
        // English otherwise, and have to appear whole in the rendered page.
        EXPECT_TRUE(test::Shown::render(&scene.page, QStringLiteral("till_report_%1_%2_%3")
                                                           .arg(name, QLatin1StringView(device.name),
                                                                QLatin1StringView(look.name)))
                        .whole(row.shows, test::textsOf(QString::fromLatin1(look.rtl ? "ar" : "en"))))
            << row.name;
      }
    }
  }
}

}  // namespace
}  // namespace kavro
