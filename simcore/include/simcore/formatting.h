#pragma once
// How simcore writes money, stamps, times and durations, in English or Arabic. Digits are Latin in
// both languages; Arabic uses its own month names and unit letters.

#include <QDateTime>
#include <QString>

#include <optional>

#include "simcore/export.h"

namespace simcore::format {

// Minor units (hundredths), as the front-end's own formatter writes them: comma thousands, two decimals,
// U+2212 before a negative amount, "+" before a positive one with `showSign`; the upper-case code before
// the figures, or in Arabic the figures in a left-to-right isolate followed by the label (Arabic for the
// currencies of eight Arab countries).
SIMCORE_EXPORT QString money(qint64 amountMinor, const QString& currency, bool showSign,
                             const QString& locale);

// An ISO 8601 stamp (any number of fraction digits; no zone means UTC), or nothing when it does not parse.
SIMCORE_EXPORT std::optional<QDateTime> parseStamp(const QString& stamp);

// Stamps as shown, in the branch's local time (`utcOffsetMinutes`). A stamp that does not parse is
// shown as it came.
SIMCORE_EXPORT QString stamp(const QString& stamp, int utcOffsetMinutes, const QString& locale);
enum class TimeStyle { Time = 0, Reserved = 1, DateTime = 2, Receipt = 3 };
SIMCORE_EXPORT QString time(const QString& stamp, TimeStyle style, int utcOffsetMinutes,
                            const QString& locale);

// A duration in whole seconds ("0m", "12m", "1h 05m", "2d 03h"; Arabic "1 س 05 د"); negative counts as 0.
SIMCORE_EXPORT QString elapsed(qint64 seconds, const QString& locale);
// From `stamp` to `now`; the empty text when the stamp does not parse.
SIMCORE_EXPORT QString elapsedSince(const QString& stamp, const QDateTime& now, const QString& locale);

}  // namespace simcore::format
