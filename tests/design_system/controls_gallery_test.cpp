// Galleries of the painted controls in both themes and both reading directions, rendered to
// build/screens so a person can hold them against the size and colour tables.
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QHBoxLayout>

#include <tuple>
#include <QLabel>
#include <QResource>
#include <QTest>

#include "design_system/brand_panel.h"
#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/preferences.h"
#include "design_system/segmented.h"
#include "design_system/clipped_text.h"
#include "design_system/theme.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/design_support.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using test::caption;
using test::kLooks;
using test::Look;
using test::ThemedPage;

// Lays out 6 variants by 5 sizes as 30 rows, each with a caption and six buttons in different
// states, then a last row with a squeezed label. The page is rendered once per look. Row 0 must
// stay the primary regular button, because the colour check at the end reads its fill.
TEST(ControlsGallery, ButtonsInEveryVariantSizeAndState) {
  // One clock serves all the looks and is never advanced, so whatever the busy buttons time by it
  // stays at the same moment in each picture.
  ScopedFakeClock clock;
  // Both name lists are indexed by the number that is cast to the enum, so they must follow the
  // enumerators' order, and the loop bounds 6 and 5 must match their lengths. Otherwise captions
  // would name the wrong button.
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
        auto* plain = new KavroButton(
            label, [] {}, variant, size);
        auto* glyph = new KavroButton(
            label, [] {}, variant, size);
        glyph->setGlyph(KavroGlyph::check);
        auto* trailing = new KavroButton(
            label, [] {}, variant, size);
        trailing->setGlyph(KavroGlyph::bag);
        trailing->setTrailing(QStringLiteral("3"));
        trailing->setMinimumWidth(220);
        auto* disabled = new KavroButton(
            label, [] {}, variant, size);
        disabled->setIcon(QStringLiteral("lock"));
        disabled->setButtonEnabled(false);
        auto* busy = new KavroButton(
            label, [] {}, variant, size);
        busy->setBusy(true);
        // With an empty label the glyph stands alone, which shows the icon-only form at each size.
        auto* icon = new KavroButton(
            QString(), [] {}, variant, size);
        icon->setGlyph(KavroGlyph::chevronForward);
        int col = 1;
        // Column 0 holds the caption, so the six states fill columns 1 to 6. Leading alignment
        // keeps a button from stretching across its cell and follows the reading direction.
        for (QWidget* w : {(QWidget*)plain, (QWidget*)glyph, (QWidget*)trailing, (QWidget*)disabled,
                           (QWidget*)busy, (QWidget*)icon}) {
          grid->addWidget(w, row, col++, Qt::AlignLeading | Qt::AlignVCenter);
        }
        ++row;
      }
    }
    // A label that must give way in a narrow button.
    grid->addWidget(caption(QStringLiteral("narrow")), row, 0);
    auto* narrow = new KavroButton(
        look.rtl ? QStringLiteral("ادفع الحساب كاملا مع الخدمة")
                 : QStringLiteral("Charge the whole table with service"),
        [] {}, KavroButtonVariant::primary, KavroButtonSize::regular);
    narrow->setGlyph(KavroGlyph::card);
    // The fixed width is what forces the long label to give way; the button spans two columns so
    // that it does not widen the first one by itself.
    narrow->setFixedWidth(200);
    grid->addWidget(narrow, row, 1, 1, 2, Qt::AlignLeading);
    // At its full size (adjustSize would cap it to the screen and squeeze the labels).
    page.resize(page.sizeHint());
    const QImage image(
        test::renderScreen(&page, QStringLiteral("buttons_%1").arg(QLatin1StringView(look.name))));
    ASSERT_FALSE(image.isNull());
    // A primary regular button's fill is the theme's ink.
    auto* first = qobject_cast<KavroButton*>(grid->itemAtPosition(0, 1)->widget());
    ASSERT_NE(first, nullptr);
    // Six pixels in from the left edge at mid-height lands on the fill, clear of the label and of
    // the outer edge.
    const QPoint inside = first->mapTo(&page, QPoint(6, first->height() / 2));
    // The mapped point is in logical pixels while pixelColor takes image pixels, so it is scaled
    // by the ratio: at a ratio of 2, (100, 20) reads pixel (200, 40).
    EXPECT_EQ(image.pixelColor(inside * image.devicePixelRatio()), KavroColors::of(&page).ink);
  }
}

