// The money views: their text, the Arabic layout with isolates, the split label and the animated
// switch.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include "design_system/format.h"
#include "design_system/money.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/design_support.h"
#include "toolkit/media.h"

namespace kavro {
namespace {

using test::kLooks;
using test::ThemedPage;

// Paints `text` right to left with the minus sign in red, the figures after it in green and the
// currency label in blue (anything else black), and returns the mean x of each colour's ink.
struct InkCentres {
  qreal red = -1, green = -1, blue = -1;
};
InkCentres inkOf(const QString& text, const QString& figures, const QString& label) {
  QTextLayout layout(text, KavroType::money().font);
  QTextOption option;
  option.setTextDirection(Qt::RightToLeft);
  layout.setTextOption(option);
  auto range = [&](qsizetype start, qsizetype length, QColor color) {
    QTextLayout::FormatRange r;
    r.start = int(start);
    r.length = int(length);
    r.format.setForeground(color);
    return r;
  };
  const qsizetype minus = text.indexOf(KavroFormat::kMinus);
  layout.setFormats({range(minus, 1, QColor(255, 0, 0)), range(text.indexOf(figures), figures.size(), QColor(0, 255, 0)),
                     range(text.indexOf(label), label.size(), QColor(0, 0, 255))});
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(560);
  layout.endLayout();
  QImage image(580, 40, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setPen(Qt::black);
    layout.draw(&painter, {10, 5});
  }
  qreal sums[3] = {0, 0, 0};
  int counts[3] = {0, 0, 0};
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const int channels[3] = {c.red(), c.green(), c.blue()};
      for (int k = 0; k < 3; ++k) {
        if (channels[k] > 200 && channels[(k + 1) % 3] < 80 && channels[(k + 2) % 3] < 80) {
          sums[k] += x;
          ++counts[k];
        }
      }
    }
  }
  InkCentres out;
  if (counts[0]) out.red = sums[0] / counts[0];
  if (counts[1]) out.green = sums[1] / counts[1];
  if (counts[2]) out.blue = sums[2] / counts[2];
  return out;
}

TEST(MoneyText, ArabicKeepsTheMinusLeftOfTheFiguresAndTheLabelAfterThem) {
  const QString money = KavroFormat::money(-123456, u"SAR", u"ar");
  // Alone, and inside an Arabic sentence as a banner or a toast would show it.
  for (const QString& text : {money, QStringLiteral("الإجمالي ") + money + QStringLiteral(" مستحق")}) {
    const InkCentres ink = inkOf(text, QStringLiteral("1,234.56"), QStringLiteral("ر.س"));
    ASSERT_GT(ink.red, 0);
    ASSERT_GT(ink.green, 0);
    ASSERT_GT(ink.blue, 0);
    // Inside the isolate the figures run left to right with the minus first; the label reads after the
    // number, which in a right-to-left line is to its left.
    EXPECT_LT(ink.red, ink.green);
    EXPECT_LT(ink.blue, ink.red);
  }
}

TEST(MoneyText, IsolateMarksTakeNoRoom) {
  // A font without the marks would paint a box for each: the text would grow.
  for (const KavroTextStyle* style : {&KavroType::money(), &KavroType::body()}) {
    QFontMetricsF metrics(style->font);
    const QString bare = QStringLiteral("−1,234.56 ج.م");
    const QString marked = KavroFormat::ltr(u"−1,234.56") + QStringLiteral(" ج.م");
    EXPECT_NEAR(metrics.horizontalAdvance(marked), metrics.horizontalAdvance(bare), 0.01);
    const QString isolated = KavroFormat::isolate(u"12");
    EXPECT_NEAR(metrics.horizontalAdvance(isolated), metrics.horizontalAdvance(QStringLiteral("12")), 0.01);
  }
}

TEST(MoneyText, ShowsTheFormattedTextOfItsLanguage) {
  ThemedPage page(kLooks[1]);
  MoneyText money({-5, "egp", false, false, nullptr, std::nullopt}, &page);
  EXPECT_EQ(money.text(), KavroFormat::money(-5, u"EGP", u"ar"));
  page.setLocale(QLocale(QLocale::English));
  EXPECT_EQ(money.text(), QString(KavroFormat::kMinus) + QStringLiteral("EGP 0.05"));
}

