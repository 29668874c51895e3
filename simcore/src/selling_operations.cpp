/*
 * Serves the catalogue and cart operations, mostly by building a short-lived area object for the
 * call and handing the arguments on to it. Access is checked first and refusal is thrown, so the
 * area's method does not run for a caller who was turned away. Reading needs a session and
 * changing a cart also needs the order permission; categoryStyle alone asks for neither.
 */
#include "selling_operations.h"

#include "cart_area.h"
#include "catalog_area.h"
#include "selling_access.h"
#include "core_bridge/generated/api/error.h"
#include "sim_instance.h"
#include "simcore/session_core.h"

namespace simcore {

SessionInfo signedIn(Instance& instance) {
  // current() hands out a copy, so the test and the return below agree even if a logout comes
  // between them.
  const std::optional<SessionInfo> session = simInstance(instance).session.current();
  if (!session) throw KavroError::unauthenticated(QStringLiteral("not signed in"));
  return *session;
}

std::function<QString(const QString&)> sessionTexts(Instance& instance) {
  SimInstance& sim = simInstance(instance);
  // The capture is a reference: the function may be kept only as long as the SimInstance lives. A
  // later change of language shows in the next lookup.
  return [&sim](const QString& key) { return sim.session.tr(key); };
}

namespace {

// Reading a cart needs someone signed in; changing it, a role that takes orders.
CartArea cartFor(Instance& instance, bool changes) {
  SimInstance& sim = simInstance(instance);
  const SessionInfo session = signedIn(instance);
  // can() is also false when nobody is signed in. signedIn has run before it, so that case is
  // reported as unauthenticated and not as forbidden.
  if (changes && !sim.session.can(QStringLiteral("orders.create")))
    throw KavroError::forbidden(QStringLiteral("ORDERS_CREATE"), QString());
  return CartArea(sim.store(), session.userId, sessionTexts(instance));
}

CatalogArea catalogFor(Instance& instance) {
  // Called for its throw alone; the catalogue is built without a user, so the session it returns
  // is dropped.
  signedIn(instance);
  return CatalogArea(simInstance(instance).store());
}

}  // namespace

CartArea cartReading(Instance& instance) {
  return cartFor(instance, false);
}

CartArea cartChanging(Instance& instance) {
  return cartFor(instance, true);
}

QList<CategoryView> SellingOperations::listCategories(Instance& instance) {
  return catalogFor(instance).categories();
}

QList<MenuItemView> SellingOperations::listMenuItems(Instance& instance) {
  return catalogFor(instance).menuItems();
}

CatStyleView SellingOperations::categoryStyle(Instance& instance, const QString& name, bool dark) {
  // A colour is no secret: asked for with or without a session.
  return CatalogArea(simInstance(instance).store()).categoryStyle(name, dark);
}

// The session is checked before the connection, so a signed-out caller gets unauthenticated even
// while offline. The write at the end has an empty callback: it changes no rows itself.
void SellingOperations::refreshCatalog(Instance& instance) {
  signedIn(instance);
  if (World::offline()) throw KavroError::offline(QStringLiteral("could not reach the service"));
  // The branch's menu is the one in the store: refreshing it is telling the watchers to read it again.
  simInstance(instance).store().write({QStringLiteral("catalog")}, [](SQLite::Database&) {});
}

// An absent cartId is passed on as it is, here and in the cart methods below, so which cart it
// means is settled in CartArea.
QList<CartLineView> SellingOperations::cartLines(Instance& instance, const std::optional<QString>& cartId) {
  return cartReading(instance).lines(cartId);
}

QList<CartLineView> SellingOperations::cartAdd(Instance& instance, const std::optional<QString>& cartId,
                                               const QString& itemId, const QString&, qint64) {
  // The line takes the menu's name and price, not the ones sent along.
  return cartChanging(instance).add(cartId, itemId);
}

QList<CartLineView> SellingOperations::cartSetQty(Instance& instance, const std::optional<QString>& cartId,
                                                  const QString& lineKey, qint64 qty) {
  // The quantity is not examined at this level; what zero or a negative number does is up to
  // CartArea::setQty.
  return cartChanging(instance).setQty(cartId, lineKey, qty);
}

QList<CartLineView> SellingOperations::cartRemove(Instance& instance, const std::optional<QString>& cartId,
                                                  const QString& lineKey) {
  return cartChanging(instance).remove(cartId, lineKey);
}

// Counts as a change, so it needs the order permission. It names no line: what comes back is for
// the cart area to decide.
QList<CartLineView> SellingOperations::cartRestoreRemoved(Instance& instance, const std::optional<QString>& cartId) {
  return cartChanging(instance).restoreRemoved(cartId);
}

void SellingOperations::cartClear(Instance& instance, const std::optional<QString>& cartId) {
  cartChanging(instance).clear(cartId);
}

CartTotals SellingOperations::cartTotals(Instance& instance, const std::optional<QString>& cartId) {
  return cartReading(instance).totals(cartId);
}

qint64 SellingOperations::cartBillSoFarMinor(Instance& instance, const std::optional<QString>& cartId,
                                             qint64 ticketTotalMinor) {
  return cartReading(instance).billSoFar(cartId, ticketTotalMinor);
}

CartMeta SellingOperations::cartMeta(Instance& instance, const std::optional<QString>& cartId) {
  return cartReading(instance).meta(cartId);
}

void SellingOperations::cartSetMeta(Instance& instance, const std::optional<QString>& cartId, const CartMeta& meta) {
  cartChanging(instance).setMeta(cartId, meta);
}

std::optional<QString> SellingOperations::cartNote(Instance& instance, const std::optional<QString>& cartId) {
  return cartReading(instance).note(cartId);
}

void SellingOperations::cartSetNote(Instance& instance, const std::optional<QString>& cartId,
                                    const std::optional<QString>& note) {
  // An absent note travels on as absent, distinct from an empty text.
  cartChanging(instance).setNote(cartId, note);
}

QList<AppliedDealView> SellingOperations::cartAppliedDeals(Instance& instance, const std::optional<QString>& cartId) {
  return cartReading(instance).appliedDeals(cartId);
}

QList<DealSuggestion> SellingOperations::cartDealSuggestions(Instance& instance,
                                                             const std::optional<QString>& cartId) {
  // Seeing suggestions takes only a session; acting on one through cartApplyDeal takes the order
  // permission too.
  return cartReading(instance).dealSuggestions(cartId);
}

QList<CartLineView> SellingOperations::cartApplyDeal(Instance& instance, const std::optional<QString>& cartId,
                                                     const QString& dealId) {
  return cartChanging(instance).applyDeal(cartId, dealId);
}

QList<CartLineView> SellingOperations::cartRemoveDeal(Instance& instance, const std::optional<QString>& cartId,
                                                      const QString& dealId) {
  return cartChanging(instance).removeDeal(cartId, dealId);
}

QStringList SellingOperations::takeDealNotices(Instance& instance, const std::optional<QString>& cartId) {
  // Goes through the reading check, so a role that may not change carts can still take the
  // notices.
  return cartReading(instance).takeDealNotices(cartId);
}

}  // namespace simcore
