// The floor list: groups and counts, a row's details, amount, quick action and highlight.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <QPointer>

#include <QApplication>
#include <QTest>

#include "design_system/button.h"
#include "design_system/list_row.h"
#include "design_system/theme.h"
#include "feature_floor/floor_fixtures.h"
#include "feature_floor/floor_list_view.h"
#include "feature_floor/floor_status_chip.h"
#include "feature_floor/table_glyph.h"
#include "feature_floor/table_inspector.h"
#include "feature_floor/urgency_look.h"
#include "toolkit/bidi_text.h"

namespace kavro::floor {
namespace {

using test::kFloorNow;
using test::TableSpec;
using test::TicketSpec;

// English texts given in place, so that expected strings can be written out in the tests. The
// {count} marker is where the number of seats or guests goes.
FloorListWords words() {
  FloorListWords w;
  w.cleared = "Cleared";
  w.charge = "Charge";
  w.seatBooking = "Seat booking";
  w.free = "Free";
  w.seated = "Seated";
  w.reserved = "Reserved";
  w.needsClearing = "Needs clearing";
  w.ready = "Ready";
  w.seats = QStringLiteral("{count} seats");
  w.guests = QStringLiteral("{count} guests");
  return w;
}

// The label is the id in capitals, so table d is found by the key d but shown and read out as D.
TableSpec table(const char* id, const char* status = "free") {
  TableSpec t;
  t.id = QString::fromLatin1(id);
  t.label = QString::fromLatin1(id).toUpper();
  t.status = QString::fromLatin1(status);
  return t;
}

// Goes through buildFloorRows, so the row's urgency is worked out from the table and ticket and
// never set by hand. A ticket passed here must name the table's id; the default tb-1 would not
// match table a, and the row would come out without a ticket. One table gives one row, which makes
// first() valid.
FloorRow rowOf(const TableSpec& t, std::optional<TicketSpec> ticket = std::nullopt) {
  std::optional<TicketView> k;
  if (ticket) k = ticket->view();
  return buildFloorRows(kFloorNow, {t.view()}, k ? QList<TicketView>{*k} : QList<TicketView>{}).first();
}

struct DetailCase {
  const char* name;
  TableSpec table;
  std::optional<TicketSpec> ticket;
  // Written as a reader sees it, without direction marks; the test adds those before comparing.
  const char* details;
};

class RowDetails : public ::testing::TestWithParam<DetailCase> {};

TEST_P(RowDetails, JoinThePartsThatExist) {
  // The details as written in the row, each part in its own isolate and a count's digits left to right.
  QStringList parts = QString::fromUtf8(GetParam().details).split(QStringLiteral(" · "));
  static const QRegularExpression counted(QStringLiteral(R"(^([0-9]+) (seats|guests)$)"));
  // The pattern is anchored to the whole part, so in 3 guests the digit is wrapped left to right,
  // while 40m, 10 written inside a name, or Hind would pass unchanged.
  for (QString& part : parts)
    if (const QRegularExpressionMatch m = counted.match(part); m.hasMatch())
      part = bidi::ltr(m.captured(1)) + QLatin1Char(' ') + m.captured(2);
  EXPECT_EQ(floorRowDetails(rowOf(GetParam().table, GetParam().ticket), kFloorNow, "en", words()),
            bidi::joinIsolated(parts, QStringLiteral(" · ")));
}

// Seated at 11:20, so the details begin with 40m at kFloorNow.
TableSpec seatedWith(std::optional<qint32> covers, std::optional<QString> party = std::nullopt) {
  TableSpec t = table("a", "seated");
  t.seatedAt = QStringLiteral("2026-12-14T11:20:00Z");
  t.covers = covers;
  t.partyName = party;
  return t;
}

// The hold began at 11:30, so the table is reserved at noon. The party name differs from the
// booking's to show that both are printed, and in which order.
TableSpec reservedFor(const char* name) {
  TableSpec t = table("a").booked("2026-12-14T11:30:00Z");
  t.bookingName = QString::fromLatin1(name);
  t.partyName = QStringLiteral("Walk-in");
  return t;
}

// The hold starts at 13:30, an hour and a half after kFloorNow, so the table is still free and the
// name on the booking must not appear yet.
TableSpec freeWithBooking() {
  return table("a").booked("2026-12-14T13:30:00Z");
}

// Seats are shown while nobody sits at the table, and the wait and guests take their place once it
// is occupied. If the covers are unknown the count is left out and the seats do not come back. The
// server, trimmed, goes before the party, and a reserved table puts its booking's name last.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowDetails,
    ::testing::Values(DetailCase{"FreeShowsSeats", table("a"), std::nullopt, "4 seats"},
                      DetailCase{"SeatedShowsGuests", seatedWith(3), std::nullopt, "40m · 3 guests"},
                      DetailCase{"OccupiedWithoutCovers", seatedWith(std::nullopt), std::nullopt, "40m"},
                      DetailCase{"ServerAndParty", seatedWith(2),
                                 TicketSpec{.table = QStringLiteral("a"), .guest = QStringLiteral("Hind"), .waiter = QStringLiteral(" Sara ")},
                                 "40m · 2 guests · Sara · Hind"},
                      DetailCase{"ReservedNamesTheBooking", reservedFor("Hind"), std::nullopt,
                                 "4 seats · Walk-in · Hind"},
                      DetailCase{"FreeCarriesNoBookingName", freeWithBooking(), std::nullopt, "4 seats"}),
    [](const auto& info) { return std::string(info.param.name); });

struct QuickCase {
  const char* name;
  TableSpec table;
  std::optional<TicketSpec> ticket;
  bool canCharge;
  // None means that the row offers no quick action.
  std::optional<FloorAction> action;
};

class QuickActions : public ::testing::TestWithParam<QuickCase> {};

TEST_P(QuickActions, ByUrgencyAndRole) {
  EXPECT_EQ(quickActionOf(rowOf(GetParam().table, GetParam().ticket), GetParam().canCharge), GetParam().action);
}

// Ready food offers charge only to someone who may charge; a waiter gets nothing in its place.
// Clearing and seating a booking need no such right. Seated and free tables have no quick action
// even for a teller, though their full action lists are not empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuickActions,
    ::testing::Values(QuickCase{"Clear", table("a", "dirty"), std::nullopt, false, FloorAction::cleared},
                      QuickCase{"ReadyTeller", table("a"), TicketSpec{.table = QStringLiteral("a"), .ready = true}, true,
                                FloorAction::charge},
                      QuickCase{"ReadyWaiter", table("a"), TicketSpec{.table = QStringLiteral("a"), .ready = true}, false,
                                std::nullopt},
                      QuickCase{"Reserved", table("a").booked("2026-12-14T11:00:00Z"), std::nullopt, false,
                                FloorAction::seatBooking},
                      QuickCase{"Seated", table("a", "seated"), std::nullopt, true, std::nullopt},
                      QuickCase{"Free", table("a"), std::nullopt, true, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FloorListGroups, FollowTheRowsWithTheirCounts) {
  EXPECT_TRUE(groupFloorRows({}).isEmpty());
  // The free tables f1 and f2 stand on either side of the seated s1. Building the rows sorts by
  // urgency, which brings the two together, so they form one group of two after the seated group
  // of one.
  const QList<FloorRow> rows = buildFloorRows(
      kFloorNow, {table("f1").view(), table("s1", "seated").view(), table("f2").view()}, QList<TicketView>{});
  const QList<FloorListGroup> groups = groupFloorRows(rows);
  ASSERT_EQ(groups.size(), 2);
  EXPECT_EQ(groups[0].urgency, FloorUrgency::seated);
  EXPECT_EQ(groups[0].rows.size(), 1);
  EXPECT_EQ(groups[1].urgency, FloorUrgency::free);
  EXPECT_EQ(groups[1].rows.size(), 2);
}

TEST(FloorListViewTest, RowsCarryKeysAmountsActionsAndHighlights) {
  // Declared before the window, so it is destroyed after it and outlives the widgets it themes.
  KavroThemeManager theme;
  QWidget window;
  theme.attach(&window);
  window.resize(420, 800);
  // The window is the parent and owns the view, so nothing here deletes it.
  auto* view = new FloorListView(&window);
  view->setGeometry(window.rect());
  QList<std::pair<FloorAction, QString>> actions;
  QStringList taps;
  FloorListInputs in;
  // Four tables of four urgencies: r has a ready ticket, m is seated with a ticket, d is dirty and
  // z is free.
  in.rows = buildFloorRows(kFloorNow, {table("r").view(), table("m", "seated").view(), table("d", "dirty").view(), table("z").view()},
                           QList<TicketView>{TicketSpec{.table = QStringLiteral("r"), .ready = true, .total = 500, .billTotal = 0},
                                             TicketSpec{.id = QStringLiteral("k2"), .table = QStringLiteral("m"), .total = 1250}});
  in.now = kFloorNow;
  in.currency = QStringLiteral("SAR");
  in.locale = QStringLiteral("en");
  in.words = words();
  in.canCharge = true;
  in.onTap = [&](const FloorTableStateView& t) { taps << t.id().wire(); };
  in.onAction = [&](FloorAction a, const FloorTableStateView& t) { actions.append({a, t.id().wire()}); };
  // The table being moved and the selected one are separate inputs, here on different rows, and
  // both have to show as selected.
  in.moveSourceId = TableId(QStringLiteral("m"));
  in.selectedId = TableId(QStringLiteral("z"));
  view->setInputs(in);
  window.show();

  auto* ready = view->findChild<KavroListRow*>(QStringLiteral("floor.row.r"));
  auto* moving = view->findChild<KavroListRow*>(QStringLiteral("floor.row.m"));
  auto* dirty = view->findChild<KavroListRow*>(QStringLiteral("floor.row.d"));
  auto* free = view->findChild<KavroListRow*>(QStringLiteral("floor.row.z"));
  // Stops the test if a row is missing, since the pointers are used without further checks below.
  ASSERT_TRUE(ready && moving && dirty && free);
  EXPECT_EQ(ready->data().amount, std::nullopt);  // the bill's zero total wins over the subtotal
  EXPECT_EQ(moving->data().amount, 1250);
  EXPECT_TRUE(moving->data().selected);
  EXPECT_TRUE(free->data().selected);
  EXPECT_FALSE(dirty->data().selected);
  EXPECT_EQ(moving->data().stripe, KavroColors::of(moving).info);
  EXPECT_EQ(dirty->accessibleName(), QStringLiteral("D · Needs clearing"));
  // The ready row has a button because canCharge is set; the seated one has none, as its urgency
  // offers no quick action.
  ASSERT_TRUE(ready->actionButton());
  EXPECT_FALSE(moving->actionButton());
  // The callbacks are called directly, without mouse events, so this checks that each row passes
  // on its own table and action. The order of the calls is the order expected in the two lists
  // below.
  ready->data().onAction();
  dirty->data().onAction();
  moving->data().onTap();
  EXPECT_EQ(actions, (QList<std::pair<FloorAction, QString>>{{FloorAction::charge, "r"}, {FloorAction::cleared, "d"}}));
  EXPECT_EQ(taps, QStringList{"m"});

  // A tick with the same tables keeps their rows; a table that leaves takes its row, and its group
  // when it was the last there.
  const QPointer<KavroListRow> keptFree = free;
  // The same inputs without d, which was the only dirty table, so its group has to go along with
  // its row.
  in.rows = buildFloorRows(kFloorNow, {table("r").view(), table("m", "seated").view(), table("z").view()},
                           QList<TicketView>{TicketSpec{.table = QStringLiteral("r"), .ready = true, .total = 500, .billTotal = 0},
                                             TicketSpec{.id = QStringLiteral("k2"), .table = QStringLiteral("m"), .total = 1250}});
  view->setInputs(in);
  // No event loop runs here, so widgets given up through deleteLater would stay findable. This
  // delivers their pending deletions before the lookups.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(view->findChild<KavroListRow*>(QStringLiteral("floor.row.z")), keptFree.data());
  EXPECT_FALSE(view->findChild<KavroListRow*>(QStringLiteral("floor.row.d")));
  // A group's object name ends in the number of its urgency, so reordering the enum changes these
  // names.
  EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("floor.group.") + QString::number(int(FloorUrgency::needsClearing))));
}

