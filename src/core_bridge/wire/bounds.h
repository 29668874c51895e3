#pragma once
// The bounds of what the core takes, known to both sides: an entry field holds no more than the core
// would take, and the core refuses (or, where it cannot refuse, clamps) anything beyond.

#include <QString>
#include <QtGlobal>

namespace kavro {

// The core's message for a text argument that no stored text can be (a NUL, bad UTF-8, an unpaired
// surrogate), as KavroError.validation on the argument's field (refusedField): the front-end has a
// sentence for it.
inline constexpr char kTextRefused[] = "text has a character that cannot be used";

// The field a refused argument is named by, as the core names fields: "lineKey" is "line_key"; "text"
// when the argument is not known.
inline QString refusedField(const char* argument) {
  if (argument == nullptr || *argument == '\0') return QStringLiteral("text");
  QString field;
  for (const char* c = argument; *c != '\0'; ++c) {
    if (*c >= 'A' && *c <= 'Z') {
      field += QLatin1Char('_');
      field += QLatin1Char(char(*c - 'A' + 'a'));
    } else {
      field += QLatin1Char(*c);
    }
  }
  return field;
}

// The largest amount, in minor units, that any operation takes either way: a thousand million in
// major units.
inline constexpr qint64 kMaxAmountMinor = 100'000'000'000;

}  // namespace kavro
