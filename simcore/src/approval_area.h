#pragma once
// A manager's approval of one guarded act: the manager's PIN and permission are checked here, in the
// core, and the approval handed out is a single-use token kept in the store (manager_actions) that the
// guarded operation takes back. An area over the store.

#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/approvals.h"
#include "simcore/branch_area.h"

namespace simcore {

class Store;

// The answers of a guarded act's decision, as the set spells them.
namespace decision {
inline const QString kAllow = wireText(kavro::ActDecision::allow);
inline const QString kNeedsApproval = wireText(kavro::ActDecision::needsApproval);
inline const QString kDeny = wireText(kavro::ActDecision::deny);
}  // namespace decision

// What an approval is for: the act, the permission the approving manager must hold, and the thing
// acted on (a held order's id; empty when the act is not about one thing).
struct GuardedAct {
  QString act;         // "draft.discard", "staff_drink.record"
  QString permission;  // "orders.held.discard", ...
  QString ref;
};

class ApprovalArea {
 public:
  // `staffId`: who asks (the signed-in person); `tr`: texts in the session's language.
  ApprovalArea(Store& store, QString staffId, std::function<QString(const QString&)> tr);

  // Checks the PIN (trimmed; throttled like sign-in PINs, on a channel of its own) against the active
  // staff, and that its owner holds `act.permission`; records and returns the approval.
  // `covers`, when given, must also hold for the approving person (a discount within their own limit).
  kavro::ApprovalView approve(const QString& pin, const GuardedAct& act, const QString& title,
                              const std::function<bool(const StaffMember&)>& covers = {});

  // The active person whose PIN this is (trimmed, at least 4 characters, throttled as above); refused
  // with KavroError.validation for a wrong PIN.
  StaffMember manager(const QString& pin);
  // Whether `member`'s role holds `permission`.
  bool holds(const StaffMember& member, const QString& permission);

  // Takes an approval back for `act`: it must be one this store handed out to the same person for
  // the same act and thing, and not used yet. Refused with KavroError.forbidden otherwise.
  void consume(const std::optional<kavro::ApprovalView>& approval, const GuardedAct& act);

  // The manager who gave an approval this store handed out, if any.
  std::optional<QString> approvedBy(const kavro::ApprovalView& approval) const;

  // "orders.held.discard" -> "ORDERS_HELD_DISCARD": the resource named by a refusal.
  static QString resourceOf(const QString& permission);

 private:
  Store& store_;
  QString staffId_;
  std::function<QString(const QString&)> tr_;
};

}  // namespace simcore
