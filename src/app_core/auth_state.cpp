/*
 * Runs sign-in, re-authentication and device setup against the core and publishes their progress
 * as one AuthState. Methods that start an attempt return at once while busy is set; otherwise
 * startAttempt sets it, the core call follows, a failure becomes a UiText, and a later amend
 * clears busy. After a suspension the alive token is checked before the state is touched, because
 * the notifier may be gone by then. Changes of session or binding end in refreshShell.
 */
#include "app_core/auth_state.h"

#include <exception>
#include <utility>

#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/kavro_bridge.h"

namespace kavro {

NotifierProvider<AuthNotifier> authProvider;

namespace {

// A core failure is shown as itself; any other ordinary failure (a panic, an undecodable reply, a
// fault on this side) as the generic text, and reported. Nothing of the request (the PIN, a password)
// goes into either. Programming errors (not std::exception) pass.
UiText captured(const std::exception_ptr& error) {
  // Rethrowing lets the handlers sort the failure by type. KavroError has to come first, as the
  // std::exception handler would match it too.
  try {
    std::rethrow_exception(error);
  } catch (const KavroError& e) {
    return UiText::fromError(e);
  } catch (const std::exception&) {
    reportUnhandled(error, "sign-in");
    return UiText::fromKey(QStringLiteral("err.generic"));
  }
}

// Runs the core call `start` begins and gives its failure as above, or none when it succeeded.
template <class Start>
QCoro::Task<std::optional<UiText>> failureOf(Start start) {
  // start() is called inside the try, so a throw while the request is being built, for instance
  // from deviceBranchId, also becomes a failure instead of leaving busy set.
  try {
    co_await start();
  } catch (const std::exception&) {
    co_return captured(std::current_exception());
  }
  co_return std::nullopt;
}

bool isAsciiDigit(const QString& key) {
  // The size test comes first, so at(0) is not reached for an empty key. The explicit range keeps
  // out digits of other scripts, which QChar::isDigit would accept.
  return key.size() == 1 && key.at(0) >= u'0' && key.at(0) <= u'9';
}

std::optional<QString> deviceBranchId(KavroBridge& core) {
  return core.deviceConfig().branchId();
}

}  // namespace

// With five digits typed, the sixth returns true; a seventh is refused by the length test, so
// filling the PIN asks for one submission.
bool AuthNotifier::pushDigit(const QString& key) {
  const AuthState& s = state();
  if (!isAsciiDigit(key) || s.busy || s.pinWaitSeconds >= 1 || s.pin.size() >= kPinLength) return false;
  amend([&](AuthState& next) {
    next.pin += key;
    next.error.reset();
  });
  return state().pin.size() == kPinLength;
}

void AuthNotifier::popDigit() {
  if (state().pin.isEmpty()) return;
  amend([](AuthState& next) { next.pin.chop(1); });
}

QCoro::Task<> AuthNotifier::signInTeller() {
  if (state().busy) co_return;
  // Four digits are enough here, although pushDigit reports only the sixth. A shorter PIN fails
  // without reaching the core, yet raises failCount so that screens react.
  if (state().pin.size() < kPinMinLength) {
    amend([](AuthState& next) {
      next.error = UiText::fromKey(QStringLiteral("login.pin_too_short"));
      ++next.failCount;
    });
    co_return;
  }
  co_await signInPin();
}

QCoro::Task<bool> AuthNotifier::signInPin() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  // Copied before the call, since popDigit and resetEntry can change the typed PIN while it runs.
  const QString pin = state().pin;
  startAttempt();
  const std::optional<UiText> failure = co_await failureOf([&] {
    return core->signIn(
        LoginRequest({.mode = LoginMode::pin, .pin = pin, .branchId = deviceBranchId(*core)}));
  });
  if (!alive) co_return false;
  refreshShell();
  // Read after the attempt, which may have started a wait. With a wait of 30 the error stays
  // empty, but failCount still rises and the result is false; with 0 the failure itself is shown.
  const quint32 wait = readOr(quint32(0), [&] { return core->pinWaitSeconds(); }, "sign-in PIN wait");
  amend([&](AuthState& next) {
    next.busy = false;
    next.pinWaitSeconds = wait;
    // While the core makes the teller wait, its notice stands in for the failure that caused it.
    next.error = wait >= 1 ? std::nullopt : failure;
    next.pin.clear();
    if (failure) ++next.failCount;
  });
  co_return !failure;
}

QCoro::Task<bool> AuthNotifier::reauthenticate() {
  if (state().busy) co_return false;
  if (state().pin.size() < kPinMinLength) {
    // Only the count rises here; unlike signInTeller, no error text is set.
    bumpFail();
    co_return false;
  }
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  const QString pin = state().pin;
  // The login names the person of the current session, so the name is read before the attempt
  // starts. Without a session it is empty.
  const QString name = readOr(
      QString(), [&] {
        const std::optional<SessionSnapshot> session = core->currentSession();
        return session ? session->displayName() : QString();
      },
      "re-authentication session");
  startAttempt();
  const std::optional<UiText> failure = co_await failureOf([&] {
    return core->login(LoginRequest(
        {.mode = LoginMode::pin, .displayName = name, .pin = pin, .branchId = deviceBranchId(*core)}));
  });
  if (!alive) co_return false;
  refreshShell();
  amend([&](AuthState& next) {
    next.busy = false;
    next.error = failure;
    next.pin.clear();
    if (failure) ++next.failCount;
  });
  co_return !failure;
}

void AuthNotifier::resetEntry() {
  amend([](AuthState& next) {
    next.pin.clear();
    next.error.reset();
    next.busy = false;
  });
}

