#pragma once
// The order hub: one state holder for the whole container that the selling screen and the table
// screens share. It holds the session's facts and the connectivity flags, and starts the catalogue
// (`catalog_state.h`), the open tickets (`tickets_state.h`), the parked orders (`drafts_state.h`) and
// the floor (`floor_state.h`) once per signed-in session.
//
// Two call conventions run through the hub and the carts: a background read is quiet (a KavroError
// goes to the connectivity refresher, the caller gets none, nothing is shown), an act of the user
// shows a KavroError as a danger toast. Failures that are not KavroError reach the caller.

#include <QCoro/QCoroTask>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include "core_bridge/generated/api/bookings.h"
#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/api/customers.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/api/floor.h"
#include "core_bridge/generated/api/tickets.h"
#include "core_bridge/fallback.h"
#include "design_system/tokens/kavro_colors.h"
#include "order_hub/cart_refresh.h"
#include "records/cart_place.h"
#include "state/copy_with.h"
#include "state/async_provider.h"
#include "state/provider.h"

namespace kavro {

class KavroBridge;
class CartNotifier;
class CartRefresher;

// Published anew on every change (no equality of its own).
struct OrderState {
  // Copied in many files: its copies and moves are compiled once, in order_providers.cpp.
  OrderState() = default;
  OrderState(const OrderState&);
  OrderState(OrderState&&) noexcept;
  OrderState& operator=(const OrderState&);
  OrderState& operator=(OrderState&&) noexcept;
  ~OrderState();

  bool isWaiter = false;  // may neither take payments nor open a till
  QString currency;
  QString displayName;
  bool requireTableForOrders = false;
  bool isOnline = true;
  bool syncAuthPaused = false;

  // A copy with the given fields replaced (the Change: each field above as a `Given`); a field left
  // out keeps its value.
  struct Change;
  OrderState with(const Change& change) const;
};

// The hub's toast: the application toast with the hub's defaults.
struct HubToast {
  std::optional<QString> icon = {};
  ChipTone tone = ChipTone::neutral;
  std::optional<QString> actionLabel = {};
  std::function<void()> action = {};
  double seconds = 2.6;
};

class OrderNotifier : public Notifier<OrderState> {
 public:
  // Reads the session and the permissions; starts nothing.
  OrderState build(Ref& ref) override;

  // Runs init once per signed-in session (keyed by the session's user id, stored before init runs,
  // so a second call for the same sign-in returns at once). A failure of init that is not a
  // KavroError is reported here with its context; the stored key stays.
  QCoro::Task<> ensureInit();
  // The start-up sequence: the session's facts, then the catalogue and the open tickets (with the till
  // reconciled for a money-taking role), the catalogue pulled when empty, the parked orders and the
  // floor, the connectivity probe; the floor's server sync is started last and not awaited
  // (`hub_start.cpp`, where the domains are composed).
  QCoro::Task<> init();

  // ---- another domain read again after an act (quiet; composed in hub_start.cpp) ----------------
  // So no domain includes another both ways: the floor's acts read the parked orders and the tickets
  // again, the parked orders' the floor.
  QCoro::Task<> reloadDrafts();
  QCoro::Task<> reloadFloor();
  QCoro::Task<> reloadTickets();
  // The core's pull from the server, then the catalogue, the parked orders and the floor read again
  // (the catalogue's `refreshServerData` runs it, one at a time). Says "done" only when the pull and
  // every read after it went through.
  QCoro::Task<> pullServerData();

  // ---- connectivity ---------------------------------------------------------------------------
  // Probes the server, reads the sync status, publishes both, then the follow-ups: asks to sign in
  // again when syncing has just paused for it; reconciles a money-taking role's till when the
  // server has just come back.
  QCoro::Task<> refreshConnectivity();
  // The same from the sync status alone; nothing when the status cannot be read.
  QCoro::Task<> syncFromStatus();

  // ---- an item's options ----------------------------------------------------------------------
  // None when the groups could not be read (the user has been told with a warning toast).
  QCoro::Task<std::optional<QList<ModifierGroupView>>> tryLoadItemModifierGroups(QString itemId);
  QCoro::Task<QList<ModifierGroupView>> loadItemModifierGroups(QString itemId);
  // Empty when the read failed (quiet).
  QCoro::Task<QList<ItemAddonView>> loadItemAddons(QString itemId);

  // ---- a configured line (quiet, nothing kept) ------------------------------------------------
  QCoro::Task<std::optional<LinePreviewView>> previewConfiguredLine(QList<AddonSelection> selections, QString itemId,
                                                                    QStringList optionalIds, qint64 qty,
                                                                    std::optional<QString> sizeLabel);
  QCoro::Task<QList<ComputedRecipeLineView>> recipePreview(QList<AddonSelection> selections, QString itemId,
                                                           QStringList optionalIds,
                                                           std::optional<QString> sizeLabel);
  QCoro::Task<QList<GroupViolationView>> validateItemSelections(QList<AddonSelection> selections,
                                                                QString itemId, QStringList optionalIds);

