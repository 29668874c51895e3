// Device setup and the kitchen account screen against simcore: activation by code (refused and
// accepted), the manager's sign-in with the branch pick, cancelling a reconfiguration, the cancel held
// back while a bind runs, and each step rendered in both themes, both languages, phone and tablet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <SQLiteCpp/Database.h>

#include "app/device_setup.h"
#include "app/kavro_shell.h"
#include "app/login_screen.h"
#include "app/reconfigure_panel.h"
#include "app/sign_in_scene.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/field.h"
#include "design_system/list_row.h"
#include "design_system/status.h"
#include "harness/screens.h"
#include "simcore/site.h"
#include "simcore/test_control.h"

namespace kavro {
namespace {

using test::kPhone;
using test::kTablet;
using test::Look;

// These numbers tell TestControl::delayReplies which bridge call to hold back, so that a test can
// look at the busy state in between.
constexpr qint32 kActivateDevice = 1;
constexpr qint32 kSetDeviceBranch = 256;
const QString kManager = QStringLiteral("manager@demo.kavro");
const QString kManagerPassword = QStringLiteral("demo-manager-pass");

// The finders look the widget up by object name on every call and give null when it is absent.
// Fetch again after a step that may replace the form: a pointer kept from before may be dangling.
class SetupScene : public test::SignInScene {
 public:
  explicit SetupScene(const Look& look = {"light_ltr", false, false}, QSize size = kTablet.size)
      : SignInScene(look, size) {}

  // A device that was never activated: no branch at all.
  void unbind() {
    // Writes straight into the simulated core's database, past the bridge, so it has to run before
    // showLogin builds the screen from the device's state.
    simcore::Site::open(sim.dbPath())->store().db().exec("UPDATE device SET branch_id = NULL, branch_name = NULL");
  }
  // A bound device whose setup is being redone, as after a confirmed reconfiguration.
  void startReconfigure() {
    // The task starts at the call and must stay alive in this local until settling has let it
    // finish; only then is its result taken.
    QCoro::Task<> task = sim.bridge().startReconfigure();
    settle(Millis{10});
    test::takeResult(task);
  }

  DeviceSetupForm* setup() { return page.findChild<DeviceSetupForm*>(QStringLiteral("setup.form")); }
  KavroButton* button(const char* name) { return page.findChild<KavroButton*>(QString::fromLatin1(name)); }
  NoticeBanner* banner() { return page.findChild<NoticeBanner*>(QStringLiteral("setup.banner")); }
  // Dereferences the title without a check, so it may be called only while the setup form is on
  // the page.
  QString title() { return page.findChild<KavroClippedText*>(QStringLiteral("setup.title"))->label().text(); }
  KavroListRow* branchRow(const QString& id) {
    return page.findChild<KavroListRow*>(QStringLiteral("setup.branch.") + id);
  }
  // Adds to what the field already holds. Clear the field first when it may contain text from an
  // earlier attempt.
  void type(KavroField* field, const QString& text) { QTest::keyClicks(field->input(), text); }
  void submit(KavroField* field) {
    QTest::keyClick(field->input(), Qt::Key_Return);
    settle();
  }
  // Unlike a bare tap, this also settles, so the action has normally run to its end on return,
  // unless its reply is being delayed.
  void press(const char* name) {
    test::tap(button(name), clock);
    settle();
  }
  // Asks the core and not the screen, so the tests see what was really bound.
  std::optional<QString> branchId() { return sim.bridge().deviceConfig().branchId(); }
  bool signedIn() { return sim.bridge().currentSession().has_value(); }

