/*
 * Runs each settings act in two steps: put the question and wait, then check that what the act
 * needs still exists. The two outbox acts go through askedThen, which holds on to the sync
 * notifier and nothing of the controller, so a yes still counts after the page has closed.
 * signOut() needs the controller again after its question and checks its token first.
 */
#include "feature_settings/settings_controller.h"

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "feature_settings/settings_state.h"
#include "feature_settings/sync_state.h"
#include "state/widget_ref.h"

namespace kavro {

namespace {

// Asks; on yes runs `act` on the sync state, which outlives the controller that asked.
QCoro::Task<> askedThen(SyncNotifier& sync, QCoro::Task<bool> asked, std::function<QCoro::Task<>(SyncNotifier&)> act) {
  // Taken before the wait: once the notifier is gone it can no longer be asked for a token.
  const AliveToken alive = sync.alive();
  const bool yes = co_await std::move(asked);
  if (!yes || !alive) co_return;
  co_await act(sync);
}

}  // namespace

SettingsController::SettingsController(WidgetRef& ref, SettingsViews views) : ref_(ref), views_(std::move(views)) {}

SettingsQuestion SettingsController::question(const char* confirm, const char* title, const char* body) const {
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };
  return {tr("common.cancel"), tr(confirm), tr(title), tr(body)};
}

QCoro::Task<bool> SettingsController::signOut() {
  const AliveToken alive = alive_.token();
  QCoro::Task<bool> asked = views_.confirmSignOut();
  const bool yes = co_await std::move(asked);
  if (!yes || !alive) co_return false;
  SettingsNotifier& settings = ref_.notifier(settingsProvider);
  // No member is read after this wait, so the settings notifier's token, not the controller's,
  // decides the result.
  const AliveToken settingsAlive = settings.alive();
  const bool out = co_await settings.signOut();
  co_return out && settingsAlive;
}

QCoro::Task<> SettingsController::syncFull() {
  return askedThen(ref_.notifier(syncProvider),
                   views_.confirm(question("sync.push", "sync.full_confirm_title", "sync.full_confirm_body")),
                   [](SyncNotifier& sync) { return sync.syncFull(); });
}

QCoro::Task<> SettingsController::discard(QString itemId) {
  // itemId is captured by value because the act runs after discard() has returned.
  return askedThen(ref_.notifier(syncProvider), views_.confirm(question("sync.discard", "sync.discard_title", "sync.discard_body")),
                   [itemId](SyncNotifier& sync) { return sync.discard(itemId); });
}

}  // namespace kavro
