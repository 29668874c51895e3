/*
 * Opens a large sheet holding a pending page and, once it closes, answers no outcome whatever
 * target or actions were passed.
 */
#include "feature_checkout/charge_standin.h"

#include "design_system/sheet.h"
#include "feature_checkout/pending_page.h"

namespace kavro {

QCoro::Task<std::optional<ChargeOutcome>> showCharge(QWidget* context, ChargeTarget, ShowChargeActions) {
  const SheetBuilder builder = [] {
    return new PendingPage(QStringLiteral("queue.charge"), QStringLiteral("creditcard"), QStringLiteral("charge-pending"));
  };
  co_await showKavroSheet<bool>(context, builder, {.size = SheetSize::large});
  co_return std::nullopt;
}

}  // namespace kavro
