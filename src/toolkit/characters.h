#pragma once
// Characters of a text as people count them for initials: whole code points, so a letter outside the
// Basic Multilingual Plane (two UTF-16 units) is never split.

#include <QString>
#include <QStringView>

namespace kavro {

// The first `count` code points of `text` (fewer when it has fewer).
inline QString leadingCharacters(QStringView text, int count) {
  qsizetype end = 0;
  for (int taken = 0; taken < count && end < text.size(); ++taken) {
    const bool pair = end + 1 < text.size() && text[end].isHighSurrogate() && text[end + 1].isLowSurrogate();
    end += pair ? 2 : 1;
  }
  return text.left(end).toString();
}

}  // namespace kavro
