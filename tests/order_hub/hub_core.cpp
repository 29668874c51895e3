/*
 * Answers the hub's calls from the fields of the scripted core. The constructor sets hooks for the
 * synchronous reads, while the asynchronous calls go through one shared helper that records,
 * holds, fails or answers them. The scope then places that core in a provider container as the
 * bridge, so the notifiers under test talk to it.
 */
#include "order_hub/hub_core.h"

namespace kavro::test {

// The hooks capture the object and read its fields on each call, so a test may change the session
// or status after construction.
HubCore::HubCore() {
  onCurrentSession = [this] { return session; };
  // Only the payment permission is ever granted, and only while the teller flag is set.
  onCan = [this](const QString& key) { return teller && key == QLatin1String("payments.take"); };
  onSyncStatus = [this]() -> SyncStatusView {
    // Counted before the check, so a read that fails as offline is counted too.
    ++syncCalls[QStringLiteral("syncStatus")];
    if (!status) throw KavroError::offline(QStringLiteral("no status"));
    return *status;
  };
  onCategoryStyle = [this](const QString& name, bool dark) {
    ++syncCalls[QStringLiteral("categoryStyle")];
    return CatStyleView(
        {.auxText1 = name, .color = dark ? QStringLiteral("#222222") : QStringLiteral("#eeeeee")});
  };
  onTr = [](const QString& key) { return key; };
  // The language the screens follow: English, left to right.
  onLocale = [] { return QStringLiteral("en"); };
  onIsRtl = [] { return false; };
  onAppRoute = [] { return AppRoute::order; };
  onTillLock = [] { return TillLockView({.canOpen = true}); };
  onOwnOpenTill = [] { return std::nullopt; };
  onOrgLogoLocalPath = [] { return std::optional<QString>(); };  // read by the charge sheet as it opens
  // Recorded by hand instead of through the shared helper, so naming this call as held or failing
  // has no effect.
  onRefreshTill = [this] {
    calls << QStringLiteral("refreshTill");
    return std::optional<TillView>();
  };
}

QCoro::Task<QList<CategoryView>> HubCore::listCategories() {
  // The list is read when the call finishes: a change made while it is held shows in the answer.
  return answer<QList<CategoryView>>(QStringLiteral("listCategories"), [this] { return categories; });
}
QCoro::Task<QList<MenuItemView>> HubCore::listMenuItems() {
  return answer<QList<MenuItemView>>(QStringLiteral("listMenuItems"), [this] { return items; });
}
QCoro::Task<void> HubCore::refreshCatalog() { return done(QStringLiteral("refreshCatalog")); }
QCoro::Task<QList<TicketView>> HubCore::listOpenTickets() {
  return answer<QList<TicketView>>(QStringLiteral("listOpenTickets"), [this] { return tickets; });
}
QCoro::Task<QList<DraftView>> HubCore::listDrafts() {
  return answer<QList<DraftView>>(QStringLiteral("listDrafts"), [this] { return drafts; });
}
QCoro::Task<FloorLayoutView> HubCore::floorLayout() {
  return answer<FloorLayoutView>(QStringLiteral("floorLayout"), [this] { return floor; });
}
QCoro::Task<QList<TransferQueueView>> HubCore::listTransferQueue() {
  return answer<QList<TransferQueueView>>(QStringLiteral("listTransferQueue"), [this] { return waitlist; });
}
QCoro::Task<QList<BookingView>> HubCore::listArrivals() {
  return answer<QList<BookingView>>(QStringLiteral("listArrivals"), [this] { return arrivals; });
}
QCoro::Task<void> HubCore::refreshFloor() { return done(QStringLiteral("refreshFloor")); }
QCoro::Task<TableHistoryView> HubCore::tableHistory(const TableId& tableId) {
  // The id is copied into the function because it may run after a hold, when the caller's
  // reference could be gone.
  return answer<TableHistoryView>(QStringLiteral("tableHistory"),
                                   [this, tableId] { return onTableHistory(tableId); });
}
QCoro::Task<bool> HubCore::refreshConnectivity() {
  return answer<bool>(QStringLiteral("refreshConnectivity"), [this] { return reachable; });
}
QCoro::Task<void> HubCore::done(QString name) {
  // The value is dropped; going through the helper gives calls without a result the same
  // recording, holding and failing.
  co_await answer<bool>(std::move(name), [] { return true; });
}

// The container is built from the core member, which works because that member is declared first.
HubScope::HubScope(std::shared_ptr<HubCore> over, std::vector<Override> more)
    : core(std::move(over)), container(withBridge(core, std::move(more))) {
  // The counter captures this scope, so the scope must stay where it was built.
  container.notifier(connectivityRefreshProvider).set(std::function<void()>([this] { ++probes; }));
}

std::vector<Override> HubScope::withBridge(const std::shared_ptr<HubCore>& core, std::vector<Override> more) {
  // Added after the test's own overrides.
  more.push_back(bridgeProvider.overrideWithValue(std::shared_ptr<KavroBridge>(core)));
  return more;
}

}  // namespace kavro::test
