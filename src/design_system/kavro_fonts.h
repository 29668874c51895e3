#pragma once

#include <QFont>
#include <QString>

namespace kavro {

// The two type families this product ships (under assets/fonts, SIL OFL).
struct KavroFonts {
  static inline const QString sans = QStringLiteral("IBM Plex Sans Arabic");
  static inline const QString mono = QStringLiteral("IBM Plex Mono");

  // Registers the bundled faces with Qt's font database. Safe to call more than once; returns false
  // when any face failed to load (a broken build, not a runtime condition).
  static bool load();

  // A font in the sans family.
  static QFont sansFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);
  // A font in the mono family; the mono face has no Arabic, so Arabic falls back to the sans family
  // instead of whatever the system has.
  static QFont monoFont(qreal pixelSize, QFont::Weight weight = QFont::DemiBold);
};

}  // namespace kavro
