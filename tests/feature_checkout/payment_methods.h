/*
 * Inline constants give tests that include this header one shared cash record and one shared card
 * record, so ids and names can be compared by value.
 */
#pragma once
// The two payment methods the checkout tests charge with.

#include "core_bridge/generated/api/catalog.h"

namespace kavro::test {

inline const PaymentMethodView kCash({.id = MethodId(QStringLiteral("cash")),
                                      .name = QStringLiteral("Cash"),
                                      .isCash = true,
                                      .icon = QStringLiteral("cash"),
                                      .color = QStringLiteral("#2E7D32")});
// isCash is not set here, so it keeps its default; kCash sets it to true.
inline const PaymentMethodView kCard({.id = MethodId(QStringLiteral("card")),
                                      .name = QStringLiteral("Card"),
                                      .icon = QStringLiteral("card"),
                                      .color = QStringLiteral("#1565C0")});

}  // namespace kavro::test
