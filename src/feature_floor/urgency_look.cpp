/*
 * Maps each urgency to one fixed row of word, name, glyph and tone, and works out the floor's
 * colours from that row and the current palette.
 */
#include "feature_floor/urgency_look.h"

#include <iterator>

namespace kavro::floor {

namespace {

// In the order of FloorUrgency.
constexpr UrgencyLook kLooks[] = {
    {"tables.needs_clearing", "needsClearing", KavroGlyph::sparkle, KavroTone::danger},
    {"bill.ready", "foodReady", KavroGlyph::checkCircle, KavroTone::success},
    {"tables.seated", "seated", KavroGlyph::users, KavroTone::accent, &KavroColors::info},
    {"tables.reserved", "reserved", KavroGlyph::calendar, KavroTone::warning},
    {"tables.free", "free", KavroGlyph::hollow, KavroTone::neutral},
};
// Stops the build when a status is added after `free` without a row; the order of the rows is not
// checked.
static_assert(std::size(kLooks) == std::size_t(FloorUrgency::free) + 1);

}  // namespace

const UrgencyLook& urgencyLook(FloorUrgency urgency) {
  return kLooks[std::size_t(urgency)];
}

QColor urgencyPaint(FloorUrgency urgency, const KavroColors& colors) {
  const UrgencyLook& look = urgencyLook(urgency);
  return look.paint ? colors.*look.paint : toneColors(look.tone, colors).foreground;
}

// With the rows above only a seated table gets a stripe colour here, and the others give none.
std::optional<QColor> urgencyStripe(FloorUrgency urgency, const KavroColors& colors) {
  const UrgencyLook& look = urgencyLook(urgency);
  if (!look.paint) return std::nullopt;
  return colors.*look.paint;
}

}  // namespace kavro::floor
