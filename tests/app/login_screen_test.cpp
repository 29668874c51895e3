// The sign-in screen, its PIN pad and the re-authentication sheet, against simcore: the split at 760,
// the keys, the shake, the PIN wait on the fake clock, the sheet's answers, and the screens rendered
// in both themes, both languages, on a phone and a tablet.
#include <gtest/gtest.h>

#include <QScrollBar>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>

#include "harness/typed_keys.h"
#include "app/login_screen.h"
#include "app/sign_in_scene.h"
#include "app/pin_pad.h"
#include "app/reauth_sheet.h"
#include "app_core/core_access.h"
#include "app_core/app_state_support.h"
#include "app_core/auth_state.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/design_support.h"
#include "design_system/sheet.h"
#include "design_system/status.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "simcore/sim_clock.h"
#include "simcore/test_control.h"
#include "toolkit/async.h"
#include "toolkit/navigator.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;
using test::Look;
using test::SignInScene;
using test::kPhone;
using test::kTablet;

// ---- pure pieces --------------------------------------------------------------------------------

struct ShakeCase {
  const char* name;
  // Progress through the shake, from 0 at its start to 1 at its end.
  double t;
  double offset;
};

class ShakeOffset : public testing::TestWithParam<ShakeCase> {};

TEST_P(ShakeOffset, FiveEqualStraightParts) {
  EXPECT_NEAR(shakeOffset(GetParam().t), GetParam().offset, 1e-9);
}

// The offset runs straight between stops at each fifth: 0, -8, 8, -6, 6, 0. At 0.1 it is halfway
// to -8, so -4; at 0.5 it is halfway from 8 to -6, so 1.
INSTANTIATE_TEST_SUITE_P(
    SignIn, ShakeOffset,
    testing::Values(ShakeCase{"start", 0, 0}, ShakeCase{"half_of_first", 0.1, -4}, ShakeCase{"first_stop", 0.2, -8},
                    ShakeCase{"crossing", 0.3, 0}, ShakeCase{"second_stop", 0.4, 8}, ShakeCase{"mid_third", 0.5, 1},
                    ShakeCase{"third_stop", 0.6, -6}, ShakeCase{"fourth_stop", 0.8, 6}, ShakeCase{"end", 1, 0}),
    [](const testing::TestParamInfo<ShakeCase>& info) { return std::string(info.param.name); });

TEST(PinDot, SpringsPastItsSizeOnTheBouncySpringAndSettles) {
  // The clock must be faked before the dot is built, so that its spring runs on test time.
  ScopedFakeClock clock;
  PinDot dot(false);
  EXPECT_DOUBLE_EQ(dot.diameter(), 12) << "the first build starts at its size";
  dot.setFilled(true);
  double largest = 0;
  // Sampled every 16 ms for 960 ms, because one large step would land on the settled size and miss
  // the peak in between.
  for (int i = 0; i < 60; ++i) {
    clock.advance(Millis{16});
    largest = std::max(largest, dot.diameter());
  }
  EXPECT_GT(largest, 14.05) << "the bouncy spring overshoots";
  EXPECT_NEAR(dot.diameter(), 14, 0.01);
  dot.setFilled(false);
  // Only the resting size matters on the way back, so a single step long enough to settle will do.
  clock.advance(Millis{2000});
  EXPECT_NEAR(dot.diameter(), 12, 0.01);
}

// ---- the screen -----------------------------------------------------------------------------------

TEST(LoginScreen, SplitsFrom760WideAndShowsTheMarkOnlyWhenAlone) {
  // The two widths lie on either side of the boundary, so the split begins at exactly 760. The
  // brand panel and the small mark exclude each other: one is present when split, the other when
  // not.
  for (const auto& [width, split] : {std::pair{759, false}, std::pair{760, true}}) {
    SignInScene scene(Look{"light_ltr", false, false}, QSize(width, 800));
    LoginScreen* screen = scene.showLogin();
    EXPECT_EQ(screen->scaffold()->split(), split) << width;
    EXPECT_EQ(scene.page.findChild<QWidget*>(QStringLiteral("auth.brand")) != nullptr, split) << width;
    EXPECT_EQ(scene.page.findChild<QWidget*>(QStringLiteral("login.mark")) != nullptr, !split) << width;
    if (split) {
      QWidget* brand = scene.page.findChild<QWidget*>(QStringLiteral("auth.brand"));
      // The panel takes about 55 percent of the width, which is some 418 of 760.
      EXPECT_NEAR(double(brand->width()) / width, 0.55, 0.01);
    }
  }
}