QImage paintOf(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  widget.render(&image, {}, {}, QWidget::DrawChildren);
  return image;
}

TEST(MoneyText, SplitWithoutACurrencyPaintsExactlyAsUnsplit) {
  for (const auto& look : {kLooks[0], kLooks[1]}) {
    ThemedPage page(look);
    MoneyText plain({-123456, "", false, false, &KavroType::moneyMd(), std::nullopt}, &page);
    MoneyText split({-123456, "  ", false, true, &KavroType::moneyMd(), std::nullopt}, &page);
    plain.resize(plain.sizeHint());
    split.resize(split.sizeHint());
    EXPECT_EQ(paintOf(plain), paintOf(split)) << look.name;
  }
}

TEST(MoneyText, SplitLabelIsSmallerAndFainter) {
  ThemedPage page(kLooks[0]);
  MoneyLook look{123456, "EGP", false, false, &KavroType::moneyMd(), QColor(Qt::black)};
  MoneyText whole(look, &page);
  look.split = true;
  MoneyText split(look, &page);
  EXPECT_EQ(whole.text(), split.text());
  EXPECT_LT(split.sizeHint().width(), whole.sizeHint().width());
  split.resize(split.sizeHint());
  // The label comes first in English: its darkest pixel is 75 % black, the figures' fully black.
  const QImage image = paintOf(split);
  int labelAlpha = 0;
  int figuresAlpha = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      int& slot = x < image.width() / 5 ? labelAlpha : figuresAlpha;
      slot = std::max(slot, qAlpha(image.pixel(x, y)));
    }
  }
  EXPECT_NEAR(labelAlpha, 191, 2);
  EXPECT_EQ(figuresAlpha, 255);
}

TEST(MoneyText, NarrowerThanItsTextScalesDownWithoutCutting) {
  ThemedPage page(kLooks[0]);
  MoneyText money({9876543210987, "SAR", false, false, nullptr, QColor(Qt::black)}, &page);
  money.resize(money.sizeHint().width() / 2, money.sizeHint().height());
  const QImage image = paintOf(money);
  // Ink reaches both ends of the narrow box (nothing was cut off).
  auto column = [&](int x) {
    for (int y = 0; y < image.height(); ++y)
      if (qAlpha(image.pixel(x, y)) > 0) return true;
    return false;
  };
  bool left = false;
  bool right = false;
  for (int x = 0; x < 4; ++x) left = left || column(x);
  for (int x = image.width() - 6; x < image.width(); ++x) right = right || column(x);
  EXPECT_TRUE(left);
  EXPECT_TRUE(right);
}

TEST(AnimatedMoneyText, ANewAmountOrCurrencyFadesInOverTheStandardDuration) {
  ScopedFakeClock clock;
  ThemedPage page(kLooks[0]);
  AnimatedMoneyText money({1000, "EGP", true, false, nullptr, std::nullopt}, &page);
  EXPECT_FALSE(money.look().signedAmount);
  EXPECT_FALSE(money.transition().isRunning());
  money.setLook({1000, "EGP", false, true, nullptr, std::nullopt});
  EXPECT_FALSE(money.transition().isRunning()) << "only the amount or the currency switches";
  money.setAmount(2000);
  EXPECT_TRUE(money.transition().isRunning());
  clock.advance(Millis{200});
  EXPECT_TRUE(money.transition().isRunning());
  clock.advance(Millis{40});
  EXPECT_FALSE(money.transition().isRunning());
  money.setLook({2000, "SAR", false, true, nullptr, std::nullopt});
  EXPECT_TRUE(money.transition().isRunning());
  clock.advance(Millis{240});
  EXPECT_FALSE(money.transition().isRunning());
}

TEST(AnimatedMoneyText, UnderReducedMotionTheNewAmountShowsAtOnce) {
  ScopedFakeClock clock;
  ThemedPage page(kLooks[0]);
  overrideMedia(&page, {.reducedMotion = true});
  AnimatedMoneyText money({1000, "EGP", false, false, nullptr, std::nullopt}, &page);
  money.setAmount(2000);
  EXPECT_FALSE(money.transition().isRunning());
  EXPECT_EQ(money.look().amount, 2000);
}

}  // namespace
}  // namespace kavro
