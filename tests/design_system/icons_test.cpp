/*
 * Checks how an icon name becomes something drawable: a glyph, a character of the icon font, or
 * nothing. The name tables and resolveIcon are tested first, then the font's drawing, and last
 * KavroIcon, which resolves its name again when the name or the layout direction changes. Expected
 * font icons are given by the font's own names and turned into codepoints through the table under
 * test, so no codepoint is written down here.
 */
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QImage>
#include <QPainter>

#include "design_system/icons.h"

namespace kavro {
namespace {

using Kind = ResolvedIcon::Kind;

struct ResolveCase {
  const char* name;
  // Kept apart from "" so that both a null and an empty string are passed to the resolver.
  const char* icon;  // null: no name
  bool rtl;
  Kind kind;
  // Compared just for glyph rows; font rows and unresolved rows leave it at its default.
  KavroGlyph glyph;      // when a glyph
  const char* fontName;  // when a font icon: the font's own name
};
// GoogleTest finds this through the type's namespace and prints the row's name on failure, instead
// of the bytes of the struct.
void PrintTo(const ResolveCase& c, std::ostream* os) {
  *os << c.name;
}

class ResolveIcon : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveIcon, Resolves) {
  const ResolveCase& c = GetParam();
  const ResolvedIcon resolved = resolveIcon(c.icon ? QString::fromLatin1(c.icon) : QString(), c.rtl);
  // A wrong kind ends the test, because the glyph or codepoint would mean nothing then.
  ASSERT_EQ(resolved.kind, c.kind);
  if (c.kind == Kind::glyph) {
    EXPECT_EQ(resolved.glyph, c.glyph);
  }
  if (c.kind == Kind::font) {
    QString fontName;
    std::optional<char32_t> expected;
    // Find the codepoint of the expected font icon through any table name that shows it.
    for (const QString& name : fontIconNames()) {
      // The second argument receives the font's own name for the icon, which can differ from the
      // name looked up: "fork.knife" yields "utensils-crossed".
      if (fontIconForName(name, &fontName) && fontName == QLatin1StringView(c.fontName)) {
        expected = fontIconForName(name);
        break;
      }
    }
    // Fails when no name in the table leads to the expected font icon, for instance after a
    // misspelling in the row, and keeps the dereference below valid.
    ASSERT_TRUE(expected) << c.fontName;
    EXPECT_EQ(resolved.codepoint, *expected);
  }
}

constexpr auto G = Kind::glyph;
constexpr auto F = Kind::font;
constexpr auto N = Kind::none;

// A glyph name stays the same glyph in both directions, since the glyph's own mirroring turns it.
// Font icons cannot rely on that, so right to left the dotted name is swapped for its opposite:
// "chevron.right" is looked up as "chevron.left" and gives "chevron-left". Hyphenated names name
// one exact picture and stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Names, ResolveIcon,
    testing::Values(
        ResolveCase{"xmark_ltr", "xmark", false, G, KavroGlyph::close, nullptr},
        ResolveCase{"xmark_rtl", "xmark", true, G, KavroGlyph::close, nullptr},
        ResolveCase{"chevron_forward_rtl_is_the_glyph", "chevron.forward", true, G,
                    KavroGlyph::chevronForward, nullptr},
        ResolveCase{"chevron_backward_rtl_is_the_glyph", "chevron.backward", true, G, KavroGlyph::chevronBack,
                    nullptr},
        ResolveCase{"arrow_right_circle_rtl_is_the_glyph", "arrow.right.circle", true, G,
                    KavroGlyph::chevronForward, nullptr},
        ResolveCase{"chevron_right_ltr", "chevron.right", false, F, {}, "chevron-right"},
        ResolveCase{"chevron_right_rtl_swaps", "chevron.right", true, F, {}, "chevron-left"},
        ResolveCase{"chevron_left_rtl_swaps", "chevron.left", true, F, {}, "chevron-right"},
        ResolveCase{"arrow_left_circle_ltr", "arrow.left.circle", false, F, {}, "circle-arrow-left"},
        ResolveCase{"arrow_left_circle_rtl_swaps", "arrow.left.circle", true, F, {}, "circle-arrow-right"},
        ResolveCase{"hyphenated_names_do_not_swap", "chevron-right", true, F, {}, "chevron-right"},
        ResolveCase{"bell_fill_is_bell", "bell.fill", false, G, KavroGlyph::bell, nullptr},
        ResolveCase{"trash_fill_is_trash", "trash.fill", false, G, KavroGlyph::trash, nullptr},
        ResolveCase{"people_fill_is_people", "person.2.fill", false, G, KavroGlyph::users, nullptr},
        ResolveCase{"category_name", "cat.coffee", false, F, {}, "coffee"},
        ResolveCase{"fork_knife", "fork.knife", true, F, {}, "utensils-crossed"},
        ResolveCase{"unknown", "no.such.icon", false, N, {}, nullptr},
        ResolveCase{"empty", "", false, N, {}, nullptr},
        ResolveCase{"absent", nullptr, true, N, {}, nullptr}),
    [](const testing::TestParamInfo<ResolveCase>& info) { return std::string(info.param.name); });