TEST(LoginScreen, SixKeyboardDigitsSignInWithoutEnter) {
  SignInScene scene;
  scene.showLogin();
  // The sixth digit submits without Enter. The PIN is refused, which raises the count and empties
  // the entry for the next try.
  QTest::keyClicks(scene.form(), QStringLiteral("111111"));
  scene.settle();
  EXPECT_EQ(scene.auth().failCount, 1) << "six digits submitted by themselves (no such PIN)";
  ASSERT_EQ(scene.auth().pin, QString());

  // Four digits could still be the start of a longer PIN, so they stay in the entry until Enter
  // submits them.
  QTest::keyClicks(scene.form(), QStringLiteral("1111"));
  EXPECT_EQ(scene.auth().pin, QStringLiteral("1111"));
  QTest::keyClick(scene.form(), Qt::Key_Return);
  scene.settle();
  EXPECT_EQ(scene.route(), AppRoute::openTill);
}

struct ScriptRow {
  const char* name;
  // UTF-16 text, so the rows can name digits outside ASCII by their code points.
  const char16_t* typed;
};

class KeyboardDigitsOfAnyScript : public ::testing::TestWithParam<ScriptRow> {};

// An Arabic keyboard layout sends its own digits: they enter the PIN as the digits they are.
TEST_P(KeyboardDigitsOfAnyScript, EnterThePinAsTheDigitsTheyAre) {
  SignInScene scene;
  scene.showLogin();
  test::typeKeys(scene.form(), QString::fromUtf16(GetParam().typed));
  // The entry holds plain ASCII digits whatever was typed. The "mixed" row shows that each key is
  // converted by itself, not the PIN as a whole.
  EXPECT_EQ(scene.auth().pin, QStringLiteral("1111"));
  QTest::keyClick(scene.form(), Qt::Key_Return);
  scene.settle();
  EXPECT_EQ(scene.route(), AppRoute::openTill);
}

INSTANTIATE_TEST_SUITE_P(LoginScreen, KeyboardDigitsOfAnyScript,
                         ::testing::Values(ScriptRow{"arabicIndic", u"\u0661\u0661\u0661\u0661"},
                                           ScriptRow{"extendedArabicIndic", u"\u06F1\u06F1\u06F1\u06F1"},
                                           ScriptRow{"mixed", u"1\u0661\u06F11"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoginScreen, KeysTheFormLeavesAlone) {
  SignInScene scene;
  scene.showLogin();
  TellerForm* form = scene.form();
  QTest::keyClicks(form, QStringLiteral("123"));
  // The last argument marks the event as an auto-repeat. Two of them take "123" down to "1".
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(), true);
  for (int i = 0; i < 2; ++i) QCoreApplication::sendEvent(form, &repeat);
  EXPECT_EQ(scene.auth().pin, QStringLiteral("1")) << "holding Backspace deletes digit after digit";

  QKeyEvent enterRepeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
  QCoreApplication::sendEvent(form, &enterRepeat);
  EXPECT_EQ(scene.auth().failCount, 0) << "a repeated Enter does not submit";

  QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  // False means that the form did not use the key, so it is free to go on to whoever handles it
  // next.
  EXPECT_FALSE(form->handleKey(&letter));

  auto* field = new QLineEdit(&scene.page);
  field->show();
  // Qt reports a focus widget only inside the active window, so the page has to be made active
  // before the field can count as focused.
  QApplication::setActiveWindow(&scene.page);
  field->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), field);
  QTest::keyClicks(field, QStringLiteral("42"));
  QKeyEvent digit(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
  EXPECT_FALSE(form->handleKey(&digit)) << "a focused text field keeps its digits";
  EXPECT_EQ(field->text(), QStringLiteral("42"));
  EXPECT_EQ(scene.auth().pin, QStringLiteral("1"));
}

