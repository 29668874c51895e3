#pragma once
// The sign-in side against simcore: a themed window with a root navigator over a container whose core
// is a fresh simcore instance, the simulated clock fixed, and helpers to show the sign-in screen and
// let replies, frames and layouts settle.

#include <QCoreApplication>
#include <QSize>

#include "app/login_screen.h"
#include "app/pin_pad.h"
#include "app_core/core_access.h"
#include "app_core/app_state_support.h"
#include "app_core/auth_state.h"
#include "app_core/seams.h"
#include "app_core/shell_state.h"
#include "design_system/design_support.h"
#include "design_system/gallery_scene.h"
#include "simcore/sim_clock.h"
#include "toolkit/fake_clock.h"
#include "toolkit/navigator.h"

namespace kavro::test {

// A themed window over simcore with a root navigator; pages are pushed on it.
class SignInScene {
 public:
  explicit SignInScene(const Look& look = {"light_ltr", false, false}, QSize size = kTablet.size) : page(look) {
    simcore::SimClock::useManual(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC));
    if (look.rtl) sim.bridge().setLocale(QStringLiteral("ar"));
    provideContainer(&page, container);
    page.resize(size);
    root = new Navigator(&page);
    root->setGeometry(page.rect());
  }
  ~SignInScene() {
    delete root;
    clock.flush();
  }

  LoginScreen* showLogin() {
    // As the route host holds it: a child of the shell's page, filling it.
    auto* screen = new LoginScreen(&page);
    screen->setGeometry(page.rect());
    screen->raise();
    page.show();
    settle();
    return screen;
  }
  void settle(Millis time = Millis{1500}) {
    for (int i = 0; i < 10; ++i) test::deliver();
    clock.advance(time);
    for (int i = 0; i < 10; ++i) test::deliver();
    clock.advance(Millis{50});
    QCoreApplication::sendPostedEvents();  // layouts
  }
  TellerForm* form() { return page.findChild<TellerForm*>(QStringLiteral("login.teller")); }
  PinKey* key(const QString& name) { return page.findChild<PinKey*>(QStringLiteral("pin.key.") + name); }
  const AuthState& auth() { return container.notifier(authProvider).state(); }
  AppRoute route() { return container.read(shellProvider).route; }
  void tapKeys(const QString& digits) {
    for (const QChar c : digits) test::tap(key(QString(c)), clock);
    settle();
  }

  ScopedFakeClock clock;
  test::SimcoreCore sim;
  // Bound as the ready scope binds them.
  ProviderContainer container{{coreProvider.overrideWithValue(sim.core()),
                               reconfigureSheetProvider.overrideWithValue(&openReconfigureSheet)}};
  test::ThemedPage page;
  Navigator* root;
};

}  // namespace kavro::test
