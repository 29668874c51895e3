// The till tab's state against a recording fake core: what one refresh reads for a user with and
// without a till, a manager or not, figures shown or hidden; what each failed read leaves; the
// drawers' order; the pay-out toast; the two single-flight acts and their toasts; overlapping
// refreshes; and a refresh outlived by its holder.
#include <gtest/gtest.h>

#include "app_core/app_toast.h"
#include "app_core/connectivity_state.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "feature_till/till_common.h"
#include "feature_till/till_fakes.h"
#include "feature_till/till_state.h"
#include "harness/report_capture.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using test::TillCore;

// Drives the till notifier through its provider and checks the state it publishes, its toasts and
// the calls the fake core recorded. What a test sets before watch() is seen by the first refresh;
// what it sets later needs a tick, a shell change or an explicit refresh, usually followed by
// clock.flush(). Operations are held, released, failed and counted by name, so a misspelt name
// would match no call. Holding an operation lets a test choose the order in which overlapping work
// ends.
QStringList ids(const QList<TillSummaryView>& tills) {
  QStringList out;
  for (const TillSummaryView& t : tills) out << t.tillId();
  return out;
}

class TillStateTest : public test::TillHolderTest<decltype(tillProvider)> {
 protected:
  TillStateTest() : TillHolderTest(tillProvider) {}

  // The one open drawer, B, is in the middle, so sorting open ones first visibly changes the
  // order. Two of the three orders are queued, which tells the queued count from the total.
  void SetUp() override {
    core.tills = {test::summaryOf(QStringLiteral("A"), false), test::summaryOf(QStringLiteral("B"), true),
                  test::summaryOf(QStringLiteral("C"), false)};
    core.orders = {test::orderOf(QStringLiteral("o1"), true), test::orderOf(QStringLiteral("o2"), false),
                   test::orderOf(QStringLiteral("o3"), true)};
    core.notice = test::noticeOf(2);
  }
  // A reference into the holder, not a copy: call it again after a refresh, and copy whatever has
  // to outlive one.
  const TillState& state() { return c.notifier(tillProvider).state(); }
  std::optional<ToastData> toast() { return c.read(appToastProvider); }
};

// One kind of user. The three flags are set on the fake core before the first refresh, and the
// expected reads are worked out from them.
struct RefreshCase {
  const char* name;
  bool hasTill;
  bool manager;
  bool figuresVisible;
};

class TillRefresh : public TillStateTest, public ::testing::WithParamInterface<RefreshCase> {};

// Each expectation follows from the flags: the own till's reads need a till, the stats need a till
// and visible figures, and the drawers need the manager's right. Counting calls as well as fields
// shows that a read was not made at all, and not merely that its answer was dropped.
TEST_P(TillRefresh, ReadsOnlyWhatTheUserHasAndMaySee) {
  const RefreshCase& row = GetParam();
  if (row.hasTill) core.ownTill = test::tillOf(QStringLiteral("till-1"));
  // The fake core grants this right unless it is removed, and it alone makes the user a manager
  // here.
  if (!row.manager) core.allowed.remove(QStringLiteral("till.read.branch"));
  core.figuresVisible = row.figuresVisible;
  watch();

  const TillState& s = state();
  EXPECT_FALSE(s.loading);
  EXPECT_EQ(s.isManager, row.manager);
  EXPECT_EQ(s.notice, test::noticeOf(2)) << "read for everyone";
  EXPECT_EQ(s.report.has_value(), row.hasTill);
  EXPECT_EQ(s.movements.size(), row.hasTill ? 1 : 0);
  // Orders o1 and o3 are queued, so the count is 2 of 3 whenever there is a till.
  EXPECT_EQ(s.queuedOrders, row.hasTill ? 2 : 0) << "counted also with figures hidden";
  EXPECT_EQ(s.stats.has_value(), row.hasTill && row.figuresVisible);
  EXPECT_EQ(scope.callsOf(QStringLiteral("tillStatsChecked")).size(), row.hasTill && row.figuresVisible ? 1 : 0);
  EXPECT_EQ(scope.callsOf(QStringLiteral("tillFiguresVisible")).size(), row.hasTill ? 1 : 0)
      << "not asked without orders";
  for (const char* op : {"tillReport", "listTillOrders", "listCashMovements"})
    EXPECT_EQ(scope.callsOf(QString::fromLatin1(op)).size(), row.hasTill ? 1 : 0) << op;
  EXPECT_EQ(scope.callsOf(QStringLiteral("listTills")).size(), row.manager ? 1 : 0);
  // The core lists A, B, C with only B open: B comes first, then A and C in the order they were
  // listed.
  EXPECT_EQ(ids(s.drawers), row.manager ? QStringList({"B", "A", "C"}) : QStringList()) << "open ones first";
  EXPECT_EQ(scope.callsOf(QStringLiteral("refreshTill")).size(), 1) << "the till reconciled first";
}

