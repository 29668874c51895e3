// simcore's formatting in both languages: Latin digits, grouping, signs, local time and durations.
#include <gtest/gtest.h>

#include "simcore/formatting.h"

namespace simcore::format {
namespace {

struct Case {
  const char* name;
  QString actual;
  QString expected;
};

class Formatting : public testing::TestWithParam<Case> {};

TEST_P(Formatting, Writes) {
  EXPECT_EQ(GetParam().actual, GetParam().expected);
}

const QString kStamp = QStringLiteral("2026-12-14T09:05:07.123456Z");

INSTANTIATE_TEST_SUITE_P(
    BothLanguages, Formatting,
    testing::Values(
        Case{"MoneyPlain", money(123450, "SAR", false, "en"), "SAR 1,234.50"},
        Case{"MoneySigned", money(123450, "SAR", true, "en"), "+SAR 1,234.50"},
        Case{"MoneyNegative", money(-5, "SAR", false, "en"), "-SAR 0.05"},
        Case{"MoneyZeroSigned", money(0, "SAR", true, "en"), "SAR 0.00"},
        Case{"MoneyMillions", money(123456789, "SAR", false, "en"), "SAR 1,234,567.89"},
        Case{"MoneyNoCurrency", money(1000, "", false, "en"), "10.00"},
        Case{"MoneyArabic", money(123450, "SAR", true, "ar"), QStringLiteral("+1,234.50 ر.س")},
        Case{"MoneyLowest", money(std::numeric_limits<qint64>::min(), "", false, "en"),
             "-92,233,720,368,547,758.08"},
        Case{"StampEnglish", stamp(kStamp, 180, "en"), "14 Dec 2026, 12:05"},
        Case{"StampArabic", stamp(kStamp, 180, "ar"), QStringLiteral("14 ديسمبر 2026، 12:05")},
        Case{"StampUnparsed", stamp("yesterday", 180, "en"), "yesterday"},
        Case{"StampWithOffset", stamp("2026-12-14T23:30:00+03:00", 180, "en"), "14 Dec 2026, 23:30"},
        Case{"TimeOfDay", time(kStamp, TimeStyle::Time, 180, "ar"), "12:05"},
        Case{"DateTime", time(kStamp, TimeStyle::DateTime, 180, "en"), "14 Dec 2026 12:05"},
        Case{"Receipt", time(kStamp, TimeStyle::Receipt, 180, "en"), "14/12/2026 12:05"},
        Case{"ElapsedSeconds", elapsed(45, "en"), "45s"},
        Case{"ElapsedMinutes", elapsed(12 * 60 + 59, "en"), "12m"},
        Case{"ElapsedHours", elapsed(3600 + 5 * 60, "en"), "1h 05m"},
        Case{"ElapsedDays", elapsed(2 * 86400 + 3 * 3600, "en"), "2d 3h"},
        Case{"ElapsedNegative", elapsed(-30, "en"), "0s"},
        Case{"ElapsedArabic", elapsed(3600 + 5 * 60, "ar"), QStringLiteral("1 س 05 د")},
        Case{"ElapsedSince",
             elapsedSince(kStamp, QDateTime(QDate(2026, 12, 14), QTime(9, 35, 8), Qt::UTC), "en"), "30m"},
        Case{"ElapsedSinceUnparsed", elapsedSince("", QDateTime::currentDateTimeUtc(), "en"), ""}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace simcore::format
