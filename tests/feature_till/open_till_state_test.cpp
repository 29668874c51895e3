// The open-till form's state against a recording fake core: the suggestion and a typed amount in
// either order, the second suggestion of a service-backed session, the reason rule, each outcome of
// the open (also after the form went), the force close of the till elsewhere, the sign-out's order,
// and connectivity pulses.
#include <gtest/gtest.h>

#include "app_core/connectivity_state.h"
#include "app_core/realtime_signals.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "feature_till/open_till_state.h"
#include "feature_till/till_fakes.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using test::TillCore;

// Form tests over the fake core and clock of the holder base. A shell refresh is seen through the
// realtime armer, replaced here by a counter that the tests read just before and after the act.
class OpenTillTest : public test::TillHolderTest<decltype(openTillProvider)> {
 protected:
  // The lambda captures this while the base is still being built, before armed gets its 0. It may
  // only be called after construction, or the initialiser would wipe what it had counted.
  OpenTillTest()
      : TillHolderTest(openTillProvider,
                       {realtimeArmerProvider.overrideWithValue(std::function<void()>([this] { ++armed; }))}) {}

  int armed = 0;

  OpenTillNotifier& form() { return c.notifier(openTillProvider); }
  const OpenTillState& state() { return form().state(); }
  qint64 alreadyOpenTicks() { return c.read(tillAlreadyOpenProvider); }
  // Starts the task and lets the clock's due work run, but does not wait for the end. A task
  // stopped at a held core call is still pending on return, which is how the busy and forceClosing
  // states can be checked in between.
  void run(QCoro::Task<> task) {
    launch(std::move(task));
    clock.flush();
  }
};

struct PrefillCase {
  const char* name;
  // Served in order by the fake, the last one again for each further read: {5000} answers 5000
  // twice, {5000, 6000} answers 5000 and then 6000. It needs at least one value, even in the row
  // whose read fails.
  QList<qint64> suggestions;
  std::optional<qint64> typedFirst;  // typed while the first suggestion is on its way
  bool onlineSession;
  bool fails;
  qint64 opening;
  qint64 suggested;
  bool reasonNeeded;
};

class OpenTillPrefill : public OpenTillTest, public ::testing::WithParamInterface<PrefillCase> {};

TEST_P(OpenTillPrefill, NeverOverwritesATypedAmount) {
  const PrefillCase& row = GetParam();
  core.suggestions = row.suggestions;
  core.session = test::sessionOf(row.onlineSession);
  if (row.fails) core.failing.insert(QStringLiteral("suggestedOpeningCashMinor"));
  // The hold must be in place before watch(), which starts the first read. Otherwise the
  // suggestion could arrive before the amount is typed, and the rows with typedFirst would not
  // test that order.
  core.hold(QStringLiteral("suggestedOpeningCashMinor"));
  watch();
  if (row.typedFirst) form().setAmount(*row.typedFirst);
  core.releaseAll(QStringLiteral("suggestedOpeningCashMinor"));
  clock.flush();
  EXPECT_EQ(state().openingMinor, row.opening);
  EXPECT_EQ(state().suggestedMinor, row.suggested);
  EXPECT_EQ(state().reasonNeeded(), row.reasonNeeded);
  EXPECT_EQ(scope.callsOf(QStringLiteral("suggestedOpeningCashMinor")).size(), row.onlineSession ? 2 : 1);
  EXPECT_EQ(scope.callsOf(QStringLiteral("refreshTill")).size(), row.onlineSession ? 2 : 1)
      << "a service-backed session reconciles again before the second read";
}