// The rows without a till leave figures visible, so the missing stats there can come only from the
// missing till. The names end up in the test names, where gtest accepts only letters, digits and
// underscores, without repeats.
INSTANTIATE_TEST_SUITE_P(Rows, TillRefresh,
                         ::testing::Values(RefreshCase{"OwnTillManager", true, true, true},
                                           RefreshCase{"OwnTillFiguresHidden", true, false, false},
                                           RefreshCase{"NoTillManager", false, true, true},
                                           RefreshCase{"NoTillTeller", false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// `op` is the core operation made to fail, and `emptied` tells whether the fields it feeds are
// blank. The predicate is used twice: it must be false after a good refresh and true after the
// failed one.
struct FailedRead {
  const char* op;
  std::function<bool(const TillState&)> emptied;
};

class TillFailedRead : public TillStateTest, public ::testing::WithParamInterface<FailedRead> {};

// The first refresh succeeds and only the second one fails, so a field that is blank at the end
// was cleared by the failure and had not simply never been filled.
TEST_P(TillFailedRead, EmptiesItsOwnFieldAndTheRefreshGoesOn) {
  core.ownTill = test::tillOf(QStringLiteral("till-1"));
  // The fixture lists no branch tills. Without this one, the branchOpenTills row would count as
  // emptied before anything failed.
  core.branchTills = {BranchOpenTillView({.tillId = QStringLiteral("t"),
                                          .tellerName = QStringLiteral("Sara"),
                                          .openedAt = QStringLiteral("2026-12-14T06:00:00Z"),
                                          .thisDevice = true})};
  core.payOutNotices = {QStringLiteral("Pay-out approved")};
  watch();
  ASSERT_FALSE(GetParam().emptied(state())) << "filled before the failure";

  core.failing.insert(QString::fromLatin1(GetParam().op));
  c.notifier(drawerTickProvider).bump();
  clock.flush();
  EXPECT_TRUE(GetParam().emptied(state()));
  EXPECT_FALSE(state().loading);
  // Everything else still came.
  const QString op = QString::fromLatin1(GetParam().op);
  // The failed operation's own field is skipped, since it is blank by design. For the other rows
  // the notice and all three drawers must have come through the same refresh.
  if (op != QStringLiteral("openBillsNotice")) {
    EXPECT_TRUE(state().notice);
  }
  if (op != QStringLiteral("listTills")) {
    EXPECT_EQ(state().drawers.size(), 3);
  }
}

// Two rows share a source. When listTillOrders fails, both the stats and the queued count go, as
// both are made from the orders. When only tillStatsChecked fails, the orders are still known and
// the count stays at 2.
INSTANTIATE_TEST_SUITE_P(
    Rows, TillFailedRead,
    ::testing::Values(FailedRead{"branchOpenTills", [](const TillState& s) { return s.branchTills.isEmpty(); }},
                      FailedRead{"tillReport", [](const TillState& s) { return !s.report; }},
                      FailedRead{"listTillOrders", [](const TillState& s) { return !s.stats && s.queuedOrders == 0; }},
                      FailedRead{"listCashMovements", [](const TillState& s) { return s.movements.isEmpty(); }},
                      FailedRead{"listTills", [](const TillState& s) { return s.drawers.isEmpty(); }},
                      FailedRead{"openBillsNotice", [](const TillState& s) { return !s.notice; }},
                      FailedRead{"tillStatsChecked", [](const TillState& s) { return !s.stats && s.queuedOrders == 2; }}),
    [](const auto& info) { return std::string(info.param.op); });

TEST_F(TillStateTest, ShellChangesPulsesAndDrawerTicksEachRefreshWithoutFiringAtBuild) {
  watch();
  EXPECT_EQ(scope.callsOf(QStringLiteral("branchOpenTills")).size(), 1) << "the first refresh only";
  c.notifier(connectivityPulseProvider).bump();
  c.notifier(drawerTickProvider).bump();
  clock.flush();
  // One refresh from the build plus one for each of the two ticks. Ticks on a shown tab are not
  // merged, even when they arrive before the same flush.
  EXPECT_EQ(scope.callsOf(QStringLiteral("branchOpenTills")).size(), 3);
  core.ownTill = test::tillOf(QStringLiteral("till-1"));
  c.notifier(shellProvider).refresh();
  clock.flush();
  EXPECT_TRUE(state().report) << "the shell's new till is read";
}

// A refresh reads the own till's sales whole: with the tab hidden, pulses and drawer ticks (one each
// cash sale) do not refresh it, and the tab showing again refreshes once for all of them.
TEST_F(TillStateTest, TicksWhileTheTabIsHiddenRefreshOnceWhenItShows) {
  core.ownTill = test::tillOf(QStringLiteral("till-1"));
  watch();
  TillNotifier& till = c.notifier(tillProvider);
  till.viewShown();
  // Drops the calls of the first refresh, so the counts below start from zero.
  core.calls.clear();
  c.notifier(drawerTickProvider).bump();
  clock.flush();
  EXPECT_EQ(scope.callsOf(QStringLiteral("listTillOrders")).size(), 1) << "shown: each tick refreshes";

  // Three ticks of two kinds arrive while hidden. They must leave a single pending refresh, not a
  // queue of three.
  till.viewHidden();
  core.calls.clear();
  c.notifier(drawerTickProvider).bump();
  c.notifier(connectivityPulseProvider).bump();
  c.notifier(drawerTickProvider).bump();
  clock.flush();
  EXPECT_TRUE(scope.callsOf(QStringLiteral("listTillOrders")).isEmpty());

  till.viewShown();
  clock.flush();
  EXPECT_EQ(scope.callsOf(QStringLiteral("listTillOrders")).size(), 1);
  // The log is not cleared since the last check, so a count still at 1 means that hiding and
  // showing alone read nothing: the pending refresh was used up the first time.
  till.viewHidden();
  till.viewShown();
  clock.flush();
  EXPECT_EQ(scope.callsOf(QStringLiteral("listTillOrders")).size(), 1) << "nothing came while hidden";

  // The shell's changes still refresh a hidden tab: a till opened or closed is not a tick.
  till.viewHidden();
  // The tab is still hidden here, and the report has to go without waiting for it to show.
  core.ownTill.reset();
  c.notifier(shellProvider).refresh();
  clock.flush();
  EXPECT_FALSE(state().report);
}

// The reconcile is the first step of a refresh. Its failure must not end the refresh, or the tab
// would stay loading and without the report of a till the shell already knows.
TEST_F(TillStateTest, AFailedReconcileStillRefreshesFromTheShellAsItWas) {
  core.ownTill = test::tillOf(QStringLiteral("till-1"));
  core.failing.insert(QStringLiteral("refreshTill"));
  watch();
  EXPECT_FALSE(state().loading);
  EXPECT_TRUE(state().report);
}

TEST_F(TillStateTest, PayOutNoticesAreOneWarningToastAndNoneWhenEmpty) {
  watch();
  EXPECT_FALSE(toast()) << "an empty list says nothing";
  // Two notices from one read make one toast, joined by a line break, so the second does not push
  // the first off the screen.
  core.payOutNotices = {QStringLiteral("Pay-out 1 approved"), QStringLiteral("Pay-out 2 refused")};
  c.notifier(drawerTickProvider).bump();
  clock.flush();
  ASSERT_TRUE(toast());
  EXPECT_EQ(toast()->message, QStringLiteral("Pay-out 1 approved\nPay-out 2 refused"));
  EXPECT_EQ(toast()->icon, QStringLiteral("exclamationmark.triangle"));
  EXPECT_EQ(toast()->tone, ChipTone::warning);
  EXPECT_EQ(toast()->seconds, 2.6);
}

TEST_F(TillStateTest, AnOlderRefreshEndingLastPublishesNothing) {
  watch();
  const auto branchTill = [](const char* id) {
    return QList<BranchOpenTillView>{
        BranchOpenTillView({.tillId = QString::fromLatin1(id), .tellerName = QStringLiteral("Sara")})};
  };
  // From here each refresh stops at this read until it is released, which leaves two of them under
  // way at once.
  core.hold(QStringLiteral("branchOpenTills"));
  TillNotifier& till = c.notifier(tillProvider);
  launch(till.refresh());
  launch(till.refresh());
  clock.flush();
  ASSERT_EQ(core.waiting(QStringLiteral("branchOpenTills")), 2);
  // The answer is taken when a call is released, not when it was made, so setting the list just
  // before each release decides what that refresh gets.
  core.branchTills = branchTill("new");
  // Index 1 is the later of the two refreshes. It ends first and its answer is published.
  core.release(QStringLiteral("branchOpenTills"), 1);
  ASSERT_EQ(state().branchTills.size(), 1);
  EXPECT_EQ(state().branchTills[0].tillId(), QStringLiteral("new"));
  core.branchTills = branchTill("old");
  // The earlier refresh ends last, with an answer of its own. It has been overtaken, so "old" must
  // not replace "new".
  core.release(QStringLiteral("branchOpenTills"), 0);
  EXPECT_EQ(state().branchTills[0].tillId(), QStringLiteral("new"));
}

// The order matters: the refresh is caught at the held read, then its last watcher goes and the
// flush disposes the holder, and only then is the read released. The notice set in between would
// become a toast if the refresh carried on.
TEST_F(TillStateTest, DisposedDuringARefreshPublishesNothingAndSaysNothing) {
  watch();
  const TillState before = state();
  core.hold(QStringLiteral("branchOpenTills"));
  c.notifier(drawerTickProvider).bump();
  clock.flush();
  ASSERT_EQ(core.waiting(QStringLiteral("branchOpenTills")), 1);
  watching.reset();
  clock.flush();  // nobody watches: disposed
  core.payOutNotices = {QStringLiteral("Pay-out approved")};
  core.tills = {};
  core.releaseAll(QStringLiteral("branchOpenTills"));
  clock.flush();
  EXPECT_FALSE(toast());
  // Counting the calls shows that the abandoned refresh stopped early. A missing toast alone could
  // also mean that the notices were taken and lost.
  EXPECT_EQ(scope.callsOf(QStringLiteral("takePayOutNotices")).size(), 1) << "only the first refresh's";
}

TEST_F(TillStateTest, FetchDrawerReportIsOneAtATime) {
  watch();
  core.hold(QStringLiteral("tillReportFor"));
  TillNotifier& till = c.notifier(tillProvider);
  // The outer optional tells whether the fetch has ended, the inner one whether it brought a
  // report. A refused fetch is therefore set but holds nothing.
  std::optional<std::optional<TillReportView>> first;
  std::optional<std::optional<TillReportView>> second;
  QCoro::connect(till.fetchDrawerReport(QStringLiteral("B")), &till, [&](auto r) { first = r; });
  QCoro::connect(till.fetchDrawerReport(QStringLiteral("C")), &till, [&](auto r) { second = r; });
  ASSERT_TRUE(second);
  EXPECT_FALSE(*second) << "a second fetch gives nothing at once";
  EXPECT_EQ(state().drawerReportLoadingId, QStringLiteral("B")) << "the first marker stays";
  // The fake core logs a held call only when it is released, so the log is empty although the
  // fetch for B is under way.
  EXPECT_EQ(scope.callsOf(QStringLiteral("tillReportFor")).size(), 0);
  core.releaseAll(QStringLiteral("tillReportFor"));
  ASSERT_TRUE(first);
  EXPECT_TRUE(*first);
  EXPECT_FALSE(state().drawerReportLoadingId);
  // One entry, for B: the refused fetch for C never reached the core, not even after the first one
  // ended.
  EXPECT_EQ(scope.callsOf(QStringLiteral("tillReportFor")), QStringList({"tillReportFor B"}));
}

// How one error is shown. This fixture's core answers a text key with the key itself, so `text` is
// compared with the toast's message directly.
struct ReportFailure {
  const char* name;
  KavroError error;
  const char* text;
  const char* icon;
  ChipTone tone;
};

class DrawerReportFailure : public TillStateTest, public ::testing::WithParamInterface<ReportFailure> {};

// The failing call ends at once, so `got` is set as soon as connect returns and no flush is
// needed. The marker must go on this path too, as a marker left behind would keep later fetches
// refused.
TEST_P(DrawerReportFailure, ToastsWhyAndClearsTheMarker) {
  watch();
  core.failing.insert(QStringLiteral("tillReportFor"));
  core.failure = GetParam().error;
  TillNotifier& till = c.notifier(tillProvider);
  std::optional<std::optional<TillReportView>> got;
  QCoro::connect(till.fetchDrawerReport(QStringLiteral("B")), &till, [&](auto r) { got = r; });
  ASSERT_TRUE(got);
  EXPECT_FALSE(*got);
  EXPECT_FALSE(state().drawerReportLoadingId);
  ASSERT_TRUE(toast());
  EXPECT_EQ(toast()->message, QString::fromLatin1(GetParam().text));
  EXPECT_EQ(toast()->icon, QString::fromLatin1(GetParam().icon));
  EXPECT_EQ(toast()->tone, GetParam().tone);
}

// A refusal for lack of rights has its own text, a lock and the warning tone. An offline core
// stands for the other errors, which get the generic text in the danger tone.
INSTANTIATE_TEST_SUITE_P(
    Rows, DrawerReportFailure,
    ::testing::Values(ReportFailure{"Forbidden", KavroError::forbidden(QStringLiteral("till"), QStringLiteral("read")),
                                    "spot.blind", "lock", ChipTone::warning},
                      ReportFailure{"Offline", KavroError::offline(QStringLiteral("down")), "err.generic",
                                    "xmark.circle", ChipTone::danger}),
    [](const auto& info) { return std::string(info.param.name); });

// The first close is held while the second is tried, so the second must come back false without
// waiting. The marker is then sampled from inside the refresh that follows the release.
TEST_F(TillStateTest, ForceCloseClearsItsMarkerBeforeTheRefreshAndRefusesASecondMeanwhile) {
  watch();
  core.hold(QStringLiteral("forceCloseTill"));
  TillNotifier& till = c.notifier(tillProvider);
  std::optional<bool> first;
  std::optional<bool> second;
  QCoro::connect(till.forceClose(QStringLiteral("B"), QStringLiteral("Left open")), &till, [&](bool r) { first = r; });
  QCoro::connect(till.forceClose(QStringLiteral("C"), QStringLiteral("x")), &till, [&](bool r) { second = r; });
  EXPECT_EQ(second, false);
  EXPECT_EQ(state().forceClosingId, QStringLiteral("B"));
  // Starts with a value on purpose: it can become empty only if the hook below ran and found the
  // marker cleared.
  std::optional<QString> markerAtRefresh = QStringLiteral("unset");
  core.onBranchOpenTills = [&] {
    markerAtRefresh = state().forceClosingId;
    return QList<BranchOpenTillView>();
  };
  core.releaseAll(QStringLiteral("forceCloseTill"));
  clock.flush();
  EXPECT_EQ(first, true);
  EXPECT_EQ(markerAtRefresh, std::nullopt) << "cleared before the refresh that follows";
  // The reason given is passed on with the id, and the refused close of C left no call.
  EXPECT_EQ(scope.callsOf(QStringLiteral("forceCloseTill")), QStringList({"forceCloseTill B Left open"}));
}

TEST_F(TillStateTest, AFailedForceCloseToastsTheErrorsText) {
  watch();
  core.failing.insert(QStringLiteral("forceCloseTill"));
  core.failure = KavroError::forbidden(QStringLiteral("till"), QStringLiteral("force_close"));
  TillNotifier& till = c.notifier(tillProvider);
  std::optional<bool> got;
  QCoro::connect(till.forceClose(QStringLiteral("B"), QStringLiteral("r")), &till, [&](bool r) { got = r; });
  EXPECT_EQ(got, false);
  EXPECT_FALSE(state().forceClosingId);
  ASSERT_TRUE(toast());
  // The message is the error's own text, unlike a failed drawer report, which replaces it. The
  // same kind of refusal is also toned as danger here and not as a warning.
  EXPECT_EQ(toast()->message, UiText::fromError(core.failure).of(core));
  EXPECT_EQ(toast()->tone, ChipTone::danger);
  EXPECT_EQ(toast()->icon, QStringLiteral("xmark.circle"));
}

// Tells the two kinds of failure apart: a KavroError is an answer to show in its own words, while
// another exception shows the generic text and is also reported under the "till" prefix.
TEST(TillCommon, FailureTextAndThePunchSwitch) {
  const KavroError offline = KavroError::offline(QStringLiteral("down"));
  test::ReportCapture reports;
  EXPECT_EQ(tillFailure(std::make_exception_ptr(offline)), UiText::fromError(offline));
  EXPECT_TRUE(reports.reports.empty()) << "the core's answer is no fault";
  EXPECT_EQ(tillFailure(std::make_exception_ptr(std::runtime_error("bug"))),
            UiText::fromKey(QStringLiteral("err.generic")));
  EXPECT_EQ(reports.reports, std::vector<std::string>{"till: bug"}) << "a fault is reported, not only shown";
  test::TillCore core;
  // The fake core says no unless told otherwise, so the true below comes from the failed call and
  // not from the answer.
  EXPECT_FALSE(tillOrvelOn(core));
  core.failing.insert(QStringLiteral("tillOrvelOn"));
  EXPECT_TRUE(tillOrvelOn(core)) << "offered when the core cannot say";
}

}  // namespace
}  // namespace kavro
