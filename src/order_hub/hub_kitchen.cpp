// Firing a cart's round to the kitchen, and the kitchen printing (`kitchenProvider`): the fired round's
// chits, one line's kitchen or recipe chit.

#include <algorithm>

#include "app_core/app_toast.h"
#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "app_core/printer_service.h"
#include "app_core/receipt_printing.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "order_hub/cart_notes.h"
#include "order_hub/catalog_state.h"
#include "order_hub/floor_state.h"
#include "order_hub/kitchen_printing.h"
#include "order_hub/order_providers.h"
#include "order_hub/tickets_state.h"
#include "records/cart_rules.h"
#include "records/floor_rules.h"
#include "toolkit/async.h"

namespace kavro {

// Sends the cart's lines as a new ticket, or as a further round when the cart already has one.
// True means the round was sent and the cart and tickets were read again. False can also follow a
// round that was sent, if the cart or the hub went in the meantime.
QCoro::Task<bool> CartNotifier::fireOrAddRound() {
  if (state().isBusy || state().lines.isEmpty()) co_return false;
  // The cart, the hub and the floor state can each go while the core works, so each has its own
  // token, tested before that object is used.
  const AliveToken alive = this->alive();
  OrderNotifier& hub = order();
  const AliveToken hubAlive = hub.alive();
  const std::shared_ptr<KavroBridge> core = hub.core();
  const CartState cart = state();
  TicketsNotifier& tickets = ref().notifier(ticketsProvider);
  // Looked up before the wait and kept to the end. On a first fire it stays empty, so the printing
  // below is given no ticket reference.
  const std::optional<TicketView> ticket = cartTicket(tickets.state(), cart);
  FloorNotifier& tables = ref().notifier(floorProvider);
  const AliveToken tablesAlive = tables.alive();
  const std::optional<QString> tableLabel = cartTableLabel(tables.state(), cart);
  // The round as it is now: lines added while the fire runs go with the next one.
  const QList<CartLineView> round = cart.lines;
  // Set before the first wait, so a second tap meets the busy check at the top and sends nothing.
  setState(state().copyWith({.isBusy = true}));
  bool fired = false;
  try {
    if (!ticket) {
      const floor::FireTicketArgs args = floor::fireTicketArgs(tableId_, cart.meta, tables.coversOn(tableId_), std::nullopt);
      QCoro::Task<TicketFiredView> firing =
          core->fireTicket(args.tableId, args.guestName, std::nullopt, args.covers, args.bookingId, args.customerId);
      const TicketFiredView result = co_await std::move(firing);
      // The waiting covers went out with the new ticket, so they are dropped only after the core
      // accepted it. A failed fire keeps them for the next try.
      if (tablesAlive) tables.dropPendingCovers(tableId_);
      if (hubAlive) {
        QString said = hub.text(QStringLiteral("waiter.fired"));
        // A queued ticket still counts as fired; the toast just gets the queued text after a dot.
        if (result.queued()) said += QStringLiteral(" · ") + hub.text(QStringLiteral("waiter.queued"));
        hub.showToast(said, {.icon = QStringLiteral("checkmark.circle"), .tone = ChipTone::success});
      }
    } else {
      QCoro::Task<TicketFiredView> adding = core->addTicketRound(tableId_, ticket->id());
      co_await std::move(adding);
      if (hubAlive) {
        hub.showToast(hub.text(QStringLiteral("waiter.fired")),
                      {.icon = QStringLiteral("checkmark.circle"), .tone = ChipTone::success});
      }
    }
    fired = true;
  } catch (const KavroError& error) {
    // A core error is told and then falls through to the code that ends the busy state, with
    // `fired` still false.
    if (hubAlive) hub.fail(error);
  } catch (...) {
    // Any other exception passes on to the caller, but the busy flag has to be lifted first, or
    // the cart would refuse every later fire.
    if (alive) setState(state().copyWith({.isBusy = false}));
    throw;
  }
  if (alive) setState(state().copyWith({.isBusy = false}));
  if (!fired || !alive || !hubAlive) co_return false;
  // Both reads start here and run side by side; the two waits below only collect them.
  QCoro::Task<> lines = load();
  QCoro::Task<> reading = tickets.loadOpenTickets();
  co_await std::move(lines);
  co_await std::move(reading);
  if (!alive || !hubAlive) co_return false;
  // The printing is the kitchen's: it runs on after this answered, and may speak after the screen went.
  launch(ref().notifier(kitchenProvider).printRound(round, tableLabel, ticket ? ticket->ref() : std::nullopt),
         "round chits");
  // An explicit empty optional clears the selected ticket, while a field left out keeps its value.
  // `firedSeq` goes up by one, say from 3 to 4, so two firings in a row still differ in the state.
  setState(state().copyWith({.activeTicketId = std::optional<QString>(), .firedSeq = state().firedSeq + 1}));
  ref().notifier(shellProvider).refresh();
  co_return true;
}

NotifierProvider<KitchenNotifier> kitchenProvider;

KitchenState KitchenNotifier::build(Ref& ref) {
  core_ = ref.read(bridgeProvider);
  return KitchenState();
}

// The alive token is the kitchen state's own, not the cart's, so the outcome can still be told
// after the cart that fired has gone.
QCoro::Task<> KitchenNotifier::printRound(QList<CartLineView> lines, std::optional<QString> tableLabel,
                                          std::optional<QString> ticketRef) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  AppToastNotifier& toasts = ref().notifier(appToastProvider);
  // The `kavro::` prefix is needed: inside the class, the member of the same name would hide the
  // free function.
  QCoro::Task<RoundPrint> printing =
      kavro::printRound(core, ref().read(printerServiceProvider), std::move(lines), std::move(tableLabel),
                        std::move(ticketRef));
  const RoundPrint outcome = co_await std::move(printing);
  if (alive) sayRoundPrint(toasts, *core, outcome);
}

