#pragma once
// What simcore reads from the JSON files of simcore/data (compiled in as resources) beside the branch
// database: how this device starts, the sign-in throttling rule, how secrets are derived, and the
// texts in every language. The branch itself (settings, staff, roles, menu, ...) is seeded into the
// store from the same files and read from there.

#include <QHash>
#include <QString>

#include "simcore/branch_area.h"
#include "simcore/export.h"
#include "simcore/secrets.h"

namespace simcore {

struct ThrottleRule {
  int freeAttempts = 5;
  int firstWaitSeconds = 30;
  int maxWaitSeconds = 300;
};

class SIMCORE_EXPORT DemoData {
 public:
  // The compiled-in demo data; a file that does not parse is a build mistake and aborts loudly.
  static const DemoData& get();

  ThrottleRule throttle;
  // Role -> the largest share of a cart (basis points) a manual discount of that role's may take
  // without a manager (roles.json "discountLimitBps"); a role not listed has no such limit.
  QHash<QString, qint64> discountLimitBps;
  bool coversDiscount(const QString& role, qint64 shareBps) const {
    return !discountLimitBps.contains(role) || shareBps <= discountLimitBps.value(role);
  }
  // Language code -> key -> text.
  QHash<QString, QHash<QString, QString>> texts;

  // Whether `secret` is the one `stored` was made from (Secrets::matches).
  bool matches(const SecretHash& stored, const QString& secret) const { return Secrets::matches(stored, secret); }

  // The older verifiers' PBKDF2 iterations, and the cost of new ones (branch.json "kdf").
  int kdfIterations = 0;
  SecretCost secretCost;
};

}  // namespace simcore
