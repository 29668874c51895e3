#include "app_core/shell_state.h"

#include "app_core/app_toast.h"
#include "app_core/core_access.h"
#include "app_core/realtime_signals.h"
#include "app_core/ticks.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"

namespace kavro {

NotifierProvider<ShellNotifier> shellProvider;

TillLockView unreadTillLock(KavroBridge& core) {
  const auto text = [&core](const QString& key) {
    return readOr(key, [&] { return trKey(core, key); }, "unread till lock text");
  };
  return TillLockView({.locked = true,
                       .title = text(QStringLiteral("till.lock_unread_title")),
                       .message = text(QStringLiteral("till.lock_unread_body"))});
}

ShellState ShellNotifier::read(KavroBridge& core, const ShellState* previous) {
  std::optional<TillLockView> lock = readOr(
      std::optional<TillLockView>(), [&] { return std::optional(core.tillLock()); }, "shell till lock");
  const bool lockUnread = !lock.has_value();
  if (lockUnread) lock = unreadTillLock(core);
  std::optional<TillView> ownTill = readOr(
      previous ? previous->ownTill : std::nullopt, [&] { return core.ownOpenTill(); }, "shell own till");
  const AppRoute route = core.appRoute();
  return ShellState{route, core.currentSession(), std::move(*lock), std::move(ownTill), lockUnread};
}

ShellState ShellNotifier::build(Ref& ref) {
  ref.listen(drawerTickProvider, [this](qint64) { reread(); });
  // The lock's texts are the core's, in the language they were read in.
  ref.listen(localeGenerationProvider, [this](qint64) { reread(); });
  return read(*ref.watch(bridgeProvider), nullptr);
}

void ShellNotifier::reread() {
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  ShellState next = read(*core, &state());
  // The toasts belong to the session that raised them: once it has ended, none of them is left
  // for whoever comes to the device next (a customer's name, an action that has nothing to act on).
  const auto who = [](const ShellState& s) { return s.session ? std::optional(s.session->userId()) : std::nullopt; };
  if (who(state()) && who(state()) != who(next)) ref().notifier(appToastProvider).clear();
  setState(std::move(next));
}

void ShellNotifier::refresh() {
  reread();
  ref().read(realtimeArmerProvider)();
}

QCoro::Task<> ShellNotifier::reconcileTill() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  // Whatever the server said, the reread below shows what the core now knows.
  co_await awaitTolerated([&] { return core->refreshTill(); }, "till reconcile");
  if (!alive) co_return;
  reread();
}

}  // namespace kavro
