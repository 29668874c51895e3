// The role shell's chrome over a scripted core: the top bar's titles, pill and person, the banners and
// their rules, what each realtime alert sets off, the person sheet and sign-out, re-authentication,
// and OS notifications on a private bus.
#include <gtest/gtest.h>

#include <QLayout>
#include <QTest>

#include <chrono>

#include "app/boot_rig.h"
#include "app/person_sheet.h"
#include "app/realtime_armer.h"
#include "app/reauth_sheet.h"
#include "app/role_shell_rig.h"
#include "app_core/alert_signal.h"
#include "app_core/app_state_support.h"
#include "app_core/app_toast.h"
#include "app_core/chrome_state.h"
#include "app_core/core_access.h"
#include "app_core/language_support.h"
#include "app_core/reauth_request.h"
#include "app_core/ticks.h"
#include "core_bridge/generated/api/device.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/api/realtime.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/sheet.h"
#include "harness/screens.h"
#include "simcore/feeds.h"
#include "simcore/test_control.h"
#include "test_support/fake_dns_sd.h"
#include "test_support/fake_notification_bus.h"
#include "test_support/haptic_recorder.h"
#include "test_support/sync_status.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;
using test::ShellRig;

// What onOwnOpenTill returns while tillOpen is set. The teller's name is the one the rail shows
// for the signed-in person.
TillView openTill() {
  return TillView({.tillId = QStringLiteral("till-1"),
                   .tellerName = QStringLiteral("Sara Nadim"),
                   .openingFloatMinor = 10000,
                   .openedAt = QStringLiteral("2026-12-14T08:00:00Z"),
                   .status = QStringLiteral("open"),
                   .open = true});
}

// The rig with a core that answers what the chrome reads, all of it settable.
struct ChromeRig : ShellRig {
  // The handlers read these fields when they are called, not when they are installed. A test can
  // therefore change one after mounting, and the change shows at the chrome's next read.
  SyncStatusView status = test::syncStatusOf(0, 0, true);
  qint32 skew = 0;
  // The padding is deliberate: the top bar has to trim it.
  std::optional<QString> branch = QStringLiteral("  Olive Street  ");
  QString deviceCode = QStringLiteral("T-07");
  bool tillOpen = false;
  // Records the calls that end a session, in order. An empty list means that no sign-out got as
  // far as the core.
  QStringList calls;

  // Each handler captures this, so the rig has to stay where it was built. They are installed
  // before mount(), whose first reads already need them.
  ChromeRig() {
    fake->onSyncStatus = [this] { return status; };
    fake->onClockSkewMinutes = [this] { return skew; };
    fake->onDeviceCode = [this] { return deviceCode; };
    fake->onDeviceConfig = [this] {
      return DeviceConfigView({.branchId = QStringLiteral("b-1"), .branchName = branch});
    };
    fake->onOwnOpenTill = [this] { return tillOpen ? std::optional<TillView>(openTill()) : std::nullopt; };
    fake->onUnsubscribeRealtime = [this] { calls << QStringLiteral("unsubscribeRealtime"); };
    // Records the call and then throws, so a sign-out on this rig always meets a LAN that fails to
    // stop. The steps after it have to run regardless.
    fake->onLanStop = [this] {
      calls << QStringLiteral("lanStop");
      throw KavroError::internal(QStringLiteral("lan already stopped"));
    };
    fake->onLogout = [this](bool flag) { calls << (flag ? QStringLiteral("logout(true)") : QStringLiteral("logout(false)")); };
    // Writes the same field onTr reads, so texts looked up after a language change come back in
    // the new language.
    fake->onSetLocale = [this](const QString& code) { language = code; };
    // The core's stale-data banners have keys of their own.
    fake->onTr = [this](const QString& key) {
      return key == QLatin1String("test.stale_menu") ? QStringLiteral("Menu may be out of date")
                                                      : test::demoText(language, key);
    };
  }
  ShellChrome* chrome() const { return shell->chrome(); }
  // Mounts with OS notifications on `bus`; whether they became ready.
  bool mountOn(const test::FakeNotificationBus& bus) {
    // The bus name has to be set before mount(). The notifications object appears some time after
    // mounting, hence the wait, and a false result means it never came.
    notificationBus = bus.connectionName();
    mount();
    return test::FakeNotificationBus::waitFor([this] { return chrome()->notifications() != nullptr; });
  }
  KavroTopBar* topBar() const { return shell->scaffold()->topBar(); }
  // Reads the sync status again at once, so a test that changed it need not advance the clock by a
  // whole refresh period.
  void refreshOutbox() {
    container.notifier(outboxProvider).refresh();
    frames();
  }
  std::optional<ToastData> toast() { return container.read(appToastProvider); }
  void alert(const AlertCommand& command) {
    container.notifier(alertProvider).emit(command);
    frames();
  }
  // The bottom route is the shell itself, so one route means no sheet and two mean one.
  int sheets() const { return int(root->routes().size()) - 1; }
  // Plain widgets without meta-objects: found by name.
  PersonSheet* personSheet() const {
    // The cast is unchecked, so this object name must belong to a PersonSheet and nothing else.
    // With no such sheet open, the result is null.
    return static_cast<PersonSheet*>(window->findChild<QWidget*>(QStringLiteral("person.sheet")));
  }
  QWidget* reauthSheet() const { return window->findChild<QWidget*>(QStringLiteral("reauth.sheet")); }
  // The first frames start what is pending, the 600 ms let transitions run out, and the last
  // frames apply what ended, such as a sheet leaving the route stack.
  void settle() {
    frames();
    clock.advance(600ms);
    frames();
  }
};

