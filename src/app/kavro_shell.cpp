/*
 * Turns provider state into what the ready application shows: an inner widget picks the screen for
 * the current route, and the frame around it applies theme, texts, direction and motion. Both hold
 * a WidgetRef whose callback is their rebuild(), run once by hand in the constructor and
 * afterwards when a watched value changes. The frame applies its settings before it builds its
 * children, so the first screen is created with labels and direction in place. The Qt translator
 * is state of the whole process, not of one window.
 */
#include "app/kavro_shell.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

#include <functional>
#include <memory>
#include <optional>

#include "app/app_toast_layer.h"
#include "app/device_setup.h"
#include "app/login_screen.h"
#include "app/orientation_probe.h"
#include "app/role_shell.h"
#include "app_core/app_toast.h"
#include "app_core/appearance_state.h"
#include "app_core/core_access.h"
#include "app_core/language.h"
#include "app_core/roles.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/api/routes.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/field.h"
#include "design_system/input.h"
#include "design_system/page.h"
#include "design_system/theme.h"
#include "toolkit/cross_fade_switcher.h"
#include "toolkit/failure.h"
#include "toolkit/navigator.h"

namespace kavro {

namespace {

constexpr Millis kRouteFade{300};

// Doubles as the state flag: non-null exactly while the Arabic texts are installed.
QTranslator* installedQtTexts = nullptr;

}  // namespace

// "ar-EG" is cut at index 2 and gives "ar"; "en" has no separator and comes back whole, as does an
// empty code.
QString languageOf(const QString& code) {
  const qsizetype cut = code.indexOf(QRegularExpression(QStringLiteral("[-_]")));
  return cut < 0 ? code : code.left(cut);
}

void applyQtSystemTexts(const QString& language) {
  const bool arabic = language == QLatin1String("ar");
  // Both sides agree when the wanted state is already in place, so repeated calls from rebuild()
  // neither reload nor reinstall.
  if (arabic == (installedQtTexts != nullptr)) return;
  if (!arabic) {
    QCoreApplication::removeTranslator(installedQtTexts);
    delete installedQtTexts;
    installedQtTexts = nullptr;
    return;
  }
  auto texts = std::make_unique<QTranslator>(QCoreApplication::instance());
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // On failure the unique_ptr frees the translator and the flag stays null, so the next call with
  // "ar" tries the load again.
  if (!texts->load(QLocale(QLocale::Arabic), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
    qWarning("kavro: Qt's Arabic texts (qtbase_ar.qm) are missing from %s", qPrintable(folder));
    return;
  }
  // From here the application object owns it as its parent, until a change of language deletes it
  // above.
  installedQtTexts = texts.release();
  QCoreApplication::installTranslator(installedQtTexts);
}

bool qtSystemTextsArabic() {
  return installedQtTexts != nullptr;
}

// ---- route host -----------------------------------------------------------------------------------

RouteHost::RouteHost(QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), switcher_(new CrossFadeSwitcher(this, kRouteFade)) {
  setObjectName(QStringLiteral("routeHost"));
  // Runs in the body because rebuild() needs switcher_, which is initialised after ref_.
  ref_.rebuildNow();
}

QString RouteHost::screenKind() const {
  return switcher_->currentKey();
}

QWidget* RouteHost::screen() const {
  return switcher_->current();
}

bool RouteHost::kitchenOnly() {
  // Worked out again whenever the signed-in account changes, not when its permissions do.
  ref_.select(shellProvider, [](const ShellState& shell) -> std::optional<QString> {
    // No session is a value of its own, so signing in or out counts as a change just as a switch
    // of account does.
    if (!shell.session) return std::nullopt;
    return shell.session->userId();
  });
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  try {
    return isKitchenOnly([&core](const QString& key) { return core->can(key); });
  } catch (...) {
    // A core that cannot answer gets the sign-in screen, which explains itself.
    reportUnhandled(std::current_exception(), "kitchen-only test");
    return false;
  }
}

void RouteHost::rebuild() {
  const AppRoute route = ref_.select(shellProvider, [](const ShellState& shell) { return shell.route; });
  QString kind;
  std::function<QWidget*(QWidget*)> build;
  switch (route) {
    case AppRoute::deviceSetup:
      if (kitchenOnly()) {
        kind = QStringLiteral("kitchenAccount");
        build = [](QWidget* parent) { return new KitchenAccountScreen(parent); };
        break;
      }
      // An account that is not kitchen-only gets the sign-in screen on this route too.
      [[fallthrough]];
    case AppRoute::login:
      kind = QStringLiteral("login");
      build = [](QWidget* parent) { return new LoginScreen(parent); };
      break;
    case AppRoute::openTill:
    case AppRoute::order:
    case AppRoute::waiterTickets:
      kind = QStringLiteral("roleShell");
      build = [](QWidget* parent) { return new RoleShell(parent); };
      break;
  }
  // The same kind keeps its screen, which follows the route itself.
  switcher_->switchTo(kind, build);
}

void RouteHost::resizeEvent(QResizeEvent*) {
  switcher_->setGeometry(rect());
}

// ---- frame ------------------------------------------------------------------------------------------

KavroShell::KavroShell(QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      page_(nullptr),
      doneBar_(nullptr),
      routeHost_(nullptr) {
  setObjectName(QStringLiteral("kavroShell"));
  KavroThemeManager& theme = KavroThemeManager::application();
  theme.setInstallsApplicationPalette(true);
  theme.attach(this);
  // The stored theme is there from the first frame; only later changes animate.
  theme.setAnimated(false);
  // rebuild() must not touch page_, doneBar_ or routeHost_ without a check: they are still null
  // during this first run.
  ref_.rebuildNow();
  theme.setAnimated(true);
  // Each built where its container can be found above it, then wrapped from the inside out.
  routeHost_ = new RouteHost(this);
  // The route host is the home page of the root navigator, on which sheets, dialogs and top cards
  // cover every screen.
  rootNavigator_ = new Navigator;
  rootNavigator_->setObjectName(QStringLiteral("rootNavigator"));
  Route::Settings home;
  home.name = QStringLiteral("home");
  home.forwardDuration = Millis{0};
  RouteHost* host = routeHost_;
  // The page hands over the host built above instead of making one, so routeHost_ and the home
  // page are the same widget.
  rootNavigator_->pushRoute(std::make_unique<PageRoute>([host] { return host; }, home));
  page_ = new AppToastLayer(rootNavigator_, this);
  page_->setObjectName(QStringLiteral("shellPage"));
  doneBar_ = new KavroKeyboardDoneBar(page_, this);
}

void KavroShell::rebuild() {
  const ThemeChoice theme = ref_.watch(themeChoiceProvider);
  const MotionChoice motion = ref_.watch(motionChoiceProvider);
  const bool rtl = ref_.select(localeProvider, [](const LocaleState& locale) { return locale.rtl; });
  // Reduced to the language, "en-US" and "en_GB" both select "en".
  const QString language =
      ref_.select(localeProvider, [](const LocaleState& locale) { return languageOf(locale.code); });

  KavroThemeManager::application().setChoice(theme);
  // These three texts are set on the classes, not on one widget, and are fetched again on each
  // rebuild so that they follow the language.
  KavroKeyboardDone::setLabel(trKey(*ref_.read(bridgeProvider), QStringLiteral("common.done")));
  KavroField::setRefusalText(trKey(*ref_.read(bridgeProvider), QStringLiteral("err.text_refused")));
  KavroHeader::setBackLabel(trKey(*ref_.read(bridgeProvider), QStringLiteral("common.back")));
  const bool arabic = language == QLatin1String("ar");
  // Every language but "ar" gets the English locale.
  setLocale(QLocale(arabic ? QLocale::Arabic : QLocale::English));
  applyQtSystemTexts(language);
  // The core decides the direction, not the locale.
  setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
  motionScope(this, motion);
}

void KavroShell::resizeEvent(QResizeEvent*) {
  doneBar_->setGeometry(rect());
  // Once it has a real size: a probe installed earlier would classify from a placeholder size.
  if (!probed_ && !size().isEmpty()) {
    // A size such as 1280 x 0 is still empty and leaves this for a later resize; the first real
    // one sets the page's geometry before the probe is installed on it.
    probed_ = true;
    page_->setGeometry(rect());
    installOrientationProbe(page_);
  }
}

}  // namespace kavro
