// The table inspector and the worklist: statuses, the facts line, the actions per state for a teller
// and a waiter, the pair rule at its width, the covers, the bill preview and the worklist's rows.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include "design_system/button.h"
#include "design_system/clipped_text.h"
#include "design_system/format.h"
#include "design_system/list_row.h"
#include "design_system/states.h"
#include "design_system/stepper.h"
#include "feature_floor/floor_fixtures.h"
#include "feature_floor/table_inspector.h"
#include "order_hub/look_window.h"
#include "toolkit/fake_clock.h"
#include "toolkit/accessible_control.h"
#include "toolkit/bidi_text.h"

namespace kavro::floor {
namespace {

using test::kFloorNow;
using test::TableSpec;
using test::TicketSpec;

// Returns the key itself, so expectations name the key that was looked up and do not depend on any
// wording.
const FloorTr kKeys = [](const QString& key) { return key; };
// Texts that answer their keys; a counted key holds its count before it.
const FloorTr kCountedKeys = [](const QString& key) {
  return key == QLatin1String("tables.seats") || key == QLatin1String("tables.guests") ? QStringLiteral("{count} ") + key
                                                                                      : key;
};
// Shows the stamp it was given, so an expected text tells both that a time was formatted and which
// one.
const auto kTimeOf = [](const QString& stamp) { return QStringLiteral("t(") + stamp + QLatin1Char(')'); };

// Seated at 11:00 with the fixture's now at 12:00, so its time reads 1h 00m. The covers are left
// as the spec has them.
TableSpec seatedTable() {
  TableSpec t;
  t.status = QStringLiteral("seated");
  t.seatedAt = QStringLiteral("2026-12-14T11:00:00Z");
  return t;
}

// Inputs with no action handler, and with the right to charge left at its default. DetailScreen
// adds the handler, and a test that needs the charge button sets canCharge itself.
FloorTableDetailInputs detailOf(const FloorTableStateView& table, std::optional<TicketView> ticket = std::nullopt) {
  FloorTableDetailInputs in{table};
  in.ticket = std::move(ticket);
  in.now = kFloorNow;
  in.currency = QStringLiteral("SAR");
  in.locale = QStringLiteral("en");
  in.tr = kCountedKeys;
  // The stub makes the facts and the round labels show which time stamp each one used.
  in.formatTime = kTimeOf;
  return in;
}

// ---- statuses ------------------------------------------------------------------------------------

TEST(FloorStatus, EachGlyphStateHasItsWordToneAndGlyph) {
  // Seated and bill share their word and tone, so the glyph alone tells them apart. Reserved and
  // held share the warning tone but differ in word and glyph.
  struct Row {
    TableGlyphState state;
    const char* key;
    KavroTone tone;
    KavroGlyph glyph;
  };
  const Row rows[] = {
      {TableGlyphState::free, "tables.free", KavroTone::neutral, KavroGlyph::hollow},
      {TableGlyphState::seated, "tables.seated", KavroTone::accent, KavroGlyph::users},
      {TableGlyphState::bill, "tables.seated", KavroTone::accent, KavroGlyph::receipt},
      {TableGlyphState::ready, "bill.ready", KavroTone::success, KavroGlyph::checkCircle},
      {TableGlyphState::needsClearing, "tables.needs_clearing", KavroTone::danger, KavroGlyph::sparkle},
      {TableGlyphState::reserved, "tables.reserved", KavroTone::warning, KavroGlyph::calendar},
      {TableGlyphState::held, "tables.held_res", KavroTone::warning, KavroGlyph::lock},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(floorStatusOf(row.state, kKeys), (KavroStatus{QString::fromLatin1(row.key), row.tone, row.glyph}))
        << row.key;
  }
}

// ---- the facts line ------------------------------------------------------------------------------

struct FactsRow {
  const char* name;
  TableSpec table;
  std::optional<TicketSpec> ticket;
  // The number of guests chosen in the inspector but not yet saved on the table or the ticket.
  std::optional<int> pending;
  // The line in plain form, its parts split by " · "; an empty text expects an empty line.
  const char* facts;
};

class InspectorFacts : public ::testing::TestWithParam<FactsRow> {};

// The cases stay readable because the direction marks are added here, not written in each row. An
// empty text gives no parts, thanks to SkipEmptyParts, and not one empty part.
TEST_P(InspectorFacts, JoinWhatApplies) {
  const FactsRow& row = GetParam();
  FloorTableDetailInputs in = detailOf(row.table, row.ticket ? std::optional(row.ticket->view()) : std::nullopt);
  in.pendingCovers = row.pending;
  // The facts as written in the row, each part in its own isolate and a count's digits left to right.
  QStringList parts = QString::fromUtf8(row.facts).split(QStringLiteral(" · "), Qt::SkipEmptyParts);
  // Matches a part that starts with a count, such as "2 tables.guests", and captures digits and
  // key apart. A name or a booking part has no leading digits and passes through unchanged.
  static const QRegularExpression counted(QStringLiteral(R"(^([0-9]+) (tables\.\w+)$)"));
  for (QString& part : parts)
    if (const QRegularExpressionMatch m = counted.match(part); m.hasMatch())
      part = bidi::ltr(m.captured(1)) + QLatin1Char(' ') + m.captured(2);
  // Joins with the same helper that bidi text uses elsewhere, so the isolate around each part is
  // compared as well as the words.
  EXPECT_EQ(inspectorFacts(in), bidi::joinIsolated(parts, QStringLiteral(" · ")));
}

// Takes the spec by value and returns the changed copy, so one case can alter a field inside the
// list of values without touching another.
TableSpec with(TableSpec t, const std::function<void(TableSpec&)>& change) {
  change(t);
  return t;
}
// Starts from the default ticket, whose reference A-1 therefore shows up in the expected facts.
TicketSpec withTicket(const std::function<void(TicketSpec&)>& change) {
  TicketSpec t;
  change(t);
  return t;
}

const QString kLtrRef = QString(QChar(0x2066)) + QStringLiteral("A-1") + QChar(0x2069);

// Guests come from the table, then the ticket, then the pending number: 2, 5 and 7 give 2, and
// without the table's number 5. A table with 0 covers counts as having none, so the pending 3 is
// used. A free table shows its seats and ignores the pending number. Names are trimmed, and a
// blank one gives way to a seated booking's guest. A later booking does not name the party now at
// the table, but on a free table it is shown as the next booking with its own time.
INSTANTIATE_TEST_SUITE_P(
    Tables, InspectorFacts,
    ::testing::Values(
        FactsRow{"FreeShowsSeatsNotGuests", TableSpec{}, std::nullopt, 3, "4 tables.seats"},
        FactsRow{"TableCoversWin", with(seatedTable(), [](TableSpec& t) { t.covers = 2; }),
                 withTicket([](TicketSpec& k) { k.covers = 5; }), 7,
                 "2 tables.guests · \u2066A-1\u2069"},
        FactsRow{"TicketCoversNext", seatedTable(), withTicket([](TicketSpec& k) { k.covers = 5; }), 7,
                 "5 tables.guests · \u2066A-1\u2069"},
        FactsRow{"PendingCoversWhenNoneAbove", with(seatedTable(), [](TableSpec& t) { t.covers = 0; }), std::nullopt, 3,
                 "3 tables.guests"},
        FactsRow{"NoGuestsWithoutANumber", seatedTable(), std::nullopt, std::nullopt, ""},
        FactsRow{"ServerThenTicketGuest", seatedTable(),
                 withTicket([](TicketSpec& k) {
                   k.waiter = QStringLiteral(" Omar ");
                   k.guest = QStringLiteral("Mona");
                 }),
                 std::nullopt, "Omar · Mona · \u2066A-1\u2069"},
        FactsRow{"TheSeatedBookingNamesTheParty",
                 with(seatedTable().booked("2026-12-14T10:45:00Z", "seated"),
                      [](TableSpec& t) { t.partyName = QStringLiteral("  "); }),
                 std::nullopt, 2, "2 tables.guests · Hind"},
        FactsRow{"AWalkInIsNotNamedAfterALaterBooking",
                 seatedTable().booked("2026-12-14T13:45:00Z"), std::nullopt, 2, "2 tables.guests"},
        FactsRow{"AWalkInKeepsTheNameTypedForIt",
                 with(seatedTable().booked("2026-12-14T13:45:00Z"),
                      [](TableSpec& t) { t.partyName = QStringLiteral("Omar's friends"); }),
                 std::nullopt, 2, "2 tables.guests · Omar's friends"},
        FactsRow{"ReservedShowsTheBookingTime",
                 with(TableSpec{}.booked("2026-12-14T11:45:00Z"),
                      [](TableSpec& t) { t.bookingTime = QStringLiteral("2026-12-14T12:15:00Z"); }),
                 std::nullopt, std::nullopt,
                 "4 tables.seats · tables.next_booking Hind · \u2066t(2026-12-14T12:15:00Z)\u2069"},
        FactsRow{"AFreeTablesLaterBookingIsSaidToBeTheNext",
                 with(TableSpec{}.booked("2026-12-14T16:45:00Z"),
                      [](TableSpec& t) { t.bookingTime = QStringLiteral("2026-12-14T16:45:00Z"); }),
                 std::nullopt, std::nullopt,
                 "4 tables.seats · tables.next_booking Hind · \u2066t(2026-12-14T16:45:00Z)\u2069"},
        FactsRow{"AHeldPartysNameIsNoBooking",
                 with(TableSpec{}.booked("2026-12-14T16:45:00Z"),
                      [](TableSpec& t) { t.partyName = QStringLiteral("Omar's friends"); }),
                 std::nullopt, std::nullopt, "4 tables.seats · Omar's friends"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- actions ---------------------------------------------------------------------------------------

struct ActionsRow {
  const char* name;
  TableSpec table;
  std::optional<TicketSpec> ticket;
  // True for a teller, who may take payment, and false for a waiter.
  bool canCharge;
  // Whether bookings are waiting to be seated, which adds a third action to a table that can take
  // guests.
  bool hasArrivals;
  // One item a line; a pair as "a|b"; a variant other than secondary after a colon.
  QStringList items;
};

class InspectorActions : public ::testing::TestWithParam<ActionsRow> {};

// Writes a button as its key with a suffix for primary or ghost. A secondary button is the bare
// key, which keeps the expected lists short.
QString describe(const InspectorButton& b) {
  QString s = b.key;
  if (b.variant == KavroButtonVariant::primary) s += QStringLiteral(":primary");
  if (b.variant == KavroButtonVariant::ghost) s += QStringLiteral(":ghost");
  return s;
}

// The state is worked out from the same table, ticket and time as the model, so each case checks
// the state and its actions together. Buttons that share a line are joined by a bar, which makes
// the grouping and the order part of the comparison.
TEST_P(InspectorActions, FollowTheGlyphState) {
  const ActionsRow& row = GetParam();
  const std::optional<TicketView> ticket = row.ticket ? std::optional(row.ticket->view()) : std::nullopt;
  const FloorTableModel model(row.table, ticket, kFloorNow);
  QStringList items;
  for (const QList<InspectorButton>& item :
       inspectorActions(tableGlyphState(row.table, ticket, kFloorNow), model, row.canCharge, row.hasArrivals)) {
    QStringList parts;
    for (const InspectorButton& b : item) parts << describe(b);
    items << parts.join(QLatin1Char('|'));
  }
  EXPECT_EQ(items, row.items);
}

// Sets the status and the flag together, so the ticket is consistent for code that reads either
// one.
TicketSpec readyTicket() {
  return withTicket([](TicketSpec& k) {
    k.status = QStringLiteral("ready");
    k.ready = true;
  });
}

// The first action is the primary one in each state. Without the right to charge there is no
// charge button, and adding a round becomes primary and shares its line with move. A seated table
// without a bill offers to take the order and to unseat; once there is a bill, voiding it takes
// the place of unseating.
INSTANTIATE_TEST_SUITE_P(
    States, InspectorActions,
    ::testing::Values(
        ActionsRow{"FreeWithoutBookingsWaiting", TableSpec{}, std::nullopt, true, false,
                   {"floor.seat_and_order:primary", "floor.action.seat"}},
        ActionsRow{"HeldWithBookingsWaiting", with(TableSpec{}, [](TableSpec& t) { t.status = QStringLiteral("held"); }),
                   std::nullopt, false, true,
                   {"floor.seat_and_order:primary", "floor.action.seat", "floor.action.seatBooking:ghost"}},
        ActionsRow{"NeedsClearing", with(TableSpec{}, [](TableSpec& t) { t.status = QStringLiteral("dirty"); }),
                   std::nullopt, true, false, {"floor.action.cleared:primary"}},
        ActionsRow{"Reserved", TableSpec{}.booked("2026-12-14T11:45:00Z"), std::nullopt, true, false,
                   {"floor.action.seatBooking:primary", "floor.action.noShow|floor.action.walkIn:ghost"}},
        ActionsRow{"SeatedWithoutABill", seatedTable(), std::nullopt, true, false,
                   {"floor.action.takeOrder:primary", "floor.action.move",
                    "floor.action.openBill:ghost|floor.action.unseat:ghost"}},
        ActionsRow{"BillForATeller", seatedTable(), TicketSpec{}, true, false,
                   {"floor.action.charge:primary", "floor.action.addRound|floor.action.move",
                    "floor.action.openBill:ghost|floor.action.voidBill:ghost"}},
        ActionsRow{"ReadyForAWaiter", seatedTable(), readyTicket(), false, false,
                   {"floor.action.addRound:primary|floor.action.move",
                    "floor.action.openBill:ghost|floor.action.voidBill:ghost"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the inspector on screen ----------------------------------------------------------------------

struct DetailScreen : ::testing::Test {
  // Members are built in this order and destroyed in reverse: the clock is in place before the
  // window is made and outlasts it, and the window must exist before the inspector is given it as
  // parent.
  ScopedFakeClock clock;
  test::LookWindow look{test::kLooks[0]};
  // Owned by the window as its child, so it needs no delete.
  FloorTableDetail* detail = new FloorTableDetail(&look.window);
  // Each report in the order it came: the action, the covers if it carries them, and whether an
  // order is to follow.
  QList<std::tuple<FloorAction, std::optional<int>, bool>> reported;

  DetailScreen() {
    look.window.resize(420, 900);
    detail->setGeometry(look.window.rect());
    look.window.show();
  }
  // Replaces any handler in the inputs with one that records into the list above, then sets them.
  // Calling it again updates the same inspector, which is what the tests on rebuilds and kept
  // covers rely on.
  void show(FloorTableDetailInputs in) {
    in.onAction = [this](FloorAction a, std::optional<int> covers, bool takeOrder) {
      reported.append({a, covers, takeOrder});
    };
    detail->setInputs(std::move(in));
    // Lets the layout settle, so that the clicks that follow land on widgets with their final
    // geometry.
    QApplication::processEvents();
  }
  // Finds a widget by object name, which for an action button is its key. The result is null when
  // there is none of that name and type, so a null answer from the default type says only that
  // there is no such KavroButton.
  template <class W = KavroButton>
  W* find(const char* key) const {
    return detail->findChild<W*>(QString::fromLatin1(key));
  }
};

// The covers belong to the table's id. They start from its seats, held between 1 and 20: 0 seats
// give 1 and 30 give 20. Setting inputs with the same id keeps the chosen 7, while a new id starts
// over from 6. The upper limit for a chosen number is 99, higher than the limit for the start.
TEST_F(DetailScreen, CoversStartFromSeatsKeepForTheSameTableAndResetForAnother) {
  show(detailOf(with(TableSpec{}, [](TableSpec& t) { t.seats = 0; })));
  EXPECT_EQ(detail->covers(), 1);
  show(detailOf(with(TableSpec{}, [](TableSpec& t) {
    t.id = QStringLiteral("tb-9");
    t.seats = 30;
  })));
  EXPECT_EQ(detail->covers(), 20);

  KavroStepper* stepper = detail->stepper();
  ASSERT_TRUE(stepper);
  EXPECT_FALSE(stepper->minusEnabled() && stepper->value() == 1);
  detail->setCovers(99);
  EXPECT_FALSE(detail->stepper()->plusEnabled()) << "99 is the top";
  detail->setCovers(7);
  show(detailOf(with(TableSpec{}, [](TableSpec& t) {
    t.id = QStringLiteral("tb-9");
    t.seats = 30;
  })));
  EXPECT_EQ(detail->covers(), 7) << "a rebuild of the same table keeps the chosen covers";
  show(detailOf(with(TableSpec{}, [](TableSpec& t) {
    t.id = QStringLiteral("tb-2");
    t.seats = 6;
  })));
  EXPECT_EQ(detail->covers(), 6) << "another table starts from its seats";

  // Both buttons report the same action with the same 6 covers; the last flag alone tells seating
  // with an order from seating without one.
  QTest::mouseClick(find("floor.seat_and_order"), Qt::LeftButton);
  QTest::mouseClick(find("floor.action.seat"), Qt::LeftButton);
  ASSERT_EQ(reported.size(), 2);
  EXPECT_EQ(reported[0], std::make_tuple(FloorAction::seat, std::optional<int>(6), true));
  EXPECT_EQ(reported[1], std::make_tuple(FloorAction::seat, std::optional<int>(6), false));
}

// A floor tick brings the same table a minute on: the seated time moves in place and nothing is built
// again; a change the inspector shows (the bill's total) builds it again.
TEST_F(DetailScreen, ATickMovesTheSeatedTimeInPlaceAndAChangeBuildsAgain) {
  TicketSpec ticket;
  show(detailOf(seatedTable(), ticket.view()));
  // The number of builds so far is the base for both checks, so it does not matter how many the
  // first inputs took.
  const int builds = detail->builds();
  QWidget* clockPill = find<QWidget>("floor.inspector.clock");
  ASSERT_TRUE(clockPill);
  const QString before = clockPill->accessibleName();
  FloorTableDetailInputs later = detailOf(seatedTable(), ticket.view());
  // Seven minutes on, the seated time goes from 1h 00m to 1h 07m, and nothing else in the inputs
  // differs.
  later.now = kFloorNow + std::chrono::minutes(7);
  show(later);
  EXPECT_EQ(detail->builds(), builds);
  // The same pointer shows that the pill was updated and not replaced; the name, which must
  // differ, shows that the update did take place.
  EXPECT_EQ(find<QWidget>("floor.inspector.clock"), clockPill);
  EXPECT_NE(clockPill->accessibleName(), before);
  ticket.total = 4000;
  later.ticket = ticket.view();
  show(later);
  // Exactly one more build: the new total is in the content, so an update of the time in place
  // would not be enough.
  EXPECT_EQ(detail->builds(), builds + 1);
}

TEST_F(DetailScreen, APairSharesALineFromItsWidthOn) {
  show(detailOf(seatedTable(), TicketSpec{}.view()));
  KavroButton* open = find("floor.action.openBill");
  KavroButton* voiding = find("floor.action.voidBill");
  ASSERT_TRUE(open && voiding);
  // The two buttons share a parent that lays them out by its own width, so the test can resize
  // that parent and leave the window alone.
  QWidget* pair = open->parentWidget();
  // The height is asked for at the same width, because the pair needs more of it once its buttons
  // are stacked.
  pair->resize(kPairLineWidth, pair->heightForWidth(kPairLineWidth));
  EXPECT_EQ(open->y(), voiding->y());
  // Less than half the width each, which leaves a gap between the two.
  EXPECT_LT(open->width(), kPairLineWidth / 2);
  pair->resize(kPairLineWidth - 1, pair->heightForWidth(kPairLineWidth - 1));
  // One pixel narrower and the second button starts at or below the bottom of the first, each on a
  // line of its own. The first then takes the full width.
  EXPECT_GT(voiding->y(), open->y() + open->height() - 1);
  EXPECT_EQ(open->width(), kPairLineWidth - 1);
}

TEST_F(DetailScreen, TheChargeCarriesTheBillAmountAndEveryButtonReports) {
  // A bill total of 3450 minor units is what the bill card's name shows as 34.50 further down.
  FloorTableDetailInputs in = detailOf(seatedTable(), withTicket([](TicketSpec& k) { k.billTotal = 3450; }).view());
  in.canCharge = true;
  show(in);
  KavroButton* charge = find("floor.action.charge");
  ASSERT_TRUE(charge);
  // Each button is clicked once, in the order in which the reports are expected below.
  for (const char* key : {"floor.action.charge", "floor.action.addRound", "floor.action.move", "floor.action.openBill",
                          "floor.action.voidBill"})
    QTest::mouseClick(find(key), Qt::LeftButton);
  QTest::mouseClick(find<KavroListRow>("floor.inspector.history"), Qt::LeftButton);
  QTest::mouseClick(find<QWidget>("floor.inspector.bill"), Qt::LeftButton);
  QList<FloorAction> actions;
  for (const auto& r : reported) {
    actions << std::get<0>(r);
    // Just seating carries a number of guests; these actions must report none.
    EXPECT_FALSE(std::get<1>(r));
  }
  // The bill is opened twice, first by its button and then by a click on the card, with the
  // history row between them. That makes seven reports.
  EXPECT_EQ(actions, (QList<FloorAction>{FloorAction::charge, FloorAction::addRound, FloorAction::move,
                                         FloorAction::openBill, FloorAction::voidBill, FloorAction::history,
                                         FloorAction::openBill}));
  EXPECT_EQ(find("floor.inspector.close"), nullptr) << "no close handler, no tile";
  // The bill card is a button to keys and a screen reader too: named by what it opens and the total it shows,
  // and its press opens the bill.
  QAccessibleInterface* bill = accessibleInterfaceOf(find<QWidget>("floor.inspector.bill"));
  ASSERT_NE(bill, nullptr);
  EXPECT_EQ(bill->role(), QAccessible::Button);
  EXPECT_TRUE(bill->text(QAccessible::Name).contains(QStringLiteral("34.50"))) << bill->text(QAccessible::Name).toStdString();
  ASSERT_NE(bill->actionInterface(), nullptr);
  // The press goes through the accessibility interface, without a mouse event, and must end in the
  // same handler. It adds the eighth report.
  bill->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(std::get<0>(reported.back()), FloorAction::openBill);
  EXPECT_EQ(reported.size(), 8u);
}

// A ticket with two rounds. Round 1 has a line of 1200 and a voided one of 900, both fired; round
// 2 has one of 3000 that was not fired. The total of 4200 is 1200 + 3000, so the voided line is
// left out of it.
TicketView ticketWithLines(bool withBill) {
  const auto line = [](const char* id, qint64 amount, bool voided, qint32 round, const char* fired) {
    return TicketLineView({.id = QString::fromLatin1(id),
                           .name = QStringLiteral("Latte"),
                           .qty = 1,
                           .totalMinor = amount,
                           .voided = voided,
                           .round = round,
                           .firedAt = QString::fromLatin1(fired)});
  };
  TicketSpec spec;
  // The bill's 5000 differs from the ticket's 4200 on purpose, so the shown total tells which of
  // the two was used.
  if (withBill) spec.billTotal = 5000;
  // The spec supplies the identity, status and bill, and the view returned below repeats them with
  // the lines and the total added.
  const TicketView base = spec.view();
  return TicketView(
      {.id = base.id(),
       .ref = base.ref(),
       .tableId = base.tableId(),
       .status = base.status(),
       .totalMinor = 4200,
       .bill = base.bill(),
       .openedAt = base.openedAt(),
       .lines = {line("l1", 1200, false, 1, "2026-12-14T11:05:00Z"),
                 line("l2", 900, true, 1, "2026-12-14T11:05:00Z"), line("l3", 3000, false, 2, "")}});
}

// All rows run on one inspector with the same table, so each one also checks that the preview of
// the row before has been replaced.
TEST_F(DetailScreen, TheBillPreviewShowsRoundsWithoutVoidsAndTheRightTotal) {
  struct Row {
    const char* name;
    TicketView ticket;
    // An empty list means that the rounds are not checked, as in RoundsWithBill, whose ticket does
    // have two.
    QStringList rounds;  // "label=amount"
    bool pending;
    const char* totalKey;
    qint64 total;
  };
  // Round 1 shows 1200, as its voided 900 is not counted, and the time it was fired. Round 2 has
  // no such time, so its label ends after the number. Without a bill the ticket's total appears as
  // the subtotal; with one, the bill's total takes over under another label.
  const Row rows[] = {
      {"NoRoundsYet", TicketSpec{}.view(), {}, true, "order.subtotal", 2500},
      {"RoundsWithoutBill", ticketWithLines(false),
       {QStringLiteral("tables.round 1 · \u2066t(2026-12-14T11:05:00Z)\u2069=1200"), QStringLiteral("tables.round 2=3000")},
       false, "order.subtotal", 4200},
      {"RoundsWithBill", ticketWithLines(true), {}, false, "order.total", 5000},
  };
  for (const Row& row : rows) {
    // Setting the inputs again is enough to switch tickets; the table and its id stay the same.
    show(detailOf(seatedTable(), row.ticket));
    EXPECT_EQ(find<QWidget>("floor.inspector.bill_pending") != nullptr, row.pending) << row.name;
    if (!row.rounds.isEmpty()) {
      QStringList rounds;
      for (int n = 1; n <= 2; ++n) {
        auto* line = find<KavroSummaryLine>(QStringLiteral("floor.inspector.round.%1").arg(n).toLatin1().constData());
        // The temporary bytes live until the end of this statement, long enough for find to read
        // the name.
        ASSERT_TRUE(line) << row.name;
        rounds << line->data().label + QLatin1Char('=') + QString::number(*line->data().amount);
      }
      EXPECT_EQ(rounds, row.rounds) << row.name;
    }
    auto* total = find<KavroSummaryLine>("floor.inspector.total");
    // Guards the reads below, which would otherwise go through a null pointer if the line were
    // absent.
    ASSERT_TRUE(total);
    EXPECT_EQ(total->data().label, QString::fromLatin1(row.totalKey)) << row.name;
    EXPECT_EQ(total->data().amount, row.total) << row.name;
  }
}

// ---- the worklist ----------------------------------------------------------------------------------

TEST(Worklist, RowsCarryTheirStatusTimeAndQuickAction) {
  ScopedFakeClock clock;
  test::LookWindow look{test::kLooks[0]};
  auto* list = new FloorWorklist(&look.window);
  look.window.resize(400, 700);
  list->setGeometry(look.window.rect());
  FloorWorklistInputs in;
  in.now = kFloorNow;
  in.tr = kKeys;
  in.locale = QStringLiteral("en");
  // No rows yet, so the list must show its empty state.
  list->setInputs(in);
  EXPECT_TRUE(list->findChild<EmptyState*>(QStringLiteral("floor.all_calm")));

  const TableSpec dirty = with(TableSpec{}, [](TableSpec& t) {
    t.id = QStringLiteral("tb-d");
    t.status = QStringLiteral("dirty");
  });
  // Seated for an hour, like the last table; the ready ticket tied to it below is what sets the
  // two apart.
  const TableSpec ready = with(seatedTable(), [](TableSpec& t) { t.id = QStringLiteral("tb-r"); });
  const TableSpec booked = with(TableSpec{}.booked("2026-12-14T11:45:00Z"), [](TableSpec& t) { t.id = QStringLiteral("tb-b"); });
  // Seated for an hour with no ticket, which is what puts it on the list as waiting long.
  const TableSpec waiting = with(seatedTable(), [](TableSpec& t) { t.id = QStringLiteral("tb-w"); });
  TicketSpec readySpec = readyTicket();
  // Ties the ticket to the table by id. With any other id the table would be listed as waiting,
  // not as ready.
  readySpec.table = QStringLiteral("tb-r");
  // Goes through the same two steps as the floor: rows are built from tables and tickets, then
  // narrowed to those that need attention. All four tables pass.
  in.rows = needsAttention(buildFloorRows(kFloorNow, {dirty, ready, booked, waiting}, {readySpec.view()}), kFloorNow);
  QList<std::pair<FloorAction, QString>> actions;
  in.onAction = [&](FloorAction a, const FloorTableStateView& t) { actions.append({a, t.id().wire()}); };
  QStringList opened;
  in.onOpen = [&](const FloorTableStateView& t) { opened << t.id().wire(); };

  struct Expect {
    const char* id;
    const char* subtitle;
    // An empty value means that the row has no action button.
    std::optional<const char*> teller;  // the action's label for a teller
    std::optional<const char*> waiter;
  };
  // Charging is offered to a teller alone, so the ready row loses its action for a waiter.
  // Clearing and seating stay for both, and the long wait has no quick action for either. Rows are
  // looked up by id, so this order is not checked.
  const Expect expected[] = {
      {"tb-r", "bill.ready · 1h 00m", "sell.charge", std::nullopt},
      {"tb-d", "tables.needs_clearing", "floor.cleared", "floor.cleared"},
      {"tb-b", "tables.reserved · Hind", "floor.seat", "floor.seat"},
      {"tb-w", "floor.waiting_long · 1h 00m", std::nullopt, std::nullopt},
  };
  // The second pass reuses the list, so it also checks that a lost right takes the action off a
  // row that had it.
  for (const bool teller : {true, false}) {
    in.canCharge = teller;
    list->setInputs(in);
    auto* count = list->findChild<QWidget*>(QStringLiteral("floor.worklist.count"));
    ASSERT_TRUE(count);
    // The widget is looked up by name as a plain QWidget, so this cast is right only while the
    // count is a KavroClippedText.
    EXPECT_EQ(static_cast<KavroClippedText*>(count)->label().text(), KavroFormat::ltr(QStringLiteral("4")));
    for (const Expect& e : expected) {
      auto* row = list->findChild<KavroListRow*>(QStringLiteral("floor.worklist.") + QLatin1String(e.id));
      ASSERT_TRUE(row) << e.id;
      EXPECT_EQ(row->data().subtitle, QString::fromUtf8(e.subtitle)) << e.id;
      const std::optional<const char*> label = teller ? e.teller : e.waiter;
      EXPECT_EQ(row->data().actionLabel, label ? std::optional(QString::fromLatin1(*label)) : std::nullopt) << e.id;
    }
  }
  // The list is still in the waiter's pass here, and clearing is an action that a waiter has too.
  QTest::mouseClick(list->findChild<KavroListRow*>(QStringLiteral("floor.worklist.tb-d"))->actionButton(), Qt::LeftButton);
  QTest::mouseClick(list->findChild<KavroListRow*>(QStringLiteral("floor.worklist.tb-w")), Qt::LeftButton);
  // One entry only: the click on the action button of tb-d must not open that table as well.
  EXPECT_EQ(opened, QStringList{QStringLiteral("tb-w")});
  EXPECT_EQ(actions, (QList<std::pair<FloorAction, QString>>{{FloorAction::cleared, QStringLiteral("tb-d")}}));
}

// The panel's rounded surface must show through the worklist: a scroll area's content paints its own
// rectangle by default, which hides the panel's fill and its rounded corners.
TEST(Worklist, PaintsNoBackgroundOverThePanel) {
  ScopedFakeClock clock;
  test::LookWindow look{test::kLooks[0]};
  // The panel paints its own surface, as the floor's does; the palette stays the window's.
  struct Panel : QWidget {
    using QWidget::QWidget;
    // Fills the whole panel with one plain colour, so anything the list paints over it shows up as
    // a different pixel.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::magenta); }
  };
  auto* panel = new Panel(&look.window);
  panel->setGeometry(0, 0, 400, 700);
  auto* list = new FloorWorklist(panel);
  // The list covers the panel completely, corners included, so its own background would hide them.
  list->setGeometry(panel->rect());
  FloorWorklistInputs in;
  in.now = kFloorNow;
  in.tr = kKeys;
  in.locale = QStringLiteral("en");
  list->setInputs(in);
  look.window.resize(400, 700);
  look.window.show();
  // Grabbing the panel draws its children as well, which puts the list on top of the fill as on
  // screen.
  const QImage shot = panel->grab().toImage();
  // Two points near opposite corners, 2 in from the edges of a 400 by 700 panel, where the list
  // has no text or rows.
  for (const QPoint corner : {QPoint(2, 2), QPoint(397, 697)})
    EXPECT_EQ(shot.pixelColor(corner), QColor(Qt::magenta)) << corner.x() << "," << corner.y();
}

TEST(Worklist, ATickKeepsTheRowsOfTheTablesStillListed) {
  ScopedFakeClock clock;
  test::LookWindow look{test::kLooks[0]};
  auto* list = new FloorWorklist(&look.window);
  list->setGeometry(0, 0, 400, 700);
  FloorWorklistInputs in;
  in.now = kFloorNow;
  in.tr = kKeys;
  in.locale = QStringLiteral("en");
  const TableSpec dirty = with(TableSpec{}, [](TableSpec& t) {
    t.id = QStringLiteral("tb-d");
    t.status = QStringLiteral("dirty");
  });
  const TableSpec waiting = with(seatedTable(), [](TableSpec& t) { t.id = QStringLiteral("tb-w"); });
  in.rows = needsAttention(buildFloorRows(kFloorNow, {dirty, waiting}, QList<TicketView>{}), kFloorNow);
  list->setInputs(in);
  // The pointer turns null when the row is deleted, so a new row made at the same address cannot
  // pass for the old one.
  const QPointer<KavroListRow> kept = list->findChild<KavroListRow*>(QStringLiteral("floor.worklist.tb-w"));
  ASSERT_TRUE(kept);
  // The dirty table has left the list and the waiting one stays. A list that rebuilt all its rows
  // would lose the kept one here.
  in.rows = needsAttention(buildFloorRows(kFloorNow, {waiting}, QList<TicketView>{}), kFloorNow);
  list->setInputs(in);
  // Rows dropped with deleteLater stay findable until their deferred deletion is delivered.
  // Sending it now makes both lookups below see the final set.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(list->findChild<KavroListRow*>(QStringLiteral("floor.worklist.tb-w")), kept.data());
  EXPECT_FALSE(list->findChild<KavroListRow*>(QStringLiteral("floor.worklist.tb-d")));
  // The count follows the rows that are left, down from 2 to 1, though the remaining row was not
  // rebuilt.
  EXPECT_EQ(static_cast<KavroClippedText*>(list->findChild<QWidget*>(QStringLiteral("floor.worklist.count")))->label().text(),
            KavroFormat::ltr(QStringLiteral("1")));
}

}  // namespace
}  // namespace kavro::floor
