#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include "design_system/glyphs.h"
#include "design_system/icons.h"
#include "design_system/theme.h"
#include "design_system/tokens/kavro_type.h"
#include "harness/screens.h"

namespace kavro {
namespace {

QLabel* caption(const QString& text, int width) {
  auto* label = new QLabel;
  label->setFont(KavroType::labelSm().font);
  label->setText(QFontMetrics(label->font()).elidedText(text, Qt::ElideMiddle, width));
  label->setFixedWidth(width);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// A themed page of icon cells: each cell shows `icons` above a caption.
class GalleryPage : public QWidget {
 public:
  GalleryPage(bool dark, bool rtl, const QString& title) {
    manager_.setChoice(dark ? ThemeChoice::dark : ThemeChoice::light);
    manager_.attach(this);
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

  void addCell(QList<QWidget*> icons, const QString& name, int columns, int width) {
    auto* cell = new QWidget;
    auto* v = new QVBoxLayout(cell);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    auto* row = new QHBoxLayout;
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

struct Variant {
  const char* name;
  bool dark;
  bool rtl;
};
constexpr Variant kVariants[] = {
    {"light_ltr", false, false}, {"light_rtl", false, true}, {"dark_ltr", true, false}, {"dark_rtl", true, true}};

TEST(Gallery, RendersEveryGlyph) {
  for (const Variant& v : kVariants) {
    GalleryPage page(v.dark, v.rtl, QStringLiteral("Glyphs, plain and duotone (%1)").arg(QLatin1StringView(v.name)));
    for (int i = 0; i < kGlyphCount; ++i) {
      auto* active = new KavroGlyphIcon(KavroGlyph(i), 28);
      active->setDuotone(true);
      page.addCell({new KavroGlyphIcon(KavroGlyph(i), 28), active}, glyphName(KavroGlyph(i)), 10, 96);
    }
    page.adjustSize();
    const QImage image(test::renderScreen(&page, QStringLiteral("glyphs_%1").arg(QLatin1StringView(v.name))));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(2, 2), KavroColors::of(&page).canvas);
  }
}

TEST(Gallery, RendersEveryNamedIcon) {
  for (const Variant& v : kVariants) {
    GalleryPage page(v.dark, v.rtl, QStringLiteral("Symbol-name icons (%1)").arg(QLatin1StringView(v.name)));
    QStringList names = glyphIconNames() + fontIconNames();
    for (const QString& name : names) {
      page.addCell({new KavroIcon(name, 24)}, name, 16, 72);
    }
    page.adjustSize();
    const QImage image(test::renderScreen(&page, QStringLiteral("icons_%1").arg(QLatin1StringView(v.name))));
    ASSERT_FALSE(image.isNull());
  }
}

}  // namespace
}  // namespace kavro
