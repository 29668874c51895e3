#pragma once
// The branch's kitchen routing mode, which decides whether the till shows the kitchen.

#include <QString>

#include <QCoro/QCoroTask>
#include <optional>

#include "state/provider.h"

namespace kavro {

// Read again on every connectivity pulse.
class KitchenRoutingModeNotifier : public Notifier<std::optional<QString>> {
 public:
  std::optional<QString> build(Ref& ref) override;
  // Answers that arrive out of order overwrite each other; the last one to arrive wins.
  QCoro::Task<> refresh();
};
extern NotifierProvider<KitchenRoutingModeNotifier> kitchenRoutingModeProvider;

bool tillShowsKitchen(const std::optional<QString>& mode);

}  // namespace kavro
