/*
 * Keeps the readiness, the busy flags and the last failure of a reconfiguration, and runs the push
 * and the start as coroutines. Both take an alive token before they first suspend and test it
 * before touching members again, because the panel may close while an answer is awaited. State
 * changes end in changed(), which lets the owner redraw.
 */
#include "app/reconfigure_controller.h"

#include "app_core/core_access.h"
#include "app_core/device_reset.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "state/widget_ref.h"

namespace kavro {

ReconfigureController::ReconfigureController(WidgetRef& ref, ReconfigureViews views, std::function<void()> changed)
    : ref_(ref), views_(std::move(views)), changed_(std::move(changed)) {}

void ReconfigureController::changed() {
  if (changed_) changed_();
}

void ReconfigureController::reread() {
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  ready_ = readOr(ready_, [&] { return std::optional(core->reconfigureReadiness()); }, "reconfigure readiness");
  changed();
}

QCoro::Task<> ReconfigureController::pushNow() {
  const AliveToken alive = alive_.token();
  pushing_ = true;
  failure_.reset();
  changed();
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  std::optional<ReconfigureReadinessView> answer;
  try {
    answer = co_await core->reconfigurePushNow();
  } catch (...) {
    // The buttons come back before the failure is reported.
    if (alive) {
      pushing_ = false;
      changed();
    }
    throw;
  }
  if (!alive) co_return;
  pushing_ = false;
  ready_ = std::move(answer);
  changed();
}

QCoro::Task<> ReconfigureController::confirmAndStart() {
  const AliveToken alive = alive_.token();
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  QCoro::Task<bool> asking = views_.confirm();
  const bool yes = co_await std::move(asking);
  if (!yes || !alive) co_return;
  starting_ = true;
  failure_.reset();
  changed();
  // The reset replaces the container the panel reads from: take the notifier while it is there.
  DeviceResetNotifier& reset = ref_.notifier(deviceResetProvider);
  // A copy in the coroutine's frame: closing may destroy this controller, and the function must
  // outlive its own call.
  const std::function<void()> close = views_.close;
  try {
    co_await core->startReconfigure();
  } catch (const KavroError& error) {
    if (!alive) co_return;
    starting_ = false;
    failure_ = UiText::fromError(error);
    // Runs changed() too, so the failure and the released buttons show in one redraw.
    reread();
    co_return;
  } catch (...) {
    if (alive) {
      starting_ = false;
      failure_ = UiText::fromKey(QStringLiteral("err.generic"));
      reread();
    }
    throw;
  }
  // Closes while the panel's container is still there. The reset goes ahead even when the panel is
  // gone, since the core has already started.
  if (alive && close) close();
  reset.reset();
}

}  // namespace kavro
