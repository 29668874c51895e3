// The table glyph: chairs, the content's height budget, badges, state, ring, hatch and halo, and the
// canvas that pulses, repaints, taps and announces the glyphs.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QPainterPath>
#include <QTest>

#include "design_system/glyphs.h"
#include "design_system/theme.h"
#include "feature_floor/floor_fixtures.h"
#include "feature_floor/table_glyph.h"
#include "feature_floor/table_glyph_canvas.h"
#include "test_support/haptic_recorder.h"
#include "toolkit/fake_clock.h"
#include "toolkit/media.h"

namespace kavro::floor {
namespace {

using test::kFloorNow;
using test::TableSpec;
using test::TicketSpec;

// --- chairs ------------------------------------------------------------------------------------------

struct Sides {
  // The counts start at zero, so a case that gives {} for its sides expects no chair on any edge.
  int top = 0, bottom = 0, left = 0, right = 0;
  // Compares the four counts member by member, which EXPECT_EQ needs to match two results.
  bool operator==(const Sides&) const = default;
};

// Assigns each chair to one edge by where its centre leaves the table's box. Top and bottom are
// tested before left and right, so a centre beyond two edges counts once, for the top or the
// bottom. A centre inside the box counts nowhere, and the four numbers then add up to less than
// the number of chairs.
Sides sidesOf(const QList<SeatSlot>& slots, qreal w, qreal h) {
  Sides s;
  for (const SeatSlot& slot : slots) {
    if (slot.y < 0) ++s.top;
    else if (slot.y > h) ++s.bottom;
    else if (slot.x < 0) ++s.left;
    else if (slot.x > w) ++s.right;
  }
  return s;
}

// One table to seat. The count is what seatSlots must return, which can differ from the seats
// asked for: 13 seats give 0 chairs, not 12.
struct SeatCase {
  const char* name;
  const char* shape;
  qint32 seats;
  qreal w, h;
  int count;
  Sides sides;  // rectangles only
};

class Seats : public ::testing::TestWithParam<SeatCase> {};

// The number of chairs is checked for each shape, the spread over the edges for all but circles.
// Chairs on a round rim can stand near a corner of the box without leaving it, so sidesOf has no
// clear answer for them.
TEST_P(Seats, StandAroundTheTable) {
  const SeatCase& c = GetParam();
  const QList<SeatSlot> slots = seatSlots(QString::fromLatin1(c.shape), c.seats, c.w, c.h);
  EXPECT_EQ(slots.size(), c.count);
  if (QString::fromLatin1(c.shape) != QLatin1String("circle")) {
    EXPECT_EQ(sidesOf(slots, c.w, c.h), c.sides);
  }
}

// Sides are written top, bottom, left, right, and longer edges take more chairs: twelve at 200 by
// 100 give 4 on each long edge and 2 on each short one. A lone chair goes to a short edge, the
// right one at 100 by 50 and the bottom one at 50 by 100, and the odd chair of five goes to that
// same edge.
INSTANTIATE_TEST_SUITE_P(
    Cases, Seats,
    ::testing::Values(SeatCase{"NoSeats", "square", 0, 100, 100, 0, {}},
                      SeatCase{"ThirteenIsTooMany", "circle", 13, 100, 100, 0, {}},
                      SeatCase{"TwelveRound", "circle", 12, 100, 100, 12, {}},
                      SeatCase{"TwelveRect", "rect", 12, 200, 100, 12, {4, 4, 2, 2}},
                      SeatCase{"OneAtWide", "rect", 1, 100, 50, 1, {0, 0, 0, 1}},
                      SeatCase{"OneAtTall", "rect", 1, 50, 100, 1, {0, 1, 0, 0}},
                      SeatCase{"TwoAtSquare", "square", 2, 100, 100, 2, {1, 1, 0, 0}},
                      SeatCase{"FiveAtWide", "rect", 5, 100, 50, 5, {1, 1, 1, 2}},
                      SeatCase{"SixAtWide", "rect", 6, 120, 60, 6, {2, 2, 1, 1}},
                      SeatCase{"FiveAtTall", "rect", 5, 50, 100, 5, {1, 2, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Chair positions are centres in the table's own coordinates, with the origin at its top left. A
// chair above the table therefore has a negative y, and one to the right has an x beyond the
// width.
TEST(Seats, StandOutsideTheEdgeTurnedAlongIt) {
  const SeatMetrics m = seatMetrics(100, 100);
  // Distance from the table's edge to a chair's centre: the gap, then half the chair's depth.
  const qreal o = m.gap + m.depth / 2;
  const QList<SeatSlot> round = seatSlots(QStringLiteral("circle"), 1, 100, 100);
  ASSERT_EQ(round.size(), 1);
  EXPECT_NEAR(round[0].x, 50, 1e-9);
  EXPECT_NEAR(round[0].y, -o, 1e-9);
  EXPECT_NEAR(round[0].angle, 0, 1e-9);
  const QList<SeatSlot> quarter = seatSlots(QStringLiteral("circle"), 4, 100, 100);
  EXPECT_NEAR(quarter[1].x, 100 + o, 1e-9);  // clockwise: the second chair stands at the right
  EXPECT_NEAR(quarter[1].angle, 90, 1e-9);
  const QList<SeatSlot> wide = seatSlots(QStringLiteral("rect"), 1, 100, 50);
  const SeatMetrics wm = seatMetrics(100, 50);
  // A lone chair at a wide table stands halfway down the right edge, at 25 of 50, turned 90
  // degrees so that it lies along that edge.
  EXPECT_NEAR(wide[0].x, 100 + wm.gap + wm.depth / 2, 1e-9);
  EXPECT_NEAR(wide[0].y, 25, 1e-9);
  EXPECT_EQ(wide[0].angle, 90);
  const QList<SeatSlot> two = seatSlots(QStringLiteral("rect"), 4, 200, 100);  // 1 top, 1 bottom, 1 left, 1 right
  // The top chair comes first in the list and stands at the middle of its edge, 100 of 200.
  EXPECT_NEAR(two[0].x, 100, 1e-9);
}

// Chair length stays between 10 and 28. The 100 by 50 table gives 13, which lies between the
// bounds and so shows an unclamped size. The depth follows the clamped length: 4.2 is 0.42 of 10.
TEST(Seats, ChairSizesAreClamped) {
  const SeatMetrics small = seatMetrics(30, 30);
  EXPECT_DOUBLE_EQ(small.length, 10);
  EXPECT_DOUBLE_EQ(small.depth, 4.2);
  const SeatMetrics large = seatMetrics(300, 200);
  EXPECT_DOUBLE_EQ(large.length, 28);
  EXPECT_DOUBLE_EQ(seatMetrics(100, 50).length, 13);
}

// --- content ----------------------------------------------------------------------------------------

TableGlyphInputs inputsOf(const TableSpec& table, std::optional<TicketSpec> ticket = std::nullopt, qreal scale = 1) {
  TableGlyphInputs in{table.view(), std::nullopt};
  if (ticket) in.ticket = ticket->view();
  in.scale = scale;
  // These texts are fixed and do not follow the table or its state. Tests that compare a whole
  // label set their own status word, and the clearing test depends on the length of this one.
  in.seatsText = QStringLiteral("4 seats");
  in.statusWord = QStringLiteral("Needs clearing");
  in.locale = QStringLiteral("en");
  in.now = kFloorNow;
  return in;
}

// A table that differs from the default spec in size and status alone. The size drives the
// content, badge and seat geometry, the status drives the glyph state.
TableSpec sized(qreal w, qreal h, const char* status = "seated") {
  TableSpec t;
  t.w = w;
  t.h = h;
  t.status = QString::fromLatin1(status);
  return t;
}

// Keeps the order of the chips, so comparing the list also checks that the amount comes before the
// time.
QStringList chipTexts(const GlyphContent& content) {
  QStringList texts;
  for (const GlyphChip& c : content.chips) texts << c.text;
  return texts;
}

struct BudgetCase {
  const char* name;
  qreal w, h;
  // Expected texts in order, written without isolate marks.
  QStringList chips;
  bool icon;
};

class ContentBudget : public ::testing::TestWithParam<BudgetCase> {};

// A bill of 1,234,567.89 seated 40 minutes: the amount (12 characters, 92.6 wide without its isolate
// marks, 106 with them) and then the time chip (47 wide).
TEST_P(ContentBudget, SpendsTheHeightFromTheTop) {
  const BudgetCase& c = GetParam();
  TableSpec table = sized(c.w, c.h);
  // The fixture's now is 12:00, so a table seated at 11:20 gives the chip 40m.
  table.seatedAt = QStringLiteral("2026-12-14T11:20:00Z");
  const TableGlyphInputs in = inputsOf(table, TicketSpec{.total = 123456789});
  const GlyphContent content = glyphContent(in, TableGlyphState::bill, QSizeF(c.w, c.h));
  QStringList texts = chipTexts(content);
  // The amount is wrapped in a left-to-right isolate and its closing mark. Both are removed here
  // so that the cases can hold plain digits.
  for (QString& t : texts) t.remove(QChar(0x2066)).remove(QChar(0x2069));
  EXPECT_EQ(texts, c.chips);
  EXPECT_EQ(content.icon.has_value(), c.icon);
}

// At size 12 the amount is 12 * 12 * 0.56 + 12 = 92.64 wide and the time chip 3 * 12 * 0.56 + 12 +
// 15 = 47.16. At 110 wide the amount fits because its two marks are not counted. At 100 it is
// skipped, yet the narrower chip after it is still tried. As the height shrinks the icon goes
// first, at 73, then the time, at 60, and at 20 both chips are gone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentBudget,
    ::testing::Values(
        BudgetCase{"RoomForBothAndTheIcon", 140, 120, {"1,234,567.89", "40m"}, true},
        BudgetCase{"RoomForBoth", 140, 73, {"1,234,567.89", "40m"}, false},
        BudgetCase{"HeightForOne", 140, 60, {"1,234,567.89"}, false},
        BudgetCase{"LabelOnly", 140, 20, {}, false},
        BudgetCase{"MarksNotCounted", 110, 120, {"1,234,567.89", "40m"}, true},
        BudgetCase{"WideChipSkippedNarrowKept", 100, 120, {"40m"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Clearing turns the order round: the icon gets its height before the chip does, so a low table
// keeps the icon and loses the word. In the bill cases above it is the icon that goes first.
TEST(ContentBudget, IconFirstForClearingAndCoversStandInForTheIcon) {
  const TableGlyphInputs dirty = inputsOf(sized(140, 100, "dirty"));
  const GlyphContent clearing = glyphContent(dirty, TableGlyphState::needsClearing, {140, 100});
  EXPECT_EQ(clearing.icon, KavroGlyph::sparkle);
  // The word has 14 characters, so it needs 14 * 12 * 0.56 + 12 = 106.08: it fits a table 140 wide
  // but not one 100 wide.
  EXPECT_EQ(chipTexts(clearing), QStringList{"Needs clearing"});
  // 40 high: the icon takes the room, the chip no longer fits.
  EXPECT_EQ(chipTexts(glyphContent(dirty, TableGlyphState::needsClearing, {140, 46})), QStringList{});
  EXPECT_EQ(glyphContent(dirty, TableGlyphState::needsClearing, {140, 46}).icon, KavroGlyph::sparkle);
  // Too narrow for the word: the chip is left out.
  EXPECT_EQ(chipTexts(glyphContent(dirty, TableGlyphState::needsClearing, {100, 100})), QStringList{});

  // The two seated tables differ only in their covers. With covers set there is no icon, as the
  // number of guests is told elsewhere; without them the users glyph is drawn.
  TableSpec withCovers = sized(100, 100);
  withCovers.covers = 3;
  EXPECT_EQ(glyphContent(inputsOf(withCovers), TableGlyphState::seated, {100, 100}).icon, std::nullopt);
  EXPECT_EQ(glyphContent(inputsOf(sized(100, 100)), TableGlyphState::seated, {100, 100}).icon, KavroGlyph::users);
}

// The estimate is characters times size times 0.56, plus 12 of padding, plus 15 when the chip has
// a glyph. Five characters at size 12 give 45.6, and one character with a glyph gives 33.72.
// Isolate marks take no room on screen, so the marked text must measure the same as the plain one.
TEST(ContentBudget, ChipWidthLeavesIsolateMarksOut) {
  const GlyphChip plain{QStringLiteral("12.50")};
  const GlyphChip marked{QString(QChar(0x2066)) + QStringLiteral("12.50") + QChar(0x2069)};
  EXPECT_DOUBLE_EQ(chipWidthEstimate(plain, 12), 5 * 12 * 0.56 + 12);
  EXPECT_DOUBLE_EQ(chipWidthEstimate(marked, 12), chipWidthEstimate(plain, 12));
  EXPECT_DOUBLE_EQ(chipWidthEstimate(GlyphChip{QStringLiteral("4"), KavroGlyph::users}, 12), 12 * 0.56 + 12 + 15);
}

// --- badges ------------------------------------------------------------------------------------------

struct BadgeCase {
  const char* name;
  const char* shape;
  qreal w;
  // The last two set flags on the ticket. Ready also moves the glyph's state from bill to ready.
  bool covers, ready, queued;
  // Expected badges in the order they are returned, each with the top-left corner of its square.
  QList<GlyphBadge> badges;
};

class Badges : public ::testing::TestWithParam<BadgeCase> {};

// Each case has a ticket, even with both flags off, which is why the state is bill whenever it is
// not ready.
TEST_P(Badges, SitOnTheRimFromTheTopLeft) {
  const BadgeCase& c = GetParam();
  TableSpec table = sized(c.w, 100);
  table.shape = QString::fromLatin1(c.shape);
  if (c.covers) table.covers = 4;
  const FloorTableModel model(table, TicketSpec{.ready = c.ready, .queued = c.queued}.view(), kFloorNow);
  const TableGlyphState state = c.ready ? TableGlyphState::ready : TableGlyphState::bill;
  EXPECT_EQ(glyphBadges(state, model, QSizeF(c.w, 100), 20), c.badges);
}

// A badge hangs 11 outside the rim and 9 inside. On the left it starts at -11 and ends at 9; on
// the right of a 100 table it starts at 100 - 9 = 91 and ends at 111.
constexpr qreal kP = 11, kQ = 9;  // 0.55 and 0.45 of a 20 badge
// The rim of a circle lies 1 - cos 45° = 0.2929 of the radius in from the box's corner along each
// axis, here 14.645. The ready badge of a round table thus starts at 14.645 - 11 = 3.645.
const qreal kDx = 0.2929 * 50;    // a round 100 table's 45-degree point

// Covers take the top right, ready the top left and queued the bottom left. The covers badge needs
// a table at least 56 wide: at 55 it is left out although the covers are set.
INSTANTIATE_TEST_SUITE_P(
    Cases, Badges,
    ::testing::Values(
        BadgeCase{"RectAll", "square", 100, true, true, true,
                  {{GlyphBadgeKind::covers, {100 - kQ, -kP}}, {GlyphBadgeKind::ready, {-kP, -kP}},
                   {GlyphBadgeKind::queued, {-kP, 100 - kQ}}}},
        BadgeCase{"RoundAll", "circle", 100, true, true, true,
                  {{GlyphBadgeKind::covers, {100 - kDx - kQ, kDx - kP}}, {GlyphBadgeKind::ready, {kDx - kP, kDx - kP}},
                   {GlyphBadgeKind::queued, {kDx - kP, 100 - kDx - kQ}}}},
        BadgeCase{"CoversAt56", "square", 56, true, false, false, {{GlyphBadgeKind::covers, {56 - kQ, -kP}}}},
        BadgeCase{"NoCoversAt55", "square", 55, true, false, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- state, ring, hatch, halo ----------------------------------------------------------------------

struct StateCase {
  const char* name;
  TableSpec table;
  // No ticket differs from a default one: a default TicketSpec already turns a dirty table from
  // needsClearing into bill.
  std::optional<TicketSpec> ticket;
  TableGlyphState state;
};

class GlyphStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(GlyphStates, FollowUrgencyAndStatus) {
  std::optional<TicketView> ticket;
  if (GetParam().ticket) ticket = GetParam().ticket->view();
  EXPECT_EQ(tableGlyphState(GetParam().table, ticket, kFloorNow), GetParam().state);
}

// The cases fix which fact wins when several hold: a ready ticket over a plain one, any ticket
// over the dirty status, and a booking that is due over the held status. The due booking is for
// 11:00, an hour before now.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlyphStates,
    ::testing::Values(StateCase{"Free", sized(100, 100, "free"), std::nullopt, TableGlyphState::free},
                      StateCase{"Held", sized(100, 100, "held"), std::nullopt, TableGlyphState::held},
                      StateCase{"SeatedNoTicket", sized(100, 100, "seated"), std::nullopt, TableGlyphState::seated},
                      StateCase{"DirtyWithTicketIsBill", sized(100, 100, "dirty"), TicketSpec{}, TableGlyphState::bill},
                      StateCase{"DirtyWithReadyTicket", sized(100, 100, "dirty"), TicketSpec{.ready = true},
                                TableGlyphState::ready},
                      StateCase{"Dirty", sized(100, 100, "dirty"), std::nullopt, TableGlyphState::needsClearing},
                      StateCase{"HeldAndDue", sized(100, 100, "held").booked("2026-12-14T11:00:00Z"), std::nullopt,
                                TableGlyphState::reserved}),
    [](const auto& info) { return std::string(info.param.name); });

// The scale is bounded before it is used. At 2 it counts as 1.4, so the ready ring is 3 * 1.4 =
// 4.2 wide. At 0.5 the dashes shrink by 0.8 only, to 4.8 and 3.2, and the reserved ring keeps its
// width of 2.
TEST(GlyphLooks, RingWidthsAndDashes) {
  const KavroColors& c = KavroColors::light();
  EXPECT_EQ(ringLook(c, TableGlyphState::free, 1), (RingLook{c.line, 1.5}));
  EXPECT_EQ(ringLook(c, TableGlyphState::ready, 2), (RingLook{c.success, 3 * 1.4}));
  EXPECT_EQ(ringLook(c, TableGlyphState::bill, 0.5), (RingLook{c.info, 2}));
  EXPECT_EQ(ringLook(c, TableGlyphState::reserved, 1), (RingLook{c.warning, 2, true, 6, 4}));
  EXPECT_EQ(ringLook(c, TableGlyphState::reserved, 0.5), (RingLook{c.warning, 2, true, 6 * 0.8, 4 * 0.8}));
}

// Dashes of 6 with gaps of 4 start at 0, 10 and 20. The third would end at 26, past the line's end
// at 24, so it is cut to 4 instead of being dropped or run on.
TEST(GlyphLooks, DashesAreCutAtTheContourEnd) {
  QPainterPath line;
  line.moveTo(0, 0);
  line.lineTo(24, 0);
  const QPainterPath dashes = dashedPath(line, 6, 4, 4);
  QList<qreal> starts, ends;
  for (const QPolygonF& dash : dashes.toSubpathPolygons()) {
    starts << dash.first().x();
    ends << dash.last().x();
  }
  EXPECT_EQ(starts, (QList<qreal>{0, 10, 20}));
  EXPECT_EQ(ends, (QList<qreal>{6, 16, 24}));
}

// Each line climbs to the right by the box's height, so it is 50 wide as well as 50 high. The
// starts run from -50 to 90 in steps of 10, which makes 140 / 10 + 1 = 15 lines; beginning one
// height left of the box is what fills its top-left corner.
TEST(GlyphLooks, HatchLinesRiseAcrossTheBox) {
  const QList<QLineF> lines = hatchLines(QSizeF(100, 50), 10);
  ASSERT_EQ(lines.size(), 15);
  EXPECT_EQ(lines.first(), QLineF(-50, 50, 0, 0));
  EXPECT_EQ(lines.last(), QLineF(90, 50, 140, 0));
  const HatchLook look = hatchLook(KavroColors::light(), 1);
  EXPECT_DOUBLE_EQ(look.spacing, 9);
  EXPECT_DOUBLE_EQ(look.lineWidth, 0.28 * 9);
  // The spacing has a lower bound: 1.68 is 0.28 of 6, while 9 scaled by 0.2 would give a spacing
  // of 1.8 and a line about 0.5 wide.
  EXPECT_DOUBLE_EQ(hatchLook(KavroColors::light(), 0.2).lineWidth, 1.68);
}

struct HaloCase {
  const char* name;
  TableGlyphState state;
  bool selected;
  TableMoveRole role;
  bool target, pulsing, outline;
  // A pointer to the palette member, so a case can name its colour before there is a palette to
  // read it from.
  QColor KavroColors::*color;
};

class Halos : public ::testing::TestWithParam<HaloCase> {};

TEST_P(Halos, FollowTheRole) {
  const HaloCase& h = GetParam();
  const KavroColors& c = KavroColors::light();
  const HaloLook look = haloLook(c, h.state, h.selected, h.role, 1);
  EXPECT_EQ(look.target, h.target);
  EXPECT_EQ(look.pulsing, h.pulsing);
  EXPECT_EQ(look.outline, h.outline);
  EXPECT_EQ(look.color, c.*h.color);
}

// A move target shows the target halo alone, even when the table is also ready and selected.
// Outside a move, pulsing and outline can hold together, and the selection then sets the colour.
// The plain and refused cases draw no halo but still report the success colour.
INSTANTIATE_TEST_SUITE_P(
    Cases, Halos,
    ::testing::Values(
        HaloCase{"Plain", TableGlyphState::free, false, TableMoveRole::none, false, false, false, &KavroColors::success},
        HaloCase{"Ready", TableGlyphState::ready, false, TableMoveRole::none, false, true, false, &KavroColors::success},
        HaloCase{"ReadySelected", TableGlyphState::ready, true, TableMoveRole::none, false, true, true, &KavroColors::text},
        HaloCase{"Source", TableGlyphState::bill, true, TableMoveRole::source, false, false, true, &KavroColors::info},
        HaloCase{"TargetOnly", TableGlyphState::ready, true, TableMoveRole::target, true, false, false, &KavroColors::text},
        HaloCase{"Refused", TableGlyphState::free, false, TableMoveRole::refused, false, false, false, &KavroColors::success}),
    [](const auto& info) { return std::string(info.param.name); });

// The label joins what applies in a fixed order. A free table tells its seats; a bill tells the
// guest, the time and the amount instead; a reserved table tells its booking. Seated at 11:15
// gives 45m at 12:00, and a total of 123450 minor units reads 1,234.50.
TEST(GlyphLooks, SemanticLabels) {
  TableSpec t4 = sized(100, 100, "free");
  t4.label = QStringLiteral("T4");
  TableGlyphInputs free = inputsOf(t4);
  free.statusWord = QStringLiteral("Free");
  EXPECT_EQ(glyphSemanticLabel(free, TableGlyphState::free), QStringLiteral("T4, Free, 4 seats"));

  TableSpec seated = sized(100, 100, "seated");
  seated.seatedAt = QStringLiteral("2026-12-14T11:15:00Z");
  TableGlyphInputs bill = inputsOf(seated, TicketSpec{.guest = QStringLiteral("Hind"), .total = 123450});
  bill.statusWord = QStringLiteral("Seated");
  EXPECT_EQ(glyphSemanticLabel(bill, TableGlyphState::bill), QStringLiteral("T1, Seated, Hind, 45m, 1,234.50"));

  TableGlyphInputs reserved = inputsOf(sized(100, 100, "free").booked("2026-12-14T11:00:00Z"));
  reserved.statusWord = QStringLiteral("Reserved");
  reserved.bookingText = QStringLiteral("Hind · 12:30");
  EXPECT_EQ(glyphSemanticLabel(reserved, TableGlyphState::reserved), QStringLiteral("T1, Reserved, Hind · 12:30"));
}

// --- the canvas --------------------------------------------------------------------------------------

class GlyphCanvasTest : public ::testing::Test {
 protected:
  // The clock is set before the canvas exists, so the canvas starts out at the fixture's time.
  GlyphCanvasTest() {
    clock.setWallNow(kFloorNow);
    theme.attach(&window);
    window.resize(800, 300);
    canvas = new TableGlyphCanvas(&window);
    canvas->setGeometry(window.rect());
  }

  // Columns stand 180 apart from x = 40, all with their top at 60. A 100 by 100 table in column 0
  // is centred on (90, 110) and one in column 1 on (270, 110), the points the tap tests click.
  TableGlyphCanvas::Placed placed(TableSpec table, std::optional<TicketSpec> ticket, int column) {
    TableGlyphCanvas::Placed p{inputsOf(table, ticket)};
    p.box = QRectF(40 + column * 180, 60, table.w, table.h);
    return p;
  }
  // The id made here, tb-1 for 1, is the key under which the canvas is asked for a table's pulse,
  // paints, opacity and painter.
  static TableSpec named(int i, const char* status = "free") {
    TableSpec t = sized(100, 100, status);
    t.id = QStringLiteral("tb-%1").arg(i);
    t.label = QStringLiteral("T%1").arg(i);
    return t;
  }
  static TicketSpec readyFor(int i) {
    return TicketSpec{.id = QStringLiteral("tk-%1").arg(i), .table = QStringLiteral("tb-%1").arg(i), .ready = true};
  }
  // Processing the events after the exposure delivers the first paints, so that counts read
  // afterwards start from a drawn canvas.
  void show() {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
  }

  ScopedFakeClock clock;
  KavroThemeManager theme;
  QWidget window;
  // Owned by the window, which deletes it as its child.
  TableGlyphCanvas* canvas;
};

// One breath lasts 1400 ms and four last 5600. After 700 + 4200 = 4900 ms the fourth is half done,
// and 800 ms more passes the end. The pulse must then read exactly 0, not a value near it.
TEST_F(GlyphCanvasTest, AReadyTableBreathesFourTimesThenRestsAtZero) {
  canvas->setGlyphs({placed(named(1), readyFor(1), 0)});
  ASSERT_TRUE(canvas->pulseRunning("tb-1"));
  clock.advance(Millis{700});
  EXPECT_NEAR(*canvas->pulseOf("tb-1"), 0.5, 0.02);
  clock.advance(Millis{1400 * 3});
  EXPECT_TRUE(canvas->pulseRunning("tb-1"));
  EXPECT_NEAR(*canvas->pulseOf("tb-1"), 0.5, 0.02);
  clock.advance(Millis{800});
  EXPECT_FALSE(canvas->pulseRunning("tb-1"));
  EXPECT_EQ(*canvas->pulseOf("tb-1"), 0);

  // Still ready: no new breath; ready again after a pause: breathes again.
  canvas->setGlyphs({placed(named(1), readyFor(1), 0)});
  EXPECT_FALSE(canvas->pulseRunning("tb-1"));
  canvas->setGlyphs({placed(named(1), TicketSpec{.table = QStringLiteral("tb-1")}, 0)});
  canvas->setGlyphs({placed(named(1), readyFor(1), 0)});
  EXPECT_TRUE(canvas->pulseRunning("tb-1"));
  // No longer ready mid-breath: stops at zero.
  clock.advance(Millis{300});
  canvas->setGlyphs({placed(named(1), TicketSpec{.table = QStringLiteral("tb-1")}, 0)});
  EXPECT_FALSE(canvas->pulseRunning("tb-1"));
  EXPECT_EQ(*canvas->pulseOf("tb-1"), 0);
}

// With reduced motion the halo still says it is pulsing, because that flag follows from the state;
// what stays off is the animation, held at 0. When motion is allowed again no new glyphs are set,
// so the start comes from the media change.
TEST_F(GlyphCanvasTest, ReducedMotionHoldsTheStillGlow) {
  overrideMedia(&window, {.reducedMotion = true});
  canvas->setGlyphs({placed(named(1), readyFor(1), 0)});
  EXPECT_FALSE(canvas->pulseRunning("tb-1"));
  EXPECT_EQ(*canvas->pulseOf("tb-1"), 0);
  EXPECT_TRUE(canvas->painterOf("tb-1")->halo().pulsing);
  // Motion allowed again: the idle glyph starts breathing.
  overrideMedia(&window, {.reducedMotion = false});
  Q_EMIT MediaSignals::instance().changed();
  EXPECT_TRUE(canvas->pulseRunning("tb-1"));
}

TEST_F(GlyphCanvasTest, OnlyThePulsingTableRepaints) {
  canvas->setGlyphs({placed(named(1), std::nullopt, 0), placed(named(2), readyFor(2), 1),
                     placed(named(3, "dirty"), std::nullopt, 2), placed(named(4, "seated"), std::nullopt, 3)});
  show();
  const quint64 before[] = {canvas->paintsOf("tb-1"), canvas->paintsOf("tb-2"), canvas->paintsOf("tb-3"),
                            canvas->paintsOf("tb-4")};
  // Without this check the equalities below would also hold for a canvas that has not painted at
  // all.
  ASSERT_GT(before[0], 0u);
  // Ten frames of 16 ms stay within the first breath. Events are processed in each turn so that an
  // update asked for in one frame is painted before the next.
  for (int frame = 0; frame < 10; ++frame) {
    clock.advance(Millis{16});
    QApplication::processEvents();
  }
  // Half the frames are enough, as update requests may be merged; the tables at rest must not gain
  // a single paint.
  EXPECT_GE(canvas->paintsOf("tb-2"), before[1] + 5);
  EXPECT_EQ(canvas->paintsOf("tb-1"), before[0]);
  EXPECT_EQ(canvas->paintsOf("tb-3"), before[2]);
  EXPECT_EQ(canvas->paintsOf("tb-4"), before[3]);
}

TEST_F(GlyphCanvasTest, LayersAreRecordedAgainOnlyWhenTheirInputsChange) {
  canvas->setGlyphs({placed(named(1, "seated"), std::nullopt, 0)});
  // The same painter is read to the end of the test, so the canvas has to keep it when glyphs with
  // a known id are set again.
  const TableGlyphPainter* painter = canvas->painterOf("tb-1");
  EXPECT_EQ(painter->chairsRecorded(), 1);
  EXPECT_EQ(painter->ringRecorded(), 1);
  // Selected: only the halo changes.
  TableGlyphCanvas::Placed selected = placed(named(1, "seated"), std::nullopt, 0);
  selected.inputs.selected = true;
  canvas->setGlyphs({selected});
  EXPECT_EQ(painter->chairsRecorded(), 1);
  EXPECT_EQ(painter->ringRecorded(), 1);
  EXPECT_EQ(painter->contentRecorded(), 1);
  // Ready: new ring and chair colours.
  canvas->setGlyphs({placed(named(1), readyFor(1), 0)});
  EXPECT_EQ(painter->chairsRecorded(), 2);
  EXPECT_EQ(painter->ringRecorded(), 2);
}

TEST_F(GlyphCanvasTest, ARefusedTableFadesIsDisabledAndStillTaps) {
  test::HapticRecorder haptics;
  int taps = 0;
  TableGlyphCanvas::Placed refused = placed(named(1), std::nullopt, 0);
  refused.inputs.onTap = [&] { ++taps; };
  TableGlyphCanvas::Placed inert = placed(named(2), std::nullopt, 1);
  canvas->setGlyphs({refused, inert});
  refused.inputs.moveRole = TableMoveRole::refused;
  // The table is first set without a role, so the refusal arrives as a change that fades. After
  // 300 ms the fade has ended at 0.32.
  canvas->setGlyphs({refused, inert});
  clock.advance(Millis{300});
  EXPECT_DOUBLE_EQ(*canvas->opacityOf("tb-1"), 0.32);
  show();

  QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(90, 110));
  EXPECT_EQ(taps, 1);
  // Each tap that reaches a handler gives one selection haptic; the click on the table without a
  // handler adds none.
  EXPECT_EQ(haptics.events, std::vector<std::string>{"selection"});
  QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(270, 110));  // the inert table
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(haptics.events.size(), 1u);

  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(canvas);
  ASSERT_TRUE(node);
  // Nodes come in the order of the glyphs. A table with a tap handler is a button and one without
  // is static text. The refused one is reported as disabled although its handler still runs.
  ASSERT_EQ(node->childCount(), 2);
  EXPECT_EQ(node->child(0)->role(), QAccessible::Button);
  EXPECT_TRUE(node->child(0)->state().disabled);
  EXPECT_EQ(node->child(1)->role(), QAccessible::StaticText);
  EXPECT_TRUE(node->child(0)->text(QAccessible::Name).startsWith(QStringLiteral("T1, ")));
}

TEST_F(GlyphCanvasTest, TapsHitTheTurnedShapeAndNodesTellTheSelection) {
  int taps = 0;
  TableSpec wide = named(1);
  wide.w = 200;
  wide.h = 40;
  TableGlyphCanvas::Placed turned = placed(wide, std::nullopt, 0);
  turned.box = QRectF(100, 100, 200, 40);
  turned.rotation = 90;  // now 40 wide, 200 high, about (200, 120)
  turned.inputs.onTap = [&] { ++taps; };
  turned.inputs.selected = true;
  canvas->setGlyphs({turned});
  show();
  QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(280, 120));  // inside the unturned box only
  EXPECT_EQ(taps, 0);
  // Inside the turned shape only: it reaches from y = 20 to 220, while the unturned box starts at
  // 100.
  QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(200, 40));
  EXPECT_EQ(taps, 1);
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(canvas)->child(0);
  EXPECT_TRUE(node->state().selected);
  EXPECT_FALSE(node->state().disabled);
}

// The badges must not be mirrored with the layout. They are covers and ready, as the ticket is not
// queued.
TEST_F(GlyphCanvasTest, BadgesStandAtTheSameCornersRightToLeft) {
  TableSpec seated = named(1, "seated");
  seated.covers = 2;
  canvas->setGlyphs({placed(seated, readyFor(1), 0)});
  const QList<GlyphBadge> ltr = canvas->painterOf("tb-1")->badges();
  window.setLayoutDirection(Qt::RightToLeft);
  EXPECT_EQ(canvas->painterOf("tb-1")->badges(), ltr);
  EXPECT_EQ(ltr.size(), 2);
}

}  // namespace
}  // namespace kavro::floor
