/*
 * Turns the customer sheet's acts into core calls and keeps the results, the creating flag and the
 * error text for the sheet to draw. A saved customer goes on into pick, so it takes the same way
 * as a tapped result: to the caller's function or the checkout, then the sheet closes.
 */
#include "feature_checkout/customer_controller.h"

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/kavro_error_message.h"
#include "core_bridge/uitext.h"
#include "feature_checkout/checkout_provider.h"
#include "state/widget_ref.h"
#include "toolkit/failure.h"

namespace kavro {

namespace {

QString human(KavroBridge& core, const KavroError& error) { return KavroErrorMessage::humanMessage(core, error); }

}  // namespace

CustomerController::CustomerController(WidgetRef& ref, CustomerPick onPick, std::function<void()> close,
                                       std::function<void()> changed)
    : ref_(ref), onPick_(std::move(onPick)), close_(std::move(close)), changed_(std::move(changed)) {}

void CustomerController::search(const QString& text) {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  try {
    results_ = core->searchCustomers(text);
  } catch (const KavroError& e) {
    error_ = human(*core, e);  // the results stay as they were
  }
  if (changed_) changed_();
}

bool CustomerController::startCreating() {
  if (creating_) return false;
  // Nothing in this class sets the flag back, so the form stays open until the sheet closes.
  creating_ = true;
  error_.reset();
  return true;
}

void CustomerController::save(const QString& name, const QString& phone) {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const QString trimmedPhone = phone.trimmed();
  std::optional<CustomerView> created;
  try {
    // The phone is trimmed first: " 555 " is sent as "555", and blanks alone are sent as no phone.
    created = core->createCustomer(name, trimmedPhone.isEmpty() ? std::nullopt : std::optional(trimmedPhone));
  } catch (const KavroError& e) {
    error_ = human(*core, e);
    if (changed_) changed_();
    return;
  }
  pick(*created);
}

void CustomerController::pick(const CustomerView& customer) {
  if (onPick_)
    onPick_(customer);
  else
    ref_.notifier(checkoutProvider).attachCustomer(customer);
  // Closing comes last, since the sheet owns this controller and no member may be used once it is
  // gone.
  if (close_) close_();
}

QCoro::Task<CustomerAddresses> readCustomerAddresses(std::shared_ptr<KavroBridge> core, QString customerId) {
  CustomerAddresses read;
  try {
    read.addresses = co_await core->customerAddresses(customerId);
  } catch (const KavroError& e) {
    // Both tags mean the core could not be reached for now and share one text; other refusals keep
    // the core's own message.
    const bool unreachable = e.tag() == KavroError::Tag::offline || e.tag() == KavroError::Tag::transient;
    read.error = unreachable ? trKey(*core, QStringLiteral("customers.addresses_offline")) : human(*core, e);
  } catch (...) {
    reportUnhandled(std::current_exception(), "customer addresses");
    read.error = trKey(*core, QStringLiteral("customers.addresses_failed"));
  }
  co_return read;
}

}  // namespace kavro
