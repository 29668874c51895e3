/*
 * Gives out cart areas bound to the signed-in user, after checking the session and, for changes,
 * the order-taking permission. Both cart entry points pass through one helper, so a refusal is
 * thrown before a cart area is built.
 */
#include "selling_access.h"

#include "core_bridge/generated/api/error.h"
#include "keys.h"
#include "sim_instance.h"

namespace simcore {

using namespace kavro;

SessionInfo signedIn(Instance& instance) {
  const std::optional<SessionInfo> session = simInstance(instance).session.current();
  if (!session) throw KavroError::unauthenticated(QStringLiteral("not signed in"));
  return *session;
}

std::function<QString(const QString&)> sessionTexts(Instance& instance) {
  SimInstance& sim = simInstance(instance);
  // Holds the SimInstance by reference, so the function must not outlive it. The language is
  // looked up at each call.
  return [&sim](const QString& key) { return sim.session.tr(key); };
}

namespace {

// Reading a cart needs someone signed in; changing it, a role that takes orders.
CartArea cartFor(Instance& instance, bool changes) {
  SimInstance& sim = simInstance(instance);
  const SessionInfo session = signedIn(instance);
  if (changes && !sim.session.can(permission::kOrdersCreate))
    throw KavroError::forbidden(QStringLiteral("ORDERS_CREATE"), QString());
  return CartArea(sim.store(), session.userId, sessionTexts(instance));
}
}  // namespace

CartArea cartReading(Instance& instance) {
  return cartFor(instance, false);
}

CartArea cartChanging(Instance& instance) {
  return cartFor(instance, true);
}

}  // namespace simcore
