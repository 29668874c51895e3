#pragma once
// What kind of shell a signed-in account gets, asked of the core's permission test key by key.

#include <QString>

#include <functional>

namespace kavro {

// The core's synchronous permission test (`can`), or a recording stand-in.
using PermissionTest = std::function<bool(const QString& key)>;

// Tellers: accounts that may take payments or open a till. "till.open" is asked only when
// "payments.take" is refused.
bool takesMoney(const PermissionTest& can);

// An account that may read the kitchen display but may neither create orders nor open tickets. The
// keys are asked in that order, and the asking stops once the answer is known.
bool isKitchenOnly(const PermissionTest& can);

}  // namespace kavro
