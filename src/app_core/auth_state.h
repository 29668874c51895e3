#pragma once
// The one sign-in state of the application: the PIN typed on the sign-in screen and the
// re-authentication sheet, the attempt that runs, the last failure, the PIN wait the core announces,
// and the two steps of device setup. It talks only to the core and, after every change of who is
// signed in or of the device's binding, refreshes the shell state: the route host follows the core's
// route, so no sign-in screen navigates itself.
//
// Secrets: the PIN lives here only while it is typed and is emptied when an attempt ends; a password
// is passed straight to the core and never kept. Neither is logged, nor put in an error text.

#include <QList>
#include <QString>

#include <optional>

#include <QCoro/QCoroTask>

#include "core_bridge/generated/api/device.h"
#include "core_bridge/uitext.h"
#include "state/provider.h"

namespace kavro {

enum class SetupPhase { credentials, pickBranch };

struct AuthState {
  SetupPhase phase = SetupPhase::credentials;
  bool busy = false;  // an attempt is running
  std::optional<UiText> error;
  QString pin;  // 0 to 6 ASCII digits
  qint64 failCount = 0;  // only grows: screens react to its rise
  quint32 pinWaitSeconds = 0;  // as last read from the core
  qint64 configVersion = 0;  // rises whenever the device's setup changed
  QList<BranchView> branches;  // offered in the pick step
  bool operator==(const AuthState&) const = default;
};

inline constexpr int kPinLength = 6;
inline constexpr int kPinMinLength = 4;

class AuthNotifier : public Notifier<AuthState> {
 public:
  AuthState build(Ref&) override { return AuthState{}; }

  // Appends one ASCII digit; refused (false, nothing changes) for anything but one digit, while an
  // attempt runs, during a PIN wait, or when 6 digits are typed. True exactly when the PIN has just
  // reached 6 digits: the caller then submits.
  bool pushDigit(const QString& key);
  void popDigit();
  // Submits the teller's PIN. Ignored while an attempt runs: a second submission of the same PIN
  // would count twice toward the lockout.
  QCoro::Task<> signInTeller();
  // Signs the current session in again with the PIN; true on success. Ignored (false) while busy.
  QCoro::Task<bool> reauthenticate();
  // An empty PIN, no error, no attempt: the re-authentication sheet starts from here.
  void resetEntry();
  // The last failure goes (the form switched to another way of signing in).
  void clearError();
  // Reads the core's PIN wait and publishes it when it changed.
  void tickPinWait();

  QCoro::Task<> activateDevice(const QString& code);
  // A manager's e-mail sign-in, then the branches to pick from. Ignored while busy.
  QCoro::Task<> authenticateManager(const QString& email, const QString& password);
  QCoro::Task<> bindBranch(const BranchView& branch);
  // Leaves device setup, binding the device again to the branch it already had. Ignored while busy.
  QCoro::Task<> cancelReconfigure();
  QCoro::Task<> signOut();

 private:
  QCoro::Task<bool> signInPin();
  // busy, and the last failure cleared.
  void startAttempt();
  void bumpFail();
  void resetSetup();
  QCoro::Task<> quietLogout();
  void refreshShell();
  template <class F>
  void amend(F change) {
    AuthState next = state();
    change(next);
    setState(std::move(next));
  }
};

// Application-wide: lives as long as the ready scope's container, so a device reset starts it afresh.
extern NotifierProvider<AuthNotifier> authProvider;

}  // namespace kavro
