// The shell state: the four reads with their fallbacks, publishing only on change, refresh and the
// till reconciliation.
#include <gtest/gtest.h>

#include "app_core/app_state_support.h"
#include "app_core/app_toast.h"
#include "app_core/core_access.h"
#include "app_core/realtime_signals.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "harness/report_capture.h"
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

// All fields except the id are fixed, so two tills made with the same id compare equal and a test
// can tell tills apart by id alone.
TillView till(const QString& id) {
  return TillView({.tillId = id,
                   .tellerName = QStringLiteral("Sara Nadim"),
                   .openingFloatMinor = 20000,
                   .openedAt = QStringLiteral("2026-12-14T06:00:00Z"),
                   .status = QStringLiteral("open"),
                   .open = true});
}

// Its texts differ from those of the unread fallback, so a comparison shows whether a lock was
// really read.
TillLockView lockedTill() {
  return TillLockView(
      {.locked = true, .title = QStringLiteral("Till locked"), .message = QStringLiteral("Close it first")});
}

// A scripted core whose four facts the test changes between reads.
struct ScriptedShell : test::FakeCoreScope {
  // The lambdas below capture this and look at these fields on every call. Changing a field
  // therefore shows up in the shell only after the next reread, which the test has to trigger.
  AppRoute route = AppRoute::openTill;
  std::optional<TillView> ownTill;
  bool lockFails = false;
  bool ownTillFails = false;
  int armed = 0;
  // Declared last, so it is destroyed before the counter and the flags that its armer and the
  // fake's lambdas reach through this.
  ProviderContainer withArmer{
      {bridgeProvider.overrideWithValue(fake), realtimeArmerProvider.overrideWithValue([this] { ++armed; })}};

  ScriptedShell() {
    fake->onAppRoute = [this] { return route; };
    fake->onCurrentSession = [] { return std::nullopt; };
    fake->onTillLock = [this] {
      // A KavroError stands for a refusal by the core. The last test throws std::logic_error
      // instead, which ends in the same fallback but is also reported.
      if (lockFails) throw KavroError::internal(QStringLiteral("till lock unreadable"));
      return lockedTill();
    };
    fake->onOwnOpenTill = [this] {
      if (ownTillFails) throw KavroError::internal(QStringLiteral("own till unreadable"));
      return ownTill;
    };
  }
};

TEST(ShellState, ADrawerTickThatChangesNothingKeepsTheSameStateAndTellsNobody) {
  ScopedFakeClock clock;
  ScriptedShell core;
  auto& c = core.withArmer;
  int heard = 0;
  Subscription sub = c.listen(shellProvider, [&](const ShellState&) { ++heard; });
  // Kept as an address, because a reread with equal facts must leave the very same state object in
  // place and not merely an equal one.
  const ShellState* before = &c.notifier(shellProvider).state();

  c.notifier(drawerTickProvider).bump();
  // Runs what the tick left pending on the fake clock, so that a late notification would be
  // counted before heard is checked.
  clock.flush();
  EXPECT_EQ(&c.notifier(shellProvider).state(), before);
  EXPECT_EQ(heard, 0);

  // Now one fact differs, so the same kind of tick publishes exactly once: heard goes from 0 to 1.
  core.ownTill = till(QStringLiteral("till-1"));
  c.notifier(drawerTickProvider).bump();
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(c.read(shellProvider).ownTill, till(QStringLiteral("till-1")));
  EXPECT_EQ(core.armed, 0) << "a tick rereads without arming realtime";
}

TEST(ShellState, RefreshArmsRealtimeEveryTimeAlsoWhenNothingChanged) {
  ScriptedShell core;
  auto& shell = core.withArmer.notifier(shellProvider);
  shell.refresh();
  shell.refresh();
  // Two refreshes without any change give 2, so arming does not depend on publishing, and building
  // the state did not arm by itself. The refresh with a new route makes it 3.
  EXPECT_EQ(core.armed, 2);
  core.route = AppRoute::login;
  shell.refresh();
  EXPECT_EQ(shell.state().route, AppRoute::login) << "visible as soon as refresh returns";
  EXPECT_EQ(core.armed, 3);
}