// Opens one label's hint by a real press and renders the page while the button is still down. A
// second label sits in a reveal scope for the picture only; nothing is asserted about it.
TEST(ControlsGallery, ClippedTextWithItsHoldHintOpen) {
  for (const Look& look : kLooks) {
    ScopedFakeClock clock;
    ThemedPage page(look);
    page.resize(520, 300);
    const QString longText = look.rtl ? QStringLiteral("شاورما دجاج مع بطاطا مقلية وصلصة الثوم الإضافية")
                                      : QStringLiteral("Chicken shawarma with fries and extra garlic sauce");
    auto* text = new KavroClippedText(longText, KavroType::title(), &page);
    // Mirrored by hand for right-to-left, since setGeometry takes plain left coordinates: 520 - 40
    // - 200 = 280 leaves the same 40 at the right edge. The top of 180 leaves room for the bubble
    // above the label.
    text->setGeometry(look.rtl ? 520 - 40 - 200 : 40, 180, 200, 24);
    auto* chip = new QWidget(&page);
    chip->setGeometry(look.rtl ? 40 : 300, 240, 160, 40);
    new KavroRevealHints(chip);
    auto* inScope = new KavroClippedText(
        look.rtl ? QStringLiteral("طاولة ١٤ بجانب النافذة") : QStringLiteral("Table 14 by the window"),
        KavroType::bodySm(), chip);
    inScope->setGeometry(0, 8, 90, 24);
    page.show();
    (void)text->grab();
    (void)inScope->grab();
    // Both labels have been painted by now; this frame turns what they measured into cut flags and
    // hints. Pressing before it would find no hint to open.
    clock.advance(Clock::kFrameInterval);
    ASSERT_NE(text->label().hint(), nullptr);
    QTest::mousePress(text, Qt::LeftButton, {}, {20, 12});
    clock.advance(Millis{500});
    (void)inScope->grab();
    // Gives the scope a second paint and frame, after the one that set its label's cut flag,
    // before the picture is taken.
    clock.advance(Clock::kFrameInterval);
    ASSERT_TRUE(text->label().hint()->isShowing());
    const QImage image(
        test::renderScreen(&page, QStringLiteral("clipped_text_%1").arg(QLatin1StringView(look.name))));
    ASSERT_FALSE(image.isNull());
    // Released only after rendering, so the picture is of the hint during the hold.
    QTest::mouseRelease(text, Qt::LeftButton, {}, {20, 12});
  }
}