// The shared path of both single-line chits. `kind` picks the chit, the success text and whether
// the cart is read again afterwards.
QCoro::Task<> KitchenNotifier::printLine(LineChit kind, CartLineView line, std::optional<QString> tableId,
                                         std::optional<QString> tableLabel, std::optional<QString> ticketRef) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  AppToastNotifier& toasts = ref().notifier(appToastProvider);
  const LineChitKind chit = kind == LineChit::kitchen ? LineChitKind::kitchen : LineChitKind::recipe;
  QCoro::Task<PrintResult> printing =
      printLineChit(core, ref().read(printerServiceProvider), chit, tableId, line.lineKey(), std::move(tableLabel),
                    std::move(ticketRef), reportTo(ref().notifier(connectivityRefreshProvider)));
  const PrintResult result = co_await std::move(printing);
  if (!alive) co_return;
  sayChitPrint(toasts, *core, result,
               kind == LineChit::kitchen ? QStringLiteral("printing.chit_sent") : QStringLiteral("printing.recipe_sent"));
  // A printed kitchen chit took the line's kitchen note with it: the line shows it no more.
  if (kind == LineChit::kitchen && result.state == PrintState::printed) {
    // Runs only after a chit that was really printed. `tableId` was handed to the printing without
    // a move because it is needed here to find the cart.
    QCoro::Task<> loading = ref().notifier(orderProvider).cartOf(tableId).load();
    co_await std::move(loading);
  }
}

QCoro::Task<> KitchenNotifier::printKitchenChit(CartLineView line, std::optional<QString> tableId,
                                                std::optional<QString> tableLabel, std::optional<QString> ticketRef) {
  return printLine(LineChit::kitchen, std::move(line), std::move(tableId), std::move(tableLabel), std::move(ticketRef));
}

QCoro::Task<> KitchenNotifier::printRecipeChit(CartLineView line, std::optional<QString> tableId,
                                               std::optional<QString> tableLabel, std::optional<QString> ticketRef) {
  return printLine(LineChit::recipe, std::move(line), std::move(tableId), std::move(tableLabel), std::move(ticketRef));
}

// A combo line has a recipe as soon as one of its parts does: with parts A and B where only B has
// steps, the answer is true. An item missing from the loaded catalogue counts as having none.
bool KitchenNotifier::lineHasRecipe(const CartLineView& line) const {
  QStringList ids;
  if (cart::isComboLine(line)) {
    for (const CartPartView& part : line.parts()) ids << part.itemId();
  } else {
    ids << line.itemId();
  }
  const QList<MenuItemView> items = ref().read(catalogProvider).menuItems;
  return std::any_of(items.begin(), items.end(), [&](const MenuItemView& item) {
    return ids.contains(item.id()) && (!item.recipeLines().isEmpty() || !item.recipeSteps().isEmpty());
  });
}

}  // namespace kavro