  // ---- toasts, texts and the call conventions -------------------------------------------------
  void showToast(const QString& message, HubToast look = {});
  QString text(const QString& key) const;
  // A danger toast with the error's human message.
  void fail(const KavroError& error);
  // Hands a quiet read's KavroError to the connectivity refresher.
  void reportQuiet(const KavroError& error);
  // The shell reads its facts again.
  void refreshShell();

  // Runs a core call of an act of the user; a KavroError is shown as a danger toast. Whether it went through.
  template <class Start>
  QCoro::Task<bool> shown(Start start) {
    const AliveToken alive = this->alive();
    try {
      co_await start();
      co_return true;
    } catch (const KavroError& error) {
      if (alive) showFailure(error);
    }
    co_return false;
  }
  // The danger toast of `shown`: the error's human message.
  void showFailure(const KavroError& error);

  // Runs an asynchronous core call (`start` returns its task); a KavroError is reported and gives none.
  template <class Start, class T = typename std::invoke_result_t<Start&>::value_type>
  QCoro::Task<std::optional<T>> quiet(Start start) {
    return quietly<T>([this, alive = this->alive()](const KavroError& error) {
      if (alive) reportQuiet(error);
    }, std::move(start));
  }
  // The same for a call without a result: whether it went through.
  template <class Start>
  QCoro::Task<bool> quietDone(Start start) {
    const AliveToken alive = this->alive();
    try {
      co_await start();
      co_return true;
    } catch (const KavroError& error) {
      if (alive) reportQuiet(error);
    }
    co_return false;
  }
  // The same for a synchronous core call.
  template <class Read, class T = std::invoke_result_t<Read&>>
  std::optional<T> quietRead(Read read) {
    try {
      return read();
    } catch (const KavroError& error) {
      reportQuiet(error);
    }
    return std::nullopt;
  }

  const std::shared_ptr<KavroBridge>& core() const { return core_; }

  // The cart of a place: a table's or the counter's.
  CartNotifier& cartOf(const CartPlace& place);
  // One or two ASCII digits, a colon, two digits, once trimmed: a name made from a start time.
  static bool looksLikeTimeLabel(const QString& text);

 private:
  QCoro::Task<> reconcileTill();
  QCoro::Task<> afterConnectivity(bool wasOnline, bool wasPaused);
  // What build and init read of the session and the permissions.
  static OrderState::Change sessionFacts(KavroBridge& core);
  void update(const OrderState::Change& change) { setState(state().with(change)); }

  std::shared_ptr<KavroBridge> core_;
  std::optional<QString> initKey_;
};

extern NotifierProvider<OrderNotifier> orderProvider;

// ---- carts -----------------------------------------------------------------------------------------

// How much room the cart column has.
enum class CartDensity { full, short_, icons };

struct CartState {
  // Copied in many files: its copies, moves and == are compiled once, in cart_state.cpp.
  CartState() = default;
  CartState(const CartState&);
  CartState(CartState&&) noexcept;
  CartState& operator=(const CartState&);
  CartState& operator=(CartState&&) noexcept;
  ~CartState();

  QList<CartLineView> lines;
  CartTotals totals{CartTotals::Fields{}};
  CartMeta meta{CartMeta::Fields{}};
  std::optional<TicketId> activeTicketId;  // the open ticket the next fired round joins
  int firedSeq = 0;
  bool isBusy = false;  // a fire runs
  bool loaded = false;  // a load has published once
  QList<DealSuggestion> dealSuggestions;
  QList<AppliedDealView> appliedDeals;

  // A copy with the given fields replaced (the Change: each field above as a `Given`); only the
  // active ticket can be set back to none.
  struct Change;
  CartState with(const Change& change) const;

  CartPlace place = CartPlace::counter();  // never changed
  // The trimmed name, unless it is empty or a start time.
  std::optional<QString> name() const;
  bool operator==(const CartState&) const;
};

// A copy of a cart's meta: the name changes only when given a text; each other field whenever it is
// passed, none clearing it. The covers always stay.
struct CartMetaEdit {
  std::optional<QString> name = {};
  Given<std::optional<QString>> draftId = {};
  Given<std::optional<QString>> bookingId = {};
  Given<std::optional<QString>> tableLabel = {};
  Given<std::optional<QString>> guestName = {};
  Given<std::optional<QString>> startedAt = {};
  Given<std::optional<QString>> customerId = {};
};
CartMeta cartMetaWith(const CartMeta& meta, const CartMetaEdit& edit);

class CartNotifier : public Notifier<CartState> {
 public:
  explicit CartNotifier(CartPlace place);
  ~CartNotifier() override;

