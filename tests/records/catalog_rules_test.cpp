// Reading the catalogue's records: category colours, sizes, percent texts and discount labels.
#include <gtest/gtest.h>

#include "records/catalog_rules.h"

namespace kavro::catalog {
namespace {

// The expected colour is written as 0xAARRGGBB, so a failed parse gives 0xFF000000, opaque black,
// and not 0.
struct ColorCase {
  const char* name;
  const char* text;
  quint32 argb;
};

class ColorParse : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorParse, GivesOpaqueColourOrBlack) {
  EXPECT_EQ(parseColor(QString::fromUtf8(GetParam().text)), GetParam().argb) << GetParam().text;
}

// The first hash is removed wherever it stands, the rest is read as hex, and the low 24 bits are
// kept under an alpha of FF. So "#FF" is 0x0000FF, a blue and not a short form of white, and
// "11#2233" reads as 112233. A second hash, a sign or a space left over makes the text unreadable
// and gives black. The last row has 17 digits, one more than 64 bits can hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorParse,
    ::testing::Values(ColorCase{"WithHash", "#8B5E3C", 0xFF8B5E3Cu}, ColorCase{"WithoutHash", "8b5e3c", 0xFF8B5E3Cu},
                      // An alpha byte in front is not kept: always opaque.
                      ColorCase{"LowBitsOnly", "#80112233", 0xFF112233u}, ColorCase{"Short", "#FF", 0xFF0000FFu},
                      ColorCase{"OnlyTheFirstHashGoes", "##112233", 0xFF000000u},
                      ColorCase{"HashInside", "11#2233", 0xFF112233u}, ColorCase{"Empty", "", 0xFF000000u},
                      ColorCase{"HashAlone", "#", 0xFF000000u}, ColorCase{"NotHex", "#GG0000", 0xFF000000u},
                      ColorCase{"Word", "red", 0xFF000000u}, ColorCase{"Signed", "-123456", 0xFF000000u},
                      ColorCase{"Blank", " #123456", 0xFF000000u},
                      ColorCase{"TooLong", "#11223344556677889", 0xFF000000u}),
    [](const auto& info) { return std::string(info.param.name); });

// The id comes from the label, so sizes with different labels have different ids; the price is the
// same for all.
ItemSizeView size(const char* label, bool active = true) {
  return ItemSizeView(QString::fromUtf8(label) + QStringLiteral("-id"), QString::fromUtf8(label), 900, active);
}

// The name is fixed as Latte, which the style key test relies on when it falls back to the item's
// name.
MenuItemView item(QList<ItemSizeView> sizes, std::optional<QString> categoryId = std::nullopt) {
  return MenuItemView({.id = QStringLiteral("it-1"),
                       .name = QStringLiteral("Latte"),
                       .categoryId = std::move(categoryId),
                       .priceMinor = 1400,
                       .active = true,
                       .sizes = std::move(sizes),
                       .kind = QStringLiteral("item")});
}

// Case does not matter, and one space, tab or underscore may stand between the words. Two spaces
// do not match, and a second size makes the label meaningless even when the first one fits.
TEST(OneSize, OnlyASingleSizeWithThatLabel) {
  for (const char* label : {"One size", "ONE_SIZE", "one size", "one\tsize"})
    EXPECT_TRUE(isOneSize({size(label)})) << label;
  EXPECT_FALSE(isOneSize({size("Regular")}));
  EXPECT_FALSE(isOneSize({size("One  size")}));
  EXPECT_FALSE(isOneSize({size("One size"), size("Large")}));
  EXPECT_FALSE(isOneSize({}));
}

// `base` is the label of the expected default, or nothing when the item has no sizes at all.
struct SizeCase {
  const char* name;
  QList<ItemSizeView> sizes;
  bool mustChoose;
  std::optional<QString> base;
};

class BaseSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(BaseSize, PicksTheDefault) {
  const MenuItemView it = item(GetParam().sizes);
  EXPECT_EQ(mustChooseSize(it), GetParam().mustChoose);
  const std::optional<ItemSizeView> base = baseSize(it);
  // Turns the optional size into an optional label, so a missing size and a wrong one both show up
  // in the same comparison without reading an empty optional.
  EXPECT_EQ(base ? std::optional<QString>(base->label()) : std::nullopt, GetParam().base);
}

// The default is the first active size, or the first of all when none is active. Having to choose
// does not remove it: with two active sizes the answer is true and the base is still Small.
INSTANTIATE_TEST_SUITE_P(
    Cases, BaseSize,
    ::testing::Values(SizeCase{"NoSizes", {}, false, std::nullopt},
                      SizeCase{"OneActive", {size("Small")}, false, QStringLiteral("Small")},
                      SizeCase{"FirstActiveWins", {size("Small", false), size("Large")}, false, QStringLiteral("Large")},
                      SizeCase{"NoneActiveTakesFirst", {size("Small", false), size("Large", false)}, false,
                               QStringLiteral("Small")},
                      SizeCase{"TwoActiveMustChoose", {size("Small"), size("Large")}, true, QStringLiteral("Small")}),
    [](const auto& info) { return std::string(info.param.name); });

// The rate is a fraction, shown times 100 and rounded to one decimal, and a zero decimal is
// dropped. 0.3333 is 33.33 and shows as 33.3; 0.9999 is 99.99, rounds up to 100.0 and shows as
// 100.
TEST(PercentText, TenthsOnlyWhenNotWhole) {
  EXPECT_EQ(percentText(0.125), QStringLiteral("12.5"));
  EXPECT_EQ(percentText(0.1), QStringLiteral("10"));
  EXPECT_EQ(percentText(0.3333), QStringLiteral("33.3"));
  EXPECT_EQ(percentText(0.055), QStringLiteral("5.5"));
  EXPECT_EQ(percentText(0.15), QStringLiteral("15"));
  EXPECT_EQ(percentText(0.9999), QStringLiteral("100"));
}

// What `value` means depends on the kind: a fraction for a percentage, so 0.2 becomes 20%. For the
// amount, the 500 does not appear in the label, which is the name as it stands.
TEST(DiscountLabel, PercentageShowsItsRateOthersTheirName) {
  EXPECT_EQ(discountLabel(DiscountView(
                {.id = "d", .name = "Regulars", .kind = "percentage", .value = 0.3333, .active = true})),
            QStringLiteral("Regulars 33.3%"));
  EXPECT_EQ(discountLabel(DiscountView(
                {.id = "d", .name = "Staff", .kind = "percentage", .value = 0.2, .active = true})),
            QStringLiteral("Staff 20%"));
  EXPECT_EQ(discountLabel(DiscountView(
                {.id = "d", .name = "SAR 5 off", .kind = "amount", .value = 500, .active = true})),
            QStringLiteral("SAR 5 off"));
}

// Four ways to look up the key: a category with a name, one whose name is empty, an id that is not
// in the list, and no category at all. The last three fall back to the item's name, so the key is
// not empty in any of them.
TEST(StyleKey, CategoryNameElseTheItemsName) {
  const QList<CategoryView> categories{CategoryView({.id = "c1", .name = "Coffee", .visible = true}),
                                       CategoryView({.id = "c2", .name = "", .visible = true})};
  EXPECT_EQ(styleKeyFor(item({}, QStringLiteral("c1")), categories), QStringLiteral("Coffee"));
  EXPECT_EQ(styleKeyFor(item({}, QStringLiteral("c2")), categories), QStringLiteral("Latte"));
  EXPECT_EQ(styleKeyFor(item({}, QStringLiteral("gone")), categories), QStringLiteral("Latte"));
  EXPECT_EQ(styleKeyFor(item({}), categories), QStringLiteral("Latte"));
}

}  // namespace
}  // namespace kavro::catalog
