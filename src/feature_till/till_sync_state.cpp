/*
 * Keeps the status of the till-open sync and refreshes it from the core. Ticks, shell changes and
 * connectivity pulses all lead to read(), which replaces the view and leaves the retry flag alone.
 * retry() raises that flag around one sync pass and ends with a read.
 */
#include "feature_till/till_sync_state.h"

#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "records/sync_rules.h"
#include "toolkit/async.h"

namespace kavro {

NotifierProvider<TillSyncNotifier> tillSyncProvider(Lifetime::autoDispose);

TillSyncState TillSyncNotifier::build(Ref& ref) {
  const auto again = [this](auto&&...) { read(); };
  ref.listen(syncTickProvider, again);
  ref.listen(shellProvider, again);
  ref.listen(connectivityPulseProvider, again);
  // The first read waits for a microtask, so build() returns its empty state before setState()
  // runs.
  clock().microtask([alive = alive(), this] {
    if (alive) read();
  });
  return TillSyncState{};
}

void TillSyncNotifier::read() {
  if (disposed()) return;
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  // Tells a failed read from one that found no status; the view is empty in both.
  bool read = false;
  std::optional<TillOpenSyncView> view;
  runTolerated(
      [&] {
        view = core->syncOnTillOpenStatus();
        read = true;
      },
      "till sync status");
  if (read) setState(TillSyncState{view, state().retrying});
}

QCoro::Task<> TillSyncNotifier::retry() {
  if (state().retrying) co_return;
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  setState(TillSyncState{state().view, true});
  co_await awaitTolerated([&] { return core->syncNow(); }, "till sync retry");
  if (!alive) co_return;
  // Takes the view afresh: a tick may have read a newer one during the wait.
  setState(TillSyncState{state().view, false});
  read();
}

bool tillSyncShowsInHeader(const TillOpenSyncView& view, WallTime now) {
  return sync::stripShownInHeader(view, now);
}

}  // namespace kavro
