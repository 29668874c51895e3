// The cart state holders of the order hub (declared in order_providers.h).
#include <algorithm>

#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/kavro_error_message.h"
#include "order_hub/cart_notes.h"
#include "order_hub/drafts_state.h"
#include "order_hub/menu_item_functions.h"
#include "order_hub/floor_state.h"
#include "order_hub/kitchen_printing.h"
#include "order_hub/order_providers.h"
#include "order_hub/tickets_state.h"
#include "records/cart_rules.h"
#include "records/catalog_rules.h"
#include "records/checkout_rules.h"
#include "records/floor_rules.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"

namespace kavro {

namespace {

constexpr double kNoticeSeconds = 4;
// Used by swipeRemove() when deal notices share the removal's toast: there is more to read, and
// the undo button stays as long as the toast does.
constexpr double kRemovedWithNoticesSeconds = 6;

}  // namespace

// ---- CartState and the meta ------------------------------------------------------------------------

// Moves stay noexcept, as the implicit ones were: lists of states move their elements on growth.
static_assert(std::is_nothrow_move_constructible_v<CartState> && std::is_nothrow_move_assignable_v<CartState>);
CartState::CartState(const CartState&) = default;
CartState::CartState(CartState&&) noexcept = default;
CartState& CartState::operator=(const CartState&) = default;
CartState& CartState::operator=(CartState&&) noexcept = default;
CartState::~CartState() = default;
bool CartState::operator==(const CartState&) const = default;

std::optional<QString> CartState::name() const {
  return cart::cartTitle(meta);
}

// Builds a new meta from the old one plus the edit. A field the edit leaves unset keeps its value,
// while one set to an empty optional is cleared, which is how setCustomer() drops the customer id.
// An edit with only a name changes only the name.
CartMeta cartMetaWith(const CartMeta& meta, const CartMetaEdit& edit) {
  std::optional<QString> draftId = meta.draftId();
  std::optional<QString> bookingId = meta.bookingId();
  std::optional<QString> tableLabel = meta.tableLabel();
  std::optional<QString> guestName = meta.guestName();
  std::optional<QString> startedAt = meta.startedAt();
  std::optional<QString> customerId = meta.customerId();
  edit.draftId.applyTo(draftId);
  edit.bookingId.applyTo(bookingId);
  edit.tableLabel.applyTo(tableLabel);
  edit.guestName.applyTo(guestName);
  edit.startedAt.applyTo(startedAt);
  edit.customerId.applyTo(customerId);
  // The name is not optional in the meta, so an edit can set it to an empty string but not remove
  // it. The covers have no counterpart in the edit and pass through unchanged.
  return CartMeta({.name = edit.name.value_or(meta.name()),
                   .draftId = draftId,
                   .bookingId = bookingId,
                   .tableLabel = tableLabel,
                   .guestName = guestName,
                   .startedAt = startedAt,
                   .covers = meta.covers(),
                   .customerId = customerId});
}

// ---- CartNotifier ----------------------------------------------------------------------------------

CartNotifier::CartNotifier(CartPlace place) : place_(std::move(place)) {}

CartNotifier::~CartNotifier() = default;

OrderNotifier& CartNotifier::order() const {
  return ref().notifier(orderProvider);
}

// Runs again whenever the carts-cleared tick moves. The refresher is made on the first run and
// reused afterwards, so coroutines still running in it keep their object and its change counter.
CartState CartNotifier::build(Ref& ref) {
  ref.watch(cartsClearedTickProvider);
  if (!refresher_) {
    const std::shared_ptr<KavroBridge> core = ref.read(bridgeProvider);
    // These callbacks capture `this` and live as long as the refresher, which may still report
    // while this notifier is being disposed of. The disposed() checks keep such late reports from
    // reaching the hub.
    CartFeedback feedback{
        .show = [this](const CartShown& shown) { show(shown); },
        .warn =
            [this](const QString& notice) {
              if (!disposed()) order().showToast(notice, {.tone = ChipTone::warning, .seconds = kNoticeSeconds});
            },
        .failed =
            [this](const KavroError& error) {
              if (!disposed()) order().fail(error);
            },
        .report =
            [this](const KavroError& error) {
              if (!disposed()) order().reportQuiet(error);
            },
        .now = [] { return nowIso(); },
    };
    refresher_ = std::make_unique<CartRefresher>(core, place_.cart(), std::move(feedback));
  } else {
    refresher_->forget();  // rebuilt: emptied, then read again; the counters stay
  }
  // load() ends in show(), which reads and replaces state(), so it is queued to run once build()
  // has returned the initial state. The token covers the notifier going away before the microtask
  // runs.
  clock().microtask([alive = alive(), this] {
    if (alive) launch(load(), "cart load");
  });
  CartState initial;
  initial.place = place_;
  return initial;
}

void CartNotifier::show(const CartShown& shown) {
  // Comes before state() is read, since a publish can arrive after disposal.
  if (disposed()) return;
  // The notes are cached by line count, which says nothing of whose order it is: a cart that empties
  // (charged, parked, cleared), fills (a parked order resumed or moved in) or swaps one parked order
  // for another reads its notes again, else it shows the last order's notes, or none of its own.
  const bool wasEmpty = state().lines.isEmpty();
  // Worked out before setState() replaces the old state. Empty to two lines counts as a new order,
  // and so does draft A to draft B with lines in both; a third line added to the same draft does
  // not, and neither does empty to empty.
  const bool orderChanged = wasEmpty != shown.lines.isEmpty() ||
                            (!wasEmpty && !shown.lines.isEmpty() && state().meta.draftId() != shown.meta.draftId());
  // `loaded` only goes from false to true here: a change published before the first load finishes
  // carries false and must not undo an earlier true. Fields that belong to this notifier, such as
  // isBusy and activeTicketId, are left out of the update.
  setState(state().with({.lines = shown.lines,
                             .totals = shown.totals,
                             .meta = shown.meta,
                             .loaded = state().loaded || shown.loaded,
                             .dealSuggestions = shown.suggestions,
                             .appliedDeals = shown.appliedDeals}));
  if (orderChanged) {
    ref().notifier(cartNotesReadTickProvider).bump();
    ref().notifier(cartKitchenNotesReadTickProvider).bump();
  }
}

int CartNotifier::loadRetries() const {
  return refresher_->loadRetries();
}

QCoro::Task<> CartNotifier::load() {
  co_await refresher_->load();
}

// A refusal by the core is shown as a toast and gives an empty list, the same answer as an add
// without notices.
QCoro::Task<QStringList> CartNotifier::add(MenuItemView item) {
  CartRefresher::Change call = [core = order().core(), id = place_.cart(), item] {
    return core->cartAdd(id, item.id(), item.name(), item.priceMinor());
  };
  co_return co_await notices(std::move(call));
}

// The write is made outside the refresher and the refresh follows whether it went through or not,
// so the screen matches the core in both cases. The result tells only whether the write was
// accepted; a failed refresh does not turn it to false.
QCoro::Task<bool> CartNotifier::addConfigured(QString itemId, std::optional<QString> sizeLabel,
                                              QList<AddonSelection> addons, QStringList optionalIds, qint64 qty,
                                              std::optional<QString> notes, std::optional<QString> replaceLineKey) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = order().core();
  bool accepted = true;
  try {
    if (replaceLineKey) {
      co_await core->cartReplaceConfigured(place_.cart(), *replaceLineKey, itemId, sizeLabel, addons, optionalIds, qty, notes);
    } else {
      co_await core->cartAddConfigured(place_.cart(), itemId, sizeLabel, addons, optionalIds, qty, notes);
    }
  } catch (const KavroError& error) {
    if (!alive) co_return false;
    order().fail(error);
    accepted = false;
  }
  if (!alive) co_return false;
  // Counted only now, when the refresh starts.
  CartRefresher::Change reread = [core, id = place_.cart()] { return core->cartLines(id); };
  // The task gets a name before it is awaited, for the reason given in
  // CartRefresher::refreshAfter(); the other awaits of refresher tasks here follow the same form.
  QCoro::Task<CartChangeOutcome> refresh = refresher_->change(std::move(reread));
  co_await std::move(refresh);
  co_return accepted;
}

