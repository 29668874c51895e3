// Reading the catalogue's records: category colours, sizes, percent texts and discount labels.
#include <gtest/gtest.h>

#include "records/catalog_rules.h"

namespace kavro::catalog {
namespace {

struct ColorCase {
  const char* name;
  const char* text;
  quint32 argb;
};

class ColorParse : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorParse, GivesOpaqueColourOrBlack) {
  EXPECT_EQ(parseColor(QString::fromUtf8(GetParam().text)), GetParam().argb) << GetParam().text;
}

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

ItemSizeView size(const char* label, bool active = true) {
  return ItemSizeView(QString::fromUtf8(label) + QStringLiteral("-id"), QString::fromUtf8(label), 900, active);
}

MenuItemView item(QList<ItemSizeView> sizes, std::optional<QString> categoryId = std::nullopt) {
  return MenuItemView(QStringLiteral("it-1"), QStringLiteral("Latte"), std::nullopt, std::move(categoryId), 1400,
                      std::nullopt, std::nullopt, true, std::nullopt, {}, std::move(sizes), {}, {}, {}, {},
                      QStringLiteral("item"));
}

TEST(OneSize, OnlyASingleSizeWithThatLabel) {
  for (const char* label : {"One size", "ONE_SIZE", "one size", "one\tsize"})
    EXPECT_TRUE(isOneSize({size(label)})) << label;
  EXPECT_FALSE(isOneSize({size("Regular")}));
  EXPECT_FALSE(isOneSize({size("One  size")}));
  EXPECT_FALSE(isOneSize({size("One size"), size("Large")}));
  EXPECT_FALSE(isOneSize({}));
}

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
  EXPECT_EQ(base ? std::optional<QString>(base->label()) : std::nullopt, GetParam().base);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BaseSize,
    ::testing::Values(SizeCase{"NoSizes", {}, false, std::nullopt},
                      SizeCase{"OneActive", {size("Small")}, false, QStringLiteral("Small")},
                      SizeCase{"FirstActiveWins", {size("Small", false), size("Large")}, false, QStringLiteral("Large")},
                      SizeCase{"NoneActiveTakesFirst", {size("Small", false), size("Large", false)}, false,
                               QStringLiteral("Small")},
                      SizeCase{"TwoActiveMustChoose", {size("Small"), size("Large")}, true, QStringLiteral("Small")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PercentText, TenthsOnlyWhenNotWhole) {
  EXPECT_EQ(percentText(0.125), QStringLiteral("12.5"));
  EXPECT_EQ(percentText(0.1), QStringLiteral("10"));
  EXPECT_EQ(percentText(0.3333), QStringLiteral("33.3"));
  EXPECT_EQ(percentText(0.055), QStringLiteral("5.5"));
  EXPECT_EQ(percentText(0.15), QStringLiteral("15"));
  EXPECT_EQ(percentText(0.9999), QStringLiteral("100"));
}

TEST(DiscountLabel, PercentageShowsItsRateOthersTheirName) {
  EXPECT_EQ(discountLabel(DiscountView("d", "Regulars", "percentage", 0.3333, true)), QStringLiteral("Regulars 33.3%"));
  EXPECT_EQ(discountLabel(DiscountView("d", "Staff", "percentage", 0.2, true)), QStringLiteral("Staff 20%"));
  EXPECT_EQ(discountLabel(DiscountView("d", "SAR 5 off", "amount", 500, true)), QStringLiteral("SAR 5 off"));
}

TEST(StyleKey, CategoryNameElseTheItemsName) {
  const QList<CategoryView> categories{CategoryView("c1", "Coffee", std::nullopt, true, 0),
                                       CategoryView("c2", "", std::nullopt, true, 0)};
  EXPECT_EQ(styleKeyFor(item({}, QStringLiteral("c1")), categories), QStringLiteral("Coffee"));
  EXPECT_EQ(styleKeyFor(item({}, QStringLiteral("c2")), categories), QStringLiteral("Latte"));
  EXPECT_EQ(styleKeyFor(item({}, QStringLiteral("gone")), categories), QStringLiteral("Latte"));
  EXPECT_EQ(styleKeyFor(item({}), categories), QStringLiteral("Latte"));
}

}  // namespace
}  // namespace kavro::catalog
