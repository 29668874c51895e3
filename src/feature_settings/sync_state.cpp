/*
 * Carries the staff's acts on the outbox to the core and puts the core's answers into SyncState.
 * An act awaits its core calls one after another and then ends in reloadAndRefresh(), so the lists
 * come from a fresh read, not from a guess at what the act changed. The notifier can go away
 * during an await, so the alive token is taken before the first one and tested before the state is
 * touched again.
 */
#include "feature_settings/sync_state.h"

#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "feature_settings/quiet_call.h"

namespace kavro {

NotifierProvider<SyncNotifier> syncProvider;

// Held items in the list win over the status: with two of them listed and a status that counts
// five, the result is 2.
quint32 SyncState::blocked() const {
  const sync::OutboxGroups g = groups();
  if (!g.held.isEmpty()) return quint32(g.held.size());
  return status ? sync::blockedCount(*status, g) : 0;
}

SyncState SyncNotifier::build(Ref&) {
  return {};
}

QCoro::Task<> SyncNotifier::load() {
  const AliveToken alive = this->alive();
  Ref* ref = &this->ref();
  const std::shared_ptr<KavroBridge> core = ref->read(bridgeProvider);
  // If load 1 still waits when load 2 starts, loads_ is 2, so load 1 finds 1 != 2 at its end and
  // publishes nothing.
  const quint64 mine = ++loads_;
  std::optional<QList<OutboxItemView>> items = co_await quietCall(ref, alive, [&] { return core->listOutbox(); });
  if (!alive) co_return;
  std::optional<SyncStatusView> status = co_await quietCall(ref, alive, [&]() -> QCoro::Task<SyncStatusView> {
    co_return core->syncStatus();
  });
  // An older load that ends after a newer one started would show an older outbox.
  if (!alive || mine != loads_) co_return;
  SyncState::Change change{.outbox = items.value_or(QList<OutboxItemView>())};
  if (status) change.status = std::optional(*status);
  setState(state().with(change));
}

QCoro::Task<> SyncNotifier::reloadAndRefresh() {
  const AliveToken alive = this->alive();
  co_await load();
  if (!alive) co_return;
  ref().notifier(shellProvider).refresh();
}

QCoro::Task<> SyncNotifier::syncNow() {
  return push(Push::now);
}

QCoro::Task<> SyncNotifier::syncFull() {
  return push(Push::full);
}

QCoro::Task<> SyncNotifier::push(Push kind) {
  if (state().pushing) co_return;
  const AliveToken alive = this->alive();
  Ref* ref = &this->ref();
  const std::shared_ptr<KavroBridge> core = ref->read(bridgeProvider);
  setState(state().with({.pushing = true, .recovered = std::nullopt}));
  {
    // The block closes before the reload, so pushing is false again by the time the outbox is
    // read, and also when an exception leaves the block.
    ClearOnExit clear([this, alive] {
      if (alive) setState(state().with({.pushing = false}));
    });
    co_await quietCall(ref, alive, [&] { return core->refreshConnectivity(); });
    if (!alive) co_return;
    if (kind == Push::now) {
      co_await quietCall(ref, alive, [&] { return core->syncNow(); });
      if (!alive) co_return;
      co_await quietCall(ref, alive, [&] { return core->refreshCatalog(); });
    } else {
      co_await quietCall(ref, alive, [&] { return core->syncFull(); });
    }
    if (!alive) co_return;
  }
  co_await reloadAndRefresh();
  if (!alive) co_return;
  ref->notifier(catalogTickProvider).bump();
}

// The id is taken by value, so the coroutine holds its own copy across the awaits.
QCoro::Task<> SyncNotifier::discard(QString itemId) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  co_await quietCall(&ref(), alive, [&] { return core->discardOutboxItem(itemId); });
  if (!alive) co_return;
  co_await reloadAndRefresh();
}

QCoro::Task<> SyncNotifier::recover() {
  if (state().recovering) co_return;
  const AliveToken alive = this->alive();
  Ref* ref = &this->ref();
  const std::shared_ptr<KavroBridge> core = ref->read(bridgeProvider);
  setState(state().with({.recovering = true, .recovered = std::nullopt}));
  std::optional<quint32> count;
  {
    // A programming error still ends the recovery, with nothing put back.
    ClearOnExit clear([this, alive] {
      if (alive) setState(state().with({.recovering = false, .recovered = std::optional<quint32>(0)}));
    });
    if (const std::optional<TillView> till = ref->read(shellProvider).ownTill) {
      count = co_await quietCall(ref, alive, [&] { return core->retryTillOutbox(till->tillId()); });
      if (!alive) co_return;
    }
    // Without the release the guard would publish a count of 0 just before the real one.
    clear.release();
  }
  // No own till and a failed call both leave the count empty, which is published as 0.
  setState(state().with({.recovering = false, .recovered = std::optional(count.value_or(0))}));
  co_await reloadAndRefresh();
}

QCoro::Task<> SyncNotifier::retryAll() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  co_await quietCall(&ref(), alive, [&] { return core->retryOutbox(); });
  if (!alive) co_return;
  co_await reloadAndRefresh();
}

}  // namespace kavro
