#pragma once
// Who reaches the tills, for the operations of every area that needs them: the signed-in person's till
// side, a permission check before acts on the drawer, the outbox following the service's
// reachability, the route's note of an own till, and the tills a reconfiguration would leave open.

#include "sim_instance.h"
#include "simcore/device_sync.h"
#include "simcore/session_core.h"
#include "till_area.h"

namespace simcore {

// The signed-in person; KavroError.unauthenticated when nobody is.
SessionInfo tillSession(SimInstance& sim);
TillArea areaFor(SimInstance& sim, const QString& staffId);
// The till side of whoever is signed in.
TillArea tillSide(Instance& instance);
// The signed-in person's side, or nobody's (no own till) when no one is signed in: for the quiet
// reads that answer without an error.
TillArea tillSideOrNobody(Instance& instance);
// Acts on the drawer need `permission` (KavroError.forbidden otherwise).
TillArea tillsFor(Instance& instance, const QString& permission);
// The session's route follows whether the caller has a till open here.
void noteOwnTill(Instance& instance, const TillArea& area);
// The open tills a reconfiguration of this device would leave without their drawer.
QList<kavro::ReconfigureBlockerView> openTillBlockers(Instance& instance);

// Following the service's reachability sends what waits, a write: a read (Store::reading) leaves it
// to the worker, queued once however many reads find it due. `status` is the outbox's as the read
// sees it, with `online` for the reachability now.
void followLater(SimInstance& sim, const kavro::SyncStatusView& status, bool online);

// Runs `body` with the outbox, following the service's reachability first (as the sync side does), so
// a till's writes go out at once while online.
template <typename F>
decltype(auto) withOutbox(Instance& instance, F&& body) {
  SimInstance& sim = simInstance(instance);
  if (Store::reading()) {
    const bool online = !World::offline();
    followLater(sim, sim.site().deviceSync().outbox().status(online), online);
  }
  sim.site().deviceSync().followService();
  return body(sim.site().deviceSync().outbox());
}

}  // namespace simcore
