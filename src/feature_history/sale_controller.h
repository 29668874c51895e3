#pragma once
// The sale panel's acts, apart from its widgets: the receipt (kept by the history, else read from the
// core), its preview and reprint with the toast that tells how the print went, the refund and the void
// with the history read again after them, and the sale's customer attached or taken off. What needs a
// person (a sheet, a manager) goes through the views the panel hands in.

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/customers.h"
#include "core_bridge/generated/api/orders.h"
#include "feature_history/order_acts.h"
#include "toolkit/alive.h"

namespace kavro {

class WidgetRef;

struct SaleViews {
  std::function<QCoro::Task<>(ReceiptView receipt)> showReceipt;
  // The refund or the void sheet: true when the act went through.
  std::function<QCoro::Task<bool>(OrderSummaryView sale, ManagerAsker ask)> refundSheet;
  std::function<QCoro::Task<bool>(OrderSummaryView sale, ManagerAsker ask)> voidSheet;
  // The manager's sheet for an act on the sale.
  std::function<ManagerAsker()> manager;
};

class SaleController {
 public:
  // `ref` reaches the core and the history and outlives the controller; `changed` runs after every
  // change of the state.
  SaleController(WidgetRef& ref, OrderSummaryView sale, SaleViews views, std::function<void()> changed);

  const OrderSummaryView& sale() const { return sale_; }
  void setSale(OrderSummaryView sale) { sale_ = std::move(sale); }
  bool reprinting() const { return reprinting_; }

  // The sale's receipt; none when it could not be read (the history shows why).
  QCoro::Task<std::optional<ReceiptView>> receipt();
  QCoro::Task<> previewReceipt();
  // Never opens the drawer; one at a time.
  QCoro::Task<> reprint();
  QCoro::Task<> refund();
  QCoro::Task<> voidSale();

 private:
  QCoro::Task<> actThenReload(bool refund);
  void changed();

  WidgetRef& ref_;
  OrderSummaryView sale_;
  SaleViews views_;
  std::function<void()> changed_;
  bool reprinting_ = false;
  AliveGuard alive_;
};

// Attaches the customer to the sale (none takes it off); a failure goes to the history's banner.
void attachSaleCustomer(WidgetRef& ref, const OrderId& saleId, const std::optional<CustomerView>& customer);

}  // namespace kavro
