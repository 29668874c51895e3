// Amount text both ways, the amount field's echo rule and its caps.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "design_system/amount_text.h"

namespace kavro {
namespace {

struct ToMinorRow {
  const char* name;
  const char16_t* text;
  qint64 minor;
  std::optional<qint64> nullable;
};

class TextToMinor : public ::testing::TestWithParam<ToMinorRow> {};

TEST_P(TextToMinor, ConvertsAsTyped) {
  const ToMinorRow& r = GetParam();
  const QString text = QString::fromUtf16(r.text);
  EXPECT_EQ(textToMinor(text), r.minor);
  EXPECT_EQ(amountTextToMinor(text), r.nullable);
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, TextToMinor,
    ::testing::Values(ToMinorRow{"decimal", u"12.5", 1250, 1250}, ToMinorRow{"trailingPoint", u"12.", 1200, 1200},
                      ToMinorRow{"leadingPoint", u".5", 50, 50}, ToMinorRow{"whole", u"12", 1200, 1200},
                      ToMinorRow{"empty", u"", 0, std::nullopt}, ToMinorRow{"point", u".", 0, std::nullopt},
                      ToMinorRow{"twoPoints", u"1.2.3", 0, 0}, ToMinorRow{"lettersOnly", u"abc", 0, std::nullopt},
                      ToMinorRow{"signsAndCommasDropped", u"-1,234.50 EGP", 123450, 123450},
                      ToMinorRow{"floatProductRoundsUp", u"0.29", 29, 29},
                      ToMinorRow{"floatProductBelowHalf", u"1.005", 100, 100},
                      ToMinorRow{"halfAwayFromZero", u"0.125", 13, 13},
                      ToMinorRow{"leadingZerosDontCount", u"0000000000000012.5", 1250, 1250},
                      ToMinorRow{"largestAccepted", u"999999999999.99", 99999999999999, 99999999999999},
                      // Beyond the cap the text is no amount, however long.
                      ToMinorRow{"overCap", u"1000000000000", 0, 0},
                      ToMinorRow{"wouldOverflow", u"99999999999999999999999999", 0, 0},
                      ToMinorRow{"arabicDigitsAreNotAscii", u"\u0661\u0662", 0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct ToTextRow {
  const char* name;
  qint64 minor;
  const char* text;
};

class MinorToText : public ::testing::TestWithParam<ToTextRow> {};

TEST_P(MinorToText, WritesTheEditingText) {
  const ToTextRow& r = GetParam();
  EXPECT_EQ(minorToText(r.minor), QString::fromLatin1(r.text));
  // The editing text reads back to the same amount (the sign aside).
  if (r.minor > 0 && r.minor < 100000000000000) {
    EXPECT_EQ(textToMinor(minorToText(r.minor)), r.minor);
  }
}

INSTANTIATE_TEST_SUITE_P(Amounts, MinorToText,
                         ::testing::Values(ToTextRow{"whole", 1200, "12"}, ToTextRow{"cents", 1250, "12.50"},
                                           ToTextRow{"small", 5, "0.05"}, ToTextRow{"zero", 0, "0"},
                                           ToTextRow{"negativeWhole", -200, "-2"},
                                           ToTextRow{"negativeCents", -5, "-0.05"},
                                           ToTextRow{"oddCents", 1999, "19.99"},
                                           ToTextRow{"lowest", std::numeric_limits<qint64>::min(),
                                                     "-92233720368547758.08"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AmountText, CapCountsIntegerDigitsOnly) {
  EXPECT_TRUE(amountTextFits(u"999999999999.123456789"));
  EXPECT_TRUE(amountTextFits(u"000000000000000001"));
  EXPECT_FALSE(amountTextFits(u"1000000000000"));
  EXPECT_FALSE(amountTextFits(u"1,000,000,000,000"));
}

}  // namespace
}  // namespace kavro
