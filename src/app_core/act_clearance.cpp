/*
 * Turns a decision into a go-ahead or a refusal, asking for an approval in between where the
 * decision wants one, and picks the text a failed call shows.
 */
#include "app_core/act_clearance.h"

#include "core_bridge/generated/api/error.h"

namespace kavro {

UiText refusalText(const KavroError& error) {
  if (const KavroError::Forbidden* forbidden = error.asForbidden()) return UiText::fromText(forbidden->action);
  return UiText::fromError(error);
}

QCoro::Task<ActClearance> clearAct(ActDecisionView decision, ApprovalAsker ask,
                                   std::function<void(const QString& reason)> refused) {
  if (const std::optional<ActDecision> word = actDecisionFromWire(decision.decision())) {
    switch (*word) {
      case ActDecision::allow:
        co_return ActClearance{true, std::nullopt};
      case ActDecision::needsApproval:
        if (!ask) break;
        {
          std::optional<ApprovalView> approval = co_await ask(decision.reason());
          const bool ok = approval.has_value();
          // A dismissed sheet ends here as not ok, without a call to `refused`.
          co_return ActClearance{ok, std::move(approval)};
        }
      case ActDecision::deny:
        break;
    }
  }
  // Reached by a denial, an unknown word and a needed approval without an asker.
  if (refused) refused(decision.reason());
  co_return ActClearance{};
}

}  // namespace kavro