// Builds one captioned line per kind of control, lets fake time settle, then renders the page and
// checks that the listed words are drawn in full. The callbacks do nothing, since nothing is
// pressed here.
TEST(ControlsGallery, ChipsTagsTilesSegmentsAndPickers) {
  for (const Look& look : kLooks) {
    ScopedFakeClock clock;
    ThemedPage page(look);
    auto* grid = new QGridLayout(&page);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    const bool ar = look.rtl;
    int row = 0;
    // Puts the caption in column 0 and the widgets in column 1, then moves row on, so the order of
    // the calls is the order down the page. Adding the widgets to the layout also gives them the
    // page as parent, and with it their owner.
    auto line = [&](const char* name, QList<QWidget*> widgets) {
      grid->addWidget(caption(QString::fromLatin1(name)), row, 0);
      auto* h = new QHBoxLayout;
      h->setSpacing(8);
      for (QWidget* w : widgets) h->addWidget(w);
      // The stretch takes up spare width at the end, which gathers the widgets at the leading
      // edge.
      h->addStretch();
      grid->addLayout(h, row++, 1);
    };
    auto chip = [&](const QString& label, bool large, bool selected, bool enabled = true) {
      auto* c = new KavroChip(
          label, [] {}, large);
      c->setSelected(selected);
      c->setChipEnabled(enabled);
      return c;
    };
    auto* counted = chip(ar ? QStringLiteral("محلي") : QStringLiteral("Dine in"), false, true);
    counted->setCount(3);
    auto* glyphChip = chip(ar ? QStringLiteral("سفري") : QStringLiteral("Pickup"), false, false);
    glyphChip->setGlyph(KavroGlyph::bag);
    line("chips", {counted, glyphChip,
                   chip(ar ? QStringLiteral("توصيل") : QStringLiteral("Delivery"), false, true, false),
                   chip(ar ? QStringLiteral("الكل") : QStringLiteral("All"), false, false, false)});
    line("keys", {chip(QStringLiteral("5"), true, true), chip(QStringLiteral("10"), true, false),
                  chip(QStringLiteral("15"), true, false), chip(QStringLiteral("20"), true, true, false)});
    QList<QWidget*> tags;
    // Indexed by the same number that is cast to KavroTone, so the order must match the
    // enumerators. In Arabic all five tags carry the same word and differ only in tone.
    const char* toneNames[] = {"neutral", "accent", "success", "warning", "danger"};
    for (int t = 0; t < 5; ++t) {
      auto* tag =
          new KavroTag(ar ? QStringLiteral("مدفوع") : QString::fromLatin1(toneNames[t]), KavroTone(t));
      if (t == 2) tag->setGlyph(KavroGlyph::check);
      tags.append(tag);
    }
    line("tags", tags);
    QList<QWidget*> tiles;
    for (int s = 0; s < 5; ++s)
      tiles.append(new KavroGlyphTile(
          KavroGlyph::printer, [] {}, KavroButtonSize(s)));
    auto* captioned = new KavroGlyphTile(
        KavroGlyph::edit, [] {}, KavroButtonSize::bar);
    captioned->setLabel(ar ? QStringLiteral("تعديل") : QStringLiteral("Edit"));
    tiles.append(captioned);
    auto* off = new KavroGlyphTile(
        KavroGlyph::trash, [] {}, KavroButtonSize::regular);
    // The colour is looked up from the page because the tile has no parent until line() lays it
    // out.
    off->setColor(KavroColors::of(&page).danger);
    off->setTileEnabled(false);
    tiles.append(off);
    line("tiles", tiles);
    auto* hair = new KavroHairline(false);
    hair->setMinimumWidth(300);
    line("hairline", {hair});
    // The first item alone carries a count, so segments with and without one stand side by side.
    // The 1 given to each segmented control below is the value of the second item.
    const QList<KavroSegmentItem<int>> items{
        {0, ar ? QStringLiteral("محلي") : QStringLiteral("Dine in"), QStringLiteral("a"), QStringLiteral("2"),
         KavroGlyph::table},
        {1, ar ? QStringLiteral("سفري") : QStringLiteral("Pickup"), QStringLiteral("b"), {}, KavroGlyph::bag},
        {2,
         ar ? QStringLiteral("توصيل") : QStringLiteral("Delivery"),
         QStringLiteral("c"),
         {},
         KavroGlyph::bike}};
    for (auto [name, style, iconOnly] : {std::tuple{"buttons", KavroSegmentStyle::buttons, false},
                                         std::tuple{"track", KavroSegmentStyle::track, false},
                                         std::tuple{"icon-only", KavroSegmentStyle::track, true}}) {
      auto* seg = new KavroSegmented<int>(
          items, 1, [](const int&) {}, style, iconOnly);
      // Icons alone need less room, so that row gets 200 where the labelled ones get 420.
      seg->setFixedWidth(iconOnly ? 200 : 420);
      line(name, {seg});
    }
    // The picker starts on the choice that matches the look being drawn, so its selection agrees
    // with the page around it.
    auto* theme = new KavroThemePicker(
        look.dark ? ThemeChoice::dark : ThemeChoice::light, [](const ThemeChoice&) {},
        ar ? QStringLiteral("فاتح") : QStringLiteral("Light"),
        ar ? QStringLiteral("داكن") : QStringLiteral("Dark"),
        ar ? QStringLiteral("النظام") : QStringLiteral("System"));
    theme->setFixedWidth(420);
    line("theme", {theme});
    auto* language =
        new KavroLanguagePicker(ar ? QStringLiteral("ar") : QStringLiteral("en"), [](const QString&) {});
    language->setFixedWidth(300);
    line("language", {language});
    // Transitions timed by this clock get 300 ms to finish before the picture is taken.
    clock.advance(Millis{300});
    page.resize(page.sizeHint());
    const test::Shown shown = test::Shown::render(&page, QStringLiteral("chips_%1").arg(QLatin1StringView(look.name)));
    // Every chip, key, captioned tile, segment and picker reads whole.
    const QStringList words =
        ar ? QStringList{"محلي", "سفري", "توصيل", "الكل", "مدفوع", "تعديل", "فاتح", "داكن", "النظام"}
           : QStringList{"Dine in", "Pickup", "Delivery", "All", "neutral", "danger", "Edit", "Light", "Dark", "System"};
    // The keys show the same digits in both languages, so they are added to either list. Of the
    // English tones only "neutral" and "danger" are looked for.
    EXPECT_TRUE(shown.whole(words + QStringList{"5", "10", "15", "20"})) << look.name;
  }
}