  // Works from either way of the form and can be repeated. The e-mail is cleared because a refusal
  // leaves it in place, while the password field is emptied by the form itself. The blanks around
  // the address check that they do not get in the way of signing in.
  void signInManager(const QString& password = kManagerPassword) {
    if (setup()->codeWay()) press("setup.switch");
    setup()->emailField()->input()->clear();
    type(setup()->emailField(), QStringLiteral("  ") + kManager + QStringLiteral(" "));
    type(setup()->passwordField(), password);
    submit(setup()->passwordField());
  }
};

TEST(DeviceSetup, AFreshDeviceActivatesWithItsCodeAfterARefusedOne) {
  SetupScene scene;
  scene.unbind();
  scene.showLogin();
  ASSERT_NE(scene.setup(), nullptr);
  EXPECT_EQ(scene.route(), AppRoute::deviceSetup);
  EXPECT_TRUE(scene.setup()->codeWay());
  EXPECT_EQ(scene.title(), QStringLiteral("Activate this device"));
  EXPECT_FALSE(scene.button("setup.cancel")->isVisible()) << "nothing to go back to";
  // A widget reports focus only in the active window, so without this the focus checks below would
  // fail whatever the form does.
  QApplication::setActiveWindow(&scene.page);
  scene.settle();
  EXPECT_TRUE(scene.setup()->codeField()->input()->hasFocus());

  scene.type(scene.setup()->codeField(), QStringLiteral("DEMO-0000"));
  // Without the delay, submit would settle right through the refusal and the busy state could not
  // be observed.
  simcore::TestControl::delayReplies(kActivateDevice);
  scene.submit(scene.setup()->codeField());
  ASSERT_TRUE(scene.auth().busy);
  EXPECT_FALSE(scene.setup()->codeField()->isFieldEnabled());
  EXPECT_TRUE(scene.button("setup.main")->isBusy());
  EXPECT_FALSE(scene.button("setup.switch")->isButtonEnabled());
  simcore::TestControl::releaseDelayed();
  scene.settle();
  EXPECT_TRUE(scene.banner()->isVisible());
  EXPECT_EQ(scene.banner()->text(), QStringLiteral("That activation code is not valid."));
  EXPECT_EQ(scene.setup()->codeField()->text(), QStringLiteral("DEMO-0000")) << "the field keeps the code";
  EXPECT_TRUE(scene.setup()->codeField()->input()->hasFocus()) << "the keyboard is back in the field";
  EXPECT_EQ(scene.auth().failCount, 1);

  // The refused code is still in the field; typing on would give DEMO-0000DEMO-1234.
  scene.setup()->codeField()->input()->clear();
  scene.type(scene.setup()->codeField(), QStringLiteral("DEMO-1234"));
  scene.press("setup.main");
  simcore::TestControl::releaseDelayed();  // activations are still held
  scene.settle();
  EXPECT_EQ(scene.route(), AppRoute::login);
  EXPECT_EQ(scene.branchId(), QStringLiteral("br-olaya"));
  ASSERT_NE(scene.form(), nullptr) << "the PIN form replaces the setup form";
  // The setup form has left the page, so pointers to its fields are no longer valid from here on.
  EXPECT_EQ(scene.setup(), nullptr);
  EXPECT_EQ(scene.page.findChild<StatusChip*>(QStringLiteral("login.branch"))->labelPiece().text(),
            QStringLiteral("Olaya Street"));
}

TEST(DeviceSetup, SwitchingWaysKeepsWhatWasTypedInEachField) {
  SetupScene scene;
  scene.unbind();
  scene.showLogin();
  // One pointer is enough here, since switching ways shows and hides fields of the same form and
  // does not rebuild it.
  DeviceSetupForm* form = scene.setup();
  scene.type(form->codeField(), QStringLiteral("DEMO-12"));
  scene.press("setup.switch");
  EXPECT_FALSE(form->codeWay());
  EXPECT_FALSE(form->codeField()->isVisible());
  EXPECT_TRUE(form->emailField()->isVisible());
  EXPECT_EQ(scene.title(), QStringLiteral("Set up this device"));
  EXPECT_EQ(scene.button("setup.main")->label(), QStringLiteral("Continue"));
  scene.type(form->emailField(), QStringLiteral("someone@"));
  scene.press("setup.switch");
  // The hidden field kept its text, so neither way has to restore anything from the state.
  EXPECT_EQ(form->codeField()->text(), QStringLiteral("DEMO-12"));
  scene.press("setup.switch");
  EXPECT_EQ(form->emailField()->text(), QStringLiteral("someone@"));
}

// A refused code says nothing about the manager's way: switching leaves no stale notice. The refused
// manager reads the refusal in the form's language.
TEST(DeviceSetup, EachWayShowsOnlyItsOwnRefusalInTheFormsLanguage) {
  for (const bool arabic : {false, true}) {
    SetupScene scene(Look{arabic ? "light_rtl" : "light_ltr", false, arabic});
    scene.unbind();
    scene.showLogin();
    scene.type(scene.setup()->codeField(), QStringLiteral("DEMO-0000"));
    scene.submit(scene.setup()->codeField());
    ASSERT_TRUE(scene.banner()->isVisible());
    // After this the form is on the manager's way, so signInManager does not switch again and the
    // next banner can only come from the password.
    scene.press("setup.switch");
    EXPECT_FALSE(scene.banner()->isVisible()) << "the code's refusal went with the code";

    scene.signInManager(QStringLiteral("not-the-password"));
    ASSERT_TRUE(scene.banner()->isVisible());
    EXPECT_EQ(scene.banner()->text(), arabic ? QStringLiteral("البريد الإلكتروني أو كلمة المرور غير صحيحة.")
                                             : QStringLiteral("Wrong e-mail or password."));
  }
}

TEST(DeviceSetup, AManagerPicksABranchAndIsSignedOutAfterwards) {
  SetupScene scene;
  scene.unbind();
  scene.showLogin();

  scene.signInManager(QStringLiteral("not-the-password"));
  EXPECT_TRUE(scene.banner()->isVisible());
  EXPECT_EQ(scene.auth().phase, SetupPhase::credentials);
  EXPECT_FALSE(scene.signedIn()) << "a refused manager is not left signed in";
  EXPECT_EQ(scene.setup()->passwordField()->text(), QString()) << "the password leaves the form";
  // Trimmed because the field still shows the address with the blanks the helper typed around it.
  EXPECT_EQ(scene.setup()->emailField()->text().trimmed(), kManager);

  // The second attempt runs on the same form: the helper replaces the old e-mail, and the password
  // field is already empty.
  scene.signInManager();
  EXPECT_EQ(scene.setup()->passwordField()->text(), QString());
  ASSERT_EQ(scene.auth().phase, SetupPhase::pickBranch);
  EXPECT_EQ(scene.title(), QStringLiteral("Choose a branch"));
  EXPECT_FALSE(scene.button("setup.main")->isVisible());
  EXPECT_FALSE(scene.button("setup.switch")->isVisible());
  EXPECT_TRUE(scene.button("setup.cancel")->isVisible()) << "the pick step can always be left";
  ASSERT_NE(scene.branchRow(QStringLiteral("br-olaya")), nullptr);
  KavroListRow* corniche = scene.branchRow(QStringLiteral("br-corniche"));
  ASSERT_NE(corniche, nullptr);
  EXPECT_TRUE(corniche->showsChevron());

  // Picking a row binds the device at once, with no confirming button. The row goes away with the
  // setup form, so the pointer must not be used after settling.
  test::tap(corniche, scene.clock);
  scene.settle();
  EXPECT_EQ(scene.branchId(), QStringLiteral("br-corniche"));
  // The manager's session serves only the setup. It must end with the bind, or the next person at
  // the device would find it open.
  EXPECT_FALSE(scene.signedIn());
  EXPECT_EQ(scene.auth().phase, SetupPhase::credentials);
  ASSERT_NE(scene.form(), nullptr);
  EXPECT_EQ(scene.page.findChild<StatusChip*>(QStringLiteral("login.branch"))->labelPiece().text(),
            QStringLiteral("Corniche"));
}

TEST(DeviceSetup, CancelIsHeldBackWhileABindRuns) {
  SetupScene scene;
  // Reconfiguring leaves the old branch bound, which is why cancel is offered here but not on a
  // device that was never activated.
  scene.startReconfigure();
  scene.showLogin();
  ASSERT_NE(scene.setup(), nullptr) << "setup pending: the setup form, not the PIN form";
  EXPECT_TRUE(scene.button("setup.cancel")->isVisible()) << "still bound: setup can be cancelled";
  scene.signInManager();
  ASSERT_EQ(scene.auth().phase, SetupPhase::pickBranch);

  // Set only after the sign-in, so that the bind is the step left hanging.
  simcore::TestControl::delayReplies(kSetDeviceBranch);
  test::tap(scene.branchRow(QStringLiteral("br-corniche")), scene.clock);
  scene.settle();
  ASSERT_TRUE(scene.auth().busy);
  EXPECT_FALSE(scene.button("setup.cancel")->isButtonEnabled());
  // Even a cancel that reaches the state now is not sent beside the bind.
  QCoro::Task<> late = scene.container.notifier(authProvider).cancelReconfigure();
  // Releasing the bind lets both tasks finish. The late cancel has to be kept in its variable
  // until then. Had it been sent, the device could have ended on its former branch, br-olaya, and
  // not on the picked one.
  simcore::TestControl::releaseDelayed();
  scene.settle();
  test::takeResult(late);
  EXPECT_EQ(scene.branchId(), QStringLiteral("br-corniche"));
  EXPECT_EQ(scene.route(), AppRoute::login);
  EXPECT_NE(scene.form(), nullptr);
}

TEST(DeviceSetup, CancelFromThePickStepRestoresTheFormerBranch) {
  SetupScene scene;
  scene.startReconfigure();
  scene.showLogin();
  scene.signInManager();
  ASSERT_EQ(scene.auth().phase, SetupPhase::pickBranch);
  scene.press("setup.cancel");
  EXPECT_EQ(scene.branchId(), QStringLiteral("br-olaya"));
  // Checked beside the branch because the pending flag alone would bring the setup form back
  // instead of the PIN form.
  EXPECT_FALSE(scene.sim.bridge().deviceConfig().reconfiguring());
  // The pick step is reached with the manager signed in, so cancelling has to end that session as
  // well.
  EXPECT_FALSE(scene.signedIn());
  EXPECT_EQ(scene.route(), AppRoute::login);
  EXPECT_NE(scene.form(), nullptr);
}

TEST(DeviceSetup, TheTellerFormOpensTheReconfigureSheet) {
  SetupScene scene;
  // As in the shell: the screen is a page of the root navigator, which the sheet covers.
  scene.root->pushRoute(std::make_unique<PageRoute>([] { return new LoginScreen; }, Route::Settings{"signIn"}));
  scene.page.show();
  scene.settle();
  test::tap(scene.page.findChild<KavroButton*>(QStringLiteral("login.reconfigure")), scene.clock);
  scene.settle();
  EXPECT_NE(scene.page.findChild<QWidget*>(QStringLiteral("reconfigure.panel")), nullptr);
}

// ---- kitchen account --------------------------------------------------------------------------------

class KitchenScene : public SetupScene {
 public:
  using SetupScene::SetupScene;
  // The host picks the screen from the route, so these tests follow the same switch as the app
  // instead of building the kitchen screen themselves. The page is the host's Qt parent and
  // deletes it.
  RouteHost* showHost() {
    auto* host = new RouteHost(&page);
    host->setGeometry(page.rect());
    page.show();
    settle();
    return host;
  }
  // Feeds the PIN to the auth state digit by digit and signs in there, without going through the
  // PIN form's keys.
  void signIn(const QString& pin) {
    for (const QChar c : pin) container.notifier(authProvider).pushDigit(QString(c));
    QCoro::Task<> task = container.notifier(authProvider).signInTeller();
    settle();
    test::takeResult(task);
  }
  StatusChip* chip() { return page.findChild<StatusChip*>(QStringLiteral("kitchen.branch")); }
};

TEST(KitchenAccount, AKitchenAccountIsToldToUseTheKitchenAppAndCanSignOut) {
  KitchenScene scene;
  RouteHost* host = scene.showHost();
  scene.signIn(QStringLiteral("5555"));
  EXPECT_EQ(scene.route(), AppRoute::deviceSetup);
  scene.settle();
  // The route is the same deviceSetup that an unbound device gets; the host has to tell the two
  // apart and show the kitchen screen for this account.
  ASSERT_EQ(host->screenKind(), QStringLiteral("kitchenAccount"));
  ASSERT_NE(scene.chip(), nullptr);
  EXPECT_TRUE(scene.chip()->isVisible());
  EXPECT_EQ(scene.chip()->labelPiece().text(), QStringLiteral("Olaya Street"));
  EXPECT_EQ(scene.chip()->tone(), ChipTone::info);

  scene.press("kitchen.sign_out");
  EXPECT_FALSE(scene.signedIn());
  EXPECT_EQ(scene.route(), AppRoute::login);
  EXPECT_EQ(host->screenKind(), QStringLiteral("login"));
}

// A name made of one blank counts as no name. The chip is still created, merely hidden, which is
// why it is looked up first and then checked for visibility.
TEST(KitchenAccount, NoBranchNameNoChip) {
  KitchenScene scene;
  // Rebinding to the same branch changes only its name, and it has to be done before the sign-in
  // so that the screen is built with it.
  QCoro::Task<> unnamed = scene.sim.bridge().setDeviceBranch(QStringLiteral("br-olaya"), QStringLiteral(" "));
  scene.settle(Millis{10});
  test::takeResult(unnamed);
  scene.showHost();
  scene.signIn(QStringLiteral("5555"));
  ASSERT_NE(scene.chip(), nullptr);
  EXPECT_FALSE(scene.chip()->isVisible());
}

// ---- screens -----------------------------------------------------------------------------------------

QString screenName(const char* what, const char* device, const Look& look) {
  // The three arguments are filled in by one call, so a percent sign in one of them would not be
  // replaced again. The pick step in light_ltr becomes setup_pick_, the device's name, then
  // _light_ltr.
  return QStringLiteral("setup_%1_%2_%3")
      .arg(QLatin1StringView(what), QLatin1StringView(device), QLatin1StringView(look.name));
}

TEST(DeviceSetupScreens, EachStepAndTheKitchenAccount) {
  for (const test::Device& phoneOrTablet : {kPhone, kTablet}) {
    const char* device = phoneOrTablet.name;
    const QSize size = phoneOrTablet.size;
    for (const Look& look : test::kLooks) {
      {
        // The braces end each setup scene, with its simulated core, before the next one begins, so
        // no step inherits the state of another.
        SetupScene scene(look, size);
        scene.unbind();
        scene.showLogin();
        scene.type(scene.setup()->codeField(), QStringLiteral("DEMO-0000"));
        scene.submit(scene.setup()->codeField());
        // Checks only that an image was produced, not what it shows.
        EXPECT_FALSE(test::renderScreen(&scene.page, screenName("code_refused", device, look)).isNull());
      }
      {
        SetupScene scene(look, size);
        scene.startReconfigure();
        scene.showLogin();
        scene.press("setup.switch");
        scene.type(scene.setup()->emailField(), kManager);
        scene.type(scene.setup()->passwordField(), QStringLiteral("secret"));
        EXPECT_FALSE(test::renderScreen(&scene.page, screenName("manager", device, look)).isNull());
        // The text typed for the picture has to go first: signInManager does not clear this field,
        // and "secret" in front of the real password would be refused.
        scene.setup()->passwordField()->input()->clear();
        scene.signInManager();
        EXPECT_FALSE(test::renderScreen(&scene.page, screenName("pick", device, look)).isNull());
      }
      KitchenScene scene(look, size);
      scene.showHost();
      scene.signIn(QStringLiteral("5555"));
      EXPECT_FALSE(test::renderScreen(&scene.page, screenName("kitchen", device, look)).isNull());
    }
  }
}

}  // namespace
}  // namespace kavro
