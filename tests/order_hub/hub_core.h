/*
 * Supplies ready-made view objects, a core that serves them, and a scope that runs the order
 * notifiers over that core. A test fills the core's fields, triggers a notifier through the scope,
 * then checks the recorded calls and the resulting state. To test overlap it names a call as held
 * before starting it and releases it later, and it can change the data or add a failure in
 * between.
 */
#pragma once
// A scripted core for the order hub's tests: it records the asynchronous calls in the order they
// start, answers from plain data, fails the calls a test names, and holds the calls a test names
// open until released (in any order).

#include <QMap>
#include <QSet>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app_core/app_toast.h"
#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "core_bridge/generated/api/all.h"
#include "order_hub/catalog_state.h"
#include "order_hub/drafts_state.h"
#include "order_hub/floor_state.h"
#include "order_hub/tickets_state.h"
#include "order_hub/order_providers.h"
#include "state/provider.h"
#include "test_support/fake_core.h"
#include "test_support/fake_kavro_bridge.h"
#include "test_support/sync_status.h"
#include "test_support/wire_of.h"
#include "toolkit/async.h"

namespace kavro::test {

// A table's id from a test's text, none staying none.
inline std::optional<TableId> tableOf(const std::optional<QString>& table) {
  // Only a missing value means no table; an empty text still makes an id.
  return table ? std::optional(TableId(*table)) : std::nullopt;
}
// A cart's place from a test's text: none is the counter's.
inline CartPlace placeOf(const std::optional<QString>& table) { return CartPlace::at(tableOf(table)); }

// Orders need a table in this session, so a test of plain counter sales has to change that.
inline SessionSnapshot hubSession(const QString& userId) {
  return SessionSnapshot({.userId = userId,
                          .displayName = QStringLiteral("Sara"),
                          .role = QStringLiteral("teller"),
                          .currency = QStringLiteral("SAR"),
                          .taxRate = 0.15,
                          .taxInclusive = true,
                          .requireTableForOrders = true,
                          .online = true});
}

inline CategoryView category(const QString& id) {
  return CategoryView({.id = id, .name = id, .visible = true});
}

// The category is the one the scripted core offers by default, so a new item belongs to a listed
// category.
inline MenuItemView menuItem(const QString& id, qint64 price = 1400) {
  return MenuItemView({.id = id,
                       .name = id,
                       .categoryId = QStringLiteral("c1"),
                       .priceMinor = price,
                       .active = true,
                       .kind = QStringLiteral("item")});
}

// The ready flag follows the status: "ready" sets it, and any other word, such as the default
// "open", leaves it unset.
inline TicketView ticket(const QString& id, const QString& status = QStringLiteral("open"),
                         std::optional<QString> tableId = std::nullopt, std::optional<qint32> covers = std::nullopt) {
  return TicketView({.id = TicketId(id),
                     .tableId = tableOf(tableId),
                     .status = status,
                     .ready = status == QLatin1String("ready"),
                     .covers = covers,
                     .totalMinor = 2800,
                     .openedAt = QStringLiteral("2026-12-14T10:00:00Z")});
}

inline DraftView draft(const QString& id) {
  return DraftView(
      {.id = id, .name = id, .itemCount = 1, .startedAt = QStringLiteral("2026-12-14T10:00:00Z")});
}

// The status stays "free" even when covers are given; a test that needs an occupied table must set
// it.
inline FloorTableStateView floorTable(const QString& id, const QString& label,
                                      std::optional<qint32> covers = std::nullopt) {
  return FloorTableStateView({.id = TableId(id),
                              .label = label,
                              .seats = 4,
                              .shape = QStringLiteral("square"),
                              .status = QStringLiteral("free"),
                              .width = 1,
                              .height = 1,
                              .covers = covers});
}

// The id doubles as the code, so either one identifies the booking in a check.
inline BookingView booking(const QString& id) {
  return BookingView({.id = id,
                      .code = id,
                      .partySize = 2,
                      .time = QStringLiteral("19:00"),
                      .endsAt = QStringLiteral("21:00"),
                      .status = QStringLiteral("booked"),
                      .guestName = QStringLiteral("Lina"),
                      .source = QStringLiteral("phone")});
}

// The entry and its party share one id.
inline TransferQueueView waiting(const QString& id) {
  return TransferQueueView({.id = id,
                            .partyId = id,
                            .source = QStringLiteral("walk_in"),
                            .status = QStringLiteral("waiting"),
                            .requestedAt = QStringLiteral("2026-12-14T10:00:00Z")});
}

class HubCore : public FakeKavroBridge {
 public:
  // The asynchronous calls in the order they started.
  QStringList calls;
  // Only the sync status and the category style reads are counted here.
  QMap<QString, int> syncCalls;

  std::optional<SessionSnapshot> session = hubSession(QStringLiteral("u-1"));
  bool teller = true;
  QList<CategoryView> categories{category(QStringLiteral("c1"))};
  QList<MenuItemView> items{menuItem(QStringLiteral("latte"))};
  QList<TicketView> tickets;
  QList<DraftView> drafts;
  FloorLayoutView floor{{}, {}};
  QList<TransferQueueView> waitlist;
  QList<BookingView> arrivals;
  bool reachable = true;
  // Clearing this makes the status read throw an offline error.
  std::optional<SyncStatusView> status = syncStatusOf(0, 0, true);