TEST(LoginScreen, AFailureShakesTheFormOnceWithTheWarningPulse) {
  SignInScene scene;
  scene.showLogin();
  test::HapticRecorder haptics;
  scene.tapKeys(QStringLiteral("12"));
  // Drops whatever the two key taps recorded, so the count below belongs to the failed submit
  // alone.
  haptics.events.clear();
  test::tap(scene.page.findChild<KavroButton*>(QStringLiteral("login.sign_in")), scene.clock);
  EXPECT_EQ(scene.auth().error, UiText::fromKey(QStringLiteral("login.pin_too_short")));
  EXPECT_EQ(std::count(haptics.events.begin(), haptics.events.end(), "warning"), 1);
  // 60 ms falls in the swing to the left. After a further 300 ms the shake has ended, and the
  // offset must be exactly 0, or the form would stay out of place.
  scene.clock.advance(Millis{60});
  EXPECT_LT(scene.form()->shakeValue(), -5) << "first part of the shake: to the left";
  scene.clock.advance(Millis{300});
  EXPECT_EQ(scene.form()->shakeValue(), 0);
  EXPECT_TRUE(scene.page.findChild<NoticeBanner*>(QStringLiteral("login.banner"))->isVisible());
}

TEST(LoginScreen, ThePinWaitCountsDownWithTheCoreAndGivesThePadBack) {
  SignInScene scene;
  scene.showLogin();
  // Five refused PINs in a row bring on the wait of 30 seconds.
  for (int i = 0; i < 5; ++i) {
    QTest::keyClicks(scene.form(), QStringLiteral("0000"));
    QTest::keyClick(scene.form(), Qt::Key_Return);
    scene.settle(Millis{100});
  }
  ASSERT_EQ(scene.auth().pinWaitSeconds, 30u);
  auto* banner = scene.page.findChild<NoticeBanner*>(QStringLiteral("login.banner"));
  auto* pad = scene.page.findChild<PinPad*>(QStringLiteral("pin.pad"));
  EXPECT_EQ(banner->tone(), ChipTone::warning);
  EXPECT_TRUE(banner->text().contains(QStringLiteral("30")));
  EXPECT_FALSE(pad->padEnabled());
  QTest::keyClicks(scene.form(), QStringLiteral("1"));
  EXPECT_EQ(scene.auth().pin, QString()) << "typed digits are refused during the wait";

  // Two clocks are at work: the core measures the wait on its own, while the screen's timers run
  // on the scene's. The core's moves first, so that the screen's next tick reads the new
  // remainder, 30 - 25 = 5.
  simcore::SimClock::advance(25s);
  scene.clock.advance(Millis{1000});
  // A little more time, so that the answer to the tick's question can arrive before it is checked.
  scene.clock.advance(Millis{50});
  EXPECT_EQ(scene.auth().pinWaitSeconds, 5u);
  EXPECT_TRUE(banner->text().contains(QStringLiteral("5")));
  // Both clocks go on together, a second at a time, and take the remaining 5 down to 0.
  for (int i = 0; i < 5; ++i) {
    simcore::SimClock::advance(1s);
    scene.clock.advance(Millis{1000});
  }
  scene.clock.advance(Millis{50});
  EXPECT_EQ(scene.auth().pinWaitSeconds, 0u);
  EXPECT_TRUE(pad->padEnabled());
  EXPECT_FALSE(banner->isVisible()) << "the wrong PIN before the wait is not shown again";
}

TEST(LoginScreen, InArabicThePadStillReadsFromTheLeft) {
  SignInScene scene(Look{"light_rtl", false, true}, kPhone.size);
  scene.showLogin();
  // Positions are mapped to the page, since a key's own x is relative to its parent and could not
  // be compared across rows.
  const auto x = [&](const char* name) { return scene.key(QString::fromLatin1(name))->mapTo(&scene.page, QPoint()).x(); };
  EXPECT_LT(x("1"), x("2"));
  EXPECT_LT(x("2"), x("3"));
  EXPECT_LT(x("0"), x("back")) << "backspace at the bottom right";
}

// On a phone the form is taller than the screen and scrolls by the finger, as every page does: no scroll
// strip stands beside it, at either edge.
TEST(LoginScreen, OnAPhoneNoScrollStripStandsBesideTheForm) {
  // The two looks cover both edges: a scroll bar stands at the right in a left-to-right layout and
  // at the left in a right-to-left one.
  for (const Look& look : {Look{"light_ltr", false, false}, Look{"dark_rtl", true, true}}) {
    SignInScene scene(look, kPhone.size);
    scene.showLogin();
    for (const QScrollBar* bar : scene.page.findChildren<QScrollBar*>())
      EXPECT_FALSE(bar->isVisible()) << look.name << " " << bar->parentWidget()->objectName().toStdString();
  }
}