TEST(IconTables, HaveTheirNamesAndEveryFontIconExists) {
  // Adding or removing a name in either table means changing these totals.
  EXPECT_EQ(glyphIconNames().size(), 85);
  // 263 names only the font answers, and "arrow.right.circle" for the right-to-left swap.
  EXPECT_EQ(fontIconNames().size(), 264);
  for (const QString& name : glyphIconNames()) {
    // The one name in both tables. Asked for directly it is a glyph, but the right-to-left swap of
    // "arrow.left.circle" needs its font icon.
    if (name != u"arrow.right.circle") {
      EXPECT_FALSE(fontIconForName(name)) << name.toStdString();
    }
  }
  for (const QString& name : fontIconNames()) {
    const auto codepoint = fontIconForName(name);
    // Stops before the dereference below if a listed name has no codepoint.
    ASSERT_TRUE(codepoint);
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintFontIcon(p, QRectF(0, 0, 24, 24), *codepoint, Qt::black);
    // Ends painting before the pixels are read.
    p.end();
    // Counts pixels with any ink at all. More than 10 of the 576 are asked for, so a blank
    // character fails while a thin icon still passes.
    int inked = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) inked += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(inked, 10) << name.toStdString();
  }
}

TEST(FontIcons, SitOnTheSameGridAsTheGlyphs) {
  // The font's "x" is drawn like the close glyph: strokes from 6 to 18 on the 24-unit grid, about 2 wide.
  QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  paintFontIcon(p, QRectF(0, 0, 48, 48), *fontIconForName(u"x"), Qt::black);
  p.end();
  // Starts empty and grows to the smallest rectangle around the inked pixels.
  QRect ink;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x)
      if (qAlpha(image.pixel(x, y)) > 127) ink |= QRect(x, y, 1, 1);
  // The grid's centre, 12, falls on pixel 24 at two pixels per unit.
  EXPECT_NEAR(ink.center().x(), 24, 1.5);
  EXPECT_NEAR(ink.center().y(), 24, 1.5);
  // From 6 to 18 is 12 units or 24 pixels, and the stroke's ends add a little. The tolerance
  // accepts 23 to 29.
  EXPECT_NEAR(ink.width(), 26, 3);
  EXPECT_NEAR(ink.height(), 26, 3);
}

