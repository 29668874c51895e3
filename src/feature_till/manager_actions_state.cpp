/*
 * Holds the acts waiting for a manager and keeps them current. build returns the core's list at
 * once and puts a refresh behind it, which updates the flags when the session is online and then
 * reads the list again. The listened changes and a finished authorization go through the same
 * refresh.
 */
#include "feature_till/manager_actions_state.h"

#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"

namespace kavro {

NotifierProvider<ManagerActionsNotifier> managerActionsProvider(Lifetime::autoDispose);

ManagerActionsView ManagerActionsNotifier::build(Ref& ref) {
  core_ = ref.read(bridgeProvider);
  const auto again = [this](auto&&...) { launch(refresh(), "review refresh"); };
  ref.listen(shellProvider, again);
  ref.listen(connectivityPulseProvider, again);
  ref.listen(drawerTickProvider, again);
  // The banner's text is the core's, in the language it was read in.
  ref.listen(localeGenerationProvider, again);
  // Put off until build has returned: offline, refresh reaches setState without any wait, before
  // there is a first state to replace.
  clock().microtask([alive = alive(), this] {
    if (alive) launch(refresh(), "review refresh");
  });
  return core_->pendingManagerActions();
}

QCoro::Task<> ManagerActionsNotifier::refresh() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  const std::optional<SessionSnapshot> session = core->currentSession();
  if (session && session->online()) {
    try {
      QCoro::Task<quint32> refreshing = core->refreshReviewFlags();
      co_await std::move(refreshing);
    } catch (const std::exception&) {
      // Offline or refused: the list the core holds is shown as it is.
    }
  }
  if (alive) setState(core->pendingManagerActions());
}

QCoro::Task<BatchAuthorizeView> ManagerActionsNotifier::authorize(QString pin, QList<QString> actionIds) {
  const AliveToken alive = this->alive();
  QCoro::Task<BatchAuthorizeView> authorizing = core_->authorizeManagerActions(pin, actionIds);
  BatchAuthorizeView outcome = co_await std::move(authorizing);
  // If the notifier went during the wait, the reread is skipped but the caller still gets the
  // outcome.
  if (alive) co_await refresh();
  co_return outcome;
}

}  // namespace kavro
