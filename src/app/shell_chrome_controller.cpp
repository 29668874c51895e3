/*
 * Runs the sign-out and re-authentication flows without touching widgets itself. Each question
 * goes out through a callback in views_, and once it is answered the flow checks that the
 * controller still exists before it uses shared state through ref_. Both flows sign out through
 * signOut(), so its test for an open till covers them alike.
 */
#include "app/shell_chrome_controller.h"

#include "app_core/chrome_state.h"
#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "app_core/sign_out.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "state/widget_ref.h"

namespace kavro {

ShellChromeController::ShellChromeController(WidgetRef& ref, ShellChromeViews views)
    : ref_(ref), views_(std::move(views)) {}

QCoro::Task<> ShellChromeController::confirmThenSignOut() {
  // Taken before the wait, because after it the controller may be gone and only this local can
  // tell.
  const AliveToken alive = alive_.token();
  QCoro::Task<bool> asked = views_.confirmSignOut();
  const bool confirmed = co_await std::move(asked);
  if (alive && confirmed) co_await signOut();
}

QCoro::Task<> ShellChromeController::signOut() {
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  if (ref_.read(shellProvider).ownTill) {
    ref_.notifier(chromeProvider)
        .showToast(trKey(*core, QStringLiteral("settings.sign_out_shift_open")), QStringLiteral("lock"),
                   ChipTone::danger);
    co_return;
  }
  co_await signOutSession(core, ref_.notifier(shellProvider));
}

QCoro::Task<> ShellChromeController::handleAuthPaused() {
  const AliveToken alive = alive_.token();
  QCoro::Task<std::optional<ReauthOutcome>> asked = views_.reauth();
  const std::optional<ReauthOutcome> outcome = co_await std::move(asked);
  if (!alive || !outcome) co_return;
  if (*outcome == ReauthOutcome::switchTeller) {
    // The till is closed before the teller changes.
    if (ref_.read(shellProvider).ownTill) {
      // The flow ends with the page opened and the session kept; signOut() would only refuse here
      // with its toast.
      views_.openCloseTill();
    } else {
      co_await signOut();
    }
    co_return;
  }
  ref_.notifier(outboxProvider).refresh();
  ref_.notifier(chromeProvider)
      .showToast(trKey(*ref_.read(bridgeProvider), QStringLiteral("chrome.sync_resumed")),
                 QStringLiteral("checkmark.circle"), ChipTone::success);
}

}  // namespace kavro
