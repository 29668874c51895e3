/*
 * Builds one handler object for each area of the program and passes them all to the generated
 * registration, which gets the runtime to register on. One further operation, "tr", is then
 * registered by hand with its own answering function. The handlers are function statics, so they
 * come into being on the first call, in the order written.
 */
#include "operations.h"

#include "cart_operations.h"
#include "catalog_operations.h"
#include "checkout_operations.h"
#include "device_sync_operations.h"
#include "floor_operations.h"
#include "held_operations.h"
#include "incoming_operations.h"
#include "loyalty_operations.h"
#include "order_history_operations.h"
#include "printing_operations.h"
#include "session_operations.h"
#include "simcore/generated/operations.h"
#include "simcore/runtime.h"
#include "till_operations.h"

namespace simcore {

// Call it with a runtime that is ready to take registrations. A second call would reuse the same
// handler objects but register everything again.
void registerBuiltinOperations(Runtime& runtime) {
  // One object per area; they keep nothing of their own, so they live as long as the process.
  static CartOperations cart;
  static CatalogOperations catalog;
  static CheckoutOperations checkout;
  static DeviceOperations device;
  static FloorOperations floor;
  static HeldOperations held;
  static KitchenOperations kitchen;
  static LoyaltyOperations loyalty;
  static MetricsOperations metrics;
  static OrdersOperations orders;
  static PrintingOperations printing;
  static SessionOperations session;
  static SyncOperations sync;
  static TillOperations till;
  static WasteOperations waste;
  // Designated initializers must follow the order in which AreaHandlers declares its fields, so a
  // new area goes in the same place in both, next to a static of its own above.
  registerOperations(runtime, AreaHandlers{.cart = cart,
                                           .catalog = catalog,
                                           .checkout = checkout,
                                           .device = device,
                                           .floor = floor,
                                           .held = held,
                                           .kitchen = kitchen,
                                           .loyalty = loyalty,
                                           .metrics = metrics,
                                           .orders = orders,
                                           .printing = printing,
                                           .session = session,
                                           .sync = sync,
                                           .till = till,
                                           .waste = waste});
  // The texts' hot path answers with the stored UTF-8 as it is; a read like the generated one.
  runtime.registerOperation({305, "tr", Mode::Read, Receiver::Instance, &answerTr, Errors::None});
}

}  // namespace simcore
