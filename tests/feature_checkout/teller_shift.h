#pragma once
// simcore's demo teller (PIN 1111) signed in at the Olaya branch with a till open at the suggested
// float, and the shell told so: where every checkout test against simcore starts.

#include "app_core/app_state_support.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/kavro_bridge.h"

namespace kavro::test {

inline void openTellerShift(SimcoreCore& sim, ProviderContainer& container) {
  auto signIn = sim.bridge().signIn(LoginRequest(
      {.mode = LoginMode::pin, .pin = QStringLiteral("1111"), .branchId = QStringLiteral("br-olaya")}));
  deliver();
  takeResult(signIn);
  auto suggested = sim.bridge().suggestedOpeningCashMinor();
  deliver();
  auto opened = sim.bridge().openTill(takeResult(suggested), std::nullopt);
  deliver();
  takeResult(opened);
  container.notifier(shellProvider).refresh();
}

}  // namespace kavro::test
