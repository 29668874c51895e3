#pragma once
// Texts that must keep their own direction inside a line of the other one: figures, references and
// codes stay left to right in Arabic; a text of unknown direction (a formatted date, a name) is isolated
// so it cannot reorder its neighbours.

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace kavro::bidi {

inline constexpr QChar kLeftToRightIsolate{0x2066};
inline constexpr QChar kFirstStrongIsolate{0x2068};
inline constexpr QChar kPopIsolate{0x2069};

inline QString ltr(QStringView text) {
  return kLeftToRightIsolate + text.toString() + kPopIsolate;
}

inline QString isolate(QStringView text) {
  return kFirstStrongIsolate + text.toString() + kPopIsolate;
}

// The parts of one line, each in its own isolate: a Latin name, a figure and an Arabic word side by
// side keep the order they were joined in ("B2 · 2 guests · Sara · 12 min" in either direction).
inline QString joinIsolated(const QStringList& parts, QStringView separator) {
  QString out;
  for (const QString& part : parts) {
    if (!out.isEmpty()) out += separator;
    out += isolate(part);
  }
  return out;
}

}  // namespace kavro::bidi
