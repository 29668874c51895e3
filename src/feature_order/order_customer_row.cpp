/*
 * Looks a customer up in the core by id and turns the result into a bill row's text, or into a
 * list row with attach and remove controls. The row widget keeps the id as its input and fetches
 * the customer again on each rebuild, first when it is placed and then whenever a new id is set. A
 * pick or a removal is only reported through the callback; the row shows it once the caller hands
 * the new id back.
 */
#include "feature_order/order_customer_row.h"

#include <QPointer>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/chips.h"
#include "design_system/list_row.h"
#include "feature_checkout/customer_sheet.h"
#include "records/customer_rules.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/bidi_text.h"

namespace kavro {

std::optional<CustomerView> customerOf(KavroBridge& core, const std::optional<QString>& customerId) {
  if (!customerId) return std::nullopt;
  try {
    return core.customerById(*customerId);
  } catch (const KavroError&) {
    return std::nullopt;
  }
}

std::optional<QString> billCustomerLabel(KavroBridge& core, const TicketView& ticket, bool guestNameIsTitle) {
  std::optional<QString> guest;
  if (const QString trimmed = ticket.guestName().value_or(QString()).trimmed(); !trimmed.isEmpty()) guest = trimmed;
  const std::optional<CustomerView> customer = customerOf(core, ticket.customerId());
  if (!customer) return guestNameIsTitle ? std::nullopt : guest;
  const std::optional<QString> member =
      customer->member() ? std::optional<QString>(trKey(core, QStringLiteral("customers.member"))) : std::nullopt;
  // With a guest name of " Sara " and a customer named "Sara" both trim to the same text, so only
  // the member tag is left, or nothing for a customer who is not a member.
  if (guestNameIsTitle && guest && customer->name().trimmed() == *guest) return member;
  return customers::rowTitle([&core](const QString& key) { return trKey(core, key); }, *customer);
}

OrderCustomerRow::OrderCustomerRow(std::optional<QString> customerId, Changed onChanged, QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      customerId_(std::move(customerId)),
      onChanged_(std::move(onChanged)) {
  row_ = new KavroListRow({.variant = KavroListRowVariant::nav, .onTap = [this] { open(); }});
  row_->setObjectName(QStringLiteral("order.customer"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(row_);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void OrderCustomerRow::setCustomerId(std::optional<QString> customerId) {
  customerId_ = std::move(customerId);
  // Without a live ref the id is just stored; the rebuild at placement reads it.
  if (ref_.alive()) ref_.rebuildNow();
}

void OrderCustomerRow::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  customer_ = customerOf(*core, customerId_);
  const bool mayAttach = core->can(QStringLiteral("customers.attach"));
  const bool shown = customer_ || mayAttach;
  row_->setVisible(shown);
  // The widget hides along with its row, so the layout around it gives up the space too.
  setVisible(shown);
  if (!shown) return;
  const auto tr = [&core](const QString& key) { return trKey(*core, key); };
  std::optional<QString> subtitle;
  if (customer_) {
    if (const std::optional<QString> phone = customer_->phone() ? customer_->phone() : customer_->altContact()) {
      subtitle = bidi::ltr(*phone);
    }
  }
  // The tile is made once and reused by later rebuilds for as long as removal is offered.
  if (customer_ && mayAttach && !remove_) {
    remove_ = new KavroGlyphTile(KavroGlyph::close, [this] {
      if (onChanged_) onChanged_(std::nullopt);
    }, KavroButtonSize::compact);
    remove_->setObjectName(QStringLiteral("order.customer.remove"));
  }
  if (remove_) remove_->setTooltip(tr(QStringLiteral("customers.remove")));
  KavroListRowData data = row_->data();
  data.title = tr(QStringLiteral("customers.attach"));
  data.subtitle = subtitle;
  data.value = customer_ ? customers::rowTitle(tr, *customer_) : tr(QStringLiteral("customers.search_hint"));
  data.trailing = customer_ && mayAttach ? remove_.data() : nullptr;
  // Forgetting the tile here makes a later customer get a new one instead of the one the row has
  // given up.
  if (!data.trailing) remove_ = nullptr;
  row_->setData(std::move(data));
}

void OrderCustomerRow::open() {
  // The sheet can outlast this row, so its callback checks the pointer before it reports the pick.
  const QPointer<OrderCustomerRow> self = this;
  if (customer_) {
    launch(showCustomerCard(this, *customer_), "customer card");
    return;
  }
  const QString title = trKey(*bridge(ref_), QStringLiteral("customers.history_title"));
  launch(showCustomerSheet(this, title, {}, [self](const CustomerView& picked) {
           if (self && self->onChanged_) self->onChanged_(picked);
         }),
         "customer sheet");
}

}  // namespace kavro
