#pragma once
// The branch as the store holds it: its settings, its staff with their hashed PINs and passwords, and
// what each role may do. An area over the store (reads only, for now).

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include "simcore/export.h"

namespace simcore {

class Store;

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
  double serviceChargeRate = 0;  // of table service
  bool requireTableForOrders = false;
  QString kitchenRoutingMode;  // where kitchen tickets show; empty when the branch has none set
  int utcOffsetMinutes = 0;    // the branch's local time, for stamps shown
};

class SIMCORE_EXPORT BranchArea {
 public:
  explicit BranchArea(Store& store) : store_(store) {}

  BranchInfo info() const;
  // The active staff, in the order they were added.
  QList<StaffMember> staff() const;
  // Empty sets for a role the branch does not know.
  RolePermissions permissionsOf(const QString& role) const;

 private:
  Store& store_;
};

}  // namespace simcore
