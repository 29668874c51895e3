#include "app_core/shell_state.h"

#include "app_core/app_state.h"
#include "app_core/ticks.h"
#include "core_bridge/generated/kavro_bridge.h"

namespace kavro {

TillLockView fallbackTillLock() {
  return TillLockView(false, QString(), QString(), QString(), true, false, std::nullopt);
}

ShellState ShellNotifier::read(KavroBridge& core, const ShellState* previous) {
  TillLockView lock = fallbackTillLock();
  try {
    lock = core.tillLock();
  } catch (const std::exception&) {
  }
  std::optional<TillView> ownTill = previous ? previous->ownTill : std::nullopt;
  try {
    ownTill = core.ownOpenTill();
  } catch (const std::exception&) {
  }
  const AppRoute route = core.appRoute();
  return ShellState{route, core.currentSession(), std::move(lock), std::move(ownTill)};
}

ShellState ShellNotifier::build(Ref& ref) {
  ref.listen(drawerTickProvider, [this](qint64) { reread(); });
  return read(*ref.watch(bridgeProvider), nullptr);
}

void ShellNotifier::reread() {
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  setState(read(*core, &state()));
}

void ShellNotifier::refresh() {
  reread();
  ref().read(realtimeArmerProvider)();
}

QCoro::Task<> ShellNotifier::reconcileTill() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  try {
    co_await core->refreshTill();
  } catch (const std::exception&) {
    // Whatever the server said, the reread below shows what the core now knows.
  }
  if (!alive) co_return;
  reread();
}

}  // namespace kavro
