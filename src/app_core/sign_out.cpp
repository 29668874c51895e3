/*
 * Ends the session in one coroutine whose steps run strictly in turn, each core call wrapped so
 * that its failure cannot keep the later ones from running.
 */
#include "app_core/sign_out.h"

#include "app_core/shell_state.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"

namespace kavro {

QCoro::Task<> signOutSession(std::shared_ptr<KavroBridge> core, ShellNotifier& shell) {
  // Taken before the first suspension: `shell` is a bare reference and may be gone when the
  // coroutine resumes.
  const AliveToken shellAlive = shell.alive();
  readOr(
      true,
      [&] {
        core->unsubscribeRealtime();
        return true;
      },
      "sign-out realtime");
  {
    Completer<> turn;
    const Timer wait = clock().after(Millis{0}, [turn]() mutable { turn.complete(); });
    co_await turn.future();
  }
  co_await awaitTolerated([&] { return core->lanStop(); }, "sign-out lan stop");
  co_await awaitTolerated([&] { return core->logout(false); }, "sign-out logout");
  if (shellAlive) shell.refresh();
}

}  // namespace kavro
