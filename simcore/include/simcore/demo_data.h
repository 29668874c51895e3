#pragma once
// The demo branch simcore serves, read once from the JSON files of simcore/data (compiled in as
// resources): the branch, the device, the staff with their hashed PINs, what each role may do, and
// the texts in every language.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include "simcore/export.h"

namespace simcore {

// A secret kept as a salted PBKDF2-HMAC-SHA256 key, never in the clear.
struct SecretHash {
  QByteArray salt;
  QByteArray hash;
};

struct StaffMember {
  QString id;
  QString displayName;
  QString role;
  QString email;  // empty when the person has no e-mail sign-in
  SecretHash pin;
  std::optional<SecretHash> password;
};

struct RolePermissions {
  QSet<QString> can;
  QSet<QString> askManager;  // acts the role may do with a manager's approval
};

struct BranchInfo {
  QString id;
  QString name;
  QString currency;
  double taxRate = 0;
  bool taxInclusive = true;
  bool requireTableForOrders = false;
  QString kitchenRoutingMode;  // where kitchen tickets show; empty when the branch has none set
  int utcOffsetMinutes = 0;    // the branch's local time, for stamps shown
};

struct ThrottleRule {
  int freeAttempts = 5;
  int firstWaitSeconds = 30;
  int maxWaitSeconds = 300;
};

class SIMCORE_EXPORT DemoData {
 public:
  // The compiled-in demo data; a file that does not parse is a build mistake and aborts loudly.
  static const DemoData& get();

  BranchInfo branch;
  bool deviceConfigured = true;
  QString deviceBranchId;
  QList<StaffMember> staff;
  QHash<QString, RolePermissions> roles;
  ThrottleRule throttle;
  // Language code -> key -> text.
  QHash<QString, QHash<QString, QString>> texts;

  // Whether `secret` derives to the stored key (constant-time comparison).
  bool matches(const SecretHash& stored, const QString& secret) const;
  const RolePermissions* permissionsOf(const QString& role) const;

  int kdfIterations = 0;
};

}  // namespace simcore
