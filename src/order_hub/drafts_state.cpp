// The parked orders: their list, and one HeldOrders per container, its hooks bound to the hub's call
// conventions and carts, the floor's read and the shell.
#include "order_hub/drafts_state.h"

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "order_hub/order_providers.h"

namespace kavro {

// Completes the charged orders that still owe their completion, then reads the parked orders and
// publishes them; a failed read leaves the published list as it was. The resume, discard, rename
// and table acts hold no logic here: each hands its arguments to the one HeldOrders, which reaches
// back through its hooks into this notifier and the hub. The owed ids are kept beside the state,
// unpublished, and wait there for the next read.
NotifierProvider<DraftsNotifier> draftsProvider;

// Moves stay noexcept, as the implicit ones were: lists of states move their elements on growth.
static_assert(std::is_nothrow_move_constructible_v<DraftsState> && std::is_nothrow_move_assignable_v<DraftsState>);
DraftsState::DraftsState(const DraftsState&) = default;
DraftsState::DraftsState(DraftsState&&) noexcept = default;
DraftsState& DraftsState::operator=(const DraftsState&) = default;
DraftsState& DraftsState::operator=(DraftsState&&) noexcept = default;
DraftsState::~DraftsState() = default;

QCoro::Task<> DraftsNotifier::loadDrafts() {
  co_await readDrafts();
}

QCoro::Task<bool> DraftsNotifier::readDrafts() {
  // Token and core are taken before the first co_await: the notifier may be gone when the
  // coroutine resumes, so no member is touched until the token has been tested, and the shared
  // pointer keeps the core for the calls.
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  OrderNotifier& hub = this->hub();
  // A charged parked order is completed before it can show (and be charged) again.
  for (const QString& draftId : QSet<QString>(owedCompletions_)) {
    // An id leaves the set only once its completion went through; a failed one stays owed and is
    // tried again by the next read.
    const bool completed = co_await hub.quietDone([&] { return core->completeDraft(draftId, std::nullopt); });
    if (!alive) co_return false;
    if (completed) owedCompletions_.remove(draftId);
  }
  std::optional<QList<DraftView>> drafts = co_await hub.quiet([&] { return core->listDrafts(); });
  if (!alive || !drafts) co_return false;
  // The state is copied after the awaits, so the new list goes onto the state as it is now.
  DraftsState next = state();
  next.drafts = std::move(*drafts);
  setState(std::move(next));
  co_return true;
}

// Built at the first call and kept. The hooks capture this, which holds because the notifier owns
// the HeldOrders; they look up state and carts when called, so they see current values.
HeldOrders& DraftsNotifier::heldOrders() {
  if (!held_) {
    HeldOrderHooks hooks{
        .toast = [this](const QString& text, ChipTone tone, const QString& icon) {
          hub().showToast(text, {.icon = icon, .tone = tone});
        },
        .drafts = [this] { return state().drafts; },
        .cartMeta = [this](const CartPlace& place) { return hub().cartOf(place).state().meta; },
        .cartHasLines = [this](const CartPlace& place) {
          return !hub().cartOf(place).state().lines.isEmpty();
        },
        .reloadCart = [this](const CartPlace& place) { return hub().cartOf(place).load(); },
        .reloadDrafts = [this] { return loadDrafts(); },
        .reloadFloor = [this] { return hub().reloadFloor(); },
        .refreshShell = [this]() -> QCoro::Task<> {
          hub().refreshShell();
          co_return;
        },
    };
    held_ = std::make_unique<HeldOrders>(core_, std::move(hooks));
  }
  return *held_;
}

QCoro::Task<std::optional<HeldOrders::Opened>> DraftsNotifier::resumeDraft(QString draftId,
                                                                           CartPlace from,
                                                                           bool parkInHand) {
  return heldOrders().resume(std::move(draftId), std::move(from), parkInHand);
}

QCoro::Task<> DraftsNotifier::discardDraft(QString draftId, ApprovalAsker ask) {
  return heldOrders().discard(std::move(draftId), std::move(ask));
}

QCoro::Task<> DraftsNotifier::renameDraft(QString draftId, QString name) {
  return heldOrders().rename(std::move(draftId), std::move(name));
}

QCoro::Task<bool> DraftsNotifier::assignDraftTable(QString draftId, std::optional<TableId> tableId,
                                                   std::optional<QString> tableLabel) {
  return heldOrders().assignTable(std::move(draftId), std::move(tableId), std::move(tableLabel));
}

}  // namespace kavro
