/*
 * Checks how theme colours become a Qt palette and how a theme manager hands them to widgets. A
 * manager serves the subtree it is attached to, and widgets find it by climbing their parents,
 * with the application's manager as the fallback. A choice of light, dark or system selects the
 * colours, which land at once or blend over a transition. Transitions are driven by hand in one
 * test and by a fake clock in another. Tests that replace the application palette save it first
 * and put it back, because it is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QSignalSpy>

#include "design_system/theme.h"
#include "harness/report_capture.h"
#include "toolkit/animation_controller.h"
#include "toolkit/fake_clock.h"
#include "toolkit/media.h"

namespace kavro {
namespace {

TEST(KavroTheme, QtPaletteCarriesThePaletteRoles) {
  for (const KavroTheme* theme : {&KavroTheme::light(), &KavroTheme::dark()}) {
    const QPalette p = KavroTheme::qtPalette(theme->colors);
    EXPECT_EQ(p.color(QPalette::Window), theme->colors.canvas);
    EXPECT_EQ(p.color(QPalette::WindowText), theme->colors.text);
    EXPECT_EQ(p.color(QPalette::Base), theme->colors.surface);
    EXPECT_EQ(p.color(QPalette::Highlight), theme->colors.ink);
    EXPECT_EQ(p.color(QPalette::HighlightedText), theme->colors.onInk);
    EXPECT_EQ(p.color(QPalette::PlaceholderText), theme->colors.textMuted);
    EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Text), theme->colors.textMuted);
    EXPECT_EQ(isDarkPalette(p), theme->isDark);
  }
  // The loop compares each palette with its own theme's fields, so it would pass if both changed
  // together. These fixed values, alpha byte first, pin the canvas colours themselves.
  EXPECT_EQ(KavroTheme::light().colors.canvas.rgba(), 0xFFF1F3F3);
  EXPECT_EQ(KavroTheme::dark().colors.canvas.rgba(), 0xFF0F1A1E);
}

TEST(KavroThemeManager, AttachedSubtreesReadTheirManagersPalette) {
  QWidget root;
  auto* child = new QLabel(QStringLiteral("Kavro"), &root);
  KavroThemeManager manager;
  manager.setChoice(ThemeChoice::dark);
  // The choice is made before attaching, so attaching itself has to apply the current colours.
  // Only the root is attached; the label is reached through its parent.
  manager.attach(&root);
  EXPECT_EQ(KavroColors::of(child), KavroColors::dark());
  EXPECT_EQ(&KavroThemeManager::forWidget(child), &manager);
  // Text that names no colour takes `text`, in the sans family.
  EXPECT_EQ(child->palette().color(QPalette::WindowText).rgba(), 0xFFEEF3F4);
  // QFontInfo reports the font Qt resolved, not the one requested, so this also fails when the
  // family is not available to the application.
  EXPECT_EQ(QFontInfo(child->font()).family(), QStringLiteral("IBM Plex Sans Arabic"));

  auto* survivor = new QWidget(&root);
  {
    KavroThemeManager shortLived;
    shortLived.attach(survivor);
    EXPECT_EQ(&KavroThemeManager::forWidget(survivor), &shortLived);
  }
  // Its manager gone, the widget reads the manager above it, not a dangling one.
  EXPECT_EQ(&KavroThemeManager::forWidget(survivor), &manager);

  QWidget stray;
  EXPECT_EQ(&KavroThemeManager::forWidget(&stray), &KavroThemeManager::application());
  EXPECT_EQ(&KavroThemeManager::forWidget(nullptr), &KavroThemeManager::application());
}

TEST(KavroThemeManager, SwitchesAtOnceWhenNotAnimated) {
  QWidget root;
  KavroThemeManager manager;
  manager.attach(&root);
  // The spies are created after attaching, so the counts cover only the calls to setChoice.
  QSignalSpy changed(&manager, &KavroThemeManager::colorsChanged);
  QSignalSpy started(&manager, &KavroThemeManager::transitionStarted);
  EXPECT_EQ(manager.colors(), KavroColors::light());
  manager.setChoice(ThemeChoice::dark);
  EXPECT_TRUE(manager.isDark());
  EXPECT_EQ(manager.colors(), KavroColors::dark());
  EXPECT_EQ(root.palette().color(QPalette::Window), KavroColors::dark().canvas);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(started.count(), 0);
  manager.setChoice(ThemeChoice::dark);  // no change, no signal
  EXPECT_EQ(changed.count(), 1);
}

TEST(KavroThemeManager, AnimatedSwitchFollowsTheProgressFromWhatIsShown) {
  QWidget root;
  KavroThemeManager manager;
  manager.attach(&root);
  // No fake clock is used here; progress moves only through setTransitionProgress, which makes
  // each blend exact.
  manager.setAnimated(true);
  QSignalSpy started(&manager, &KavroThemeManager::transitionStarted);
  manager.setChoice(ThemeChoice::dark);
  EXPECT_EQ(started.count(), 1);
  EXPECT_TRUE(manager.isTransitioning());
  EXPECT_EQ(manager.colors(), KavroColors::light());  // progress 0

  manager.setTransitionProgress(0.5);
  const KavroColors halfway = KavroColors::light().lerp(&KavroColors::dark(), 0.5);
  EXPECT_EQ(manager.colors(), halfway);
  EXPECT_EQ(root.palette().color(QPalette::Window), halfway.canvas);

  // Switching back mid-way starts from the blend on screen.
  manager.setChoice(ThemeChoice::light);
  EXPECT_EQ(started.count(), 2);
  manager.setTransitionProgress(0.5);
  // The second blend starts from the halfway colours, not from dark. For a channel of 200 in light
  // and 100 in dark, the first half gives 150 and the second 175; restarting from dark would give
  // 150 again.
  EXPECT_EQ(manager.colors(), halfway.lerp(&KavroColors::light(), 0.5));
  manager.setTransitionProgress(1.0);
  EXPECT_FALSE(manager.isTransitioning());
  EXPECT_EQ(manager.colors(), KavroColors::light());

  // Turning animation off mid-transition lands on the theme.
  manager.setChoice(ThemeChoice::dark);
  manager.setTransitionProgress(0.3);
  // The transition stands at 0.3 here, so the manager has to jump the remaining distance itself.
  manager.setAnimated(false);
  EXPECT_EQ(manager.colors(), KavroColors::dark());
}

TEST(KavroThemeManager, SystemChoiceFollowsThePlatformBrightness) {
  KavroThemeManager manager;
  bool platformDark = true;
  // The flag is captured by reference, so the source returns its current value whenever the
  // manager asks. Changing the flag notifies nobody, which is why platformBrightnessChanged is
  // called after it.
  manager.setPlatformBrightnessSource([&platformDark] { return platformDark; });
  EXPECT_FALSE(manager.isDark());  // the choice is still light
  manager.setChoice(ThemeChoice::system);
  EXPECT_TRUE(manager.isDark());
  platformDark = false;
  manager.platformBrightnessChanged();
  EXPECT_FALSE(manager.isDark());
  platformDark = true;
  // An explicit choice outranks the platform: the source now says dark, yet the manager stays
  // light.
  manager.setChoice(ThemeChoice::light);
  manager.platformBrightnessChanged();
  EXPECT_FALSE(manager.isDark());
}

TEST(KavroThemeManager, DefaultSourceFollowsQtsPlatformPalette) {
  const QPalette original = QGuiApplication::palette();
  KavroThemeManager manager;
  manager.setInstallsApplicationPalette(true);
  manager.setChoice(ThemeChoice::system);
  // The machine running the test may be light or dark, so the test flips whichever it finds
  // instead of assuming one.
  const bool startedDark = manager.isDark();
  QGuiApplication::setPalette(
      KavroTheme::qtPalette(startedDark ? KavroColors::light() : KavroColors::dark()));
  // Nothing calls platformBrightnessChanged here; the manager has to notice the new application
  // palette by itself.
  EXPECT_EQ(manager.isDark(), !startedDark);
  // Installing our palette for every widget leaves the platform's readable.
  QWidget widget;
  // This widget is attached to no manager, so its colours can only come from the application
  // palette.
  EXPECT_EQ(widget.palette().color(QPalette::Window), manager.colors().canvas);
  QGuiApplication::setPalette(original);
  manager.setInstallsApplicationPalette(false);
}

TEST(KavroThemeManager, AnimatedSwitchRunsForTwoHundredMillisecondsOnTheClock) {
  // Declared first, the clock is destroyed last and outlives the manager whose animation runs on
  // it.
  ScopedFakeClock clock;
  QWidget root;
  KavroThemeManager manager;
  manager.attach(&root);
  manager.setAnimated(true);
  manager.setChoice(ThemeChoice::dark);
  clock.advance(Millis{96});
  EXPECT_TRUE(manager.isTransitioning());
  EXPECT_NE(manager.colors(), KavroColors::light());
  EXPECT_NE(manager.colors(), KavroColors::dark());
  // The total is now 96 + 112 = 208 ms, just past the 200 ms the switch takes.
  clock.advance(Millis{112});
  EXPECT_FALSE(manager.isTransitioning());
  EXPECT_EQ(manager.colors(), KavroColors::dark());
  EXPECT_EQ(root.palette().color(QPalette::Window), KavroColors::dark().canvas);

  // Animation stays enabled on the manager; the attached widget's reduced motion alone makes the
  // next switch immediate.
  overrideMedia(&root, {.reducedMotion = true});
  manager.setChoice(ThemeChoice::light);
  EXPECT_FALSE(manager.isTransitioning()) << "reduced motion lands at once";
  EXPECT_EQ(manager.colors(), KavroColors::light());
  EXPECT_TRUE(KavroThemeManager::application().isAnimated()) << "the application frame's switches animate";
}

TEST(KavroThemeManager, AFailingListenerOfAPlatformChangeIsReported) {
  test::ReportCapture capture;
  const QPalette original = QGuiApplication::palette();
  KavroThemeManager manager;
  bool platformDark = false;
  manager.setPlatformBrightnessSource([&platformDark] { return platformDark; });
  manager.setChoice(ThemeChoice::system);
  QObject::connect(&manager, &KavroThemeManager::colorsChanged,
                   [] { throw std::runtime_error("repaint broke"); });
  platformDark = true;
  // The source reads the flag, not the palette, so this call serves only as the notice that the
  // platform changed.
  QGuiApplication::setPalette(KavroTheme::qtPalette(KavroColors::dark()));
  // The flag is still true while the palette is restored, so the manager remains dark and no
  // second report is expected.
  QGuiApplication::setPalette(original);
  // The listener's exception must not undo the switch: the manager is dark and exactly one report
  // holds the message.
  EXPECT_TRUE(manager.isDark());
  EXPECT_EQ(capture.reports, std::vector<std::string>{"platform theme change: repaint broke"});
}

}  // namespace
}  // namespace kavro
