#pragma once
// The parked orders strip's acts, apart from its widgets: opening a parked order (on its table's page,
// or in exchange for the cart in hand), renaming it, moving it onto a table, discarding it after a
// confirmation and, when the core asks, a manager's PIN; naming the live order and parking it onto a
// table. What needs a person (a sheet, a question, another page) goes through the views handed in.

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/cart.h"
#include "feature_checkout/manager_asks.h"
#include "feature_order/order_seams.h"
#include "records/cart_place.h"
#include "toolkit/alive.h"

namespace kavro {

class WidgetRef;

struct HeldStripViews {
  // The rename sheet of a parked order: the trimmed name, none when it closed without one.
  std::function<QCoro::Task<std::optional<QString>>(DraftView draft)> askName;
  // The question before a discard: true to discard.
  std::function<QCoro::Task<bool>(DraftView draft)> confirmDiscard;
  ManagerAsker askManager;
  // What opens a table's order page (ending when it closed), taken before anything gives way; none
  // without a page stack.
  std::function<std::function<QCoro::Task<>(TableId tableId)>()> tablePage;
  // A sheet around the strip gives way before a table's page opens.
  std::function<void()> giveWay;
};

class HeldStripController {
 public:
  // `ref` reaches the hub and outlives the controller; `place`: the strip's cart.
  HeldStripController(WidgetRef& ref, CartPlace place, HeldStripViews views);

  // A parked order on a table (and not locked) opens with no cart in hand, then its table's page;
  // any other opens in exchange for the strip's cart.
  QCoro::Task<> open(DraftView draft);
  QCoro::Task<> rename(DraftView draft);
  QCoro::Task<> discard(DraftView draft);
  // The approval step of a discard: the manager's sheet with the decision's message.
  ApprovalAsker askManagerFor(const DraftView& draft);

 private:
  WidgetRef& ref_;
  CartPlace place_;
  HeldStripViews views_;
  AliveGuard alive_;
};

// The live order's name as typed on its sheet (`asking`, none when it closed without one).
QCoro::Task<> nameLiveOrder(WidgetRef& ref, CartPlace place, QCoro::Task<std::optional<QString>> asking);
// The live order goes onto the table picked (`picking`, none when the picker closed): named as typed,
// then parked there; `leave` closes its sheet in between. Nothing for its own table.
QCoro::Task<> parkLiveOrderOn(WidgetRef& ref, CartPlace place, QString typed,
                              QCoro::Task<std::optional<TablePick>> picking, std::function<void()> leave);
// A parked order moves onto the table picked (off any table for the empty pick; nothing when the
// picker closed); `leave` closes its sheet first. Nothing for its own table.
QCoro::Task<> moveParkedOrder(WidgetRef& ref, DraftView draft, QCoro::Task<std::optional<TablePick>> picking,
                              std::function<void()> leave);

}  // namespace kavro