// The brand panel's lockup starts at the start edge's margin (48) in either language: the Arabic
// lockup in Arabic, not the Latin one pushed in from the right.
TEST(LoginScreen, TheLockupStartsAtTheStartMargin) {
  for (const Look& look : {Look{"light_ltr", false, false}, Look{"light_rtl", false, true}}) {
    SignInScene scene(look, kTablet.size);
    scene.showLogin();
    QWidget* brand = scene.page.findChild<QWidget*>(QStringLiteral("auth.brand"));
    ASSERT_NE(brand, nullptr);
    const QImage image = brand->grab().toImage();
    // A pixel near the corner, taken as the background; any other colour in the band below counts
    // as ink.
    const QColor ground = image.pixelColor(2, 2);
    // The start-most inked column of the lockup's band, from the start edge.
    int inset = image.width();
    for (int y = 50; y < 74; ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) != ground) {
          // Columns are scanned from the left in both languages. In left to right the first inked
          // one is the nearest to the start edge, so the row ends there. In right to left the
          // nearest is the last one, so the whole row is read and the distance is taken from the
          // right. With no ink at all the inset stays at the full width and the check fails.
          inset = std::min(inset, look.rtl ? image.width() - 1 - x : x);
          if (!look.rtl) break;
        }
    EXPECT_NEAR(inset, 48, 6) << look.name;
  }
}

TEST(LoginScreen, AnEmptyBranchNameShowsTheBranchWord) {
  SignInScene scene;
  // The name is made of spaces, not empty, so this also shows that a blank name counts as none. It
  // is set before the login screen is built.
  QCoro::Task<> unnamed = scene.sim.bridge().setDeviceBranch(QStringLiteral("br-olaya"), QStringLiteral("  "));
  scene.settle(Millis{10});
  test::takeResult(unnamed);
  scene.showLogin();
  auto* chip = scene.page.findChild<StatusChip*>(QStringLiteral("login.branch"));
  EXPECT_EQ(chip->labelPiece().text(), QStringLiteral("Branch"));
}

TEST(LoginScreen, ADemoPinOnThePadReachesTheTellersRoute) {
  SignInScene scene;
  scene.showLogin();
  scene.tapKeys(QStringLiteral("1111"));
  test::tap(scene.page.findChild<KavroButton*>(QStringLiteral("login.sign_in")), scene.clock);
  scene.settle();
  EXPECT_EQ(scene.route(), AppRoute::openTill);
  // A successful sign-in empties the entry too, so no digits are left behind for the next person.
  EXPECT_EQ(scene.auth().pin, QString());
}

TEST(LoginScreen, ANewDeviceWelcomesAndOneSignedInOnWelcomesBack) {
  SignInScene scene;
  scene.showLogin();
  // Looks the title up anew at each call, so the second check reads what the form shows after the
  // sign-in.
  const auto title = [&] {
    return scene.page.findChild<KavroClippedText*>(QStringLiteral("login.title"))->label().text();
  };
  EXPECT_EQ(title(), QStringLiteral("Welcome")) << "no one has signed in here yet";
  scene.tapKeys(QStringLiteral("1111"));
  test::tap(scene.page.findChild<KavroButton*>(QStringLiteral("login.sign_in")), scene.clock);
  scene.settle();
  ASSERT_EQ(scene.route(), AppRoute::openTill);
  EXPECT_EQ(title(), QStringLiteral("Welcome back")) << "the form the next person meets";
}

// Where a person's finger goes next: the keys and the sign-in button, in the page's coordinates.
QList<QPoint> tapTargets(QWidget* page, const QString& entry) {
  QList<QPoint> at;
  for (PinKey* key : page->findChildren<PinKey*>()) at.append(key->mapTo(page, QPoint()));
  at.append(page->findChild<QWidget*>(entry + QStringLiteral(".sign_in"))->mapTo(page, QPoint()));
  return at;
}

