/*
 * Checks which font face really draws each part of a mixed Latin, Arabic and digit text, and that
 * the text leaves visible pixels. Qt silently falls back to another family when a glyph is
 * lacking, so the tests lay the text out and ask the resulting glyph runs for their family instead
 * of trusting the QFont.
 */
#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>

#include "design_system/kavro_fonts.h"
#include "harness/screens.h"

namespace kavro {
namespace {

// The ranges below index into this text, so they must change along with it.
const QString kSample = QStringLiteral("Kavro كافرو 1,234.50");

// The families of the faces that the glyphs of text[from, from + length) came from.
QSet<QString> familiesOf(const QString& text, const QFont& font, int from, int length) {
  // Glyph runs exist only once the layout has at least one line.
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  QSet<QString> families;
  for (const QGlyphRun& run : layout.glyphRuns(from, length)) families.insert(run.rawFont().familyName());
  return families;
}

// A slice of kSample, counted in UTF-16 code units.
struct Range {
  const char* what;
  int from;
  int length;
};
// "Kavro", the Arabic word, the amount.
constexpr Range kLatin{"latin", 0, 5};
// Index 5 is a space, so the word covers 6 to 10.
constexpr Range kArabic{"arabic", 6, 5};
constexpr Range kDigits{"digits", 12, 8};

TEST(KavroFonts, SansRendersLatinArabicAndDigitsFromTheBundledFace) {
  ASSERT_TRUE(KavroFonts::load());
  for (const Range& r : {kLatin, kArabic, kDigits}) {
    EXPECT_EQ(familiesOf(kSample, KavroFonts::sansFont(20), r.from, r.length),
              QSet<QString>{KavroFonts::sans})
        << r.what;
  }
}

// The set must hold exactly one family, so a single glyph from another face fails the check.
TEST(KavroFonts, MonoRendersLatinAndDigitsItselfAndArabicFromTheSansFace) {
  ASSERT_TRUE(KavroFonts::load());
  const QFont mono = KavroFonts::monoFont(20);
  EXPECT_EQ(familiesOf(kSample, mono, kLatin.from, kLatin.length), QSet<QString>{KavroFonts::mono});
  EXPECT_EQ(familiesOf(kSample, mono, kDigits.from, kDigits.length), QSet<QString>{KavroFonts::mono});
  EXPECT_EQ(familiesOf(kSample, mono, kArabic.from, kArabic.length), QSet<QString>{KavroFonts::sans});
}

TEST(KavroFonts, SampleRendersVisibly) {
  QLabel label;
  label.setText(kSample);
  label.setFont(KavroFonts::sansFont(28, QFont::Bold));
  // The margin keeps pixel (1, 1), read below as the background, free of text.
  label.setContentsMargins(16, 16, 16, 16);
  label.adjustSize();
  label.show();
  const QImage image(test::renderScreen(&label, QStringLiteral("fonts_sample")));
  ASSERT_FALSE(image.isNull());
  // Some pixels must differ from the background: text was drawn.
  const QColor background = image.pixelColor(1, 1);
  int inked = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) inked += image.pixelColor(x, y) != background;
  EXPECT_GT(inked, 100);
}

}  // namespace
}  // namespace kavro