  // Calls named here fail with the error; calls held wait for release().
  std::map<QString, KavroError> failing;
  // Looked at once, as a call starts. Taking a name out does not free calls already waiting, and
  // releasing a call does not take its name out, so the next one is held again.
  QSet<QString> holding;

  // Its hooks and calls are defined in hub_core.cpp, compiled once in each binary that uses it: inline,
  // every test source would compile their coroutines and the class's tables again.
  HubCore();

  // Completes the held calls of `name` (every one when empty), oldest first.
  void release(const QString& name = QString()) {
    for (auto it = gates_.begin(); it != gates_.end();) {
      if (!name.isEmpty() && it->first != name) {
        ++it;
        continue;
      }
      // The gate is copied and removed from the list before it completes, so the call no longer
      // counts as held when it goes on. The copy completes the same wait.
      Completer<> gate = it->second;
      it = gates_.erase(it);
      gate.complete();
      // With a name, one release frees one call. If two listDrafts calls are held, the first
      // release frees the older and leaves a held count of 1.
      if (!name.isEmpty()) return;
    }
  }
  // Counts the calls waiting now, not those made so far, so a test can check that a call has
  // really reached its gate.
  int held(const QString& name) const {
    int n = 0;
    for (const auto& gate : gates_) n += gate.first == name ? 1 : 0;
    return n;
  }

  QCoro::Task<QList<CategoryView>> listCategories() override;
  QCoro::Task<QList<MenuItemView>> listMenuItems() override;
  QCoro::Task<void> refreshCatalog() override;
  QCoro::Task<QList<TicketView>> listOpenTickets() override;
  QCoro::Task<QList<DraftView>> listDrafts() override;
  QCoro::Task<FloorLayoutView> floorLayout() override;
  QCoro::Task<QList<TransferQueueView>> listTransferQueue() override;
  QCoro::Task<QList<BookingView>> listArrivals() override;
  QCoro::Task<void> refreshFloor() override;
  QCoro::Task<TableHistoryView> tableHistory(const TableId& tableId) override;
  QCoro::Task<bool> refreshConnectivity() override;

 protected:
  // The order of the steps is the contract: record, wait, fail, then read the value. The name and
  // the value function are by-value parameters, so they survive the wait.
  template <class T>
  QCoro::Task<T> answer(QString name, std::function<T()> value) {
    // Recorded before any wait, so the list shows the order of starting even when calls finish in
    // another order.
    calls << name;
    if (holding.contains(name)) {
      Completer<> gate;
      gates_.push_back({name, gate});
      co_await gate.future();
    }
    // Checked after the wait, so a test can decide that a held call fails while it is still open.
    // The entry stays, and later calls of that name fail too until it is removed.
    if (auto it = failing.find(name); it != failing.end()) throw it->second;
    co_return value();
  }
  QCoro::Task<void> done(QString name);

 private:
  // New gates go to the end, which is what makes the first match the oldest.
  std::vector<std::pair<QString, Completer<>>> gates_;
};

// Carts that hold `lines()` and nothing more: no totals, meta, deals or notices.
inline void plainCarts(HubCore& core, std::function<QList<CartLineView>()> lines) {
  core.onCartLines = [lines = std::move(lines)](const auto&) { return lines(); };
  core.onCartTotals = [](const auto&) { return CartTotals({}); };
  core.onCartMeta = [](const auto&) { return CartMeta({}); };
  core.onCartAppliedDeals = [](const auto&) { return QList<AppliedDealView>(); };
  core.onCartDealSuggestions = [](const auto&) { return QList<DealSuggestion>(); };
  core.onTakeDealNotices = [](const auto&) { return QStringList(); };
  core.onTakeStaffDrinkNotices = [](const auto&) { return QStringList(); };
}

// The hub over a HubCore in a container of its own; the connectivity refresher counts its probes.
struct HubScope {
  std::shared_ptr<HubCore> core;
  ProviderContainer container;
  // Goes up when the app asks for a connectivity refresh through the provider; a direct call to
  // the core is recorded in its call list instead.
  int probes = 0;

  explicit HubScope(std::shared_ptr<HubCore> over = std::make_shared<HubCore>(), std::vector<Override> more = {});
  // Static, because it runs while the scope's own members are still being built.
  static std::vector<Override> withBridge(const std::shared_ptr<HubCore>& core, std::vector<Override> more);
  OrderNotifier& hub() { return container.notifier(orderProvider); }
  // Returns a copy of the state at this moment; read it again after an action to see the change.
  OrderState state() { return container.read(orderProvider); }
  FloorNotifier& floor() { return container.notifier(floorProvider); }
  FloorState floorState() { return container.read(floorProvider); }
  DraftsNotifier& drafts() { return container.notifier(draftsProvider); }
  CatalogNotifier& catalog() { return container.notifier(catalogProvider); }
  CatalogState catalogState() { return container.read(catalogProvider); }
  TicketsNotifier& tickets() { return container.notifier(ticketsProvider); }
  TicketsState ticketsState() { return container.read(ticketsProvider); }
  DraftsState draftsState() { return container.read(draftsProvider); }
  std::optional<ToastData> toast() { return container.read(appToastProvider); }
};

}  // namespace kavro::test
