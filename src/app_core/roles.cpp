/*
 * Answers yes-or-no questions about an account by combining permission keys, keeping no state, so
 * every call asks the test afresh.
 */
#include "app_core/roles.h"

namespace kavro {

bool takesMoney(const PermissionTest& can) {
  return can(QStringLiteral("payments.take")) || can(QStringLiteral("till.open"));
}

bool isKitchenOnly(const PermissionTest& can) {
  return can(QStringLiteral("kitchen.display.read")) && !can(QStringLiteral("orders.create")) &&
         !can(QStringLiteral("tickets.open"));
}

}  // namespace kavro
