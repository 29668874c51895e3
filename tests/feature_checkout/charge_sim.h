/*
 * Runs a whole checkout in one thread: the simulated core, the provider container and the window
 * stand still until pump moves the fake clock, delivers the core's replies and sends Qt's posted
 * events. A test first builds a window with open or openLook, since the lookups go through it,
 * then acts and pumps. The task from showCharge is kept, and its result is read once it is ready.
 */
#pragma once
// The charge sheet over simcore: a teller's shift with karak and a croissant in the cart, the sheet shown
// in an overlay host of a given size or look, and the rounds of frames that let it settle.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <optional>
#include <utility>

#include "app_core/app_state_support.h"
#include "app_core/core_access.h"
#include "app_core/language_support.h"
#include "design_system/looks.h"
#include "design_system/panel.h"
#include "design_system/sheet_route.h"
#include "design_system/theme.h"
#include "feature_checkout/charge_body.h"
#include "feature_checkout/charge_sheet.h"
#include "feature_checkout/checkout_provider.h"
#include "feature_checkout/overlay_host.h"
#include "feature_checkout/payment_tiles.h"
#include "feature_checkout/teller_shift.h"
#include "simcore/test_control.h"
#include "toolkit/fake_clock.h"
#include "toolkit/media.h"

namespace kavro::test {

inline const QString kKarak = QStringLiteral("it-karak");          // 700
inline const QString kCroissant = QStringLiteral("it-croissant");  // 900

class ChargeSim : public ::testing::Test {
 protected:
  ScopedFakeClock clock;
  test::SimcoreCore sim;
  ProviderContainer c{{coreProvider.overrideWithValue(sim.core())}};
  std::unique_ptr<test::OverlayHost> host;
  std::optional<QCoro::Task<std::optional<ChargeOutcome>>> shown;

  void SetUp() override {
    test::openTellerShift(sim, c);
    add(kKarak);
    add(kCroissant);
  }
  // Replies a test held back are let go while the window still exists, so a charge waiting on one
  // can finish before the host is destroyed. The last pump clears what the closing left behind.
  void TearDown() override {
    simcore::TestControl::releaseDelayed();
    pump();
    host.reset();
    pump();
  }

  // Delivers once and then takes the result, so it suits calls that one delivery completes.
  template <class T>
  T settle(QCoro::Task<T>& task) {
    test::deliver();
    return test::takeResult(task);
  }
  void add(const QString& item) {
    auto added = sim.bridge().cartAdd(std::nullopt, item, QString(), 1);
    settle(added);
  }
  // The default of 12 rounds is 480 ms of fake time, and 30 rounds are 1.2 s.
  void pump(int rounds = 12) {
    for (int i = 0; i < rounds; ++i) {
      clock.advance(Millis{40});
      test::deliver();
      QCoreApplication::sendPostedEvents();
    }
  }
  void open(QSize size, ChargeTarget target = kDefaultCartTarget, ShowChargeActions actions = {}) {
    host = std::make_unique<test::OverlayHost>(c, size);
    QApplication::setActiveWindow(&host->window);
    shown.emplace(showCharge(host->home, std::move(target), std::move(actions)));
    pump();
  }
  ChargeSheet* sheet() { return host->find<ChargeSheet>("charge-sheet"); }
  // Gives null when the charge is not in a sheet page, as with the tablet's dialog.
  KavroSheetPage* sheetPage() {
    for (QWidget* w : host->nav->findChildren<QWidget*>())
      if (auto* page = dynamic_cast<KavroSheetPage*>(w)) return page;
    return nullptr;
  }
  const CheckoutState& state() { return holder().state(); }
  CheckoutNotifier& holder() { return c.notifier(checkoutProvider); }
  // A failed ASSERT here leaves only this helper; the calling test goes on.
  void tap(QWidget* w) {
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    pump();
  }
  QLineEdit* tendered() { return sheet()->cashSection()->tenderedField()->findChild<QLineEdit*>(); }
  bool done() { return shown && shown->isReady(); }
  // A window in `look` (theme, direction, language) for a screen.
  void openLook(QSize size, const test::Look& look) {
    host = std::make_unique<test::OverlayHost>(c, size);
    theme = std::make_unique<KavroThemeManager>();
    theme->setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
    theme->attach(&host->window);
    host->window.setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    test::setLanguage(c, look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
  }
  std::unique_ptr<KavroThemeManager> theme;
  // A panel host over the home page, `width` wide: its navigator and its first page.
  std::pair<Navigator*, QWidget*> openPanel(int width) {
    auto* panelNav = new Navigator;
    auto* panelHome = new QWidget;
    panelNav->pushRoute(std::make_unique<PageRoute>([panelHome] { return panelHome; }, Route::Settings{"menu"}));
    auto* panel = new KavroPanelHost(panelNav, host->home);
    panel->setNavigator(panelNav);
    panel->setGeometry(0, 0, width, host->window.height());
    panel->show();
    pump();
    return {panelNav, panelHome};
  }
  // Takes the outcome out of the task; check done() first, since an empty shown is dereferenced
  // here.
  std::optional<ChargeOutcome> result() { return test::takeResult(*shown); }
};

}  // namespace kavro::test