// Unlike addConfigured(), the core call itself is the counted change and gives the new lines. With
// readLinesOnFail a refused save still brings lines, totals and deals up to date, and the result
// is then false.
QCoro::Task<bool> CartNotifier::saveCombo(QString comboId, std::optional<QString> note, QList<ComboPickInput> picks,
                                          qint64 qty, std::optional<QString> replaceLineKey) {
  const std::shared_ptr<KavroBridge> core = order().core();
  CartRefresher::Change call = [core, id = place_.cart(), comboId, note, picks, qty, replaceLineKey] {
    return replaceLineKey ? core->cartReplaceCombo(id, *replaceLineKey, comboId, picks, qty, note)
                          : core->cartAddCombo(id, comboId, picks, qty, note);
  };
  QCoro::Task<CartChangeOutcome> change = refresher_->change(std::move(call), CartChangeKind::readLinesOnFail);
  const CartChangeOutcome outcome = co_await std::move(change);
  co_return outcome.succeeded;
}

// The quantity goes to the core as given, with no range check here; a refusal ends as a toast and
// an empty list.
QCoro::Task<QStringList> CartNotifier::setQty(QString lineKey, qint64 qty) {
  CartRefresher::Change call = [core = order().core(), id = place_.cart(), lineKey, qty] {
    return core->cartSetQty(id, lineKey, qty);
  };
  co_return co_await notices(std::move(call));
}

