#include "feature_queue/incoming_state.h"

#include <QScopeGuard>
#include <QSet>

#include <algorithm>

#include "app_core/app_toast.h"
#include "app_core/chrome_state.h"
#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "app_core/reauth_request.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/api/floor.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "records/incoming_rules.h"
#include "toolkit/async.h"
#include "toolkit/bidi_text.h"

namespace kavro {

NotifierProvider<IncomingNotifier> incomingProvider;

namespace {

bool isQuietFailure(const KavroError& error) {
  return error.asOffline() || error.asTransient();
}

}  // namespace

// ---- state ---------------------------------------------------------------------------------------

QList<TicketView> IncomingState::settleableTickets() const {
  QList<TicketView> out;
  for (const TicketView& ticket : openTickets)
    if (ticket.status() == TicketStatus::open || ticket.status() == TicketStatus::ready) out << ticket;
  std::stable_sort(out.begin(), out.end(), [](const TicketView& a, const TicketView& b) {
    const bool aReady = a.status() == TicketStatus::ready;
    const bool bReady = b.status() == TicketStatus::ready;
    if (aReady != bReady) return aReady;
    return a.openedAt() < b.openedAt();
  });
  return out;
}

std::optional<QList<qint64>> IncomingState::prepChoices(const DeliveryOrderView& order) const {
  if (!deliverySettings) return std::nullopt;
  return delivery::prepChoices(order, *deliverySettings);
}

int IncomingState::billsReadyCount() const {
  return int(std::count_if(openTickets.begin(), openTickets.end(),
                           [](const TicketView& t) { return t.status() == TicketStatus::ready; }));
}

int IncomingState::onlineNewCount() const {
  return int(std::count_if(deliveryOrders.begin(), deliveryOrders.end(),
                           [](const DeliveryOrderView& o) { return o.status() == DeliveryStatus::received; }));
}

const UiText* IncomingState::noticeFor(const QString& orderId) const {
  for (const OrderNotice& n : notices)
    if (n.orderId == orderId) return &n.text;
  return nullptr;
}

// ---- notifier ------------------------------------------------------------------------------------

IncomingState IncomingNotifier::build(Ref& ref) {
  ref.listen(localeGenerationProvider, [this](qint64) {
    if (state().segment) launch(loadDeliveryOrders(), "online orders after a language change");
  });
  return IncomingState{};
}

void IncomingNotifier::enter(std::optional<QueueSegment> segment) {
  IncomingState next = state().with({.error = std::nullopt});
  if (segment) next.segment = segment;
  setState(next);
  launch(loadDeliveryOrders(), "online orders");
  launch(loadOpenTickets(), "open tickets");
  launch(loadFloorLabels(), "floor labels");
}

void IncomingNotifier::setSegment(QueueSegment segment) {
  if (state().segment == segment) return;
  setState(state().with({.segment = segment, .error = std::nullopt}));
}

void IncomingNotifier::showOrder(QString orderId) {
  setState(state().with({.segment = QueueSegment::online, .error = std::nullopt, .shownOrderId = std::move(orderId)}));
}

void IncomingNotifier::orderShown(const QString& orderId) {
  if (state().shownOrderId == orderId) setState(state().with({.shownOrderId = std::optional<QString>()}));
}

QCoro::Task<> IncomingNotifier::reload() {
  co_await whenAll(loadDeliveryOrders(), loadOpenTickets(), loadFloorLabels());
}

QCoro::Task<> IncomingNotifier::loadDeliveryOrders() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  const qint64 n = ++deliverySeq_;
  deliveryLoadSeq_ = n;
  setState(state().with({.isLoadingDelivery = true}));
  std::optional<QList<DeliveryOrderView>> fresh;
  std::optional<KavroError> failed;
  try {
    const std::optional<QString> statuses = delivery::inProgressStatuses();  // no temporary in the co_await
    fresh = co_await core->listDeliveryOrders(statuses);
  } catch (const KavroError& error) {
    failed = error;
  } catch (...) {
    // Not the core's kind of failure: the flag still ends, the failure goes on to the launcher.
    if (alive && deliveryLoadSeq_ == n) setState(state().with({.isLoadingDelivery = false}));
    throw;
  }
  if (!alive) co_return;
  if (deliverySeq_ != n) {
    discardRead(n);
    co_return;
  }
  if (fresh) {
    QSet<QString> listed;
    for (const DeliveryOrderView& order : *fresh) listed.insert(order.id());
    QList<OrderNotice> kept;
    for (const OrderNotice& notice : state().notices)
      if (listed.contains(notice.orderId)) kept << notice;
    setState(state().with({.error = std::nullopt,
                           .deliveryOrders = holdingBusy(*fresh),
                           .isLoadingDelivery = false,
                           .onlineStale = false,
                           .notices = kept}));
  } else if (isQuietFailure(*failed)) {
    setState(state().with({.error = std::nullopt, .isLoadingDelivery = false, .onlineStale = true}));
    ref().notifier(connectivityRefreshProvider).reportError(*failed);
  } else {
    const UiText text = fail(*failed);
    setState(state().with({.error = text, .isLoadingDelivery = false, .onlineStale = false}));
  }
  co_await readSettings();
}