TEST(ShellState, AnUnreadableLockIsLockedWithoutOpeningUntilARetryReadsIt) {
  ScriptedShell core;
  core.lockFails = true;
  // Only the title gets a translation and every other key comes back as it is, so the checks below
  // can tell which key feeds the title and which the message.
  core.fake->onTr = [](const QString& key) { return key == "till.lock_unread_title" ? QStringLiteral("Unknown") : key; };
  const ShellState first = core.withArmer.read(shellProvider);
  EXPECT_TRUE(first.lockUnread);
  EXPECT_TRUE(first.lock.locked()) << "a drawer is never taken as free on a guess";
  EXPECT_FALSE(first.lock.canOpen());
  EXPECT_EQ(first.lock.title(), QStringLiteral("Unknown"));
  EXPECT_EQ(first.lock.message(), QStringLiteral("till.lock_unread_body"));
  EXPECT_EQ(first.lock, unreadTillLock(*core.fake));

  core.lockFails = false;
  // The fallback is not sticky: an ordinary refresh reads the lock again and replaces both the
  // lock and its unread flag.
  core.withArmer.notifier(shellProvider).refresh();
  const ShellState retried = core.withArmer.read(shellProvider);
  EXPECT_FALSE(retried.lockUnread);
  EXPECT_EQ(retried.lock, lockedTill());
}

TEST(ShellState, UnreadLockTextsFallBackToTheirKeysWhenTheCoreCannotTranslate) {
  ScriptedShell core;
  // This test scripts no translation, so the keys themselves have to appear as the texts.
  core.lockFails = true;
  const TillLockView lock = core.withArmer.read(shellProvider).lock;
  EXPECT_EQ(lock.title(), QStringLiteral("till.lock_unread_title"));
  EXPECT_EQ(lock.message(), QStringLiteral("till.lock_unread_body"));
}

TEST(ShellState, AnUnreadableOwnTillKeepsTheOneKnownBeforeAndIsNoneAtFirst) {
  ScriptedShell first;
  first.ownTill = till(QStringLiteral("till-1"));
  // The script holds till-1 but throws before returning it. With no earlier state to keep, the
  // result is none.
  first.ownTillFails = true;
  EXPECT_EQ(first.withArmer.read(shellProvider).ownTill, std::nullopt);

  ScriptedShell later;
  later.ownTill = till(QStringLiteral("till-1"));
  EXPECT_EQ(later.withArmer.read(shellProvider).ownTill, till(QStringLiteral("till-1")));
  later.ownTillFails = true;
  // The new route proves that the refresh ran and that a failing till read does not hold back the
  // other facts. till-1 can then only come from the previous state, since the fake throws before
  // returning it.
  later.route = AppRoute::order;
  later.withArmer.notifier(shellProvider).refresh();
  EXPECT_EQ(later.withArmer.read(shellProvider).route, AppRoute::order);
  EXPECT_EQ(later.withArmer.read(shellProvider).ownTill, till(QStringLiteral("till-1")));
}

TEST(ShellState, ReconcilingIgnoresARefusedTillRefreshAndRereads) {
  ScriptedShell core;
  core.fake->onRefreshTill = []() -> std::optional<TillView> {
    throw KavroError::offline(QStringLiteral("could not reach the service"));
  };
  auto& shell = core.withArmer.notifier(shellProvider);
  // Set after the notifier was obtained and with no tick or refresh in between, so till-2 is
  // expected from the reread that reconciling does even though the core refused the refresh.
  core.ownTill = till(QStringLiteral("till-2"));
  auto task = shell.reconcileTill();
  test::takeResult(task);
  EXPECT_EQ(shell.state().ownTill, till(QStringLiteral("till-2")));
}

// Only the user id varies, so two snapshots differ exactly when the person does.
SessionSnapshot sessionOf(const QString& userId) {
  return SessionSnapshot({.userId = userId,
                          .displayName = QStringLiteral("Sara"),
                          .role = QStringLiteral("teller"),
                          .currency = QStringLiteral("SAR"),
                          .taxRate = 0.15,
                          .taxInclusive = true,
                          .online = true});
}

// Who is signed in before and after a reread, and whether the toast on screen is still there.
struct SessionChange {
  // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::optional<QString> before;
  std::optional<QString> after;
  bool toastStays;
};

class ShellSessionToasts : public ::testing::TestWithParam<SessionChange> {};

TEST_P(ShellSessionToasts, TheToastsOfASessionEndWithIt) {
  const SessionChange change = GetParam();
  ScriptedShell core;
  std::optional<SessionSnapshot> session = change.before ? std::optional(sessionOf(*change.before)) : std::nullopt;
  // Replaces the empty session scripted by ScriptedShell and reads the local variable on each
  // call, so assigning session below is enough to change who is signed in.
  core.fake->onCurrentSession = [&session] { return session; };
  auto& c = core.withArmer;
  // Brings the first session into the shell before the toast is shown. Without it the later
  // refresh would not be a change from that session to the next.
  c.notifier(shellProvider).refresh();
  AppToastNotifier& toasts = c.notifier(appToastProvider);
  int viewed = 0;
  toasts.show(QStringLiteral("New online order — W-1001 · Huda Al-Harbi"), QStringLiteral("bell"),
              ChipTone::accent, {.action = [&] { ++viewed; }, .actionLabel = QStringLiteral("View"), .sticky = true});
  session = change.after ? std::optional(sessionOf(*change.after)) : std::nullopt;
  c.notifier(shellProvider).refresh();
  EXPECT_EQ(c.read(appToastProvider).has_value(), change.toastStays);
  // Run even when the toast is gone, in which case it must be harmless and must not reach the old
  // action, so viewed stays 0.
  toasts.runAction();
  EXPECT_EQ(viewed, change.toastStays ? 1 : 0) << "an action left behind does nothing for the next person";
}

