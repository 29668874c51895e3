// The features' screens as the ready scope binds them: the till tab shows the open-till content while
// the user has no open till, and the drawer home once one is open; the close page is an owned page; the
// sell tab is the selling screen; a teller's queue tab is the queue screen.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/feature_screens.h"
#include "app_core/shell_state.h"
#include "design_system/design_support.h"
#include "feature_history/history_state.h"
#include "feature_history/order_history_screen.h"
#include "feature_order/sell_screen.h"
#include "feature_queue/queue_fakes.h"
#include "feature_queue/queue_screen.h"
#include "feature_till/open_till_screen.h"
#include "design_system/button.h"
#include "feature_till/till_fakes.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

// One root widget lives through the whole test: it is built with no open till, the open button is
// tapped, and the same root must then hold the drawer home instead.
TEST(FeatureScreens, TheTillTabOpensATillThenShowsTheDrawerHome) {
  ScopedFakeClock clock;
  test::TillScope scope;
  // Nothing is typed into the screen before the tap, so the amount submitted comes from this
  // suggestion: 50000 here becomes "openTill 50000 [none]" in the call log.
  scope.core->suggestions = {50000};
  scope.core->onFormatStamp = [](const QString& s) { return s; };
  scope.core->syncView = TillOpenSyncView({.phase = QStringLiteral("done")});
  test::ThemedPage page(test::kLooks[0]);
  // The container is attached to the page before the tab is built under it, so the tab's widgets
  // work with this scope's fake core from the start.
  provideContainer(&page, scope.container);
  page.resize(800, 600);
  QWidget* root = featureShellScreens().tabRoot(ShellTab::till, ShellKind::teller, &page);
  root->setGeometry(page.rect());
  page.show();
  // No event loop runs in the test, so the fake clock's pending work and Qt's posted events have
  // to be pushed through by hand before any child is looked up.
  clock.flush();
  QCoreApplication::sendPostedEvents();
  auto* open = root->findChild<QWidget*>(QStringLiteral("till.open_screen"));
  ASSERT_TRUE(open);
  auto* button = root->findChild<KavroButton*>(QStringLiteral("till.open_button"));
  ASSERT_TRUE(button);
  test::tap(button, clock);
  clock.advance(Millis{100});
  QCoreApplication::sendPostedEvents();
  // The filter keeps each logged call that contains the text, so comparing with a one-entry list
  // also fails if the tap opens the till twice.
  EXPECT_EQ(scope.core->calls.filter(QStringLiteral("openTill")), QStringList({"openTill 50000 [none]"}));
  EXPECT_TRUE(scope.container.read(shellProvider).ownTill);
  EXPECT_FALSE(root->findChild<QWidget*>(QStringLiteral("till.open_screen")));
  EXPECT_EQ(root->objectName(), QStringLiteral("screen.till"));
  EXPECT_TRUE(root->findChild<QWidget*>(QStringLiteral("till.drawer_home")));
  QWidget* close = featureShellScreens().ownedPage(OwnedPage::closeTill, &page);
  EXPECT_EQ(close->objectName(), QStringLiteral("screen.closeTill"));
  // The sell tab is the counter's selling screen (not placed here: its core is the till's fake).
  std::unique_ptr<QWidget> sell(featureShellScreens().tabRoot(ShellTab::sell, ShellKind::teller, nullptr));
  // Built without a parent, the screen belongs to the unique_ptr, unlike the pages above, which
  // are handed the themed page.
  EXPECT_TRUE(dynamic_cast<TakeawaySellScreen*>(sell.get()));
  EXPECT_FALSE(static_cast<OrderScreen*>(sell.get())->isPushed());
}

TEST(FeatureScreens, TheOrdersTabAndPageShowTheOwnTillsSales) {
  ScopedFakeClock clock;
  test::TillScope scope;
  scope.core->ownTill = test::tillOf(QStringLiteral("till-1"));
  scope.core->orders = {test::orderOf(QStringLiteral("o-1"), false), test::orderOf(QStringLiteral("o-2"), true)};
  scope.core->onPaymentMethodLabel = [](const MethodId& key) { return key.wire(); };
  scope.core->onFormatStamp = [](const QString& s) { return s; };
  scope.core->onLoyaltySettings = [] { return LoyaltyProgrammeView(false, QString(), QString(), QString()); };
  // The till was written straight into the fake core, so the shell state must be refreshed to pick
  // it up before the orders tab is built.
  scope.container.notifier(shellProvider).refresh();
  test::ThemedPage page(test::kLooks[0]);
  provideContainer(&page, scope.container);
  page.resize(800, 600);
  QWidget* root = featureShellScreens().tabRoot(ShellTab::orders, ShellKind::teller, &page);
  root->setGeometry(page.rect());
  page.show();
  clock.flush();
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(dynamic_cast<OrderHistoryScreen*>(root));
  // The test never asks for a load: showing the tab has to fetch the two orders of the fake by
  // itself.
  EXPECT_EQ(scope.container.read(historyProvider).rows.size(), 2);
  EXPECT_TRUE(dynamic_cast<OrderHistoryScreen*>(featureShellScreens().ownedPage(OwnedPage::orders, &page)));
}

TEST(FeatureScreens, ATellersQueueTabIsTheQueueScreenOnTheSegmentAnAlertChose) {
  ScopedFakeClock clock;
  test::QueueScope scope;
  scope.core->onAppRoute = [] { return AppRoute::order; };
  scope.core->onTillLock = [] { return TillLockView({.canOpen = true}); };
  // The empty optionals mean that the teller has no open till and that no kitchen routing mode is
  // set.
  scope.core->onOwnOpenTill = [] { return std::optional<TillView>(); };
  scope.core->onKitchenRoutingMode = [] { return std::optional<QString>(); };
  scope.core->onFormatTime = [](const QString& s, TimeStyle) { return s; };
  scope.core->onFormatElapsedSince = [](const QString& s) { return s; };
  test::ThemedPage page(test::kLooks[0]);
  provideContainer(&page, scope.container);
  page.resize(800, 600);
  // The segment is set before the screen exists, so the screen must adopt what the provider
  // already holds and not reset it on entry.
  scope.container.notifier(incomingProvider).setSegment(QueueSegment::online);  // an alert's view, first
  QWidget* root = featureShellScreens().tabRoot(ShellTab::queue, ShellKind::teller, &page);
  root->setGeometry(page.rect());
  page.show();
  clock.flush();
  QCoreApplication::sendPostedEvents();
  auto* screen = dynamic_cast<QueueScreen*>(root);
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->shown(), QueueSegment::online);
  // Exactly one call is expected, so building, showing and flushing the screen together may not
  // load the list twice.
  EXPECT_EQ(scope.core->callsOf("listOpenTickets").size(), 1) << "entered: the three loads";
  EXPECT_EQ(featureShellScreens().tabRoot(ShellTab::queue, ShellKind::waiter, &page)->objectName(),
            QStringLiteral("screen.queue"))
      << "not a waiter's";
}

}  // namespace
}  // namespace kavro
