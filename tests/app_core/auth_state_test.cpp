// The sign-in state: PIN entry, the teller's sign-in with its wait, re-authentication, device
// setup and sign-out, against a scripted core and against simcore.
#include <gtest/gtest.h>

#include <QtGlobal>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "app_core/core_access.h"
#include "app_core/app_state_support.h"
#include "app_core/auth_state.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "harness/report_capture.h"
#include "simcore/sim_clock.h"
#include "toolkit/async.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;

// Tests AuthNotifier at two depths. In the first part a scripted core records each request and
// answers from fields the test sets, at once unless a gate holds it, so exact requests, failures
// and overlapping calls can be checked. In the second part simcore supplies the real rules for
// PINs, waits and branches under a manually moved clock. Both type a PIN digit by digit, start a
// task, finish it and then read the notifier's state. The shell state is read as well where a
// changed route or session has to show up.
SessionSnapshot session(const QString& name) {
  return SessionSnapshot({.userId = QStringLiteral("u1"),
                          .displayName = name,
                          .role = QStringLiteral("teller"),
                          .currency = QStringLiteral("SAR"),
                          .taxRate = 0.15,
                          .taxInclusive = true,
                          .online = true});
}

// With no arguments beyond an absent id this is a device that has not been bound to a branch.
DeviceConfigView device(std::optional<QString> branchId, std::optional<QString> branchName = std::nullopt) {
  return DeviceConfigView(
      {.branchId = std::move(branchId), .branchName = std::move(branchName), .receiptStub = true});
}

// The request a teller's sign-in must produce on the default device. The display name stays
// absent, which sets it apart from a re-authentication.
LoginRequest tellerRequest(const QString& pin) {
  return LoginRequest({.mode = LoginMode::pin, .pin = pin, .branchId = QStringLiteral("br-olaya")});
}

// A core whose answers the test scripts, recording every sign-in request and device call.
class ScriptedAuth : public test::FakeKavroBridge {
 public:
  // Becomes openTill when an attempt succeeds, so a reader that asks again sees a different route.
  AppRoute route = AppRoute::login;
  std::optional<SessionSnapshot> current;
  DeviceConfigView config = device(QStringLiteral("br-olaya"), QStringLiteral("Olaya Street"));
  // Read afresh on each call and never changed by an answer. The test sets it before the attempt
  // that should find it.
  quint32 wait = 0;
  std::optional<KavroError> refuse;  // the answer of the next sign-in or login
  std::optional<std::string> fault;  // a failure that is not the core's (an undecodable reply)
  std::vector<LoginRequest> requests;
  std::vector<QString> rebinds;
  int routeReads = 0;
  int logouts = 0;
  // When set, sign-in and login wait for it before answering.
  std::optional<Completer<>> gate;

  ScriptedAuth() {
    onAppRoute = [this] {
      ++routeReads;
      return route;
    };
    onCurrentSession = [this] { return current; };
    onDeviceConfig = [this] { return config; };
    onPinWaitSeconds = [this] { return wait; };
    // Each logout that reaches this handler must pass false. Tests that replace the handler lose
    // both this check and the count.
    onLogout = [this](bool flag) {
      EXPECT_FALSE(flag);
      ++logouts;
    };
    // Joins id and name into one string, with a dash for an absent name, so a single comparison
    // covers both arguments.
    onSetDeviceBranch = [this](const QString& id, const std::optional<QString>& name) {
      rebinds.push_back(id + QLatin1Char('/') + name.value_or(QStringLiteral("-")));
    };
  }

  // Sign-in and login share one script and one request list, so the tests check what was sent, not
  // which of the two calls carried it.
  QCoro::Task<SessionSnapshot> signIn(const LoginRequest& request) override { return answer(request); }
  QCoro::Task<SessionSnapshot> login(const LoginRequest& request) override { return answer(request); }

