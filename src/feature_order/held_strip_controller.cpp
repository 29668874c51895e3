/*
 * Carries out what the user does with an order: opening, renaming, discarding, naming, parking it
 * on a table or moving it. The flows other than opening first wait for an answer from a view, end
 * quietly when there is none, and only then call the drafts or cart notifier. Notifiers are
 * fetched before a sheet is closed, because the reference they come from may go with it.
 */
#include "feature_order/held_strip_controller.h"

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "order_hub/drafts_state.h"
#include "order_hub/order_providers.h"
#include "state/widget_ref.h"

namespace kavro {

HeldStripController::HeldStripController(WidgetRef& ref, CartPlace place, HeldStripViews views)
    : ref_(ref), place_(std::move(place)), views_(std::move(views)) {}

// A draft with no table, or a locked one, is resumed into this controller's place. Any other
// closes the sheet first, and a table page is shown only if the draft did open, and on a table.
QCoro::Task<> HeldStripController::open(DraftView draft) {
  DraftsNotifier& parked = ref_.notifier(draftsProvider);
  if (!draft.tableId() || draft.locked()) {
    QCoro::Task<std::optional<HeldOrders::Opened>> opening = parked.resumeDraft(draft.id(), place_, true);
    co_await std::move(opening);
    co_return;
  }
  // The strip may go with a sheet that gives way: nothing of it is used after the wait.
  const std::function<QCoro::Task<>(TableId)> tablePage = views_.tablePage ? views_.tablePage() : nullptr;
  if (views_.giveWay) views_.giveWay();
  QCoro::Task<std::optional<HeldOrders::Opened>> opening = parked.resumeDraft(draft.id());
  const std::optional<HeldOrders::Opened> opened = co_await std::move(opening);
  if (!opened || opened->place.isCounter() || !tablePage) co_return;
  QCoro::Task<> showing = tablePage(*opened->place.table());
  co_await std::move(showing);
}

// The token is taken before the wait: if the controller goes while the name is asked, nothing is
// saved. An empty text is not the same as no answer and is passed on.
QCoro::Task<> HeldStripController::rename(DraftView draft) {
  DraftsNotifier& parked = ref_.notifier(draftsProvider);
  const AliveToken alive = alive_.token();
  QCoro::Task<std::optional<QString>> asking = views_.askName(draft);
  const std::optional<QString> typed = co_await std::move(asking);
  if (!typed || !alive) co_return;
  QCoro::Task<> renaming = parked.renameDraft(draft.id(), *typed);
  co_await std::move(renaming);
}

// The id and a shared pointer to the core are copied in, so approval does not need the controller.
// The captures live in the function object, which must be kept until its task ends.
ApprovalAsker HeldStripController::askManagerFor(const DraftView& draft) {
  const QString id = draft.id();
  const std::shared_ptr<KavroBridge> core = ref_.read(bridgeProvider);
  return views_.askManager(ManagerAct{.approve = [core, id](QString pin) -> QCoro::Task<ApprovalView> {
    co_return co_await core->approveDraftAct(pin, draftActWord(DraftAct::discard), id);
  }});
}

QCoro::Task<> HeldStripController::discard(DraftView draft) {
  const AliveToken alive = alive_.token();
  QCoro::Task<bool> asking = views_.confirmDiscard(draft);
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || !alive) co_return;
  ApprovalAsker ask = askManagerFor(draft);
  QCoro::Task<> discarding = ref_.notifier(draftsProvider).discardDraft(draft.id(), std::move(ask));
  co_await std::move(discarding);
}

// ref is used after the wait, so the caller must keep it alive until the answer comes.
QCoro::Task<> nameLiveOrder(WidgetRef& ref, CartPlace place, QCoro::Task<std::optional<QString>> asking) {
  const std::optional<QString> typed = co_await std::move(asking);
  if (!typed) co_return;
  QCoro::Task<> naming = ref.notifier(cartProvider(place)).setName(*typed);
  co_await std::move(naming);
}

QCoro::Task<> parkLiveOrderOn(WidgetRef& ref, CartPlace place, QString typed,
                              QCoro::Task<std::optional<TablePick>> picking, std::function<void()> leave) {
  const std::optional<TablePick> pick = co_await std::move(picking);
  if (!pick || pick->tableId == place.table()) co_return;  // the same table: nothing, the sheet stays
  CartNotifier& notifier = ref.notifier(cartProvider(place));
  // The typed name goes with the order before it moves.
  QCoro::Task<> naming = notifier.setName(typed);
  co_await std::move(naming);
  if (leave) leave();
  QCoro::Task<bool> parking = notifier.holdOn(pick->tableId, pick->label);
  co_await std::move(parking);
}

QCoro::Task<> moveParkedOrder(WidgetRef& ref, DraftView draft, QCoro::Task<std::optional<TablePick>> picking,
                              std::function<void()> leave) {
  const std::optional<TablePick> pick = co_await std::move(picking);
  // Picking the table the order already has, or none when it has none, ends here with the sheet
  // still open.
  if (!pick || pick->tableId == draft.tableId()) co_return;
  DraftsNotifier& parked = ref.notifier(draftsProvider);
  // Closed without a text: a name typed there is not saved by a move.
  if (leave) leave();
  // Without a table no label is passed on, even if the pick carries one.
  const std::optional<QString> label = pick->tableId ? pick->label : std::nullopt;
  QCoro::Task<bool> moving = parked.assignDraftTable(draft.id(), pick->tableId, label);
  co_await std::move(moving);
}

}  // namespace kavro
