/*
 * Relays connectivity between the core and the features. Error reports and rechecks call the
 * refresh function held as ConnectivityRefreshNotifier's state, while a pulse makes
 * ConnectivityNotifier reread the online flag from the core's sync status.
 */
#include "app_core/connectivity_state.h"

#include "app_core/core_access.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/api/sync.h"
#include "core_bridge/generated/kavro_bridge.h"

namespace kavro {

NotifierProvider<ConnectivityRefreshNotifier> connectivityRefreshProvider;
NotifierProvider<ConnectivityPulseNotifier> connectivityPulseProvider;
NotifierProvider<ConnectivityNotifier> connectivityProvider;

namespace {

// A core that cannot report its status is taken as online; an unbound core is a wiring fault and
// is not hidden.
std::optional<ConnectivitySignal> readOnline(KavroBridge& core) {
  // The empty optional marks a failed read, which the callers treat differently: build falls back
  // to online, refresh keeps the published value.
  return readOr<std::optional<ConnectivitySignal>>(
      std::nullopt, [&] { return ConnectivitySignal{core.syncStatus().online()}; }, "connectivity status");
}

}  // namespace

void ConnectivityRefreshNotifier::reportError(const std::exception& error) {
  const auto* core = dynamic_cast<const KavroError*>(&error);
  if (core == nullptr || !(core->asOffline() || core->asTransient())) return;
  recheck();
}

void ConnectivityRefreshNotifier::recheck() {
  // Both tests are needed: nothing may be stored, or the stored function may itself be empty, and
  // calling that would throw. The local copy stays valid even if the call replaces the state.
  if (const std::optional<std::function<void()>> refresh = state(); refresh && *refresh) (*refresh)();
}

ConnectivitySignal ConnectivityNotifier::build(Ref& ref) {
  ref.listen(connectivityPulseProvider, [this](qint64) { refresh(); });
  return readOnline(*ref.watch(bridgeProvider)).value_or(ConnectivitySignal{true});
}

void ConnectivityNotifier::refresh() {
  if (std::optional<ConnectivitySignal> next = readOnline(*ref().read(bridgeProvider))) setState(*next);
}

}  // namespace kavro