TEST(IconTables, OnlyTheListedGroupsShareAFontIcon) {
  // Each inner list holds the names that must all lead to one font icon. A new alias has to be
  // added to its group, or the pair check below fails.
  const QList<QStringList> groups = {
      {"chevron.left", "chevron-left"},
      {"chevron.right", "chevron-right"},
      {"arrow.up.circle", "arrow-up-circle"},
      {"arrow.down.circle", "arrow-down-circle"},
      {"mappin.and.ellipse", "map-pin"},
      {"line.3.horizontal.decrease.circle", "list-filter"},
      {"shippingbox", "package"},
      {"building.2", "building-2"},
      {"bank", "building.columns", "landmark"},
      {"storefront", "store"},
      {"layers", "square.stack.3d.up.fill", "layers-3"},
      {"clock.arrow.circlepath", "history"},
      {"house", "home"},
      {"sun.max", "sun"},
      {"note.text", "doc.text", "file-text"},
      {"tray.and.arrow.down", "download"},
      {"iphone", "smartphone"},
      {"rotate.left", "rotate-ccw"},
      {"rotate.right", "rotate-cw"},
      {"chart.pie", "pie-chart"},
      {"fork.knife", "utensils-crossed"},
      {"cup.and.saucer", "cat.coffee", "cat.mocha", "cat.tea", "coffee"},
      {"croissant", "cat.bakery"},
      {"cat.lunch", "sandwich"},
      {"cat.drink", "cup-soda"},
      {"cat.matcha", "leaf"},
      {"alert-circle", "circle-alert"},
      {"alert-triangle", "triangle-alert"},
      {"check-circle-2", "circle-check"},
      {"circle-help", "help-circle"},
      {"circle-pause", "pause-circle"},
  };
  // Maps a name to the index of its group. A name listed twice would keep just the later group.
  QHash<QString, int> groupOf;
  for (int i = 0; i < groups.size(); ++i)
    for (const QString& name : groups[i]) groupOf.insert(name, i);
  const QStringList names = fontIconNames();
  for (qsizetype i = 0; i < names.size(); ++i) {
    // Starts after i, so each pair is compared once and no name is compared with itself.
    for (qsizetype j = i + 1; j < names.size(); ++j) {
      // A name outside the groups gets a negative number of its own, such as -1 for index 0 and -2
      // for index 1. Two such names therefore never count as sharing a group, nor does one of them
      // match a real group, which starts at 0.
      const bool sameGroup = groupOf.value(names[i], -1 - int(i)) == groupOf.value(names[j], -1 - int(j));
      // Works in both directions: it fails when unlisted names share an icon and also when names
      // of one group no longer do.
      EXPECT_EQ(*fontIconForName(names[i]) == *fontIconForName(names[j]), sameGroup)
          << names[i].toStdString() << " / " << names[j].toStdString();
    }
  }
}

TEST(KavroIcon, UnresolvedNamesTakeNoSpaceAndDirectionChangesResolveAgain) {
  QWidget row;
  auto* layout = new QHBoxLayout(&row);
  auto* unknown = new KavroIcon(QStringLiteral("no.such.icon"), 20);
  auto* absent = new KavroIcon(QString(), 20);
  auto* chevron = new KavroIcon(QStringLiteral("chevron.right"), 20);
  // Adding to the layout makes the icons children of the row, which deletes them and passes its
  // direction on to them.
  layout->addWidget(unknown);
  layout->addWidget(absent);
  layout->addWidget(chevron);
  // An unresolved icon asks for no room, so a missing name leaves no icon-sized gap in the row.
  EXPECT_EQ(unknown->sizeHint(), QSize(0, 0));
  EXPECT_EQ(absent->size(), QSize(0, 0));
  EXPECT_EQ(chevron->size(), QSize(20, 20));
  // Taken before the direction changes, to compare with afterwards.
  const ResolvedIcon ltr = chevron->resolved();
  // Set on the parent alone; the icon has to react to the direction it inherits.
  row.setLayoutDirection(Qt::RightToLeft);
  EXPECT_EQ(chevron->resolved(), resolveIcon(u"chevron.right", true));
  // Guards against a resolver that ignores direction, which would satisfy the line above with the
  // same icon twice.
  EXPECT_NE(chevron->resolved(), ltr);
  chevron->setName(QStringLiteral("xmark"));
  EXPECT_EQ(chevron->resolved().kind, Kind::glyph);
  unknown->setName(QStringLiteral("coffee"));
  // The icon kept its requested size of 20 while it had nothing to show, and takes it up once the
  // name resolves.
  EXPECT_EQ(unknown->size(), QSize(20, 20));
}

}  // namespace
}  // namespace kavro
