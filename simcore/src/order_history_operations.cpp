/*
 * Answers the order, metrics and customer operations by taking the SimInstance behind the
 * instance, building a short-lived area over its site, store or session, and handing the call to
 * that area. No area outlives its call, so each operation starts from the session as it is then.
 * Order calls rely on the area's constructor for the sign-in check, while the metrics figures and
 * the customer calls are checked by the helpers, which throw before the area's method runs. What
 * is decided here is the permission a call needs and which customer changes get a way to the
 * service.
 */
#include "order_history_operations.h"

#include "approval_area.h"
#include "core_bridge/generated/api/all.h"
#include "customer_area.h"
#include "keys.h"
#include "metrics_area.h"
#include "order_history_area.h"
#include "sim_instance.h"
#include "simcore/device_sync.h"
#include "simcore/sim_clock.h"

namespace simcore {

namespace {

// The area keeps references to the site and the session, so it must not outlive the instance; the
// callers here use it within one expression. Its constructor throws KavroError.unauthenticated
// when nobody is signed in, which is why the order operations below, decideOrderAct apart, have no
// check of their own.
OrderHistoryArea historyOf(Instance& instance) {
  SimInstance& sim = simInstance(instance);
  return OrderHistoryArea(sim.site(), sim.session);
}

// The figures are for those who may read the branch's reports.
MetricsArea metricsOf(Instance& instance) {
  SimInstance& sim = simInstance(instance);
  // Sign-in is tested before the permission, so a signed-out caller gets unauthenticated and not a
  // forbidden that names a resource.
  if (!sim.session.current()) throw KavroError::unauthenticated(QStringLiteral("not signed in"));
  const QString key = permission::kReportsPosMetrics;
  if (!sim.session.can(key))
    throw KavroError::forbidden(ApprovalArea::resourceOf(key), sim.session.tr(QStringLiteral("err.not_allowed")));
  return MetricsArea(sim.store(), sim.session);
}

// The customers, for someone signed in who holds `permission` (none: any signed-in person).
CustomerArea customersFor(Instance& instance, const QString& permission = QString()) {
  SimInstance& sim = simInstance(instance);
  if (!sim.session.current()) throw KavroError::unauthenticated(QStringLiteral("not signed in"));
  // An empty `permission` skips this test, so an operation that needs a right must pass its key;
  // with the default, being signed in is enough.
  if (!permission.isEmpty() && !sim.session.can(permission))
    throw KavroError::forbidden(ApprovalArea::resourceOf(permission),
                                sim.session.tr(QStringLiteral("err.not_allowed")));
  return CustomerArea(sim.store());
}

// What a customer change sends to the service goes through the outbox, at once while online.
CustomerArea::Send customerOutbox(Instance& instance) {
  SimInstance& sim = simInstance(instance);
  // The callback holds a reference to the SimInstance and must not be kept beyond it. The
  // operations below pass it straight to the call that uses it.
  return [&sim](const QString& kind, const QString& payload) {
    // The time is read from SimClock when the change is sent, not when the callback is made.
    sim.site().deviceSync().send(kind, SimClock::now().toString(Qt::ISODateWithMs), payload);
  };
}

}  // namespace

QList<OrderSummaryView> OrdersOperations::listTillOrders(Instance& instance) {
  return historyOf(instance).ownTillOrders();
}

QList<OrderSummaryView> OrdersOperations::listOrdersForTill(Instance& instance, const QString& tillId) {
  return historyOf(instance).tillOrders(tillId);
}

OrderSearchPage OrdersOperations::searchOrders(Instance& instance, const std::optional<QString>& status,
                                               qint32 page) {
  return historyOf(instance).search(status, page);
}

OrderDetailView OrdersOperations::orderDetail(Instance& instance, const QString& orderId) {
  return historyOf(instance).detail(orderId);
}

OrderRefundsView OrdersOperations::listOrderRefunds(Instance& instance, const QString& orderId) {
  return historyOf(instance).refunds(orderId);
}

// Works from the payment method and creation time the caller passes, not from an order id, so both
// must belong to the sale being refunded.
RefundMethodPlan OrdersOperations::refundMethodPlan(Instance& instance, const QString& paymentMethod,
                                                    const QString& createdAt) {
  return historyOf(instance).methodPlan(paymentMethod, createdAt);
}

QList<RefundableLineView> OrdersOperations::refundableLines(Instance& instance, const QString& orderId) {
  return historyOf(instance).refundableLines(orderId);
}

// Amount, lines and approval are handed on unchanged. Nothing but the sign-in is checked at this
// level, so a new rule for refunds belongs in OrderHistoryArea::refund.
void OrdersOperations::refundOrderLinesApproved(Instance& instance, const QString& orderId,
                                                qint64 amountMinor, const QString& methodId,
                                                const QString& reason, const std::optional<QString>& note,
                                                const QList<RefundLinePick>& lines,
                                                const std::optional<ApprovalView>& approval) {
  historyOf(instance).refund(orderId, amountMinor, methodId, reason, note, lines, approval);
}

void OrdersOperations::voidOrderApproved(Instance& instance, const QString& orderId, const QString& reason,
                                         const std::optional<QString>& note, bool restoreStock,
                                         const std::optional<ApprovalView>& approval) {
  historyOf(instance).voidOrder(orderId, reason, note, restoreStock, approval);
}

ActDecisionView OrdersOperations::decideOrderAct(Instance& instance, const QString& act,
                                                 const QString& orderId,
                                                 const std::optional<qint64>& amountMinor) {
  SimInstance& sim = simInstance(instance);
  // The decision has no error of its own: nobody signed in is a refusal.
  if (!sim.session.current())
    return ActDecisionView(decision::kDeny, sim.session.tr(QStringLiteral("err.not_signed_in")));
  // The area is built only after the test above, because its constructor would turn the refusal
  // into an exception.
  return historyOf(instance).decide(act, orderId, amountMinor);
}

ApprovalView OrdersOperations::approveOrderAct(Instance& instance, const QString& pin, const QString& act,
                                               const QString& orderId,
                                               const std::optional<qint64>& amountMinor) {
  // There is no early answer as in decideOrderAct: with nobody signed in, the constructor's
  // exception goes to the caller.
  return historyOf(instance).approve(pin, act, orderId, amountMinor);
}

PosMetricsView MetricsOperations::posMetrics(Instance& instance, const QString& preset,
                                             const std::optional<QString>& customFrom,
                                             const std::optional<QString>& customTo) {
  // Building the area is the permission check: metricsOf throws before figures() sees the preset
  // or the dates.
  return metricsOf(instance).figures(preset, customFrom, customTo);
}

QList<MetricsPresetView> MetricsOperations::posMetricsPresets(Instance& instance) {
  SimInstance& sim = simInstance(instance);
  // Built directly and not through metricsOf, so neither a sign-in nor the reports permission is
  // tested here.
  return MetricsArea(sim.store(), sim.session).presets();
}

DatePickerChromeView MetricsOperations::datePickerChrome(Instance& instance) {
  SimInstance& sim = simInstance(instance);
  return MetricsArea(sim.store(), sim.session).chrome();
}

QList<CustomerView> MetricsOperations::searchCustomers(Instance& instance, const QString& query) {
  return customersFor(instance).search(query);
}

CustomerView MetricsOperations::createCustomer(Instance& instance, const QString& name,
                                               const std::optional<QString>& phone) {
  // The permission is tested before create() runs, so a refused call never reaches the outbox.
  return customersFor(instance, permission::kCustomersCreate).create(name, phone, customerOutbox(instance));
}

std::optional<CustomerView> MetricsOperations::customerById(Instance& instance, const QString& customerId) {
  return customersFor(instance).find(customerId);
}

std::optional<CustomerView> MetricsOperations::orderCustomer(Instance& instance, const QString& orderId) {
  return customersFor(instance).ofOrder(orderId);
}

QList<CustomerAddressView> MetricsOperations::customerAddresses(Instance& instance,
                                                                const QString& customerId) {
  // Addresses need a permission of their own, while customerById asks only for a sign-in.
  return customersFor(instance, permission::kCustomersAddressesView).addresses(customerId);
}

bool MetricsOperations::attachCustomer(Instance& instance, const QString& orderId,
                                       const std::optional<QString>& customerId) {
  customersFor(instance, permission::kCustomersAttach)
      .attachToOrder(orderId, customerId, customerOutbox(instance));
  return true;
}

void MetricsOperations::setTicketCustomer(Instance& instance, const QString& ticketId,
                                          const std::optional<QString>& customerId) {
  // Unlike attachCustomer, this passes no outbox callback, so the area is given no sender for a
  // ticket's customer.
  customersFor(instance, permission::kCustomersAttach).attachToTicket(ticketId, customerId);
}

}  // namespace simcore