 private:
  // Takes the request by value because the coroutine may suspend at the gate, and a reference
  // could outlive the caller's object.
  QCoro::Task<SessionSnapshot> answer(LoginRequest request) {
    // Recorded before the gate, so a test can count the requests while an attempt is still held.
    requests.push_back(request);
    if (gate) co_await gate->future();
    // Checked before the fault, so a refusal wins if both are set. It is not cleared by being
    // thrown, and later attempts fail too until the test resets it.
    if (refuse) throw *refuse;
    if (fault) throw std::runtime_error(*fault);
    // Reached only on success. A refused attempt leaves the route at login.
    route = AppRoute::openTill;
    co_return session(QStringLiteral("Sara Nadim"));
  }
};

class AuthFake : public testing::Test {
 protected:
  // Declared before the container, which takes it as the bridge, and the container before the
  // notifier it hands out. Members are built in this order, so moving one would use another before
  // it exists.
  std::shared_ptr<ScriptedAuth> core = std::make_shared<ScriptedAuth>();
  ProviderContainer container{{bridgeProvider.overrideWithValue(std::shared_ptr<KavroBridge>(core))}};
  AuthNotifier& auth = container.notifier(authProvider);
  const AuthState& state() { return auth.state(); }

  // Ignores the answers of pushDigit. A digit refused during a wait or while busy is simply
  // missing from the PIN.
  void type(const QString& digits) {
    for (const QChar c : digits) auth.pushDigit(QString(c));
  }
  template <class T>
  T run(QCoro::Task<T> task) {
    return test::takeResult(task);
  }
  void run(QCoro::Task<> task) { test::takeResult(task); }
};

// One builder for both the thrown error and the expected text, so the two compare equal.
KavroError wrongPin() {
  return KavroError::unauthenticated(QStringLiteral("wrong pin"));
}

// ---- PIN entry ---------------------------------------------------------------------------------

struct KeyCase {
  const char* name;
  QString key;
};

class AuthRefusedKey : public AuthFake, public testing::WithParamInterface<KeyCase> {};

// Starts from a half-typed PIN and compares the whole state, so a refused key may neither add to
// the PIN, clear it nor leave an error.
TEST_P(AuthRefusedKey, ChangesNothing) {
  type(QStringLiteral("12"));
  const AuthState before = state();
  EXPECT_FALSE(auth.pushDigit(GetParam().key));
  EXPECT_EQ(state(), before);
}