// The line leaves the screen at once inside remove(), before the core has answered. The toast
// waits for that answer, so the undo is offered only for a removal that took place.
QCoro::Task<> CartNotifier::swipeRemove(CartLineView line) {
  const AliveToken alive = this->alive();
  QCoro::Task<CartChangeOutcome> removal = refresher_->remove(line.lineKey());
  const CartChangeOutcome outcome = co_await std::move(removal);
  // A refused removal has shown its refusal; an undo would bring back an earlier removal.
  if (!alive || !outcome.succeeded) co_return;
  OrderNotifier& hub = order();
  // The notices travel in this toast because the refresher does not show a removal's own. With two
  // notices the text has three parts joined by two dots, the tone is warning and it stays 6
  // seconds; with none it is neutral and stays 4.
  QStringList parts{hub.text(QStringLiteral("order.removed")) + QLatin1Char(' ') + line.name()};
  parts << outcome.dealNotices;
  const bool withNotices = !outcome.dealNotices.isEmpty();
  hub.showToast(parts.join(QStringLiteral(" · ")),
                {.icon = QStringLiteral("trash"),
                 .tone = withNotices ? ChipTone::warning : ChipTone::neutral,
                 .actionLabel = hub.text(QStringLiteral("order.undo")),
                 .action = [this, alive] {
                   if (alive) launch(undoRemove(), "undo removal");
                 },
                 .seconds = withNotices ? kRemovedWithNoticesSeconds : kNoticeSeconds});
}

// No line key is passed: the core itself decides which removed line comes back. That is why
// swipeRemove() must not offer this after a refused removal.
QCoro::Task<QStringList> CartNotifier::undoRemove() {
  CartRefresher::Change call = [core = order().core(), id = place_.cart()] { return core->cartRestoreRemoved(id); };
  co_return co_await notices(std::move(call));
}

// A refused deal still refreshes the cart (readLinesOnFail), so the deal lists and totals on
// screen are current after the refusal. removeDeal() uses the plain kind and leaves the screen as
// it was.
QCoro::Task<QStringList> CartNotifier::applyDeal(QString dealId) {
  CartRefresher::Change call = [core = order().core(), id = place_.cart(), dealId] { return core->cartApplyDeal(id, dealId); };
  QCoro::Task<CartChangeOutcome> change = refresher_->change(std::move(call), CartChangeKind::readLinesOnFail);
  const CartChangeOutcome outcome = co_await std::move(change);
  co_return outcome.dealNotices;
}