// A typed 3000 stays against a suggested 5000 and needs a reason, while a typed 0 counts as an
// empty field and is filled. A suggestion of 0 counts as none, so 2500 needs no reason. In the
// last row the first read fills in 5000 and the second only moves the suggestion to 6000, so the
// kept amount now differs.
INSTANTIATE_TEST_SUITE_P(
    Rows, OpenTillPrefill,
    ::testing::Values(PrefillCase{"SuggestionFillsTheEmptyField", {5000}, std::nullopt, false, false, 5000, 5000, false},
                      PrefillCase{"TypedBeforeTheSuggestionStays", {5000}, 3000, false, false, 3000, 5000, true},
                      PrefillCase{"ClearedBeforeTheSuggestionTakesIt", {5000}, 0, false, false, 5000, 5000, false},
                      PrefillCase{"FailedReadIsNoSuggestion", {5000}, std::nullopt, false, true, 0, 0, false},
                      PrefillCase{"ZeroSuggestionNeedsNoReason", {0}, 2500, false, false, 2500, 0, false},
                      PrefillCase{"SecondReadComparesAgainstTheLater", {5000, 6000}, std::nullopt, true, false, 5000,
                                  6000, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct SubmitCase {
  const char* name;
  qint64 suggested;
  qint64 amount;
  const char* reason;
  const char* call;  // none: the reason rule stops it
};

class OpenTillSubmit : public OpenTillTest, public ::testing::WithParamInterface<SubmitCase> {};

// The typed text only matters when the amount differs from the suggestion. At 5000 against 5000
// the text "why" is dropped; at 4000 against 5000 the text " short " goes with its spaces,
// although spaces alone count as blank.
TEST_P(OpenTillSubmit, SendsTheReasonAsTypedOnlyWhenNeeded) {
  const SubmitCase& row = GetParam();
  core.suggestions = {row.suggested};
  watch();
  form().setAmount(row.amount);
  run(form().submit(QString::fromLatin1(row.reason)));
  if (row.call) {
    EXPECT_EQ(scope.callsOf(QStringLiteral("openTill")), QStringList({QString::fromLatin1(row.call)}));
    EXPECT_FALSE(state().error);
  } else {
    EXPECT_TRUE(scope.callsOf(QStringLiteral("openTill")).isEmpty());
    EXPECT_EQ(state().error, UiText::fromKey(QStringLiteral("till.opening_reason_required")));
    EXPECT_FALSE(state().busy) << "the rule does not touch busy";
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, OpenTillSubmit,
                         ::testing::Values(SubmitCase{"SuggestionKeptReasonNotSent", 5000, 5000, "why", "openTill 5000 [none]"},
                                           SubmitCase{"DifferentWithBlankReason", 5000, 4000, "", nullptr},
                                           SubmitCase{"DifferentWithSpacesOnly", 5000, 4000, "   ", nullptr},
                                           SubmitCase{"PaddedReasonGoesAsTyped", 5000, 4000, " short ",
                                                      "openTill 4000 [ short ]"},
                                           SubmitCase{"NoSuggestionOpensWithZero", 0, 0, "", "openTill 0 [none]"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The outcome carries a place and no till, so the shell has nothing new to read: neither the tick
// nor the armer moves, and the panel is filled from the outcome itself.
TEST_F(OpenTillTest, AnOpenThatFindsTheTillElsewhereShowsThePanelWithoutRefreshingTheShell) {
  watch();
  const int armedBefore = armed;
  core.openOutcome = OpenTillOutcome(std::nullopt, QString(), test::elsewhereOf(QStringLiteral("far")), false);
  run(form().submit(QString()));
  EXPECT_EQ(state().elsewhere, test::elsewhereOf(QStringLiteral("far")));
  EXPECT_FALSE(state().busy);
  EXPECT_EQ(armed, armedBefore);
  EXPECT_EQ(alreadyOpenTicks(), 0);
}

TEST_F(OpenTillTest, AnAlreadyOpenTillTicksAndRefreshesTheShell) {
  core.elsewhere = test::elsewhereOf(QStringLiteral("far"));
  core.openSetsOwnTill = false;
  watch();
  ASSERT_TRUE(state().elsewhere);
  const int armedBefore = armed;
  core.openOutcome = OpenTillOutcome(test::tillOf(QStringLiteral("t")), QString(), std::nullopt, true);
  run(form().submit(QString()));
  EXPECT_EQ(scope.callsOf(QStringLiteral("openTill")).size(), 1);
  EXPECT_EQ(alreadyOpenTicks(), 1);
  EXPECT_EQ(armed, armedBefore + 1);
  // The fake still answers far to a check, so the panel is empty because the open cleared it, not
  // because a new check found nothing.
  EXPECT_FALSE(state().elsewhere);
}

TEST_F(OpenTillTest, ANewTillRefreshesTheShellAndIsThenTheShellsOwn) {
  watch();
  run(form().submit(QString()));
  EXPECT_EQ(alreadyOpenTicks(), 0);
  EXPECT_EQ(c.read(shellProvider).ownTill, test::tillOf(QStringLiteral("till-new")));
  // Pressed again with the shell holding the till: no core call, the tick and a refresh.
  const int armedBefore = armed;
  run(form().submit(QString()));
  EXPECT_EQ(scope.callsOf(QStringLiteral("openTill")).size(), 1);
  EXPECT_EQ(alreadyOpenTicks(), 1);
  EXPECT_EQ(armed, armedBefore + 1);
}

TEST_F(OpenTillTest, AFailedOpenShowsTheErrorAndEndsBusy) {
  watch();
  core.failing.insert(QStringLiteral("openTill"));
  core.hold(QStringLiteral("openTill"));
  run(form().submit(QString()));
  EXPECT_TRUE(state().busy);
  core.releaseAll(QStringLiteral("openTill"));
  EXPECT_FALSE(state().busy);
  EXPECT_EQ(state().error, UiText::fromError(core.failure));
}

TEST_F(OpenTillTest, TheTickAndTheShellRefreshHappenAfterTheFormWent) {
  watch();
  core.openOutcome = OpenTillOutcome(test::tillOf(QStringLiteral("t")), QString(), std::nullopt, true);
  core.hold(QStringLiteral("openTill"));
  run(form().submit(QString()));
  // Dropping the subscription and flushing lets the form go while the open is still pending. From
  // here submit cannot count on the form's state, yet the tick and the refresh still have to come.
  watching.reset();
  clock.flush();
  const int armedBefore = armed;
  core.releaseAll(QStringLiteral("openTill"));
  clock.flush();
  EXPECT_EQ(alreadyOpenTicks(), 1);
  EXPECT_EQ(armed, armedBefore + 1);
  // The outcome names t, but the shell shows till-new: the refresh reads the own till from the
  // core and does not take it from the outcome.
  EXPECT_EQ(c.read(shellProvider).ownTill, test::tillOf(QStringLiteral("till-new")));
}

TEST_F(OpenTillTest, ForceClosingElsewhereClearsThePanelAndChecksAgain) {
  core.elsewhere = test::elsewhereOf(QStringLiteral("far"));
  watch();
  ASSERT_TRUE(state().elsewhere);
  core.hold(QStringLiteral("forceCloseTill"));
  run(form().forceCloseElsewhere(QStringLiteral("Your till is open on another device")));
  EXPECT_TRUE(state().forceClosing);
  run(form().forceCloseElsewhere(QStringLiteral("again")));  // one at a time
  core.releaseAll(QStringLiteral("forceCloseTill"));
  clock.flush();
  EXPECT_EQ(scope.callsOf(QStringLiteral("forceCloseTill")),
            QStringList({"forceCloseTill far Your till is open on another device"}));
  EXPECT_FALSE(state().forceClosing);
  EXPECT_FALSE(state().elsewhere);
  // One check from the load and one after the force close. The fake forgets the place once the
  // close goes through, so the second check finds nothing and the panel stays empty.
  EXPECT_EQ(scope.callsOf(QStringLiteral("checkTillElsewhere")).size(), 2);
}

TEST_F(OpenTillTest, AFailedForceCloseKeepsThePanelAndShowsWhy) {
  core.elsewhere = test::elsewhereOf(QStringLiteral("far"));
  core.failing.insert(QStringLiteral("forceCloseTill"));
  // The fake throws before it forgets the place, so the till is still open there and the panel has
  // to stay for another try.
  core.failure = KavroError::forbidden(QStringLiteral("till"), QStringLiteral("force_close"));
  watch();
  run(form().forceCloseElsewhere(QStringLiteral("r")));
  EXPECT_FALSE(state().forceClosing);
  EXPECT_TRUE(state().elsewhere);
  EXPECT_EQ(state().error, UiText::fromError(core.failure));
}

TEST_F(OpenTillTest, SignOutGoesInOrderAndRefreshesTheShellWhateverFails) {
  watch();
  core.calls.clear();
  // Two steps fail on purpose: a failed lanStop must not keep logout from being sent, and a failed
  // logout must not keep the shell from being refreshed.
  core.failing = {QStringLiteral("lanStop"), QStringLiteral("logout")};
  const int armedBefore = armed;
  run(form().signOut());
  EXPECT_EQ(core.calls.filter(QRegularExpression("^(unsubscribeRealtime|lanStop|logout)")),
            QStringList({"unsubscribeRealtime", "lanStop", "logout false"}));
  EXPECT_EQ(armed, armedBefore + 1);
}

TEST_F(OpenTillTest, APulseBackOnlineReconcilesAndChecksElsewhereAgain) {
  core.status = test::syncStatusOf(0, 0, false, 0, true);
  watch();
  EXPECT_FALSE(state().online);
  EXPECT_TRUE(state().authPaused);
  const qsizetype reconciles = scope.callsOf(QStringLiteral("refreshTill")).size();
  const qsizetype checks = scope.callsOf(QStringLiteral("checkTillElsewhere")).size();

  c.notifier(connectivityPulseProvider).bump();  // still offline: flags only
  clock.flush();
  EXPECT_EQ(scope.callsOf(QStringLiteral("refreshTill")).size(), reconciles);

  // The change from offline to online brings one more reconcile and one more check, and that check
  // finds the till now open elsewhere.
  core.status = test::syncStatusOf(0, 0, true);
  core.elsewhere = test::elsewhereOf(QStringLiteral("far"));
  c.notifier(connectivityPulseProvider).bump();
  clock.flush();
  EXPECT_TRUE(state().online);
  EXPECT_FALSE(state().authPaused);
  EXPECT_EQ(scope.callsOf(QStringLiteral("refreshTill")).size(), reconciles + 1);
  EXPECT_EQ(scope.callsOf(QStringLiteral("checkTillElsewhere")).size(), checks + 1);
  EXPECT_TRUE(state().elsewhere);

  core.status = test::syncStatusOf(0, 0, false);
  c.notifier(connectivityPulseProvider).bump();  // going offline changes only the flags
  clock.flush();
  EXPECT_FALSE(state().online);
  EXPECT_EQ(scope.callsOf(QStringLiteral("refreshTill")).size(), reconciles + 1);
}

TEST_F(OpenTillTest, WithoutASessionConnectivityIsNotProbed) {
  // The session goes before watch(), so neither the load nor the pulse may ask the core for
  // connectivity or sync status.
  core.session.reset();
  watch();
  c.notifier(connectivityPulseProvider).bump();
  clock.flush();
  EXPECT_TRUE(scope.callsOf(QStringLiteral("refreshConnectivity")).isEmpty());
  EXPECT_TRUE(scope.callsOf(QStringLiteral("syncStatus")).isEmpty());
}

}  // namespace
}  // namespace kavro
