/*
 * Splits the payment methods into the online tender and the rest, and offers a charge one side of
 * that split.
 */
#include "records/online_tender.h"

namespace kavro::checkout {

namespace {

bool isOnlineTender(const PaymentMethodView& method) {
  return method.id().wire() == QLatin1String("online");
}

}  // namespace

bool paidOnline(const DeliveryOrderView& order, const QList<PaymentMethodView>& methods) {
  const QString paid = order.paymentLabel().value_or(QString()).trimmed();
  // A blank label has to stop here, or it would match an online tender whose name is blank too.
  if (paid.isEmpty()) return false;
  for (const PaymentMethodView& m : methods)
    if (isOnlineTender(m) && m.name().trimmed().compare(paid, Qt::CaseInsensitive) == 0) return true;
  return false;
}

QList<PaymentMethodView> offeredMethods(const QList<PaymentMethodView>& methods,
                                        const std::optional<DeliveryOrderView>& online) {
  // Without an order this is false, so the online tender is left out.
  const bool paid = online && paidOnline(*online, methods);
  QList<PaymentMethodView> offered;
  for (const PaymentMethodView& m : methods)
    if (isOnlineTender(m) == paid) offered << m;
  return offered;
}

}  // namespace kavro::checkout