QCoro::Task<> IncomingNotifier::readSettings() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  std::optional<DeliverySettingsView> settings;
  try {
    settings = co_await core->deliverySettings();
  } catch (const KavroError&) {
    co_return;  // the previous settings stay
  }
  if (alive) setState(state().with({.deliverySettings = settings}));
}

void IncomingNotifier::discardRead(qint64 read) {
  if (read == deliveryLoadSeq_) setState(state().with({.isLoadingDelivery = false}));
}

QList<DeliveryOrderView> IncomingNotifier::holdingBusy(const QList<DeliveryOrderView>& fresh) const {
  const IncomingState& now = state();
  if (now.busyOrderIds.isEmpty()) return fresh;
  QHash<QString, DeliveryOrderView> local;
  for (const DeliveryOrderView& order : now.deliveryOrders) local.insert(order.id(), order);
  QSet<QString> freshIds;
  QList<DeliveryOrderView> merged;
  for (const DeliveryOrderView& order : fresh) {
    freshIds.insert(order.id());
    const bool busy = now.busyOrderIds.contains(order.id());
    const auto mine = busy ? local.constFind(order.id()) : local.cend();
    merged << (mine != local.cend() ? *mine : order);
  }
  for (const QString& id : now.busyOrderIds) {
    const auto mine = local.constFind(id);
    if (!freshIds.contains(id) && mine != local.cend()) merged << *mine;
  }
  return merged;
}

void IncomingNotifier::replace(const DeliveryOrderView& updated) {
  ++deliverySeq_;  // a read already under way is dropped when it answers
  const IncomingState& now = state();
  QList<DeliveryOrderView> list;
  bool found = false;
  for (const DeliveryOrderView& order : now.deliveryOrders) {
    if (order.id() != updated.id()) {
      list << order;
      continue;
    }
    found = true;
    if (!updated.closed()) list << updated;
  }
  if (!found && !updated.closed()) list << updated;
  QList<OrderNotice> notices = now.notices;
  if (updated.closed())
    notices.removeIf([&](const OrderNotice& n) { return n.orderId == updated.id(); });
  setState(now.with({.deliveryOrders = list, .notices = notices}));
}

void IncomingNotifier::notice(const QString& orderId, const UiText& text) {
  QList<OrderNotice> notices = state().notices;
  auto it = std::find_if(notices.begin(), notices.end(), [&](const OrderNotice& n) { return n.orderId == orderId; });
  if (it != notices.end())
    it->text = text;
  else
    notices << OrderNotice{orderId, text};
  setState(state().with({.notices = notices}));
}

void IncomingNotifier::clearNotice(const QString& orderId) {
  QList<OrderNotice> notices = state().notices;
  notices.removeIf([&](const OrderNotice& n) { return n.orderId == orderId; });
  setState(state().with({.notices = notices}));
}

void IncomingNotifier::clearError() {
  if (state().error) setState(state().with({.error = std::nullopt}));
}

