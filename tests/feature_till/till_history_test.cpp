// The past tills against a recording fake core that speaks simcore's texts: the table's states (the
// first read with this device's open till, a failed read with only that row, a failed read keeping
// the rows it had), the report tile's single flight and its two toasts, the own open till's report
// without a fetch, a till's orders read once across expansions and a failed read with its retry,
// reprint toasts and the per-order guard, the length cell's stamps; and the page rendered.
#include <gtest/gtest.h>

#include <QTest>

#include "app_core/app_toast.h"
#include "app_core/shell_state.h"
#include "design_system/data_table.h"
#include "feature_history/orders_table.h"
#include "feature_till/till_history_screen.h"
#include "feature_till/till_history_state.h"
#include "feature_till/till_scene.h"
#include "harness/screens.h"
#include "harness/shown.h"

namespace kavro {
namespace {

using test::TillCore;
using test::TillScene;

// The stamps are the day before those of test::tillOf, 06:00 to 14:30, and are the same for each
// till, so rows differ by id, difference and status. An empty `difference` stands for a till that
// has none to show.
TillSummaryView closedTill(const QString& id, std::optional<qint64> difference, const QString& status = "closed") {
  return TillSummaryView({.tillId = id,
                          .tellerName = QStringLiteral("Omar"),
                          .openedAt = QStringLiteral("2026-12-13T06:00:00Z"),
                          .closedAt = QStringLiteral("2026-12-13T14:30:00Z"),
                          .openingFloatMinor = 10000,
                          .declaredMinor = 20000,
                          .differenceMinor = difference,
                          .status = status});
}

// The page is not built in SetUp: a test first arranges the core's fields, holds and failures,
// then calls open(), which triggers the first read. Members are public because the render test at
// the end uses the fixture from outside a TEST_F body.
class PastTills : public ::testing::Test {
 public:
  explicit PastTills(QSize size = test::kTablet.size, const test::Look& look = test::kLooks[0]) : scene(look, size) {}
  TillScene scene;
  TillCore& core = scene.core;
  // Null until open(); table(), stateKind() and rowIds() go through it and so need open() first.
  TillHistoryScreen* page = nullptr;

