#pragma once
// The two payment methods the checkout tests charge with.

#include "core_bridge/generated/api/catalog.h"

namespace kavro::test {

inline const PaymentMethodView kCash(QStringLiteral("cash"), QStringLiteral("Cash"), true, QStringLiteral("cash"),
                                     QStringLiteral("#2E7D32"));
inline const PaymentMethodView kCard(QStringLiteral("card"), QStringLiteral("Card"), false, QStringLiteral("card"),
                                     QStringLiteral("#1565C0"));

}  // namespace kavro::test
