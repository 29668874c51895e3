#include "design_system/theme.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QWidget>

#include "design_system/kavro_fonts.h"
#include "toolkit/animation_controller.h"
#include "toolkit/failure.h"
#include "toolkit/media.h"

namespace kavro {

namespace {
// Each root's manager. Every painted control asks for its colours, so the walk up to the root
// compares pointers rather than reading a named property on every ancestor.
QHash<const QWidget*, KavroThemeManager*>& managedRoots() {
  static QHash<const QWidget*, KavroThemeManager*> roots;
  return roots;
}
}  // namespace

const KavroTheme& KavroTheme::light() {
  static const KavroTheme theme{KavroColors::light(), false};
  return theme;
}

const KavroTheme& KavroTheme::dark() {
  static const KavroTheme theme{KavroColors::dark(), true};
  return theme;
}

QPalette KavroTheme::qtPalette(const KavroColors& c) {
  QPalette p;
  const auto set = [&p](QPalette::ColorRole role, const QColor& color) {
    p.setColor(QPalette::All, role, color);
  };
  set(QPalette::Window, c.canvas);
  set(QPalette::WindowText, c.text);
  set(QPalette::Base, c.surface);
  set(QPalette::AlternateBase, c.surfaceSunken);
  set(QPalette::Text, c.text);
  set(QPalette::PlaceholderText, c.textMuted);
  set(QPalette::Button, c.surfaceSunken);
  set(QPalette::ButtonText, c.text);
  set(QPalette::BrightText, c.onInk);
  set(QPalette::Highlight, c.ink);
  set(QPalette::HighlightedText, c.onInk);
  set(QPalette::Link, c.accent);
  set(QPalette::LinkVisited, c.accent);
  set(QPalette::ToolTipBase, c.surfaceRaised);
  set(QPalette::ToolTipText, c.text);
  // The bevel shades of Qt's styles: outlines and dividers.
  set(QPalette::Light, c.surface);
  set(QPalette::Midlight, c.hairline);
  set(QPalette::Mid, c.line);
  set(QPalette::Dark, c.line);
  set(QPalette::Shadow, c.ink);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, c.textMuted);
  return p;
}

QFont KavroTheme::defaultFont() {
  KavroFonts::load();
  return KavroFonts::sansFont(14, QFont::Normal);
}

bool isDarkPalette(const QPalette& palette) {
  return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
}

const KavroColors& KavroColors::of(const QWidget* widget) {
  return KavroThemeManager::forWidget(widget).colors();
}

KavroThemeManager::KavroThemeManager(QObject* parent)
    : QObject(parent),
      shown_(KavroColors::light()),
      from_(shown_),
      switch_(new AnimationController(AnimationController::Config{kSwitchDuration}, this)) {
  // The platform's reduced motion until a root is attached; then that root's (the motion choice).
  switch_->setMotionScope(nullptr);
  connect(switch_, &AnimationController::valueChanged, this, &KavroThemeManager::setTransitionProgress);
  platformDark_ = [] { return isDarkPalette(QGuiApplication::palette()); };
  if (qApp) qApp->installEventFilter(this);
}

KavroThemeManager::~KavroThemeManager() {
  // Widgets that outlive their manager fall back to the application's, never to a dangling one.
  managedRoots().removeIf([this](const auto& entry) { return entry.value() == this; });
}

KavroThemeManager& KavroThemeManager::application() {
  // Parented to the application so it goes with it.
  static QPointer<KavroThemeManager> manager;
  if (!manager) {
    manager = new KavroThemeManager(qApp);
    manager->setAnimated(true);
    // The desktop's colour-scheme setting where the portal answers, else the palette's lightness.
    manager->setPlatformBrightnessSource([] { return PlatformMedia::instance().dark(); });
    QObject::connect(&MediaSignals::instance(), &MediaSignals::changed, manager,
                     &KavroThemeManager::platformBrightnessChanged);
  }
  return *manager;
}

