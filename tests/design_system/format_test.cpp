// The formatting rules as tables of cases. The money and elapsed tables run against the design
// system's formatter and simcore's alike, so the two cannot drift apart.
#include <gtest/gtest.h>

#include <QWidget>

#include <chrono>
#include <limits>

#include "design_system/format.h"
#include "simcore/formatting.h"

namespace kavro {
namespace {

// Invisible marks that isolate a left-to-right run inside right-to-left text. The Arabic amounts
// are wrapped in them so that sign and digits keep their order, and a failing case can therefore
// show two texts that look the same on screen.
const QString LRI(QChar(0x2066));
const QString PDI(QChar(0x2069));
// The true minus sign. A formatter that writes an ASCII hyphen fails the negative cases.
const QString MINUS(QChar(0x2212));

struct MoneyCase {
  const char* name;
  // Hundredths of the main unit, whatever the currency: 123456 is 1,234.56 for KWD as well as for
  // SAR.
  qint64 minor;
  QString currency;
  QString locale;
  // Asks for a plus on a positive amount. The negative rows carry their minus without it, and zero
  // gets no sign even with it.
  bool signedAmount;
  QString expected;
};

class MoneyTable : public testing::TestWithParam<MoneyCase> {};

// Runs one row through three entry points, so a change to a formatting rule has to reach all of
// them before the table passes again.
TEST_P(MoneyTable, BothFormattersWriteTheSameText) {
  const MoneyCase& c = GetParam();
  EXPECT_EQ(KavroFormat::money(c.minor, c.currency, c.locale, c.signedAmount), c.expected);
  EXPECT_EQ(Money::format(c.minor, c.currency, c.locale, c.signedAmount), c.expected);
  // This overload takes the signed flag before the locale, the other way round from the two calls
  // above.
  EXPECT_EQ(simcore::format::money(c.minor, c.currency, c.signedAmount, c.locale), c.expected);
}

// The lowest value has no positive counterpart in 64 bits, so a formatter that simply negates it
// overflows. Its row ends in .08, while the largest value ends in .07.
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// English puts the sign before the upper-cased code: -5 with "egp" gives a minus, then EGP 0.05.
// Arabic keeps the sign inside the isolate and puts the label after it, or the upper-cased code
// when the currency has no Arabic label. A blank currency drops the separating space too. Row
// names become test names, so they must be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Formatting, MoneyTable,
    testing::Values(
        MoneyCase{"ZeroEnglish", 0, "EGP", "en", false, "EGP 0.00"},
        MoneyCase{"ZeroSignedHasNoSign", 0, "EGP", "en", true, "EGP 0.00"},
        MoneyCase{"ZeroArabicSigned", 0, "EGP", "ar", true, LRI + "0.00" + PDI + " ج.م"},
        MoneyCase{"FivePiastres", 5, "", "en", false, "0.05"},
        MoneyCase{"Grouped", 123456, "", "en", false, "1,234.56"},
        MoneyCase{"Millions", 100000000, "", "en", false, "1,000,000.00"},
        MoneyCase{"NegativeLowerCaseCode", -5, "egp", "en", false, MINUS + "EGP 0.05"},
        MoneyCase{"SignedPositiveEnglish", 100, "EGP", "en", true, "+EGP 1.00"},
        MoneyCase{"SignedPositiveArabic", 100, "EGP", "ar", true, LRI + "+1.00" + PDI + " ج.م"},
        MoneyCase{"ArabicLabel", 123456, "SAR", "ar", false, LRI + "1,234.56" + PDI + " ر.س"},
        MoneyCase{"ArabicNegativeKeepsMinusInside", -123456, "KWD", "ar", false,
                  LRI + MINUS + "1,234.56" + PDI + " د.ك"},
        MoneyCase{"ArabicRegionTag", 50, "AED", "AR_ae", false, LRI + "0.50" + PDI + " د.إ"},
        MoneyCase{"ArabicEveryLabel", 1, " jod ", "ar-JO", false, LRI + "0.01" + PDI + " د.أ"},
        MoneyCase{"ArabicUnknownCodeStays", 123456, "usd", "ar-EG", false, LRI + "1,234.56" + PDI + " USD"},
        MoneyCase{"EnglishKeepsCodeForArabCurrency", 250, "QAR", "en-AR", false, "QAR 2.50"},
        MoneyCase{"EmptyCurrencyEnglish", -250, "", "en", false, MINUS + "2.50"},
        MoneyCase{"EmptyCurrencyArabic", -250, "  ", "ar", false, LRI + MINUS + "2.50" + PDI},
        MoneyCase{"EmptyLocaleIsNotArabic", 250, "OMR", "", false, "OMR 2.50"},
        MoneyCase{"MostNegative", kMin, "BHD", "en", false, MINUS + "BHD 92,233,720,368,547,758.08"},
        MoneyCase{"MostNegativeArabic", kMin, "BHD", "ar", false,
                  LRI + MINUS + "92,233,720,368,547,758.08" + PDI + " د.ب"},
        MoneyCase{"Largest", kMax, "", "en", true, "+92,233,720,368,547,758.07"}),
    [](const testing::TestParamInfo<MoneyCase>& info) { return std::string(info.param.name); });

struct ElapsedCase {
  const char* name;
  qint64 seconds;
  QString locale;
  QString expected;
};

class ElapsedTable : public testing::TestWithParam<ElapsedCase> {};

// The design system takes a chrono duration and simcore a plain count of seconds, so the row is
// converted for the first call.
TEST_P(ElapsedTable, BothFormattersWriteTheSameText) {
  const ElapsedCase& c = GetParam();
  EXPECT_EQ(KavroFormat::elapsed(std::chrono::seconds(c.seconds), c.locale), c.expected);
  EXPECT_EQ(simcore::format::elapsed(c.seconds, c.locale), c.expected);
}

// Two units at most are written, the second padded to two digits, and the rest is cut off: 49
// hours is 2 days and 1 hour, hence "2d 01h", and 779 seconds is "12m". A negative time reads as
// zero minutes. The Arabic texts carry no isolate marks here.
INSTANTIATE_TEST_SUITE_P(Formatting, ElapsedTable,
                         testing::Values(ElapsedCase{"UnderAMinute", 59, "en", "0m"},
                                         ElapsedCase{"Negative", -3600, "en", "0m"},
                                         ElapsedCase{"Minutes", 12 * 60 + 59, "en", "12m"},
                                         ElapsedCase{"HourAndMinute", 61 * 60, "en", "1h 01m"},
                                         ElapsedCase{"DaysAndHours", 49 * 3600, "en", "2d 01h"},
                                         ElapsedCase{"MinutesArabic", 12 * 60, "ar", "12 د"},
                                         ElapsedCase{"HoursArabic", 3600 + 5 * 60, "ar_EG", "1 س 05 د"},
                                         ElapsedCase{"DaysArabic", 2 * 86400 + 3 * 3600, "ar", "2 ي 03 س"}),
                         [](const testing::TestParamInfo<ElapsedCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Elapsed, TruncatesPartSecondsAndSurvivesTheLongestDuration) {
  // One millisecond short of an hour. Rounding to seconds first would turn this into an hour.
  EXPECT_EQ(KavroFormat::elapsed(std::chrono::milliseconds(3599999), u"en"), QStringLiteral("59m"));
  // The maximum is 9223372036854775 whole seconds: 106751991167 days and 25975 seconds, which is 7
  // hours and a part that is dropped.
  EXPECT_EQ(KavroFormat::elapsed(std::chrono::milliseconds::max(), u"en"),
            QStringLiteral("106751991167d 07h"));
}

struct RateCase {
  const char* name;
  // A share of one, so 0.125 stands for 12.5 percent.
  double fraction;
  QString expected;
};

class RateTable : public testing::TestWithParam<RateCase> {};

TEST_P(RateTable, WritesPercent) {
  EXPECT_EQ(Money::ratePercent(GetParam().fraction), GetParam().expected);
}

// At most one decimal is kept, and a zero decimal is left out. 0.0005 is 0.05 percent and rounds
// away from zero to 0.1, while -0.0001 rounds to zero and must lose its minus. NaN reads as zero.
INSTANTIATE_TEST_SUITE_P(Formatting, RateTable,
                         testing::Values(RateCase{"Whole", 0.15, "15"}, RateCase{"OneDecimal", 0.125, "12.5"},
                                         RateCase{"RoundsToTenths", 0.1234, "12.3"},
                                         RateCase{"HalfAwayFromZero", 0.0005, "0.1"},
                                         RateCase{"NegativeHalf", -0.0005, "-0.1"},
                                         RateCase{"TinyNegativeIsZero", -0.0001, "0"},
                                         RateCase{"Zero", 0.0, "0"}, RateCase{"Full", 1.0, "100"},
                                         RateCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), "0"}),
                         [](const testing::TestParamInfo<RateCase>& info) { return std::string(info.param.name); });

