#pragma once
// Where the application must be and who works on this device: the core's route, the session, the
// till lock and this user's own open till. Features never keep their own copy of these; after an
// act that can change them they call ShellNotifier::refresh.

#include <optional>

#include <QCoro/QCoroTask>

#include "core_bridge/generated/api/routes.h"
#include "core_bridge/generated/api/till.h"
#include "core_bridge/generated/api/types.h"
#include "state/provider.h"

namespace kavro {

class KavroBridge;

struct ShellState {
  AppRoute route;
  std::optional<SessionSnapshot> session;
  TillLockView lock;
  std::optional<TillView> ownTill;
  // The core could not report the lock: `lock` is the unread lock, and the till offers a retry
  // (ShellNotifier::refresh).
  bool lockUnread = false;
  bool operator==(const ShellState&) const = default;
};

// What the shell assumes when the core cannot report the lock: locked, no till may be opened, with
// texts that say the lock is unknown. A drawer is never taken as free on a guess.
TillLockView unreadTillLock(KavroBridge& core);

class ShellNotifier : public Notifier<ShellState> {
 public:
  ShellState build(Ref& ref) override;
  // Rereads, then asks the realtime armer to match the session now signed in (every time).
  void refresh();
  // Refreshes this user's till from the server (failures ignored), then rereads while still alive.
  QCoro::Task<> reconcileTill();

  // The four synchronous reads; `previous` supplies the own till when the core cannot.
  static ShellState read(KavroBridge& core, const ShellState* previous);

 private:
  // Publishes only when one of the four facts changed, so watchers keep the same state otherwise.
  void reread();
};
extern NotifierProvider<ShellNotifier> shellProvider;

}  // namespace kavro
