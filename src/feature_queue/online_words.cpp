/*
 * Turns an online order into the words, tones and measures the queue shows it with. What comes
 * next for an order is asked of the delivery rules and only reworded here, so the button's label
 * and the step it sends rest on the same answer. Texts and times come from the core through the
 * bridge passed in. Nothing is kept between calls.
 */
#include "feature_queue/online_words.h"

#include <algorithm>

#include "core_bridge/fallback.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "records/incoming_rules.h"
#include "toolkit/bidi_text.h"

namespace kavro {

std::optional<QString> onlineStepTarget(const DeliveryOrderView& order) { return delivery::nextStatus(order); }

bool onlineChargesNext(const DeliveryOrderView& order) { return delivery::chargesNext(order); }

// The received check comes first, so a new order reads as accept whatever its next status would
// be. After that an order with no status left to send offers the charge instead, and the others
// take the step's own words: the target is appended to "delivery.action.", so a new target word
// needs a text under that key.
QString onlinePrimaryLabel(KavroBridge& core, const DeliveryOrderView& order) {
  if (order.status() == DeliveryStatus::received) return trKey(core, QStringLiteral("queue.accept"));
  const std::optional<QString> target = onlineStepTarget(order);
  if (!target) return trKey(core, QStringLiteral("queue.charge"));
  return trKey(core, QStringLiteral("delivery.action.") + *target);
}

namespace {

// There is no default case, which lets a compiler warn when a tone is added; a value outside the
// set falls through to neutral.
KavroTone kavroToneOf(delivery::StatusTone tone) {
  switch (tone) {
    case delivery::StatusTone::neutral:
      return KavroTone::neutral;
    case delivery::StatusTone::accent:
      return KavroTone::accent;
    case delivery::StatusTone::success:
      return KavroTone::success;
    case delivery::StatusTone::warning:
      return KavroTone::warning;
    case delivery::StatusTone::danger:
      return KavroTone::danger;
  }
  return KavroTone::neutral;
}

}  // namespace

KavroTone deliveryTone(const QString& status) { return kavroToneOf(delivery::statusTone(status, false)); }

// Accent leaves the switch by break and shares the last return with values outside the set, so the
// fallback here is accent where kavroToneOf gives neutral.
ChipTone deliveryStatusTone(const QString& status) {
  switch (delivery::statusTone(status, true)) {
    case delivery::StatusTone::success:
      return ChipTone::success;
    case delivery::StatusTone::warning:
      return ChipTone::warning;
    case delivery::StatusTone::danger:
      return ChipTone::danger;
    case delivery::StatusTone::neutral:
      return ChipTone::neutral;
    case delivery::StatusTone::accent:
      break;
  }
  return ChipTone::accent;
}

QString clockLabel(KavroBridge& core, const QString& stamp) {
  // A stamp the core cannot format shows as no time.
  return readOr(QString(), [&] { return core.formatTime(stamp, TimeStyle::time); }, "online order time");
}

// The share only shows between widths of 900 and 1100: 1000 gives 400, while 800 would give 320
// and is raised to 360, and 1200 would give 480 and is held at 440.
qreal queuePaneWidth(qreal width) { return std::clamp(width * 0.4, 360.0, 440.0); }

std::optional<QString> onlineReadyLabel(KavroBridge& core, const DeliveryOrderView& order) {
  // Wire position 19 (the kitchen's "ready at") first, then 21 (the promised "ready by").
  if (order.readyBy())
    return trKey(core, QStringLiteral("queue.ready_at")) + QLatin1Char(' ') + clockLabel(core, *order.readyBy());
  if (order.readyAt())
    return trKey(core, QStringLiteral("queue.ready_by")) + QLatin1Char(' ') + clockLabel(core, *order.readyAt());
  return std::nullopt;
}

// "Total:" becomes "Total" and "Total::" becomes "Total:"; text without a colon at its end comes
// back unchanged.
QString stripColon(const QString& text) {
  return text.endsWith(QLatin1Char(':')) ? text.chopped(1) : text;
}

// A reference that is absent or only spaces leaves the name alone, with no separator before it.
// The two parts are wrapped separately so that a right-to-left name does not reorder the reference
// beside it.
QString onlineRowName(const DeliveryOrderView& order) {
  if (!order.ref() || order.ref()->trimmed().isEmpty()) return order.customerName();
  return bidi::ltr(order.ref()->trimmed()) + QStringLiteral(" \u00b7 ") + bidi::isolate(order.customerName());
}

}  // namespace kavro