TEST(ShellChrome, TheTopBarShowsTheBranchTheDeviceThePillAndThePerson) {
  ChromeRig rig;
  // The first three arguments are the queued count, the stuck count and whether the core is
  // online: here three queued, none stuck, online.
  rig.status = test::syncStatusOf(3, 0, true);
  rig.mount();
  EXPECT_EQ(rig.topBar()->data().title, QStringLiteral("Olive Street")) << "trimmed";
  EXPECT_EQ(rig.topBar()->data().subtitle, QStringLiteral("T-07"));
  ASSERT_TRUE(rig.topBar()->pill());
  EXPECT_EQ(rig.topBar()->pill()->state(), OutboxState::queued) << "refreshed after the first frame";
  EXPECT_EQ(rig.topBar()->pill()->label(), QStringLiteral("Queued"));
  EXPECT_EQ(rig.topBar()->pill()->count(), 3);
  ASSERT_TRUE(rig.shell->scaffold()->rail()->who());
  EXPECT_EQ(rig.shell->scaffold()->rail()->who()->person(),
            (KavroPerson{.name = QStringLiteral("Sara Nadim"), .initial = QStringLiteral("S"), .online = true}));

  // Read again every ten seconds; a failed read keeps what shows.
  rig.status = test::syncStatusOf(0, 2, false);
  rig.clock.advance(ShellChrome::refreshPeriod);
  EXPECT_EQ(rig.topBar()->pill()->state(), OutboxState::stuck);
  EXPECT_EQ(rig.topBar()->pill()->label(), QStringLiteral("Stuck"));
  EXPECT_FALSE(rig.shell->scaffold()->rail()->who()->person().online);
  // From here the status read throws, so the next refresh has nothing new to show.
  rig.fake->onSyncStatus = []() -> SyncStatusView { throw KavroError::internal(QStringLiteral("down")); };
  rig.clock.advance(ShellChrome::refreshPeriod);
  // Still the 2 from the last read that succeeded, neither cleared nor zero.
  EXPECT_EQ(rig.topBar()->pill()->count(), 2);

  // No branch name and no device code: the default title and no subtitle.
  rig.branch = QStringLiteral("   ");
  rig.deviceCode.clear();
  // The names are not part of the periodic status read. Bumping the locale generation makes the
  // chrome read them again.
  rig.container.notifier(localeGenerationProvider).bump();
  rig.frames();
  EXPECT_EQ(rig.topBar()->data().title, QStringLiteral("Branch"));
  EXPECT_EQ(rig.topBar()->data().subtitle, std::nullopt);

  // The pill opens the sync page.
  QTest::mouseClick(rig.topBar()->pill(), Qt::LeftButton, {}, rig.topBar()->pill()->rect().center());
  rig.settle();
  // The page lands on the settings tab's own stack, not on that of the tab the pill was clicked
  // from.
  EXPECT_EQ(rig.stack(ShellTab::settings)->top()->name(), QStringLiteral("sync"));
}

