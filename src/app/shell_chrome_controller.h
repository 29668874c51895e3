#pragma once
// The role shell's flows that ask a person first, apart from its widgets: signing out once confirmed
// (refused while the person's till is open), and the answer to the service pausing the session (the
// PIN confirmed, or the teller switched: the till is closed first). The sheets, the question and the
// close-till page go through the views the shell hands in.

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "toolkit/alive.h"

namespace kavro {

class WidgetRef;

enum class ReauthOutcome { resumed, switchTeller };

struct ShellChromeViews {
  // Whether to sign out; true only when the person confirms.
  std::function<QCoro::Task<bool>()> confirmSignOut;
  // The PIN sheet after the service paused the session; none when it closed without an answer.
  std::function<QCoro::Task<std::optional<ReauthOutcome>>()> reauth;
  // The close-till page, before the teller changes.
  std::function<void()> openCloseTill;
};

class ShellChromeController {
 public:
  // `ref` reaches the core and the shell's holders and outlives the controller.
  ShellChromeController(WidgetRef& ref, ShellChromeViews views);

  QCoro::Task<> confirmThenSignOut();
  // Signs out, unless the person's till is open (then a toast says so).
  QCoro::Task<> signOut();
  // Asks for the PIN; resumed, the outbox is read again and the resume told; a teller switch signs out,
  // or with a till open opens its close first.
  QCoro::Task<> handleAuthPaused();

 private:
  WidgetRef& ref_;
  ShellChromeViews views_;
  AliveGuard alive_;
};

}  // namespace kavro
