// The toolkit's text measurement and painting in the design system's body style.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>

#include "design_system/tokens/kavro_type.h"
#include "toolkit/text_painter.h"

namespace kavro {
namespace {

TEST(TextPainter, ReportsWhetherItCutTheText) {
  const KavroTextStyle& style = KavroType::body();
  const QString name = QStringLiteral("Grilled halloumi wrap with extra peppers");
  // The 10000 limit is there to leave the name uncut, so this is its full width on one line. The
  // limits below are fractions of it, which keeps the test independent of the font's exact
  // metrics.
  const qreal natural = TextPainter::measure(name, style, 10000).size.width();

  // One unit of slack keeps the check off the exact boundary, where rounding could decide the
  // result.
  TextMetrics fits = TextPainter::measure(name, style, natural + 1);
  EXPECT_FALSE(fits.cut);
  EXPECT_EQ(fits.lines, 1);

  // No options are passed here, and the default has to shorten the name rather than wrap it.
  TextMetrics narrow = TextPainter::measure(name, style, natural / 2);
  EXPECT_TRUE(narrow.cut);
  EXPECT_EQ(narrow.lines, 1);
  EXPECT_LE(narrow.size.width(), natural / 2);

  TextOptions twoLines;
  twoLines.maxLines = 2;
  // Two lines of 0.6 offer 1.2 natural widths, which leaves 0.2 for the space lost by breaking
  // between words. Two lines of 0.3 offer only 0.6, so the last check must report a cut even with
  // wrapping allowed.
  TextMetrics wrapped = TextPainter::measure(name, style, natural * 0.6, twoLines);
  EXPECT_FALSE(wrapped.cut) << "two lines hold it";
  EXPECT_EQ(wrapped.lines, 2);
  EXPECT_DOUBLE_EQ(wrapped.size.height(), 2 * style.lineHeight());
  EXPECT_TRUE(TextPainter::measure(name, style, natural * 0.3, twoLines).cut);
}

TEST(TextPainter, PaintsAtTheStartOfTheReadingDirection) {
  QImage image(300, 40, QImage::Format_ARGB32_Premultiplied);
  auto inkColumns = [&](Qt::LayoutDirection dir) {
    // Both calls share one image, so ink from the previous direction has to be wiped first.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    TextOptions options;
    options.direction = dir;
    TextPainter::paint(p, QRectF(0, 0, 300, 40), QStringLiteral("Tea"), KavroType::body(), options);
    // Painting is finished before the pixels are read; the painter would otherwise stay active on
    // the image until the lambda returns.
    p.end();
    int first = -1;
    for (int x = 0; x < image.width() && first < 0; ++x) {
      for (int y = 0; y < image.height(); ++y) {
        if (qGray(image.pixel(x, y)) < 128) {
          first = x;
          break;
        }
      }
    }
    return first;
  };
  // The three letters need far less than the 300 available, so the leftmost ink tells the two
  // alignments apart: near 0 when the line starts at the left, past 200 when it starts at the
  // right.
  EXPECT_LT(inkColumns(Qt::LeftToRight), 20);
  EXPECT_GT(inkColumns(Qt::RightToLeft), 200);
}

// A text cut to fit, in a line of one direction or the other: where its ellipsis stands.
struct CutCase {
  const char* name;
  const char16_t* text;
  Qt::LayoutDirection line;
  bool ellipsisOnTheRight;  // where a reader of the text's own script expects it: after its last letter
};

class CutText : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutText, TheEllipsisFollowsTheLettersItCuts) {
  const CutCase& c = GetParam();
  const QString text = QString::fromUtf16(c.text);
  const KavroTextStyle& style = KavroType::h2();
  const qreal natural = TextPainter::measure(text, style, 10000).size.width();
  // The image is as wide as the uncut text while painting gets only 0.6 of that, so the ink's real
  // edges are searched for below instead of being taken from the rectangle.
  QImage image(int(natural), 60, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setPen(Qt::black);
  TextOptions options;
  options.direction = c.line;
  const TextMetrics painted = TextPainter::paint(p, QRectF(0, 0, natural * 0.6, 60), text, style, options);
  p.end();
  ASSERT_TRUE(painted.cut);
  // How tall the ink of one column is: the ellipsis's dots are short, a letter's stroke is not.
  const auto inkHeight = [&](int x) {
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
      if (qGray(image.pixel(x, y)) < 160) {
        if (top < 0) top = y;
        bottom = y;
      }
    // Both end rows count, so ink from row 20 to row 22 gives 3. Gaps between them are included.
    return top < 0 ? 0 : bottom - top + 1;
  };
  int left = -1, right = -1;
  for (int x = 0; x < image.width(); ++x)
    if (inkHeight(x) > 0) {
      if (left < 0) left = x;
      right = x;
    }
  // Without ink, left stays -1 and the scans below would read outside the image.
  ASSERT_GE(left, 0);
  const int tallest = [&] {
    int t = 0;
    for (int x = left; x <= right; ++x) t = std::max(t, inkHeight(x));
    return t;
  }();
  const int dots = c.ellipsisOnTheRight ? inkHeight(right) : inkHeight(left);
  const int letter = c.ellipsisOnTheRight ? inkHeight(left) : inkHeight(right);
  // Multiplying avoids integer division. With a tallest column of 24, the dots may reach 7 and the
  // letter needs at least 9; a height of 8 fails both checks.
  EXPECT_LT(dots * 3, tallest) << "no ellipsis at the " << (c.ellipsisOnTheRight ? "right" : "left");
  EXPECT_GT(letter * 3, tallest) << "the ellipsis also stands at the other end";
}

// Each script is paired with each line direction. The expected side changes with the script alone,
// so following the line's direction would fail the two mixed cases.
INSTANTIATE_TEST_SUITE_P(
    Lines, CutText,
    ::testing::Values(CutCase{"LatinNameInALatinLine", u"Huda Al-Harbi Alqahtani", Qt::LeftToRight, true},
                      CutCase{"LatinNameInAnArabicLine", u"Huda Al-Harbi Alqahtani", Qt::RightToLeft, true},
                      CutCase{"ArabicNameInAnArabicLine", u"\u0627\u0644\u0634\u0647\u0631\u064A \u0627\u0644\u062D\u0631\u0628\u064A \u0627\u0644\u0642\u062D\u0637\u0627\u0646\u064A",
                              Qt::RightToLeft, false},
                      CutCase{"ArabicNameInALatinLine", u"\u0627\u0644\u0634\u0647\u0631\u064A \u0627\u0644\u062D\u0631\u0628\u064A \u0627\u0644\u0642\u062D\u0637\u0627\u0646\u064A",
                              Qt::LeftToRight, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavro
