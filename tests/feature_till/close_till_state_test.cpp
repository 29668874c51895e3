// The close page's state against a recording fake core: blind and visible loads merged into the
// state (a failed reload keeps what was there and what the user entered), the method checks as the
// page sets them reaching the close, one close at a time, the carts-cleared tick after the page
// went, a failure of another kind, and a close the core refused for want of the last-till
// confirmation reading the preview again so that the next press asks.
#include <gtest/gtest.h>

#include "app_core/ticks.h"
#include "feature_till/close_till_state.h"
#include "feature_till/till_fakes.h"
#include "harness/report_capture.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using test::TillCore;

// Each test starts the load with watch() and then drives the page through page() and close().
// Whatever a test wants the first load to see must be set on the core before watch().
class CloseTillTest : public test::TillHolderTest<decltype(closeTillProvider)> {
 protected:
  CloseTillTest() : TillHolderTest(closeTillProvider) {}
  // The questions the hooks were asked, in order. It is never emptied, so a test that closes twice
  // sees the questions of both presses together.
  QStringList asked;
  // Read when the last-till hook runs, not when hooks() is built, so a test can change the answer
  // between two presses.
  bool confirmLastTill = true;

  void SetUp() override {
    core.ownTill = test::tillOf(QStringLiteral("till-1"));
    core.orders = {test::orderOf(QStringLiteral("o1"), false), test::orderOf(QStringLiteral("o2"), false)};
  }
  // Looks the notifier up at each call instead of keeping a reference, because one test lets the
  // page go while a close is still running.
  CloseTillNotifier& page() { return c.notifier(closeTillProvider); }
  const CloseTillState& state() { return page().state(); }
  // Both hooks capture the fixture, so it has to outlive any close they are given to. The held
  // question is always answered yes; only the last-till answer can be varied.
  CloseHooks hooks() {
    return CloseHooks{[this](const ClosePreflightView&) -> QCoro::Task<bool> {
                        asked << QStringLiteral("held");
                        co_return true;
                      },
                      [this](const LastTillWarningView&) -> QCoro::Task<bool> {
                        asked << QStringLiteral("last till");
                        co_return confirmLastTill;
                      }};
  }
  // Gives nullopt when the close has not finished after one flush, so comparing with true or false
  // also proves that it ended. The callback writes to a local by reference: a close held at the
  // core must not be started here, but connected to a variable of the test's own.
  std::optional<bool> close(const QString& reason) {
    std::optional<bool> got;
    QCoro::connect(page().close(reason, hooks()), &page(), [&](bool r) { got = r; });
    clock.flush();
    return got;
  }
};

TEST_F(CloseTillTest, AVisibleLoadReadsTheReportPreviewAndCount) {
  watch();
  EXPECT_FALSE(state().blind);
  EXPECT_EQ(state().report, TillCore::reportOf(20000));
  EXPECT_EQ(state().orderCount, 2);
  ASSERT_TRUE(state().preview);
  QStringList methods;
  // The wire names are collected in list order, so the comparison fixes the order of the methods
  // as well as which ones are there.
  for (const CloseTillMethodView& m : state().methodsToCheck()) methods << m.methodId().wire();
  EXPECT_EQ(methods, QStringList({"card", "wallet"})) << "cash is the count, never a check";
  EXPECT_FALSE(state().readyToClose()) << "no count yet";
  // The count is told apart from "not entered": 0 makes the state ready although card and wallet
  // are both still unchecked.
  page().setCounted(0);
  EXPECT_TRUE(state().readyToClose()) << "0 is a count";
}

TEST_F(CloseTillTest, ABlindLoadReadsOnlyThePreview) {
  // Set before watch(), since the load decides between blind and visible when it reads.
  core.figuresVisible = false;
  watch();
  EXPECT_TRUE(state().blind);
  EXPECT_FALSE(state().report);
  EXPECT_FALSE(state().orderCount);
  EXPECT_TRUE(state().preview);
  // An absent report in the state could also come from a report read and then hidden; the empty
  // call lists prove that the figures were never asked for.
  EXPECT_TRUE(scope.callsOf(QStringLiteral("tillReport")).isEmpty());
  EXPECT_TRUE(scope.callsOf(QStringLiteral("listTillOrders")).isEmpty());
}

