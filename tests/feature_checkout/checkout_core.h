#pragma once
// A recording core for the checkout's tests, with the records they charge: it writes down the calls
// the holder makes and answers the tender figures from what it is asked (the cash due is the amount
// due, the rest of a split is the due less the legs).

#include "app_core/app_state_support.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "feature_checkout/payment_methods.h"
#include "test_support/fake_kavro_bridge.h"
#include "toolkit/async.h"

namespace kavro::test {

using OptText = std::optional<QString>;

inline TillView till(const char* id) {
  return TillView({.tillId = QString::fromLatin1(id),
                   .tellerName = QStringLiteral("Sara"),
                   .openedAt = QStringLiteral("2026-12-14T08:00:00Z"),
                   .status = QStringLiteral("open"),
                   .open = true});
}

inline SessionSnapshot session() {
  return SessionSnapshot({.userId = QStringLiteral("stf-1"),
                          .displayName = QStringLiteral("Sara"),
                          .role = QStringLiteral("teller"),
                          .currency = QStringLiteral("SAR"),
                          .taxRate = 0.15,
                          .taxInclusive = true,
                          .online = true});
}

inline ReceiptView receipt(const OrderId& id, qint64 total, qint64 change, bool cash, bool queued = false) {
  return ReceiptView({.orderId = id,
                      .number = 12,
                      .displayRef = QStringLiteral("12"),
                      .methodLabel = cash ? QStringLiteral("Cash") : QStringLiteral("Card"),
                      .subtotalMinor = total,
                      .taxInclusive = true,
                      .taxRate = 0.15,
                      .totalMinor = total,
                      .cashTenderedMinor = cash ? total + change : 0,
                      .changeMinor = change,
                      .paidCash = cash,
                      .queued = queued,
                      .createdAt = QStringLiteral("2026-12-14T13:05:00Z")});
}

inline TicketView ticket(std::optional<TicketBillView> bill) {
  return TicketView({.id = TicketId(QStringLiteral("tk-1")),
                     .ref = QStringLiteral("B-1"),
                     .tableId = TableId(QStringLiteral("tb-4")),
                     .status = QStringLiteral("open"),
                     .covers = 2,
                     .totalMinor = 1800,
                     .bill = bill,
                     .openedAt = QStringLiteral("2026-12-14T12:00:00Z")});
}

inline DeliveryOrderView order(OptText customerId) {
  return DeliveryOrderView({.id = QStringLiteral("dl-1"),
                            .ref = QStringLiteral("W-12"),
                            .fulfilment = QStringLiteral("delivery"),
                            .status = QStringLiteral("accepted"),
                            .customerName = QStringLiteral("Huda"),
                            .customerPhone = QStringLiteral("0500000000"),
                            .subtotalMinor = 2000,
                            .discountMinor = 100,
                            .deliveryFeeMinor = 500,
                            .totalMinor = 2400,
                            .placedAt = QStringLiteral("2026-12-14T12:00:00Z"),
                            .prepMinutes = 20,
                            .customerId = customerId,
                            .contactVisible = true});
}

inline LoyaltyScanView member(const QString& id) {
  return LoyaltyScanView({.member = LoyaltyMemberView({.id = id,
                                                       .name = QStringLiteral("Huda"),
                                                       .unitKind = QStringLiteral("points"),
                                                       .balance = 12,
                                                       .goal = 10})});
}

inline CustomerView customer(const char* id, OptText memberKey = std::nullopt) {
  return CustomerView({.customerId = QString::fromLatin1(id),
                       .name = QStringLiteral("Sara"),
                       .phone = QStringLiteral("0551234567"),
                       .memberId = memberKey,
                       .member = memberKey.has_value()});
}

inline const DiscountView kTenOff({.id = QStringLiteral("disc-10"),
                                   .name = QStringLiteral("Regular 10%"),
                                   .kind = QStringLiteral("percentage"),
                                   .value = 0.1,
                                   .active = true});

// A core that writes down the calls the holder makes and answers the tender figures from what it is
// asked: the cash due is the amount due, the rest of a split is the due less the legs.
struct CheckoutCore : FakeKavroBridge {
  QStringList calls;
  std::optional<TillView> ownTill = till("till-1");
  std::optional<SessionSnapshot> signedIn = session();
  QList<PaymentMethodView> methods{kCash, kCard};
  std::optional<KavroError> methodsFail, totalsFail;
  bool holdMethods = false;
  Completer<> methodsGate;

  // Its hooks are defined in checkout_core.cpp, compiled once for all the tests that use it.
  CheckoutCore();

  // Member lookups: answered with `member` (or refused with `lookupFails`), held while `lookupGate` is set.
  std::optional<Completer<>> lookupGate;
  std::optional<KavroError> lookupFails;
  QCoro::Task<LoyaltyScanView> loyaltyLookup(const OptText& token, const OptText& phone) override {
    calls << QStringLiteral("lookup %1 %2").arg(token.value_or("-"), phone.value_or("-"));
    const std::optional<KavroError> fail = lookupFails;
    if (lookupGate) {
      Future<void> gate = lookupGate->future();
      co_await gate;
    }
    if (fail) throw *fail;
    co_return member(QStringLiteral("mem-1"));
  }
  QCoro::Task<LoyaltyScanView> loyaltyRefresh(const QString& memberId) override {
    calls << QStringLiteral("refresh %1").arg(memberId);
    co_return member(memberId);
  }

  // Held until `checkoutGate` completes when one is set.
  std::optional<Completer<>> checkoutGate;
  QCoro::Task<ReceiptView> checkout(const std::optional<CartId>& cartId, const CheckoutInput& input) override {
    const std::optional<CartId> id = cartId;
    const CheckoutInput sent = input;
    if (checkoutGate) {
      Future<void> gate = checkoutGate->future();
      co_await gate;
    }
    co_return onCheckout(id, sent);
  }

  QCoro::Task<QList<PaymentMethodView>> availablePaymentMethods() override {
    calls << "methods";
    const QList<PaymentMethodView> answer = methods;
    const std::optional<KavroError> fail = methodsFail;
    if (holdMethods) co_await methodsGate.future();
    if (fail) throw *fail;
    co_return answer;
  }
};


}  // namespace kavro::test
