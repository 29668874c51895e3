#pragma once
// The held-order actions of the order state: parking a cart (on its own table or on a chosen one),
// opening a held order (parking the cart in hand in exchange), renaming, moving and discarding, each
// with its toasts and reloads; and the approval pattern every guarded act follows.
//
// Parking and opening are single-flight: while one runs, a second park receives the running action's
// answer and a second open answers nothing; neither is carried out. The guard is tested and taken
// without an intervening wait. Renaming, moving and discarding may run beside them.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core_bridge/generated/api/approvals.h"
#include "core_bridge/generated/api/cart.h"
#include "core_bridge/uitext.h"
#include "design_system/tokens/kavro_colors.h"
#include "toolkit/alive.h"
#include "toolkit/async.h"

namespace kavro {

class KavroBridge;
class KavroError;

// Asks a manager (the approval sheet, with the decision's reason as its prompt); nothing when the
// sheet was dismissed.
using ApprovalAsker = std::function<QCoro::Task<std::optional<ApprovalView>>(const QString& reason)>;
// Turns a manager's PIN into the core's approval; fails with the core's KavroError.
using ApproveWithPin = std::function<QCoro::Task<ApprovalView>(QString pin)>;

// What a held order's decision and a manager's approval are asked for, and the core's word for it.
enum class DraftAct { resume, discard };
QString draftActWord(DraftAct act);

// What a guarded act may go ahead with: whether it may, and the manager's approval when one was needed.
struct ActClearance {
  bool ok = false;
  std::optional<ApprovalView> approval;
};

// Only the exact "allow" goes ahead without an approval; "needs_approval" goes ahead with the approval
// `ask` returns (when there is an asker); anything else is refused, and `refused` gets the reason.
QCoro::Task<ActClearance> clearAct(ActDecisionView decision, ApprovalAsker ask,
                                   std::function<void(const QString& reason)> refused);

// How a guarded call's failure is shown: a forbidden refusal as the core's own text, as it comes; any
// other failure as its human message.
UiText refusalText(const KavroError& error);

// What the actions need of the order state that owns them.
struct HeldOrderHooks {
  // A toast; icons: "lock", "table", "xmark.circle", "checkmark.circle".
  std::function<void(const QString& text, ChipTone tone, const QString& icon)> toast;
  std::function<QList<DraftView>()> drafts;  // the held-order list as last loaded
  std::function<CartMeta(const std::optional<QString>& cartId)> cartMeta;  // a cart's order details as shown
  std::function<bool(const std::optional<QString>& cartId)> cartHasLines;
  std::function<QCoro::Task<>(const std::optional<QString>& cartId)> reloadCart;
  std::function<QCoro::Task<>()> reloadDrafts;
  std::function<QCoro::Task<>()> reloadFloor;
  std::function<QCoro::Task<>()> refreshShell;
};

class HeldOrders {
 public:
  HeldOrders(std::shared_ptr<KavroBridge> core, HeldOrderHooks hooks);
  ~HeldOrders();
  HeldOrders(const HeldOrders&) = delete;
  HeldOrders& operator=(const HeldOrders&) = delete;

  // A park or an open is running.
  bool busy() const { return flight_.isRunning(); }

  // Parks the cart on its own table (the counter cart on the strip). True when parked.
  QCoro::Task<bool> hold(std::optional<QString> cartId);
  // Parks the cart on the chosen table (none: on the strip); says so when parked on a table.
  QCoro::Task<bool> holdOn(std::optional<QString> cartId, std::optional<QString> tableId,
                           std::optional<QString> tableLabel);

  struct Opened {
    std::optional<QString> tableId;  // the table whose cart now holds the order; none: the counter cart
  };
  // Opens a held order into a cart. `fromTableId`: the cart in hand (none: the counter cart), parked in
  // exchange when `parkInHand`. Nothing when it was not opened.
  QCoro::Task<std::optional<Opened>> resume(QString draftId, std::optional<QString> fromTableId, bool parkInHand);

  QCoro::Task<> discard(QString draftId, ApprovalAsker ask);
  QCoro::Task<> rename(QString draftId, QString name);
  // Moves the order onto the table (none: off any table); true when moved. Nothing is sent when it is
  // already there.
  QCoro::Task<bool> assignTable(QString draftId, std::optional<QString> tableId, std::optional<QString> tableLabel);

 private:
  struct Outcome {
    bool held = false;
    std::optional<Opened> opened;
  };
  QCoro::Task<Outcome> park(std::optional<QString> cartId, std::optional<QString> onTableId,
                            std::optional<QString> toastLabel, bool toast);
  QCoro::Task<Outcome> open(QString draftId, std::optional<QString> fromTableId, bool parkInHand);
  std::optional<DraftView> findDraft(const QString& id) const;
  // A danger toast with the error's human message.
  void failed(const KavroError& error);

  std::shared_ptr<KavroBridge> core_;
  HeldOrderHooks hooks_;
  SingleFlight<Outcome> flight_;
  AliveGuard guard_;
};

}  // namespace kavro
