// The shell frame (theme, language, direction and motion applied live) and the route host (the screen
// of the core's route, cross-faded only when its kind changes), and the role questions' order.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

#include "app/kavro_shell.h"
#include "app/login_screen.h"
#include "app/shell_support.h"
#include "app_core/app_state_support.h"
#include "app_core/appearance_state.h"
#include "app_core/language_support.h"
#include "app_core/roles.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/api/till.h"
#include "design_system/input.h"
#include "design_system/theme.h"
#include "harness/screens.h"
#include "toolkit/cross_fade_switcher.h"
#include "toolkit/fake_clock.h"
#include "toolkit/media.h"

namespace kavro {
namespace {

// Only the account id varies between calls. The role text is "kitchen" for each account, so a
// different screen for another id has to come from the permissions, not from this field.
SessionSnapshot session(const QString& userId) {
  return SessionSnapshot({.userId = userId,
                          .displayName = QStringLiteral("Sara Nadim"),
                          .role = QStringLiteral("kitchen"),
                          .currency = QStringLiteral("EGP"),
                          .taxRate = 0.14,
                          .taxInclusive = true,
                          .online = true});
}

// A scripted core: its route, session, language and permissions are the test's.
struct ScriptedCore : test::FakeCoreScope {
  AppRoute route = AppRoute::login;
  std::optional<SessionSnapshot> signedIn;
  QString locale = QStringLiteral("en");
  bool rtl = false;
  QStringList allowed;
  QStringList asked;

  ScriptedCore() {
    // The callbacks capture this and read the fields when called, so a test changes a field and
    // the next read sees it. For the same reason the object must stay where it was built: a copy's
    // callbacks would still read the first one.
    fake->onAppRoute = [this] { return route; };
    fake->onCurrentSession = [this] { return signedIn; };
    fake->onTillLock = [] { return test::freeTillLock(); };
    fake->onOwnOpenTill = [] { return std::nullopt; };
    fake->onLocale = [this] { return locale; };
    fake->onIsRtl = [this] { return rtl; };
    // Direction follows the code here: "ar" and "ar-EG" give right to left, "en" gives left to
    // right. A test that needs the two to disagree replaces this callback.
    fake->onSetLocale = [this](const QString& code) {
      locale = code;
      rtl = code.startsWith(QStringLiteral("ar"));
    };
    // Other keys come back as themselves, so the Done label is the one text here that changes with
    // the language.
    fake->onTr = [this](const QString& key) {
      if (key != QLatin1String("common.done")) return key;
      return locale.startsWith(QStringLiteral("ar")) ? QStringLiteral("تم") : QStringLiteral("Done");
    };
    // The key is noted before the answer is worked out, so refused questions are recorded too and
    // a test can check both the order and the point where the asking stopped.
    fake->onCan = [this](const QString& key) {
      asked << key;
      return allowed.contains(key);
    };
  }
  // Setting the field tells no one. The refresh makes the provider read the scripted core again
  // and pass the new route on.
  void moveTo(AppRoute next) {
    route = next;
    container.notifier(shellProvider).refresh();
  }
};

class ShellTest : public ::testing::Test {
 protected:
  // Qt's own texts and the application theme belong to the whole process and would leak into the
  // next test. The widget goes first, so both are put back with no shell left alive to react.
  ~ShellTest() override {
    widget.reset();
    applyQtSystemTexts(QStringLiteral("en"));
    test::resetApplicationTheme();
  }
  ProviderContainer& container() { return core.container; }

  // Time moves frame by frame, not in one jump, so work that one frame schedules can run in the
  // next.
  void frames(int n = 3) {
    for (int i = 0; i < n; ++i) clock.advance(Clock::kFrameInterval);
  }

