/*
 * Registers the bundled font faces with Qt's font database once per process and builds fonts by
 * family name, so load() has to run before text is drawn in the bundled faces.
 */
#include "design_system/kavro_fonts.h"

#include <QFontDatabase>
#include <QLoggingCategory>

#include "design_system/shipped_bytes.h"

namespace kavro {

namespace {
Q_LOGGING_CATEGORY(lcFonts, "kavro.fonts")

constexpr const char* kFaces[] = {
    ":/fonts/IBMPlexSansArabic_400Regular.ttf",  ":/fonts/IBMPlexSansArabic_500Medium.ttf",
    ":/fonts/IBMPlexSansArabic_600SemiBold.ttf", ":/fonts/IBMPlexSansArabic_700Bold.ttf",
    ":/fonts/IBMPlexMono_600SemiBold.ttf",       ":/fonts/IBMPlexMono_700Bold.ttf",
};
}  // namespace

bool KavroFonts::load() {
  // The static runs the loop on the first call only; later calls return that result, so a failure
  // is not retried.
  static const bool loaded = [] {
    bool ok = true;
    for (const char* face : kFaces) {
      // Read where they lie in the application rather than copied: the font database keeps them.
      if (QFontDatabase::addApplicationFontFromData(shippedBytes(QString::fromLatin1(face))) < 0) {
        qCWarning(lcFonts) << "could not load font" << face;
        // The loop goes on, so the other faces still register.
        ok = false;
      }
    }
    return ok;
  }();
  return loaded;
}

QFont KavroFonts::sansFont(qreal pixelSize, QFont::Weight weight) {
  QFont font(sans);
  // QFont takes whole pixels: 14.5 becomes 15.
  font.setPixelSize(qRound(pixelSize));
  font.setWeight(weight);
  return font;
}

QFont KavroFonts::monoFont(qreal pixelSize, QFont::Weight weight) {
  QFont font;
  font.setFamilies({mono, sans});
  font.setPixelSize(qRound(pixelSize));
  font.setWeight(weight);
  return font;
}

}  // namespace kavro