QCoro::Task<QStringList> CartNotifier::removeDeal(QString dealId) {
  CartRefresher::Change call = [core = order().core(), id = place_.cart(), dealId] { return core->cartRemoveDeal(id, dealId); };
  co_return co_await notices(std::move(call));
}

QCoro::Task<> CartNotifier::clear() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = order().core();
  try {
    co_await core->cartClear(place_.cart());
  } catch (const KavroError& error) {
    // The user confirmed it: a clear that did not happen is said, never silent.
    if (!alive) co_return;
    order().reportQuiet(error);
    order().fail(error);
  }
  if (!alive) co_return;
  // Reached after a failed clear too, so the column shows what the core holds and not an assumed
  // empty cart.
  co_await load();
}

// Changes only local state, without a core call. With none, cartTicket() falls back to the open
// ticket of the cart's table.
CartState CartNotifier::selectTicket(std::optional<TicketId> ticketId) {
  setState(state().with({.activeTicketId = std::move(ticketId)}));
  return state();
}

QCoro::Task<> CartNotifier::dropStaffMarksForBill() {
  // Without a marked line there is nothing to drop, so both the core call and the reload are
  // spared.
  const bool marked = std::any_of(state().lines.begin(), state().lines.end(),
                                  [](const CartLineView& line) { return line.staffDrink().has_value(); });
  if (!marked) co_return;
  try {
    order().core()->dropStaffMarksForBill(place_.cart());
  } catch (const std::exception&) {
    co_return;
  }
  // The core changed the cart without the refresher knowing. Counting it first makes a load
  // already running discard lines that may still carry the marks.
  refresher_->countChange();
  co_await load();
}

// Closes up after payment: completes the draft if there was one, marks the table for clearing if
// the cart has one, then reloads cart, drafts and floor. This notifier, the hub and the floor can
// each go away during the awaits, hence three separate tokens.
QCoro::Task<> CartNotifier::onOrderSettled(std::optional<QString> draftId) {
  const AliveToken alive = this->alive();
  OrderNotifier& hub = order();
  const AliveToken hubAlive = hub.alive();
  FloorNotifier& tables = ref().notifier(floorProvider);
  const AliveToken tablesAlive = tables.alive();
  DraftsNotifier& drafts = ref().notifier(draftsProvider);
  // Read before the first await: the label comes from the floor state and the cart's meta, and the
  // steps below can change both.
  const std::optional<QString> label = cartTableLabel(tables.state(), state());
  if (draftId) {
    std::optional<KavroError> failed;
    try {
      co_await hub.core()->completeDraft(*draftId, std::nullopt);
    } catch (const KavroError& error) {
      failed = error;
    }
    if (!hubAlive) co_return;
    if (failed) {
      // Never left open to be charged twice: it is completed before the next drafts read.
      hub.reportQuiet(*failed);
      hub.showToast(KavroErrorMessage::humanMessage(*hub.core(), *failed), {.tone = ChipTone::warning});
      drafts.completeLater(*draftId);
    }
  }
  if (const std::optional<TableId>& table = place_.table()) {
    QCoro::Task<> bus = tables.busTableLocally(*table);
    co_await std::move(bus);
    if (!hubAlive || !tablesAlive) co_return;
    tables.askToClear(*table, label);
  }
  // The tasks start as they are created, so the reloads run side by side and whenAll() waits for
  // the last. The cart's own is left out when this notifier has gone.
  std::vector<QCoro::Task<>> reloads;
  if (alive) reloads.push_back(load());
  reloads.push_back(drafts.loadDrafts());
  reloads.push_back(tables.loadFloor());
  co_await whenAll(std::move(reloads));
}

