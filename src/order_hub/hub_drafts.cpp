// The hub's parked orders: one HeldOrders per hub, its hooks bound to the hub and its carts.
#include "order_hub/floor_state.h"
#include "order_hub/order_providers.h"

namespace kavro {

// Built on first use and then reused. All carts of the hub go through this one object, so they
// share its single-flight slot: a park from one cart and an open from another cannot run at once.
// The hooks capture the hub by pointer, which holds because the hub owns the object through
// `held_`.
HeldOrders& OrderNotifier::heldOrders() {
  if (!held_) {
    // The cart hooks receive the place as a table id, where an empty one means the counter cart.
    HeldOrderHooks hooks{
        .toast = [this](const QString& text, ChipTone tone, const QString& icon) {
          showToast(text, {.icon = icon, .tone = tone});
        },
        .drafts = [this] { return state().drafts; },
        .cartMeta = [this](const std::optional<QString>& cartId) { return cartOf(cartId).state().meta; },
        .cartHasLines = [this](const std::optional<QString>& cartId) { return !cartOf(cartId).state().lines.isEmpty(); },
        .reloadCart = [this](const std::optional<QString>& cartId) { return cartOf(cartId).load(); },
        .reloadDrafts = [this] { return loadDrafts(); },
        .reloadFloor = [this] { return ref().notifier(floorProvider).loadFloor(); },
        .refreshShell = [this]() -> QCoro::Task<> {
          // The refresh is an ordinary call, wrapped in a task that is finished at once to fit the
          // hook's type.
          refreshShell();
          co_return;
        },
    };
    held_ = std::make_unique<HeldOrders>(core_, std::move(hooks));
  }
  return *held_;
}

// An empty `fromTableId` makes the counter cart the cart in hand.
QCoro::Task<std::optional<HeldOrders::Opened>> OrderNotifier::resumeDraft(QString draftId,
                                                                          std::optional<QString> fromTableId,
                                                                          bool parkInHand) {
  return heldOrders().resume(std::move(draftId), std::move(fromTableId), parkInHand);
}

QCoro::Task<> OrderNotifier::discardDraft(QString draftId, ApprovalAsker ask) {
  return heldOrders().discard(std::move(draftId), std::move(ask));
}

QCoro::Task<> OrderNotifier::renameDraft(QString draftId, QString name) {
  return heldOrders().rename(std::move(draftId), std::move(name));
}

QCoro::Task<bool> OrderNotifier::assignDraftTable(QString draftId, std::optional<QString> tableId,
                                                  std::optional<QString> tableLabel) {
  return heldOrders().assignTable(std::move(draftId), std::move(tableId), std::move(tableLabel));
}

QCoro::Task<bool> CartNotifier::hold() {
  return order().heldOrders().hold(tableId_);
}

// `tableId_` names the cart being parked and `tableId` the table it goes to; the two may differ.
QCoro::Task<bool> CartNotifier::holdOn(std::optional<QString> tableId, std::optional<QString> tableLabel) {
  return order().heldOrders().holdOn(tableId_, std::move(tableId), std::move(tableLabel));
}

}  // namespace kavro