void IncomingNotifier::setBusy(const QString& orderId, bool on) {
  QStringList ids = state().busyOrderIds;
  if (on) {
    if (!ids.contains(orderId)) ids << orderId;
    setState(state().with({.busyOrderIds = ids, .error = std::nullopt}));
  } else {
    ids.removeAll(orderId);
    setState(state().with({.busyOrderIds = ids}));
  }
}

UiText IncomingNotifier::fail(const KavroError& error) {
  if (error.asUnauthenticated()) {
    KavroBridge& core = *ref().read(bridgeProvider);
    const bool signedIn =
        readOr(std::optional<SessionSnapshot>(), [&] { return core.currentSession(); }, "queue session").has_value();
    if (signedIn) ref().notifier(reauthRequestProvider).bump();
  }
  return UiText::fromError(error);
}

QString IncomingNotifier::refSuffix(const DeliveryOrderView& order) const {
  return order.ref() ? QStringLiteral(" · ") + bidi::ltr(*order.ref()) : QString();
}

void IncomingNotifier::seenIncoming() {
  // Whoever answers a new order is looking at the incoming orders: the new-order alert has done its
  // work and does not come back after the answer's toast.
  ref().notifier(chromeProvider).markIncomingSeen();
}

void IncomingNotifier::showToast(const QString& message, const QString& icon, ChipTone tone) {
  ref().notifier(appToastProvider).show(message, icon, tone);
}

QCoro::Task<> IncomingNotifier::acceptDelivery(DeliveryOrderView order, std::optional<qint64> readyIn) {
  // Built before the co_await: GCC 12 destroys temporaries of a co_await expression twice.
  QCoro::Task<> accepting = stepOrAccept(std::move(order), QStringLiteral("confirmed"), true, readyIn);
  co_await std::move(accepting);
}

QCoro::Task<> IncomingNotifier::stepDelivery(DeliveryOrderView order, QString target) {
  QCoro::Task<> stepping = stepOrAccept(std::move(order), std::move(target), false, std::nullopt);
  co_await std::move(stepping);
}

// An accept also sends the preparation extra and shows the toast.
QCoro::Task<> IncomingNotifier::stepOrAccept(DeliveryOrderView order, QString target, bool accepting,
                                             std::optional<qint64> readyIn) {
  const QString id = order.id();
  if (state().busyOrderIds.contains(id)) co_return;
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  setBusy(id, true);
  // Whatever ends the call, the order is usable again.
  const auto unbusy = qScopeGuard([this, alive, id] {
    if (alive) setBusy(id, false);
  });
  std::optional<DeliveryOrderView> updated;
  std::optional<KavroError> failed;
  try {
    updated = co_await core->deliverySetStatus(id, target);
  } catch (const KavroError& error) {
    failed = error;
  }
  if (!alive) co_return;
  if (failed) {
    QCoro::Task<bool> conflict = applyConflict(order, *failed, target);
    const bool handled = co_await std::move(conflict);
    if (alive && !handled) setState(state().with({.error = fail(*failed)}));
    co_return;
  }
  const std::optional<DeliverySettingsView> settings = state().deliverySettings;
  if (accepting && readyIn && settings) {
    if (const std::optional<quint32> extra = delivery::prepAddMinutes(*readyIn, order, *settings)) {
      try {
        updated = co_await core->deliverySetPrepTime(id, *extra);
      } catch (const KavroError& error) {
        failed = error;
      }
      if (!alive) co_return;
      if (failed) notice(id, fail(*failed));
    }
  }
  replace(*updated);
  if (accepting) {
    seenIncoming();
    const QString text = trKey(*core, QStringLiteral("queue.accepted")) + refSuffix(*updated);
    showToast(text, QStringLiteral("checkmark.circle"), ChipTone::success);
  }
}

QCoro::Task<bool> IncomingNotifier::declineDelivery(DeliveryOrderView order, QString reason) {
  QCoro::Task<bool> declining = cancel(std::move(order), std::move(reason), true, QStringLiteral("queue.declined"));
  co_return co_await std::move(declining);
}

