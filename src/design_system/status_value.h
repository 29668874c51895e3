#pragma once
// A status as a value (a label, a tone and optionally its own glyph), apart from the widgets that
// paint it, so headers that only pass statuses around stay light.

#include <QString>

#include <optional>

#include "design_system/glyphs.h"
#include "design_system/tokens/kavro_colors.h"

namespace kavro {

struct KavroStatus {
  QString label;
  KavroTone tone = KavroTone::neutral;
  std::optional<KavroGlyph> glyph;

  bool operator==(const KavroStatus&) const = default;
  // The status's glyph, else the tone's: hollow, half, check circle, alert triangle, x circle.
  KavroGlyph resolvedGlyph() const;
};

}  // namespace kavro