TEST_F(CloseTillTest, AFailedReloadKeepsWhatWasLoadedAndWhatTheUserEntered) {
  watch();
  page().setCounted(19000);
  page().setDeclared(MethodId(QStringLiteral("card")), 3500);
  page().setMethodNote(MethodId(QStringLiteral("card")), QStringLiteral("one slip missing"));
  // A copy, not a reference: state() returns the live state, and a reference would compare the
  // reloaded state with itself.
  const CloseTillState entered = state();

  // All three reads fail, so each of the kept fields below is tested against a failure of its own
  // source.
  core.failing = {QStringLiteral("tillReport"), QStringLiteral("closeTillPreview"), QStringLiteral("listTillOrders")};
  // The tick alone sets off the reload; nothing here calls load() directly.
  c.notifier(drawerTickProvider).bump();
  clock.flush();
  EXPECT_EQ(state().loadError, UiText::fromError(core.failure));
  EXPECT_EQ(state().report, entered.report);
  EXPECT_EQ(state().preview, entered.preview);
  EXPECT_EQ(state().orderCount, entered.orderCount);
  EXPECT_EQ(state().countedMinor, 19000);
  EXPECT_EQ(state().checks, entered.checks);

  // With the reads working again, a successful load has to take the old error away.
  core.failing.clear();
  launch(page().load());  // the page's retry
  clock.flush();
  EXPECT_FALSE(state().loadError);
}

TEST_F(CloseTillTest, MethodChecksGoThroughOneEntryEachAndSwitchingToCheckedDropsTheAmount) {
  watch();
  // The entry goes from a declared 3500 with a note to "checked": the amount is dropped, the note
  // stays. Its outer spaces stay too, since the state keeps the text as typed.
  page().setDeclared(MethodId(QStringLiteral("card")), 3500);
  page().setMethodNote(MethodId(QStringLiteral("card")), QStringLiteral("  slip  "));
  page().markChecked(MethodId(QStringLiteral("card")));
  EXPECT_EQ(state().checkFor(MethodId(QStringLiteral("card"))), (till::MethodCheck{QStringLiteral("checked"), std::nullopt,
                                                                          QStringLiteral("  slip  ")}));
  page().markDisagreed(MethodId(QStringLiteral("wallet")));
  EXPECT_EQ(state().checkFor(MethodId(QStringLiteral("wallet"))).status, QStringLiteral("disagreed"));
  // Asking for a method without an entry gives a default check, so callers need not test for
  // presence first.
  EXPECT_EQ(state().checkFor(MethodId(QStringLiteral("none"))), till::MethodCheck{}) << "an untouched method";
}

TEST_F(CloseTillTest, TheChecksAsThePageSetsThemReachTheClose) {
  watch();
  page().setCounted(20000);
  page().markChecked(MethodId(QStringLiteral("card")));
  // A declared amount is enough to make the method "disagreed": markDisagreed is never called
  // here, yet the wallet is sent with that status and 800.
  page().setDeclared(MethodId(QStringLiteral("wallet")), 800);
  page().setMethodNote(MethodId(QStringLiteral("wallet")), QStringLiteral(" short by one "));
  // A reason of spaces only reaches the core as none, and the wallet's note loses its outer spaces
  // on the way. Trimming belongs to the close, not to the setters.
  EXPECT_EQ(close(QStringLiteral("  ")), true);
  EXPECT_EQ(scope.callsOf(QStringLiteral("closeTill")), QStringList({"closeTill 20000 [none]"}));
  // Asserted, because the next checks index into the list.
  ASSERT_EQ(core.reconciliationSent.size(), 2);
  EXPECT_EQ(core.reconciliationSent[0],
            ReconciliationInput(MethodId(QStringLiteral("card")), QStringLiteral("checked"), std::nullopt, std::nullopt));
  EXPECT_EQ(core.reconciliationSent[1], ReconciliationInput(MethodId(QStringLiteral("wallet")), QStringLiteral("disagreed"), 800,
                                                            QStringLiteral("short by one")));
  EXPECT_EQ(core.confirmedSent, false) << "nobody was asked about the last till";
  EXPECT_EQ(state().closedTillId, QStringLiteral("till-1"));
  EXPECT_FALSE(state().busy);
  EXPECT_EQ(c.read(cartsClearedTickProvider), 1);
}

