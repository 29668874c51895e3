#pragma once
// The bounds of what the core takes, known to both sides: an entry field holds no more than the core
// would take, and the core refuses (or, where it cannot refuse, clamps) anything beyond.

#include <QtGlobal>

namespace kavro {

// The core's message for a text argument that no stored text can be (a NUL, bad UTF-8, an unpaired
// surrogate), as KavroError.validation on the field "text": the front-end has a sentence for it.
inline constexpr char kTextRefused[] = "text has a character that cannot be used";

// The largest amount, in minor units, that any operation takes either way: a thousand million in
// major units.
inline constexpr qint64 kMaxAmountMinor = 100'000'000'000;

}  // namespace kavro