// Shows no toast on a refusal and leaves that to the caller; writeMeta() is the variant that does.
QCoro::Task<bool> CartNotifier::updateMeta(std::function<CartMeta(const CartMeta&)> change) {
  QCoro::Task<std::optional<KavroError>> write = refresher_->changeMeta(std::move(change));
  const std::optional<KavroError> refused = co_await std::move(write);
  co_return !refused.has_value();
}

// The shared end of add(), setQty(), undoRemove() and removeDeal(). The refresher has already
// shown the notices as warnings, so callers need not show them again.
QCoro::Task<QStringList> CartNotifier::notices(CartRefresher::Change call) {
  QCoro::Task<CartChangeOutcome> change = refresher_->change(std::move(call));
  const CartChangeOutcome outcome = co_await std::move(change);
  co_return outcome.dealNotices;
}

QCoro::Task<> CartNotifier::writeMeta(std::function<CartMeta(const CartMeta&)> change) {
  const AliveToken alive = this->alive();
  QCoro::Task<std::optional<KavroError>> write = refresher_->changeMeta(std::move(change));
  const std::optional<KavroError> refused = co_await std::move(write);
  if (alive && refused) order().fail(*refused);
}

QCoro::Task<> CartNotifier::setName(QString name) {
  // A name of only spaces is trimmed to an empty string, which still counts as set in the edit and
  // so replaces the old name.
  std::function<CartMeta(const CartMeta&)> change = [name = name.trimmed()](const CartMeta& meta) {
    return cartMetaWith(meta, {.name = name});
  };
  QCoro::Task<> write = writeMeta(std::move(change));
  co_await std::move(write);
}

QCoro::Task<> CartNotifier::setCustomer(std::optional<CustomerView> customer) {
  std::function<CartMeta(const CartMeta&)> change = [customer](const CartMeta& meta) {
    // Taking the customer off clears only the id; the name that came with the customer stays on
    // the order.
    if (!customer) return cartMetaWith(meta, {.customerId = std::optional<QString>()});
    return cartMetaWith(meta, {.name = customer->name().trimmed(), .customerId = std::optional(customer->customerId())});
  };
  QCoro::Task<> write = writeMeta(std::move(change));
  co_await std::move(write);
}

// ---- the footer's figures -------------------------------------------------------------------------

namespace {

std::function<void(const KavroError&)> quietReport(Ref& ref) {
  ConnectivityRefreshNotifier& refresh = ref.notifier(connectivityRefreshProvider);
  // The reporter is kept across awaits and may be called after the notifier has gone, so the token
  // is captured beside the reference and checked first.
  return [&refresh, alive = refresh.alive()](const KavroError& error) {
    if (alive) refresh.reportError(error);
  };
}

}  // namespace

QCoro::Task<std::optional<qint64>> readBillSoFar(Ref& ref, const BillSoFarKey& key) {
  const std::shared_ptr<KavroBridge> core = ref.read(bridgeProvider);
  const auto report = quietReport(ref);
  // The key is a reference, and a coroutine does not extend its life across a suspension. Its
  // parts are copied out before the await.
  const std::optional<CartId> cartId = std::get<0>(key).cart();
  const qint64 bill = std::get<1>(key);
  co_return co_await quietly<qint64>(report, [&] { return core->cartBillSoFarMinor(cartId, bill); });
}

