#pragma once
// The held-order actions of the order state: parking a cart (on its own table or on a chosen one),
// opening a held order (parking the cart in hand in exchange), renaming, moving and discarding, each
// with its toasts and reloads. Discarding asks the core and a manager (`app_core/act_clearance.h`).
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

#include "app_core/act_clearance.h"
#include "core_bridge/generated/api/cart.h"
#include "records/cart_place.h"
#include "design_system/tokens/kavro_colors.h"
#include "toolkit/alive.h"
#include "toolkit/async.h"

namespace kavro {

class KavroBridge;
class KavroError;

// What a held order's decision and a manager's approval are asked for, and the core's word for it.
enum class DraftAct { resume, discard };
QString draftActWord(DraftAct act);

// What the actions need of the order state that owns them.
struct HeldOrderHooks {
  // A toast; icons: "lock", "table", "xmark.circle", "checkmark.circle".
  std::function<void(const QString& text, ChipTone tone, const QString& icon)> toast;
  std::function<QList<DraftView>()> drafts;  // the held-order list as last loaded
  std::function<CartMeta(const CartPlace& place)> cartMeta;  // a cart's order details as shown
  std::function<bool(const CartPlace& place)> cartHasLines;
  std::function<QCoro::Task<>(const CartPlace& place)> reloadCart;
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
  QCoro::Task<bool> hold(CartPlace place);
  // Parks the cart on the chosen table (none: on the strip); says so when parked on a table.
  QCoro::Task<bool> holdOn(CartPlace place, std::optional<TableId> tableId,
                           std::optional<QString> tableLabel);

  struct Opened {
    CartPlace place;  // the cart that now holds the order
  };
  // Opens a held order into a cart. `from`: the cart in hand, parked in exchange when `parkInHand`.
  // Nothing when it was not opened.
  QCoro::Task<std::optional<Opened>> resume(QString draftId, CartPlace from, bool parkInHand);

  QCoro::Task<> discard(QString draftId, ApprovalAsker ask);
  QCoro::Task<> rename(QString draftId, QString name);
  // Moves the order onto the table (none: off any table); true when moved. Nothing is sent when it is
  // already there.
  QCoro::Task<bool> assignTable(QString draftId, std::optional<TableId> tableId, std::optional<QString> tableLabel);

 private:
  struct Outcome {
    bool held = false;
    std::optional<Opened> opened;
  };
  QCoro::Task<Outcome> park(CartPlace place, std::optional<TableId> onTableId,
                            std::optional<QString> toastLabel, bool toast);
  QCoro::Task<Outcome> open(QString draftId, CartPlace from, bool parkInHand);
  std::optional<DraftView> findDraft(const QString& id) const;
  // A danger toast with the error's human message.
  void failed(const KavroError& error);
  // The core's refusal of an act, as a warning with a lock.
  void refuse(const QString& reason);

  std::shared_ptr<KavroBridge> core_;
  HeldOrderHooks hooks_;
  SingleFlight<Outcome> flight_;
  AliveGuard guard_;
};

}  // namespace kavro
