/*
 * Turns the session, the till lock, the permissions and the hub facts into tabs, and keeps one
 * navigation stack per visited tab. The free functions decide which tabs, stacks, start tab and
 * page owner apply, without touching widgets; rebuild() puts their answers on screen. select() and
 * openOwned() record the wanted tab and ask for a rebuild, which may fall back to the start tab.
 * Changes inside a stack also lead to a rebuild, put off while a build or a frame's callbacks are
 * running. Tick listeners ask the hubs for reloads.
 */
#include "app/role_shell.h"

#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "app/shell_chrome.h"
#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "core_bridge/generated/api/routes.h"
#include "core_bridge/generated/api/till.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/chrome.h"
#include "design_system/page.h"
#include "design_system/responsive.h"
#include "design_system/states.h"
#include "design_system/tab_stack.h"
#include "feature_checkout/pending_page.h"
#include "toolkit/async.h"
#include "toolkit/failure.h"
#include "toolkit/media.h"
#include "toolkit/navigator.h"

namespace kavro {

Provider<ShellHubFacts> shellHubFactsProvider([](Ref&) { return ShellHubFacts{}; });
// Null stands for no hubs, so the shell tests the pointer before it asks for a load.
Provider<std::shared_ptr<ShellHubs>> shellHubsProvider([](Ref&) {
  return std::shared_ptr<ShellHubs>();
});
Provider<ShellScreens> shellScreensProvider([](Ref&) { return pendingShellScreens(); });

namespace {

struct TabLook {
  const char* labelKey;
  KavroGlyph glyph;
};

TabLook lookOf(ShellTab tab) {
  switch (tab) {
    case ShellTab::sell:
      return {"nav.sell", KavroGlyph::bag};
    case ShellTab::floor:
      return {"nav.floor", KavroGlyph::grid};
    case ShellTab::queue:
      return {"nav.queue", KavroGlyph::inbox};
    case ShellTab::orders:
      return {"nav.orders", KavroGlyph::list};
    case ShellTab::till:
      return {"nav.till", KavroGlyph::wallet};
    case ShellTab::bills:
      return {"nav.bills", KavroGlyph::receipt};
    case ShellTab::me:
      return {"nav.me", KavroGlyph::user};
    case ShellTab::settings:
      return {"settings.title", KavroGlyph::settings};
  }
  // The switch has no default, so a compiler's switch warning can point out a tab added without a
  // look. This line serves only a value outside the enum.
  return {"nav.sell", KavroGlyph::bag};
}

// The kind is unnamed because both kinds get the same placeholder; it is there to match the
// signature of ShellScreens::tabRoot.
QWidget* pendingTabRoot(ShellTab tab, ShellKind, QWidget* parent) {
  switch (tab) {
    case ShellTab::sell:
      return new PendingPage(QStringLiteral("nav.sell"), QStringLiteral("bag.fill"),
                             QStringLiteral("screen.sell"), parent);
    case ShellTab::floor:
      return new PendingPage(QStringLiteral("floor.title"), QStringLiteral("table"),
                             QStringLiteral("screen.floor"), parent);
    case ShellTab::queue:
      return new PendingPage(QStringLiteral("queue.title"), QStringLiteral("tray"),
                             QStringLiteral("screen.queue"), parent);
    case ShellTab::orders:
      return new PendingPage(QStringLiteral("history.title"), QStringLiteral("list.bullet"),
                             QStringLiteral("screen.orders"), parent);
    case ShellTab::till:
      return new PendingPage(QStringLiteral("nav.till"), QStringLiteral("wallet"),
                             QStringLiteral("screen.till"), parent);
    case ShellTab::bills:
      return new PendingPage(QStringLiteral("bills.title"), QStringLiteral("receipt"),
                             QStringLiteral("screen.bills"), parent);
    case ShellTab::me:
      return new PendingPage(QStringLiteral("nav.me"), QStringLiteral("person"), QStringLiteral("screen.me"),
                             parent);
    case ShellTab::settings:
      return new PendingPage(QStringLiteral("settings.title"), QStringLiteral("gearshape"),
                             QStringLiteral("screen.settings"), parent);
  }
  return nullptr;
}

QWidget* pendingOwnedPage(OwnedPage page, QWidget* parent) {
  switch (page) {
    case OwnedPage::settings:
      // The kind passed here has no effect, as pendingTabRoot() ignores it.
      return pendingTabRoot(ShellTab::settings, ShellKind::teller, parent);
    case OwnedPage::sync:
      return new PendingPage(QStringLiteral("sync.title"), QStringLiteral("icloud.and.arrow.up"),
                             QStringLiteral("screen.sync"), parent);
    case OwnedPage::orders:
      return pendingTabRoot(ShellTab::orders, ShellKind::teller, parent);
    case OwnedPage::closeTill:
      return new PendingPage(QStringLiteral("till.close_title"), QStringLiteral("lock"),
                             QStringLiteral("screen.closeTill"), parent);
  }
  return nullptr;
}

}  // namespace

// ---- the rules ---------------------------------------------------------------------------------------

ShellKind shellKindOf(const PermissionTest& can) {
  return takesMoney(can) ? ShellKind::teller : ShellKind::waiter;
}

QString tabLabelKey(ShellTab tab) {
  return QString::fromLatin1(lookOf(tab).labelKey);
}

// These names identify pages within a stack: openingStep() gives one to each route it pushes and
// looks for it later. They must stay distinct, or one page would be taken for another.
QString ownedPageName(OwnedPage page) {
  switch (page) {
    case OwnedPage::settings:
      return QStringLiteral("settings");
    case OwnedPage::sync:
      return QStringLiteral("sync");
    case OwnedPage::orders:
      return QStringLiteral("orders");
    case OwnedPage::closeTill:
      return QStringLiteral("closeTill");
  }
  return {};
}

// The lock matters to tellers alone, as the waiter's case returns first. An unlocked teller
// without a floor plan gets sell, queue, orders and till; a waiter with one gets floor, bills and
// me.
QList<ShellTab> tabsFor(ShellKind kind, bool hasFloor, bool tillLocked) {
  QList<ShellTab> tabs;
  if (kind == ShellKind::waiter) {
    if (hasFloor) tabs << ShellTab::floor;
    return tabs << ShellTab::bills << ShellTab::me;
  }
  if (tillLocked) return {ShellTab::till};
  tabs << ShellTab::sell;
  if (hasFloor) tabs << ShellTab::floor;
  return tabs << ShellTab::queue << ShellTab::orders << ShellTab::till;
}

// The answer must be among the tabs that tabsFor() gives for the same facts, because rebuild()
// falls back to it without another check. That is why a required table counts only with a floor
// plan: a teller who needs a table but has no plan starts on sell.
ShellTab startTabFor(ShellKind kind, bool tillLocked, AppRoute route, bool requireTableForOrders,
                     bool hasFloor) {
  if (kind == ShellKind::waiter) return hasFloor ? ShellTab::floor : ShellTab::bills;
  if (tillLocked || route == AppRoute::openTill) return ShellTab::till;
  return requireTableForOrders && hasFloor ? ShellTab::floor : ShellTab::sell;
}

QList<ShellTab> stacksFor(ShellKind kind, const QList<ShellTab>& buttons) {
  QList<ShellTab> stacks = buttons;
  // Added after the lock has narrowed the buttons, so a teller with a locked till still has two
  // stacks, till and settings.
  if (kind == ShellKind::teller) stacks << ShellTab::settings;
  return stacks;
}

// The owner may be a tab the kind has no stack for, such as orders or till for a waiter, so
// callers must check it against the current stack list.
ShellTab ownerOf(OwnedPage page, ShellKind kind) {
  switch (page) {
    case OwnedPage::settings:
    case OwnedPage::sync:
      return kind == ShellKind::teller ? ShellTab::settings : ShellTab::me;
    case OwnedPage::orders:
      return ShellTab::orders;
    case OwnedPage::closeTill:
      return ShellTab::till;
  }
  return ShellTab::settings;
}

ShellScreens pendingShellScreens() {
  return ShellScreens{
      .tabRoot = pendingTabRoot,
      .ownedPage = pendingOwnedPage,
      .bill =
          [](const TicketId&, QWidget* parent) {
            return new PendingPage(QStringLiteral("nav.bills"), QStringLiteral("receipt"),
                                   QStringLiteral("screen.bill"), parent);
          },
  };
}

// ---- the shell ---------------------------------------------------------------------------------------

RoleShell::RoleShell(QWidget* parent)
    : ShellFrame(parent),
      ref_(this, [this] { rebuild(); }),
      content_(new QWidget),
      banners_(new QWidget(content_)),
      stackHost_(new QWidget(content_)),
      scaffold_(nullptr) {
  setObjectName(QStringLiteral("roleShell"));
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(banners_);
  column->addWidget(stackHost_, 1);
  banners_->setObjectName(QStringLiteral("roleShell.banners"));
  auto* bannerColumn = new QVBoxLayout(banners_);
  bannerColumn->setContentsMargins(0, 0, 0, 0);
  banners_->hide();
  stackHost_->setObjectName(QStringLiteral("roleShell.stacks"));
  // The stacks are not in a layout. The filter hears the host's resize so that layoutStacks() can
  // size them by hand.
  stackHost_->installEventFilter(this);
  scaffold_ = new KavroShellScaffold(content_, this);

  // The route turning to open-till shows the till.
  ref_.listen(shellProvider, [this](const ShellState* previous, const ShellState& next) {
    // Acts on the turn into open-till only. Another change of the shell state while the route
    // stays there does not pull the teller back from a tab chosen since.
    if (next.route == AppRoute::openTill && (!previous || previous->route != AppRoute::openTill)) {
      select(ShellTab::till);
    }
  });
  ref_.listen(ticketTickProvider, [this](const qint64&) {
    // Read at each tick, so hubs that are bound later are picked up without listening again.
    const std::shared_ptr<ShellHubs> hubs = ref_.read(shellHubsProvider);
    if (!hubs) return;
    hubs->loadOrderTickets();
    if (kind() == ShellKind::teller) hubs->loadQueueTickets();
  });
  ref_.listen(deliveryTickProvider, [this](const qint64&) {
    const std::shared_ptr<ShellHubs> hubs = ref_.read(shellHubsProvider);
    if (hubs && kind() == ShellKind::teller) hubs->loadDeliveryOrders();
  });
  // The first build comes before the chrome, so with a signed-in session the tabs and the current
  // stack are in place when ShellChrome receives the shell.
  ref_.rebuildNow();
  chrome_ = new ShellChrome(this);
  firstFrame_ = clock().nextFrame([this](Millis) { afterFirstFrame(); });
}

RoleShell::~RoleShell() = default;

void RoleShell::afterFirstFrame() {
  const std::shared_ptr<ShellHubs> hubs = ref_.read(shellHubsProvider);
  if (!hubs) return;
  hubs->ensureInit();
  if (kind() == ShellKind::teller) {
    hubs->loadQueueTickets();
    hubs->loadDeliveryOrders();
  }
}

ShellKind RoleShell::kind() {
  // Worked out again on every use: permissions can change under the same session.
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  try {
    return shellKindOf([&core](const QString& key) { return core->can(key); });
  } catch (...) {
    reportUnhandled(std::current_exception(), "role shell kind");
    // When the permissions can't be read, the shell falls back to the kind without the selling,
    // till and settings tabs.
    return ShellKind::waiter;
  }
}

// Null means that the tab has not been shown yet or that its stack has been destroyed, which the
// QPointer notices.
KavroTabStack* RoleShell::stackOf(ShellTab tab) const {
  auto it = stacks_.find(tab);
  return it == stacks_.end() ? nullptr : it->second.data();
}

Navigator* RoleShell::activeStack() const {
  if (!currentTab_) return nullptr;
  KavroTabStack* stack = stackOf(*currentTab_);
  return stack ? stack->navigator() : nullptr;
}

ShellTab RoleShell::ringTab() {
  if (kind() == ShellKind::waiter) return ShellTab::bills;
  return stackOf(ShellTab::queue) ? ShellTab::queue : ShellTab::bills;
}

void RoleShell::raiseAlertPulse() {
  // A running count rather than a flag, so that a second alert gives the button a new value even
  // if the first ring has not been seen.
  ++alertPulse_;
  ref_.rebuildNow();
}

void RoleShell::rebuild() {
  // Signed out, the shell is about to give way to the sign-in: building tabs for nobody would start
  // their screens' reads without a session.
  if (!ref_.select(shellProvider, [](const ShellState& shell) { return shell.session.has_value(); })) return;
  // Making a root screen or switching stacks may report a change. While this is set,
  // onStackChanged() puts the rebuild off instead of entering this one again.
  building_ = true;
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto [route, requireTable] = ref_.select(shellProvider, [](const ShellState& shell) {
    return std::pair(shell.route, shell.session ? shell.session->requireTableForOrders() : false);
  });
  const bool locked = ref_.select(shellProvider, [](const ShellState& shell) { return shell.lock.locked(); });
  const ShellHubFacts facts = ref_.watch(shellHubFactsProvider);
  const ShellScreens screens = ref_.watch(shellScreensProvider);
  const ShellKind shellKind = kind();

  buttons_ = tabsFor(shellKind, facts.hasFloor, locked);
  stackList_ = stacksFor(shellKind, buttons_);
  const QList<ShellTab>& stacks = stackList_;
  const ShellTab start = startTabFor(shellKind, locked, route, requireTable, facts.hasFloor);
  ShellTab current = selectedTab_.value_or(start);
  // selectedTab_ keeps the wish even when it can't be met. A teller on orders whose till locks
  // sees the till, and unlocking brings orders back if nothing else was selected meanwhile.
  if (!stacks.contains(current)) current = start;

  // A tab's root screen is made the first time it shows and kept from then on.
  if (!stackOf(current)) {
    auto* stack = new KavroTabStack(
        screens.tabRoot(current, shellKind, stackHost_), true, [this] { onStackChanged(); }, stackHost_);
    stack->setObjectName(QStringLiteral("roleShell.stack.") + QString::fromLatin1(lookOf(current).labelKey));
    stacks_[current] = stack;
  }
  currentTab_ = current;
  for (auto& [tab, stack] : stacks_) {
    if (!stack) continue;
    // Stacks whose tab has left the list are hidden, not deleted, so a returning tab still has its
    // pages.
    const bool shown = tab == current && stacks.contains(tab);
    stack->setActive(shown);
    stack->setVisible(shown);
  }
  layoutStacks();

  // The index is -1 when the ring tab has no button. For a teller whose queue has not been shown
  // yet ringTab() answers bills, no index matches, and no button rings.
  const int ringIndex = buttons_.indexOf(ringTab());
  QList<KavroTab> tabs;
  for (int i = 0; i < buttons_.size(); ++i) {
    const ShellTab tab = buttons_[i];
    KavroTab button;
    button.label = trKey(*core, tabLabelKey(tab));
    button.glyph = lookOf(tab).glyph;
    if (tab == ShellTab::bills) button.badge = facts.readyBills;
    if (tab == ShellTab::queue) button.badge = facts.queueBadge;
    // After the third alert the ring tab's button gets 3, or 0 while that tab is on screen.
    button.ring = i == ringIndex && tab != current ? alertPulse_ : 0;
    tabs << button;
  }
  // On the teller's settings stack the index is -1, as settings has no button. The callback checks
  // its index against the buttons of the moment, since a later build may have shortened the list.
  scaffold_->setTabs(tabs, int(buttons_.indexOf(current)), [this](int index) {
    if (index >= 0 && index < buttons_.size()) select(buttons_[index]);
  });
  building_ = false;
}

// Choosing the current tab again only pops its stack and leaves selectedTab_ alone. If that tab
// has no stack, it falls through to a rebuild, which makes one.
void RoleShell::select(ShellTab tab) {
  if (currentTab_ == tab) {
    if (Navigator* nav = activeStack()) {
      nav->popUntil([](const Route& route) { return route.isFirst(); });
      return;
    }
  }
  selectedTab_ = tab;
  ref_.rebuildNow();
}

// Brings the owner's tab forward before touching its stack. A teller opening sync from sell is
// moved to settings, the rebuild makes that stack if needed, and the page is then pushed there.
void RoleShell::openOwned(OwnedPage page) {
  const ShellTab owner = ownerOf(page, kind());
  if (currentTab_ != owner) {
    selectedTab_ = owner;
    ref_.rebuildNow();
  }
  if (stackList_.contains(owner) && stackOf(owner)) {
    openingStep(page, owner);
    return;
  }
  // The owner's stack comes with a later build: try again after the frame.
  std::erase_if(deferredOpenings_, [](const Timer& timer) { return !timer.isActive(); });
  // Each opening that waits has a timer of its own, so several can be pending; the finished ones
  // were dropped just above.
  deferredOpenings_.push_back(clock().nextFrame([this, page, owner](Millis) { openingStep(page, owner); }));
}

void RoleShell::openingStep(OwnedPage page, ShellTab owner) {
  // A tab that is not in the stack list now (orders while the till is locked) keeps its pages as
  // they are.
  KavroTabStack* stack = stackList_.contains(owner) ? stackOf(owner) : nullptr;
  if (!stack) return;
  Navigator* nav = stack->navigator();
  if (page == OwnedPage::settings && owner == ShellTab::settings) {
    // The teller's settings stack starts with the settings screen itself.
    nav->popUntil([](const Route& route) { return route.isFirst(); });
    return;
  }
  const QString name = ownedPageName(page);
  // Goes back to the page if it already lies in the stack, otherwise to the first page. With
  // settings, sync and a detail page, asking for sync removes the detail page and ends there; with
  // settings and a detail page, it returns to settings and pushes sync.
  nav->popUntil([&name](const Route& route) { return route.name() == name || route.isFirst(); });
  if (nav->top() && nav->top()->name() == name) return;
  const ShellScreens screens = ref_.read(shellScreensProvider);
  // The builders are captured by value because the route may make its page after this call has
  // returned.
  nav->pushRoute(KavroPages::pageRoute([screens, page, nav] { return screens.ownedPage(page, nav); }, name));
}

// The ticket id is taken by value, so it lives in the coroutine's frame while the page is open.
// The context is used only before the first suspension. Without a navigator around it, the task
// ends at once.
QCoro::Task<> RoleShell::openBill(const QWidget* context, TicketId ticketId) {
  const ShellScreens screens = ref_.read(shellScreensProvider);
  Navigator* nav = KavroPages::navigatorOf(context);
  if (!nav) co_return;
  auto route = KavroPages::pageRoute([screens, ticketId, nav] { return screens.bill(ticketId, nav); });
  co_await nav->push<bool>(std::move(route));
}

void RoleShell::onStackChanged() {
  // A change heard while a frame steps its animations (or while this shell builds) waits for the
  // frame's end.
  if (building_ || clock().inFrameCallbacks()) {
    // One pending rebuild is enough: three changes within a frame lead to a single build, which
    // reads the state as it is by then.
    if (!deferredRebuild_.isActive()) {
      deferredRebuild_ = clock().after(Millis{0}, [this] { ref_.rebuildNow(); });
    }
    return;
  }
  ref_.rebuildNow();
}

void RoleShell::layoutStacks() {
  // The body keeps clear of no system area at the top (the top bar does), nor at the bottom on phones
  // (the tab bar does).
  QMarginsF safe = mediaOf(this).safePadding;
  safe.setTop(0);
  // With insets of 44 at the top and 34 at the bottom, a phone's body gets 0 and 0, and other
  // layouts get 0 and 34.
  if (layoutOf(this) == KavroLayout::phone) safe.setBottom(0);
  // Written only when it differs, so a resize that leaves the insets alone does not set the
  // override again.
  if (mediaOverrideOf(content_).safePadding != safe) overrideMedia(content_, {.safePadding = safe});
  // Hidden stacks are sized too, so a tab already has the right size when it comes back on screen.
  for (auto& [tab, stack] : stacks_) {
    if (stack) stack->setGeometry(stackHost_->rect());
  }
}

bool RoleShell::eventFilter(QObject* watched, QEvent* event) {
  if (watched == stackHost_ && event->type() == QEvent::Resize) layoutStacks();
  // The resize is only observed; the base class's answer lets it go on to the host.
  return QWidget::eventFilter(watched, event);
}

void RoleShell::resizeEvent(QResizeEvent*) {
  // The scaffold is in no layout either, so it is fitted by hand. The stacks follow here as well
  // as from the filter, so the insets are worked out again even if the host keeps its size.
  scaffold_->setGeometry(rect());
  layoutStacks();
}

}  // namespace kavro