QCoro::Task<std::optional<QString>> readCartDiscountShort(Ref& ref, const CartDiscountKey& key) {
  // Zero or less gives no label, and the core is not asked.
  if (key.second <= 0) co_return std::nullopt;
  const std::shared_ptr<KavroBridge> core = ref.read(bridgeProvider);
  const auto report = quietReport(ref);
  const std::optional<CartId> cartId = key.first.cart();
  const std::optional<CartDiscountView> discount =
      co_await quietly<CartDiscountView>(report, [&] { return core->cartDiscount(cartId); });
  if (!discount) co_return std::nullopt;
  if (discount->kind() == CartDiscountKind::manualPercent) co_return checkout::percentLabel(discount->percentBps().value_or(0));
  if (discount->kind() != CartDiscountKind::preset) co_return std::nullopt;
  // The cart's discount names its preset only by id, so the list is read to find the label. A
  // preset no longer in the list gives none.
  const std::optional<QList<DiscountView>> presets =
      co_await quietly<QList<DiscountView>>(report, [&] { return core->listDiscounts(); });
  if (!presets) co_return std::nullopt;
  for (const DiscountView& preset : *presets) {
    if (preset.id() == discount->presetId()) co_return catalog::discountLabel(preset);
  }
  co_return std::nullopt;
}

// ---- lookups ---------------------------------------------------------------------------------------

std::optional<QString> cartTableLabel(const FloorState& floor, const CartState& cart) {
  // Must come first: a counter cart has no table, and the next line dereferences it.
  if (cart.place.isCounter()) return std::nullopt;
  if (const std::optional<FloorTableStateView> table = floor.table(*cart.place.table())) return table->label();
  // The label saved with the order serves when the floor state does not have the table, for
  // example before it is loaded.
  return cart.meta.tableLabel();
}

std::optional<TicketView> cartTicket(const TicketsState& tickets, const CartState& cart) {
  // A picked ticket wins over the table's. If it is no longer among the open ones, the search goes
  // on by table; a counter cart then has no ticket.
  if (cart.activeTicketId) {
    for (const TicketView& ticket : tickets.openTickets) {
      if (ticket.id() == *cart.activeTicketId) return ticket;
    }
  }
  if (!cart.place.isCounter()) {
    for (const TicketView& ticket : tickets.openTickets) {
      if (ticket.tableId() == cart.place.table()) return ticket;
    }
  }
  return std::nullopt;
}

// Takes the first usable count from the ticket, the floor, the covers pending for the table and
// the order details, in that order. With 0 on the ticket and 4 on the floor the answer is 4.
std::optional<int> cartGuests(const TicketsState& tickets, const FloorState& floor, const CartState& cart) {
  // Zero and negative counts are treated as unknown, so they fall through to the next source.
  auto counted = [](std::optional<int> n) { return n && *n >= 1 ? n : std::nullopt; };
  if (const std::optional<TicketView> ticket = cartTicket(tickets, cart)) {
    if (auto n = counted(ticket->covers())) return n;
  }
  const std::optional<TableId>& tableId = cart.place.table();
  // A counter cart ends here: only its ticket can give a count, and the order details are not
  // consulted.
  if (!tableId) return std::nullopt;
  if (const std::optional<FloorTableStateView> table = floor.table(*tableId)) {
    if (auto n = counted(table->covers())) return n;
  }
  if (auto it = floor.pendingCovers.find(*tableId); it != floor.pendingCovers.end()) {
    if (auto n = counted(*it)) return n;
  }
  return cart::metaCovers(cart.meta);
}

