#pragma once
// The home of a signed-in device: the tabs the account may use, one navigation stack per tab (each
// remembers how deep the user went), the pages that belong to a fixed tab (settings, sync, orders,
// close till) opened from anywhere, and the reloads the shell drives from the ticks.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "app/shell_frame.h"
#include "core_bridge/generated/api/ids.h"
#include "app_core/roles.h"
#include "state/provider.h"
#include "state/widget_ref.h"
#include "toolkit/clock.h"

namespace kavro {

class ShellChrome;
class KavroTabStack;
class Navigator;
enum class AppRoute;

// A teller takes money (payments or a till), anyone else is a waiter.
ShellKind shellKindOf(const PermissionTest& can);


QString tabLabelKey(ShellTab tab);
QString ownedPageName(OwnedPage page);

// The tab buttons: a waiter has floor (with a floor plan), bills and me; a teller whose till is locked
// has till alone; any other teller sell, floor (with a floor plan), queue, orders and till.
QList<ShellTab> tabsFor(ShellKind kind, bool hasFloor, bool tillLocked);
// The tab shown when nothing else is selected or the selection is not available.
ShellTab startTabFor(ShellKind kind, bool tillLocked, AppRoute route, bool requireTableForOrders,
                     bool hasFloor);
// The stacks: the buttons, and for a teller the settings stack, which has no button.
QList<ShellTab> stacksFor(ShellKind kind, const QList<ShellTab>& buttons);
ShellTab ownerOf(OwnedPage page, ShellKind kind);

// What the shell shows of the order hub and the queue: whether a floor plan is loaded, the open bills
// ready to be charged, and the queue's badge.
struct ShellHubFacts {
  bool hasFloor = false;
  int readyBills = 0;
  int queueBadge = 0;
  bool operator==(const ShellHubFacts&) const = default;
};

// The loads the shell asks of the order hub and the queue, none awaited. Their failures stay with
// them (they keep the old data).
class ShellHubs {
 public:
  virtual ~ShellHubs() = default;
  // The order hub's first load, once per signed-in session.
  virtual void ensureInit() = 0;
  // The order hub's open tickets again.
  virtual void loadOrderTickets() = 0;
  // The queue's open tickets and online orders again.
  virtual void loadQueueTickets() = 0;
  virtual void loadDeliveryOrders() = 0;
};

// Bound by the application once the order hub and the queue exist; until then nothing is loaded: no
// floor plan, no badges, no loads to ask for.
extern Provider<ShellHubFacts> shellHubFactsProvider;
extern Provider<std::shared_ptr<ShellHubs>> shellHubsProvider;

// What a tab's or an owned page's screen is; the features replace these builders with their screens.
// Each is made under `parent`, so it finds the state container at once.
struct ShellScreens {
  std::function<QWidget*(ShellTab tab, ShellKind kind, QWidget* parent)> tabRoot;
  std::function<QWidget*(OwnedPage page, QWidget* parent)> ownedPage;
  std::function<QWidget*(const TicketId& ticketId, QWidget* parent)> bill;
};
// Each screen a page with its title and an empty state, until its feature replaces it.
ShellScreens pendingShellScreens();
extern Provider<ShellScreens> shellScreensProvider;

class RoleShell : public ShellFrame {
 public:
  explicit RoleShell(QWidget* parent = nullptr);
  ~RoleShell() override;

  // The tab shown at the last build, and the one last asked for.
  std::optional<ShellTab> currentTab() const { return currentTab_; }
  std::optional<ShellTab> selectedTab() const { return selectedTab_; }
  const QList<ShellTab>& tabButtons() const { return buttons_; }
  KavroShellScaffold* scaffold() const override { return scaffold_; }
  // The stack of a tab once the tab has been shown.
  KavroTabStack* stackOf(ShellTab tab) const;
  // The navigator of the current tab's stack.
  Navigator* activeStack() const;
  // Between the top bar and the tabs: where the chrome's banners stand.
  QWidget* bannerSlot() const override { return banners_; }

  // Shows `tab`, or returns the tab on screen to its first page.
  void select(ShellTab tab) override;
  // Opens an owned page on its owner tab, never twice.
  void openOwned(OwnedPage page) override;
  // The queue's open-bill action: the bill's page on the stack that `context` lies in, until it closes.
  QCoro::Task<> openBill(const QWidget* context, TicketId ticketId);

  // Raised once per incoming alert; it rings the ring tab's button while another tab is on screen.
  void raiseAlertPulse() override;
  int alertPulse() const { return alertPulse_; }
  // Bills for a waiter; for a teller the queue once its screen exists, bills before that.
  ShellTab ringTab();
  // Worked out again on every call: permissions can change under the same session.
  ShellKind kind() override;
  // The top bar, banners, person, re-authentication and alerts.
  ShellChrome* chrome() const { return chrome_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild();
  void onStackChanged();
  void openingStep(OwnedPage page, ShellTab owner);
  void layoutStacks();
  void afterFirstFrame();

  WidgetRef ref_;
  QWidget* content_;
  QWidget* banners_;
  QWidget* stackHost_;
  KavroShellScaffold* scaffold_;
  ShellChrome* chrome_ = nullptr;
  std::map<ShellTab, QPointer<KavroTabStack>> stacks_;
  QList<ShellTab> buttons_;
  QList<ShellTab> stackList_;
  std::optional<ShellTab> currentTab_;
  std::optional<ShellTab> selectedTab_;
  std::optional<AppRoute> lastRoute_;
  int alertPulse_ = 0;
  bool building_ = false;
  Timer deferredRebuild_;
  Timer firstFrame_;
  std::vector<Timer> deferredOpenings_;
};

}  // namespace kavro
