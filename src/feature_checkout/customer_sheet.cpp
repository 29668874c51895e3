#include "feature_checkout/customer_sheet.h"

#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/sheet.h"
#include "design_system/states.h"
#include "feature_checkout/pending_page.h"
#include "state/wiring.h"

namespace kavro {

CustomerSheet::CustomerSheet(CustomerSheetFields fields, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), fields_(std::move(fields)) {
  setObjectName(QStringLiteral("customer-sheet"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void CustomerSheet::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  delete shown_;
  shown_ = new EmptyState({.icon = QStringLiteral("user"),
                           .title = fields_.title.value_or(trKey(*core, QStringLiteral("customers.attach"))),
                           .message = trKey(*core, QStringLiteral("shell.screen_pending"))});
  layout()->addWidget(shown_);
}

QCoro::Task<> showCustomerCard(QWidget* context, CustomerView customer) {
  QCoro::Task<std::optional<bool>> shown = showKavroSheet<bool>(
      context,
      [customer] {
        auto* page = new PendingPage(QStringLiteral("customers.card"), QStringLiteral("user"),
                                     QStringLiteral("customer-card"));
        page->setAccessibleName(customer.name());
        return page;
      },
      SheetOptions{.size = SheetSize::hug, .maxWidth = 540});
  co_await std::move(shown);
}

}  // namespace kavro
