#include "app_core/sign_out.h"

#include "app_core/shell_state.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "toolkit/async.h"

namespace kavro {

QCoro::Task<> signOutSession(std::shared_ptr<KavroBridge> core, ShellNotifier& shell) {
  const AliveToken shellAlive = shell.alive();
  readOr(
      true,
      [&] {
        core->unsubscribeRealtime();
        return true;
      },
      "sign-out realtime");
  // One turn of the event loop, so the closed streams wind down before the session goes.
  co_await delayFor(Millis{0});
  co_await awaitTolerated([&] { return core->lanStop(); }, "sign-out lan stop");
  co_await awaitTolerated([&] { return core->logout(false); }, "sign-out logout");
  if (shellAlive) shell.refresh();
}

}  // namespace kavro
