// The small signals and flags the shell and the features share: the reauth request, realtime's,
// the alert, the device reset and the dine-in flag.
#include "app_core/alert_signal.h"
#include "app_core/device_reset.h"
#include "app_core/dine_in.h"
#include "app_core/realtime_signals.h"
#include "app_core/reauth_request.h"
#include "app_core/shell_state.h"

namespace kavro {

Provider<std::function<void()>> realtimeArmerProvider([](Ref&) { return [] {}; });
NotifierProvider<ReauthNotifier> reauthRequestProvider;
NotifierProvider<AlertNotifier> alertProvider;
NotifierProvider<RealtimeConnectedNotifier> realtimeConnectedProvider;
NotifierProvider<DeviceResetNotifier> deviceResetProvider;
NotifierFamily<DineInNotifier, std::optional<CartId>> dineInProvider(
    [](const std::optional<CartId>& cartId) { return std::make_unique<DineInNotifier>(cartId); });

AlertSignal AlertNotifier::emit(const AlertCommand& command) {
  const std::optional<AlertSignal>& last = state();
  AlertSignal next{last ? last->sequence + 1 : 1, command};
  setState(next);
  return next;
}

void DeviceResetNotifier::reset() {
  if (const std::optional<std::function<void()>> stored = state(); stored && *stored) {
    (*stored)();
  } else {
    ref().notifier(shellProvider).refresh();
  }
}

}  // namespace kavro
