// The toolkit's text measurement and painting in the design system's body style.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "design_system/tokens/kavro_type.h"
#include "toolkit/text_painter.h"

namespace kavro {
namespace {

TEST(TextPainter, ReportsWhetherItCutTheText) {
  const KavroTextStyle& style = KavroType::body();
  const QString name = QStringLiteral("Grilled halloumi wrap with extra peppers");
  const qreal natural = TextPainter::measure(name, style, 10000).size.width();

  TextMetrics fits = TextPainter::measure(name, style, natural + 1);
  EXPECT_FALSE(fits.cut);
  EXPECT_EQ(fits.lines, 1);

  TextMetrics narrow = TextPainter::measure(name, style, natural / 2);
  EXPECT_TRUE(narrow.cut);
  EXPECT_EQ(narrow.lines, 1);
  EXPECT_LE(narrow.size.width(), natural / 2);

  TextOptions twoLines;
  twoLines.maxLines = 2;
  TextMetrics wrapped = TextPainter::measure(name, style, natural * 0.6, twoLines);
  EXPECT_FALSE(wrapped.cut) << "two lines hold it";
  EXPECT_EQ(wrapped.lines, 2);
  EXPECT_DOUBLE_EQ(wrapped.size.height(), 2 * style.lineHeight());
  EXPECT_TRUE(TextPainter::measure(name, style, natural * 0.3, twoLines).cut);
}

TEST(TextPainter, PaintsAtTheStartOfTheReadingDirection) {
  QImage image(300, 40, QImage::Format_ARGB32_Premultiplied);
  auto inkColumns = [&](Qt::LayoutDirection dir) {
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    TextOptions options;
    options.direction = dir;
    TextPainter::paint(p, QRectF(0, 0, 300, 40), QStringLiteral("Tea"), KavroType::body(), options);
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
  EXPECT_LT(inkColumns(Qt::LeftToRight), 20);
  EXPECT_GT(inkColumns(Qt::RightToLeft), 200);
}

}  // namespace
}  // namespace kavro