// Sends the cart to the kitchen, as a new ticket or as a further round of an open one, then
// reloads and starts the chits. False is also the answer when the cart is busy or empty.
QCoro::Task<bool> CartNotifier::fireOrAddRound() {
  // No await lies between this check and the setState() that raises isBusy, so a second tap cannot
  // slip in and fire the same cart twice.
  if (state().isBusy || state().lines.isEmpty()) co_return false;
  const AliveToken alive = this->alive();
  OrderNotifier& hub = order();
  const AliveToken hubAlive = hub.alive();
  const std::shared_ptr<KavroBridge> core = hub.core();
  // A copy, because the fire empties the cart and the branches below must keep to the order as it
  // stood at the tap.
  const CartState cart = state();
  TicketsNotifier& tickets = ref().notifier(ticketsProvider);
  const std::optional<TicketView> ticket = cartTicket(tickets.state(), cart);
  FloorNotifier& tables = ref().notifier(floorProvider);
  const AliveToken tablesAlive = tables.alive();
  const std::optional<QString> tableLabel = cartTableLabel(tables.state(), cart);
  // The round as it is now: lines added while the fire runs go with the next one.
  // Lines whose chits the kitchen already has go on the bill, not again on paper.
  QList<CartLineView> round = cart::linesStillToSend(cart.lines);
  const floor::FireTicketArgs args = floor::fireTicketArgs(place_, cart.meta, tables.coversOn(place_), std::nullopt);
  setState(state().with({.isBusy = true}));
  bool fired = false;
  try {
    // The order's kitchen note leaves with this round (the core empties the cart as it fires), so its
    // chits carry it. Unread, the round still goes: the kitchen's board has the note from the core.
    QCoro::Task<std::optional<QString>> reading = awaitOr(
        std::optional<QString>(), [&] { return core->cartKitchenNote(place_.cart()); }, "order kitchen note");
    round = cart::withOrderKitchenNote(round, co_await std::move(reading));
    if (!alive) co_return false;
    // Guest, covers, booking and customer are sent only with a new ticket. A further round names
    // just the table and the ticket.
    if (!ticket) {
      QCoro::Task<TicketFiredView> firing =
          core->fireTicket(args.tableId, args.guestName, std::nullopt, args.covers, args.bookingId, args.customerId);
      const TicketFiredView result = co_await std::move(firing);
      // The pending covers have gone out with the new ticket's arguments, so they must not linger
      // for the table's next party.
      if (tablesAlive) tables.dropPendingCovers(place_);
      if (hubAlive) {
        QString said = hub.text(QStringLiteral("waiter.fired"));
        if (result.queued()) said += QStringLiteral(" · ") + hub.text(QStringLiteral("waiter.queued"));
        hub.showToast(said, {.icon = QStringLiteral("checkmark.circle"), .tone = ChipTone::success});
      }
    } else {
      QCoro::Task<TicketFiredView> adding = core->addTicketRound(place_.table(), ticket->id());
      co_await std::move(adding);
      if (hubAlive) {
        hub.showToast(hub.text(QStringLiteral("waiter.fired")),
                      {.icon = QStringLiteral("checkmark.circle"), .tone = ChipTone::success});
      }
    }
    fired = true;
  } catch (const KavroError& error) {
    if (hubAlive) hub.fail(error);
  } catch (...) {
    // An error of another type is passed on, but the flag is lowered first, or the check at the
    // top would refuse every later fire.
    if (alive) setState(state().with({.isBusy = false}));
    throw;
  }
  if (alive) setState(state().with({.isBusy = false}));
  if (!fired || !alive || !hubAlive) co_return false;
  // Both reloads are started before either is awaited, so they overlap instead of running in turn.
  QCoro::Task<> lines = load();
  QCoro::Task<> reading = tickets.loadOpenTickets();
  co_await std::move(lines);
  co_await std::move(reading);
  if (!alive || !hubAlive) co_return false;
  // The printing is the kitchen's: it runs on after this answered, and may speak after the screen went.
  launch(ref().notifier(kitchenProvider).printRound(round, tableLabel, ticket ? ticket->ref() : std::nullopt),
         "round chits");
  // The picked ticket is released, so the next order is not added to it by mistake. firedSeq goes
  // up by one per completed fire, for example from 4 to 5, which makes two fires in a row
  // distinguishable to whoever watches the state.
  setState(state().with({.activeTicketId = std::optional<TicketId>(), .firedSeq = state().firedSeq + 1}));
  ref().notifier(shellProvider).refresh();
  co_return true;
}

QCoro::Task<bool> CartNotifier::hold() {
  return ref().notifier(draftsProvider).heldOrders().hold(place_);
}

QCoro::Task<bool> CartNotifier::holdOn(std::optional<TableId> tableId, std::optional<QString> tableLabel) {
  return ref().notifier(draftsProvider).heldOrders().holdOn(place_, std::move(tableId), std::move(tableLabel));
}

}  // namespace kavro
