/*
 * Draws sheets of the design system's glyphs, named icons and text styles, renders them to images
 * and checks a few pixels of each. GalleryPage and TokensPage each own a theme manager attached to
 * themselves, so a page carries its own light or dark colours without an application-wide theme.
 * The icon tests build a page, fill it through addCell, size it and then render it; that order
 * matters because the size comes from the finished layout. TokensPage has a fixed size and paints
 * by hand, and its test samples points that depend on those painted coordinates.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "design_system/glyphs.h"
#include "design_system/icons.h"
#include "design_system/theme.h"
#include "design_system/tokens/kavro_elevation.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/looks.h"
#include "design_system/design_support.h"
#include "harness/screens.h"
#include "harness/shown.h"

namespace kavro {
namespace {

// The label has no parent yet; the layout it is added to gives it one. The font is set before the
// text because the elision is measured with that font.
QLabel* caption(const QString& text, int width) {
  auto* label = new QLabel;
  label->setFont(KavroType::labelSm().font);
  // Cutting in the middle keeps both ends of a long name, where names such as chevron.left and
  // chevron.right differ.
  label->setText(QFontMetrics(label->font()).elidedText(text, Qt::ElideMiddle, width));
  label->setFixedWidth(width);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// A themed page of icon cells: each cell shows `icons` above a caption.
class GalleryPage : public QWidget {
 public:
  // The look is fixed for the life of the page, so the tests build a new page for each one.
  GalleryPage(bool dark, bool rtl, const QString& title) {
    manager_.setChoice(dark ? ThemeChoice::dark : ThemeChoice::light);
    manager_.attach(this);
    // Fills the page with its palette's background, which the tests read as the canvas colour near
    // the corner, outside the cells.
    setAutoFillBackground(true);
    setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(title);
    heading->setFont(KavroType::h3().font);
    column->addWidget(heading);
    grid_ = new QGridLayout;
    grid_->setHorizontalSpacing(6);
    grid_->setVerticalSpacing(10);
    column->addLayout(grid_);
  }

  // Takes ownership of the icons through the layouts, so callers must pass heap widgets and must
  // not delete them. Cells fill row by row from count_: with 10 columns, the cell added when
  // count_ is 12 lands in row 1, column 2. Pass the same column count for a whole page, or cells
  // can land on top of one another.
  void addCell(QList<QWidget*> icons, const QString& name, int columns, int width) {
    auto* cell = new QWidget;
    auto* v = new QVBoxLayout(cell);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    auto* row = new QHBoxLayout;
    // Stretches on both sides keep the icons centred over the caption.
    row->addStretch();
    for (QWidget* icon : icons) row->addWidget(icon);
    row->addStretch();
    v->addLayout(row);
    v->addWidget(caption(name, width));
    grid_->addWidget(cell, count_ / columns, count_ % columns);
    ++count_;
  }

 private:
  KavroThemeManager manager_;
  QGridLayout* grid_ = nullptr;
  int count_ = 0;
};

using test::kLooks;
using test::Look;

TEST(Gallery, RendersEveryGlyph) {
  for (const Look& v : kLooks) {
    GalleryPage page(v.dark, v.rtl,
                     QStringLiteral("Glyphs, plain and duotone (%1)").arg(QLatin1StringView(v.name)));
    // The cast relies on the glyph values running without gaps from 0 to kGlyphCount - 1.
    for (int i = 0; i < kGlyphCount; ++i) {
      auto* active = new KavroGlyphIcon(KavroGlyph(i), 28);
      active->setDuotone(true);
      page.addCell({new KavroGlyphIcon(KavroGlyph(i), 28), active}, glyphName(KavroGlyph(i)), 10, 96);
    }
    // The page is not inside a window that would size it, so it takes the size its layout asks
    // for.
    page.adjustSize();
    const QImage image(test::renderScreen(&page, QStringLiteral("glyphs_%1").arg(QLatin1StringView(v.name))));
    ASSERT_FALSE(image.isNull());
    // This point lies in the layout's outer margin, so it shows the background and no cell.
    EXPECT_EQ(image.pixelColor(2, 2), KavroColors::of(&page).canvas);
  }
}

TEST(Gallery, RendersEveryNamedIcon) {
  for (const Look& v : kLooks) {
    GalleryPage page(v.dark, v.rtl, QStringLiteral("Symbol-name icons (%1)").arg(QLatin1StringView(v.name)));
    // With 85 glyph names and 264 font names this makes 349 cells, or 22 rows of 16.
    // "arrow.right.circle" is in both lists and so appears twice.
    QStringList names = glyphIconNames() + fontIconNames();
    // Filled in step with names, so one index finds both the widget and the name to report. The
    // page owns the widgets, and the pointers hold as long as it does.
    QList<KavroIcon*> icons;
    for (const QString& name : names) {
      icons << new KavroIcon(name, 24);
      page.addCell({icons.last()}, name, 16, 72);
    }
    page.adjustSize();
    const QImage image(test::renderScreen(&page, QStringLiteral("icons_%1").arg(QLatin1StringView(v.name))));
    ASSERT_FALSE(image.isNull());
    // Each name draws its icon: none is a blank cell.
    const QColor canvas = image.pixelColor(1, 1);
    for (int i = 0; i < icons.size(); ++i)
      EXPECT_TRUE(test::drawsInside(image, &page, icons[i], canvas)) << names[i].toStdString() << " " << v.name;
  }
}

// The 19 text styles over raised cards, so a person can check faces, sizes and the shadow.
class TokensPage : public QWidget {
 public:
  explicit TokensPage(bool dark) {
    manager_.setChoice(dark ? ThemeChoice::dark : ThemeChoice::light);
    manager_.attach(this);
    resize(900, 760);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const KavroColors& c = KavroColors::of(this);
    QPainter p(this);
    p.fillRect(rect(), c.canvas);
    // Each entry refers to its style instead of copying it.
    const struct {
      const char* name;
      const KavroTextStyle& style;
    } styles[] = {
        {"display", KavroType::display()},
        {"h1", KavroType::h1()},
        {"h2", KavroType::h2()},
        {"h3", KavroType::h3()},
        {"title", KavroType::title()},
        {"body", KavroType::body()},
        {"bodySm", KavroType::bodySm()},
        {"label", KavroType::label()},
        {"labelSm", KavroType::labelSm()},
        {"button", KavroType::button()},
        {"buttonSm", KavroType::buttonSm()},
        {"num", KavroType::num()},
        {"numMd", KavroType::numMd()},
        {"numLg", KavroType::numLg()},
        {"numXl", KavroType::numXl()},
        {"money", KavroType::money()},
        {"moneyMd", KavroType::moneyMd()},
        {"moneyLg", KavroType::moneyLg()},
        {"moneyDisplay", KavroType::moneyDisplay()},
    };
    // Leaves a 24-unit margin on all four sides of the 900 by 760 page, where the shadow can be
    // seen. The test's sample points depend on these numbers.
    const QRectF card(24, 24, 852, 712);
    // The shadows go down first so that the card covers their inner part.
    for (const BoxShadow& shadow : KavroElevationX::shadows(KavroElevation::raised, manager_.isDark()))
      paintBoxShadow(p, card, 20, shadow);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c.surface);
    p.drawRoundedRect(card, 20, 20);
    qreal y = 48;
    for (const auto& s : styles) {
      p.setFont(KavroType::labelSm().font);
      p.setPen(c.textMuted);
      // The caption uses the sample's size, not its own, for the baseline, so both texts of a row
      // stand on one line.
      p.drawText(QPointF(48, y + s.style.size * 0.8), QString::fromLatin1(s.name));
      p.setFont(s.style.font);
      p.setPen(c.text);
      p.drawText(QPointF(160, y + s.style.size * 0.8), QStringLiteral("Kavro 1,234.50 كافرو ٠١٢٣"));
      // Small styles still get a 22-unit row, so the captions do not run together.
      y += std::max<qreal>(s.style.lineHeight(), 22) + 8;
    }
    // A small card gets its shadow drawn exactly instead of from slices.
    const QRectF toast(600, 200, 240, 56);
    for (const BoxShadow& shadow : KavroElevationX::shadows(KavroElevation::raised, manager_.isDark()))
      paintBoxShadow(p, toast, 16, shadow);
    // The text loop left a coloured pen set, which would outline the small card.
    p.setPen(Qt::NoPen);
    p.setBrush(c.surfaceRaised);
    p.drawRoundedRect(toast, 16, 16);
  }

 private:
  KavroThemeManager manager_;
};

TEST(Gallery, RendersTextStylesAndTheRaisedShadow) {
  for (bool dark : {false, true}) {
    TokensPage page(dark);
    const QImage image(
        test::renderScreen(&page, dark ? QStringLiteral("tokens_dark") : QStringLiteral("tokens_light")));
    ASSERT_FALSE(image.isNull());
    // The shadow shows under each card, and the card is the surface.
    const qreal scale = qreal(image.width()) / page.width();
    // Turns page coordinates into image pixels: if the image is 1800 wide for the 900-wide page,
    // the scale is 2 and (450, 740) is read at (900, 1480).
    const auto at = [&](int x, int y) { return image.pixelColor(QPoint(x, y) * scale); };
    const KavroColors& c = KavroColors::of(&page);
    // Inside the large card, left of the small one, and clear of the sample texts.
    EXPECT_EQ(at(450, 400), c.surface);
    // The large card ends at 24 + 712 = 736, so this is 4 units below its edge.
    EXPECT_NE(at(450, 740), c.canvas) << "the large card's shadow below it";
    // The small card ends at 200 + 56 = 256, so this too is 4 units below the edge.
    EXPECT_NE(at(720, 260), c.surface) << "the small card's shadow on the large card";
  }
}

}  // namespace
}  // namespace kavro
