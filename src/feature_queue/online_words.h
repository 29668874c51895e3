#pragma once
// The small rules the queue's online orders are shown by: the next step and whether a charge comes
// next, the primary action's label, the two status tones, times as the core formats them, the details
// pane's width and the ready line. The order rules themselves are `records/incoming_rules.h`.

#include <QString>

#include <optional>

#include "core_bridge/generated/api/delivery.h"
#include "design_system/tokens/kavro_colors.h"

namespace kavro {

class KavroBridge;

// The status the order's step sends; none for a pickup after acceptance, or at the end.
std::optional<QString> onlineStepTarget(const DeliveryOrderView& order);
bool onlineChargesNext(const DeliveryOrderView& order);
QString onlinePrimaryLabel(KavroBridge& core, const DeliveryOrderView& order);
// The list's tone (neutral for a status without its own) and the details sheet's (accent then).
KavroTone deliveryTone(const QString& status);
ChipTone deliveryStatusTone(const QString& status);
// The core's time of a stamp; empty when it cannot format it.
QString clockLabel(KavroBridge& core, const QString& stamp);
// 40 % of the width, from 360 to 440.
qreal queuePaneWidth(qreal width);
// "Ready at" the time the kitchen gave, else "ready by" the promised one; none without either.
std::optional<QString> onlineReadyLabel(KavroBridge& core, const DeliveryOrderView& order);
// One trailing colon removed.
QString stripColon(const QString& text);
// The list's first cell: the order's reference, which tells two orders of one customer apart at any
// width, then the customer's name.
QString onlineRowName(const DeliveryOrderView& order);

}  // namespace kavro
