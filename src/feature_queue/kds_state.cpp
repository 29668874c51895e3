/*
 * Keeps the kitchen board's state in step with the core, one notifier per station key. Loads copy
 * tickets, queued and refused bumps, stations and the online flag into the state; the actions send
 * bumps, unbumps, retries and discards to the core. An action does not edit the tickets itself: it
 * ends by raising a shared revision counter, and the listeners set up in `build` answer with a
 * reload. Coroutines take an alive token before their first await and test it before touching the
 * notifier again.
 */
#include "feature_queue/kds_state.h"

#include <QScopeGuard>

#include <exception>

#include "app_core/app_toast.h"
#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "app_core/reauth_request.h"
#include "app_core/ticks.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/kavro_error_message.h"
#include "records/incoming_rules.h"
#include "records/sync_rules.h"
#include "toolkit/async.h"

namespace kavro {

NotifierFamily<KdsNotifier, std::optional<QString>> kdsProvider(
    [](const std::optional<QString>& station) { return std::make_unique<KdsNotifier>(station); });
// Shared by the whole family, so a bump made on one station's board also reloads the other live
// ones.
NotifierProvider<CounterNotifier> kdsRevisionProvider;

qint64 KdsState::ageMinutes(const KdsTicketView& ticket, WallTime now) const {
  return kds::ageMinutes(ticket.createdAt(), now, clockSkewMinutes);
}

// Only registers listeners and returns an empty state; no load starts here. A connectivity pulse
// rereads just the outbox, while a revision or a tick rereads the tickets too.
KdsState KdsNotifier::build(Ref& ref) {
  ref.listen(kdsRevisionProvider, [this](qint64) { launch(load(), "kitchen board"); });
  ref.listen(kitchenTickProvider, [this](qint64) { launch(load(), "kitchen board"); });
  ref.listen(connectivityPulseProvider, [this](qint64) { launch(loadOutbox(), "kitchen outbox"); });
  return KdsState{};
}

qint32 KdsNotifier::skew() {
  return readOr(qint32(0), [&] { return ref().read(bridgeProvider)->clockSkewMinutes(); }, "kitchen clock skew");
}

QCoro::Task<> KdsNotifier::load() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  std::optional<QList<KdsTicketView>> tickets;
  // Held until the end because C++ forbids `co_await` inside a catch handler, and the outbox must
  // still be read before the rethrow.
  std::exception_ptr unexpected;
  try {
    tickets = co_await core->kdsList(station_);
  } catch (const KavroError& error) {
    if (alive) ref().notifier(connectivityRefreshProvider).reportError(error);
  } catch (...) {
    unexpected = std::current_exception();
  }
  if (!alive) co_return;
  if (tickets) {
    setState(state().with({.tickets = *tickets, .loaded = true, .loadFailed = false, .clockSkewMinutes = skew()}));
  } else if (!state().loaded) {
    // Reached only while no load has succeeded yet; a later failure leaves the last tickets on the
    // board.
    setState(state().with({.loadFailed = true}));
  }
  // The refused bumps and the online flag are read whatever became of the tickets; a failure that is
  // not the core's own still goes on to the launcher afterwards.
  co_await loadOutbox();
  if (unexpected) std::rethrow_exception(unexpected);
}

QCoro::Task<> KdsNotifier::loadOutbox() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  try {
    const SyncStatusView status = core->syncStatus();
    const QList<OutboxItemView> items = co_await core->listOutbox();
    if (!alive) co_return;
    int queued = 0;
    QList<OutboxItemView> dead;
    for (const OutboxItemView& item : items) {
      // With five items, two of them not kitchen bumps, one dead bump and two other bumps, the
      // state gets two queued and one dead.
      if (!sync::isKitchenBump(item)) continue;
      if (item.state() == OutboxItemState::dead)
        dead << item;
      else
        ++queued;
    }
    setState(state().with({.queuedBumps = queued, .deadBumps = dead, .online = status.online()}));
  } catch (const KavroError&) {
    // The outbox is a hint on the board; the last one read stays.
  } catch (const OwnerGone&) {
    // Passed on so that the catch-all below does not report an owner's end as an unhandled error.
    throw;
  } catch (...) {
    reportUnhandled(std::current_exception(), "kitchen outbox");
  }
}

