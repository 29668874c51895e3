/*
 * Keeps the kitchen routing mode, read asynchronously from the core. The build publishes none,
 * then a microtask and each connectivity pulse launch refresh, which publishes the answer or, on a
 * core error, keeps the old mode and reports the error to connectivity.
 */
#include "app_core/kitchen_routing.h"

#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/api/kds.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"

namespace kavro {

NotifierProvider<KitchenRoutingModeNotifier> kitchenRoutingModeProvider;

std::optional<QString> KitchenRoutingModeNotifier::build(Ref& ref) {
  ref.listen(connectivityPulseProvider, [this](qint64) { launch(refresh(), "kitchen routing mode"); });
  // After the build, so the first answer is not overwritten by the none returned here.
  clock().microtask([alive = alive(), this] {
    if (alive) launch(refresh(), "kitchen routing mode");
  });
  return std::nullopt;
}

QCoro::Task<> KitchenRoutingModeNotifier::refresh() {
  // Taken before the await, because the notifier may be gone when the answer or error arrives;
  // setState and ref() must not be touched then.
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  try {
    std::optional<QString> mode = co_await core->kitchenRoutingMode();
    if (!alive) co_return;
    setState(std::move(mode));
  } catch (const KavroError& error) {
    if (!alive) co_return;
    ref().notifier(connectivityRefreshProvider).reportError(error);
  }
}

bool tillShowsKitchen(const std::optional<QString>& mode) {
  // An empty mode equals neither value, so the till does not show the kitchen before a mode is
  // known.
  return mode == KitchenRoutingMode::till || mode == KitchenRoutingMode::both;
}

}  // namespace kavro