// One table reads the same wherever the floor shows it: its list row's tone is the inspector's pill's
// (and the status chip's), and its row's stripe is painted as the plan paints the table.
TEST(FloorUrgencyLook, TheListTheInspectorAndThePlanAgreeForEveryUrgency) {
  KavroThemeManager theme;
  QWidget window;
  theme.attach(&window);
  window.resize(420, 900);
  auto* view = new FloorListView(&window);
  view->setGeometry(window.rect());
  // One table for each urgency: r through its ready ticket, s and d through their status, b
  // through a hold that began at 11:30, and f with nothing set.
  const QList<FloorTableStateView> tables{table("r").view(), table("s", "seated").view(), table("d", "dirty").view(),
                                          table("b").booked("2026-12-14T11:30:00Z").view(), table("f").view()};
  const QList<TicketView> tickets{TicketSpec{.table = QStringLiteral("r"), .ready = true}.view()};
  FloorListInputs in;
  in.rows = buildFloorRows(kFloorNow, tables, tickets);
  in.now = kFloorNow;
  in.currency = QStringLiteral("SAR");
  in.locale = QStringLiteral("en");
  in.words = words();
  view->setInputs(in);
  window.show();
  // Returns the key itself as the translation, because only the tone of the status is compared and
  // no wording is needed.
  const FloorTr keys = [](const QString& key) { return key; };
  QList<FloorUrgency> seen;
  for (const FloorRow& row : in.rows) {
    // Adds the table's id to a failure's message, as the same checks run for each row of the loop.
    SCOPED_TRACE(row.table.id().wire().toStdString());
    auto* shown = view->findChild<KavroListRow*>(QStringLiteral("floor.row.") + row.table.id().wire());
    ASSERT_TRUE(shown);
    const TableGlyphState state = tableGlyphState(row.table, row.ticket, kFloorNow);
    // The colours are taken from the row itself, so the stripe and the plan's colour are compared
    // under one theme.
    const KavroColors& colors = KavroColors::of(shown);
    EXPECT_EQ(shown->data().tone, floorStatusOf(state, keys).tone) << "the row and the inspector's pill";
    EXPECT_EQ(shown->data().tone, urgencyTone(row.urgency)) << "the row and the status chip";
    // A free table is compared by tone alone; the stripe is checked for the other urgencies.
    if (row.urgency != FloorUrgency::free) {
      EXPECT_EQ(shown->stripeColor(), glyphTone(colors, state)) << "the row's stripe and the plan";
    }
    seen << row.urgency;
  }
  // The rows come sorted by urgency, so equality shows both that none is missing or doubled and
  // that the list follows the order of floorStatusOrder().
  EXPECT_EQ(seen, floorStatusOrder()) << "one row of each urgency";
  // A seated table keeps the accent as its tone and is painted in info.
  EXPECT_EQ(urgencyTone(FloorUrgency::seated), KavroTone::accent);
  EXPECT_EQ(urgencyPaint(FloorUrgency::seated, KavroColors::of(view)), KavroColors::of(view).info);
}

}  // namespace
}  // namespace kavro::floor
