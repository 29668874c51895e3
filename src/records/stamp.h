#pragma once
// The core's time stamps (ISO 8601 texts) read leniently: a date, optionally a time with an optional
// fraction, optionally "Z" or a numeric offset; a stamp without a zone is local time. An empty or
// unreadable text is no time at all.

#include <QString>

#include <optional>

#include "toolkit/clock.h"

namespace kavro {

// The instant the stamp names, to the microsecond (longer fractions are cut).
std::optional<WallTime> parseStamp(const QString& text);

// The instant in UTC as ISO 8601: "2026-03-01T09:05:07.250Z", with three more digits of microseconds
// only when they are not zero ("…07.250125Z").
QString utcStamp(WallTime at);

}  // namespace kavro
