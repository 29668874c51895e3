// The sell tile: the name fitted to its width (also with a larger text scale), the badge beside the
// count disc, the border in and out of the cart, taps and long presses, the picture decoded at the
// shown width, and the gallery of tiles.
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

#include "design_system/design_support.h"
#include "design_system/playful.h"
#include "design_system/tokens/kavro_colors.h"
#include "feature_order/sell_tile.h"
#include "harness/screens.h"
#include "platform/local_image.h"
#include "toolkit/fake_clock.h"
#include "toolkit/text_scaler.h"

namespace kavro {
namespace {

// Unless a test says otherwise, items share one id and cost 1400 minor units, which the tile's
// label reads out as "SAR 14.00". The gallery passes the name as the id as well, so its tiles
// differ in both.
MenuItemView item(const QString& name, qint64 price = 1400, std::optional<QString> image = std::nullopt,
                  const QString& id = QStringLiteral("it-1")) {
  return MenuItemView({.id = id,
                       .name = name,
                       .categoryId = QStringLiteral("cat-coffee"),
                       .priceMinor = price,
                       .imagePath = std::move(image),
                       .active = true,
                       .kind = QStringLiteral("item")});
}

// The defaults give a tile outside the cart without badge or picture, the plain state that other
// states are compared with. The colour literal is an unsigned value, so QColor takes it as an RGB
// triplet and ignores the leading alpha byte.
SellTile::Data data(const QString& name, int inCart = 0, std::optional<QString> badge = std::nullopt) {
  return {item(name), QStringLiteral("SAR"), inCart, QColor(0xFF8B5E3C), std::move(badge)};
}

// --- name fitting ------------------------------------------------------------------------------------

struct FitCase {
  const char* label;
  qreal scale;        // the text scaler
  qreal boxPerWord;   // the box's width over the widest word's unscaled width at 15 (plus the 1 spared)
  // The font size, and whether the name may still take more than one line; {12, false} is the
  // one-line fallback at the smallest size.
  SellTileName::Fit expected;
};

class NameFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(NameFit, ShrinksAWordThatDoesNotFitAndFallsBackToOneLine) {
  const FitCase& c = GetParam();
  // The run of spaces makes the split into words meet more than a single separator.
  const QString name = QStringLiteral("Hazelnut   Macchiato");
  // Measured before the scaler below comes into force, so boxPerWord relates to the unscaled
  // width. A row with scale 1.3 and 1.1 words of room is then too narrow, although the same box
  // would do at scale 1.
  const qreal widest = SellTileName::widestWord(name, SellTileName::style(), Qt::LeftToRight);
  // With a word width near zero, each box would be about one unit wide and the rows would no
  // longer tell the cases apart, so the test stops here.
  ASSERT_GT(widest, 40);
  ScopedTextScale scale(c.scale);
  const qreal box = widest * c.boxPerWord + 1;
  EXPECT_EQ(SellTileName::fit(name, box, Qt::LeftToRight), c.expected);
  EXPECT_EQ(SellTileName::fit(name, box, Qt::RightToLeft), c.expected) << "direction does not change widths";
}

// The sizes follow from 15 * boxPerWord / scale, cut to a whole number and capped at 15. Room of
// 0.9 gives 13.5, so 13; 1.1 at scale 1.3 gives 12.7, so 12; 1.4 at 1.3 gives 16.2, so 15 stays.
// Room of 0.6 gives 9, and 0.8 at 1.3 gives 9.2; both are under 12, so the name goes to one line
// at 12.
INSTANTIATE_TEST_SUITE_P(
    Widths, NameFit,
    ::testing::Values(FitCase{"fits", 1.0, 1.0, {15, true}},
                      FitCase{"shrinks", 1.0, 0.9, {13, true}},
                      FitCase{"never_below_twelve_then_one_line", 1.0, 0.6, {12, false}},
                      FitCase{"fits_at_one_but_shrinks_when_scaled", 1.3, 1.1, {12, true}},
                      FitCase{"scaled_still_fits_when_wide", 1.3, 1.4, {15, true}},
                      FitCase{"scaled_one_line", 1.3, 0.8, {12, false}}),
    [](const auto& info) { return std::string(info.param.label); });

// A name of blanks has no word that could be too wide, so even a box of 10 gives the default fit.
// An infinite width must give the same and not upset the arithmetic.
TEST(NameFitEdges, NoWordsOrAnUnboundedBoxFit) {
  EXPECT_EQ(SellTileName::fit(QStringLiteral("   "), 10, Qt::LeftToRight), SellTileName::Fit{});
  EXPECT_EQ(SellTileName::fit(QStringLiteral("Cappuccino"), std::numeric_limits<qreal>::infinity(), Qt::LeftToRight),
            SellTileName::Fit{});
  // Set after the two fits, which therefore run unscaled; the box height alone is read at twice
  // the text size.
  ScopedTextScale scale(2.0);
  EXPECT_DOUBLE_EQ(SellTileName::boxHeight(), 75);
}

// --- the tile ----------------------------------------------------------------------------------------

class SellTileTest : public ::testing::Test {
 protected:
  // The page is the tile's parent and deletes it, so tests keep the bare pointer. Tiles made in
  // one test lie on top of each other at (10, 10), which does no harm where geometry and state are
  // read from each tile separately.
  SellTile* make(SellTile::Data d, QSize size = {170, 210}) {
    auto* tile = new SellTile(
        std::move(d), [this](QPointF at) { taps.push_back(at); }, [this] { ++longPresses; }, &page);
    tile->setGeometry(QRect(QPoint(10, 10), size));
    return tile;
  }