  // Watches the carts-cleared tick (each move empties the state and loads again) and loads after
  // the build.
  CartState build(Ref& ref) override;
  const CartPlace& place() const { return place_; }

  QCoro::Task<> load();
  // Line changes: each read again as a whole afterwards; they give the deal notices they took.
  QCoro::Task<QStringList> add(MenuItemView item);
  // Whether the core took the line (a refusal is shown); the cart is read again either way.
  QCoro::Task<bool> addConfigured(QString itemId, std::optional<QString> sizeLabel, QList<AddonSelection> addons,
                                  QStringList optionalIds, qint64 qty, std::optional<QString> notes = std::nullopt,
                                  std::optional<QString> replaceLineKey = std::nullopt);
  QCoro::Task<bool> saveCombo(QString comboId, std::optional<QString> note, QList<ComboPickInput> picks, qint64 qty,
                              std::optional<QString> replaceLineKey = std::nullopt);
  QCoro::Task<QStringList> setQty(QString lineKey, qint64 qty);
  // Hides the line at once, removes it, then one toast: the removal with its deal notices and an
  // undo. A removal the core refused shows only its refusal (the line comes back, no undo).
  QCoro::Task<> swipeRemove(CartLineView line);
  QCoro::Task<QStringList> undoRemove();
  // A refused apply is said and the cart read again from the core's lines.
  QCoro::Task<QStringList> applyDeal(QString dealId);
  QCoro::Task<QStringList> removeDeal(QString dealId);
  // Empties the cart (a refusal is shown), then loads.
  QCoro::Task<> clear();
  CartState selectTicket(std::optional<TicketId> ticketId);
  // Drops the staff-drink marks before a fire, then loads; nothing when no line carries one.
  QCoro::Task<> dropStaffMarksForBill();
  // Sends the lines to the kitchen: a new ticket, or a further round on the cart's open one. True when
  // fired and read again; nothing while a fire runs or without lines. A refusal is said.
  QCoro::Task<bool> fireOrAddRound();
  // Parks this cart on its own table (the counter cart on the strip); one park or open at a time.
  QCoro::Task<bool> hold();
  // Parks this cart on the chosen table (none: on the strip); says so when parked on a table.
  QCoro::Task<bool> holdOn(std::optional<TableId> tableId, std::optional<QString> tableLabel);
  // After the cart was charged: completes its parked order (a failure is said, and the hub tries
  // again at its next drafts read), then the cart, the drafts and the floor are read again.
  QCoro::Task<> onOrderSettled(std::optional<QString> draftId);

  // Queued order-detail writes, one at a time, each on the meta read afresh. True when the write
  // went through; a refusal of the core is reported and read back, other failures reach the caller.
  QCoro::Task<bool> updateMeta(std::function<CartMeta(const CartMeta&)> change);
  QCoro::Task<> setName(QString name);
  QCoro::Task<> setCustomer(std::optional<CustomerView> customer);

  int loadRetries() const;

 private:
  OrderNotifier& order() const;
  void show(const CartShown& shown);
  QCoro::Task<> writeMeta(std::function<CartMeta(const CartMeta&)> change);
  QCoro::Task<QStringList> notices(CartRefresher::Change call);

  CartPlace place_;
  std::unique_ptr<CartRefresher> refresher_;
};

// Carts live until the hub discards them all (another sign-in) or the container goes.
extern NotifierFamily<CartNotifier, CartPlace> cartProvider;

// The cart footer's figures; each a read of the core, none when it failed (quiet). Kept for the
// container's life.
// (the cart's place, the open bill's amount, the round's subtotal: part of the key only, so a new round reads
// again) -> the bill so far.
using BillSoFarKey = std::tuple<CartPlace, qint64, qint64>;
QCoro::Task<std::optional<qint64>> readBillSoFar(Ref& ref, const BillSoFarKey& key);
extern FutureFamily<std::optional<qint64>, BillSoFarKey> billSoFarProvider;
// (the cart's place, the cart's discount) -> the discount's short text: a manual percentage's, a preset's label.
using CartDiscountKey = std::pair<CartPlace, qint64>;
QCoro::Task<std::optional<QString>> readCartDiscountShort(Ref& ref, const CartDiscountKey& key);
extern FutureFamily<std::optional<QString>, CartDiscountKey> cartDiscountShortProvider;

}  // namespace kavro

// The Change of the states above, written from their fields.
#include "order_hub/order_providers_change.h"
