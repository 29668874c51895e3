#pragma once
// The application as it starts, for benchmarks that drive it as a person does: KavroApp over simcore in
// a temporary folder (the boot rig of the end-to-end tests), offscreen, 1180 × 800, the device
// activated; the teller signs in with a till of his own and goes to the Sell tab. The fake clock steps
// the frames, so a figure is the work of the taps, the core and the screens, not animation time.

#include <QApplication>
#include <QTest>

#include <memory>
#include <stdexcept>

#include "app/kavro_app.h"
#include "app/shell_support.h"
#include "design_system/amount_field.h"
#include "design_system/field.h"
#include "design_system/theme.h"
#include "e2e/app_hands.h"
#include "platform/freed_memory.h"
#include "simcore/sim_clock.h"

namespace kavro::bench {

namespace hands = kavro::test::hands;

class AppRig : public test::BootRig {
 public:
  AppRig() {
    mapLargeBlocksApart();  // as the application's start does
    simcore::SimClock::useManual(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC));
  }
  ~AppRig() {
    app.reset();
    container.reset();
    test::resetApplicationTheme();
  }

  // Boots the application on `env` as it stands then (a benchmark may replace env.startCore first).
  void boot() {
    container = makeContainer();
    app = std::make_unique<KavroApp>(*container, services);
    app->resize(1180, 800);
    app->show();
    QApplication::setActiveWindow(app.get());
    // The rounds below deliver posted events only; the window's exposure comes from the platform's
    // queue, and a window never exposed is never painted (a tap timed to a paint would wait for ever).
    if (!QTest::qWaitForWindowExposed(app.get()))
      throw std::runtime_error("the application's window was never exposed: nothing would be painted");
    hands::settle(*this, 60);
  }

  QWidget* shown(const char* name) const { return hands::shown(app.get(), QString::fromLatin1(name)); }
  bool tap(const char* name, int rounds = 30) { return hands::tapAndSettle(*this, shown(name), rounds); }
  bool tapReading(const char* scope, const char* label, int rounds = 30) {
    return hands::tapAndSettle(*this, hands::labelled(shown(scope), QString::fromUtf8(label)), rounds);
  }
  bool type(const char* field, const char* text) {
    auto* f = hands::shown<KavroField>(app.get(), QString::fromLatin1(field));
    return f != nullptr && hands::typeInto(*this, f->input(), QString::fromUtf8(text));
  }
  bool typeAmount(QWidget* scope, const char* text) {
    auto* f = hands::inside<KavroAmountField>(scope);
    return f != nullptr && hands::typeInto(*this, f->field()->input(), QString::fromUtf8(text));
  }

  // The teller signed in with a till of his own on the sell tab.
  bool openCounter() {
    for (const char* digit : {"pin.key.1", "pin.key.1", "pin.key.1", "pin.key.1"})
      if (!tap(digit, 2)) return false;
    if (!tap("login.sign_in", 60) || !typeAmount(shown("till.opening_form"), "150") ||
        !type("till.opening_reason", "Bank run this morning") || !tap("till.open_button", 60))
      return false;
    return tapReading("kavro.rail", "Sell", 60);
  }

  // No network or lifecycle events; a benchmark may put the realtime feed in before boot().
  ReadyScopeServices services = test::quietServices();
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<KavroApp> app;
};

}  // namespace kavro::bench