TEST(LoginScreen, TheNoticeAppearsAndGoesWithoutMovingTheKeysOrTheButton) {
  for (const test::Device& device : {kPhone, kTablet}) {
    SignInScene scene(Look{"light_ltr", false, false}, device.size);
    scene.showLogin();
    auto* banner = scene.page.findChild<NoticeBanner*>(QStringLiteral("login.banner"));
    const QList<QPoint> before = tapTargets(&scene.page, QStringLiteral("login"));
    scene.tapKeys(QStringLiteral("12"));
    test::tap(scene.page.findChild<KavroButton*>(QStringLiteral("login.sign_in")), scene.clock);
    // The positions are taken after the form has settled, so a shake still under way cannot pass
    // for a moved key.
    scene.settle();
    ASSERT_TRUE(banner->isVisible()) << device.name;
    EXPECT_EQ(tapTargets(&scene.page, QStringLiteral("login")), before) << device.name << ": with the notice";
    // The next digit is what takes the notice away, so the keys are measured again without it.
    scene.tapKeys(QStringLiteral("3"));
    ASSERT_FALSE(banner->isVisible()) << device.name;
    EXPECT_EQ(tapTargets(&scene.page, QStringLiteral("login")), before) << device.name << ": after it went";
  }
}

TEST(LoginScreen, AScreenReaderHearsEachKeyOfThePad) {
  SignInScene scene;
  scene.showLogin();
  // The backspace key needs a spoken name of its own, as its object name "back" would not tell a
  // listener what it does.
  for (const auto& [key, name] : {std::pair{"5", "5"}, std::pair{"0", "0"}, std::pair{"back", "Delete digit"}}) {
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(scene.key(QLatin1StringView(key)));
    ASSERT_NE(spoken, nullptr) << key;
    EXPECT_EQ(spoken->role(), QAccessible::Button) << key;
    EXPECT_EQ(spoken->text(QAccessible::Name), QString::fromUtf8(name)) << key;
  }
}

// ---- the re-authentication sheet -------------------------------------------------------------------

class ReauthScene : public SignInScene {
 public:
  explicit ReauthScene(const Look& look = {"light_ltr", false, false}, QSize size = kTablet.size)
      : SignInScene(look, size) {
    // The sheet opens over this plain page. The builder stores the page's widget in backdrop, so
    // the sheet can be opened only after the route has been built.
    root->pushRoute(std::make_unique<PageRoute>([&] { return backdrop = new QWidget; }, Route::Settings{"page"}));
    page.show();
    settle();
  }
  void signIn(const QString& pin) {
    // The coroutine takes what it needs as parameters, with the PIN by value, because the lambda
    // itself is gone after this statement. The task is kept in a local until the settle has let it
    // finish.
    QCoro::Task<> task = [](AuthNotifier& auth, QString p) -> QCoro::Task<> {
      for (const QChar c : p) auth.pushDigit(QString(c));
      co_await auth.signInTeller();
    }(container.notifier(authProvider), pin);
    settle();
  }
  void open() {
    // Both are cleared so that a second opening cannot be taken for answered by the first one's
    // result.
    finished = false;
    outcome.reset();
    launchFor(
        backdrop, showReauthSheet(backdrop),
        [this](std::optional<ReauthOutcome> answer) {
          finished = true;
          outcome = answer;
        },
        "test");
    settle();
  }
  QWidget* backdrop = nullptr;
  // Tells a sheet that was closed without an answer from one that is still open, since the outcome
  // is empty in both cases.
  bool finished = false;
  std::optional<ReauthOutcome> outcome;
};

TEST(ReauthSheet, SixDigitsOnThePadResumeTheSession) {
  ReauthScene scene;
  // A refused PIN first, so that there is an earlier failure to leave behind. Opening the sheet
  // clears its error but keeps the count at 1.
  scene.signIn(QStringLiteral("111111"));
  scene.signIn(QStringLiteral("1111"));
  ASSERT_EQ(scene.route(), AppRoute::openTill);
  scene.open();
  auto* sheet = scene.page.findChild<ReauthSheet*>(QStringLiteral("reauth.sheet"));
  ASSERT_NE(sheet, nullptr);
  EXPECT_LE(sheet->width(), 440);
  EXPECT_EQ(scene.auth().failCount, 1);
  EXPECT_EQ(scene.auth().error, std::nullopt) << "the sheet starts from an empty entry";

  test::HapticRecorder haptics;
  scene.tapKeys(QStringLiteral("2222"));
  test::tap(scene.page.findChild<KavroButton*>(QStringLiteral("reauth.sign_in")), scene.clock);
  scene.settle();
  EXPECT_FALSE(scene.finished) << "a refused PIN keeps the sheet open";
  EXPECT_TRUE(scene.page.findChild<NoticeBanner*>(QStringLiteral("reauth.banner"))->isVisible());
  EXPECT_EQ(std::count(haptics.events.begin(), haptics.events.end(), "warning"), 1);
  EXPECT_EQ(scene.auth().pin, QString());

  // The PIN of the teller whose session is open, which is what closes the sheet with the session
  // resumed.
  scene.tapKeys(QStringLiteral("1111"));
  test::tap(scene.page.findChild<KavroButton*>(QStringLiteral("reauth.sign_in")), scene.clock);
  scene.settle();
  EXPECT_TRUE(scene.finished);
  EXPECT_EQ(scene.outcome, ReauthOutcome::resumed);
}

