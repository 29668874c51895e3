#pragma once
// Text as a thermal printer takes it. Printers neither shape Arabic nor order mixed text: they print
// one glyph per byte, left to right. So an Arabic line goes out in its visual order, each letter in
// the contextual form it takes in its word, encoded in IBM code page 864 (which holds those forms).

#include <QByteArray>
#include <QString>

namespace simcore::printer_text {

// The line in print order: letters shaped, runs reordered for a paragraph of the given direction
// (digits and Latin words keep their own order inside it), mirrored brackets in right-to-left runs.
// Vowel marks are dropped: code page 864 cannot place them.
QString visual(const QString& logical, bool rtl);

// Columns the text takes once shaped (a lam-alef pair prints as one glyph).
int columns(const QString& logical);

// The printed bytes of a visual line; a character the code page lacks prints as "?".
QByteArray encode(const QString& visualText);

// Whether the text holds Arabic letters.
bool hasArabic(const QString& text);

}  // namespace simcore::printer_text