// The Arabic-Indic three counts as a digit in Unicode, so the rule has to be the characters 0 to 9
// and not a general digit test. The two-digit key checks that one press cannot add two characters.
INSTANTIATE_TEST_SUITE_P(
    AuthState, AuthRefusedKey,
    testing::Values(KeyCase{"letter", QStringLiteral("a")}, KeyCase{"two_digits", QStringLiteral("12")},
                    KeyCase{"empty", QString()}, KeyCase{"arabic_indic_digit", QString(QChar(0x0663))},
                    KeyCase{"space", QStringLiteral(" ")}, KeyCase{"plus", QStringLiteral("+")}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(AuthFake, TheSixthDigitAsksForSubmitAndASeventhIsRefused) {
  // Five digits give 01234, and each answer is false because the PIN is not full yet. The sixth
  // makes 012345 and answers true.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(auth.pushDigit(QString::number(i)));
  EXPECT_TRUE(auth.pushDigit(QStringLiteral("5")));
  // False means either refused or accepted but not yet full. Only the PIN itself tells them apart,
  // so it is checked next.
  EXPECT_FALSE(auth.pushDigit(QStringLiteral("6")));
  EXPECT_EQ(state().pin, QStringLiteral("012345"));

  auth.popDigit();
  EXPECT_EQ(state().pin, QStringLiteral("01234"));
  // Five digits are left and six are removed, so the last call meets an empty PIN.
  for (int i = 0; i < 6; ++i) auth.popDigit();
  EXPECT_EQ(state().pin, QString()) << "backspace on an empty PIN changes nothing";
}

TEST_F(AuthFake, DigitsAreRefusedDuringAWaitAndTheWaitFollowsTheCore) {
  core->wait = 5;
  // The notifier holds a copy of the core's wait. Changing the core alone shows nothing until a
  // tick reads it.
  auth.tickPinWait();
  EXPECT_EQ(state().pinWaitSeconds, 5u);
  EXPECT_FALSE(auth.pushDigit(QStringLiteral("1")));
  EXPECT_EQ(state().pin, QString());
  core->wait = 0;
  auth.tickPinWait();
  // False is the answer for an accepted first digit here. The PIN on the next line shows it was
  // taken.
  EXPECT_FALSE(auth.pushDigit(QStringLiteral("1")));
  EXPECT_EQ(state().pin, QStringLiteral("1"));
}

// ---- the teller's sign-in ------------------------------------------------------------------------

TEST_F(AuthFake, ATooShortPinIsRefusedHereAndKeptForMore) {
  // Three digits are too few and four are enough, as the sign-ins with 1111 show. The refusal
  // happens before the core is asked, yet it still raises failCount.
  type(QStringLiteral("123"));
  run(auth.signInTeller());
  EXPECT_EQ(state().error, UiText::fromKey(QStringLiteral("login.pin_too_short")));
  EXPECT_EQ(state().pin, QStringLiteral("123"));
  EXPECT_EQ(state().failCount, 1);
  EXPECT_TRUE(core->requests.empty());
  // The kept 123 grows to 1234, so the teller need not start again.
  EXPECT_FALSE(auth.pushDigit(QStringLiteral("4")));
  EXPECT_EQ(state().pin, QStringLiteral("1234"));
  EXPECT_EQ(state().error, std::nullopt) << "a digit clears the error";
}

TEST_F(AuthFake, ASuccessfulSignInSendsThePinWithTheDevicesBranchAndRereadsTheRoute) {
  // Builds the shell state before counting, so its own first read is not mistaken for the one the
  // sign-in causes.
  container.read(shellProvider);
  const int readsBefore = core->routeReads;
  type(QStringLiteral("1111"));
  run(auth.signInTeller());
  ASSERT_EQ(core->requests.size(), 1u);
  EXPECT_EQ(core->requests[0], tellerRequest(QStringLiteral("1111")));
  // Equality with a fresh state covers busy, the error, failCount and the wait in one check.
  EXPECT_EQ(state(), AuthState{}) << "the PIN is emptied and nothing else changed";
  EXPECT_GT(core->routeReads, readsBefore);
  EXPECT_EQ(container.read(shellProvider).route, AppRoute::openTill);
}

TEST_F(AuthFake, AnUnsetBranchTravelsAsAbsent) {
  core->config = device(std::nullopt);
  type(QStringLiteral("1111"));
  run(auth.signInTeller());
  ASSERT_EQ(core->requests.size(), 1u);
  // The branch is left out of the expected request, so one sent with any value would fail the
  // comparison.
  EXPECT_EQ(core->requests[0], LoginRequest({.mode = LoginMode::pin, .pin = QStringLiteral("1111")}));
}

struct WrongPinCase {
  const char* name;
  quint32 wait;
  // False for each nonzero wait: the wait notice then stands in place of the error.
  bool errorShown;
};

class AuthWrongPin : public AuthFake, public testing::WithParamInterface<WrongPinCase> {};

// The refusal is followed by a read of the core's wait. With 0 the error stays, with 30 or 1 it is
// left out, while failCount rises to 1 in all three cases.
TEST_P(AuthWrongPin, EmptiesThePinCountsAndShowsTheErrorUnlessTheCoreNowMakesThemWait) {
  core->refuse = wrongPin();
  core->wait = GetParam().wait;
  type(QStringLiteral("0000"));
  run(auth.signInTeller());
  EXPECT_EQ(state().pin, QString());
  EXPECT_FALSE(state().busy);
  EXPECT_EQ(state().failCount, 1);
  EXPECT_EQ(state().pinWaitSeconds, GetParam().wait);
  EXPECT_EQ(state().error, GetParam().errorShown ? std::optional(UiText::fromError(wrongPin())) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(AuthState, AuthWrongPin,
                         testing::Values(WrongPinCase{"no_wait", 0, true}, WrongPinCase{"wait_30", 30, false},
                                         WrongPinCase{"wait_1", 1, false}),
                         [](const testing::TestParamInfo<WrongPinCase>& info) { return std::string(info.param.name); });

TEST_F(AuthFake, AFailureThatIsNotTheCoresShowsTheGenericTextAndNeverThePin) {
  // Fails before a request can be built, so the notifier must also catch what goes wrong ahead of
  // the call to the core.
  core->onDeviceConfig = []() -> DeviceConfigView { throw std::runtime_error("device file unreadable"); };
  test::ReportCapture reports;
  // An unusual PIN, so finding it in a report could not be chance.
  type(QStringLiteral("864213"));
  run(auth.signInTeller());
  EXPECT_EQ(state().error, UiText::fromKey(QStringLiteral("err.generic")));
  EXPECT_EQ(state().failCount, 1);
  EXPECT_EQ(state().pin, QString());
  for (const std::string& report : reports.reports)
    EXPECT_EQ(report.find("864213"), std::string::npos) << report;
}

// A submission while an attempt runs is ignored: sending the same PIN again would count twice
// toward the lockout.
TEST_F(AuthFake, ASubmitWhileAnAttemptRunsIsIgnored) {
  // With the gate in place the core records the request and then waits, which leaves the attempt
  // open for the checks below.
  core->gate.emplace();
  type(QStringLiteral("1111"));
  // The task runs at once up to the gate, so busy is already set when this returns.
  QCoro::Task<> first = auth.signInTeller();
  EXPECT_TRUE(state().busy);
  EXPECT_FALSE(auth.pushDigit(QStringLiteral("2"))) << "no digits while busy";
  QCoro::Task<> second = auth.signInTeller();
  QCoro::Task<bool> reauth = auth.reauthenticate();
  // Ignored calls finish without suspending. If one had gone to the core it would now be waiting
  // at the gate.
  EXPECT_TRUE(second.isReady() && reauth.isReady());
  EXPECT_FALSE(test::takeResult(reauth));
  EXPECT_EQ(core->requests.size(), 1u);

  // Lets the first attempt go on to its answer. The ignored submissions must not have raised
  // failCount.
  core->gate->complete();
  test::takeResult(first);
  EXPECT_FALSE(state().busy);
  EXPECT_EQ(state().failCount, 0);
}

// ---- re-authentication ---------------------------------------------------------------------------

TEST_F(AuthFake, ReauthenticationSendsTheSessionsNameAndItsPin) {
  core->current = session(QStringLiteral("Sara Nadim"));
  type(QStringLiteral("1111"));
  EXPECT_TRUE(run(auth.reauthenticate()));
  // Removes the session before the second round, which leaves re-authentication without a name to
  // send.
  core->current.reset();
  type(QStringLiteral("2222"));
  EXPECT_TRUE(run(auth.reauthenticate()));
  ASSERT_EQ(core->requests.size(), 2u);
  EXPECT_EQ(core->requests[0], LoginRequest({.mode = LoginMode::pin,
                                             .displayName = QStringLiteral("Sara Nadim"),
                                             .pin = QStringLiteral("1111"),
                                             .branchId = QStringLiteral("br-olaya")}));
  EXPECT_EQ(core->requests[1].displayName(), QString()) << "no session: an empty name, not an absent one";
  EXPECT_EQ(state(), AuthState{});
}

TEST_F(AuthFake, ReauthenticationFailures) {
  // Two digits are refused before the core is asked, and they stay in the PIN for the next step.
  type(QStringLiteral("11"));
  EXPECT_FALSE(run(auth.reauthenticate()));
  EXPECT_EQ(state().failCount, 1);
  EXPECT_EQ(state().error, std::nullopt) << "too short: no text on the sheet";
  EXPECT_EQ(state().pin, QStringLiteral("11"));
  EXPECT_TRUE(core->requests.empty());

  core->refuse = wrongPin();
  // Set so that a copied wait would show up as 30. Re-authentication must leave the state's wait
  // at 0.
  core->wait = 30;
  // Added to the two digits kept from before, this makes 1111, long enough to be sent.
  type(QStringLiteral("11"));
  EXPECT_FALSE(run(auth.reauthenticate()));
  EXPECT_EQ(state().failCount, 2);
  EXPECT_EQ(state().error, UiText::fromError(wrongPin())) << "the sheet shows the failure; it reads no wait";
  EXPECT_EQ(state().pinWaitSeconds, 0u);
  EXPECT_EQ(state().pin, QString());
}

TEST_F(AuthFake, ResetEntryClearsThePinTheErrorAndBusy) {
  core->refuse = wrongPin();
  type(QStringLiteral("1111"));
  run(auth.signInTeller());
  type(QStringLiteral("12"));
  auth.resetEntry();
  EXPECT_EQ(state().pin, QString());
  EXPECT_EQ(state().error, std::nullopt);
  // Clearing the entry does not undo the count: the one failed attempt still stands.
  EXPECT_EQ(state().failCount, 1);
}

// ---- device setup and sign-out ---------------------------------------------------------------------

TEST_F(AuthFake, ActivationRaisesTheConfigVersionOrCountsItsFailure) {
  // Accepts a single code and refuses others with a validation error, which gives the test one
  // failure and one success.
  core->onActivateDevice = [](const QString& code) {
    if (code != QStringLiteral("DEMO-1234")) throw KavroError::validation(QStringLiteral("activationCode"),
                                                                          QStringLiteral("activation code not valid"));
    return BranchView(QStringLiteral("br-olaya"), QStringLiteral("Olaya Street"), false, std::nullopt);
  };
  run(auth.activateDevice(QStringLiteral("NOPE")));
  EXPECT_EQ(state().failCount, 1);
  ASSERT_TRUE(state().error.has_value());
  // The shown text keeps the core's error inside it, so its kind can be checked without comparing
  // words.
  EXPECT_EQ(state().error->error()->tag(), KavroError::Tag::validation);
  EXPECT_EQ(state().configVersion, 0);

  run(auth.activateDevice(QStringLiteral("DEMO-1234")));
  // Went from 0 to 1 on the accepted code alone; the refused one left it at 0. The success also
  // cleared the earlier error.
  EXPECT_EQ(state().configVersion, 1);
  EXPECT_EQ(state().phase, SetupPhase::credentials);
  EXPECT_EQ(state().error, std::nullopt);
  EXPECT_FALSE(state().busy);
}

TEST_F(AuthFake, TheManagersSignInSendsTheTrimmedEmailAndThePasswordAsTyped) {
  const QList<BranchView> branches{BranchView(QStringLiteral("br-olaya"), QStringLiteral("Olaya Street"), false,
                                              std::nullopt)};
  core->onListBranches = [&] { return branches; };
  // Spaces and the line break around the email are dropped, but those around the password are
  // sent, since they may be part of it.
  run(auth.authenticateManager(QStringLiteral("  manager@demo.kavro \n"), QStringLiteral(" pass word ")));
  ASSERT_EQ(core->requests.size(), 1u);
  EXPECT_EQ(core->requests[0], LoginRequest({.mode = LoginMode::email,
                                             .email = QStringLiteral("manager@demo.kavro"),
                                             .password = QStringLiteral(" pass word ")}));
  EXPECT_EQ(state().phase, SetupPhase::pickBranch);
  EXPECT_EQ(state().branches, branches);
  // The manager must stay signed in here, because binding the picked branch comes next and that
  // step does the signing out.
  EXPECT_EQ(core->logouts, 0);
}

TEST_F(AuthFake, AFailedBranchListingEndsTheManagersSessionAndKeepsTheStep) {
  // The sign-in itself succeeds and only the listing fails, so a session is open that has to be
  // ended before the step can be repeated.
  core->onListBranches = []() -> QList<BranchView> { throw KavroError::offline(QStringLiteral("no network")); };
  run(auth.authenticateManager(QStringLiteral("m@x"), QStringLiteral("pw")));
  EXPECT_EQ(core->logouts, 1);
  EXPECT_EQ(state().phase, SetupPhase::credentials);
  ASSERT_TRUE(state().error.has_value());
  EXPECT_EQ(state().error->error()->tag(), KavroError::Tag::offline);
  EXPECT_FALSE(state().busy);
}

TEST_F(AuthFake, BindingABranchSignsTheManagerOutAndEndsSetup) {
  const BranchView corniche(QStringLiteral("br-corniche"), QStringLiteral("Corniche"), false, std::nullopt);
  core->onListBranches = [&] { return QList<BranchView>{corniche}; };
  // Brings the notifier to the pick step, with the manager signed in, before a binding is tried.
  run(auth.authenticateManager(QStringLiteral("m@x"), QStringLiteral("pw")));

  core->onSetDeviceBranch = [](const QString&, const std::optional<QString>&) {
    throw KavroError::forbidden(QStringLiteral("device.branch"), QStringLiteral("managers only"));
  };
  run(auth.bindBranch(corniche));
  EXPECT_EQ(state().phase, SetupPhase::pickBranch) << "a failed binding stays on the pick step";
  EXPECT_TRUE(state().error.has_value());
  // No sign-out after a failed binding, so the manager can pick again without signing in again.
  EXPECT_EQ(core->logouts, 0);

  // Swaps the throwing handler for one that records, and the same call is repeated from the state
  // the failure left.
  core->onSetDeviceBranch = [this](const QString& id, const std::optional<QString>& name) {
    core->rebinds.push_back(id + QLatin1Char('/') + name.value_or(QString()));
  };
  run(auth.bindBranch(corniche));
  EXPECT_EQ(core->rebinds, std::vector<QString>{QStringLiteral("br-corniche/Corniche")});
  EXPECT_EQ(core->logouts, 1);
  EXPECT_EQ(state().phase, SetupPhase::credentials);
  EXPECT_TRUE(state().branches.isEmpty());
  // Counts the successful binding only. The refused one before it must not have raised it.
  EXPECT_EQ(state().configVersion, 1);
}

// A bind started while the cancel runs would race it: the last answer would pick the branch.
TEST_F(AuthFake, NoBranchBindStartsWhileACancelRuns) {
  const BranchView corniche(QStringLiteral("br-corniche"), QStringLiteral("Corniche"), false, std::nullopt);
  // Keeps the task started inside the callback alive after the callback returns, so it can be
  // finished below.
  std::optional<QCoro::Task<>> bind;
  bool busyDuring = false;
  core->onSetDeviceBranch = [&](const QString& id, const std::optional<QString>& name) {
    core->rebinds.push_back(id + QLatin1Char('/') + name.value_or(QStringLiteral("-")));
    if (bind) return;
    // Read inside the core's call, the one moment at which the cancel is certain to be under way.
    busyDuring = state().busy;
    // Starts the bind from within the cancel's own rebind. The notifier has to turn it away
    // because it is busy.
    bind.emplace(auth.bindBranch(corniche));
  };
  run(auth.cancelReconfigure());
  run(std::move(*bind));
  EXPECT_TRUE(busyDuring);
  // Only the cancel's rebind reached the core. A second entry for Corniche would mean the bind got
  // through.
  EXPECT_EQ(core->rebinds, std::vector<QString>{QStringLiteral("br-olaya/Olaya Street")});
  EXPECT_FALSE(state().busy);
}

TEST_F(AuthFake, CancellingReconfigurationRebindsTheBranchTheDeviceHad) {
  // The id and name come from the device's configuration, not from the branch list, which was
  // never loaded here.
  run(auth.cancelReconfigure());
  EXPECT_EQ(core->rebinds, std::vector<QString>{QStringLiteral("br-olaya/Olaya Street")});
  EXPECT_EQ(core->logouts, 1);
  EXPECT_EQ(state().configVersion, 1);

  core->config = device(QString());
  run(auth.cancelReconfigure());
  EXPECT_EQ(core->rebinds.size(), 1u) << "no branch: nothing to bind again";
  EXPECT_EQ(core->logouts, 2);
  EXPECT_EQ(state().configVersion, 2);

  core->config = device(QStringLiteral("br-olaya"));
  // The rebind comes before the sign-out, so its failure stops the cancel there. Both counts stay
  // at 2, where the previous round left them.
  core->onSetDeviceBranch = [](const QString&, const std::optional<QString>&) { throw KavroError::offline(QStringLiteral("no network")); };
  run(auth.cancelReconfigure());
  EXPECT_EQ(core->logouts, 2) << "a failed rebind leaves the device in setup, signed in";
  EXPECT_EQ(state().configVersion, 2);
  ASSERT_TRUE(state().error.has_value());
}

// The core's refusals are quiet; anything else that fails is a fault and reaches the reporter, and
// the sign-out still ends either way.
TEST_F(AuthFake, SignOutSurvivesAFailingUnsubscribeAndLogout) {
  // The first round throws the core's own refusal and the second a foreign exception, which is the
  // only one that may produce a report.
  for (const bool fault : {false, true}) {
    container.read(shellProvider);
    // Set again in each round, because the logout handler below empties it.
    core->current = session(QStringLiteral("Sara Nadim"));
    core->onUnsubscribeRealtime = [fault] {
      if (fault) throw std::runtime_error("no subscription");
      throw KavroError::offline(QStringLiteral("no network"));
    };
    core->onLogout = [this](bool) {
      // The session is gone although the call then throws. Sign-out must therefore read the shell
      // state again after a failed logout too, or it would go on showing the old session.
      core->current.reset();
      throw KavroError::offline(QStringLiteral("no network"));
    };
    const int readsBefore = core->routeReads;
    // A new capture for each round, so the first round cannot leave a report for the second.
    test::ReportCapture reports;
    run(auth.signOut());
    EXPECT_GT(core->routeReads, readsBefore) << fault;
    EXPECT_EQ(container.read(shellProvider).session, std::nullopt) << fault;
    // A report is the name of the failed step followed by the exception's text. The refused logout
    // adds none in either round.
    EXPECT_EQ(reports.reports, fault ? std::vector<std::string>{"sign-out unsubscribe: no subscription"}
                                     : std::vector<std::string>{});
  }
}

TEST_F(AuthFake, AFaultInASignInShowsTheGenericTextAndIsReported) {
  container.read(shellProvider);
  // Thrown as a plain runtime error inside the sign-in call, not as a KavroError, so it counts as
  // a fault and not as a refused PIN.
  core->fault = "reply could not be decoded";
  type(QStringLiteral("1111"));
  test::ReportCapture reports;
  run(auth.signInTeller());
  EXPECT_EQ(state().error, UiText::fromKey(QStringLiteral("err.generic")));
  EXPECT_EQ(reports.reports, std::vector<std::string>{"sign-in: reply could not be decoded"});
}

// ---- against simcore -----------------------------------------------------------------------------

class AuthSimcore : public testing::Test {
 protected:
  // The clock stands still until a test advances it, so the seconds of a wait can be checked
  // exactly.
  void SetUp() override { simcore::SimClock::useManual(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC)); }
  // Declared before the container, which takes its core from it.
  test::SimcoreCore sim;
  ProviderContainer container{{coreProvider.overrideWithValue(sim.core())}};
  AuthNotifier& auth = container.notifier(authProvider);

  // Simcore's answers need delivery rounds before a task is ready. The limit of 20 keeps a task
  // that never finishes from hanging the test. The task is taken by reference because the caller
  // owns it while it is suspended.
  template <class T>
  T finish(QCoro::Task<T>& task) {
    for (int i = 0; i < 20 && !task.isReady(); ++i) test::deliver();
    return test::takeResult(task);
  }
  // Carries one attempt through to its end. Each attempt empties the PIN, so calls can follow one
  // another directly.
  void signIn(const QString& pin) {
    for (const QChar c : pin) auth.pushDigit(QString(c));
    QCoro::Task<> task = auth.signInTeller();
    finish(task);
  }
};

TEST_F(AuthSimcore, ADemoPinSignsTheTellerInAtTheDevicesBranch) {
  EXPECT_EQ(container.read(shellProvider).route, AppRoute::login);
  signIn(QStringLiteral("1111"));
  EXPECT_EQ(auth.state().error, std::nullopt);
  const ShellState& shell = container.read(shellProvider);
  ASSERT_TRUE(shell.session.has_value());
  EXPECT_EQ(shell.session->displayName(), QStringLiteral("Sara Nadim"));
  EXPECT_EQ(shell.route, AppRoute::openTill);
}

TEST_F(AuthSimcore, TheFifthWrongPinStartsAWaitThatCountsDownWithTheCore) {
  // Four failures bring no wait, so the error is still the one for a wrong PIN.
  for (int i = 0; i < 4; ++i) signIn(QStringLiteral("0000"));
  EXPECT_EQ(auth.state().failCount, 4);
  ASSERT_TRUE(auth.state().error.has_value());
  EXPECT_EQ(auth.state().error->error()->tag(), KavroError::Tag::unauthenticated);

  signIn(QStringLiteral("0000"));
  EXPECT_EQ(auth.state().pinWaitSeconds, 30u);
  EXPECT_EQ(auth.state().error, std::nullopt) << "the wait notice takes the error's place";

  // The wait starts at 30 seconds: 12 gone leave 18, and 18 more leave 0. Each tick reads the rest
  // from the core and subtracts nothing itself.
  simcore::SimClock::advance(12s);
  auth.tickPinWait();
  EXPECT_EQ(auth.state().pinWaitSeconds, 18u);
  simcore::SimClock::advance(18s);
  auth.tickPinWait();
  EXPECT_EQ(auth.state().pinWaitSeconds, 0u);
  // Digits are taken again once the wait is over, and the right PIN goes through in spite of the
  // five failures.
  signIn(QStringLiteral("1111"));
  EXPECT_EQ(container.read(shellProvider).route, AppRoute::openTill);
}

TEST_F(AuthSimcore, ReauthenticationAcceptsOnlyTheSignedInPersonsPin) {
  signIn(QStringLiteral("1111"));
  // A PIN that belongs to another teller, so it is refused for the person and not for being
  // unknown.
  for (const QChar c : QStringLiteral("2222")) auth.pushDigit(QString(c));
  QCoro::Task<bool> wrong = auth.reauthenticate();
  EXPECT_FALSE(finish(wrong)) << "Omar's PIN does not resume Sara's session";
  for (const QChar c : QStringLiteral("1111")) auth.pushDigit(QString(c));
  QCoro::Task<bool> right = auth.reauthenticate();
  EXPECT_TRUE(finish(right));
  // Only the wrong PIN was counted, and the success after it does not set the count back.
  EXPECT_EQ(auth.state().failCount, 1);
}

TEST_F(AuthSimcore, TheManagerSignsInPicksTheOtherBranchAndTheTellerSignsInThere) {
  QCoro::Task<> login =
      auth.authenticateManager(QStringLiteral(" manager@demo.kavro "), QStringLiteral("demo-manager-pass"));
  finish(login);
  ASSERT_EQ(auth.state().phase, SetupPhase::pickBranch);
  ASSERT_EQ(auth.state().branches.size(), 2);
  EXPECT_EQ(auth.state().branches.at(0).name(), QStringLiteral("Olaya Street"));

  // Binds the second branch, while the device came with the first, so the change can be seen in
  // the configuration.
  QCoro::Task<> bind = auth.bindBranch(auth.state().branches.at(1));
  finish(bind);
  EXPECT_EQ(sim.bridge().deviceConfig().branchId(), QStringLiteral("br-corniche"));
  EXPECT_EQ(container.read(shellProvider).session, std::nullopt) << "the manager was signed out";
  // The sign-in takes its branch from the device, so the same PIN is now tried at the newly bound
  // one.
  signIn(QStringLiteral("1111"));
  EXPECT_EQ(container.read(shellProvider).route, AppRoute::openTill);
}

TEST_F(AuthSimcore, AWrongManagerPasswordLeavesNobodySignedIn) {
  QCoro::Task<> login = auth.authenticateManager(QStringLiteral("manager@demo.kavro"), QStringLiteral("guess"));
  finish(login);
  EXPECT_EQ(auth.state().phase, SetupPhase::credentials);
  ASSERT_TRUE(auth.state().error.has_value());
  // Checks the finished text a person would read, which must not repeat the password that was
  // typed.
  EXPECT_FALSE(auth.state().error->of(sim.bridge()).contains(QStringLiteral("guess")));
  // Asks the core directly and not the shell state, which might not have been read again.
  EXPECT_EQ(sim.bridge().currentSession(), std::nullopt);
}

}  // namespace
}  // namespace kavro