QCoro::Task<bool> IncomingNotifier::cancelDelivery(DeliveryOrderView order, std::optional<QString> reason,
                                                   bool restoreInventory) {
  QCoro::Task<bool> cancelling = cancel(std::move(order), std::move(reason), restoreInventory, std::nullopt);
  co_return co_await std::move(cancelling);
}

QCoro::Task<bool> IncomingNotifier::cancel(DeliveryOrderView order, std::optional<QString> reason, bool restore,
                                           std::optional<QString> toastKey) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  setState(state().with({.isBusy = true, .error = std::nullopt}));
  // The sheets must not stay blocked, whatever ends the call.
  const auto idle = qScopeGuard([this, alive] {
    if (alive) setState(state().with({.isBusy = false}));
  });
  std::optional<DeliveryOrderView> updated;
  std::optional<KavroError> failed;
  try {
    updated = co_await core->deliveryCancel(order.id(), reason, restore);
  } catch (const KavroError& error) {
    failed = error;
  }
  if (!alive) co_return false;
  if (updated) {
    replace(*updated);
    if (toastKey) {
      seenIncoming();
      showToast(trKey(*core, *toastKey) + refSuffix(*updated), QStringLiteral("xmark.circle"));
    }
    co_return true;
  }
  QCoro::Task<bool> conflict = applyConflict(order, *failed, std::nullopt);
  const bool handled = co_await std::move(conflict);
  if (!alive) co_return handled;
  if (handled) co_return true;
  setState(state().with({.isBusy = false, .error = fail(*failed)}));
  co_return false;
}

QCoro::Task<bool> IncomingNotifier::applyConflict(DeliveryOrderView order, KavroError error,
                                                  std::optional<QString> target) {
  const KavroError::Server* server = error.asServer();
  if (!server || server->status != 409) co_return false;
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  std::optional<DeliveryOrderView> fresh;
  try {
    fresh = co_await core->deliveryOrderDetail(order.id());
  } catch (const KavroError&) {
  }
  if (!alive) co_return true;
  if (fresh) {
    replace(*fresh);
    if (target && fresh->status() == *target) co_return true;  // the step had already happened
  } else {
    co_await loadDeliveryOrders();
    if (!alive) co_return true;
  }
  notice(order.id(), UiText::fromError(error));
  co_return true;
}

QCoro::Task<> IncomingNotifier::cycleAccepting(QString kind, QString mode) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  const QString next = delivery::nextAcceptingMode(mode);
  setState(state().with({.isBusy = true, .error = std::nullopt}));
  const auto idle = qScopeGuard([this, alive] {
    if (alive) setState(state().with({.isBusy = false}));
  });
  try {
    const DeliverySettingsView settings = co_await core->deliverySetAccepting(kind, next);
    if (alive) setState(state().with({.isBusy = false, .deliverySettings = settings}));
  } catch (const KavroError& error) {
    if (alive) setState(state().with({.isBusy = false, .error = fail(error)}));
  }
}

QCoro::Task<> IncomingNotifier::loadOpenTickets() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  const qint64 n = ++ticketSeq_;
  std::optional<QList<TicketView>> tickets;
  std::optional<KavroError> failed;
  try {
    tickets = co_await core->listOpenTickets();
  } catch (const KavroError& error) {
    failed = error;
  }
  if (!alive || ticketSeq_ != n) co_return;
  if (tickets) {
    setState(state().with({.ticketsLoaded = true, .openTickets = *tickets}));
  } else if (isQuietFailure(*failed)) {
    setState(state().with({.ticketsLoaded = true}));
  } else {
    setState(state().with({.ticketsLoaded = true, .error = fail(*failed)}));
  }
}

QCoro::Task<> IncomingNotifier::loadFloorLabels() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  std::optional<FloorLayoutView> layout;
  try {
    layout = co_await core->floorLayout();
  } catch (const KavroError& error) {
    if (alive) ref().notifier(connectivityRefreshProvider).reportError(error);
  }
  if (!alive || !layout) co_return;
  QHash<TableId, QString> labels;
  for (const FloorTableStateView& table : layout->tables()) labels.insert(table.id(), table.label());
  setState(state().with({.tableLabels = labels, .hasFloor = !layout->tables().isEmpty()}));
}

}  // namespace kavro
