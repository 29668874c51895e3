/*
 * Turns the current session into a TillArea, with three degrees of strictness: a session is
 * required, a session and a permission are required, or nobody is accepted too. These paths end in
 * areaFor, which ties the area to the store, a staff id and the session's texts and money format.
 */
#include "till_session.h"

#include "core_bridge/generated/api/error.h"

namespace simcore {

using namespace kavro;

SessionInfo tillSession(SimInstance& sim) {
  const std::optional<SessionInfo> session = sim.session.current();
  if (!session) throw KavroError::unauthenticated(QStringLiteral("not signed in"));
  return *session;
}

TillArea areaFor(SimInstance& sim, const QString& staffId) {
  SessionCore& session = sim.session;
  // Copied into the money lambda, as this local is gone by the time the area formats an amount.
  // The session is held by reference and must outlive the area.
  const QString currency = session.branch().currency;
  return TillArea(sim.store(), TillCaller{staffId, [&session](const QString& key) { return session.tr(key); },
                                          [&session, currency](qint64 minor) {
                                            return session.formatMoney(minor, currency, false);
                                          }});
}

TillArea tillSide(Instance& instance) {
  SimInstance& sim = simInstance(instance);
  return areaFor(sim, tillSession(sim).userId);
}

TillArea tillSideOrNobody(Instance& instance) {
  SimInstance& sim = simInstance(instance);
  const std::optional<SessionInfo> session = sim.session.current();
  return areaFor(sim, session ? session->userId : QString());
}

// The session is checked first, so a signed-out caller gets unauthenticated and not forbidden.
TillArea tillsFor(Instance& instance, const QString& permission) {
  SimInstance& sim = simInstance(instance);
  const SessionInfo session = tillSession(sim);
  if (!sim.session.can(permission)) throw KavroError::forbidden(QStringLiteral("till"), permission);
  return areaFor(sim, session.userId);
}

void noteOwnTill(Instance& instance, const TillArea& area) {
  simInstance(instance).session.setOwnTillOpen(area.ownOpenTill().has_value());
}

QList<kavro::ReconfigureBlockerView> openTillBlockers(Instance& instance) {
  return tillSideOrNobody(instance).reconfigureBlockers();
}

}  // namespace simcore
