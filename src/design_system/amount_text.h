#pragma once
// Typed amount text and minor units (hundredths of the currency unit), both ways. The editing text uses
// the ASCII "-" and no grouping; shown money goes through KavroFormat instead.

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace kavro {

// The most integer digits (leading zeros aside) an amount text may have. Beyond it the text is not an
// amount: hundredths of it would no longer be exact in a double, and further on overflow qint64.
inline constexpr int kAmountMaxIntegerDigits = 12;

// Whether the amount in `text` (after the same filtering as textToMinor) stays within the integer cap.
bool amountTextFits(QStringView text);

// The amount of a text in hundredths: only the digits and "." count; a text that is no decimal number
// (two points, nothing left) or that exceeds the integer cap gives 0. Rounds halves away from zero,
// on the double product, so 0.29 gives 29 and 1.005 gives 100.
qint64 textToMinor(QStringView text);

// None when the text holds no digit at all, else textToMinor.
std::optional<qint64> amountTextToMinor(QStringView text);

// The editing text of an amount: whole units without decimals (1200 → "12", -200 → "-2"), else two
// decimals (1250 → "12.50", 5 → "0.05").
QString minorToText(qint64 minor);

}  // namespace kavro