TEST(ReauthSheet, TheSixthDigitSubmitsByItself) {
  ReauthScene scene;
  scene.signIn(QStringLiteral("1111"));
  scene.open();
  // No button is tapped and no time is advanced by the test afterwards. The PIN is refused, so the
  // count rises and the sheet stays open.
  scene.tapKeys(QStringLiteral("123456"));
  EXPECT_EQ(scene.auth().failCount, 1) << "submitted without the button";
  EXPECT_FALSE(scene.finished);
}

TEST(ReauthSheet, KeyboardDigitsWorkAfterATapOnThePadAndTheNoticeKeepsItsRoom) {
  ReauthScene scene;
  scene.signIn(QStringLiteral("1111"));
  scene.open();
  QApplication::setActiveWindow(&scene.page);
  const QList<QPoint> before = tapTargets(&scene.page, QStringLiteral("reauth"));
  // A real mouse click, which could move the focus, and it also enters the first digit: with the
  // "222" typed below, the entry is "2222".
  QTest::mouseClick(scene.key(QStringLiteral("2")), Qt::LeftButton);
  // Keys go to whatever holds the focus, as a real keyboard's would, not straight to the form, so
  // a tap that took the focus away would be noticed. A failed ASSERT in here leaves only the
  // lambda; the test itself goes on.
  const auto type = [](const QString& keys) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr) << "nothing holds the focus: what is typed is lost";
    QTest::keyClicks(focused, keys);
    QTest::keyClick(focused, Qt::Key_Return);
  };
  type(QStringLiteral("222"));  // another teller's PIN
  scene.settle();
  ASSERT_TRUE(scene.page.findChild<NoticeBanner*>(QStringLiteral("reauth.banner"))->isVisible());
  EXPECT_EQ(tapTargets(&scene.page, QStringLiteral("reauth")), before) << "the notice moved the keys";
  type(QStringLiteral("1111"));
  scene.settle();
  EXPECT_TRUE(scene.finished);
  EXPECT_EQ(scene.outcome, ReauthOutcome::resumed);
}

TEST(ReauthSheet, TheCloseButtonAndTheLinkHaveNamesAScreenReaderSays) {
  ReauthScene scene;
  scene.open();
  for (const auto& [name, spoken] : {std::pair{"reauth.close", "Close"}, std::pair{"reauth.switch", "Switch teller"}}) {
    QAccessibleInterface* control =
        QAccessible::queryAccessibleInterface(scene.page.findChild<QWidget*>(QLatin1StringView(name)));
    ASSERT_NE(control, nullptr) << name;
    EXPECT_EQ(control->role(), QAccessible::Button) << name;
    EXPECT_EQ(control->text(QAccessible::Name), QLatin1StringView(spoken)) << name;
  }
}

TEST(ReauthSheet, TheLinkSwitchesTellerAndTheCloseButtonAnswersNothing) {
  ReauthScene scene;
  // Nobody has signed in, so the sheet has no name to show after "Signed in as ".
  scene.open();
  auto* who = scene.page.findChild<StatusChip*>(QStringLiteral("reauth.who"));
  EXPECT_EQ(who->labelPiece().text(), QStringLiteral("Signed in as ")) << "no session: the text and one space";
  test::tap(scene.page.findChild<QWidget*>(QStringLiteral("reauth.switch")), scene.clock);
  scene.settle();
  EXPECT_TRUE(scene.finished);
  EXPECT_EQ(scene.outcome, ReauthOutcome::switchTeller);

  // Opened a second time in the same scene. This time the sheet ends with no outcome, which a
  // caller can tell from a switch of teller.
  scene.open();
  test::tap(scene.page.findChild<QWidget*>(QStringLiteral("reauth.close")), scene.clock);
  scene.settle();
  EXPECT_TRUE(scene.finished);
  EXPECT_EQ(scene.outcome, std::nullopt);
}

