#pragma once
// The customer sheets' acts, apart from their widgets: the search as typed, creating a customer, the
// pick (to the caller, else attached to the checkout) and reading a customer's addresses.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core_bridge/generated/api/customers.h"

namespace kavro {

class KavroBridge;
class WidgetRef;

using CustomerPick = std::function<void(const CustomerView&)>;

class CustomerController {
 public:
  // `ref` reaches the core and the checkout and outlives the controller; `onPick`: none attaches the
  // pick to the checkout; `close` closes the sheet after a pick; `changed` runs after every change.
  CustomerController(WidgetRef& ref, CustomerPick onPick, std::function<void()> close, std::function<void()> changed);

  const QList<CustomerView>& results() const { return results_; }
  bool creating() const { return creating_; }
  const std::optional<QString>& error() const { return error_; }

  // A failed search keeps the results as they were and says why.
  void search(const QString& text);
  // False when the form is open already.
  bool startCreating();
  // Creates the customer (a blank phone is none) and picks it; a refusal is said.
  void save(const QString& name, const QString& phone);
  void pick(const CustomerView& customer);

 private:
  WidgetRef& ref_;
  CustomerPick onPick_;
  std::function<void()> close_;
  std::function<void()> changed_;
  QList<CustomerView> results_;
  bool creating_ = false;
  std::optional<QString> error_;
};

// A customer's addresses, or why they could not be read (offline, the core's refusal, a fault).
struct CustomerAddresses {
  std::optional<QList<CustomerAddressView>> addresses;
  std::optional<QString> error;
};
QCoro::Task<CustomerAddresses> readCustomerAddresses(std::shared_ptr<KavroBridge> core, QString customerId);

}  // namespace kavro