TEST(KavroFormat, LanguageTestsTakeTheFirstSubtag) {
  EXPECT_TRUE(KavroFormat::isArabic(u"AR_eg"));
  EXPECT_TRUE(KavroFormat::isArabic(u"ar"));
  EXPECT_FALSE(KavroFormat::isArabic(u""));
  // AR is the region here, so looking for "ar" anywhere in the tag would be wrong.
  EXPECT_FALSE(KavroFormat::isArabic(u"en-AR"));
  // A longer language code that merely begins with "ar", which rules out a plain prefix test.
  EXPECT_FALSE(KavroFormat::isArabic(u"arn"));
  // The general isolate opens with U+2068, which takes its direction from the content, whereas
  // ltr() forces left to right. Both close with the same mark.
  EXPECT_EQ(KavroFormat::isolate(u"x"), QChar(0x2068) + QStringLiteral("x") + PDI);
  EXPECT_EQ(KavroFormat::ltr(u"x"), LRI + QStringLiteral("x") + PDI);
}

TEST(KavroFormat, LocaleOfAWidgetIsItsInheritedLanguage) {
  EXPECT_EQ(KavroFormat::localeOf(nullptr), QStringLiteral("en"));
  QWidget parent;
  parent.setLocale(QLocale(QLocale::Arabic, QLocale::Egypt));
  // Declared after its parent, so it is destroyed first and the parent does not try to delete a
  // stack object. It sets no locale itself and so follows each change to the parent.
  QWidget child(&parent);
  EXPECT_EQ(KavroFormat::localeOf(&child), QStringLiteral("ar"));
  // Qt reads the old code "iw" as Hebrew and reports the current code "he".
  parent.setLocale(QLocale(QStringLiteral("iw")));
  EXPECT_EQ(KavroFormat::localeOf(&child), QStringLiteral("he"));
  // The C locale names no human language, so it falls back to English, as a null widget does.
  parent.setLocale(QLocale::c());
  EXPECT_EQ(KavroFormat::localeOf(&child), QStringLiteral("en"));
}

}  // namespace
}  // namespace kavro
