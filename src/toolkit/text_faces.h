#pragma once

#include <QString>

#include "toolkit/text_style.h"

namespace kavro {

// The height the faces of `text` take on one line in `style`: the ascent and descent of every face
// its glyphs use, fallbacks included (Arabic letters in a Latin face). A line height below it (a
// heading's 1.0) lets the tops and tails of letters and Arabic marks reach past the line, so a widget
// showing the text keeps this much room.
qreal faceHeight(const QString& text, const KavroTextStyle& style);

}  // namespace kavro