  // A latte with a dark-yellow picture of `size`, in a media folder of the test's own.
  SellTile::Data latteWithPicture(QSize size) {
    // The ASSERT macros return without a value and so cannot be used in a function that returns
    // data; a failure here is recorded and the helper goes on.
    EXPECT_TRUE(media.isValid());
    // A setting shared by the whole process, not by the tile, which is why the destructor has to
    // put it back.
    LocalImages::setMediaFolder(media.path());
    const QString path = media.filePath(QStringLiteral("latte.png"));
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkYellow);
    EXPECT_TRUE(picture.save(path));
    SellTile::Data d = data(QStringLiteral("Latte"));
    // data() has no parameter for a picture, so the item is replaced by one with the same name and
    // price plus the path. Apart from the picture, this tile equals data("Latte").
    d.item = item(QStringLiteral("Latte"), 1400, path);
    return d;
  }
  // Runs before the members are destroyed, so the shared setting is changed back before the
  // temporary folder is deleted, and the next test does not inherit a path that is gone.
  ~SellTileTest() override { LocalImages::setMediaFolder(QString()); }

  QTemporaryDir media;
  // Declared before the page, so it is built first and destroyed last: the page and its tiles
  // spend their whole life on fake time.
  ScopedFakeClock clock;
  test::ThemedPage page{test::kLooks[0]};
  std::vector<QPointF> taps;
  int longPresses = 0;
};

TEST_F(SellTileTest, TheBadgeEndsFurtherFromTheEndBesideTheCountDisc) {
  // Long enough to fill all the room it gets, so its right edge shows the limit the tile sets and
  // not the width of the text.
  const QString longBadge = QStringLiteral("combo of the day with a long name");
  SellTile* plain = make(data(QStringLiteral("Latte"), 0, longBadge));
  SellTile* inCart = make(data(QStringLiteral("Latte"), 3, longBadge));
  ASSERT_TRUE(plain->badgeBox() && inCart->badgeBox());
  EXPECT_EQ(plain->badgeBox()->left(), 8);
  EXPECT_EQ(plain->badgeBox()->top(), 8);
  EXPECT_EQ(plain->badgeBox()->right(), 170 - 8);
  // With the disc the badge has to stop at 138 instead of 162, which is 24 earlier, while the disc
  // itself ends at 162, where the plain tile's badge did.
  EXPECT_EQ(inCart->badgeBox()->right(), 170 - 32);
  EXPECT_FALSE(plain->discBox().has_value());
  ASSERT_TRUE(inCart->discBox().has_value());
  EXPECT_EQ(inCart->discBox()->top(), 8);
  EXPECT_EQ(inCart->discBox()->right(), 170 - 8);
  EXPECT_GE(inCart->discBox()->width(), 26);

  const KavroColors& colors = KavroColors::of(plain);
  EXPECT_EQ(plain->borderWidth(), 1);
  EXPECT_EQ(plain->borderColor(), colors.hairline);
  // No time has passed since this tile was made with three in the cart, so a first state has to
  // stand at its final border; the animation belongs to later changes.
  EXPECT_EQ(inCart->borderWidth(), 2);
  EXPECT_EQ(inCart->borderColor(), colors.accent);
  // A badge that is short keeps its own width.
  SellTile* shortBadge = make(data(QStringLiteral("Latte"), 0, QStringLiteral("Combo")));
  EXPECT_LT(shortBadge->badgeBox()->right(), 170 - 8);
}

TEST_F(SellTileTest, TheCardAnimatesIntoTheCartAndTheDiscPopsOnEveryChange) {
  SellTile* tile = make(data(QStringLiteral("Latte")));
  page.show();
  EXPECT_FALSE(tile->discNudge().isPlaying()) << "the first state plays nothing";
  tile->setData(data(QStringLiteral("Latte"), 1));
  EXPECT_TRUE(tile->discNudge().isPlaying());
  // Picked to fall inside the border's animation, so the width must lie strictly between 1 and 2.
  // The 400 ms after it bring both the border and the disc's pop to their end.
  clock.advance(Millis{110});
  EXPECT_GT(tile->borderWidth(), 1);
  EXPECT_LT(tile->borderWidth(), 2);
  clock.advance(Millis{400});
  EXPECT_EQ(tile->borderWidth(), 2);
  EXPECT_FALSE(tile->discNudge().isPlaying());

  // A count that falls pops too; the same count does not.
  tile->setData(data(QStringLiteral("Latte"), 1));
  EXPECT_FALSE(tile->discNudge().isPlaying());
  tile->setData(data(QStringLiteral("Latte"), 2));
  EXPECT_TRUE(tile->discNudge().isPlaying());
  // Lets the pop of the previous change run out; otherwise the next isPlaying() could be true
  // because of the old one.
  clock.advance(Millis{500});
  tile->setData(data(QStringLiteral("Latte"), 1));
  EXPECT_TRUE(tile->discNudge().isPlaying());
  clock.advance(Millis{500});
  tile->setData(data(QStringLiteral("Latte"), 0));
  // With the count at 0 the disc has gone and the border is back at its width outside the cart.
  clock.advance(Millis{300});
  EXPECT_EQ(tile->borderWidth(), 1);
  EXPECT_FALSE(tile->discBox().has_value());
}

TEST_F(SellTileTest, ATapReportsTheCentreAndALongPressIsTheTiles) {
  test::HapticRecorder haptics;
  SellTile* tile = make(data(QStringLiteral("A very long name that will be cut short")));
  // The tile has a geometry of its own already, but its page is not shown, so there is no place on
  // the screen to report yet.
  EXPECT_EQ(tile->tapPoint(), QPointF(0, 0)) << "not laid out on screen yet";
  // The tile reaches to 180 by 220 in the page, so this size leaves it uncovered and its centre
  // can be tapped.
  page.resize(300, 300);
  page.show();
  test::tap(tile, clock);
  ASSERT_EQ(taps.size(), 1u);
  // The rectangle is turned into a QRectF before its centre is taken. For 170 by 210 that gives
  // (85, 105); QRect::center() works in whole pixels and would give (84, 104).
  EXPECT_EQ(taps[0], tile->mapToGlobal(QRectF(tile->rect()).center()));
  EXPECT_EQ(haptics.events, (std::vector<std::string>{"selection"}));

  haptics.events.clear();
  // Held for 800 ms, the press counts as long. The "selection" haptic still comes first, as for a
  // tap, and "impact" follows it.
  test::tap(tile, clock, Millis{800});
  EXPECT_EQ(longPresses, 1);
  EXPECT_EQ(taps.size(), 1u) << "a long press taps nothing";
  EXPECT_EQ(haptics.events, (std::vector<std::string>{"selection", "impact"}));
  EXPECT_FALSE(KavroHoldHints::enabledOf(tile)) << "no hint of the cut name shadows the long press";
}

TEST_F(SellTileTest, AssistiveTechnologyHearsNameBadgeAndPrice) {
  SellTile* tile = make(data(QStringLiteral("Breakfast meal"), 2, QStringLiteral("Combo")));
  // Name, badge, price and count are joined in this order. Without a badge or a count the part is
  // left out entirely, as the second label shows, so no empty comma is read.
  EXPECT_EQ(tile->accessibleLabel(), QStringLiteral("Breakfast meal, Combo, SAR 14.00, 2\u00D7"));
  tile->setData(data(QStringLiteral("Latte")));
  EXPECT_EQ(tile->accessibleLabel(), QStringLiteral("Latte, SAR 14.00"));
}

TEST_F(SellTileTest, APictureIsDecodedAtTheShownWidthAndAFailingOneGivesTheMonogram) {
  // The pixmap cache is shared by the process, so a picture kept by an earlier test must not
  // answer in place of a fresh decode.
  QPixmapCache::clear();
  // Far wider than the tile, so a pixmap of exactly the tile's width can't be the file's own size.
  SellTile* tile = make(latteWithPicture(QSize(1200, 900)));
  page.show();
  // Sizes are compared in device pixels: a tile 170 wide needs 340 of them at a ratio of 2.
  const qreal ratio = tile->devicePixelRatioF();
  EXPECT_TRUE(tile->showsPicture());
  EXPECT_EQ(tile->pictureSize().width(), qRound(170 * ratio));
  tile->resize(200, 240);
  EXPECT_EQ(tile->pictureSize().width(), qRound(200 * ratio)) << "follows the shown width";

  SellTile::Data missing = data(QStringLiteral("Latte"));
  // This file is not written by the test. The media folder was already set by latteWithPicture()
  // above, so the path lies inside it and only the loading fails.
  missing.item = item(QStringLiteral("Latte"), 1400, media.filePath(QStringLiteral("gone.png")));
  SellTile* failing = make(missing);
  SellTile* without = make(data(QStringLiteral("Latte")));
  // Children added to a page that is already visible stay hidden until they are shown themselves.
  // Without this the two checks could pass merely because nothing was painted.
  failing->show();
  without->show();
  EXPECT_FALSE(failing->showsPicture());
  EXPECT_FALSE(without->showsPicture());
}

TEST_F(SellTileTest, TheThumbnailKeptBetweenPaintsFollowsNameColourThemeDirectionAndPicture) {
  SellTile* tile = make(data(QStringLiteral("Latte")));
  page.resize(200, 240);
  page.show();
  const QRect thumb = tile->pictureArea().toAlignedRect();
  const auto shot = [&] { return tile->grab(thumb).toImage(); };
  const QImage latte = shot();
  // The second shot may come from the kept copy, so it must equal the first pixel for pixel.
  EXPECT_EQ(shot(), latte) << "drawn again the same";
  // A picture drawn afresh (scaled, as a pressed tile is) looks as the kept copy does.
  {
    // Painting at twice the size and shrinking afterwards gives a thumbnail drawn at another scale
    // than the kept copy. The format is matched last, so both images are read alike.
    QImage scaled(thumb.size() * 2, QImage::Format_ARGB32_Premultiplied);
    scaled.fill(Qt::transparent);
    QPainter p(&scaled);
    p.scale(2, 2);
    tile->render(&p, QPoint(), QRegion(thumb));
    p.end();
    const QImage down = scaled.scaled(thumb.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(latte.format());
    // The loop reads both images at the same x and y, so differing sizes would run past the end of
    // one of them.
    ASSERT_EQ(down.size(), latte.size());
    qint64 off = 0;
    for (int y = 0; y < latte.height(); ++y)
      for (int x = 0; x < latte.width(); ++x) {
        const QRgb a = latte.pixel(x, y), b = down.pixel(x, y);
        off += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
      }
    // Scaling changes edges slightly, so the mean is limited instead of asking for equal pixels.
    // Every channel off by 3 out of 255 would give 3.0 and pass; a missing letter or a shifted
    // background is meant to lift the mean above 4.
    EXPECT_LT(double(off) / (3.0 * latte.width() * latte.height()), 4.0) << "mean difference per channel";
  }

  struct Change {
    const char* what;
    std::function<void()> make;
    std::function<void()> undo;
  };
  SellTile::Data teal = data(QStringLiteral("Latte"));
  teal.color = QColor(0xFF2E7D6B);
  const std::vector<Change> changes{
      {"name", [&] { tile->setData(data(QStringLiteral("Mocha"))); }, [&] { tile->setData(data(QStringLiteral("Latte"))); }},
      {"colour", [&] { tile->setData(teal); }, [&] { tile->setData(data(QStringLiteral("Latte"))); }},
      {"theme", [&] { page.theme().setChoice(ThemeChoice::dark); }, [&] { page.theme().setChoice(ThemeChoice::light); }},
      {"direction", [&] { page.setLayoutDirection(Qt::RightToLeft); }, [&] { page.setLayoutDirection(Qt::LeftToRight); }},
  };
  // Each change starts from the first picture and must return to it. The first check catches a
  // kept copy that ignores the change, the second one that is not renewed on the way back.
  for (const Change& change : changes) {
    change.make();
    EXPECT_NE(shot(), latte) << change.what;
    change.undo();
    EXPECT_EQ(shot(), latte) << change.what << " undone";
  }

  tile->setData(latteWithPicture(QSize(400, 300)));
  const QImage pictured = shot();
  // The picture is one flat colour and PNG loses nothing, so whatever the scaling or cropping, the
  // centre must have exactly this colour.
  EXPECT_EQ(pictured.pixel(pictured.rect().center()), QColor(Qt::darkYellow).rgb());
  tile->setData(data(QStringLiteral("Latte")));
  EXPECT_EQ(shot(), latte) << "the monogram again once the picture is gone";
}

// --- gallery -----------------------------------------------------------------------------------------

TEST(SellTileGallery, TilesAtPhoneAndTabletWidths) {
  ScopedFakeClock clock;
  QTemporaryDir media;
  ASSERT_TRUE(media.isValid());
  // There is no fixture here, so the test sets the shared folder itself and resets it on its last
  // line.
  LocalImages::setMediaFolder(media.path());
  // A picture drawn here: a warm wash with a cup-like disc.
  const QString path = media.filePath(QStringLiteral("cup.png"));
  {
    QImage picture(480, 360, QImage::Format_RGB32);
    picture.fill(QColor(0xE9DCCB));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xB27A4B));
    p.drawEllipse(QPointF(240, 180), 110, 110);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(240, 180), 60, 60);
    p.end();
    ASSERT_TRUE(picture.save(path));
  }
  struct Width {
    const char* name;
    int width;
    int height;
  };
  for (const Width& size : {Width{"phone", 150, 196}, Width{"tablet", 190, 232}}) {
    for (const test::Look& look : test::kLooks) {
      test::ThemedPage page(look);
      // Room for four columns and two rows with 12 around and between the tiles. For the phone
      // that is 4 * 162 + 12 = 660 by 2 * 208 + 12 = 428.
      page.resize(4 * (size.width + 12) + 12, 2 * (size.height + 12) + 12);
      auto* grid = new QGridLayout(&page);
      grid->setSpacing(12);
      grid->setContentsMargins(12, 12, 12, 12);
      const bool ar = look.rtl;
      auto tile = [&](const QString& name, int inCart, std::optional<QString> badge, std::optional<QString> image,
                      QColor color) {
        SellTile::Data d{item(name, 1850, std::move(image), name), QStringLiteral("SAR"), inCart, color,
                         std::move(badge)};
        // Made without a parent; addWidget() on the page's layout hands the tile to the page,
        // which deletes it at the end of the round.
        auto* t = new SellTile(std::move(d), [](QPointF) {}, [] {});
        t->setFixedSize(size.width, size.height);
        return t;
      };
      const QString combo = ar ? QStringLiteral("كومبو") : QStringLiteral("Combo");
      grid->addWidget(tile(ar ? QStringLiteral("لاتيه") : QStringLiteral("Latte"), 0, std::nullopt, path,
                           QColor(0xFF8B5E3C)), 0, 0);
      grid->addWidget(tile(ar ? QStringLiteral("لاتيه مثلج") : QStringLiteral("Iced latte"), 2, std::nullopt, path,
                           QColor(0xFF8B5E3C)), 0, 1);
      grid->addWidget(tile(ar ? QStringLiteral("شاي كرك") : QStringLiteral("Karak tea"), 0, std::nullopt,
                           std::nullopt, QColor(0xFF2E7D6B)), 0, 2);
      grid->addWidget(tile(ar ? QStringLiteral("كرواسون بالزبدة") : QStringLiteral("Butter croissant"), 1,
                           std::nullopt, std::nullopt, QColor(0xFFC27C2C)), 0, 3);
      // One word without a place to break, the same in both languages, to show the name at its
      // tightest.
      grid->addWidget(tile(QStringLiteral("Supercalifragilisticexpialidocious"), 0, std::nullopt, std::nullopt,
                           QColor(0xFF6A4C93)), 1, 0);
      grid->addWidget(tile(ar ? QStringLiteral("وجبة الإفطار") : QStringLiteral("Breakfast meal"), 0, combo,
                           std::nullopt, QColor(0xFFB5533C)), 1, 1);
      // The fullest tile: a count of two digits beside a badge, with a picture beneath.
      grid->addWidget(tile(ar ? QStringLiteral("قهوة وكرواسون") : QStringLiteral("Coffee & croissant"), 12, combo,
                           path, QColor(0xFFB5533C)), 1, 2);
      grid->addWidget(tile(ar ? QStringLiteral("ماء") : QStringLiteral("Water"), 7, std::nullopt, std::nullopt,
                           QColor(0xFF3A7CA5)), 1, 3);
      page.show();
      // Moves fake time on before the page is drawn, so animations that start with the first show
      // are past their course and the image comes out the same on each run.
      clock.advance(Millis{600});
      test::renderScreen(&page, QStringLiteral("sell_tiles_%1_%2").arg(QLatin1String(size.name),
                                                                       QLatin1String(look.name)));
    }
  }
  LocalImages::setMediaFolder(QString());
}

}  // namespace
}  // namespace kavro
