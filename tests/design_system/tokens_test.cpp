/*
 * Pins the design system's values: colour parsing, the light and dark palettes, tones, springs,
 * control measures, text styles and shadows. Most cases read a token through its accessor and
 * compare it with a literal, so changing a design value means changing the number here too. The
 * relations between tokens are checked as well, such as roles that share a colour or styles that
 * are one object. Shadows are also painted into an image and judged by the alpha of sampled
 * pixels, with small tolerances for rounding.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <array>

#include "design_system/brand.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_controls.h"
#include "design_system/tokens/kavro_elevation.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/tokens/motion.h"
#include "toolkit/curves.h"
#include "toolkit/simulation.h"

namespace kavro {
namespace {

// One input for the parser; expected is 0xAARRGGBB, so the leading FF in the cases means opaque.
struct HexCase {
  const char* name;
  const char* text;
  QRgb expected;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of HexCase;
// without it a failure would print the struct's raw bytes.
void PrintTo(const HexCase& c, std::ostream* os) {
  *os << c.name;
}

class HexColor : public testing::TestWithParam<HexCase> {};

// Comparing rgba() rather than rgb() also checks the alpha. The text is read as UTF-8 so that the
// Arabic digits arrive as digits and not as stray Latin-1 characters.
TEST_P(HexColor, Parses) {
  EXPECT_EQ(hexColor(QString::fromUtf8(GetParam().text)).rgba(), GetParam().expected) << GetParam().text;
}

// Accepted text keeps its low 24 bits and is made opaque: 80FF0000 gives FF0000, and FF gives
// 0000FF, a blue. Refused text gives opaque black. The seventeen-digit case ends in 0F7A8A, so a
// parser that merely kept the low bits would return that colour instead of black. The names become
// part of the test names, so they must be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexColor,
    testing::Values(HexCase{"six_digits", "0F7A8A", 0xFF0F7A8A},
                    HexCase{"leading_hash", "#0F7A8A", 0xFF0F7A8A},
                    HexCase{"lower_case", "#0f7a8a", 0xFF0F7A8A},
                    HexCase{"eight_digits_lose_alpha", "80FF0000", 0xFFFF0000},
                    HexCase{"eight_digits_with_hash", "#00FF0000", 0xFFFF0000},
                    HexCase{"short_is_low_bits", "FF", 0xFF0000FF}, HexCase{"empty", "", 0xFF000000},
                    HexCase{"hash_only", "#", 0xFF000000}, HexCase{"word", "teal", 0xFF000000},
                    HexCase{"second_hash_stays", "##0F7A8A", 0xFF000000},
                    HexCase{"arabic_digits", "\u0661\u0662\u0663\u0664\u0665\u0666", 0xFF000000},
                    // The catalogue's reading: blanks and more than 16 digits are not a colour.
                    HexCase{"blanks_around", " #0F7A8A ", 0xFF000000},
                    HexCase{"seventeen_digits", "#100000000000F7A8A", 0xFF000000}),
    [](const testing::TestParamInfo<HexCase>& info) { return std::string(info.param.name); });

TEST(KavroColors, RolesCoverEveryMemberOnceInDeclarationOrder) {
  const auto& roles = KavroColors::roles();
  // Every member once: poke each role of a copy and see exactly that member change.
  for (const auto& role : roles) {
    KavroColors poked = KavroColors::light();
    poked.*role.member = QColor(1, 2, 3);
    int changed = 0;
    // Counts roles that differ, so two roles pointing at one member would both change and give 2.
    // A role whose light colour were already (1, 2, 3) would give 0.
    for (const auto& other : roles) changed += (poked.*other.member != KavroColors::light().*other.member);
    EXPECT_EQ(changed, 1) << role.name;
  }
  EXPECT_STREQ(roles.front().name, "canvas");
  EXPECT_STREQ(roles.back().name, "infoSoft");
  // Adding a colour member changes the size and fails here, even if nobody touched the role list.
  EXPECT_EQ(sizeof(KavroColors), 30 * sizeof(QColor));
}

TEST(KavroColors, PalettesKeepTheirFixedRelations) {
  for (const KavroColors* c : {&KavroColors::light(), &KavroColors::dark()}) {
    for (const auto& role : KavroColors::roles()) EXPECT_EQ((c->*role.member).alpha(), 255) << role.name;
    // These pairs hold within each palette, so recolouring one of a pair means recolouring the
    // other.
    EXPECT_EQ(c->inkMid, c->slate);
    EXPECT_EQ(c->inkSoft, c->slateSoft);
    EXPECT_EQ(c->surface, c->surfaceRaised);
    EXPECT_EQ(c->onChrome.rgba(), 0xFFEAF0F1);
  }
  // Checked for the light palette alone, whereas onChrome above has one value in both.
  EXPECT_EQ(KavroColors::light().chrome, KavroColors::light().ink);
  EXPECT_EQ(KavroColors::light().canvas.rgba(), 0xFFF1F3F3);
  EXPECT_EQ(KavroColors::dark().canvas.rgba(), 0xFF0F1A1E);
}

TEST(KavroColors, LerpEndsAtEitherPaletteAndBlendsChannelByChannel) {
  const KavroColors& light = KavroColors::light();
  const KavroColors& dark = KavroColors::dark();
  EXPECT_EQ(light.lerp(&dark, 0.0), light);
  EXPECT_EQ(light.lerp(&dark, 1.0), dark);
  // A null target leaves the palette as it is, whatever t is.
  EXPECT_EQ(light.lerp(nullptr, 0.7), light);
  // The + 1 rounds halves up: red is (241 + 15) / 2 = 128, green 134.5 becomes 135, and blue 136.5
  // becomes 137.
  const KavroColors half = light.lerp(&dark, 0.5);
  // canvas: F1 F3 F3 -> 0F 1A 1E
  EXPECT_EQ(half.canvas, QColor((0xF1 + 0x0F + 1) / 2, (0xF3 + 0x1A + 1) / 2, (0xF3 + 0x1E + 1) / 2));
  // Alpha is blended like the other channels and colours are not weighted by it; premultiplied
  // blending would give white at half alpha instead of this grey.
  EXPECT_EQ(lerpColor(QColor(0, 0, 0, 0), QColor(255, 255, 255, 255), 0.5), QColor(128, 128, 128, 128));
  // Overshooting curves may push t past 1; channels stay in range.
  EXPECT_EQ(lerpColor(Qt::black, Qt::white, 1.5), QColor(Qt::white));
}

TEST(Tones, MapToTheirRolePairs) {
  const KavroColors& c = KavroColors::light();
  // Info takes the slate roles and accent the ink roles. Since inkSoft equals slateSoft in both
  // palettes, these two tones share a fill and differ in the foreground.
  const std::pair<ChipTone, std::pair<QColor, QColor>> chips[] = {
      {ChipTone::info, {c.slate, c.slateSoft}},
      {ChipTone::accent, {c.ink, c.inkSoft}},
      {ChipTone::success, {c.success, c.successSoft}},
      {ChipTone::warning, {c.warning, c.warningSoft}},
      {ChipTone::danger, {c.danger, c.dangerSoft}},
      {ChipTone::neutral, {c.textSecondary, c.surfaceSunken}},
  };
  for (const auto& [tone, pair] : chips) {
    const ToneColors colors = toneColors(tone, c);
    EXPECT_EQ(colors.foreground, pair.first) << int(tone);
    EXPECT_EQ(colors.fill, pair.second) << int(tone);
  }
  // The overload for KavroTone must give the same colours as the one for ChipTone, for each of the
  // five tones listed here.
  const std::pair<KavroTone, ChipTone> same[] = {{KavroTone::neutral, ChipTone::neutral},
                                                 {KavroTone::accent, ChipTone::accent},
                                                 {KavroTone::success, ChipTone::success},
                                                 {KavroTone::warning, ChipTone::warning},
                                                 {KavroTone::danger, ChipTone::danger}};
  for (const auto& [tone, chip] : same) {
    EXPECT_EQ(toneColors(tone, c).foreground, toneColors(chip, c).foreground) << int(tone);
    EXPECT_EQ(toneColors(tone, c).fill, toneColors(chip, c).fill) << int(tone);
  }
}

TEST(KavroBrandColors, SatelliteDependsOnLuminance) {
  EXPECT_EQ(KavroBrandColors::satelliteFor(Qt::white).rgba(), 0xFF2AA7B8);
  EXPECT_EQ(KavroBrandColors::satelliteFor(Qt::black).rgba(), 0xFF0D6273);
  // Mid grey 0x80 is about 0.22 luminance: dark.
  EXPECT_EQ(KavroBrandColors::satelliteFor(QColor(0x80, 0x80, 0x80)).rgba(), 0xFF0D6273);
  // The dark palette's ink is itself light, so it falls on the same side as white.
  EXPECT_EQ(KavroBrandColors::satelliteFor(KavroColors::dark().ink).rgba(), 0xFF2AA7B8);
}

TEST(MotionSpec, SpringDampingFollowsFromTheRatio) {
  EXPECT_DOUBLE_EQ(MotionSpec::sheet.damping(), 31.176914536239796);
  // Damping is 2 * ratio * sqrt(stiffness * mass). With stiffness 620 and mass 1, critical damping
  // is about 49.80, and 35.856 is 0.72 of that.
  EXPECT_DOUBLE_EQ(MotionSpec::press.damping(), 35.85571084220755);
  EXPECT_DOUBLE_EQ(MotionSpec::bouncy.damping(), 22.80350850198276);
  for (const KavroSpring& s : {MotionSpec::sheet, MotionSpec::press, MotionSpec::bouncy})
    EXPECT_EQ(s.mass, 1.0);
}

TEST(ControlMeasures, ChipsAndTagsFollowTheirTables) {
  const KavroChipSpec& pill = chipSpec(false);
  const KavroChipSpec& key = chipSpec(true);
  // The array's element type is deduced from the members, so they must all be qreal for this to
  // compile.
  EXPECT_EQ((std::array{pill.height, pill.minWidth, pill.padding, pill.radius, pill.glyphSize, pill.gap}),
            (std::array<qreal, 6>{44, 0, 18, 999, 18, 8}));
  EXPECT_EQ((std::array{key.height, key.minWidth, key.padding, key.radius, key.glyphSize, key.gap}),
            (std::array<qreal, 6>{52, 64, 14, 12, 18, 8}));
  // Compares addresses: the pill refers to the buttonSm object itself, so a copy with equal values
  // would fail.
  EXPECT_EQ(&pill.labelStyle, &KavroType::buttonSm());
  // The key's label has numLg's family but its own size, 17 where numLg has 16.
  EXPECT_EQ(key.labelStyle.font.pixelSize(), 17);
  EXPECT_EQ(key.labelStyle.font.family(), KavroType::numLg().font.family());

  const KavroTagSpec& tag = tagSpec();
  EXPECT_EQ((std::array{tag.height, tag.padding, tag.radius, tag.glyphSize, tag.gap}),
            (std::array<qreal, 5>{26, 10, 8, 14, 6}));
  // The tag's label keeps the size of the label style, 12, but adds spacing that the plain style
  // does not have.
  EXPECT_EQ(tag.labelStyle.letterSpacing, 0.3);
  EXPECT_EQ(tag.labelStyle.font.pixelSize(), KavroType::label().font.pixelSize());
}

// Here height is a multiple of the font size, and empty means that the style sets none.
struct StyleCase {
  const char* name;
  const KavroTextStyle& (*style)();
  bool mono;
  int weight;
  int size;
  qreal letterSpacing;
  std::optional<qreal> height;
};

TEST(KavroType, StylesRenderFromTheBundledFacesAtTheirSizes) {
  const StyleCase cases[] = {
      {"display", &KavroType::display, false, 700, 34, -0.5, {}},
      {"h1", &KavroType::h1, false, 700, 28, -0.4, 1.0},
      {"h2", &KavroType::h2, false, 700, 22, -0.2, 1.1},
      {"h3", &KavroType::h3, false, 600, 18, 0, 1.2},
      {"title", &KavroType::title, false, 600, 16, 0, {}},
      {"body", &KavroType::body, false, 500, 15, 0, {}},
      {"bodySm", &KavroType::bodySm, false, 500, 13, 0, {}},
      {"label", &KavroType::label, false, 700, 12, 0, {}},
      {"labelSm", &KavroType::labelSm, false, 600, 11, 0, {}},
      {"button", &KavroType::button, false, 700, 17, 0, {}},
      {"buttonSm", &KavroType::buttonSm, false, 600, 15, 0, {}},
      {"num", &KavroType::num, true, 600, 13, 0, {}},
      {"numMd", &KavroType::numMd, true, 600, 15, 0, {}},
      {"numLg", &KavroType::numLg, true, 600, 16, 0, {}},
      {"numXl", &KavroType::numXl, true, 700, 30, 0, {}},
      {"money", &KavroType::money, true, 700, 15, 0, {}},
      {"moneyMd", &KavroType::moneyMd, true, 700, 20, 0, {}},
      {"moneyLg", &KavroType::moneyLg, true, 700, 22, 0, {}},
      {"moneyDisplay", &KavroType::moneyDisplay, true, 700, 30, 0, {}},
  };
  for (const StyleCase& c : cases) {
    const KavroTextStyle& style = c.style();
    // QFontInfo reports the font that Qt really resolved. If a bundled face were not loaded, Qt
    // would substitute another family and the checks below would show it.
    const QFontInfo info(style.font);
    EXPECT_EQ(info.family(),
              c.mono ? QStringLiteral("IBM Plex Mono") : QStringLiteral("IBM Plex Sans Arabic"))
        << c.name;
    EXPECT_EQ(info.pixelSize(), c.size) << c.name;
    EXPECT_EQ(style.size, c.size) << c.name;
    EXPECT_EQ(style.font.weight(), c.weight) << c.name;
    EXPECT_EQ(style.letterSpacing, c.letterSpacing) << c.name;
    // The font keeps spacing in 64ths of a pixel.
    EXPECT_NEAR(style.font.letterSpacing(), c.letterSpacing, 1.0 / 64) << c.name;
    EXPECT_EQ(style.height, c.height) << c.name;
    if (c.height) {
      // For h2 this is 22 * 1.1 = 24.2 pixels.
      EXPECT_DOUBLE_EQ(style.lineHeight(), c.size * *c.height) << c.name;
    }
  }
  EXPECT_EQ(&KavroType::moneyDisplay(), &KavroType::numXl());
}

TEST(KavroElevation, OnlyRaisedCastsOneShadow) {
  for (bool dark : {false, true}) {
    EXPECT_TRUE(KavroElevationX::shadows(KavroElevation::flat, dark).isEmpty());
    EXPECT_TRUE(KavroElevationX::shadows(KavroElevation::low, dark).isEmpty());
    const QList<BoxShadow> raised = KavroElevationX::shadows(KavroElevation::raised, dark);
    // An ASSERT, because raised[0] below would be out of range on an empty list.
    ASSERT_EQ(raised.size(), 1);
    EXPECT_EQ(raised[0].color.rgb(), qRgb(0, 0, 0));
    // Alpha may be stored in coarse steps: 0.35 * 255 = 89.25 rounds to 89, which reads back as
    // 0.349.
    EXPECT_NEAR(raised[0].color.alphaF(), dark ? 0.6 : 0.35, 0.003);
    EXPECT_EQ(raised[0].offset, QPointF(0, 24));
    EXPECT_EQ(raised[0].blurRadius, 60);
    EXPECT_EQ(raised[0].spread, 0);
  }
}

// Alpha of the shadow painted alone on a transparent image.
QImage paintShadow(const QRectF& box, qreal radius, const BoxShadow& shadow, QSize canvas) {
  QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has uninitialised pixels, so without this the sampled alpha would be garbage.
  image.fill(Qt::transparent);
  QPainter p(&image);
  paintBoxShadow(p, box, radius, shadow);
  return image;
}

TEST(KavroElevation, RaisedShadowFallsBelowTheBoxAndFadesOut) {
  const BoxShadow shadow = KavroElevationX::shadows(KavroElevation::raised, false).front();
  for (const QRectF box : {QRectF(200, 200, 480, 360), QRectF(200, 200, 160, 56)}) {
    SCOPED_TRACE(box.width());
    const QImage image = paintShadow(box, 20, shadow, QSize(900, 800));
    const auto alpha = [&](qreal x, qreal y) { return qAlpha(image.pixel(int(x), int(y))); };
    // The centre moved down by the shadow's offset, so the side samples lie at the shadow's own
    // mid-height.
    const QPointF c = box.center() + QPointF(0, 24);
    // Symmetric left to right, stronger below the box than above it, nothing far away.
    EXPECT_NEAR(alpha(box.left() - 20, c.y()), alpha(box.right() + 20, c.y()), 2);
    // The shadow's edges lie 24 lower than the box's, so the lower sample is 4 pixels inside the
    // shadow and the upper one 44 outside.
    EXPECT_GT(alpha(c.x(), box.bottom() + 20), alpha(c.x(), box.top() - 20));
    EXPECT_EQ(alpha(box.left() - 140, c.y()), 0);
    EXPECT_EQ(alpha(c.x(), box.bottom() + 24 + 140), 0);
    // In the box 56 high, the blur from the top and bottom edges overlaps at the centre, so full
    // strength is not reached there.
    if (box.height() > 300) {
      EXPECT_NEAR(alpha(c.x(), c.y()), 89, 3);  // 0.35 of full, deep inside
    }
  }
}

TEST(KavroElevation, NineSlicesMatchTheExactShadowWhereTheyMeet) {
  // A box just large enough for nine slices and one a pixel smaller (drawn exactly) must agree.
  const BoxShadow shadow = KavroElevationX::shadows(KavroElevation::raised, true).front();
  const QImage sliced = paintShadow(QRectF(150, 150, 300, 300), 20, shadow, QSize(700, 700));
  // Same left, top and width as the other box but 60 shorter, so the two shadows can differ just
  // towards the bottom.
  const QImage exact = paintShadow(QRectF(150, 150, 300, 240), 20, shadow, QSize(700, 700));
  // Along the top and left edges (away from the bottom), both shadows are the same.
  for (int x = 40; x < 600; x += 17)
    EXPECT_NEAR(qAlpha(sliced.pixel(x, 190)), qAlpha(exact.pixel(x, 190)), 2) << x;
  // The last sample is y = 294, which is 120 pixels, twice the blur radius, above the shorter
  // shadow's bottom edge at 150 + 240 + 24 = 414.
  for (int y = 60; y < 300; y += 13)
    EXPECT_NEAR(qAlpha(sliced.pixel(130, y)), qAlpha(exact.pixel(130, y)), 2) << y;
}

TEST(Spring, TheDesignTokensSpringsComeOutWithTheirExactCoefficients) {
  EXPECT_DOUBLE_EQ(SpringDescription::from(MotionSpec::sheet).damping, 31.176914536239796);
  EXPECT_DOUBLE_EQ(SpringDescription::from(MotionSpec::press).damping, 35.85571084220755);
  EXPECT_DOUBLE_EQ(SpringDescription::from(MotionSpec::bouncy).damping, 22.80350850198276);
  EXPECT_EQ(SpringDescription::from(MotionSpec::press).stiffness, 620.0);
  EXPECT_EQ(SpringDescription::from(MotionSpec::press).mass, 1.0);
  // The curve built from the token's control points must agree with the toolkit's ready-made one,
  // here at the midpoint.
  EXPECT_NEAR(Curve::cubic(MotionSpec::popIn)(0.5), curves::popIn()(0.5), 1e-12);
}

}  // namespace
}  // namespace kavro
