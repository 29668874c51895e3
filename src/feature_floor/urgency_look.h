#pragma once
// How a table's urgency shows on the floor, written once: its word, the name its chip is found by, its
// glyph, its tone (the status chips, the list's headers and rows, the inspector's and the worklist's
// pills) and the colour the floor paints a table in (the plan's glyph, a list row's stripe). The paint is
// the tone's colour, except that a seated table is painted in info while its tone stays the accent.

#include <QColor>
#include <QString>

#include <optional>

#include "design_system/glyphs.h"
#include "design_system/tokens/kavro_colors.h"
#include "records/floor_rules.h"

namespace kavro::floor {

struct UrgencyLook {
  const char* wordKey;  // "tables.seated"
  const char* name;     // the chip is "floor.status." + name
  KavroGlyph glyph;
  KavroTone tone;
  // The colour role the floor paints the table in when it is not the tone's colour.
  QColor KavroColors::* paint = nullptr;
};

const UrgencyLook& urgencyLook(FloorUrgency urgency);
inline KavroTone urgencyTone(FloorUrgency urgency) {
  return urgencyLook(urgency).tone;
}
inline KavroGlyph urgencyGlyph(FloorUrgency urgency) {
  return urgencyLook(urgency).glyph;
}
// The colour a table of this urgency is painted in.
QColor urgencyPaint(FloorUrgency urgency, const KavroColors& colors);
// A list row's stripe where it is not the row tone's colour (a row without one is striped by its tone).
std::optional<QColor> urgencyStripe(FloorUrgency urgency, const KavroColors& colors);

}  // namespace kavro::floor
