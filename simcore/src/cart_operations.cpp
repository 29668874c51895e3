/*
 * Carries the front-end's cart calls to the cart area of the session behind `instance`. Calls that
 * show a cart reach the area through `cartReading`, and calls that alter its lines, details, note
 * or deals through `cartChanging`; a new operation has to pick between the two. Nothing is kept
 * here between calls, and `cartId` goes on as it came, for the area to resolve to a row of its
 * carts. Pricing, limits and deal rules belong to the area too.
 */
#include "cart_operations.h"

#include "cart_area.h"
#include "operation_glue.h"
#include "selling_access.h"
#include "core_bridge/generated/api/error.h"
#include "sim_instance.h"
#include "simcore/session_core.h"

namespace simcore {

QList<CartLineView> CartOperations::cartLines(Instance& instance, const std::optional<QString>& cartId) {
  return cartReading(instance).lines(cartId);
}

// The two unnamed parameters stay in the signature but are ignored. Adding the same plain item
// again raises the quantity of its line, so the returned list need not be longer than before.
QList<CartLineView> CartOperations::cartAdd(Instance& instance, const std::optional<QString>& cartId,
                                            const QString& itemId, const QString&, qint64) {
  // The line takes the menu's name and price, not the ones sent along.
  return cartChanging(instance).add(cartId, itemId);
}

// `qty` is handed on unchecked; the bound on a line's quantity, `kMaxQty` (100000), belongs to the
// area.
QList<CartLineView> CartOperations::cartSetQty(Instance& instance, const std::optional<QString>& cartId,
                                               const QString& lineKey, qint64 qty) {
  return cartChanging(instance).setQty(cartId, lineKey, qty);
}

QList<CartLineView> CartOperations::cartRemove(Instance& instance, const std::optional<QString>& cartId,
                                               const QString& lineKey) {
  return cartChanging(instance).remove(cartId, lineKey);
}

// Takes no line key: what comes back depends on what the area kept from the removal.
QList<CartLineView> CartOperations::cartRestoreRemoved(Instance& instance,
                                                       const std::optional<QString>& cartId) {
  return cartChanging(instance).restoreRemoved(cartId);
}

void CartOperations::cartClear(Instance& instance, const std::optional<QString>& cartId) {
  cartChanging(instance).clear(cartId);
}

CartTotals CartOperations::cartTotals(Instance& instance, const std::optional<QString>& cartId) {
  return cartReading(instance).totals(cartId);
}

qint64 CartOperations::cartBillSoFarMinor(Instance& instance, const std::optional<QString>& cartId,
                                          qint64 ticketTotalMinor) {
  return cartReading(instance).billSoFar(cartId, ticketTotalMinor);
}

CartMeta CartOperations::cartMeta(Instance& instance, const std::optional<QString>& cartId) {
  return cartReading(instance).meta(cartId);
}

void CartOperations::cartSetMeta(Instance& instance, const std::optional<QString>& cartId,
                                 const CartMeta& meta) {
  cartChanging(instance).setMeta(cartId, meta);
}

std::optional<QString> CartOperations::cartNote(Instance& instance, const std::optional<QString>& cartId) {
  return cartReading(instance).note(cartId);
}

void CartOperations::cartSetNote(Instance& instance, const std::optional<QString>& cartId,
                                 const std::optional<QString>& note) {
  cartChanging(instance).setNote(cartId, note);
}

// `cartReading` is called inside the lambda so that obtaining the area runs under `orNothing` too,
// not just the query. Moved out, a failure there would bypass the wrapper.
QList<AppliedDealView> CartOperations::cartAppliedDeals(Instance& instance,
                                                        const std::optional<QString>& cartId) {
  return glue::orNothing([&] { return cartReading(instance).appliedDeals(cartId); });
}

QList<DealSuggestion> CartOperations::cartDealSuggestions(Instance& instance,
                                                          const std::optional<QString>& cartId) {
  return glue::orNothing([&] { return cartReading(instance).dealSuggestions(cartId); });
}

// Only the lines come back; the new totals and the applied deals take calls of their own.
QList<CartLineView> CartOperations::cartApplyDeal(Instance& instance, const std::optional<QString>& cartId,
                                                  const QString& dealId) {
  return cartChanging(instance).applyDeal(cartId, dealId);
}

QList<CartLineView> CartOperations::cartRemoveDeal(Instance& instance, const std::optional<QString>& cartId,
                                                   const QString& dealId) {
  return cartChanging(instance).removeDeal(cartId, dealId);
}

// The notices tell of applied deals dropped once the cart no longer qualified for them.
QStringList CartOperations::takeDealNotices(Instance& instance, const std::optional<QString>& cartId) {
  return glue::orNothing([&] { return cartReading(instance).takeDealNotices(cartId); });
}

}  // namespace simcore
