/*
 * Declares a set of overrides that answer the generated CartHandler interface. Every method takes
 * the Instance it works on and an optional cart id, so neither is remembered between calls. The
 * calls that add, change, remove or restore lines, or apply and remove deals, hand back cart
 * lines. Clearing the cart and setting its meta or note return nothing, so a caller that wants to
 * see the result has to read it afterwards.
 */
#pragma once
// The cart operations over CartArea: lines, totals, meta, notes and deals.

#include "simcore/generated/handler_cart.h"

namespace simcore {

// No field is declared here, so whatever must outlast a call has to live behind the Instance.
class CartOperations final : public CartHandler {
 public:
  // cart
  QList<CartLineView> cartLines(Instance&, const std::optional<QString>& cartId) override;
  QList<CartLineView> cartAdd(Instance&, const std::optional<QString>& cartId, const QString& itemId,
                              const QString& name, qint64 priceMinor) override;
  // lineKey is the text a CartLineView gives as lineKey(), not its position in the list.
  QList<CartLineView> cartSetQty(Instance&, const std::optional<QString>& cartId, const QString& lineKey,
                                 qint64 qty) override;
  QList<CartLineView> cartRemove(Instance&, const std::optional<QString>& cartId,
                                 const QString& lineKey) override;
  QList<CartLineView> cartRestoreRemoved(Instance&, const std::optional<QString>& cartId) override;
  void cartClear(Instance&, const std::optional<QString>& cartId) override;
  CartTotals cartTotals(Instance&, const std::optional<QString>& cartId) override;
  qint64 cartBillSoFarMinor(Instance&, const std::optional<QString>& cartId,
                            qint64 ticketTotalMinor) override;
  CartMeta cartMeta(Instance&, const std::optional<QString>& cartId) override;
  void cartSetMeta(Instance&, const std::optional<QString>& cartId, const CartMeta& meta) override;
  std::optional<QString> cartNote(Instance&, const std::optional<QString>& cartId) override;
  // std::nullopt stands for no note, the same form cartNote uses in its result.
  void cartSetNote(Instance&, const std::optional<QString>& cartId,
                   const std::optional<QString>& note) override;
  QList<AppliedDealView> cartAppliedDeals(Instance&, const std::optional<QString>& cartId) override;
  QList<DealSuggestion> cartDealSuggestions(Instance&, const std::optional<QString>& cartId) override;
  QList<CartLineView> cartApplyDeal(Instance&, const std::optional<QString>& cartId,
                                    const QString& dealId) override;
  QList<CartLineView> cartRemoveDeal(Instance&, const std::optional<QString>& cartId,
                                     const QString& dealId) override;
  QStringList takeDealNotices(Instance&, const std::optional<QString>& cartId) override;
};

}  // namespace simcore