  // Members are destroyed in reverse order: the widget before the container it reads from, and
  // both before the fake clock they run on.
  ScopedFakeClock clock;
  ScriptedCore core;
  std::unique_ptr<QWidget> widget;
};

// Widgets find their container on first use, so they are built under a scope that provides it.
template <class W>
W* mountUnder(std::unique_ptr<QWidget>& holder, ProviderContainer& container) {
  holder = std::make_unique<QWidget>();
  holder->resize(800, 500);
  provideContainer(holder.get(), container);
  // The holder owns the new widget as its Qt parent, so the returned pointer is valid only until
  // the holder is reset or replaced.
  auto* w = new W(holder.get());
  // The holder has no layout, so nothing else would give the child its size.
  w->setGeometry(holder->rect());
  holder->show();
  return w;
}

TEST_F(ShellTest, TheRouteHostFadesOnlyWhenTheKindOfScreenChanges) {
  RouteHost* host = mountUnder<RouteHost>(widget, container());
  EXPECT_EQ(host->screenKind(), QStringLiteral("login"));
  EXPECT_NE(dynamic_cast<LoginScreen*>(host->screen()), nullptr);

  core.moveTo(AppRoute::openTill);
  frames(1);
  EXPECT_EQ(host->screenKind(), QStringLiteral("roleShell"));
  EXPECT_TRUE(host->switcher().isFading());
  // Together with the next step this brackets the fade: still running one frame and 150 ms after
  // the move, over once another 160 ms have passed.
  clock.advance(Millis{150});
  EXPECT_TRUE(host->switcher().isFading());
  clock.advance(Millis{160});
  EXPECT_FALSE(host->switcher().isFading());

  // openTill and order both map to "roleShell". Comparing the pointer proves that the same screen
  // object stays, which an equal kind alone would not show.
  const QWidget* roleShell = host->screen();
  core.moveTo(AppRoute::order);
  frames(1);
  EXPECT_EQ(host->screen(), roleShell);
  EXPECT_FALSE(host->switcher().isFading());

  core.moveTo(AppRoute::login);
  frames(1);
  EXPECT_EQ(host->screenKind(), QStringLiteral("login"));
  EXPECT_TRUE(host->switcher().isFading());
}

TEST_F(ShellTest, TheDeviceSetupRouteAsksWhetherTheAccountIsKitchenOnlyOncePerAccount) {
  core.route = AppRoute::deviceSetup;
  core.signedIn = session(QStringLiteral("u-kitchen"));
  core.allowed = {QStringLiteral("kitchen.display.read")};
  RouteHost* host = mountUnder<RouteHost>(widget, container());
  EXPECT_EQ(host->screenKind(), QStringLiteral("kitchenAccount"));
  // The first yes makes the account a candidate. Both later questions must be refused for it to
  // count as kitchen only, so all three are asked.
  EXPECT_EQ(core.asked, (QStringList{"kitchen.display.read", "orders.create", "tickets.open"}));
  test::renderScreen(widget.get(), QStringLiteral("route_host_kitchen"));

  // The same account with changed permissions keeps its answer until the account changes.
  core.allowed << QStringLiteral("orders.create");
  // Emptied so that only questions asked after the refresh would show. Had the host asked again,
  // "orders.create" would now be granted and the kitchen screen would go.
  core.asked.clear();
  container().notifier(shellProvider).refresh();
  frames();
  EXPECT_TRUE(core.asked.isEmpty());
  EXPECT_EQ(host->screenKind(), QStringLiteral("kitchenAccount"));

  // A new id drops the remembered answer. The display is still allowed, but "orders.create" is now
  // allowed too, so the asking stops at the second question and the host shows the login screen.
  core.signedIn = session(QStringLiteral("u-waiter"));
  container().notifier(shellProvider).refresh();
  frames();
  EXPECT_EQ(host->screenKind(), QStringLiteral("login"));
  EXPECT_EQ(core.asked, (QStringList{"kitchen.display.read", "orders.create"}));
}

// One set of permissions with the answers expected from both role questions. The two asked lists
// are compared whole, so they fix the order of the questions as well as where they stop.
struct RoleRow {
  const char* name;
  QStringList allowed;
  bool takesMoney;
  QStringList askedForMoney;
  bool kitchenOnly;
  QStringList askedForKitchen;
};

class RoleQuestions : public ::testing::TestWithParam<RoleRow> {};

TEST_P(RoleQuestions, AskTheCoreInOrderAndStopOnceTheAnswerIsKnown) {
  const RoleRow& row = GetParam();
  QStringList asked;
  const PermissionTest can = [&](const QString& key) {
    asked << key;
    return row.allowed.contains(key);
  };
  EXPECT_EQ(takesMoney(can), row.takesMoney);
  EXPECT_EQ(asked, row.askedForMoney);
  // The list is shared by both questions, so it is emptied between them to keep the second
  // comparison free of the first one's keys.
  asked.clear();
  EXPECT_EQ(isKitchenOnly(can), row.kitchenOnly);
  EXPECT_EQ(asked, row.askedForKitchen);
}

// takesMoney ends at the first yes: the teller needs one question, the till opener two.
// isKitchenOnly ends at a refused display or at the first permission that rules the kitchen out:
// "kitchenThatOrders" stops after two, while "kitchenThatOpensTickets" is only ruled out by the
// third.
INSTANTIATE_TEST_SUITE_P(
    Rows, RoleQuestions,
    ::testing::Values(
        RoleRow{"teller", {"payments.take", "orders.create"}, true, {"payments.take"}, false, {"kitchen.display.read"}},
        RoleRow{"tillOpenerOnly", {"till.open"}, true, {"payments.take", "till.open"}, false, {"kitchen.display.read"}},
        RoleRow{"waiter",
                {"tickets.open"},
                false,
                {"payments.take", "till.open"},
                false,
                {"kitchen.display.read"}},
        RoleRow{"kitchen",
                {"kitchen.display.read"},
                false,
                {"payments.take", "till.open"},
                true,
                {"kitchen.display.read", "orders.create", "tickets.open"}},
        RoleRow{"kitchenThatOrders",
                {"kitchen.display.read", "orders.create"},
                false,
                {"payments.take", "till.open"},
                false,
                {"kitchen.display.read", "orders.create"}},
        RoleRow{"kitchenThatOpensTickets",
                {"kitchen.display.read", "tickets.open"},
                false,
                {"payments.take", "till.open"},
                false,
                {"kitchen.display.read", "orders.create", "tickets.open"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, TheFrameAppliesLanguageDirectionAndQtsOwnTexts) {
  KavroShell* shell = mountUnder<KavroShell>(widget, container());
  // The Done bar wraps every page, its label in the language of the moment.
  EXPECT_EQ(shell->doneBar()->child(), shell->page());
  EXPECT_TRUE(shell->page()->isAncestorOf(shell->routeHost()));
  EXPECT_EQ(KavroKeyboardDone::label(), QStringLiteral("Done"));
  EXPECT_EQ(shell->layoutDirection(), Qt::LeftToRight);
  EXPECT_EQ(shell->locale().language(), QLocale::English);
  EXPECT_FALSE(qtSystemTextsArabic());

  test::setLanguage(container(), QStringLiteral("ar"));
  frames();
  EXPECT_EQ(shell->layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(shell->routeHost()->layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(shell->locale().language(), QLocale::Arabic);
  EXPECT_EQ(KavroKeyboardDone::label(), QStringLiteral("تم"));
  ASSERT_TRUE(qtSystemTextsArabic()) << "Qt's Arabic texts are not installed (qt6-translations-l10n)";
  // translate returns the source text when no installed translator knows it, so a different text
  // proves that the Arabic one is at work.
  EXPECT_NE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("&Copy"));
  test::renderScreen(widget.get(), QStringLiteral("shell_login_rtl"));

  // A code with a region, either separator, is its bare language; the core's flag decides direction.
  core.fake->onSetLocale = [this](const QString& code) { core.locale = code; };
  // The replaced callback no longer touches the flag, which is still true from Arabic, so it is
  // cleared by hand before the language changes.
  core.rtl = false;
  test::setLanguage(container(), QStringLiteral("en_GB"));
  frames();
  EXPECT_EQ(shell->locale().language(), QLocale::English);
  EXPECT_EQ(shell->layoutDirection(), Qt::LeftToRight);
  EXPECT_FALSE(qtSystemTextsArabic());
  // Getting the source text back shows that the Arabic translator was removed, not merely left
  // behind an English locale.
  EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("&Copy"));
}

TEST(LanguageOf, CutsTheRegionAtEitherSeparator) {
  EXPECT_EQ(languageOf(QStringLiteral("ar-EG")), QStringLiteral("ar"));
  EXPECT_EQ(languageOf(QStringLiteral("en_US")), QStringLiteral("en"));
  EXPECT_EQ(languageOf(QStringLiteral("ar")), QStringLiteral("ar"));
}

TEST_F(ShellTest, TheFrameAppliesTheThemeAndMotionChoicesLive) {
  // The platform (here an outer scope) asks to reduce motion.
  auto outer = std::make_unique<QWidget>();
  // The override sits on the parent, so the shell meets it as something inherited from outside,
  // the way a platform setting would reach it.
  overrideMedia(outer.get(), {.reducedMotion = true});
  provideContainer(outer.get(), container());
  auto* shell = new KavroShell(outer.get());
  // Moving the pointer does not move the widget, so shell stays valid, and the fixture now
  // destroys the tree before its container.
  widget = std::move(outer);
  EXPECT_FALSE(motionReduced(shell->routeHost()));  // full motion by default

  // Until now the app's own choice outweighed the platform's wish. With "system" the outer scope's
  // reduced motion reaches the route host without a rebuild.
  container().notifier(motionChoiceProvider).set(MotionChoice::system);
  frames();
  EXPECT_TRUE(motionReduced(shell->routeHost()));

  EXPECT_FALSE(KavroThemeManager::forWidget(shell).isDark());
  container().notifier(themeChoiceProvider).set(ThemeChoice::dark);
  frames();
  EXPECT_TRUE(KavroThemeManager::forWidget(shell).isDark());
}

}  // namespace
}  // namespace kavro
