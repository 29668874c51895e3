#pragma once
// Text as a thermal printer takes it. Printers neither shape Arabic nor order mixed text: they print
// one glyph per byte, left to right. So an Arabic line goes out in its visual order, each letter in
// the contextual form it takes in its word, encoded in IBM code page 864 (which holds those forms).

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace simcore::printer_text {

// Text as it may go onto a slip: line breaks and tabs become spaces; control characters (C0, DEL,
// C1) and direction marks are dropped, so nothing typed reaches the printer as a command.
QString clean(const QString& text);

// The line in print order: every character the code page lacks spelt as what reads the same ("إ" as
// "ا", "…" as "...", "﷼" as "ريال", "→" as "->"), letters shaped, then reordered by the Unicode
// bidirectional algorithm for a paragraph of the given direction, mirrored brackets in right-to-left
// runs. A reference, code or phone ("#W-1001", "TILL-2", "+966 55 123 4567") stays one left-to-right
// unit in any line. Vowel marks are dropped: code page 864 cannot place them. In a line with Arabic, "%" becomes
// the Arabic percent sign.
QString visual(const QString& logical, bool rtl);

// Columns the text takes on paper (a lam-alef pair prints as one glyph, "…" as three).
int columns(QStringView logical);

// Where the longest piece of `text` from `from` that takes at most `columns` ends (at least one
// character further): one pass, however long the text.
qsizetype fit(QStringView text, qsizetype from, int columns);

// The printed bytes of a visual line, each letter in the nearest form the code page has; a character
// nothing on the page reads as (an emoji) prints as "?". A Latin "%" prints as `latinPercent` (code
// page 864 has only the Arabic one).
QByteArray encode(const QString& visualText, const QByteArray& latinPercent);

// Whether the text holds Arabic letters.
bool hasArabic(const QString& text);

}  // namespace simcore::printer_text
