/*
 * Takes the objects a kitchen print needs out of the ref before the first wait, builds the cart's
 * chit, hands it to the view and refreshes once the view is done. After a wait the coroutines use
 * only that scope and their own copies, and each alive token says whether its notifier may still
 * be called.
 */
#include "feature_order/kitchen_chit_controller.h"

#include "app_core/app_toast.h"
#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "app_core/printer_service.h"
#include "order_hub/cart_notes.h"
#include "order_hub/order_providers.h"
#include "state/widget_ref.h"

namespace kavro {

// Members initialise in the order they are declared, so cart and notesTick are set before their
// tokens are taken from them.
KitchenScope::KitchenScope(WidgetRef& ref, const CartPlace& place)
    : core(ref.read(bridgeProvider)),
      printer(ref.read(printerServiceProvider)),
      toasts(&ref.notifier(appToastProvider)),
      notesTick(&ref.notifier(cartKitchenNotesReadTickProvider)),
      cart(&ref.notifier(cartProvider(place))),
      cartAlive(cart->alive()),
      tickAlive(notesTick->alive()),
      report(reportTo(ref.notifier(connectivityRefreshProvider))),
      lines(cart->state().lines) {}

QCoro::Task<> KitchenScope::notesMayHaveGone() {
  if (tickAlive) notesTick->bump();
  // The tokens are checked separately: a tick notifier that is gone does not keep the cart from
  // loading.
  if (!cartAlive) co_return;
  QCoro::Task<> loading = cart->load();
  co_await std::move(loading);
}

QCoro::Task<> previewCartKitchenChit(WidgetRef& ref, CartPlace place, std::optional<QString> tableLabel,
                                     std::optional<QString> ticketRef, ChitSheetView show) {
  KitchenScope scope(ref, place);
  std::optional<CartKitchenChit> chit;
  try {
    QCoro::Task<CartKitchenChit> building =
        buildCartKitchenChit(scope.core, place.cart(), std::move(tableLabel), std::move(ticketRef));
    chit = co_await std::move(building);
  } catch (const std::exception&) {
    sayChitPrint(*scope.toasts, *scope.core, PrintState::failed);
    co_return;
  }
  QCoro::Task<> sheet = show(*chit, place.cart(), scope.lines);
  co_await std::move(sheet);
  QCoro::Task<> after = scope.notesMayHaveGone();
  co_await std::move(after);
}

}  // namespace kavro
