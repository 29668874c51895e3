#pragma once

#include <QList>
#include <QObject>
#include <QPalette>
#include <QPointer>

#include <chrono>
#include <functional>

#include "design_system/chrome_values.h"
#include "design_system/tokens/kavro_colors.h"

class QWidget;

namespace kavro {

class AnimationController;

// One of the two themes: a palette of the design system and what Qt's own widgets need from it.
struct KavroTheme {
  KavroColors colors;
  bool isDark = false;

  static const KavroTheme& light();
  static const KavroTheme& dark();
  static const KavroTheme& of(bool dark) { return dark ? KavroTheme::dark() : light(); }

  // The palette of Qt's own widgets (text, selections, scroll bars, tool tips) for `colors`.
  static QPalette qtPalette(const KavroColors& colors);
  // The font of text that names no style of its own: the sans family at Qt's default body size.
  static QFont defaultFont();
};

// Holds the theme shown by a tree of widgets (the whole application, or one subtree) and switches it.
// A switch can run as a transition: the palette moves from the colours shown at that moment to the new
// theme's as `setTransitionProgress` goes from 0 to 1, driven by whoever owns the frame ticker.
class KavroThemeManager : public QObject {
  Q_OBJECT

 public:
  // How long a theme switch animates.
  static constexpr std::chrono::milliseconds kSwitchDuration{200};

  explicit KavroThemeManager(QObject* parent = nullptr);
  ~KavroThemeManager() override;

  // The manager of widgets that have none of their own: the application frame's theme, so its switches
  // animate. It does not touch Qt's application palette until `setInstallsApplicationPalette(true)`.
  static KavroThemeManager& application();
  // The manager attached to the nearest ancestor of `widget` (itself included), else the application's.
  static KavroThemeManager& forWidget(const QWidget* widget);

  ThemeChoice choice() const { return choice_; }
  void setChoice(ThemeChoice choice);

  // Whether the theme in force (the target of a running transition) is the dark one.
  bool isDark() const { return dark_; }
  const KavroTheme& theme() const { return KavroTheme::of(dark_); }
  // The colours shown now: the theme's, or the blend while a transition runs.
  const KavroColors& colors() const { return shown_; }

  // Where the platform's brightness comes from. The default reads Qt's platform palette and is
  // re-read whenever that palette changes.
  void setPlatformBrightnessSource(std::function<bool()> isDark);
  // Re-reads the platform brightness (for sources that cannot notify).
  void platformBrightnessChanged();

  // With animation on, a switch starts a transition at progress 0, announces it with
  // `transitionStarted` and runs it linearly over `kSwitchDuration` on the clock's frames; the colours
  // follow `setTransitionProgress`. Off (the default of a manager of its own), and under reduced
  // motion at the first attached root (the platform's before one is attached), a switch shows the new
  // theme at once.
  void setAnimated(bool animated);
  bool isAnimated() const { return animated_; }
  void setTransitionProgress(double t);
  bool isTransitioning() const { return transitioning_; }

  // Makes this manager the theme of `root` and its descendants, and keeps `root`'s QPalette in step.
  void attach(QWidget* root);

  // Keeps Qt's palette for every widget class in step with this manager (the application's own
  // manager does this once the shell turns it on). The platform's palette stays readable through
  // QGuiApplication::palette(), so following the system keeps working.
  void setInstallsApplicationPalette(bool installs);

 Q_SIGNALS:
  // The colours shown changed (a switch or a transition step); widgets repaint through their palette.
  void colorsChanged();
  // A switch started a transition that should now run for `kSwitchDuration`.
  void transitionStarted();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool wantsDark() const;
  void retarget();
  void show(const KavroColors& colors);

  ThemeChoice choice_ = ThemeChoice::light;
  bool dark_ = false;
  bool animated_ = false;
  bool transitioning_ = false;
  bool installsAppPalette_ = false;
  KavroColors shown_;
  KavroColors from_;
  std::function<bool()> platformDark_;
  QList<QPointer<QWidget>> roots_;
  AnimationController* switch_;
};

// Whether a palette is dark: its window colour is darker than its text.
bool isDarkPalette(const QPalette& palette);

}  // namespace kavro