// Renders the brand panel across the whole page with a symbol over it, then checks that the
// artwork paths follow direction and brightness and that each names a picture that loads.
TEST(ControlsGallery, BrandPanel) {
  for (const Look& look : kLooks) {
    ThemedPage page(look);
    page.resize(560, 720);
    auto* panel = new KavroBrandPanel(
        look.rtl ? QStringLiteral("كل طلب، في مكانه") : QStringLiteral("Every order, in its place"),
        look.rtl ? QStringLiteral("البيع والمطبخ والصندوق في شاشة واحدة")
                 : QStringLiteral("Selling, kitchen and till on one screen."),
        look.rtl ? QStringLiteral("نقطة بيع") : QStringLiteral("Point of sale"), look.rtl, &page);
    panel->setGeometry(page.rect());
    // Made after the panel, so as a later sibling it is stacked on top of it.
    auto* symbol = new KavroSymbol(56, 1.0, &page);
    symbol->move(look.rtl ? 40 : 460, 620);
    const QImage image(
        test::renderScreen(&page, QStringLiteral("brand_%1").arg(QLatin1StringView(look.name))));
    ASSERT_FALSE(image.isNull());
    // The watermark and lockup come from the artwork of the theme's brightness.
    EXPECT_FALSE(QImage(symbolAsset(look.dark)).isNull());
    // Right-to-left and dark gives lockup_arabic_reversed.png; left-to-right and light gives
    // lockup_latin.png, as the second argument is then empty.
    EXPECT_EQ(lockupAsset(look.rtl, look.dark),
              QStringLiteral(":/brand/lockup_%1%2.png")
                  .arg(look.rtl ? QStringLiteral("arabic") : QStringLiteral("latin"),
                       look.dark ? QStringLiteral("_reversed") : QString()));
    EXPECT_FALSE(QImage(lockupAsset(look.rtl, look.dark)).isNull());
  }
}