// A toast goes when a session that was present ends or passes to another user: u-sara to none, or
// u-sara to u-layla. It stays when u-sara is reread, and also when nobody was signed in before, as
// no session has ended then.
INSTANTIATE_TEST_SUITE_P(
    Sessions, ShellSessionToasts,
    ::testing::Values(SessionChange{"signedOut", QStringLiteral("u-sara"), std::nullopt, false},
                      SessionChange{"anotherPersonSignedIn", QStringLiteral("u-sara"), QStringLiteral("u-layla"), false},
                      SessionChange{"sameSessionReread", QStringLiteral("u-sara"), QStringLiteral("u-sara"), true},
                      SessionChange{"signedInFromThePinScreen", std::nullopt, QStringLiteral("u-sara"), true}),
    [](const auto& info) { return std::string(info.param.name); });

// Against simcore: the real route and session, and a reconciliation that outlives its notifier.
TEST(ShellState, SignInAndSignOutShowOnTheNextRefreshAndALateReconciliationDoesNothing) {
  // Declared before the container, so the simulated core outlives the providers that use it.
  test::SimcoreCore sim;
  ProviderContainer container({coreProvider.overrideWithValue(sim.core())});
  auto& shell = container.notifier(shellProvider);
  EXPECT_EQ(shell.state().route, AppRoute::login);
  EXPECT_EQ(shell.state().lock, test::freeTillLock()) << "nobody signed in holds no drawer";
  EXPECT_FALSE(shell.state().lockUnread);

  auto signIn = sim.bridge().signIn(LoginRequest(
      {.mode = LoginMode::pin, .pin = QStringLiteral("1111"), .branchId = QStringLiteral("br-olaya")}));
  // The reply has to be delivered before its result is taken, and the shell shows the new session
  // only after the refresh that follows.
  test::deliver();
  test::takeResult(signIn);
  shell.refresh();
  EXPECT_EQ(shell.state().route, AppRoute::openTill);
  ASSERT_TRUE(shell.state().session.has_value());
  EXPECT_EQ(shell.state().session->role(), QLatin1String("teller"));

  auto signOut = sim.bridge().logout(false);
  test::deliver();
  test::takeResult(signOut);
  shell.refresh();
  EXPECT_EQ(shell.state().route, AppRoute::login);
  EXPECT_FALSE(shell.state().session.has_value());

  // The order matters: replies are held back first, so the reconciliation is still waiting when
  // invalidate disposes of its notifier. Only then is the reply released and delivered, and it
  // must find nothing left to update.
  simcore::TestControl::delayReplies(230);
  launch(shell.reconcileTill(), "reconcile");
  container.invalidate(shellProvider);
  simcore::TestControl::releaseDelayed();
  test::deliver();  // a reread on the disposed notifier would fail through the unhandled reporter
}

TEST(ShellState, AFaultOnThisSideIsReportedAndLeavesTheFallbacks) {
  // Installed before the shell is first built, because that build already produces the first two
  // reports.
  test::ReportCapture capture;
  ScriptedShell core;
  core.fake->onTillLock = []() -> TillLockView { throw std::logic_error("lock read broke"); };
  core.fake->onOwnOpenTill = []() -> std::optional<TillView> {
    throw std::logic_error("own till read broke");
  };
  core.fake->onRefreshTill = []() -> std::optional<TillView> { throw std::logic_error("refresh broke"); };
  auto& shell = core.withArmer.notifier(shellProvider);
  EXPECT_TRUE(shell.state().lockUnread);
  EXPECT_TRUE(shell.state().lock.locked());
  EXPECT_EQ(shell.state().ownTill, std::nullopt);
  auto task = shell.reconcileTill();
  test::takeResult(task);
  // Five reports in order: lock and own till from the first build, then the failed till refresh,
  // then lock and own till again from the reread. The last two show that reconciling goes on to
  // reread after a fault as well.
  EXPECT_EQ(capture.reports, (std::vector<std::string>{
                                 "shell till lock: lock read broke", "shell own till: own till read broke",
                                 "till reconcile: refresh broke", "shell till lock: lock read broke",
                                 "shell own till: own till read broke"}));
}

}  // namespace
}  // namespace kavro