void AuthNotifier::clearError() {
  if (state().error) amend([](AuthState& next) { next.error.reset(); });
}

// The present wait is the fallback, so a failed read does not end a wait early.
void AuthNotifier::tickPinWait() {
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  const quint32 wait = readOr(state().pinWaitSeconds, [&] { return core->pinWaitSeconds(); }, "PIN wait");
  amend([&](AuthState& next) { next.pinWaitSeconds = wait; });
}

QCoro::Task<> AuthNotifier::activateDevice(const QString& code) {
  if (state().busy) co_return;
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  startAttempt();
  const std::optional<UiText> failure = co_await failureOf([&] { return core->activateDevice(code); });
  if (!alive) co_return;
  // Success settles busy and the setup state before the shell refreshes, so whatever it shows next
  // finds no attempt running. A failure leaves phase and configVersion as they were.
  if (!failure) {
    amend([](AuthState& next) { next.busy = false; });
    resetSetup();
    refreshShell();
    co_return;
  }
  amend([&](AuthState& next) {
    next.busy = false;
    next.error = failure;
    ++next.failCount;
  });
}

QCoro::Task<> AuthNotifier::authenticateManager(const QString& email, const QString& password) {
  if (state().busy) co_return;
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  startAttempt();
  std::optional<UiText> failure;
  QList<BranchView> branches;
  // Named, not a temporary of the co_await: GCC 12 destroys such temporaries twice.
  const LoginRequest request({.mode = LoginMode::email, .email = email.trimmed(), .password = password});
  // The handler only records the failure, because C++ forbids co_await inside a catch block and
  // the logout below has to be awaited. Both calls share the try: login may succeed and
  // listBranches still throw, and then an open session has to be ended.
  try {
    co_await core->login(request);
    if (!alive) co_return;
    branches = co_await core->listBranches();
  } catch (const std::exception&) {
    failure = captured(std::current_exception());
  }
  if (!alive) co_return;
  if (failure) {
    // The manager session, if one was opened, ends before the failure is shown.
    co_await quietLogout();
    if (!alive) co_return;
  }
  refreshShell();
  amend([&](AuthState& next) {
    next.busy = false;
    next.error = failure;
    // On success the manager stays signed in; bindBranch or cancelReconfigure logs out later.
    if (!failure) {
      next.phase = SetupPhase::pickBranch;
      next.branches = branches;
    }
  });
}

QCoro::Task<> AuthNotifier::bindBranch(const BranchView& branch) {
  if (state().busy) co_return;
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  startAttempt();
  const std::optional<UiText> failure =
      co_await failureOf([&] { return core->setDeviceBranch(branch.branchId(), branch.name()); });
  if (!alive) co_return;
  // A failed bind keeps the phase, the branch list and the manager's session, so another branch
  // can be picked without signing in again.
  if (failure) {
    amend([&](AuthState& next) {
      next.busy = false;
      next.error = failure;
    });
    co_return;
  }
  amend([](AuthState& next) { next.busy = false; });
  // The manager who picked the branch is signed out.
  co_await quietLogout();
  if (!alive) co_return;
  resetSetup();
  refreshShell();
}

QCoro::Task<> AuthNotifier::cancelReconfigure() {
  // Never beside a running bind: the two would race and the last answer would pick the branch.
  if (state().busy) co_return;
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  // Busy from here on, so no bind starts beside it.
  startAttempt();
  try {
    const DeviceConfigView config = core->deviceConfig();
    // A device without a branch id has nothing to bind again and goes straight to the logout. If
    // the bind throws, setup stays open with the error shown.
    if (config.branchId() && !config.branchId()->isEmpty())
      co_await core->setDeviceBranch(*config.branchId(), config.branchName());
  } catch (const std::exception&) {
    const UiText failure = captured(std::current_exception());
    if (alive) amend([&](AuthState& next) {
      next.busy = false;
      next.error = failure;
    });
    co_return;
  }
  if (!alive) co_return;
  co_await quietLogout();
  if (!alive) co_return;
  amend([](AuthState& next) { next.busy = false; });
  resetSetup();
  refreshShell();
}

QCoro::Task<> AuthNotifier::signOut() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  // Realtime is dropped before the logout, while the session is still there.
  runTolerated([&] { core->unsubscribeRealtime(); }, "sign-out unsubscribe");
  co_await quietLogout();
  if (!alive) co_return;
  refreshShell();
}

// The PIN stays in the state while the attempt runs; signInPin and reauthenticate empty it when
// their call has ended.
void AuthNotifier::startAttempt() {
  amend([](AuthState& next) {
    next.busy = true;
    next.error.reset();
  });
}

void AuthNotifier::bumpFail() {
  amend([](AuthState& next) { ++next.failCount; });
}

// configVersion rises even if phase was already credentials, as after activateDevice, so a
// finished setup can be noticed by the number alone. The PIN and failCount are kept.
void AuthNotifier::resetSetup() {
  amend([](AuthState& next) {
    next.phase = SetupPhase::credentials;
    next.branches.clear();
    next.error.reset();
    ++next.configVersion;
  });
}

QCoro::Task<> AuthNotifier::quietLogout() {
  // This pointer lives in the coroutine's frame, so the bridge outlasts the logout even if the
  // notifier goes away meanwhile.
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  co_await awaitTolerated([&] { return core->logout(false); }, "quiet logout");
}

void AuthNotifier::refreshShell() {
  ref().notifier(shellProvider).refresh();
}

}  // namespace kavro
