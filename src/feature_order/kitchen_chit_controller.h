#pragma once
// The whole cart's kitchen chit apart from the screen's widgets: what every kitchen print from the
// screen takes before its first wait, and the preview's flow (the chit built, shown to the person,
// then the kitchen notes and the cart read again, since the sheet may have printed). The sheet is
// the view handed in.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "app_core/receipt_printing.h"
#include "core_bridge/generated/api/cart.h"
#include "records/cart_place.h"
#include "toolkit/alive.h"

namespace kavro {

class AppToastNotifier;
class CartNotifier;
class CounterNotifier;
class KavroBridge;
class PrinterService;
class WidgetRef;

// What every kitchen print from the screen needs, taken before the first wait.
struct KitchenScope {
  std::shared_ptr<KavroBridge> core;
  std::shared_ptr<PrinterService> printer;
  AppToastNotifier* toasts;
  CounterNotifier* notesTick;
  CartNotifier* cart;
  AliveToken cartAlive;
  AliveToken tickAlive;
  ClearingReport report;
  QList<CartLineView> lines;  // the cart's lines as its chit is asked for

  KitchenScope(WidgetRef& ref, const CartPlace& place);

  // The cached kitchen notes are read again and the cart too.
  QCoro::Task<> notesMayHaveGone();
};

// The kitchen chit's sheet over the cart's lines; ends when it closes.
using ChitSheetView =
    std::function<QCoro::Task<>(CartKitchenChit chit, std::optional<CartId> cartId, QList<CartLineView> lines)>;

// Builds the whole cart's chit and shows it; a chit that cannot be built is said as a failed print.
// Once the sheet closed, printed or not, the kitchen notes and the cart are read again.
QCoro::Task<> previewCartKitchenChit(WidgetRef& ref, CartPlace place, std::optional<QString> tableLabel,
                                     std::optional<QString> ticketRef, ChitSheetView show);

}  // namespace kavro
