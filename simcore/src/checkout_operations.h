/*
 * Declares the checkout side of the generated handler as one class without fields, so whatever a
 * call needs comes from the instance and the arguments. The split and tender calls only calculate,
 * while the sale and discount calls work on the stored cart, ticket or order. To give a cart
 * discount, call decide, then approve if the answer asks for a manager, then apply with that
 * approval. A bill discount goes no further than approve here.
 */
#pragma once
// The checkout, receipt and discount operations over CheckoutArea, CartArea, TicketArea and
// ApprovalArea.

#include "simcore/generated/handler_checkout.h"

namespace simcore {

// Having no state of its own, one object can serve several instances.
class CheckoutOperations final : public CheckoutHandler {
 public:
  // charge sheet
  QList<PaymentMethodView> availablePaymentMethods(Instance&) override;
  // Inactive presets included.
  QList<DiscountView> listDiscounts(Instance&) override;
  bool canWaiveServiceCharge(Instance&) override;
  // None until a logo file exists beside the branch database, so callers need a header without
  // one.
  std::optional<QString> orgLogoLocalPath(Instance&) override;
  TenderSummaryView tenderSummary(Instance&, qint64 dueMinor, qint64 tipMinor, bool tipIsCash, qint64 tenderedMinor,
                                  const QList<CheckoutSplit>& legs, bool hasBillTotals, bool extrasOnTop) override;
  QList<CashQuickTenderView> cashQuickTenders(Instance&, qint64 amountMinor, const QString& currency) override;
  std::optional<CheckoutSplit> splitAutoFill(Instance&, qint64 dueMinor, const QList<CheckoutSplit>& legs,
                                             const QStringList& touched, const QString& methodId) override;
  qint64 splitRestHere(Instance&, qint64 dueMinor, const QList<CheckoutSplit>& legs, const QString& methodId) override;

  // sales and receipts
  ReceiptView checkout(Instance&, const std::optional<QString>& cartId, const CheckoutInput& input) override;
  ReceiptView orderReceiptView(Instance&, const QString& orderId) override;
  QString receiptFooter(Instance&) override;
  bool saleTaxInclusive(Instance&, qint64 subtotalMinor, qint64 discountMinor, qint64 serviceChargeMinor,
                        qint64 deliveryFeeMinor, qint64 taxMinor, qint64 totalMinor) override;

  // cart discount
  CartDiscountView cartDiscount(Instance&, const std::optional<QString>& cartId) override;
  // None for a manual discount too.
  std::optional<QString> cartDiscountId(Instance&, const std::optional<QString>& cartId) override;
  void cartSetDiscount(Instance&, const std::optional<QString>& cartId, const QString& discountId) override;
  void cartClearDiscount(Instance&, const std::optional<QString>& cartId) override;
  // Answers bad input with a denial; approveDiscount and applyDiscount throw on the same input.
  ActDecisionView decideDiscount(Instance&, const std::optional<QString>& cartId, const QString& kind,
                                 const std::optional<QString>& presetId, const std::optional<qint64>& amountMinor,
                                 const std::optional<qint64>& percentBps) override;
  ApprovalView approveDiscount(Instance&, const QString& pin, const std::optional<QString>& cartId, const QString& kind,
                               const std::optional<QString>& presetId, const std::optional<qint64>& amountMinor,
                               const std::optional<qint64>& percentBps) override;
  // `approval` matters only where decideDiscount asked for one, and must have been given for the
  // same cart, kind and values.
  void applyDiscount(Instance&, const std::optional<QString>& cartId, const QString& kind,
                     const std::optional<QString>& presetId, const std::optional<qint64>& amountMinor,
                     const std::optional<qint64>& percentBps, const std::optional<ApprovalView>& approval) override;

  // bill discount
  ActDecisionView decideBillDiscount(Instance&, const QString& ticketId, const std::optional<QString>& discountId,
                                     const std::optional<QString>& kind, const std::optional<double>& value) override;
  // `kind` and `value` must repeat the listed preset exactly, and a call without a discount is
  // refused.
  ApprovalView approveBillDiscount(Instance&, const QString& pin, const QString& ticketId,
                                   const std::optional<QString>& discountId, const std::optional<QString>& kind,
                                   const std::optional<double>& value) override;
};

}  // namespace simcore
