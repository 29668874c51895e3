/*
 * Fills the shell's table of screen factories with the feature screens, laid over the pending set,
 * so a tab or page not handled here still gets a widget from the earlier factory. The factories
 * pass on the parent they are given, and code that needs the shell finds it by walking up the
 * parents at the moment of use.
 */
#include "app/feature_screens.h"

#include <QVBoxLayout>

#include "core_bridge/uitext.h"
#include "design_system/page.h"
#include "design_system/responsive.h"
#include "feature_floor/bill_screen.h"
#include "feature_floor/bills_screen.h"
#include "feature_floor/floor_screen.h"
#include "feature_history/order_history_screen.h"
#include "feature_order/sell_screen.h"
#include "feature_queue/queue_screen.h"
#include "feature_settings/me_screen.h"
#include "feature_settings/settings_screen.h"
#include "feature_settings/sync_section.h"
#include "feature_till/close_till_screen.h"
#include "feature_till/till_screen.h"
#include "state/wiring.h"

namespace kavro {

ShellScreens featureShellScreens() {
  ShellScreens screens = pendingShellScreens();
  // The capture copies the old factory before the assignment replaces it; a reference to screens
  // would make the fallback call itself.
  screens.tabRoot = [pending = screens.tabRoot](ShellTab tab, ShellKind kind, QWidget* parent) -> QWidget* {
    if (tab == ShellTab::till) {
      // Its orders link switches the shell to the orders tab.
      return new TillScreen([parent] {
        // Without a RoleShell among the ancestors the link does nothing.
        for (QWidget* w = parent; w; w = w->parentWidget())
          if (auto* shell = dynamic_cast<RoleShell*>(w)) return shell->select(ShellTab::orders);
      }, parent);
    }
    if (tab == ShellTab::sell) return new TakeawaySellScreen(false, parent);
    if (tab == ShellTab::settings) return new SettingsScreen(parent);
    if (tab == ShellTab::floor) return new floor::FloorScreen(kind == ShellKind::teller, parent);
    if (tab == ShellTab::me) return new MeScreen(parent);
    if (tab == ShellTab::orders) return new OrderHistoryScreen(OrdersScope::thisTill, parent);
    // For another shell kind the queue tab falls through to the pending factory.
    if (tab == ShellTab::queue && kind == ShellKind::teller) return makeQueueScreen(parent);
    if (tab == ShellTab::bills) return new BillsScreen(parent);
    return pending(tab, kind, parent);
  };
  screens.bill = [](const TicketId& ticketId, QWidget* parent) -> QWidget* { return new BillScreen(ticketId, true, parent); };
  screens.ownedPage = [pending = screens.ownedPage](OwnedPage page, QWidget* parent) -> QWidget* {
    if (page == OwnedPage::orders) return new OrderHistoryScreen(OrdersScope::thisTill, parent);
    if (page == OwnedPage::sync) return new SyncScreen(parent);
    if (page == OwnedPage::closeTill) return new CloseTillScreen(parent);
    if (page == OwnedPage::settings) return new SettingsScreen(parent);
    return pending(page, parent);
  };
  return screens;
}

}  // namespace kavro

namespace kavro {

QWidget* makeQueueScreen(QWidget* parent) {
  // The ticket is taken by value, so the coroutine frame keeps its own copy across the await, and
  // the lambda captures nothing that could go away meanwhile.
  OpenBill open = [](QWidget* context, TicketView ticket) -> QCoro::Task<> {
    // Ends at the nearest RoleShell, or at null, in which case no bill opens.
    QWidget* at = context;
    while (at && !dynamic_cast<RoleShell*>(at)) at = at->parentWidget();
    auto* shell = dynamic_cast<RoleShell*>(at);
    if (!shell) co_return;
    QCoro::Task<> opening = shell->openBill(context, ticket.id());  // no temporary in the co_await
    co_await std::move(opening);
  };
  return new QueueScreen(QueueSegment::bills, std::move(open), parent);
}

}  // namespace kavro