KavroThemeManager& KavroThemeManager::forWidget(const QWidget* widget) {
  const QHash<const QWidget*, KavroThemeManager*>& roots = managedRoots();
  for (const QWidget* w = widget; w && !roots.isEmpty(); w = w->parentWidget()) {
    if (const auto found = roots.constFind(w); found != roots.constEnd()) return **found;
  }
  return application();
}

bool KavroThemeManager::wantsDark() const {
  switch (choice_) {
    case ThemeChoice::light:
      return false;
    case ThemeChoice::dark:
      return true;
    case ThemeChoice::system:
      return platformDark_ && platformDark_();
  }
  return false;
}

void KavroThemeManager::setChoice(ThemeChoice choice) {
  choice_ = choice;
  retarget();
}

void KavroThemeManager::setPlatformBrightnessSource(std::function<bool()> isDark) {
  platformDark_ = std::move(isDark);
  retarget();
}

void KavroThemeManager::platformBrightnessChanged() {
  retarget();
}

void KavroThemeManager::setAnimated(bool animated) {
  animated_ = animated;
  // Turning animation off mid-transition lands on the theme at once.
  if (!animated_ && transitioning_) {
    switch_->stop();
    setTransitionProgress(1.0);
  }
}

void KavroThemeManager::retarget() {
  const bool dark = wantsDark();
  if (dark == dark_) return;
  dark_ = dark;
  if (!animated_) {
    transitioning_ = false;
    show(theme().colors);
    return;
  }
  // A switch during a transition starts from the blend on screen, so nothing jumps.
  from_ = shown_;
  transitioning_ = true;
  Q_EMIT transitionStarted();
  // Last: under reduced motion the run ends (and lands on the theme) at once.
  if (transitioning_) switch_->forward(0.0);
}

void KavroThemeManager::setTransitionProgress(double t) {
  if (!transitioning_) return;
  t = std::clamp(t, 0.0, 1.0);
  if (t >= 1.0) {
    transitioning_ = false;
    show(theme().colors);
    return;
  }
  show(from_.lerp(&theme().colors, t));
}

void KavroThemeManager::show(const KavroColors& colors) {
  if (colors == shown_) return;
  shown_ = colors;
  const QPalette palette = KavroTheme::qtPalette(shown_);
  for (const QPointer<QWidget>& root : std::as_const(roots_))
    if (root) root->setPalette(palette);
  if (installsAppPalette_) QApplication::setPalette(palette, "QWidget");
  Q_EMIT colorsChanged();
}

void KavroThemeManager::attach(QWidget* root) {
  if (!root) return;
  QHash<const QWidget*, KavroThemeManager*>& roots = managedRoots();
  // Outlives this manager: another may take the root over.
  if (!roots.contains(root)) QObject::connect(root, &QObject::destroyed, [root] { managedRoots().remove(root); });
  roots.insert(root, this);
  roots_.removeAll(nullptr);
  if (!roots_.contains(root)) roots_.append(root);
  switch_->setMotionScope(roots_.first());
  root->setPalette(KavroTheme::qtPalette(shown_));
  root->setFont(KavroTheme::defaultFont());
}

void KavroThemeManager::setInstallsApplicationPalette(bool installs) {
  if (installs == installsAppPalette_) return;
  installsAppPalette_ = installs;
  if (installs) {
    QApplication::setPalette(KavroTheme::qtPalette(shown_), "QWidget");
    QApplication::setFont(KavroTheme::defaultFont(), "QWidget");
  } else {
    // Back to the platform's palette and font for every widget class.
    QApplication::setPalette(QGuiApplication::palette(), "QWidget");
    QApplication::setFont(QGuiApplication::font(), "QWidget");
  }
}

bool KavroThemeManager::eventFilter(QObject* watched, QEvent* event) {
  // A switch tells everyone who listens to colorsChanged and transitionStarted.
  if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && choice_ == ThemeChoice::system)
    runReported("platform theme change", [&] { retarget(); });
  return QObject::eventFilter(watched, event);
}

}  // namespace kavro
