#pragma once
// The bills tab's flow, apart from its widgets: a new counter bill, named (and its customer chosen) by
// the person on a sheet, then the counter cart prepared for it and the selling page opened. The
// sheet and the page go through the views the tab hands in.

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/customers.h"
#include "toolkit/alive.h"

namespace kavro {

class WidgetRef;

// What the new-bill sheet gave: the guest's name as typed, and the customer chosen, if any.
struct NewBillAnswer {
  QString name;
  std::optional<CustomerView> customer;
};

struct BillsViews {
  // The new-bill sheet; none when dismissed.
  std::function<QCoro::Task<std::optional<NewBillAnswer>>()> askNewBill;
  // The counter's selling page for the new bill; ends when it closes.
  std::function<QCoro::Task<>()> openSelling;
};

class BillsController {
 public:
  // `ref` reaches the order hub and outlives the controller.
  BillsController(WidgetRef& ref, BillsViews views);

  // Asks for the bill's name and customer, prepares the counter cart with them, then opens the
  // selling page. Nothing changes when the sheet is dismissed.
  QCoro::Task<> newBill();

 private:
  WidgetRef& ref_;
  BillsViews views_;
  AliveGuard alive_;
};

}  // namespace kavro
