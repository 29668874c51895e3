// End to end: the application boots over simcore in a temporary data folder, a demo PIN is tapped on
// the PIN pad, and the signed-in person's shell shows on its start tab; a wrong PIN stays on sign-in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "app/boot_rig.h"
#include "app/device_setup.h"
#include "app/kavro_app.h"
#include "app/kavro_shell.h"
#include "app/pin_pad.h"
#include "app/role_shell.h"
#include "app/shell_support.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/design_support.h"
#include "design_system/field.h"
#include "harness/screens.h"
#include "simcore/sim_clock.h"

namespace kavro {
namespace {

class SignInToShell : public ::testing::Test, public test::BootRig {
 protected:
  SignInToShell() { simcore::SimClock::useManual(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC)); }
  ~SignInToShell() override {
    app.reset();
    container.reset();
    test::resetApplicationTheme();
  }

  // The application as main builds it, with quiet network and lifecycle services.
  void start() {
    container = makeContainer();
    app = std::make_unique<KavroApp>(*container, test::quietServices());
    app->resize(1180, 800);
    app->show();
    settle(60);
  }
  void settle(int rounds = 30) {
    for (int i = 0; i < rounds; ++i) deliver(Clock::kFrameInterval);
  }
  RouteHost* routeHost() const {
    return dynamic_cast<RouteHost*>(app->findChild<QWidget*>(QStringLiteral("routeHost")));
  }
  void tapPin(const QString& digits) {
    for (const QChar digit : digits) {
      auto* key = app->findChild<PinKey*>(QStringLiteral("pin.key.") + digit);
      ASSERT_NE(key, nullptr) << "no key " << digit.toLatin1();
      test::tap(key, clock);
      settle(2);
    }
    auto* signIn = app->findChild<KavroButton*>(QStringLiteral("login.sign_in"));
    ASSERT_NE(signIn, nullptr);
    test::tap(signIn, clock);
    settle(60);
  }

  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<KavroApp> app;
};

struct PinCase {
  const char* name;
  const char* pin;
  ShellTab start;
  QList<ShellTab> buttons;
};

class SignInWithDemoPin : public SignInToShell, public ::testing::WithParamInterface<PinCase> {};

TEST_P(SignInWithDemoPin, ShowsTheShellOnItsStartTab) {
  const PinCase& c = GetParam();
  start();
  ASSERT_EQ(app->phase(), KavroApp::Phase::ready);
  ASSERT_NE(routeHost(), nullptr);
  EXPECT_EQ(routeHost()->screenKind(), QStringLiteral("login"));

  tapPin(QString::fromLatin1(c.pin));
  ASSERT_EQ(routeHost()->screenKind(), QStringLiteral("roleShell"));
  auto* shell = dynamic_cast<RoleShell*>(routeHost()->screen());
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(shell->currentTab(), c.start);
  EXPECT_EQ(shell->tabButtons(), c.buttons);
  test::renderScreen(app.get(), QStringLiteral("sign_in_to_shell_") + QString::fromLatin1(c.name));
}

// The demo branch has a floor plan, which the order hub loads after the shell's first frame: a waiter
// starts on the floor; a teller without an open till is on the open-till route.
INSTANTIATE_TEST_SUITE_P(
    Pins, SignInWithDemoPin,
    ::testing::Values(PinCase{"teller",
                              "1111",
                              ShellTab::till,
                              {ShellTab::sell, ShellTab::floor, ShellTab::queue, ShellTab::orders, ShellTab::till}},
                      PinCase{"waiter", "2222", ShellTab::floor, {ShellTab::floor, ShellTab::bills, ShellTab::me}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignInToShell, AWrongPinStaysOnSignInWithItsError) {
  start();
  tapPin(QStringLiteral("4321"));
  EXPECT_EQ(routeHost()->screenKind(), QStringLiteral("login"));
  auto* banner = app->findChild<NoticeBanner*>(QStringLiteral("login.banner"));
  ASSERT_NE(banner, nullptr);
  EXPECT_TRUE(banner->isVisible());
  EXPECT_EQ(banner->text(), QStringLiteral("Wrong PIN."));
}

// A new data folder is a device never set up: it opens at device setup, and a demo code from the README
// leads to the PIN form of its branch, where a demo PIN reaches the shell.
TEST_F(SignInToShell, AFreshDataFolderStartsAtDeviceSetupAndActivatesWithADemoCode) {
  activated = false;
  start();
  ASSERT_EQ(app->phase(), KavroApp::Phase::ready);
  auto* setup = app->findChild<DeviceSetupForm*>(QStringLiteral("setup.form"));
  ASSERT_NE(setup, nullptr);
  EXPECT_TRUE(setup->codeWay());
  EXPECT_EQ(app->findChild<PinKey*>(QStringLiteral("pin.key.1")), nullptr) << "no PIN pad before activation";

  QTest::keyClicks(setup->codeField()->input(), QStringLiteral("DEMO-1234"));
  auto* activate = app->findChild<KavroButton*>(QStringLiteral("setup.main"));
  ASSERT_NE(activate, nullptr);
  test::tap(activate, clock);
  settle(60);
  EXPECT_EQ(app->findChild<DeviceSetupForm*>(QStringLiteral("setup.form")), nullptr);
  EXPECT_NE(app->findChild<PinKey*>(QStringLiteral("pin.key.1")), nullptr) << "the PIN form after activation";

  tapPin(QStringLiteral("1111"));
  EXPECT_EQ(routeHost()->screenKind(), QStringLiteral("roleShell"));
}

// ---- focus and keyboard, as a person at the window uses them -------------------------------------

// Typed keys go where the application sends them: to the widget holding the focus.
void typeIntoFocus(const QString& text) {
  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr) << "nothing holds the focus: what is typed is lost";
  QTest::keyClicks(focused, text);
}

void pressKeyOnFocus(Qt::Key key) {
  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr) << "nothing holds the focus: the key is lost";
  QTest::keyClick(focused, key);
}

TEST_F(SignInToShell, ATapOnAFieldThatLostTheFocusTakesItAgain) {
  activated = false;
  start();
  QApplication::setActiveWindow(app.get());
  auto* setup = app->findChild<DeviceSetupForm*>(QStringLiteral("setup.form"));
  ASSERT_NE(setup, nullptr);
  QLineEdit* code = setup->codeField()->input();
  // A press on the form's empty part takes the focus away (and the keyboard with it).
  QTest::mouseClick(setup, Qt::LeftButton, {}, QPoint(2, 2));
  settle(2);
  ASSERT_FALSE(code->hasFocus());
  QTest::mouseClick(code, Qt::LeftButton);
  settle(2);
  EXPECT_TRUE(code->hasFocus());
  typeIntoFocus(QStringLiteral("DEMO"));
  EXPECT_EQ(code->text(), QStringLiteral("DEMO"));

  // The manager's way: e-mail, then the password, each by a tap.
  test::tap(app->findChild<KavroButton*>(QStringLiteral("setup.switch")), clock);
  settle(30);
  ASSERT_FALSE(setup->codeWay());
  for (KavroField* field : {setup->emailField(), setup->passwordField()}) {
    QTest::mouseClick(setup, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(field->input(), Qt::LeftButton);
    settle(2);
    EXPECT_TRUE(field->input()->hasFocus()) << field->objectName().toStdString();
    typeIntoFocus(QStringLiteral("ab"));
    EXPECT_EQ(field->input()->text(), QStringLiteral("ab"));
  }
}

// Whatever was tapped last on the PIN form, keyboard digits and Enter still enter and send the PIN.
TEST_F(SignInToShell, KeyboardDigitsWorkAfterTapsOnThePadAndTheButton) {
  start();
  QApplication::setActiveWindow(app.get());
  auto* signIn = app->findChild<KavroButton*>(QStringLiteral("login.sign_in"));
  ASSERT_NE(signIn, nullptr);
  QTest::mouseClick(signIn, Qt::LeftButton);  // nothing typed yet: the too-short error
  settle(10);
  for (const char* key : {"5", "back"}) {
    QTest::mouseClick(app->findChild<PinKey*>(QStringLiteral("pin.key.") + QLatin1StringView(key)), Qt::LeftButton);
    settle(2);
  }
  typeIntoFocus(QStringLiteral("1111"));
  pressKeyOnFocus(Qt::Key_Return);
  settle(60);
  EXPECT_EQ(routeHost()->screenKind(), QStringLiteral("roleShell"));
}

}  // namespace
}  // namespace kavro
