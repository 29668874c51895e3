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

// The active people a PIN belongs to, and its key in the branch's PIN index.
struct PinOwners {
  QList<StaffMember> people;
  QByteArray key;
};

class PinThrottle;

// A typed PIN checked against the active staff: its one owner, or why not.
struct PinCheck {
  enum class Outcome { person, throttled, wrong, shared };
  Outcome outcome = Outcome::wrong;
  std::optional<StaffMember> person;
  quint32 waitSeconds = 0;  // throttled: before the next try
};

// Whether a password was right for its person, and the verifier to keep instead of an outdated one.
struct PasswordProof {
  bool right = false;
  std::optional<SecretHash> renewed;
};

class SIMCORE_EXPORT BranchArea {
 public:
  explicit BranchArea(Store& store) : store_(store) {}

  BranchInfo info() const;
  // The active staff, in the order they were added.
  QList<StaffMember> staff() const;
  // Empty sets for a role the branch does not know.
  RolePermissions permissionsOf(const QString& role) const;
  // The salt and cost of the branch's PIN index.
  PinIndexSetting pinIndex() const;

  // Who `pin` belongs to among the active staff. One memory-hard derivation gives its key (set aside
  // in an asynchronous call, so the worker answers other calls meanwhile), and one lookup its owner:
  // the cost does not grow with the staff. People whose PIN is still in an older form (kept since an
  // upgrade, not proved since) are checked one by one, and only when the index has no owner: nobody in
  // the index shares a PIN with them (see renewPin). Reads only.
  PinOwners ownersOfPin(const QString& pin);
  // After `key`'s PIN was proved right for `member`, the only owner among the active staff: a PIN in
  // an older form is kept as its key in the index from now on, and the older verifier's bytes leave
  // the files. A failure keeps the old one, which still works, and is only logged: it never fails what
  // proved the PIN.
  void renewPin(const StaffMember& member, const QByteArray& key);

  // The owner of `pin` (ownersOfPin), counted on `throttle`: a wait that runs refuses before the PIN is
  // looked at, a PIN nobody holds counts as a wrong try, one that two people hold is refused without
  // counting (neither may use it), and the owner's right PIN clears the count and renews their PIN.
  PinCheck checkPin(const QString& pin, PinThrottle& throttle);

  // Checks `password` against `member`'s (set aside like a PIN), and makes the verifier to keep when
  // the stored one is outdated. Reads only.
  PasswordProof provePassword(const StaffMember& member, const QString& password);
  // Keeps `proof`'s renewed verifier for `member`, as renewPin does.
  void renewPassword(const StaffMember& member, const PasswordProof& proof);

 private:
  Store& store_;
};

}  // namespace simcore
