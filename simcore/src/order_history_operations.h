/*
 * Binds the generated order and metrics handler interfaces to the core's areas. Neither class adds
 * a field: what an operation works on comes in through its Instance&, so these classes keep
 * nothing between calls. A missing sign-in or permission generally reaches the caller as a
 * KavroError, not as a special return value.
 */
#pragma once
// The order history, refund and void operations over OrderHistoryArea, and the metrics and customer
// operations over MetricsArea and CustomerArea.

#include "simcore/generated/handler_orders.h"
#include "simcore/generated/handler_metrics.h"

namespace simcore {

// Refund and void are the operations that change a sale. Both take an optional ApprovalView, the
// type approveOrderAct returns, and decideOrderAct and approveOrderAct take the same act, sale and
// amount.
class OrdersOperations final : public OrdersHandler {
 public:
  // order lists and a sale's detail
  QList<OrderSummaryView> listTillOrders(Instance&) override;
  QList<OrderSummaryView> listOrdersForTill(Instance&, const QString& tillId) override;
  OrderSearchPage searchOrders(Instance&, const std::optional<QString>& status, qint32 page) override;
  OrderDetailView orderDetail(Instance&, const QString& orderId) override;
  OrderRefundsView listOrderRefunds(Instance&, const QString& orderId) override;

  // refunds and voids
  RefundMethodPlan refundMethodPlan(Instance&, const QString& paymentMethod, const QString& createdAt) override;
  QList<RefundableLineView> refundableLines(Instance&, const QString& orderId) override;
  void refundOrderLinesApproved(Instance&, const QString& orderId, qint64 amountMinor, const QString& methodId,
                                const QString& reason, const std::optional<QString>& note,
                                const QList<RefundLinePick>& lines, const std::optional<ApprovalView>& approval) override;
  void voidOrderApproved(Instance&, const QString& orderId, const QString& reason, const std::optional<QString>& note,
                         bool restoreStock, const std::optional<ApprovalView>& approval) override;
  // Answers a denial when nobody is signed in, where the other order operations throw.
  ActDecisionView decideOrderAct(Instance&, const QString& act, const QString& orderId,
                                 const std::optional<qint64>& amountMinor) override;
  ApprovalView approveOrderAct(Instance&, const QString& pin, const QString& act, const QString& orderId,
                               const std::optional<qint64>& amountMinor) override;
};

// Access differs by operation: presets and picker chrome are not checked in this class, customer
// search and lookups need a sign-in, and the figures, addresses, creating and attaching each need
// a permission.
class MetricsOperations final : public MetricsHandler {
 public:
  // metrics
  PosMetricsView posMetrics(Instance&, const QString& preset, const std::optional<QString>& customFrom,
                            const std::optional<QString>& customTo) override;
  QList<MetricsPresetView> posMetricsPresets(Instance&) override;
  DatePickerChromeView datePickerChrome(Instance&) override;

  // customers
  QList<CustomerView> searchCustomers(Instance&, const QString& query) override;
  CustomerView createCustomer(Instance&, const QString& name, const std::optional<QString>& phone) override;
  std::optional<CustomerView> customerById(Instance&, const QString& customerId) override;
  std::optional<CustomerView> orderCustomer(Instance&, const QString& orderId) override;
  QList<CustomerAddressView> customerAddresses(Instance&, const QString& customerId) override;
  // The result is true whenever the call returns; a refusal leaves as an exception, so callers
  // must not wait for false.
  bool attachCustomer(Instance&, const QString& orderId, const std::optional<QString>& customerId) override;
  void setTicketCustomer(Instance&, const QString& ticketId, const std::optional<QString>& customerId) override;
};

}  // namespace simcore
