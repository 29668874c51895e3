// The chrome's application-wide state: the outbox summary and when it is read again, the clock rule,
// the alert toast that stays one, the person's initial and the device code.
#include <gtest/gtest.h>

#include "app_core/app_state_support.h"
#include "app_core/app_toast.h"
#include "app_core/chrome_state.h"
#include "app_core/connectivity_state.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "test_support/sync_status.h"

namespace kavro {
namespace {

// Checks how the outbox summary, the alert toast and the device code follow the core and the
// ticks. Plain functions are tested first with tables and limits: the outbox state, the clock
// rule, the initial and the alert text. The notifier tests then use a fake core whose answers can
// change between reads, and a count of those reads. They bump a tick or refresh the shell state
// and look at what the provider holds afterwards.
struct OutboxCase {
  const char* name;
  quint32 pending;
  quint32 failed;
  bool online;
  OutboxState state;
  int count;
};

class OutboxStates : public testing::TestWithParam<OutboxCase> {};

TEST_P(OutboxStates, FirstMatchWins) {
  const OutboxCase& c = GetParam();
  // The order of the rules decides. With 3 pending, 2 failed and no connection the result is stuck
  // with 2: failures win over being offline, and the count changes from pending to failed entries.
  EXPECT_EQ(outboxStateOf(test::syncStatusOf(c.pending, c.failed, c.online)), std::pair(c.state, c.count));
}

INSTANTIATE_TEST_SUITE_P(
    ChromeState, OutboxStates,
    testing::Values(OutboxCase{"stuck_even_offline", 3, 2, false, OutboxState::stuck, 2},
                    OutboxCase{"offline_shows_pending", 3, 0, false, OutboxState::offline, 3},
                    OutboxCase{"offline_empty", 0, 0, false, OutboxState::offline, 0},
                    OutboxCase{"queued", 4, 0, true, OutboxState::queued, 4},
                    OutboxCase{"synced", 0, 0, true, OutboxState::synced, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChromeState, TheClockBannerShowsFromFiveMinutesEitherWay) {
  // The size of the difference counts, not its sign. The limit itself is included, so 5 and -5
  // show the banner while 4 and -4 do not.
  for (const int minutes : {5, -5, 90, -90}) EXPECT_TRUE(showsClockSkew(minutes)) << minutes;
  for (const int minutes : {4, -4, 0}) EXPECT_FALSE(showsClockSkew(minutes)) << minutes;
}

TEST(ChromeState, ThePersonsInitialIsTheFirstCharacterUpperCased) {
  EXPECT_EQ(personInitial(QString()), QStringLiteral("·"));
  EXPECT_EQ(personInitial(QStringLiteral("sara Nadim")), QStringLiteral("S"));
  EXPECT_EQ(personInitial(QStringLiteral("سارة")), QStringLiteral("س"));
  // One letter becomes two when upper-cased, so the result may be longer than a single character.
  EXPECT_EQ(personInitial(QStringLiteral("ßen")), QStringLiteral("SS")) << "full case mapping";
  // This letter takes two QChars. Taking only the first would leave half a surrogate pair, which
  // is not a character.
  EXPECT_EQ(personInitial(QStringLiteral("𐐨x")), QStringLiteral("𐐀")) << "a character beyond 16 bits stays whole";
}

TEST(ChromeState, AnAlertsMessageIsItsTitleAndItsBodyWhenItHasOne) {
  EXPECT_EQ(alertMessage(QStringLiteral("New order"), QString()), QStringLiteral("New order"));
  // The marks around the body are Unicode direction isolates. They keep a Latin order number from
  // disturbing the order of the text around it in a right-to-left language.
  EXPECT_EQ(alertMessage(QStringLiteral("New order"), QStringLiteral("D-1042")),
            QStringLiteral("New order — \u2068D-1042\u2069"));
}

struct OutboxScope : test::FakeCoreScope {
  // Emptying it makes the next read throw, which is how a test plays a failed read.
  std::optional<SyncStatusView> status = test::syncStatusOf(0, 0, true);
  qint32 skew = 0;
  // Counts failed reads too, since it goes up before the status is looked at.
  int reads = 0;
  OutboxScope() {
    fake->onSyncStatus = [this] {
      ++reads;
      if (!status) throw KavroError::internal(QStringLiteral("sync status unreadable"));
      return *status;
    };
    fake->onClockSkewMinutes = [this] { return skew; };
    fake->onAppRoute = [] { return AppRoute::order; };
    fake->onCurrentSession = [] { return std::optional<SessionSnapshot>(); };
    fake->onTillLock = [] { return TillLockView({.canOpen = true}); };
    fake->onOwnOpenTill = [] { return std::optional<TillView>(); };
  }
  const OutboxSnapshot& outbox() { return container.notifier(outboxProvider).state(); }
};

TEST(OutboxNotifier, StartsSyncedAndPublishesWhatTheCoreSaysOnRefresh) {
  OutboxScope scope;
  EXPECT_EQ(scope.outbox(), OutboxSnapshot{});
  // Fetching the notifier only gives the default summary. The core is first asked by the refresh.
  EXPECT_EQ(scope.reads, 0) << "no read before the first refresh";

  scope.status = test::syncStatusOf(3, 0, false, 0, true, QStringLiteral("sync.stale_menu"));
  scope.skew = -7;
  scope.container.notifier(outboxProvider).refresh();
  // The state comes from the counts and the connection, while the clock difference is a separate
  // call to the core. Comparing the whole snapshot shows that one refresh brings both together.
  EXPECT_EQ(scope.outbox(), (OutboxSnapshot{.state = OutboxState::offline,
                                            .count = 3,
                                            .online = false,
                                            .authPaused = true,
                                            .clockSkewMinutes = -7,
                                            .freshnessKey = QStringLiteral("sync.stale_menu")}));

  // A failed read keeps the summary whole.
  scope.status.reset();
  scope.container.notifier(outboxProvider).refresh();
  // The read throws before anything is published, so the earlier 3 stays and is not replaced by
  // zeros.
  EXPECT_EQ(scope.outbox().count, 3);
  EXPECT_TRUE(scope.outbox().authPaused);
}

TEST(OutboxNotifier, ThePulseTheTicksAndTheShellStateEachReadItAgain) {
  OutboxScope scope;
  auto& c = scope.container;
  // The provider has to exist before a tick can reach it.
  c.read(outboxProvider);
  int expected = 0;
  const auto bumps = {&ticketTickProvider, &deliveryTickProvider, &kitchenTickProvider,
                      &floorTickProvider,  &syncTickProvider,     &drawerTickProvider};
  for (const TickProvider* tick : bumps) {
    // The pending count rises with each tick, from 1 to 6. A tick that caused no read would leave
    // the previous number and fail.
    scope.status = test::syncStatusOf(++expected, 0, true);
    c.notifier(*tick).bump();
    EXPECT_EQ(scope.outbox().count, expected);
  }
  scope.status = test::syncStatusOf(0, 1, true);
  c.notifier(connectivityPulseProvider).bump();
  EXPECT_EQ(scope.outbox().state, OutboxState::stuck);
  // Ticks that concern no outbox leave it.
  const int reads = scope.reads;
  c.notifier(catalogTickProvider).bump();
  // Compares reads, not the summary, because a needless read would return the same values and go
  // unnoticed.
  EXPECT_EQ(scope.reads, reads);
}

TEST(ChromeNotifier, OneStickyAlertToastThatViewingWithdrawsAndRecordsTheTicks) {
  OutboxScope scope;
  auto& c = scope.container;
  auto& chrome = c.notifier(chromeProvider);
  int viewed = 0;
  chrome.showAlert(QStringLiteral("first"), QStringLiteral("View"), [&] { ++viewed; });
  // The second alert takes the first one's place, and alertToastId moves on to the new toast.
  chrome.showAlert(QStringLiteral("second"), QStringLiteral("View"), [&] { ++viewed; });
  const std::optional<ToastData> toast = c.read(appToastProvider);
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->message, QStringLiteral("second"));
  EXPECT_EQ(chrome.alertToastId(), toast->id);

  // One delivery bump and two ticket bumps, so the recorded values 1 and 2 cannot be mixed up
  // unnoticed.
  c.notifier(deliveryTickProvider).bump();
  c.notifier(ticketTickProvider).bump();
  c.notifier(ticketTickProvider).bump();
  chrome.markIncomingSeen();
  EXPECT_FALSE(c.read(appToastProvider));
  EXPECT_EQ(chrome.state(), (ChromeState{.seenDeliveryTick = 1, .seenTicketTick = 2}));
  EXPECT_FALSE(chrome.alertToastId());

  // Withdrawing leaves a toast that replaced the alert alone.
  chrome.showAlert(QStringLiteral("third"), QStringLiteral("View"), [] {});
  // Goes in front of the sticky alert. Marking as seen must dismiss by the alert's id, not
  // whatever is on screen.
  chrome.showToast(QStringLiteral("Saved"), QStringLiteral("checkmark.circle"), ChipTone::success);
  chrome.markIncomingSeen();
  ASSERT_TRUE(c.read(appToastProvider));
  EXPECT_EQ(c.read(appToastProvider)->message, QStringLiteral("Saved"));
}

TEST(DeviceCode, NoneWhenEmptyAndReadAgainAfterASignInOrALanguageChange) {
  OutboxScope scope;
  QString code;
  std::optional<SessionSnapshot> session;
  scope.fake->onDeviceCode = [&] { return code; };
  scope.fake->onCurrentSession = [&] { return session; };
  auto& c = scope.container;
  // The callback is empty because the test reads the values itself. The subscription is held to
  // the end, so the provider has a listener throughout.
  const auto sub = c.listen(deviceCodeProvider, [](const std::optional<QString>&) {});
  EXPECT_EQ(c.read(deviceCodeProvider), std::nullopt);
  code = QStringLiteral("T-07");
  session = SessionSnapshot({.userId = QStringLiteral("u-1"),
                             .displayName = QStringLiteral("Sara"),
                             .role = QStringLiteral("teller"),
                             .currency = QStringLiteral("SAR"),
                             .taxRate = 0.15,
                             .taxInclusive = true,
                             .online = true});
  // The new code and session are picked up when the shell state is read again. Changing the fake's
  // variables alone tells nobody.
  c.notifier(shellProvider).refresh();
  EXPECT_EQ(c.read(deviceCodeProvider), QStringLiteral("T-07"));
  code = QStringLiteral("T-08");
  // No session changes this time, so the step from T-07 to T-08 can only come from the language
  // change.
  c.notifier(localeGenerationProvider).bump();
  EXPECT_EQ(c.read(deviceCodeProvider), QStringLiteral("T-08"));
}

}  // namespace
}  // namespace kavro
