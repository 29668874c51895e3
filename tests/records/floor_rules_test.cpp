// Reading the floor, bookings and tickets: stamps, a table's state, occupied time and guests, durations
// and turns, and what the fire and void calls send.
#include <gtest/gtest.h>

#include <QDateTime>

#include "records/floor_rules.h"
#include "records/floor_words.h"
#include "records/stamp.h"
#include "test_support/fake_kavro_bridge.h"
#include "toolkit/fake_clock.h"

namespace kavro::floor {
namespace {

using std::chrono::microseconds;
using std::chrono::minutes;
using Text = std::optional<QString>;

// Reads the expected instants with Qt's own parser, so the results of parseStamp are checked
// against something other than parseStamp itself. Only whole seconds survive the conversion: a
// fraction in the text would be dropped. For that reason the cases carry sub-second expectations
// as a separate count of microseconds.
WallTime utc(const char* iso) {
  const QDateTime at = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
  return WallTime(std::chrono::seconds(at.toSecsSinceEpoch()));
}

// --- stamps ------------------------------------------------------------------------------------------

struct StampCase {
  const char* name;
  const char* text;
  // Zero is a real expectation, the same instant in another spelling, while an empty optional
  // means the text must be refused. The two must not be merged into one default.
  std::optional<qint64> microsAfter;  // after 2026-12-14T10:00:00Z; none: no time
};

// Empty on purpose: it only ties the parameter type to the suite. The instantiated cases run under
// Cases/Stamps, so the plain TEST(Stamps, ...) below forms a suite of its own, and a filter for
// one name does not select the other.
class Stamps : public ::testing::TestWithParam<StampCase> {};

TEST_P(Stamps, ReadLenientlyToTheMicrosecond) {
  const std::optional<WallTime> at = parseStamp(QString::fromUtf8(GetParam().text));
  // Refusals end here, before the dereference of the result further down.
  if (!GetParam().microsAfter) {
    EXPECT_EQ(at, std::nullopt) << GetParam().text;
    return;
  }
  // ASSERT rather than EXPECT, because the next statement dereferences the optional and must not
  // run when it is empty.
  ASSERT_TRUE(at) << GetParam().text;
  // Compares distances from 10:00:00Z, so a failure prints a readable offset instead of two long
  // epoch values.
  EXPECT_EQ(std::chrono::duration_cast<microseconds>(*at - utc("2026-12-14T10:00:00Z")).count(),
            *GetParam().microsAfter);
}

// The offset rows all name 10:00Z: 13:00 less 3 hours, and 04:30 plus 5 hours 30. NanosCut shows
// truncation, since .123456789 is 123456.789 microseconds and rounding would give 123457.
// DayBefore is one day of 86'400'000'000 microseconds plus one more, so it also covers a fraction
// on a negative distance. The refused rows include well-shaped texts with impossible values, such
// as February 30, so matching the pattern alone is not enough.
INSTANTIATE_TEST_SUITE_P(
    Cases, Stamps,
    ::testing::Values(StampCase{"Utc", "2026-12-14T10:00:00Z", 0}, StampCase{"Millis", "2026-12-14T10:00:00.250Z", 250000},
                      StampCase{"Micros", "2026-12-14T10:00:00.000001Z", 1},
                      StampCase{"NanosCut", "2026-12-14T10:00:00.123456789Z", 123456},
                      StampCase{"CommaFraction", "2026-12-14T10:00:00,5Z", 500000},
                      StampCase{"OffsetWithColon", "2026-12-14T13:00:00+03:00", 0},
                      StampCase{"OffsetWithoutColon", "2026-12-14T13:00:00+0300", 0},
                      StampCase{"OffsetHoursOnly", "2026-12-14T13:00:00+03", 0},
                      StampCase{"NegativeOffset", "2026-12-14T04:30:00-05:30", 0},
                      StampCase{"NoSeconds", "2026-12-14T10:01Z", 60'000'000},
                      StampCase{"BlankSeparatorAndPadding", "  2026-12-14 10:00:00Z ", 0},
                      StampCase{"Empty", "", std::nullopt}, StampCase{"Words", "yesterday", std::nullopt},
                      StampCase{"NoMonth13", "2026-13-01T10:00:00Z", std::nullopt},
                      StampCase{"NoHour25", "2026-12-14T25:00:00Z", std::nullopt},
                      StampCase{"OffsetOutOfRange", "2026-12-14T10:00:00+25:00", std::nullopt},
                      StampCase{"TrailingJunk", "2026-12-14T10:00:00Zjunk", std::nullopt},
                      StampCase{"NoFebruary30", "2026-02-30T10:00:00Z", std::nullopt},
                      StampCase{"FractionWithoutDigits", "2026-12-14T10:00:00.Z", std::nullopt},
                      StampCase{"LetterInTheFraction", "2026-12-14T10:00:00.2x5Z", std::nullopt},
                      StampCase{"DayBefore", "2026-12-13T09:59:59.999999Z", -86'400'000'001},
                      StampCase{"LowerCaseZone", "2026-12-14T10:00:00z", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected values are built from Qt::LocalTime, so the test holds in whatever zone the machine
// runs in. Fixed UTC instants here would pass in some zones only.
TEST(Stamps, WithoutAZoneIsLocalTime) {
  const QDateTime local(QDate(2026, 12, 14), QTime(10, 0), Qt::LocalTime);
  EXPECT_EQ(parseStamp(QStringLiteral("2026-12-14T10:00:00")), WallTime(std::chrono::seconds(local.toSecsSinceEpoch())));
  // A date with no time at all is read as local midnight, not refused.
  const QDateTime midnight(QDate(2026, 12, 14), QTime(0, 0), Qt::LocalTime);
  EXPECT_EQ(parseStamp(QStringLiteral("2026-12-14")), WallTime(std::chrono::seconds(midnight.toSecsSinceEpoch())));
}

// --- tables ------------------------------------------------------------------------------------------

const WallTime kNow = utc("2026-12-14T10:00:00Z");

// A table of the floor, built up from a free one.
struct Table {
  // The status is a plain word and separate from the draft and booking fields, so a case can
  // combine contradictory facts, such as a dirty table with a held draft, to see which one wins.
  QString status_ = QStringLiteral("free");
  // Unset fields reach the view as absent values, so a case states only the facts it depends on.
  Text draft_, since_, bookingId_, holdFrom_, bookingStatus_, seatedAt_;
  std::optional<qint32> covers_;

  // Each setter returns a changed copy and leaves its source as it was, which lets calls be
  // chained on a temporary. For example, Table().status("dirty").draft("dr-1") carries both facts,
  // in whichever order they are written.
  Table status(const char* s) const { return with([&](Table& t) { t.status_ = QString::fromLatin1(s); }); }
  Table draft(const char* id) const { return with([&](Table& t) { t.draft_ = QString::fromLatin1(id); }); }
  Table partySince(const char* at) const { return with([&](Table& t) { t.since_ = QString::fromLatin1(at); }); }
  Table seatedAt(const char* at) const { return with([&](Table& t) { t.seatedAt_ = QString::fromLatin1(at); }); }
  Table covers(qint32 n) const { return with([&](Table& t) { t.covers_ = n; }); }
  // Sets id, status and hold time together. The hold time is overwritten even when it is not
  // passed, so a second call without it clears an earlier one.
  Table booking(const char* status, Text holdFrom = std::nullopt) const {
    return with([&](Table& t) {
      t.bookingId_ = QStringLiteral("bk-1");
      t.bookingStatus_ = QString::fromLatin1(status);
      t.holdFrom_ = holdFrom;
    });
  }

  FloorTableStateView view() const {
    // Designated initialisers must follow the order in which the fields are declared, so a new
    // field has to be added at its own position. The booking name and party size are filled in for
    // every table, booked or not. The plain free rows therefore also show that these two alone do
    // not make a table reserved.
    return FloorTableStateView({.id = TableId(QStringLiteral("tb-1")),
                                .sectionId = QStringLiteral("sec-1"),
                                .label = QStringLiteral("T1"),
                                .seats = 4,
                                .shape = QStringLiteral("circle"),
                                .status = status_,
                                .width = 90,
                                .height = 90,
                                .heldDraftId = draft_,
                                .partySince = since_,
                                .bookingId = bookingId_,
                                .bookingName = QStringLiteral("Hind"),
                                .bookingPartySize = 3,
                                .bookingHoldFrom = holdFrom_,
                                .bookingStatus = bookingStatus_,
                                .seatedAt = seatedAt_,
                                .covers = covers_});
  }

 private:
  // The lambdas passed in capture the setter's argument by reference. That holds because f is run
  // before the setter returns and is not kept.
  template <typename F>
  Table with(F f) const {
    // Works on a copy so that a shared base table could serve several cases without one changing
    // another.
    Table t = *this;
    f(t);
    return t;
  }
};

// By default the ticket sits on tb-1, the same table that Table::view() builds, and was opened one
// hour before kNow. Every ticket has the id tk-1, so a test that must tell tickets apart needs
// another field for it, such as the covers.
TicketView ticket(const char* status, bool ready = false, std::optional<qint32> covers = std::nullopt,
                  const char* openedAt = "2026-12-14T09:00:00Z", const char* tableId = "tb-1") {
  return TicketView({.id = TicketId(QStringLiteral("tk-1")),
                     .ref = QStringLiteral("B-0001"),
                     .tableId = TableId(QString::fromLatin1(tableId)),
                     .status = QString::fromLatin1(status),
                     .ready = ready,
                     .covers = covers,
                     .totalMinor = 1500,
                     .openedAt = QString::fromLatin1(openedAt)});
}

// Returns the optional type rather than a bare string, so the result can be passed as a hold time
// or compared directly with an optional field.
Text text(const char* s) {
  return QString::fromLatin1(s);
}

struct UrgencyCase {
  const char* name;
  Table table;
  std::optional<TicketView> ticket;
  FloorUrgency urgency;
  // Expected answer of drawnHeld, false unless a row says otherwise. Being held is not an urgency
  // of its own: such a table reads as free and is only drawn differently.
  bool held = false;
};

class Urgency : public ::testing::TestWithParam<UrgencyCase> {};

// Checks two linked results. drawnHeld is given the urgency just computed, because the status word
// alone does not settle it: a held table with a queued ticket reads seated and is not drawn held.
TEST_P(Urgency, FirstRuleThatAppliesWins) {
  const UrgencyCase& c = GetParam();
  const FloorUrgency u = urgencyOf(c.table.view(), c.ticket, kNow);
  EXPECT_EQ(u, c.urgency);
  EXPECT_EQ(drawnHeld(c.table.view(), u), c.held);
}

// With kNow at 10:00, a hold from 10:00:00 already reserves the table, while one from
// 10:00:00.000001 does not, so the limit is inclusive and exact to the microsecond. A hold time
// that is missing or unreadable leaves the table free. Taken together the rows fix this order:
// ready ticket, then the other signs of seated guests, then dirty, then a hold time reached, then
// held or free. When a rule is added or moved, add a row where it and its neighbour both apply.
INSTANTIATE_TEST_SUITE_P(
    Cases, Urgency,
    ::testing::Values(
        UrgencyCase{"TicketWinsOverDirty", Table().status("dirty"), ticket("open"), FloorUrgency::seated},
        UrgencyCase{"ReadyTicketIsFoodReady", Table().status("dirty"), ticket("ready", true), FloorUrgency::foodReady},
        UrgencyCase{"HeldDraftSeats", Table().draft("dr-1"), std::nullopt, FloorUrgency::seated},
        UrgencyCase{"SeatedStatus", Table().status("seated"), std::nullopt, FloorUrgency::seated},
        UrgencyCase{"SeatedBookingOnAFreeTable", Table().booking("seated"), std::nullopt, FloorUrgency::seated},
        UrgencyCase{"Dirty", Table().status("dirty"), std::nullopt, FloorUrgency::needsClearing},
        UrgencyCase{"HoldTimeReached", Table().booking("confirmed", text("2026-12-14T10:00:00Z")), std::nullopt,
                    FloorUrgency::reserved},
        UrgencyCase{"HoldTimeOneMinuteAway", Table().booking("confirmed", text("2026-12-14T10:01:00Z")), std::nullopt,
                    FloorUrgency::free},
        UrgencyCase{"HoldTimeOneMicrosecondAway", Table().booking("confirmed", text("2026-12-14T10:00:00.000001Z")),
                    std::nullopt, FloorUrgency::free},
        UrgencyCase{"UnreadableHoldTime", Table().booking("confirmed", text("soon")), std::nullopt, FloorUrgency::free},
        UrgencyCase{"NoHoldTime", Table().booking("confirmed"), std::nullopt, FloorUrgency::free},
        UrgencyCase{"OtherBookingStatus", Table().booking("cancelled", text("2026-12-14T09:00:00Z")), std::nullopt,
                    FloorUrgency::free},
        UrgencyCase{"HeldIsFreeDrawnHeld", Table().status("held"), std::nullopt, FloorUrgency::free, true},
        UrgencyCase{"HeldWithTicketIsNotDrawnHeld", Table().status("held"), ticket("queued"), FloorUrgency::seated},
        // Two rules that both apply, one row for each step of the order and the one after it.
        UrgencyCase{"ReadyTicketBeforeAHeldDraft", Table().draft("dr-1"), ticket("ready", true), FloorUrgency::foodReady},
        UrgencyCase{"HeldDraftBeforeDirty", Table().status("dirty").draft("dr-1"), std::nullopt, FloorUrgency::seated},
        UrgencyCase{"SeatedBookingBeforeDirty", Table().status("dirty").booking("seated"), std::nullopt,
                    FloorUrgency::seated},
        UrgencyCase{"DirtyBeforeHoldTimeReached", Table().status("dirty").booking("confirmed", text("2026-12-14T09:00:00Z")),
                    std::nullopt, FloorUrgency::needsClearing},
        UrgencyCase{"HoldTimeReachedBeforeHeld", Table().status("held").booking("confirmed", text("2026-12-14T09:00:00Z")),
                    std::nullopt, FloorUrgency::reserved},
        UrgencyCase{"HeldDraftBeforeHeld", Table().status("held").draft("dr-1"), std::nullopt, FloorUrgency::seated}),
    [](const auto& info) { return std::string(info.param.name); });

// The status word of a glyph is the word of the table's reading: it follows the urgency, every step of
// its order included, and is held only where the table is drawn held.
struct WordCase {
  // The name becomes part of the generated test name, so it must be unique within the suite and
  // made of letters, digits or underscores.
  const char* name;
  Table table;
  std::optional<TicketView> ticket;
  const char* word;
};

class StatusWords : public ::testing::TestWithParam<WordCase> {};

// Asks for the word by both overloads, once from the raw table and once from the urgency and held
// flag already worked out. A caller that has the urgency at hand must get the same word as one
// that starts from the table.
TEST_P(StatusWords, FirstRowThatHolds) {
  // Filled by position, so the order must match the fields of TableStatusWords. The words all
  // differ, so a result shows which slot was read; "clear", for instance, is the one for a dirty
  // table.
  const TableStatusWords words{"free", "held", "seated", "clear", "reserved", "ready", "en", {}};
  // These cases are set around noon and not around kNow, so the hold times in the rows below must
  // be read against 12:00.
  const WallTime at = utc("2026-12-14T12:00:00Z");
  const FloorTableStateView table = GetParam().table.view();
  EXPECT_EQ(words.wordFor(table, GetParam().ticket, at), QString::fromLatin1(GetParam().word));
  const FloorUrgency urgency = urgencyOf(table, GetParam().ticket, at);
  EXPECT_EQ(words.wordFor(urgency, drawnHeld(table, urgency)), QString::fromLatin1(GetParam().word));
}

// SeatedBooking has a hold time one hour ahead and still reads seated, so the hold time does not
// matter once the party sits. ReservedHoldBegun and HoldNotYet differ by a single microsecond on a
// held table and move the word from reserved to held.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusWords,
    ::testing::Values(WordCase{"Occupied", Table().status("dirty"), ticket("open"), "seated"},
                      WordCase{"FoodReady", Table().status("dirty"), ticket("ready", true), "ready"},
                      WordCase{"HeldDraftOnAHeldTable", Table().status("held").draft("dr-1"), std::nullopt, "seated"},
                      WordCase{"SeatedStatus", Table().status("seated"), std::nullopt, "seated"},
                      WordCase{"SeatedBooking", Table().booking("seated", text("2026-12-14T13:00:00Z")), std::nullopt,
                               "seated"},
                      WordCase{"Dirty", Table().status("dirty").booking("confirmed", text("2026-12-14T11:00:00Z")),
                               std::nullopt, "clear"},
                      WordCase{"ReservedHoldBegun", Table().status("held").booking("confirmed", text("2026-12-14T12:00:00Z")),
                               std::nullopt, "reserved"},
                      WordCase{"HoldNotYet",
                               Table().status("held").booking("confirmed", text("2026-12-14T12:00:00.000001Z")),
                               std::nullopt, "held"},
                      WordCase{"HoldUnreadable", Table().booking("confirmed", text("soon")), std::nullopt, "free"},
                      WordCase{"Free", Table(), std::nullopt, "free"}),
    [](const auto& info) { return std::string(info.param.name); });

// The plan and the list read the ready word once, the same way: a language without it reads seated.
TEST(StatusWords, FoodReadyWithoutItsWordReadsSeatedOnThePlanAndTheList) {
  // Each pass builds its own bridge, so nothing from the translated pass can carry over into the
  // one without the word.
  for (const bool translated : {true, false}) {
    test::FakeKavroBridge core;
    core.onTr = [translated](const QString& key) {
      // Only the ready word goes missing; each other key comes back in angle brackets. The
      // expected text thus names the key that was used: <tables.seated> shows that the fallback
      // takes the translated seated word and not an empty label.
      return key == QLatin1String("bill.ready") && !translated ? QString() : QLatin1Char('<') + key + QLatin1Char('>');
    };
    core.onLocale = [] { return QStringLiteral("en"); };
    const QString expected = translated ? QStringLiteral("<bill.ready>") : QStringLiteral("<tables.seated>");
    // The callbacks are set before this call, since the word sets are built from what the bridge
    // answers here and below.
    const TableStatusWords plan = TableStatusWords::of(core);
    EXPECT_EQ(plan.wordFor(Table().view(), ticket("ready", true), utc("2026-12-14T12:00:00Z")), expected);
    EXPECT_EQ(FloorListWords::of(core).ready, expected);
  }
}

// tableIsReserved takes no time argument and follows the wall clock, so the fake clock has to be
// in place and set before the first question. The same view is asked twice: nothing in the table
// changes, only the time.
TEST(TableTests, ReservedFollowsTheClock) {
  ScopedFakeClock clock;
  clock.setWallNow(utc("2026-12-14T11:59:00Z"));
  const FloorTableStateView t = Table().booking("confirmed", text("2026-12-14T12:00:00Z")).view();
  // Having a booking and being reserved are separate: the booking is there at 11:59, but its hold
  // only starts at 12:00.
  EXPECT_TRUE(tableHasBooking(t));
  EXPECT_FALSE(tableBookingSeated(t));
  EXPECT_FALSE(tableIsReserved(t));
  // 60'000 ms take the clock from 11:59 to exactly 12:00, the first instant at which the hold
  // counts.
  clock.advance(Millis{60'000});
  EXPECT_TRUE(tableIsReserved(t));
  EXPECT_FALSE(tableNeedsClearing(t));
  EXPECT_TRUE(tableNeedsClearing(Table().status("dirty").view()));
}

// The list puts two tickets that must be skipped before the right one: a closed one on this table
// and an open one on tb-2. A queued ticket counts as live, and list order decides between it and
// the open one behind it.
TEST(LiveTicket, FirstLiveTicketOnTheTable) {
  TicketView closed = ticket("closed");
  TicketView other = ticket("open", false, 2, "2026-12-14T08:00:00Z", "tb-2");
  TicketView live = ticket("queued", false, 5);
  const std::optional<TicketView> found = liveTicketOf(TableId(QStringLiteral("tb-1")), {closed, other, live, ticket("open")});
  ASSERT_TRUE(found);
  // All the tickets share an id, so the 5 covers identify the match: the open ticket on tb-2 has 2
  // and the last one has none.
  EXPECT_EQ(found->covers(), 5);
  EXPECT_EQ(liveTicketOf(TableId(QStringLiteral("tb-1")), {closed}), std::nullopt);
}

TEST(OccupiedTime, FirstNonEmptyStampDecidesAndTheFutureCountsAsZero) {
  // Opened at 09:00, one hour before kNow. Each source therefore gives its own answer: 15 minutes
  // from seatedAt 09:45, 30 from partySince 09:30 and 60 from the ticket, and the result shows
  // which stamp was used.
  const std::optional<TicketView> t = ticket("open");
  // seatedAt, then partySince, then the ticket's opening.
  EXPECT_EQ(seatedFor(Table().partySince("2026-12-14T09:30:00Z").seatedAt("2026-12-14T09:45:00Z").view(), t, kNow),
            minutes(15));
  EXPECT_EQ(seatedFor(Table().partySince("2026-12-14T09:30:00Z").seatedAt("").view(), t, kNow),
            minutes(30));
  EXPECT_EQ(seatedFor(Table().view(), t, kNow), minutes(60));
  // An unreadable first choice is not passed over.
  EXPECT_EQ(seatedFor(Table().partySince("2026-12-14T09:30:00Z").seatedAt("later").view(), t, kNow),
            std::nullopt);
  // Seated at 10:01 by the stamp but read at 10:00 gives zero and not minus one minute, so a stamp
  // slightly ahead of the local clock does not show a negative time.
  EXPECT_EQ(seatedFor(Table().seatedAt("2026-12-14T10:01:00Z").view(), t, kNow), microseconds(0));
  // No stamp on the table and no ticket to fall back on gives no value, which is different from
  // zero minutes.
  EXPECT_EQ(seatedFor(Table().view(), std::nullopt, kNow), std::nullopt);
  // Only an occupied table has an occupied time.
  EXPECT_EQ(occupiedFor(Table().seatedAt("2026-12-14T09:00:00Z").view(), std::nullopt, kNow), std::nullopt);
  // The same stamp as in the check above, now with the status seated. occupiedFor needs the table
  // to be occupied first, and only then is the hour from 09:00 to 10:00 reported.
  EXPECT_EQ(occupiedFor(Table().status("seated").seatedAt("2026-12-14T09:00:00Z").view(), std::nullopt, kNow),
            minutes(60));
}

TEST(GuestsShown, FirstPresentValueDecidesAndBelowOneShowsNothing) {
  // A count of 0 on the table is present, so it decides: the result is nothing, and the ticket's 4
  // is not used instead. Skipping zeros during the search would change this result.
  EXPECT_EQ(guestsShown(Table().covers(0).view(), ticket("open", false, 4), 2), std::nullopt);
  EXPECT_EQ(guestsShown(Table().covers(3).view(), ticket("open", false, 4), 2), 3);
  // With no count on the table the ticket's covers are used, and after them the third argument, as
  // the next check shows.
  EXPECT_EQ(guestsShown(Table().view(), ticket("open", false, 4), 2), 4);
  EXPECT_EQ(guestsShown(Table().view(), ticket("open"), 2), 2);
  // The last source follows the same rule: 0 is shown as nothing.
  EXPECT_EQ(guestsShown(Table().view(), std::nullopt, 0), std::nullopt);
  EXPECT_EQ(guestsShown(Table().view(), std::nullopt, std::nullopt), std::nullopt);
}

TEST(Sections, ATableOutsideThePlansSectionsGroupsApart) {
  const QList<FloorSectionInfo> sections{FloorSectionInfo(
      {.id = QStringLiteral("sec-1"), .name = QStringLiteral("Hall"), .width = 1000, .height = 700})};
  EXPECT_EQ(sectionKeyOf(Table().view(), sections), QStringLiteral("sec-1"));
  // The table still names sec-1, but the plan has no such section, so it goes under the shared key
  // instead of a section that cannot be drawn.
  EXPECT_EQ(sectionKeyOf(Table().view(), {}), kNoSection);
  // Sections alone or tables alone are enough for a plan; only a layout with neither counts as
  // having none.
  EXPECT_FALSE(hasFloorPlan(FloorLayoutView({}, {})));
  EXPECT_TRUE(hasFloorPlan(FloorLayoutView(sections, {})));
  EXPECT_TRUE(hasFloorPlan(FloorLayoutView({}, {Table().view()})));
}

// --- texts -------------------------------------------------------------------------------------------

const DurationUnits kUnits{QStringLiteral("h"), QStringLiteral("m")};

struct MinutesCase {
  const char* name;
  qint64 minutes;
  const char* text;
};

// As with Stamps, the parameterised cases run under Cases/Minutes, apart from the plain Minutes
// test on durations.
class Minutes : public ::testing::TestWithParam<MinutesCase> {};

TEST_P(Minutes, HoursAndPaddedMinutes) {
  EXPECT_EQ(formatMinutes(GetParam().minutes, kUnits), QString::fromUtf8(GetParam().text));
}

// The minutes are padded to two digits only after an hour part: 125 is 2 × 60 + 5 and gives "2h
// 05m", while 45 stays "45m". Hours are not folded into days, so 1501, which is 25 × 60 + 1, gives
// "25h 01m". Negative input is shown as zero.
INSTANTIATE_TEST_SUITE_P(Cases, Minutes,
                         ::testing::Values(MinutesCase{"Zero", 0, "0m"}, MinutesCase{"Negative", -3, "0m"},
                                           MinutesCase{"FortyFive", 45, "45m"}, MinutesCase{"AnHour", 60, "1h 00m"},
                                           MinutesCase{"TwoHoursFive", 125, "2h 05m"},
                                           MinutesCase{"Long", 1501, "25h 01m"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Minutes, DurationsTruncateToWholeMinutes) {
  EXPECT_EQ(formatSeatedFor(std::chrono::seconds(59), kUnits), QStringLiteral("0m"));
  // 61 minutes and 59 seconds stay at 61 whole minutes, so the text is "1h 01m"; rounding would
  // already show "1h 02m".
  EXPECT_EQ(formatSeatedFor(minutes(61) + std::chrono::seconds(59), kUnits), QStringLiteral("1h 01m"));
  EXPECT_EQ(formatSeatedFor(-minutes(5), kUnits), QStringLiteral("0m"));
}

// The input is in hundredths, so 250 stands for 2.5. The second decimal is rounded and not cut:
// 255 becomes 2.6, while 1234 becomes 12.3. The decimal is kept even when it is zero.
TEST(Turns, OneDecimalAlways) {
  EXPECT_EQ(turnsText(250), QStringLiteral("2.5"));
  EXPECT_EQ(turnsText(300), QStringLiteral("3.0"));
  EXPECT_EQ(turnsText(0), QStringLiteral("0.0"));
  EXPECT_EQ(turnsText(255), QStringLiteral("2.6"));
  EXPECT_EQ(turnsText(1234), QStringLiteral("12.3"));
}

TEST(TicketAmount, TheBillsTotalWinsOverTheRunningTotal) {
  const TicketView plain = ticket("open");
  EXPECT_EQ(ticketAmountMinor(plain), 1500);
  // Repeats the plain ticket's running total of 1500 and adds a bill whose total is different, so
  // the result shows which was read. The 1650 is 1500 plus 150 service charge; the tax of 196 is
  // not added on top because the bill is marked tax inclusive.
  const TicketView billed({.id = plain.id(),
                           .ref = plain.ref(),
                           .tableId = plain.tableId(),
                           .status = plain.status(),
                           .totalMinor = 1500,
                           .bill = TicketBillView({.subtotalMinor = 1500,
                                                   .serviceChargeMinor = 150,
                                                   .taxMinor = 196,
                                                   .totalMinor = 1650,
                                                   .taxRate = 0.15,
                                                   .serviceChargeRate = 0.1,
                                                   .taxInclusive = true}),
                           .openedAt = plain.openedAt()});
  EXPECT_EQ(ticketAmountMinor(billed), 1650);
}

// A note made only of blanks counts as no note, so no dangling dash follows the reason. With
// neither part the result is an absent value and not an empty text, so the two must stay distinct
// for the caller.
TEST(VoidReason, ReasonAndTrimmedNoteJoined) {
  EXPECT_EQ(voidReason(text("Mistake"), QStringLiteral("  wrong table ")), QStringLiteral("Mistake — wrong table"));
  EXPECT_EQ(voidReason(text("Mistake"), QStringLiteral("   ")), QStringLiteral("Mistake"));
  EXPECT_EQ(voidReason(std::nullopt, QStringLiteral("cold")), QStringLiteral("cold"));
  EXPECT_EQ(voidReason(std::nullopt, QStringLiteral(" ")), std::nullopt);
}

TEST(FireTicket, NameUnlessAClockTimeAndCoversByPrecedence) {
  // The name "12:30" looks like a clock time and so is not taken for a guest's name; the guest
  // name "Hind" is sent in its place.
  const CartMeta meta({.name = QStringLiteral("12:30"),
                       .bookingId = QStringLiteral("bk-1"),
                       .tableLabel = QStringLiteral("T1"),
                       .guestName = QStringLiteral("Hind"),
                       .covers = 6,
                       .customerId = QStringLiteral("cu-1")});
  FireTicketArgs args = fireTicketArgs(TableId(QStringLiteral("tb-1")), meta, std::nullopt, std::nullopt);
  EXPECT_EQ(args, (FireTicketArgs{TableId(QStringLiteral("tb-1")), text("Hind"), std::nullopt, 6, text("bk-1"), text("cu-1")}));
  EXPECT_EQ(fireTicketArgs(CartPlace::counter(), meta, std::nullopt, 3).covers, 3);
  // The third argument beats the fourth, and both beat the cart's own count: 2 over 3 over 6. The
  // line above leaves out the third, and the first call leaves out both.
  EXPECT_EQ(fireTicketArgs(CartPlace::counter(), meta, 2, 3).covers, 2);
  // A real name wins over the guest name and is trimmed first. This cart has no covers either, so
  // the count stays absent and no default is made up.
  const CartMeta named({.name = QStringLiteral("  Omar "), .guestName = QStringLiteral("Hind")});
  args = fireTicketArgs(CartPlace::counter(), named, std::nullopt, std::nullopt);
  EXPECT_EQ(args.guestName, text("Omar"));
  EXPECT_EQ(args.covers, std::nullopt);
  EXPECT_EQ(args.note, std::nullopt);
}

// --- settling a bill --------------------------------------------------------------------------------

const QList<PaymentMethodView> kMethods{PaymentMethodView({.id = MethodId(QStringLiteral("cash")),
                                                           .name = QStringLiteral("Cash"),
                                                           .isCash = true,
                                                           .icon = QStringLiteral("cash"),
                                                           .color = QStringLiteral("#2E7D32")}),
                                        PaymentMethodView({.id = MethodId(QStringLiteral("card")),
                                                           .name = QStringLiteral("Card"),
                                                           .icon = QStringLiteral("card"),
                                                           .color = QStringLiteral("#1565C0")})};
const Text kTill = text("till-1");

// Offers both methods with cash selected, so a test can switch to a split or clear the selection
// without building the list again. Amounts are in minor units.
checkout::Tender cash(qint64 tendered, qint64 tip = 0) {
  checkout::Tender t;
  t.methods = kMethods;
  t.selectedMethodId = MethodId(QStringLiteral("cash"));
  t.tenderedMinor = tendered;
  t.tipMinor = tip;
  return t;
}

TEST(SettleTicket, CashWithTipAndNothingElse) {
  const std::optional<SettleTicketArgs> args = settleTicketArgs(ticket("open"), kTill, cash(5000, 300), {});
  ASSERT_TRUE(args);
  // Starts from default values and sets only what this payment should send. Comparing the whole
  // struct then also catches a field that was filled in by mistake, such as a discount or a split.
  SettleTicketArgs expected;
  expected.ticketId = TicketId(QStringLiteral("tk-1"));
  expected.tillId = QStringLiteral("till-1");
  expected.methodId = MethodId(QStringLiteral("cash"));
  expected.tenderedMinor = 5000;
  expected.tipMinor = 300;
  // The tip goes to the selected payment method. Without a tip this field stays absent as well, as
  // the second half of the test shows.
  expected.tipMethodId = MethodId(QStringLiteral("cash"));
  EXPECT_EQ(*args, expected);
  // Nothing handed over and no tip send none.
  const SettleTicketArgs bare = *settleTicketArgs(ticket("open"), kTill, cash(0), {});
  EXPECT_EQ(bare.tenderedMinor, std::nullopt);
  EXPECT_EQ(bare.tipMinor, std::nullopt);
  EXPECT_EQ(bare.tipMethodId, std::nullopt);
}

TEST(SettleTicket, SplitSendsTheLargestLegsMethodNoTenderAndTheLegsInOrder) {
  // Starts with 5000 tendered so that the split has something to suppress: in split mode that
  // amount must not be sent.
  checkout::Tender t = cash(5000);
  t.splitMode = true;
  t.splitAmounts = checkout::withAmount(checkout::withAmount({}, MethodId(QStringLiteral("cash")), 3000), MethodId(QStringLiteral("card")), 7000);
  // A leg of zero on a third method must leave no trace, so the expected list below has only two
  // legs.
  t.splitAmounts = checkout::withAmount(t.splitAmounts, MethodId(QStringLiteral("wallet")), 0);
  const SettleTicketArgs args = *settleTicketArgs(ticket("open"), kTill, t, {});
  // Cash is still the selected method, but card has the larger leg, 7000 against 3000, so card is
  // sent as the main method.
  EXPECT_EQ(args.methodId, MethodId(QStringLiteral("card")));
  EXPECT_EQ(args.tenderedMinor, std::nullopt);
  EXPECT_EQ(args.splits, (QList<CheckoutSplit>{CheckoutSplit(MethodId(QStringLiteral("cash")), 3000),
                                               CheckoutSplit(MethodId(QStringLiteral("card")), 7000)}));
}

// Uses one set of choices twice. The first call has a discount and no redemptions; the second has
// the discount taken off and one redemption, so each rule is seen both ways.
TEST(SettleTicket, DiscountChosenOrTakenOffMemberOnlyWithRedemptions) {
  BillChoices choices;
  choices.discount = DiscountView({.id = QStringLiteral("disc-regular"),
                                   .name = QStringLiteral("Regular"),
                                   .kind = QStringLiteral("percentage"),
                                   .value = 0.1,
                                   .active = true});
  choices.loyaltyMemberId = QStringLiteral("lm-1");
  choices.customerId = QStringLiteral("cu-1");
  choices.waiveService = true;
  SettleTicketArgs args = *settleTicketArgs(ticket("open"), kTill, cash(1500), choices);
  EXPECT_EQ(args.billDiscountId, text("disc-regular"));
  EXPECT_EQ(args.billDiscountKind, text("percentage"));
  EXPECT_EQ(args.billDiscountValue, 0.1);
  // The member was chosen but nothing is redeemed, so the id is held back. The customer id does
  // not depend on redemptions and is sent.
  EXPECT_EQ(args.loyaltyMemberId, std::nullopt);
  EXPECT_EQ(args.customerId, text("cu-1"));
  EXPECT_TRUE(args.waiveService);

  choices.discount.reset();
  // Resetting the discount alone would only mean that none was chosen. This flag marks it as
  // deliberately taken off, which is sent as the kind "none" with neither id nor value.
  choices.discountCleared = true;
  // One redemption is enough for the member id, unchanged since the first call, to be sent now.
  choices.redemptions = {CheckoutRedemption(0, QStringLiteral("rw-1"), 1)};
  args = *settleTicketArgs(ticket("open"), kTill, cash(1500), choices);
  EXPECT_EQ(args.billDiscountId, std::nullopt);
  EXPECT_EQ(args.billDiscountKind, text("none"));
  EXPECT_EQ(args.billDiscountValue, std::nullopt);
  EXPECT_EQ(args.loyaltyMemberId, text("lm-1"));
}

// Each call lacks exactly one thing and is otherwise a complete cash payment, so the refusal can
// only come from that gap. The caller gets no arguments at all, not a partly filled set, and must
// check before using them.
TEST(SettleTicket, NothingWithoutATillOrAMethod) {
  EXPECT_EQ(settleTicketArgs(ticket("open"), std::nullopt, cash(1500), {}), std::nullopt);
  checkout::Tender none = cash(1500);
  none.selectedMethodId.reset();  // two methods offered, none chosen
  EXPECT_EQ(settleTicketArgs(ticket("open"), kTill, none, {}), std::nullopt);
}

}  // namespace
}  // namespace kavro::floor
