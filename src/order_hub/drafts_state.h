#pragma once
// The parked orders of the order family: the list of held orders and the acts that park, open, rename,
// move and discard them (one `HeldOrders` per container, shared with the carts' park). A state of its
// own, so a screen that watches the parked orders rebuilds only when they change, not with the
// catalogue, the tickets or the floor. The order hub reads it once per start.

#include <QCoro/QCoroTask>

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

#include "core_bridge/generated/api/cart.h"
#include "order_hub/held_orders.h"
#include "order_hub/hub_domain.h"
#include "state/provider.h"

namespace kavro {

class KavroBridge;
class OrderNotifier;

// Published anew on every change (no equality of its own).
struct DraftsState {
  // Copied in many files: its copies and moves are compiled once, in drafts_state.cpp.
  DraftsState() = default;
  DraftsState(const DraftsState&);
  DraftsState(DraftsState&&) noexcept;
  DraftsState& operator=(const DraftsState&);
  DraftsState& operator=(DraftsState&&) noexcept;
  ~DraftsState();

  QList<DraftView> drafts;
};

class DraftsNotifier : public HubDomainNotifier<DraftsState> {
 public:

  // ---- reads (quiet: a read that fails keeps the previous value) ----------------------------------
  // A charged parked order whose completion failed is completed first.
  QCoro::Task<> loadDrafts();
  // The same; whether the list was read.
  QCoro::Task<bool> readDrafts();

  // ---- acts (one park or open at a time, shared with the carts' park) -----------------------------
  // Opens the parked order into a cart; `from` is the cart in hand, parked in exchange when
  // `parkInHand`. Nothing when it was not opened.
  QCoro::Task<std::optional<HeldOrders::Opened>> resumeDraft(QString draftId,
                                                             CartPlace from = CartPlace::counter(),
                                                             bool parkInHand = false);
  QCoro::Task<> discardDraft(QString draftId, ApprovalAsker ask);
  QCoro::Task<> renameDraft(QString draftId, QString name);
  QCoro::Task<bool> assignDraftTable(QString draftId, std::optional<TableId> tableId,
                                     std::optional<QString> tableLabel);
  // Bound to the hub's call conventions and carts, the floor's read and the shell.
  HeldOrders& heldOrders();

  // A charged parked order whose completion failed: completed again before the next drafts read.
  void completeLater(const QString& draftId) { owedCompletions_.insert(draftId); }

 private:
  QSet<QString> owedCompletions_;
  std::unique_ptr<HeldOrders> held_;
};

extern NotifierProvider<DraftsNotifier> draftsProvider;

}  // namespace kavro