TEST_F(CloseTillTest, AMissingInputStopsBeforeAnyCallAndMarksTheAttempt) {
  watch();
  // No count was set, so the close ends before the preflight and before either hook. The attempt
  // is still marked, and busy must not be left on.
  EXPECT_EQ(close(QString()), false);
  EXPECT_EQ(state().error, UiText::fromKey(QStringLiteral("till.count_required")));
  EXPECT_TRUE(state().attempted);
  EXPECT_FALSE(state().busy);
  EXPECT_TRUE(scope.callsOf(QStringLiteral("closePreflight")).isEmpty());
  EXPECT_TRUE(asked.isEmpty());
}

TEST_F(CloseTillTest, ASecondCloseWhileOneRunsReturnsFalseAtOnce) {
  watch();
  page().setCounted(20000);
  // Keeps the first close waiting inside the core, which is the only time a second press can find
  // it running.
  core.hold(QStringLiteral("closeTill"));
  std::optional<bool> first;
  // Connected to a variable of this test because the result comes only after the release, long
  // after the close() helper would have returned.
  QCoro::connect(page().close(QString(), hooks()), &page(), [&](bool r) { first = r; });
  clock.flush();
  EXPECT_TRUE(state().busy);
  EXPECT_EQ(close(QString()), false);
  core.releaseAll(QStringLiteral("closeTill"));
  clock.flush();
  EXPECT_EQ(first, true);
  EXPECT_EQ(scope.callsOf(QStringLiteral("closeTill")).size(), 1);
}

TEST_F(CloseTillTest, TheCartsAreClearedAlsoWhenThePageWentDuringTheClose) {
  watch();
  page().setCounted(20000);
  core.hold(QStringLiteral("closeTill"));
  launch(page().close(QString(), hooks()));
  clock.flush();
  // Drops the watch while the core still holds the close; the flush lets the page go before the
  // answer arrives. The till is closed at the core all the same, so the tick must still be bumped.
  watching.reset();
  clock.flush();
  core.releaseAll(QStringLiteral("closeTill"));
  clock.flush();
  EXPECT_EQ(c.read(cartsClearedTickProvider), 1);
}

TEST_F(CloseTillTest, AFailureOfAnotherKindEndsAsTheGenericTextWithBusyCleared) {
  test::ReportCapture reports;
  watch();
  page().setCounted(20000);
  // A std::runtime_error is not the core's own error type, so it has no text for the user: the
  // state shows the generic one and the exception goes to the report.
  core.onCloseTill = [](qint64, const std::optional<QString>&, const QList<ReconciliationInput>&,
                        bool) -> CloseTillOutcomeView { throw std::runtime_error("decoder bug"); };
  EXPECT_EQ(close(QString()), false);
  EXPECT_FALSE(state().busy);
  EXPECT_EQ(state().error, UiText::fromKey(QStringLiteral("err.generic")));
  EXPECT_EQ(reports.reports.size(), 1u) << "reported, not swallowed";
  // The close did not succeed, so the carts must be left alone.
  EXPECT_EQ(c.read(cartsClearedTickProvider), 0);
}

TEST_F(CloseTillTest, ARefusedUnconfirmedLastTillReadsThePreviewAgainAndTheNextPressAsks) {
  watch();  // the preview had no warning: another till was still open
  page().setCounted(20000);
  core.refuseUnconfirmedLastTill = true;
  // Set after watch(), so the preview already loaded carries no warning and the first press has
  // nothing to ask about.
  core.lastTill = LastTillWarningView(2, 3000, 2);  // the other till closed meanwhile
  EXPECT_EQ(close(QString()), false);
  ASSERT_TRUE(state().error);
  EXPECT_TRUE(state().error->error());
  // Filtered, because the held question may have been recorded in the same list.
  EXPECT_TRUE(asked.filter(QStringLiteral("last till")).isEmpty());
  ASSERT_TRUE(state().preview);
  EXPECT_EQ(state().preview->lastTillWarning(), core.lastTill) << "read again";

  // The count of 20000 survived the refusal, so a second press is enough. It finds the warning in
  // the fresh preview, asks once, and sends the confirmation.
  EXPECT_EQ(close(QString()), true);
  EXPECT_EQ(asked.filter(QStringLiteral("last till")).size(), 1);
  EXPECT_EQ(core.confirmedSent, true);
}

}  // namespace
}  // namespace kavro