// The inputs come first, then which of the three banners should show. The name also ends the
// test's name and the screenshot's, so it keeps to letters, digits and underscores.
struct BannerCase {
  const char* name;
  bool authPaused;
  qint32 skew;
  // A translation key, not a text: the banner shows what onTr returns for it. With nullopt there
  // is no freshness banner.
  std::optional<QString> staleKey;
  bool auth;
  bool clock;
  bool fresh;
  bool phone = false;
};

class ShellChromeBanners : public testing::TestWithParam<BannerCase> {};

TEST_P(ShellChromeBanners, EachShowsOnlyWhileItsConditionHolds) {
  const BannerCase& c = GetParam();
  ChromeRig rig;
  // The fifth argument pauses authentication and the sixth carries the stale-data key. Both have
  // to be set before mount() for the first read to see them.
  rig.status = test::syncStatusOf(0, 0, true, 0, c.authPaused, c.staleKey);
  rig.skew = c.skew;
  rig.mount(c.phone ? QSizeF(390, 760) : QSizeF(1180, 800));
  auto* shell = rig.chrome();
  // The side inset follows the layout: 16 on the 390-wide phone, 24 on the 1180-wide window.
  const int inset = c.phone ? 16 : 24;
  EXPECT_EQ(rig.shell->bannerSlot()->layout()->contentsMargins(), QMargins(inset, 8, inset, 0));
  EXPECT_EQ(shell->authBanner()->isVisible(), c.auth);
  EXPECT_EQ(shell->clockBanner()->isVisible(), c.clock);
  EXPECT_EQ(shell->freshnessBanner()->isVisible(), c.fresh);
  // The slot hides along with its last banner, so its margins leave no gap under the top bar.
  EXPECT_EQ(rig.shell->bannerSlot()->isVisible(), c.auth || c.clock || c.fresh);
  if (c.auth) {
    EXPECT_EQ(shell->authBanner()->trailingText(), QStringLiteral("Confirm"));
  }
  if (c.fresh) {
    EXPECT_EQ(shell->freshnessBanner()->text(), QStringLiteral("Menu may be out of date"));
  }
  if (c.auth || c.clock || c.fresh) test::renderScreen(rig.window.get(), QStringLiteral("chrome_banner_") + c.name);
}

