// The small functions on names and time that the selling screens share.
#include <gtest/gtest.h>

#include <chrono>

#include "app_core/chrome_state.h"
#include "order_hub/menu_item_functions.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

// The label becomes part of the test's name, where only letters, digits and underscores are
// accepted; the name under test could not serve for that.
struct MonogramCase {
  const char* label;
  QString name;
  QString expected;
};

class Monogram : public ::testing::TestWithParam<MonogramCase> {};

TEST_P(Monogram, StandsForTheName) {
  EXPECT_EQ(monogram(GetParam().name), GetParam().expected);
}

// A name of several words gives the first character of the first two, so "iced vanilla latte"
// becomes "IV" and the third word is ignored. A single word gives its first two characters, or one
// if it has no more. Nothing but blanks gives the bullet, so the result is never empty.
INSTANTIATE_TEST_SUITE_P(
    Names, Monogram,
    ::testing::Values(
        MonogramCase{"empty", QString(), QStringLiteral("•")},
        MonogramCase{"blank", QStringLiteral(" \t \n "), QStringLiteral("•")},
        MonogramCase{"one_letter", QStringLiteral("x"), QStringLiteral("X")},
        MonogramCase{"one_word", QStringLiteral("latte"), QStringLiteral("LA")},
        MonogramCase{"words_with_runs_of_blanks", QStringLiteral("  iced   vanilla \t latte  "),
                     QStringLiteral("IV")},
        MonogramCase{"arabic_has_no_case", QStringLiteral("شاي نعناع"), QStringLiteral("شن")},
        // U+1D4B3 (mathematical script X) is two UTF-16 units: taken whole, never split.
        MonogramCase{"outside_the_basic_plane", QString::fromUcs4(U"\U0001D4B3yz"),
                     QString::fromUcs4(U"\U0001D4B3Y")},
        MonogramCase{"outside_the_basic_plane_alone", QString::fromUcs4(U"\U0001F375"),
                     QString::fromUcs4(U"\U0001F375")},
        // Full case mapping: the sharp s becomes two capitals.
        MonogramCase{"upper_case_longer", QStringLiteral("ßa"), QStringLiteral("SSA")}),
    [](const auto& info) { return std::string(info.param.label); });

// Both functions must treat the two-unit character as one. Taking a single UTF-16 unit would leave
// half a pair, which is not a valid character.
TEST(Monogram, SharesTheFirstCharacterStepWithTheAvatar) {
  const QString name = QString::fromUcs4(U"\U0001D4B3amir");
  EXPECT_EQ(personInitial(name), QString::fromUcs4(U"\U0001D4B3"));
  EXPECT_EQ(monogram(name + QStringLiteral(" khan")), QString::fromUcs4(U"\U0001D4B3K"));
}

// The time is held in microseconds, the finest step the expected texts show.
struct NowCase {
  const char* label;
  std::chrono::microseconds sinceEpoch;
  QString expected;
};

class NowIso : public ::testing::TestWithParam<NowCase> {};

// The fake clock is in place only for this scope, so every case sets its own time and none depends
// on the real clock.
TEST_P(NowIso, WritesTheClocksWallTimeInUtc) {
  ScopedFakeClock clock;
  clock.setWallNow(WallTime(GetParam().sinceEpoch));
  EXPECT_EQ(nowIso(), GetParam().expected);
}

using std::chrono::microseconds;
using std::chrono::seconds;

// 2026-03-01T09:05:07Z
constexpr seconds kInstant{1772355907};

// The fraction has three digits when the time falls on a whole millisecond and six otherwise:
// 250000 microseconds give ".250", 250125 give ".250125", and 7 give ".000007" with the zeros
// kept. A whole second still shows ".000". The last case sits one microsecond before March in a
// leap year, where rounding up would change the date.
INSTANTIATE_TEST_SUITE_P(
    Instants, NowIso,
    ::testing::Values(NowCase{"whole_second", kInstant, QStringLiteral("2026-03-01T09:05:07.000Z")},
                      NowCase{"milliseconds", kInstant + microseconds(250000),
                              QStringLiteral("2026-03-01T09:05:07.250Z")},
                      NowCase{"microseconds", kInstant + microseconds(250125),
                              QStringLiteral("2026-03-01T09:05:07.250125Z")},
                      NowCase{"microseconds_below_a_millisecond", kInstant + microseconds(7),
                              QStringLiteral("2026-03-01T09:05:07.000007Z")},
                      NowCase{"epoch", microseconds(0), QStringLiteral("1970-01-01T00:00:00.000Z")},
                      NowCase{"leap_day_last_moment", seconds(951868799) + microseconds(999999),
                              QStringLiteral("2000-02-29T23:59:59.999999Z")}),
    [](const auto& info) { return std::string(info.param.label); });

// Advancing the clock moves its wall time too: 1500 milliseconds after 09:05:07 is 09:05:08.500,
// still a whole millisecond and so three digits.
TEST(NowIso, FollowsTheClockAsItAdvances) {
  ScopedFakeClock clock;
  clock.setWallNow(WallTime(kInstant));
  clock.advance(Millis{1500});
  EXPECT_EQ(nowIso(), QStringLiteral("2026-03-01T09:05:08.500Z"));
}

}  // namespace
}  // namespace kavro
