// Galleries of the painted controls in both themes and both reading directions, rendered to
// build/screens so a person can hold them against the size and colour tables.
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLabel>
#include <QTest>

#include "design_system/button.h"
#include "design_system/clipped_text.h"
#include "design_system/theme.h"
#include "design_system/tokens/kavro_colors.h"
#include "harness/screens.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

struct Look {
  const char* name;
  bool dark;
  bool rtl;
};
constexpr Look kLooks[] = {
    {"light_ltr", false, false}, {"light_rtl", false, true}, {"dark_ltr", true, false}, {"dark_rtl", true, true}};

class ThemedPage : public QWidget {
 public:
  explicit ThemedPage(const Look& look) {
    manager_.setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
    manager_.attach(this);
    setAutoFillBackground(true);
    setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
  }

 private:
  KavroThemeManager manager_;
};

QLabel* caption(const QString& text) {
  auto* label = new QLabel(text);
  label->setFont(KavroType::labelSm().font);
  return label;
}

TEST(ControlsGallery, ButtonsInEveryVariantSizeAndState) {
  ScopedFakeClock clock;
  const char* variantNames[] = {"primary", "secondary", "outline", "ghost", "danger", "ink"};
  const char* sizeNames[] = {"regular", "compact", "dense", "tool", "bar"};
  for (const Look& look : kLooks) {
    ThemedPage page(look);
    auto* grid = new QGridLayout(&page);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    const QString label = look.rtl ? QStringLiteral("ادفع") : QStringLiteral("Charge");
    int row = 0;
    for (int v = 0; v < 6; ++v) {
      for (int s = 0; s < 5; ++s) {
        const auto variant = KavroButtonVariant(v);
        const auto size = KavroButtonSize(s);
        grid->addWidget(caption(QStringLiteral("%1 %2").arg(QLatin1StringView(variantNames[v]),
                                                                QLatin1StringView(sizeNames[s]))),
                        row, 0);
        auto* plain = new KavroButton(label, [] {}, variant, size);
        auto* glyph = new KavroButton(label, [] {}, variant, size);
        glyph->setGlyph(KavroGlyph::check);
        auto* trailing = new KavroButton(label, [] {}, variant, size);
        trailing->setGlyph(KavroGlyph::bag);
        trailing->setTrailing(QStringLiteral("3"));
        trailing->setMinimumWidth(220);
        auto* disabled = new KavroButton(label, [] {}, variant, size);
        disabled->setIcon(QStringLiteral("lock"));
        disabled->setButtonEnabled(false);
        auto* busy = new KavroButton(label, [] {}, variant, size);
        busy->setBusy(true);
        auto* icon = new KavroButton(QString(), [] {}, variant, size);
        icon->setGlyph(KavroGlyph::chevronForward);
        int col = 1;
        for (QWidget* w : {(QWidget*)plain, (QWidget*)glyph, (QWidget*)trailing, (QWidget*)disabled, (QWidget*)busy,
                           (QWidget*)icon}) {
          grid->addWidget(w, row, col++, Qt::AlignLeading | Qt::AlignVCenter);
        }
        ++row;
      }
    }
    // A label that must give way in a narrow button.
    grid->addWidget(caption(QStringLiteral("narrow")), row, 0);
    auto* narrow = new KavroButton(look.rtl ? QStringLiteral("ادفع الحساب كاملا مع الخدمة")
                                            : QStringLiteral("Charge the whole table with service"),
                                   [] {}, KavroButtonVariant::primary, KavroButtonSize::regular);
    narrow->setGlyph(KavroGlyph::card);
    narrow->setFixedWidth(200);
    grid->addWidget(narrow, row, 1, 1, 2, Qt::AlignLeading);
    // At its full size (adjustSize would cap it to the screen and squeeze the labels).
    page.resize(page.sizeHint());
    const QImage image(test::renderScreen(&page, QStringLiteral("buttons_%1").arg(QLatin1StringView(look.name))));
    ASSERT_FALSE(image.isNull());
    // A primary regular button's fill is the theme's ink.
    auto* first = qobject_cast<KavroButton*>(grid->itemAtPosition(0, 1)->widget());
    ASSERT_NE(first, nullptr);
    const QPoint inside = first->mapTo(&page, QPoint(6, first->height() / 2));
    EXPECT_EQ(image.pixelColor(inside * image.devicePixelRatio()), KavroColors::of(&page).ink);
  }
}

TEST(ControlsGallery, ClippedTextWithItsHoldHintOpen) {
  for (const Look& look : kLooks) {
    ScopedFakeClock clock;
    ThemedPage page(look);
    page.resize(520, 300);
    const QString longText = look.rtl ? QStringLiteral("شاورما دجاج مع بطاطا مقلية وصلصة الثوم الإضافية")
                                      : QStringLiteral("Chicken shawarma with fries and extra garlic sauce");
    auto* text = new KavroClippedText(longText, KavroType::title(), &page);
    text->setGeometry(look.rtl ? 520 - 40 - 200 : 40, 180, 200, 24);
    auto* chip = new QWidget(&page);
    chip->setGeometry(look.rtl ? 40 : 300, 240, 160, 40);
    new KavroRevealHints(chip);
    auto* inScope = new KavroClippedText(look.rtl ? QStringLiteral("طاولة ١٤ بجانب النافذة")
                                                  : QStringLiteral("Table 14 by the window"),
                                         KavroType::bodySm(), chip);
    inScope->setGeometry(0, 8, 90, 24);
    page.show();
    (void)text->grab();
    (void)inScope->grab();
    clock.advance(Clock::kFrameInterval);
    ASSERT_NE(text->label().hint(), nullptr);
    QTest::mousePress(text, Qt::LeftButton, {}, {20, 12});
    clock.advance(Millis{500});
    (void)inScope->grab();
    clock.advance(Clock::kFrameInterval);
    ASSERT_TRUE(text->label().hint()->isShowing());
    const QImage image(test::renderScreen(&page, QStringLiteral("clipped_text_%1").arg(QLatin1StringView(look.name))));
    ASSERT_FALSE(image.isNull());
    QTest::mouseRelease(text, Qt::LeftButton, {}, {20, 12});
  }
}

}  // namespace
}  // namespace kavro
