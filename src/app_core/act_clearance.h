#pragma once
// The pattern every guarded act follows: the core's decision, a manager's approval when it asks for
// one, and how a refusal is shown.

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/approvals.h"
#include "core_bridge/uitext.h"

namespace kavro {

class KavroError;

// Asks a manager (the approval sheet, with the decision's reason as its prompt); nothing when the
// sheet was dismissed.
using ApprovalAsker = std::function<QCoro::Task<std::optional<ApprovalView>>(const QString& reason)>;
// Turns a manager's PIN into the core's approval; fails with the core's KavroError.
using ApproveWithPin = std::function<QCoro::Task<ApprovalView>(QString pin)>;

// What a guarded act may go ahead with: whether it may, and the manager's approval when one was needed.
struct ActClearance {
  bool ok = false;
  std::optional<ApprovalView> approval;
};

// The one reading of the core's decision: only `allow` goes ahead without an approval; `needsApproval`
// goes ahead with the approval `ask` returns (an act that never asks a manager passes no asker and is
// refused); `deny` and a word outside the set are refused, and `refused` gets the reason.
QCoro::Task<ActClearance> clearAct(ActDecisionView decision, ApprovalAsker ask,
                                   std::function<void(const QString& reason)> refused);

// How a guarded call's failure is shown: a forbidden refusal as the core's own text, as it comes; any
// other failure as its human message.
UiText refusalText(const KavroError& error);

}  // namespace kavro
