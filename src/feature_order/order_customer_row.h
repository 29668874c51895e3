#pragma once
// The customer linked to an order or a bill: the row that shows it and lets the user attach, change or
// remove it (the caller stores the choice), and the customer text of a bill row.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/customers.h"
#include "core_bridge/generated/api/tickets.h"
#include "design_system/chips.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroBridge;
class KavroListRow;

// None for no id; else the core's customer, none when the core no longer finds it or cannot say
// (a KavroError); other failures go on.
std::optional<CustomerView> customerOf(KavroBridge& core, const std::optional<QString>& customerId);

// A bill row's customer text. `guestNameIsTitle`: the bill has no table label, so its title is the
// guest name; then a customer of the same name is not named again (only the member tag stays).
std::optional<QString> billCustomerLabel(KavroBridge& core, const TicketView& ticket, bool guestNameIsTitle);

// Nothing without a customer and without the right to attach one; otherwise a row keyed
// "order.customer" that opens the customer sheet (no customer) or the customer's card, with a remove
// tile when there is a customer and the right.
class OrderCustomerRow : public QWidget {
 public:
  using Changed = std::function<void(const std::optional<CustomerView>&)>;
  OrderCustomerRow(std::optional<QString> customerId, Changed onChanged, QWidget* parent = nullptr);
  void setCustomerId(std::optional<QString> customerId);

  KavroListRow* row() const { return row_; }
  KavroGlyphTile* removeTile() const { return remove_; }
  const std::optional<CustomerView>& customer() const { return customer_; }

 private:
  void rebuild();
  void open();

  WidgetRef ref_;
  std::optional<QString> customerId_;
  Changed onChanged_;
  std::optional<CustomerView> customer_;
  KavroListRow* row_;
  QPointer<KavroGlyphTile> remove_;  // made while the row offers removal
};

}  // namespace kavro
