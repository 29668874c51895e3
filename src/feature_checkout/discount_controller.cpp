/*
 * Reads, applies and clears a cart's discount through the core, leaving widgets to the views it is
 * given. An apply runs from the core's decision through clearance, where a manager may be asked,
 * to the call that carries the approval. Refusals land in error_ and changed() tells the owner to
 * redraw, while success ends in the close view. The owner may go away during an await, so state is
 * touched afterwards only while the alive token holds.
 */
#include "feature_checkout/discount_controller.h"

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "state/widget_ref.h"

namespace kavro {

QCoro::Task<std::optional<CartDiscountView>> readCartDiscount(WidgetRef& ref, std::optional<CartId> cartId) {
  // Taken before the await, so ref is not used after the suspension and the shared pointer holds
  // the core meanwhile.
  const std::shared_ptr<KavroBridge> core = ref.read(bridgeProvider);
  try {
    co_return co_await core->cartDiscount(cartId);
  } catch (const KavroError&) {
  }
  co_return std::nullopt;
}

CartDiscountController::CartDiscountController(WidgetRef& ref, std::optional<CartId> cartId, CartDiscountViews views,
                                               std::function<void()> changed)
    : ref_(ref), cartId_(std::move(cartId)), views_(std::move(views)), changed_(std::move(changed)) {}

void CartDiscountController::changed() {
  if (changed_) changed_();
}

QCoro::Task<> CartDiscountController::apply(checkout::DiscountAsk ask) {
  const AliveToken alive = alive_.token();
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  const std::optional<CartId> cartId = cartId_;
  const ActDecisionView decision =
      core->decideDiscount(cartId, ask.kind, ask.presetId, ask.amountMinor, ask.percentBps);
  // Captures copies, so the approval covers the same cart and ask that applyDiscount gets below.
  ApprovalAsker askManager = views_.askManager(ManagerAct{.approve = [core, cartId, ask](QString pin) -> QCoro::Task<ApprovalView> {
    co_return co_await core->approveDiscount(pin, cartId, ask.kind, ask.presetId, ask.amountMinor, ask.percentBps);
  }});
  std::function<void(const QString&)> refused = [this, alive](const QString& reason) {
    if (!alive) return;
    error_ = UiText::fromText(reason);
    changed();
  };
  const ActClearance clearance = co_await clearAct(decision, std::move(askManager), std::move(refused));
  // busy_ is set only after clearance, so a second apply may have waited here too; it stops while
  // the first is in flight.
  if (!alive || !clearance.ok || busy_) co_return;
  busy_ = true;
  error_.reset();
  changed();
  std::optional<KavroError> failed;
  try {
    co_await core->applyDiscount(cartId, ask.kind, ask.presetId, ask.amountMinor, ask.percentBps, clearance.approval);
  } catch (const KavroError& e) {
    failed = e;
  }
  if (failed) {
    if (views_.refusedFeel) views_.refusedFeel();
    if (!alive) co_return;
    busy_ = false;
    error_ = refusalText(*failed);
    changed();
    co_return;
  }
  if (alive && views_.close) views_.close();
}

QCoro::Task<> CartDiscountController::clear() {
  const AliveToken alive = alive_.token();
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  const std::optional<CartId> cartId = cartId_;
  try {
    co_await core->cartClearDiscount(cartId);
  } catch (const KavroError&) {
    co_return;
  }
  if (alive && views_.close) views_.close();
}

}  // namespace kavro
