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
  return TillView(QString::fromLatin1(id), QString(), QString(), QStringLiteral("Sara"), 0,
                  QStringLiteral("2026-12-14T08:00:00Z"), QStringLiteral("open"), true, std::nullopt, std::nullopt,
                  QString(), false);
}

inline SessionSnapshot session() {
  return SessionSnapshot(QStringLiteral("stf-1"), QStringLiteral("Sara"), QStringLiteral("teller"), std::nullopt,
                         std::nullopt, QStringLiteral("SAR"), 0.15, true, 0, false, false, true, false);
}

inline ReceiptView receipt(const QString& id, qint64 total, qint64 change, bool cash, bool queued = false) {
  return ReceiptView(id, 12, QStringLiteral("12"), std::nullopt, false, {}, cash ? QStringLiteral("Cash") : QStringLiteral("Card"),
                     total, 0, 0, 0, true, 0.15, 0, std::nullopt, 0, total, 0, cash ? total + change : 0, change, cash,
                     std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                     std::nullopt, std::nullopt, std::nullopt, std::nullopt, queued,
                     QStringLiteral("2026-12-14T13:05:00Z"), {}, std::nullopt, std::nullopt, {});
}

inline TicketView ticket(std::optional<TicketBillView> bill) {
  return TicketView(QStringLiteral("tk-1"), QStringLiteral("B-1"), QStringLiteral("tb-4"), QStringLiteral("open"), false,
                    std::nullopt, std::nullopt, std::nullopt, 2, 1800, bill, std::nullopt,
                    QStringLiteral("2026-12-14T12:00:00Z"), false, {});
}

inline DeliveryOrderView order(OptText customerId) {
  return DeliveryOrderView(QStringLiteral("dl-1"), QStringLiteral("W-12"), QStringLiteral("delivery"),
                           QStringLiteral("accepted"), QStringLiteral("Huda"), QStringLiteral("0500000000"),
                           std::nullopt, std::nullopt, std::nullopt, 2000, 100, 500, 2400, 0, {},
                           QStringLiteral("2026-12-14T12:00:00Z"), std::nullopt, std::nullopt, std::nullopt, 20,
                           std::nullopt, false, customerId, true);
}

inline LoyaltyScanView member(const QString& id) {
  return LoyaltyScanView(LoyaltyMemberView(id, QStringLiteral("Huda"), QString(), QStringLiteral("points"), 12, 10, 0, 0,
                                           0, false, QString(), QString()),
                         {}, {}, false, 0, std::nullopt);
}

inline CustomerView customer(const char* id, OptText memberKey = std::nullopt) {
  return CustomerView(QString::fromLatin1(id), QStringLiteral("Sara"), QStringLiteral("0551234567"), std::nullopt,
                      memberKey, false, memberKey.has_value(), std::nullopt, std::nullopt);
}

inline const DiscountView kTenOff(QStringLiteral("disc-10"), QStringLiteral("Regular 10%"), QStringLiteral("percentage"), 0.1,
                           true);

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
  QCoro::Task<ReceiptView> checkout(const OptText& cartId, const CheckoutInput& input) override {
    const OptText id = cartId;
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