  void SetUp() override {
    // Two tills and two orders are the baseline that the row and print counts below build on.
    core.tills = {closedTill(QStringLiteral("t-1"), -1250), closedTill(QStringLiteral("t-2"), 0)};
    core.orders = {test::orderOf(QStringLiteral("o1"), false), test::orderOf(QStringLiteral("o2"), false)};
  }
  void open() {
    page = scene.show(new TillHistoryScreen);
    scene.settle();
  }
  KavroDataTable<TillSummaryView>* table() { return page->tills()->table(); }
  table_detail::StateKind stateKind() { return table()->spec().state; }
  QStringList rowIds() {
    QStringList out;
    for (const TillSummaryView& t : table()->rows()) out << t.tillId();
    return out;
  }
  std::optional<ToastData> toast() { return scene.c().read(appToastProvider); }
  TillHistoryNotifier& holder() { return scene.c().notifier(tillHistoryProvider); }
  // Counts attempts, not successes, since the core records a call before it fails it.
  int reads(const char* op) { return int(scene.scope.callsOf(QString::fromLatin1(op)).size()); }
};

TEST_F(PastTills, TheFirstReadShowsThisDevicesOpenTillInsteadOfTheSkeleton) {
  core.ownTill = test::tillOf(QStringLiteral("till-own"));
  // Asked after `ownTill` is set and before the page opens, so that the shell's state can supply
  // the open till while the list is still unread.
  scene.c().notifier(shellProvider).refresh();
  // Keeps the list read unanswered, so the checks below see the page in the middle of its first
  // load.
  core.hold(QStringLiteral("listTills"));
  open();
  EXPECT_EQ(stateKind(), table_detail::StateKind::data);
  EXPECT_EQ(rowIds(), QStringList{"till-own"});
  core.releaseAll(QStringLiteral("listTills"));
  scene.settle();
  EXPECT_EQ(rowIds(), (QStringList{"till-own", "t-1", "t-2"})) << "first while the list lacks it";
}

TEST_F(PastTills, AFailedFirstReadWithOnlyTheOwnRowShowsTheFailureAndItsRetry) {
  core.ownTill = test::tillOf(QStringLiteral("till-own"));
  scene.c().notifier(shellProvider).refresh();
  core.failing = {QStringLiteral("listTills")};
  open();
  // The own row alone does not count as loaded content once the read has failed: the table shows
  // the error in its place, unlike during loading, when the row is shown. An assertion, because
  // the retry below needs the error's callback.
  ASSERT_EQ(stateKind(), table_detail::StateKind::error);
  EXPECT_EQ(table()->spec().error.retryLabel, test::enText("history.retry"));
  core.failing.clear();
  // Goes through the table's own callback instead of calling load(), so the wiring of the button
  // is tested too.
  table()->spec().error.onRetry();
  scene.settle();
  EXPECT_EQ(stateKind(), table_detail::StateKind::data);
  // The own till plus the two from SetUp.
  EXPECT_EQ(rowIds().size(), 3);
}

TEST_F(PastTills, AFailedReadAfterALoadKeepsTheRows) {
  open();
  // Set only after open(), so the first load has succeeded and there are rows to keep.
  core.failing = {QStringLiteral("listTills")};
  launch(holder().load());
  scene.settle();
  // The failure is still reported in the state; it just does not replace the table's data.
  EXPECT_TRUE(scene.c().read(tillHistoryProvider).loadError);
  EXPECT_EQ(stateKind(), table_detail::StateKind::data);
  EXPECT_EQ(rowIds(), (QStringList{"t-1", "t-2"}));
}

// One outcome of a report fetch. Without a `failure` the fetch succeeds, and `tone` is then not
// looked at, since there is no toast to compare it with.
struct ReportCase {
  const char* name;
  std::optional<KavroError> failure;
  const char* toastKey;  // nullptr: the sheet opens
  ChipTone tone;
};
// Uses WithParamInterface because PastTills is already a gtest Test; TestWithParam would bring in
// a second Test base.
class PastTillReports : public PastTills, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(PastTillReports, OneFetchAtATimeAndAFailureToasted) {
  const ReportCase& c = GetParam();
  if (c.failure) {
    core.failing = {QStringLiteral("tillReportFor")};
    core.failure = *c.failure;
  }
  // Without the hold the first fetch could finish before the second tap, and the test would not
  // show that the tap is refused.
  core.hold(QStringLiteral("tillReportFor"));
  open();
  page->tills()->openReport(core.tills.at(0));
  page->tills()->openReport(core.tills.at(1));
  scene.settle();
  // The second tap must neither start a fetch nor move the loading mark to t-2.
  EXPECT_EQ(scene.c().read(tillHistoryProvider).reportLoadingId, QStringLiteral("t-1"));
  core.releaseAll(QStringLiteral("tillReportFor"));
  scene.settle();
  EXPECT_EQ(scene.scope.callsOf(QStringLiteral("tillReportFor")), QStringList{"tillReportFor t-1"})
      << "the second tap came while the first fetch ran";
  // The mark has to clear on failure as well as success, or no further report could be opened.
  EXPECT_FALSE(scene.c().read(tillHistoryProvider).reportLoadingId);
  const bool sheet = scene.page.findChild<QWidget*>(QStringLiteral("till-report-sheet")) != nullptr;
  if (c.toastKey) {
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->message, test::enText(c.toastKey));
    EXPECT_EQ(toast()->tone, c.tone);
    EXPECT_FALSE(sheet);
  } else {
    EXPECT_FALSE(toast());
    EXPECT_TRUE(sheet);
  }
}

// A forbidden report gets a warning toast with its own text, while another failure gets the
// general danger toast; both leave the sheet closed.
INSTANTIATE_TEST_SUITE_P(
    Fetches, PastTillReports,
    ::testing::Values(ReportCase{"Opens", std::nullopt, nullptr, ChipTone::info},
                      ReportCase{"Forbidden", KavroError::forbidden(QStringLiteral("till"), QStringLiteral("no")),
                                 "spot.blind", ChipTone::warning},
                      ReportCase{"Failed", KavroError::offline(QStringLiteral("no network")), "till.report_load_failed",
                                 ChipTone::danger}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PastTills, TheOwnOpenTillsReportOpensWithoutAFetch) {
  core.ownTill = test::tillOf(QStringLiteral("till-own"));
  scene.c().notifier(shellProvider).refresh();
  open();
  // The first row is the own till, because the list does not contain it and it is then placed on
  // top.
  page->tills()->openReport(table()->rows().first());
  scene.settle();
  EXPECT_EQ(reads("tillReportFor"), 0);
  EXPECT_FALSE(scene.c().read(tillHistoryProvider).reportLoadingId);
  EXPECT_TRUE(scene.page.findChild<QWidget*>(QStringLiteral("till-report-sheet")));
}

TEST_F(PastTills, ATillsOrdersAreReadOnceAndAFailedReadRetries) {
  core.failing = {QStringLiteral("listOrdersForTill")};
  open();
  // No own till is set here, so row 0 is t-1 and row 1 is t-2.
  table()->toggle(0);
  scene.settle();
  TillOrders* orders = nullptr;
  // More than one widget may carry this object name, so the visible one is taken.
  for (QWidget* w : page->findChildren<QWidget*>(QStringLiteral("tills.orders.t-1")))
    if (w->isVisible()) orders = dynamic_cast<TillOrders*>(w);
  // Stops the test if no visible widget was found or the cast failed, before the pointer is used.
  ASSERT_TRUE(orders && orders->table());
  const auto& failed = orders->table()->table()->spec();
  ASSERT_EQ(failed.state, table_detail::StateKind::error);
  core.failing.clear();
  failed.error.onRetry();
  scene.settle();
  // The two orders from SetUp, now that the retry has succeeded.
  EXPECT_EQ(orders->table()->table()->spec().rowCount, 2);
  // The first toggle collapses the row and the second expands it again, which must reuse the
  // orders already read.
  table()->toggle(0);
  table()->toggle(0);
  scene.settle();
  EXPECT_EQ(reads("listOrdersForTill"), 2) << "the failed read and its retry, none on the second expansion";
  table()->toggle(1);
  scene.settle();
  EXPECT_EQ(reads("listOrdersForTill"), 3) << "another till reads its own";
}

// `printer` decides whether the core has a printer host at all; `sendFails` matters only when it
// has, since without a host nothing is sent.
struct ReprintCase {
  const char* name;
  bool printer;
  bool sendFails;
  const char* toastKey;
  ChipTone tone;
};
class PastTillReprints : public PastTills, public ::testing::WithParamInterface<ReprintCase> {};

TEST_P(PastTillReprints, AReprintToastsItsOutcome) {
  const ReprintCase& c = GetParam();
  if (c.printer) core.printerHost = QStringLiteral("10.0.0.7");
  if (c.sendFails) core.failing = {QStringLiteral("sendToPrinter")};
  open();
  // Calls the holder directly, so the toast is checked without depending on where the table puts
  // its print button.
  launch(holder().printOrder(core.orders.first()));
  scene.settle();
  ASSERT_TRUE(toast());
  EXPECT_EQ(toast()->message, test::enText(c.toastKey));
  EXPECT_EQ(toast()->tone, c.tone);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, PastTillReprints,
    ::testing::Values(ReprintCase{"Printed", true, false, "receipt.printed", ChipTone::success},
                      ReprintCase{"NoPrinter", false, false, "receipt.no_printer", ChipTone::warning},
                      ReprintCase{"Failed", true, true, "receipt.print_failed", ChipTone::danger}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PastTills, ASecondReprintOfAnOrderStillPrintingDoesNothing) {
  core.printerHost = QStringLiteral("10.0.0.7");
  // Holds the prints at the printer, so the first is still running when the second request for the
  // same order arrives.
  core.hold(QStringLiteral("sendToPrinter"));
  open();
  launch(holder().printOrder(core.orders.at(0)));
  launch(holder().printOrder(core.orders.at(0)));
  // A different order must get through while o1 is printing: the guard is kept per order, not for
  // the whole page.
  launch(holder().printOrder(core.orders.at(1)));
  scene.settle(Millis{100});
  EXPECT_TRUE(holder().printing(OrderId(QStringLiteral("o1"))));
  core.releaseAll(QStringLiteral("sendToPrinter"));
  scene.settle();
  EXPECT_EQ(core.sent, (QStringList{"10.0.0.7 order o1", "10.0.0.7 order o2"})) << "one per order";
  EXPECT_FALSE(holder().printing(OrderId(QStringLiteral("o1"))));
  launch(holder().printOrder(core.orders.at(0)));
  scene.settle();
  // Two prints from before plus this one; had the guard for o1 not been cleared, the count would
  // stay at two.
  EXPECT_EQ(core.sent.size(), 3) << "free again once it printed";
}

// An empty `closed` means a till without a closing stamp; "soon" in the cases is a stamp that is
// present but cannot be read.
struct LengthCase {
  const char* name;
  const char* opened;
  std::optional<const char*> closed;
  const char* shown;
};
class TillLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(TillLength, TheLengthCellReadsItsStamps) {
  const LengthCase& c = GetParam();
  TillCore core;
  // The two formatters give recognisable texts, so the result tells which one was called: "9000s"
  // for a computed duration, "since ..." for one counted from the opening stamp.
  core.onFormatElapsed = [](qint64 seconds) { return QStringLiteral("%1s").arg(seconds); };
  core.onFormatElapsedSince = [](const QString& stamp) { return QStringLiteral("since ") + stamp; };
  TillSummaryView till(
      {.tillId = QStringLiteral("t"),
       .openedAt = QString::fromLatin1(c.opened),
       .closedAt = c.closed ? std::optional<QString>(QString::fromLatin1(*c.closed)) : std::nullopt,
       .status = QStringLiteral("closed"),
       .open = !c.closed});
  EXPECT_EQ(tillLengthText(core, till), QString::fromUtf8(c.shown));
}

// From 06:00:00 to 08:30:00.900 is two and a half hours, 9000 whole seconds, with the fraction
// dropped. An unreadable closing stamp falls back to counting from the opening, an unreadable
// opening leaves only the dash, and a closing before the opening gives 0 instead of -9000.
INSTANTIATE_TEST_SUITE_P(
    Stamps, TillLength,
    ::testing::Values(
        LengthCase{"Closed", "2026-12-13T06:00:00Z", "2026-12-13T08:30:00.900Z", "9000s"},
        LengthCase{"StillOpen", "2026-12-13T06:00:00Z", std::nullopt, "since 2026-12-13T06:00:00Z"},
        LengthCase{"ClosingUnreadable", "2026-12-13T06:00:00Z", "soon", "since 2026-12-13T06:00:00Z"},
        LengthCase{"OpeningUnreadable", "", "2026-12-13T08:30:00Z", "\u2014"},
        LengthCase{"ClosedBeforeOpened", "2026-12-13T08:30:00Z", "2026-12-13T06:00:00Z", "0s"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PastTillsScreens, RenderForPeopleToLookAt) {
  // `setUp` changes the core before the page opens, `expand` opens the first row afterwards, and
  // `shows` lists the texts that must appear whole in the picture.
  struct ScreenCase {
    const char* name;
    QSize size;
    std::function<void(PastTills&)> setUp;
    bool expand;
    test::Shown::Sees shows;
  };
  const QList<ScreenCase> cases{
      {"every_status_tablet", test::kTablet.size,
       [](PastTills& t) {
         // With t-1 and t-2 this makes six rows: the open till, differences of -1250, 0 and 500,
         // one without a difference, and a force-closed one at -300.
         t.core.ownTill = test::tillOf(QStringLiteral("till-own"));
         t.core.tills << closedTill(QStringLiteral("t-3"), 500) << closedTill(QStringLiteral("t-4"), std::nullopt)
                      << closedTill(QStringLiteral("t-5"), -300, QStringLiteral("force_closed"));
       },
       false, {{"", "tills.title"}, {"", "tills.open_now"}, {"", "tills.force_closed"}}},
      {"expanded_tablet", test::kTablet.size, [](PastTills&) {}, true, {{"", "tills.title"}}},
      {"every_status_phone", test::kPhone.size,
       [](PastTills& t) { t.core.tills << closedTill(QStringLiteral("t-3"), 500); }, false, {{"", "tills.title"}}},
      {"loading_phone", test::kPhone.size, [](PastTills& t) { t.core.hold(QStringLiteral("listTills")); }, false,
       {{"", "tills.title"}}},
      {"failed_tablet", test::kTablet.size,
       [](PastTills& t) { t.core.failing = {QStringLiteral("listTills")}; }, false, {{"", "history.retry"}}},
      {"empty_tablet", test::kTablet.size, [](PastTills& t) { t.core.tills.clear(); }, false,
       {{"", "tills.empty"}, {"", "tills.empty_message"}}}};
  for (const test::Look& look : test::kLooks) {
    for (const ScreenCase& row : cases) {
      // The fixture is created by hand for each picture, outside gtest's own run, so the
      // constructor calls SetUp itself, and TestBody, which is pure virtual in Test, needs a body
      // before the type can be instantiated.
      struct Page : PastTills {
        Page(QSize size, const test::Look& look) : PastTills(size, look) { SetUp(); }
        void TestBody() override {}
      } t(row.size, look);
      // The order matters: the case's data first, then the shell refresh that picks up an own
      // till, then the page with its first read.
      row.setUp(t);
      t.scene.c().notifier(shellProvider).refresh();
      t.open();
      if (row.expand) {
        t.table()->toggle(0);
        t.scene.settle();
      }
      // The picture's name joins case and look, so no case overwrites another; a right-to-left
      // look is checked against the Arabic texts.
      EXPECT_TRUE(test::Shown::render(&t.scene.page, QStringLiteral("past_tills_%1_%2")
                                                           .arg(QLatin1StringView(row.name), QLatin1StringView(look.name)))
                      .whole(row.shows, test::textsOf(QString::fromLatin1(look.rtl ? "ar" : "en"))))
          << row.name;
      // The loading case still holds its list read; releasing it here means no call is left
      // waiting when the page and core go at the end of this round.
      t.core.releaseAll(QStringLiteral("listTills"));
    }
  }
}

}  // namespace
}  // namespace kavro