// The clock cases pin the limit from both sides: 4 minutes ahead or behind shows nothing, while 5
// either way shows the banner. The sign does not matter, only the distance.
INSTANTIATE_TEST_SUITE_P(
    ShellChrome, ShellChromeBanners,
    testing::Values(BannerCase{"none", false, 4, std::nullopt, false, false, false},
                    BannerCase{"clock_close_behind", false, -4, std::nullopt, false, false, false},
                    BannerCase{"clock_ahead", false, 5, std::nullopt, false, true, false},
                    BannerCase{"clock_behind", false, -5, std::nullopt, false, true, false},
                    BannerCase{"auth_paused", true, 0, std::nullopt, true, false, false},
                    BannerCase{"stale", false, 0, QStringLiteral("test.stale_menu"), false, false, true},
                    BannerCase{"all", true, 12, QStringLiteral("test.stale_menu"), true, true, true},
                    BannerCase{"all_phone", true, -30, QStringLiteral("test.stale_menu"), true, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// One alert and everything it should set off. A zero, a false or an empty list is checked as
// strictly as the rest, so an alert that does too much fails as well.
struct AlertCase {
  const char* name;
  AlertCommand command;
  int pulses;
  bool toast;
  int chimes;
  std::vector<std::string> haptics;
  int notifications;
};

class ShellChromeAlerts : public testing::TestWithParam<AlertCase> {};

TEST_P(ShellChromeAlerts, SetOffWhatTheirKindAsksFor) {
  const AlertCase& c = GetParam();
  test::FakeNotificationBus bus;
  // Posting needs a real bus daemon, so a machine without one skips the case instead of failing
  // it.
  if (!bus.started()) GTEST_SKIP() << "no dbus-daemon";
  ChromeRig rig;
  ASSERT_TRUE(rig.mountOn(bus));
  rig.shell->select(ShellTab::orders);  // the ring tab is away
  // Created after the mount and the tab switch, so it holds only the haptics that come after them.
  test::HapticRecorder haptics;
  rig.alert(c.command);
  // Notifications cross the bus and arrive late. The result is ignored because the exact count is
  // compared below; with none expected, the condition holds at once.
  test::FakeNotificationBus::waitFor([&] { return int(bus.shown().size()) >= c.notifications; });
  EXPECT_EQ(rig.shell->alertPulse(), c.pulses);
  EXPECT_EQ(rig.toast().has_value(), c.toast);
  EXPECT_EQ(rig.chimes, c.chimes);
  EXPECT_EQ(haptics.events, c.haptics);
  EXPECT_EQ(int(bus.shown().size()), c.notifications);
}

// Only notify reaches the tab pulse, the toast and the desktop. A ping is just the chime and a
// haptic just the impact, so neither leaves anything to read.
INSTANTIATE_TEST_SUITE_P(
    ShellChrome, ShellChromeAlerts,
    testing::Values(
        AlertCase{"notify", AlertCommand::notify(QStringLiteral("New order"), QStringLiteral("D-1"), QStringLiteral("o:1")),
                  1, true, 1, {"impact"}, 1},
        AlertCase{"ping", AlertCommand::ping(), 0, false, 1, {}, 0},
        AlertCase{"haptic", AlertCommand::haptic(), 0, false, 0, {"impact"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShellChrome, TwoAlertsLeaveTheSecondToastAndViewingItOpensTheQueue) {
  test::FakeNotificationBus bus;
  if (!bus.started()) GTEST_SKIP() << "no dbus-daemon";
  ChromeRig rig;
  ASSERT_TRUE(rig.mountOn(bus));
  rig.shell->select(ShellTab::orders);
  // An empty body, to be compared with the second alert's: the notification is still posted, with
  // its title alone.
  rig.alert(AlertCommand::notify(QStringLiteral("New order"), QString(), QStringLiteral("o:1")));
  rig.alert(AlertCommand::notify(QStringLiteral("Bill ready"), QStringLiteral("Table 4"), QStringLiteral("b:4")));
  EXPECT_EQ(rig.shell->alertPulse(), 2);
  EXPECT_EQ(rig.chimePlayers, 1) << "one player, made on the first chime";
  EXPECT_EQ(rig.chimes, 2);
  ASSERT_TRUE(rig.toast());
  // The body sits between U+2068 and U+2069, Unicode's isolate marks, so that text of another
  // direction cannot reorder the title around it.
  EXPECT_EQ(rig.toast()->message, QStringLiteral("Bill ready — \u2068Table 4\u2069"));
  EXPECT_EQ(rig.toast()->actionLabel, QStringLiteral("View"));
  EXPECT_TRUE(rig.toast()->sticky);
  ASSERT_TRUE(test::FakeNotificationBus::waitFor([&] { return bus.shown().size() == 2; }));
  EXPECT_EQ(bus.shown()[0].body, QString()) << "an empty body posts no body";
  EXPECT_EQ(bus.shown()[0].appName, QStringLiteral("New orders"));

  // Moves the delivery tick to 1 before the queue is opened, so the seen tick checked below shows
  // that opening it caught up.
  rig.container.notifier(deliveryTickProvider).bump();
  // Runs the toast's action directly, as its View button would, and takes the toast away.
  rig.container.notifier(appToastProvider).runAction();
  rig.frames();
  EXPECT_FALSE(rig.toast());
  EXPECT_EQ(rig.shell->currentTab(), ShellTab::queue);
  EXPECT_EQ(rig.container.read(chromeProvider).seenDeliveryTick, 1);

  // A tap on an OS notification opens the incoming view too.
  rig.shell->select(ShellTab::sell);
  // The tap travels back over the bus under the id the notification was posted with, so the tab
  // changes only after a wait.
  bus.tap(bus.shown()[0].id);
  ASSERT_TRUE(test::FakeNotificationBus::waitFor([&] { return rig.shell->currentTab() == ShellTab::queue; }));

  // The channel follows the interface language.
  test::setLanguage(rig.container, QStringLiteral("ar"));
  rig.frames();
  rig.alert(AlertCommand::notify(QStringLiteral("طلب جديد"), QString(), QStringLiteral("o:2")));
  ASSERT_TRUE(test::FakeNotificationBus::waitFor([&] { return bus.shown().size() == 3; }));
  EXPECT_EQ(bus.shown()[2].appName, QStringLiteral("طلبات جديدة"));
}

TEST(ShellChrome, AWaitersViewGoesToBillsAndTheirPersonToTheMeTab) {
  ChromeRig rig;
  // The role is read when the shell mounts, so it has to be set before that.
  rig.teller = false;
  rig.mount();
  rig.alert(AlertCommand::notify(QStringLiteral("Bill ready"), QString(), QStringLiteral("b:1")));
  // Moves off the bills tab, so that the action has to bring it back.
  rig.shell->select(ShellTab::me);
  rig.container.notifier(appToastProvider).runAction();
  EXPECT_EQ(rig.shell->currentTab(), ShellTab::bills);
  auto* who = rig.shell->scaffold()->rail()->who();
  // The same tap that opens the person sheet for a teller only selects a tab here.
  QTest::mouseClick(who, Qt::LeftButton, {}, who->rect().center());
  rig.settle();
  EXPECT_EQ(rig.shell->currentTab(), ShellTab::me);
  EXPECT_EQ(rig.sheets(), 0) << "no sheet for a waiter";
}

TEST(ShellChrome, ThePersonSheetOpensSettingsAndKeepsSignOutShutWhileTheTillIsOpen) {
  ChromeRig rig;
  rig.tillOpen = true;
  // At phone size the person sits in the top bar; the wide layout has them in the rail.
  rig.mount(QSizeF(390, 760));
  auto* who = rig.topBar()->who();
  ASSERT_TRUE(who);
  QTest::mouseClick(who, Qt::LeftButton, {}, who->rect().center());
  rig.settle();
  ASSERT_EQ(rig.sheets(), 1);
  auto* sheet = rig.personSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->role()->label().text(), QStringLiteral("Teller"));
  // The button stays on the sheet but is disabled, and the hint tells the teller why.
  EXPECT_FALSE(sheet->signOutButton()->isButtonEnabled());
  EXPECT_TRUE(sheet->signOutButton()->holdHint());
  test::renderScreen(rig.window.get(), QStringLiteral("chrome_person_sheet_till_open"));

  // The row has to do both: close the sheet and select the settings tab.
  QTest::mouseClick(sheet->settingsRow(), Qt::LeftButton, {}, sheet->settingsRow()->rect().center());
  rig.settle();
  EXPECT_EQ(rig.sheets(), 0);
  EXPECT_EQ(rig.shell->currentTab(), ShellTab::settings);

  // A sign-out reached another way is refused with the toast.
  launch(rig.chrome()->signOut());
  rig.frames();
  ASSERT_TRUE(rig.toast());
  EXPECT_EQ(rig.toast()->message, QStringLiteral("Close your till before signing out."));
  EXPECT_EQ(rig.toast()->tone, ChipTone::danger);
  // The refusal comes before the first step, so realtime, the LAN and the session are all still
  // up.
  EXPECT_TRUE(rig.calls.isEmpty());
}

TEST(ShellChrome, SigningOutConfirmsThenEndsRealtimeTheLanAndTheSession) {
  ChromeRig rig;
  // Set before mounting, so the sheet is drawn in Arabic, from right to left, for the screenshot.
  rig.language = QStringLiteral("ar");
  rig.mount();
  auto* who = rig.shell->scaffold()->rail()->who();
  QTest::mouseClick(who, Qt::LeftButton, {}, who->rect().center());
  rig.settle();
  auto* sheet = rig.personSheet();
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->signOutButton()->isButtonEnabled());
  test::renderScreen(rig.window.get(), QStringLiteral("chrome_person_sheet_ar"));
  QTest::mouseClick(sheet->signOutButton(), Qt::LeftButton, {}, sheet->signOutButton()->rect().center());
  rig.settle();
  // The count is still one because the confirmation takes the person sheet's place instead of
  // lying on top of it.
  ASSERT_EQ(rig.sheets(), 1) << "the confirmation";
  EXPECT_TRUE(rig.calls.isEmpty());

  // Counting starts only now, so the reads made while mounting are left out.
  int routeReads = 0;
  rig.fake->onAppRoute = [&] {
    ++routeReads;
    return AppRoute::login;
  };
  auto* confirm = rig.window->findChild<KavroButton*>(QStringLiteral("modal-primary"));
  ASSERT_TRUE(confirm);
  QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
  rig.settle();
  // The order matters: the links that depend on the session are ended before the session itself.
  EXPECT_EQ(rig.calls, (QStringList{QStringLiteral("unsubscribeRealtime"), QStringLiteral("lanStop"),
                                    QStringLiteral("logout(false)")}))
      << "the LAN's failure does not stop the sign-out";
  EXPECT_GE(routeReads, 1) << "the shell state was read again";
}

TEST(ShellChrome, ReauthenticationIsOneSheetAtATimeAndNeverOffline) {
  ChromeRig rig;
  // Authentication is paused while the core is offline, where a PIN could not resume the sync.
  rig.status = test::syncStatusOf(0, 0, false, 0, true);
  rig.mount();
  rig.container.notifier(reauthRequestProvider).bump();
  rig.settle();
  EXPECT_EQ(rig.sheets(), 0) << "offline: the banner stays";

  rig.status = test::syncStatusOf(0, 0, true, 0, true);
  // Without this the chrome would still hold the offline status and turn the tap on the banner
  // away.
  rig.refreshOutbox();
  QTest::mouseClick(rig.chrome()->authBanner(), Qt::LeftButton, {}, rig.chrome()->authBanner()->rect().center());
  rig.settle();
  EXPECT_EQ(rig.sheets(), 1);
  EXPECT_TRUE(rig.chrome()->reauthBusy());
  // Asks again while the first sheet is up. reauthBusy() is already true, so the request is
  // neither stacked nor kept for later.
  rig.container.notifier(reauthRequestProvider).bump();
  rig.settle();
  EXPECT_EQ(rig.sheets(), 1) << "a second request is dropped";

  // Resumed: the summary is read again and the toast says so.
  rig.status = test::syncStatusOf(0, 0, true);
  // Closes the sheet with an outcome, as a finished PIN entry would, so no PIN is typed here.
  KavroSheet::close(rig.reauthSheet(), ReauthOutcome::resumed);
  rig.settle();
  EXPECT_FALSE(rig.chrome()->reauthBusy());
  EXPECT_FALSE(rig.chrome()->authBanner()->isVisible());
  ASSERT_TRUE(rig.toast());
  EXPECT_EQ(rig.toast()->message, QStringLiteral("Sync resumed"));

  // Switching teller with an open till closes the till first.
  rig.tillOpen = true;
  // Setting tillOpen alone changes only the core's answer. The shell has to read its state again
  // to know of the till.
  rig.refreshShellState();
  rig.container.notifier(reauthRequestProvider).bump();
  rig.settle();
  KavroSheet::close(rig.reauthSheet(), ReauthOutcome::switchTeller);
  rig.settle();
  EXPECT_EQ(rig.shell->currentTab(), ShellTab::till);
  EXPECT_EQ(rig.stack(ShellTab::till)->top()->name(), QStringLiteral("closeTill"));
  // Switching stops at the close-till page: the teller stays signed in until the till is dealt
  // with.
  EXPECT_TRUE(rig.calls.isEmpty());
}

TEST(ShellChrome, ATillAlreadyOpenSaysSo) {
  ChromeRig rig;
  rig.mount();
  rig.container.notifier(tillAlreadyOpenProvider).bump();
  // No frames run in between: the toast is set while the bump is being handled.
  ASSERT_TRUE(rig.toast());
  EXPECT_EQ(rig.toast()->message, QStringLiteral("This till is already open."));
  EXPECT_EQ(rig.toast()->icon, QStringLiteral("lock.open"));
}

// The whole path over simcore: the core pushes a notify alert on its realtime feed, the armer signals
// it, and the signed-in shell rings, toasts, chimes and posts it on the desktop's bus.
TEST(ShellChromeOverSimcore, AnAlertFromTheCoreReachesTheTellersScreenAndTheDesktop) {
  // Declared before the core and the rig, so the bus outlives everything that talks to it.
  test::FakeNotificationBus bus;
  if (!bus.started()) GTEST_SKIP() << "no dbus-daemon";
  test::SimcoreCore sim;
  // The sign-in has to finish before the rig mounts, so that the shell starts with a teller.
  // deliver() hands over the result that takeResult() then unwraps.
  auto signIn = sim.bridge().signIn(LoginRequest(
      {.mode = LoginMode::pin, .pin = QStringLiteral("1111"), .branchId = QStringLiteral("br-olaya")}));
  test::deliver();
  test::takeResult(signIn);
  // This rig runs on the simulated core, so none of ChromeRig's scripted answers apply.
  ShellRig rig(&sim.core());
  rig.notificationBus = bus.connectionName();
  ProviderContainer& c = rig.container;
  // Only the alert effect is wired up; the other two do nothing. It emits into alertProvider,
  // where the tests above put their alerts by hand, so everything after that point is the same
  // path.
  RealtimeArmer armer(RealtimeLinks::of(sim.core()),
                      RealtimeEffects{[](bool) {}, [&c](const AlertCommand& a) { c.notifier(alertProvider).emit(a); },
                                      [](const QStringList&) {}},
                      std::make_unique<test::QuietLifecycle>(), std::make_shared<test::FakeDnsSd>());
  armer();
  rig.mount();
  // Waits for both ends: the desktop notifications and the realtime feed. An alert pushed before
  // either was ready could be missed. Each poll delivers, since the core's work moves on only
  // then.
  ASSERT_TRUE(test::FakeNotificationBus::waitFor([&] {
    test::deliver();
    return rig.shell->chrome()->notifications() != nullptr && armer.realtimeOn();
  }));
  EXPECT_EQ(rig.shell->scaffold()->topBar()->data().title, QStringLiteral("Olaya Street"));

  simcore::TestControl::pushAlert({simcore::Alert::Kind::Notify, QStringLiteral("New online order"),
                                   QStringLiteral("D-1042 · 2 items"), QStringLiteral("delivery:D-1042")});
  ASSERT_TRUE(test::FakeNotificationBus::waitFor([&] {
    test::deliver();
    // The alert needs core deliveries to arrive and frames to be acted on, so each poll gives it
    // one round of both.
    rig.frames(1);
    return !bus.shown().isEmpty();
  }));
  EXPECT_EQ(bus.shown()[0].title, QStringLiteral("New online order"));
  EXPECT_EQ(rig.chimes, 1);
  ASSERT_TRUE(c.read(appToastProvider));
  EXPECT_EQ(c.read(appToastProvider)->message, QStringLiteral("New online order — \u2068D-1042 · 2 items\u2069"));
  EXPECT_EQ(rig.shell->alertPulse(), 1);
  // Ends the armer while the core it listens to and the container its effect refers to are still
  // alive.
  armer.dispose();
}

}  // namespace
}  // namespace kavro
