/*
 * Defines both seam providers with bodies that throw, so a read that comes before the binding
 * fails at once and names the provider.
 */
#include "feature_order/order_seams.h"

#include "core_bridge/wire/failure.h"

namespace kavro {

Provider<TablePicker> tablePickerProvider([](Ref&) -> TablePicker {
  throw StateFailure(QStringLiteral("tablePickerProvider read before the ready scope bound it"));
});

Provider<TableOrderScreenBuilder> tableOrderScreenProvider([](Ref&) -> TableOrderScreenBuilder {
  throw StateFailure(QStringLiteral("tableOrderScreenProvider read before the ready scope bound it"));
});

}  // namespace kavro
