#pragma once
// Guarded acts that a manager approves with their PIN. An approval is recorded as a manager action
// and handed to the front-end, which passes it back unchanged to the guarded call; that call accepts
// it only for the act and the details it was given for. Wrong PINs are throttled on a channel of their
// own, kept in the store like the sign-in's.

#include <QString>

#include <optional>

#include "core_bridge/generated/api/approvals.h"

namespace simcore {

class Store;

struct ApprovalRequest {
  QString act;         // what is approved: "discount", "bill_discount", ...
  QString permission;  // the key the approving manager's role must hold
  QString details;     // exactly what is approved; compared when the approval is used
  QString title;       // how the manager review lists it
  std::optional<qint64> amountMinor;
};

class ManagerApprovals {
 public:
  explicit ManagerApprovals(Store& store) : store_(store) {}

  // The PIN (trimmed) of a person whose role holds the request's permission: the approval, recorded.
  // A wrong PIN is KavroError.validation "wrong pin"; a right PIN of someone who may not approve
  // it, KavroError.forbidden.
  kavro::ApprovalView approve(const QString& pin, const QString& requesterId, const ApprovalRequest& request);

  // Throws KavroError.forbidden unless `approval` is one recorded for this act and these details.
  void require(const std::optional<kavro::ApprovalView>& approval, const QString& act, const QString& details) const;

 private:
  Store& store_;
};

// What an approval of a table bill's preset discount covers; the charge of the bill checks it.
QString billDiscountDetails(const QString& ticketId, const QString& discountId, const QString& kind, double value);

}  // namespace simcore
