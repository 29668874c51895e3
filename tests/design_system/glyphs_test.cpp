/*
 * Checks the glyph set from its path text up to the finished widget. The first tests parse the
 * shapes and pin their exact text, bounds and dashes. The GlyphPaint fixture then paints shapes
 * straight onto transparent images, and the last tests go through KavroGlyphIcon, which adds
 * layout direction and palette colour. Transparent backgrounds matter throughout the painting
 * tests: alpha then measures the glyph's own coverage, which is what the image comparisons rely
 * on.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include "design_system/glyphs.h"
#include "design_system/svg_path.h"
#include "design_system/theme.h"

namespace kavro {
namespace {

TEST(KavroGlyph, EveryGlyphHasShapesThatParse) {
  QSet<QString> distinct;
  for (int i = 0; i < kGlyphCount; ++i) {
    const auto glyph = KavroGlyph(i);
    SCOPED_TRACE(glyphName(glyph).toStdString());
    const QList<GlyphShape>& shapes = glyphShapes(glyph);
    // Stops here on an empty list, since the loop below would otherwise pass without checking
    // anything.
    ASSERT_FALSE(shapes.isEmpty());
    for (const GlyphShape& shape : shapes) {
      EXPECT_NO_THROW(EXPECT_FALSE(parseSvgPath(shape.path).isEmpty()));
      // A path used by several glyphs counts once, so the total at the end changes only when a new
      // path text appears or the last use of one goes.
      distinct.insert(shape.path);
      // Bounds of the bare path on the 24-unit grid. The stroke's width is not included, so a
      // stroked line may still reach past them.
      const QRectF bounds = parseSvgPath(shape.path).boundingRect();
      EXPECT_TRUE(bounds.left() >= 0 && bounds.top() >= 0 && bounds.right() <= 24 && bounds.bottom() <= 24)
          << shape.path.toStdString();
    }
  }
  // What the path cache holds once every glyph has been drawn.
  EXPECT_EQ(distinct.size(), 121);
}

// Mirroring goes with the position in the enumeration: values 0 to 6 flip. Inserting or moving a
// glyph among the first seven breaks this.
TEST(KavroGlyph, OnlyTheFirstSevenMirror) {
  for (int i = 0; i < kGlyphCount; ++i) EXPECT_EQ(isMirrored(KavroGlyph(i)), i <= 6) << i;
  EXPECT_EQ(glyphName(KavroGlyph::chevronBack), QStringLiteral("chevronBack"));
  EXPECT_EQ(glyphName(KavroGlyph::mark), QStringLiteral("mark"));
}

// The texts are compared exactly, so 12 in place of 12.0 fails although it draws the same. A
// circle starts at its leftmost point and is two half arcs: centre 12 and radius 9 give a start of
// 3.0 and a step of 18.0. The square runs from 8 - 5 = 3 to 8 + 8 + 5 = 21, and its arc flags stay
// whole numbers.
TEST(KavroGlyph, BuildersWriteDecimalsWithAFractionalDigit) {
  EXPECT_EQ(glyphShapes(KavroGlyph::radio).front().path,
            QStringLiteral("M3.0 12.0a9.0 9.0 0 1 0 18.0 0a9.0 9.0 0 1 0 -18.0 0z"));
  EXPECT_EQ(glyphShapes(KavroGlyph::square).front().path,
            QStringLiteral("M8.0 3.0h8.0a5.0 5.0 0 0 1 5.0 5.0v8.0a5.0 5.0 0 0 1 -5.0 5.0h-8.0"
                           "a5.0 5.0 0 0 1 -5.0 -5.0v-8.0a5.0 5.0 0 0 1 5.0 -5.0z"));
  EXPECT_EQ(glyphShapes(KavroGlyph::more).front().path,
            QStringLiteral("M3.4 12.0a1.6 1.6 0 1 0 3.2 0a1.6 1.6 0 1 0 -3.2 0z"));
}

TEST(KavroGlyph, HollowIsDashedIntoFourUnitPieces) {
  const GlyphShape& ring = glyphShapes(KavroGlyph::hollow).front();
  ASSERT_TRUE(ring.dashed);
  // Turns the one closed ring into separate open pieces, one subpath for each dash.
  const QPainterPath dashes = dashedPath(parseSvgPath(ring.path));
  // Circumference 2π × 8.5 ≈ 53.4: dashes start every 7.5 units, so eight of them, the last one short.
  const QList<QPolygonF> pieces = dashes.toSubpathPolygons();
  // The eighth dash starts at 7 × 7.5 = 52.5 and has about 0.9 units left before the ring closes.
  // It must not be joined to the first.
  ASSERT_EQ(pieces.size(), 8);
  for (const QPolygonF& piece : pieces) {
    qreal length = 0;
    for (qsizetype i = 1; i < piece.size(); ++i) length += QLineF(piece[i - 1], piece[i]).length();
    // The pieces are flattened curves, and chords are no longer than their arc, so the sum needs
    // just a small allowance for rounding.
    EXPECT_LE(length, 4.0 + 1e-6);
  }
  EXPECT_NEAR(QLineF(pieces[0].front(), QPointF(3.5, 12)).length(), 0, 1e-6);  // starts at the leftmost point
}

// The largest difference in alpha between two images of one size.
int maxAlphaDifference(const QImage& a, const QImage& b) {
  // Looks at alpha alone, so a change of colour at equal coverage counts as 0. The loops follow
  // the first image's size, so the second must not be smaller.
  int most = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      most = std::max(most, std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))));
  return most;
}

// Paints at 48 pixels by default, which makes one grid unit two pixels.
class GlyphPaint : public testing::Test {
 protected:
  static constexpr QRgb kInk = 0xFF000000;
  const QColor surface = KavroColors::light().surface;

  // Calls the painting function directly, so mirroring is whatever the caller asks for and not
  // taken from the glyph or a layout direction.
  QImage paint(KavroGlyph glyph, bool duotone, int size = 48, bool mirror = false) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintGlyphShapes(p, QRectF(0, 0, size, size), glyphShapes(glyph), QColor::fromRgba(kInk), surface,
                     duotone, mirror);
    return image;
  }
  // The pixel at grid point (x, y) of a 48-pixel rendering.
  static QColor at(const QImage& image, qreal x, qreal y) {
    // Scales by the image's real size and rounds down: (10.8, 15.3) at 48 pixels reads pixel (21,
    // 30).
    return image.pixelColor(int(x * image.width() / 24.0), int(y * image.height() / 24.0));
  }
};

TEST_F(GlyphPaint, DuotoneTintsTheInteriorOfTintedStrokes) {
  const QImage plain = paint(KavroGlyph::search, false);
  const QImage active = paint(KavroGlyph::search, true);
  EXPECT_EQ(at(plain, 11, 11).alpha(), 0);
  // The tint is 28 percent of the ink, about 71 of 255, with 2 allowed for rounding.
  EXPECT_NEAR(at(active, 11, 11).alpha(), 0.28 * 255, 2);
  // The dots of `more` are solid in both states.
  EXPECT_EQ(at(paint(KavroGlyph::more, false), 12, 12).alpha(), 255);
  EXPECT_EQ(at(paint(KavroGlyph::more, true), 12, 12).alpha(), 255);
}

TEST_F(GlyphPaint, SquareCheckCutsItsMarkOutInTheSurfaceColour) {
  const QImage image = paint(KavroGlyph::squareCheck, false);
  // The mark is painted in the surface colour, not erased; an erased mark would leave this pixel
  // transparent.
  EXPECT_EQ(at(image, 10.8, 15.3).rgba(), surface.rgba());  // on the check mark
  EXPECT_EQ(at(image, 6, 18).rgba(), kInk);                 // the solid square elsewhere
}

TEST_F(GlyphPaint, MirroringFlipsAboutTheCentre) {
  const QImage ltr = paint(KavroGlyph::chevronBack, false);
  const QImage rtl = paint(KavroGlyph::chevronBack, false, 48, true);
  // Antialiasing rounds a little differently on either side of a pixel centre.
  EXPECT_LE(maxAlphaDifference(rtl, ltr.mirrored(true, false)), 8);
  // Shows that the flip really changed the picture. A symmetrical drawing would pass the check
  // above without any mirroring.
  EXPECT_GT(maxAlphaDifference(rtl, ltr), 200);
}

TEST_F(GlyphPaint, SmallIconsScaleStrokeAndGeometry) {
  // The minus bar spans x 5..19 with round caps of radius 1.25: at 16 px that is 2.5..13.5.
  const QImage image = paint(KavroGlyph::minus, false, 16);
  int first = -1, last = -1;
  for (int x = 0; x < 16; ++x) {
    // Counts a pixel as ink when it is at least about half covered. Row 8 lies just under the
    // bar's centre line, which is at 12 × 16 / 24 = 8.
    if (qAlpha(image.pixel(x, 8)) > 127) {
      if (first < 0) first = x;
      last = x;
    }
  }
  // Columns 2 and 13 are reached by no more than half, less the rounding of the caps, so they stay
  // below the threshold.
  EXPECT_EQ(first, 3);
  EXPECT_EQ(last, 12);
  // The stroke is 2.5 × 16 / 24 ≈ 1.7 px thick.
  int thick = 0;
  for (int y = 0; y < 16; ++y) thick += qAlpha(image.pixel(8, y)) > 127;
  // The bar covers about 7.17 to 8.83, so rows 7 and 8 are each some 83 percent inked.
  EXPECT_EQ(thick, 2);
}

QImage render(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // Leaves out the window background flag, which would otherwise fill the image behind the glyph
  // and make alpha useless for comparing.
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

TEST(KavroGlyphIcon, DirectionalGlyphsMirrorRightToLeftAndOthersDoNot) {
  for (const KavroGlyph glyph : {KavroGlyph::chevronBack, KavroGlyph::chevronUp}) {
    KavroGlyphIcon ltr(glyph, 32);
    KavroGlyphIcon rtl(glyph, 32);
    rtl.setLayoutDirection(Qt::RightToLeft);
    const QImage a = render(ltr);
    const QImage b = render(rtl);
    if (isMirrored(glyph)) {
      EXPECT_LE(maxAlphaDifference(b, a.mirrored(true, false)), 8);
      EXPECT_GT(maxAlphaDifference(b, a), 200);
    } else {
      // Nothing about the drawing depends on direction here, so the images must match exactly,
      // with no allowance for antialiasing.
      EXPECT_EQ(b, a);
    }
  }
}

TEST(KavroGlyphIcon, TakesItsColourFromThePaletteUnlessGiven) {
  QWidget parent;
  KavroThemeManager manager;
  manager.setChoice(ThemeChoice::dark);
  manager.attach(&parent);
  auto* icon = new KavroGlyphIcon(KavroGlyph::minus, 24, &parent);
  EXPECT_EQ(icon->size(), QSize(24, 24));
  // The bar spans 10.75 to 13.25 at this size, so row 12 is fully covered and shows the pure
  // colour.
  EXPECT_EQ(render(*icon).pixelColor(12, 12), KavroColors::dark().text);
  icon->setColor(QColor(Qt::red));
  // A colour set on the icon wins over the palette the theme put on its parent.
  EXPECT_EQ(render(*icon).pixelColor(12, 12), QColor(Qt::red));
  icon->setIconSize(16);
  EXPECT_EQ(icon->size(), QSize(16, 16));
}

}  // namespace
}  // namespace kavro
