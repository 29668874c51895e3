#pragma once
// The branch as the store holds it: its settings, its staff with their hashed PINs and passwords, and
// what each role may do. An area over the store: reads, and the renewal of a verifier.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include "simcore/export.h"
#include "simcore/secrets.h"

namespace simcore {

class Store;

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

enum class SecretKind { pin, password };

class SIMCORE_EXPORT BranchArea {
 public:
  explicit BranchArea(Store& store) : store_(store) {}

  BranchInfo info() const;
  // The active staff, in the order they were added.
  QList<StaffMember> staff() const;
  // Empty sets for a role the branch does not know.
  RolePermissions permissionsOf(const QString& role) const;

  // After `secret` was proved right for `member`: an outdated verifier of that kind (the older form,
  // or made at another cost) is replaced by a new one. A failure keeps the old one, which still
  // works, and is only logged: it never fails the sign-in that proved the secret.
  void renewSecret(const StaffMember& member, SecretKind kind, const QString& secret);

 private:
  Store& store_;
};

}  // namespace simcore
