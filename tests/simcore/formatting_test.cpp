// simcore's stamps and times in both languages (money and durations share the front-end's table).
#include <gtest/gtest.h>

#include "simcore/formatting.h"

namespace simcore::format {
namespace {

// Checks the formatter from a table of cases, each with a name, the text produced and the text
// expected. The calls run while the table is built, so the shared test body only compares two
// strings.
struct Case {
  const char* name;
  QString actual;
  QString expected;
};

class Formatting : public testing::TestWithParam<Case> {};

TEST_P(Formatting, Writes) {
  EXPECT_EQ(GetParam().actual, GetParam().expected);
}

// With an offset of 180 minutes, 09:05 UTC reads as 12:05.
const QString kStamp = QStringLiteral("2026-12-14T09:05:07.123456Z");

// From 09:05:07.123 to 09:35:08 is just over thirty minutes, hence "30m". A stamp with its own
// offset is converted first: 23:30+03:00 is 20:30 UTC, shown as 23:30 again.
INSTANTIATE_TEST_SUITE_P(
    BothLanguages, Formatting,
    testing::Values(
        Case{"StampEnglish", stamp(kStamp, 180, "en"), "14 Dec 2026, 12:05"},
        Case{"StampArabic", stamp(kStamp, 180, "ar"), QStringLiteral("14 ديسمبر 2026، 12:05")},
        Case{"StampUnparsed", stamp("yesterday", 180, "en"), "yesterday"},
        Case{"StampWithOffset", stamp("2026-12-14T23:30:00+03:00", 180, "en"), "14 Dec 2026, 23:30"},
        Case{"TimeOfDay", time(kStamp, TimeStyle::Time, 180, "ar"), "12:05"},
        Case{"DateTime", time(kStamp, TimeStyle::DateTime, 180, "en"), "14 Dec 2026 12:05"},
        Case{"Receipt", time(kStamp, TimeStyle::Receipt, 180, "en"), "14/12/2026 12:05"},
        Case{"ElapsedSince",
             elapsedSince(kStamp, QDateTime(QDate(2026, 12, 14), QTime(9, 35, 8), Qt::UTC), "en"), "30m"},
        Case{"ElapsedSinceUnparsed", elapsedSince("", QDateTime::currentDateTimeUtc(), "en"), ""}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace simcore::format
