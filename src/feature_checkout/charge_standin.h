#pragma once
// Where a charge starts: the charge sheet for a target, answering the outcome as soon as it is known
// (none when closed without a charge). The sheet itself is not built yet: until it is, this opens a
// page that says so and answers none. The sheet's issue replaces it here, keeping the call.

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "feature_checkout/checkout_state.h"

class QWidget;

namespace kavro {

struct ShowChargeActions {
  // After the done card or page has closed, with the outcome.
  std::function<void(const ChargeOutcome&)> onDone = nullptr;
  // Offered from the done card.
  std::function<void()> onPrinterSettings = nullptr;
};

QCoro::Task<std::optional<ChargeOutcome>> showCharge(QWidget* context, ChargeTarget target,
                                                     ShowChargeActions actions = {});

}  // namespace kavro