// The artwork read ahead on a worker is what the marks then paint: the picture of its brightness, scaled
// to the size drawn.
TEST(BrandArtwork, ReadAheadIsWhatTheMarksPaint) {
  // The ratio of 1.0 matches the one the symbol below is made with.
  preloadBrandArtwork(1.0);
  for (const bool dark : {false, true}) {
    ThemedPage page(Look{"artwork", dark, false});
    // The expected picture is chosen by dark, so the page must really have that brightness, or the
    // comparison would be between two different artworks.
    ASSERT_EQ(KavroThemeManager::forWidget(&page).isDark(), dark);
    KavroSymbol symbol(360, 1.0, &page);
    QImage painted(360, 360, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; clearing it makes the parts the mark leaves uncovered
    // comparable.
    painted.fill(Qt::transparent);
    // Passing DrawChildren alone leaves out the window background, which would otherwise fill in
    // behind the mark.
    symbol.render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
    // The comparison is exact, so the steps matter: scale smoothly first, then convert to the
    // painted image's format. Images in different formats do not compare equal.
    const QImage expected = QImage(symbolAsset(dark))
                                .scaled(360, 360, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(painted, expected) << (dark ? "dark" : "light");
  }
}

// The artwork as shipped ready to draw is the picture scaled as the screens would scale it, and a screen
// draws it from where the resource lies: nothing decoded, scaled or copied.
struct ReadyArtworkRow {
  const char* name;
  // True picks the symbol, false the lockup, which also varies by script.
  bool symbol;
  // In logical pixels; multiplied by ratio it gives the box in image pixels, so 220 × 28 at 2.0
  // becomes 440 × 56.
  QSizeF box;
  qreal ratio;
};

class BrandArtworkReady : public testing::TestWithParam<ReadyArtworkRow> {};

// Rebuilds each picture from the full artwork and expects the ready one to equal it pixel for
// pixel, then compares addresses to show that the ready image uses the resource's own memory.
TEST_P(BrandArtworkReady, IsThePictureScaledAsTheScreensScaleItAndDrawnWhereItLies) {
  const ReadyArtworkRow& row = GetParam();
  for (const bool dark : {false, true}) {
    for (const bool arabic : {false, true}) {
      // The symbol has no Arabic form, so a second pass would repeat the same path. Symbol rows
      // check two pictures, lockup rows four.
      if (row.symbol && arabic) continue;
      const QString path = row.symbol ? symbolAsset(dark) : lockupAsset(arabic, dark);
      SCOPED_TRACE(path.toStdString());
      const QImage ready = readyArtwork(path, row.box, row.ratio);
      ASSERT_FALSE(ready.isNull());
      const QImage full(path);
      // Fits the picture inside the box and keeps its shape. For instance, 1000 × 100 in a box of
      // 440 × 56 scales by the smaller factor, 0.44, to 440 × 44.
      const QSize pixels = QSizeF(full.size()).scaled(row.box * row.ratio, Qt::KeepAspectRatio).toSize();
      // Artwork is never enlarged: when the box asks for at least the full width, the picture is
      // used at its own size.
      const QImage expected =
          (pixels.width() >= full.width() ? full : full.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
      EXPECT_EQ(ready, expected);
      const QResource shipped(readyArtworkPath(path, row.box, row.ratio));
      // The pixels start 16 bytes into the resource, and equal pointers mean that no copy was
      // made. It has to be constBits(), because bits() would detach the image and return a new
      // address.
      EXPECT_EQ(ready.constBits(), shipped.data() + 16) << "drawn where it lies";
    }
  }
}

// Three boxes, each at ratios 1 and 2. The names become part of the test names, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Sizes, BrandArtworkReady,
    testing::Values(ReadyArtworkRow{"watermark_1x", true, QSizeF(360, 360), 1.0},
                    ReadyArtworkRow{"watermark_2x", true, QSizeF(360, 360), 2.0},
                    ReadyArtworkRow{"sign_in_symbol_1x", true, QSizeF(56, 56), 1.0},
                    ReadyArtworkRow{"sign_in_symbol_2x", true, QSizeF(56, 56), 2.0},
                    ReadyArtworkRow{"lockup_1x", false, QSizeF(220, 28), 1.0},
                    ReadyArtworkRow{"lockup_2x", false, QSizeF(220, 28), 2.0}),
    [](const testing::TestParamInfo<ReadyArtworkRow>& info) { return std::string(info.param.name); });

// Other sizes and ratios are read from the pictures as before.
TEST(BrandArtwork, NoneIsShippedReadyForOtherSizesOrRatios) {
  // The 360 box is shipped for ratios 1 and 2, yet 1.5 gives a null image and not the nearest
  // size. The 40 box has none even at ratio 1.
  EXPECT_TRUE(readyArtwork(symbolAsset(false), QSizeF(360, 360), 1.5).isNull());
  EXPECT_TRUE(readyArtwork(symbolAsset(false), QSizeF(40, 40), 1.0).isNull());
}

}  // namespace
}  // namespace kavro