QCoro::Task<> KdsNotifier::loadStations() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  // A failed call gives an empty optional and the stations stay as they were; a successful empty
  // list does replace them.
  const std::optional<QList<KdsStationView>> stations = co_await awaitOr(
      std::optional<QList<KdsStationView>>(), [&]() -> QCoro::Task<std::optional<QList<KdsStationView>>> {
        co_return co_await core->kdsListStations();
      },
      "kitchen stations");
  if (alive && stations) setState(state().with({.stations = *stations}));
}

// The line is taken by value since the coroutine outlives the caller's argument. A second call for
// a line still in flight does nothing.
QCoro::Task<> KdsNotifier::setBumped(KdsLineView line, bool bumped) {
  const QString id = line.id();
  if (state().busyLineIds.contains(id)) co_return;
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  setBusy(id, true);
  // Whatever ends the call the line is free again and the board shows its true state.
  const auto done = qScopeGuard([this, alive, id] {
    // The guard also runs when the coroutine ends after the notifier has gone, and then must not
    // touch it.
    if (!alive) return;
    setBusy(id, false);
    changed();
  });
  try {
    if (bumped)
      co_await core->kdsBump(id);
    else
      co_await core->kdsUnbump(id);
  } catch (const KavroError& error) {
    if (alive) fail(error);
  }
}

// Sends the bumps one after another. With lines A, B and C, a refusal of B stops before C, A stays
// bumped, and the reload shows the result.
QCoro::Task<> KdsNotifier::bumpAll(KdsTicketView ticket) {
  if (state().bumpingAllIds.contains(ticket.id())) co_return;
  const QList<QString> lines = kds::linesToBump(ticket);
  if (lines.isEmpty()) co_return;
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  const QString ticketId = ticket.id();
  QSet<QString> bumping = state().bumpingAllIds;
  bumping.insert(ticketId);
  setState(state().with({.bumpingAllIds = bumping}));
  const auto done = qScopeGuard([this, alive, ticketId] {
    if (!alive) return;
    // Read afresh, since another ticket may have joined the set during the awaits; writing back
    // the earlier copy would drop it.
    QSet<QString> ids = state().bumpingAllIds;
    ids.remove(ticketId);
    setState(state().with({.bumpingAllIds = ids}));
    changed();
  });
  try {
    for (const QString& lineId : lines) {
      if (state().busyLineIds.contains(lineId)) continue;  // a single-line call has it
      co_await core->kdsBump(lineId);
      if (!alive) co_return;
    }
  } catch (const KavroError& error) {
    if (alive) fail(error);
  }
}

QCoro::Task<> KdsNotifier::retryRefused() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  const auto done = qScopeGuard([this, alive] {
    if (alive) changed();
  });
  try {
    co_await core->retryOutbox();
  } catch (const KavroError& error) {
    if (alive) fail(error);
  }
}

QCoro::Task<> KdsNotifier::discardRefused() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  // A copy, because an outbox reload during the awaits can replace `deadBumps` while the loop is
  // still walking it.
  const QList<OutboxItemView> items = state().deadBumps;
  const auto done = qScopeGuard([this, alive] {
    if (alive) changed();
  });
  try {
    for (const OutboxItemView& item : items) {
      co_await core->discardOutboxItem(item.itemId());
      if (!alive) co_return;
    }
  } catch (const KavroError& error) {
    if (alive) fail(error);
  }
}

void KdsNotifier::changed() {
  ref().notifier(kdsRevisionProvider).bump();
}

void KdsNotifier::setBusy(const QString& lineId, bool busy) {
  QSet<QString> ids = state().busyLineIds;
  if (busy)
    ids.insert(lineId);
  else
    ids.remove(lineId);
  setState(state().with({.busyLineIds = ids}));
}

void KdsNotifier::fail(const KavroError& error) {
  KavroBridge& core = *ref().read(bridgeProvider);
  // Signing in again is requested only if a session exists; a failed session read counts as none.
  // The toast appears either way.
  if (error.asUnauthenticated() &&
      readOr(std::optional<SessionSnapshot>(), [&] { return core.currentSession(); }, "kitchen session"))
    ref().notifier(reauthRequestProvider).bump();
  ref().notifier(connectivityRefreshProvider).reportError(error);
  showToast(KavroErrorMessage::humanMessage(core, error));
}

void KdsNotifier::showToast(const QString& text) {
  ref().notifier(appToastProvider).show(text, QStringLiteral("xmark.circle"), ChipTone::danger);
}

}  // namespace kavro
