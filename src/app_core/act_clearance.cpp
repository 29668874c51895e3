#include "app_core/act_clearance.h"

#include "core_bridge/generated/api/error.h"

namespace kavro {

namespace {

const QString kAllow = QStringLiteral("allow");
const QString kNeedsApproval = QStringLiteral("needs_approval");

}  // namespace

UiText refusalText(const KavroError& error) {
  if (const KavroError::Forbidden* forbidden = error.asForbidden()) return UiText::fromText(forbidden->action);
  return UiText::fromError(error);
}

QCoro::Task<ActClearance> clearAct(ActDecisionView decision, ApprovalAsker ask,
                                   std::function<void(const QString& reason)> refused) {
  if (decision.decision() == kAllow) co_return ActClearance{true, std::nullopt};
  if (decision.decision() == kNeedsApproval && ask) {
    std::optional<ApprovalView> approval = co_await ask(decision.reason());
    const bool ok = approval.has_value();
    co_return ActClearance{ok, std::move(approval)};
  }
  if (refused) refused(decision.reason());
  co_return ActClearance{};
}

}  // namespace kavro
