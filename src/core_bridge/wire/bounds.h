#pragma once
// The bounds of what the core takes, known to both sides: an entry field holds no more than the core
// would take, and the core refuses (or, where it cannot refuse, clamps) anything beyond.

#include <QString>
#include <QtGlobal>

namespace kavro {

// The core's message for a text argument that no stored text can be (a NUL, bad UTF-8, an unpaired
// surrogate), as KavroError.validation naming the argument (refusedField): the front-end has a
// sentence for it.
inline constexpr char kTextRefused[] = "text has a character that cannot be used";

// The field a refused argument is named by: the argument's own name in the operation, as the core's
// checks of its arguments name it; "text" when the argument is not known.
inline QString refusedField(const char* argument) {
  if (argument == nullptr || *argument == '\0') return QStringLiteral("text");
  return QString::fromLatin1(argument);
}

// The largest amount, in minor units, that any operation takes either way: a thousand million in
// major units.
inline constexpr qint64 kMaxAmountMinor = 100'000'000'000;

}  // namespace kavro
