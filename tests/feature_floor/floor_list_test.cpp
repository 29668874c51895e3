// The floor's table model: actions by urgency and role, the floor's order, attention, wait tones, the
// party name and the amount.
#include <gtest/gtest.h>

#include <ctime>

#include "feature_floor/floor_fixtures.h"
#include "feature_floor/floor_list.h"

namespace kavro::floor {
namespace {

using test::kFloorNow;
using test::TableSpec;
using test::TicketSpec;
using std::chrono::microseconds;
using std::chrono::minutes;
using A = FloorAction;

// --- actions ---------------------------------------------------------------------------------------

struct ActionCase {
  // The lambda at the foot of the suite turns this into part of the test's name, so it must be
  // unique within the suite and hold only letters, digits and underscores.
  const char* name;
  TableSpec table;
  std::optional<TicketSpec> ticket;
  bool canCharge;
  // Compared as a whole list, so the order of the actions is tested as well as which ones are
  // there.
  QList<FloorAction> actions;
};

TableSpec status(const char* s) {
  TableSpec t;
  t.status = QString::fromLatin1(s);
  return t;
}
// The status stays free, so the held draft alone has to make the table act as occupied.
TableSpec withDraft() {
  TableSpec t;
  t.draft = QStringLiteral("dr-1");
  return t;
}
// Keeps the default table id tb-1, which is also the id of a table made by status().
TicketSpec readyTicket() {
  TicketSpec t;
  t.ready = true;
  return t;
}

class Actions : public ::testing::TestWithParam<ActionCase> {};

TEST_P(Actions, FollowTheUrgencyAndTheRole) {
  const ActionCase& c = GetParam();
  std::optional<TicketView> ticket;
  if (c.ticket) ticket = c.ticket->view();
  EXPECT_EQ(FloorTableModel(c.table, ticket, kFloorNow).actions(c.canCharge), c.actions);
}

// The reserved case's hold began at 11:59, one minute before kFloorNow, so the booking already
// governs the table. The booking with status seated acts as occupied although its hold starts at
// 13:00 and the table's own status is free. A dirty table with an open ticket follows the ticket
// and is not offered clearing. The waiter's list is the teller's without charge, and a ready
// ticket changes neither list.
INSTANTIATE_TEST_SUITE_P(
    Cases, Actions,
    ::testing::Values(
        ActionCase{"Free", status("free"), std::nullopt, true, {A::seat, A::history}},
        ActionCase{"HeldStatusActsFree", status("held"), std::nullopt, true, {A::seat, A::history}},
        ActionCase{"Dirty", status("dirty"), std::nullopt, true, {A::cleared, A::history}},
        ActionCase{"Reserved", TableSpec{}.booked("2026-12-14T11:59:00Z"), std::nullopt, false,
                   {A::seatBooking, A::noShow, A::walkIn, A::history}},
        ActionCase{"HeldDraftOnFreeTable", withDraft(), std::nullopt, true,
                   {A::takeOrder, A::move, A::unseat, A::openBill, A::history}},
        ActionCase{"SeatedWithoutTicket", status("seated"), std::nullopt, true,
                   {A::takeOrder, A::move, A::unseat, A::openBill, A::history}},
        ActionCase{"SeatedBooking", TableSpec{}.booked("2026-12-14T13:00:00Z", "seated"), std::nullopt, true,
                   {A::takeOrder, A::move, A::unseat, A::openBill, A::history}},
        ActionCase{"TicketForTeller", status("dirty"), TicketSpec{}, true,
                   {A::charge, A::addRound, A::move, A::openBill, A::voidBill, A::history}},
        ActionCase{"TicketForWaiter", status("seated"), TicketSpec{}, false,
                   {A::addRound, A::move, A::openBill, A::voidBill, A::history}},
        ActionCase{"ReadyForTeller", status("seated"), readyTicket(), true,
                   {A::charge, A::addRound, A::move, A::openBill, A::voidBill, A::history}},
        ActionCase{"ReadyForWaiter", status("seated"), readyTicket(), false,
                   {A::addRound, A::move, A::openBill, A::voidBill, A::history}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the floor's order -----------------------------------------------------------------------------

struct LabelCase {
  const char* name;
  const char* label;
  const char* key;
};

class NaturalLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(NaturalLabels, PadTheFirstAsciiDigitRun) {
  // Both sides are decoded as UTF-8, which the Arabic case needs; Latin-1 would split its
  // characters.
  EXPECT_EQ(naturalLabel(QString::fromUtf8(GetParam().label)), QString::fromUtf8(GetParam().key));
}

// The first run of ASCII digits is padded to six places and the text lowered, so T2 becomes
// t000002 and sorts before t000010, where plain text would put T10 first. A longer run such as
// 12345678 is kept whole, never cut. Outer blanks go only when a digit run was found: the blanks
// around T2 vanish while those around Bar stay. The last two cases check that other scripts'
// digits do not count and that text after a line break survives.
INSTANTIATE_TEST_SUITE_P(
    Cases, NaturalLabels,
    ::testing::Values(LabelCase{"Prefixed", "T2", "t000002"}, LabelCase{"TwoDigits", "T10", "t000010"},
                      LabelCase{"NoDigits", "Bar", "bar"}, LabelCase{"DigitsOnly", "12", "000012"},
                      LabelCase{"TrimmedAroundMatch", "  T2 ", "t000002"},
                      LabelCase{"NoDigitsKeepsBlanks", " Bar ", " bar "},
                      LabelCase{"LongRunInFull", "T12345678", "t12345678"},
                      LabelCase{"OnlyFirstRunPadded", "Patio 3 seat 4", "patio 000003 seat 4"},
                      LabelCase{"ArabicIndicDigitsAreNotDigits", "ط\u0663", "ط\u0663"},
                      LabelCase{"LineBreakInRest", "T2\nB", "t2\nb"}),
    [](const auto& info) { return std::string(info.param.name); });

QStringList labelsOf(const QList<FloorRow>& rows) {
  QStringList labels;
  for (const FloorRow& r : rows) labels << r.table.label();
  return labels;
}

TableSpec labelled(const char* id, const char* label) {
  TableSpec t;
  t.id = QString::fromLatin1(id);
  t.label = QString::fromUtf8(label);
  return t;
}

// Passing no time gives a seated table whose wait is unknown, which differs from one that has just
// sat down.
TableSpec seatedSince(const char* id, const char* label, std::optional<const char*> since) {
  TableSpec t = labelled(id, label);
  t.status = QStringLiteral("seated");
  if (since) t.seatedAt = QString::fromLatin1(*since);
  return t;
}

TEST(FloorRows, SortByUrgencyThenOccupiedTimeThenNaturalLabel) {
  TableSpec dirty = labelled("d", "D1");
  dirty.status = QStringLiteral("dirty");
  // The tables are listed out of order, and S9 and S3 share the same seating time so that the
  // label has to break their tie. The hold of R1 begins exactly at kFloorNow, which already counts
  // as reserved.
  const QList<FloorTableStateView> tables{
      labelled("a", "T10"),
      labelled("b", "T2"),
      labelled("c", "t1"),
      labelled("e", "Bar"),
      seatedSince("s20", "S1", "2026-12-14T11:40:00Z"),
      seatedSince("none", "S0", std::nullopt),
      seatedSince("s50", "S9", "2026-12-14T11:10:00Z"),
      seatedSince("s50b", "S3", "2026-12-14T11:10:00Z"),
      TableSpec(labelled("r", "R1")).booked("2026-12-14T12:00:00Z"),
      dirty,
  };
  // The ticket finds its table by id. K1 is free by its own status, so the ready flag alone lifts
  // it above the seated tables.
  QList<TicketView> tickets{TicketSpec{.id = QStringLiteral("k"), .table = QStringLiteral("k"), .ready = true}};
  QList<FloorTableStateView> withReady = tables;
  withReady << labelled("k", "K1");
  // Dirty comes first, then food ready, then seated, reserved and free. Among the seated, S3 and
  // S9 have waited 50 minutes, S1 20, and S0 has no known time and goes last. The free tables
  // follow their natural keys: bar, t000001, t000002, t000010.
  EXPECT_EQ(labelsOf(buildFloorRows(kFloorNow, withReady, tickets)),
            (QStringList{"D1", "K1", "S3", "S9", "S1", "S0", "R1", "Bar", "t1", "T2", "T10"}));
}

TEST(FloorRows, AskTheTicketOfEachTableOnceAndKeepTheFirstLiveTicket) {
  QList<FloorTableStateView> tables{labelled("a", "A"), labelled("b", "B")};
  // Table a has three tickets. The closed one is passed over, the queued one counts as live and is
  // taken, and the open one loses only because it comes later in the list.
  const QList<TicketView> tickets{
      TicketSpec{.id = QStringLiteral("closed"), .table = QStringLiteral("a"), .status = QStringLiteral("closed")},
      TicketSpec{.id = QStringLiteral("first"), .table = QStringLiteral("a"), .status = QStringLiteral("queued")},
      TicketSpec{.id = QStringLiteral("second"), .table = QStringLiteral("a")}};
  const QList<FloorRow> rows = buildFloorRows(kFloorNow, tables, tickets);
  // An ASSERT ends the test here on a wrong size, before the indexing below could run past the
  // list.
  ASSERT_EQ(rows.size(), 2);
  ASSERT_TRUE(rows[0].ticket);
  EXPECT_EQ(rows[0].ticket->id(), TicketId(QStringLiteral("first")));
  // The table's own status is still free; its live ticket is what makes it seated.
  EXPECT_EQ(rows[0].urgency, FloorUrgency::seated);
  EXPECT_FALSE(rows[1].ticket);

  int asked = 0;
  // This overload takes a lookup in place of a list. Two tables must cost two calls, so the sort
  // has to work from the tickets already fetched and may not ask again while comparing.
  buildFloorRows(kFloorNow, tables, [&](const TableId&) -> std::optional<TicketView> {
    ++asked;
    return std::nullopt;
  });
  EXPECT_EQ(asked, 2);
}

// --- attention and tones -----------------------------------------------------------------------------

struct AttentionCase {
  const char* name;
  TableSpec table;
  bool kept;
};

class Attention : public ::testing::TestWithParam<AttentionCase> {};

TEST_P(Attention, KeepsWhatNeedsActing) {
  // With one table in and no tickets, the filtered list can only hold one row or none, so its size
  // tells whether the row was kept.
  const QList<FloorRow> rows = buildFloorRows(kFloorNow, {GetParam().table}, QList<TicketView>{});
  EXPECT_EQ(needsAttention(rows, kFloorNow).size(), GetParam().kept ? 1 : 0);
}

TableSpec dirtyTable() {
  return status("dirty");
}

// The limit of 45 minutes is inclusive: seated at 11:15:00 is kept at 12:00:00, while a stamp one
// microsecond later is dropped. That second case also holds the stamp reader to microseconds,
// since cutting to milliseconds would turn it into the first. A seated table without a time is not
// kept, as no wait can be worked out.
INSTANTIATE_TEST_SUITE_P(
    Cases, Attention,
    ::testing::Values(AttentionCase{"SeatedExactly45", seatedSince("a", "A", "2026-12-14T11:15:00Z"), true},
                      AttentionCase{"SeatedOneMicroShort", seatedSince("a", "A", "2026-12-14T11:15:00.000001Z"), false},
                      AttentionCase{"SeatedWithoutTime", seatedSince("a", "A", std::nullopt), false},
                      AttentionCase{"Dirty", dirtyTable(), true},
                      AttentionCase{"Reserved", TableSpec{}.booked("2026-12-14T11:00:00Z"), true},
                      AttentionCase{"Free", TableSpec{}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The table is free and would be dropped by itself; the ready ticket, matched through the shared
// default id, is what keeps it.
TEST(Attention, KeepsFoodReady) {
  const QList<FloorRow> rows =
      buildFloorRows(kFloorNow, {TableSpec{}}, QList<TicketView>{TicketSpec{.ready = true}});
  EXPECT_EQ(needsAttention(rows, kFloorNow).size(), 1);
}

struct ToneCase {
  const char* name;
  std::optional<microseconds> wait;
  KavroTone tone;
};

class WaitTones : public ::testing::TestWithParam<ToneCase> {};

TEST_P(WaitTones, GradeByWholeMinutes) {
  EXPECT_EQ(waitTone(GetParam().wait), GetParam().tone);
}

// Part minutes are dropped before grading, so 45 minutes less a microsecond counts as 44 and stays
// neutral, and 89 minutes 59 seconds is still a warning. The tone changes exactly at 45 and at 90,
// and an unknown wait is neutral.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaitTones,
    ::testing::Values(ToneCase{"None", std::nullopt, KavroTone::neutral},
                      ToneCase{"Minutes44", minutes(44), KavroTone::neutral},
                      ToneCase{"JustUnder45", minutes(45) - microseconds(1), KavroTone::neutral},
                      ToneCase{"Minutes45", minutes(45), KavroTone::warning},
                      ToneCase{"Minutes89", minutes(89) + std::chrono::seconds(59), KavroTone::warning},
                      ToneCase{"Minutes90", minutes(90), KavroTone::danger}),
    [](const auto& info) { return std::string(info.param.name); });

// --- party, amount, server ------------------------------------------------------------------------------

struct PartyCase {
  const char* name;
  std::optional<QString> tableParty;
  std::optional<QString> guest;  // none: no ticket
  // Decides whether a ticket is built at all, so that a ticket naming no guest can be told apart
  // from having no ticket.
  bool ticket;
  std::optional<QString> shown;
};

class PartyNames : public ::testing::TestWithParam<PartyCase> {};

TEST_P(PartyNames, TicketFirstTrimmedEmptyIsNone) {
  TableSpec table;
  table.partyName = GetParam().tableParty;
  std::optional<TicketView> ticket;
  if (GetParam().ticket) ticket = TicketSpec{.guest = GetParam().guest}.view();
  EXPECT_EQ(partyNameOf(table, ticket), GetParam().shown);
}

// The ticket's guest wins over the table's party, and the table's name is used when there is no
// ticket or its guest is missing. Names are trimmed, and one made only of blanks gives no name
// instead of an empty string.
INSTANTIATE_TEST_SUITE_P(
    Cases, PartyNames,
    ::testing::Values(PartyCase{"TicketGuestWins", QStringLiteral("Table"), QStringLiteral(" Hind "), true, QStringLiteral("Hind")},
                      PartyCase{"TableWithoutTicket", QStringLiteral(" Nasser "), std::nullopt, false, QStringLiteral("Nasser")},
                      PartyCase{"TableWhenTicketHasNone", QStringLiteral("Nasser"), std::nullopt, true, QStringLiteral("Nasser")},
                      PartyCase{"BlankIsNone", QStringLiteral("   "), std::nullopt, false, std::nullopt},
                      PartyCase{"NoneAtAll", std::nullopt, std::nullopt, false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct AmountCase {
  const char* name;
  qint64 total;
  std::optional<qint64> billTotal;
  std::optional<qint64> amount;
};

class Amounts : public ::testing::TestWithParam<AmountCase> {};

TEST_P(Amounts, BillTotalFirstBelowOneIsNone) {
  const TicketView ticket = TicketSpec{.total = GetParam().total, .billTotal = GetParam().billTotal};
  EXPECT_EQ(tableAmountOf(ticket), GetParam().amount);
}

// A bill, once there, decides alone: a bill of 0 over a subtotal of 500 shows nothing and does not
// fall back to 500. Amounts start at 1 minor unit, so zero and negative totals give none.
INSTANTIATE_TEST_SUITE_P(Cases, Amounts,
                         ::testing::Values(AmountCase{"Subtotal", 500, std::nullopt, 500},
                                           AmountCase{"BillTotalWins", 500, 650, 650},
                                           AmountCase{"ZeroBillHidesSubtotal", 500, 0, std::nullopt},
                                           AmountCase{"One", 1, std::nullopt, 1},
                                           AmountCase{"Negative", -20, std::nullopt, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FloorTableModel, NoTicketNoAmountAndServerTrimmed) {
  EXPECT_EQ(tableAmountOf(std::nullopt), std::nullopt);
  EXPECT_EQ(FloorTableModel(TableSpec{}, TicketSpec{.waiter = QStringLiteral(" Sara ")}.view()).server(),
            QStringLiteral("Sara"));
  EXPECT_EQ(FloorTableModel(TableSpec{}, TicketSpec{.waiter = QStringLiteral("  ")}.view()).server(), std::nullopt);
  EXPECT_EQ(FloorTableModel(TableSpec{}, std::nullopt).server(), std::nullopt);
}

// A stamp without a zone is read in the zone TZ names.
class ScopedZone {
 public:
  // The presence of TZ is kept beside its value because qgetenv returns an empty array both for an
  // unset variable and for an empty one.
  explicit ScopedZone(const char* zone) : old_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    // Makes the C library read TZ again; changing the variable alone need not reach zone data it
    // has already loaded.
    tzset();
  }
  // TZ belongs to the whole process, so it is put back, or removed if it was not set before, to
  // keep later tests in their own zone.
  ~ScopedZone() {
    if (had_)
      qputenv("TZ", old_);
    else
      qunsetenv("TZ");
    tzset();
  }

 private:
  QByteArray old_;
  bool had_;
};

TEST(FloorTableModel, ReadsAZonelessStampInLocalTime) {
  // Must be a named local. A temporary would be destroyed at the end of this statement and restore
  // the old zone before the stamp is read.
  const ScopedZone zone("Asia/Riyadh");  // three hours ahead of UTC, no summer time
  TableSpec table = status("seated");
  table.seatedAt = QStringLiteral("2026-12-14T14:20:00");  // 11:20 UTC
  // 14:20 in Riyadh is 11:20 UTC, 40 minutes before kFloorNow. Read as UTC, the stamp would lie
  // over two hours in the future.
  EXPECT_EQ(FloorTableModel(table, std::nullopt, kFloorNow).seatedFor(kFloorNow), minutes(40));
}

}  // namespace
}  // namespace kavro::floor
