/*
 * Sends a sale's loyalty award to the core and keeps what came of it. Busy goes up and the last
 * error is dropped before the call; afterwards the result or the refusal is stored and the owner
 * is told again. The alive token taken at the start is checked once the call is over, so a
 * controller that has gone is left untouched.
 */
#include "feature_checkout/loyalty_award_controller.h"

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "state/widget_ref.h"

namespace kavro {

LoyaltyAwardController::LoyaltyAwardController(WidgetRef& ref, AwardedSale sale, std::function<void()> landed,
                                               std::function<void()> changed)
    : ref_(ref), sale_(std::move(sale)), landed_(std::move(landed)), changed_(std::move(changed)) {}

void LoyaltyAwardController::changed() {
  if (changed_) changed_();
}

QCoro::Task<> LoyaltyAwardController::award(std::optional<QString> token, std::optional<QString> phone) {
  const AliveToken alive = alive_.token();
  busy_ = true;
  error_.reset();
  changed();
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  // Blank as soon as a token or phone came in, so the core never gets two identities for one sale.
  const std::optional<QString> memberId = token || phone ? std::nullopt : sale_.memberId;
  const AwardedSale sale = sale_;
  std::optional<LoyaltyAwardOutcome> outcome;
  try {
    QCoro::Task<LoyaltyAwardOutcome> awarding =
        core->loyaltyAward(sale.orderId, sale.receiptId, sale.occurredAt, token, phone, memberId);
    outcome = co_await std::move(awarding);
  } catch (const KavroError& e) {
    if (!alive) co_return;
    error_ = UiText::fromError(e);
  } catch (...) {
    if (alive) {
      busy_ = false;
      changed();
    }
    throw;
  }
  if (!alive) co_return;
  if (outcome) {
    result_ = std::move(outcome);
    if (landed_) landed_();
  }
  busy_ = false;
  changed();
}

}  // namespace kavro
