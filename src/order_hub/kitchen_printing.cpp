/*
 * Sends chits to the printer service and turns each outcome into a toast. A round goes straight to
 * the shared print function, while the kitchen and recipe chits of one line both pass through
 * printLine, which picks the chit kind and the success text. After a printed kitchen chit the cart
 * of the given place is loaded again. The printing methods take an alive token and their own
 * pointer to the core before waiting, and say nothing if the notifier has gone by the time the
 * printer answers.
 */
#include "order_hub/kitchen_printing.h"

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
#include "order_hub/order_providers.h"
#include "order_hub/tickets_state.h"
#include "records/cart_rules.h"
#include "records/floor_rules.h"
#include "toolkit/async.h"

namespace kavro {

NotifierProvider<KitchenNotifier> kitchenProvider;

KitchenState KitchenNotifier::build(Ref& ref) {
  core_ = ref.read(bridgeProvider);
  return KitchenState();
}

QCoro::Task<> KitchenNotifier::printRound(QList<CartLineView> lines, std::optional<QString> tableLabel,
                                          std::optional<QString> ticketRef) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  AppToastNotifier& toasts = ref().notifier(appToastProvider);
  // The kavro:: prefix is needed: inside this class the plain name finds the member printRound,
  // which hides the free function.
  QCoro::Task<RoundPrint> printing =
      kavro::printRound(core, ref().read(printerServiceProvider), std::move(lines), std::move(tableLabel),
                        std::move(ticketRef));
  const RoundPrint outcome = co_await std::move(printing);
  if (alive) sayRoundPrint(toasts, *core, outcome);
}

QCoro::Task<> KitchenNotifier::printLine(LineChit kind, CartLineView line, CartPlace place,
                                         std::optional<QString> tableLabel, std::optional<QString> ticketRef) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = core_;
  AppToastNotifier& toasts = ref().notifier(appToastProvider);
  const LineChitKind chit = kind == LineChit::kitchen ? LineChitKind::kitchen : LineChitKind::recipe;
  // The labels are moved away here, but place is only read, because the reload after printing
  // needs it again.
  QCoro::Task<PrintResult> printing =
      printLineChit(core, ref().read(printerServiceProvider), chit, place.cart(), line, std::move(tableLabel),
                    std::move(ticketRef), reportTo(ref().notifier(connectivityRefreshProvider)));
  const PrintResult result = co_await std::move(printing);
  // The chit may be on paper by now even though the notifier is gone; then neither the toast nor
  // the cart reload happens.
  if (!alive) co_return;
  sayChitPrint(toasts, *core, result,
               kind == LineChit::kitchen ? QStringLiteral("printing.chit_sent") : QStringLiteral("printing.recipe_sent"));
  // A printed kitchen chit took the line, and its kitchen note, to the kitchen: the line reads as on
  // paper (the round will not send it again) and shows its note no more.
  if (kind == LineChit::kitchen && result.state == PrintState::printed) {
    QCoro::Task<> loading = ref().notifier(orderProvider).cartOf(place).load();
    co_await std::move(loading);
  }
}

QCoro::Task<> KitchenNotifier::printKitchenChit(CartLineView line, CartPlace place,
                                                std::optional<QString> tableLabel, std::optional<QString> ticketRef) {
  // Not a coroutine itself: the arguments move into printLine's parameters, so the returned task
  // does not depend on this call's own.
  return printLine(LineChit::kitchen, std::move(line), std::move(place), std::move(tableLabel), std::move(ticketRef));
}

QCoro::Task<> KitchenNotifier::printRecipeChit(CartLineView line, CartPlace place,
                                               std::optional<QString> tableLabel, std::optional<QString> ticketRef) {
  return printLine(LineChit::recipe, std::move(line), std::move(place), std::move(tableLabel), std::move(ticketRef));
}

bool KitchenNotifier::lineHasRecipe(const CartLineView& line) const {
  QStringList ids;
  // A combo is judged by its parts alone; its own item id is not looked up.
  if (cart::isComboLine(line)) {
    for (const CartPartView& part : line.parts()) ids << part.itemId();
  } else {
    ids << line.itemId();
  }
  const QList<MenuItemView> items = ref().read(catalogProvider).menuItems;
  // One match is enough: for a combo of parts a and b where only b has a recipe step, the answer
  // is true. An id absent from the catalogue matches nothing, so an empty catalogue gives false.
  return std::any_of(items.begin(), items.end(), [&](const MenuItemView& item) {
    return ids.contains(item.id()) && (!item.recipeLines().isEmpty() || !item.recipeSteps().isEmpty());
  });
}

}  // namespace kavro