TEST(ReauthSheet, ASheetClosedWhileTheRequestRunsIsNotPoppedAgain) {
  ReauthScene scene;
  scene.signIn(QStringLiteral("1111"));
  scene.open();
  simcore::TestControl::delayReplies(183);  // login
  scene.tapKeys(QStringLiteral("1111"));
  test::tap(scene.page.findChild<KavroButton*>(QStringLiteral("reauth.sign_in")), scene.clock);
  EXPECT_TRUE(scene.auth().busy);
  // Closed while the login reply is still held back, so the answer will come when there is no
  // sheet left.
  test::tap(scene.page.findChild<QWidget*>(QStringLiteral("reauth.close")), scene.clock);
  scene.settle();
  ASSERT_TRUE(scene.finished);
  EXPECT_EQ(scene.outcome, std::nullopt);
  // Counted after the sheet has gone. The held reply accepts the PIN, and a sheet that then popped
  // the top route without looking would take the page below with it.
  const int pagesBefore = int(scene.root->routes().size());
  simcore::TestControl::releaseDelayed();
  scene.settle();
  EXPECT_FALSE(scene.auth().busy);
  EXPECT_EQ(int(scene.root->routes().size()), pagesBefore) << "the page under the sheet stays";
}

// ---- screens ---------------------------------------------------------------------------------------

QString screenName(const char* what, const char* device, const Look& look) {
  return QStringLiteral("signin_%1_%2_%3")
      .arg(QLatin1StringView(what), QLatin1StringView(device), QLatin1StringView(look.name));
}

TEST(SignInScreens, SignInWrongPinWaitAndTheReauthSheet) {
  for (const test::Device& phoneOrTablet : {kPhone, kTablet}) {
    const char* device = phoneOrTablet.name;
    const QSize size = phoneOrTablet.size;
    for (const Look& look : test::kLooks) {
      using Sees = test::Shown::Sees;
      const QJsonObject words = test::textsOf(QString::fromLatin1(look.rtl ? "ar" : "en"));
      {
        // This scene ends with its block, before the one for the sheet is built, so the two never
        // live side by side.
        SignInScene scene(look, size);
        scene.showLogin();
        scene.tapKeys(QStringLiteral("12"));
        EXPECT_TRUE(test::Shown::render(&scene.page, screenName("login", device, look)).whole(Sees{{"", "login.welcome"}, {"", "login.subtitle"}}, words));
        // Completes the earlier "12" to "1200", which no teller has.
        scene.tapKeys(QStringLiteral("00"));
        QTest::keyClick(scene.form(), Qt::Key_Return);
        scene.settle();
        EXPECT_TRUE(test::Shown::render(&scene.page, screenName("wrong_pin", device, look)).whole(Sees{{"login.banner", "err.wrong_pin"}}, words));
        // The refused "1200" was the first failure; four more make the five that bring on the
        // wait.
        for (int i = 0; i < 4; ++i) {
          QTest::keyClicks(scene.form(), QStringLiteral("0000"));
          QTest::keyClick(scene.form(), Qt::Key_Return);
          scene.settle(Millis{100});
        }
        scene.settle();
        // The wait's words around the seconds left, and the pad held back.
        const QStringList wait = words.value(QStringLiteral("login.pin_wait")).toString().split(QStringLiteral("{seconds}"));
        EXPECT_TRUE(test::Shown::render(&scene.page, screenName("pin_wait", device, look)).whole({wait.first().trimmed()}, QStringLiteral("login.banner")));
        EXPECT_FALSE(scene.page.findChild<PinPad*>(QStringLiteral("pin.pad"))->padEnabled());
      }
      ReauthScene scene(look, size);
      scene.signIn(QStringLiteral("1111"));
      scene.open();
      // Two digits are too few to submit by themselves, so the sheet is pictured with a partly
      // filled entry.
      scene.tapKeys(QStringLiteral("12"));
      EXPECT_TRUE(test::Shown::render(&scene.page, screenName("reauth", device, look)).whole(Sees{{"", "chrome.reauth_title"}}, words));
    }
  }
}

}  // namespace
}  // namespace kavro
