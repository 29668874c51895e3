// simcore's floor, bookings and table bills through the real entry points: a table's life from seating
// to clearing, rounds held while offline and sent once back, swaps and their refusals, voids that
// need the right, the waitlist and the bookings, and the table's history.
#include <gtest/gtest.h>

#include "records/cart_place.h"
#include "records/cart_rules.h"
#include "records/floor_rules.h"
#include "core_bridge/generated/api/all.h"
#include "core_bridge/kavro_error_message.h"
#include "records/stamp.h"
#include "core_bridge/uitext.h"
#include "simcore/session_core.h"
#include "simcore/sim_clock.h"
#include "simcore/store.h"
#include "simcore/test_control.h"
#include "simcore_fixture.h"

namespace kavro {
namespace {

// Calls the simulated core's own entry points and checks the views they return, so the tests see
// tables, bills and kitchen cards as a screen would. The main fixture pins the clock and wraps the
// usual path: add to a table's cart, fire the cart as a bill, then look up the table's live
// ticket. It uses SQL where a test needs a till, a count of the outbox or a booking moved in time.
// Views are snapshots, so state is read again after a change. A second fixture starts from a
// database with an older schema and checks what the upgrade leaves.
const TableId kT1{QStringLiteral("tb-1")};
const TableId kT2{QStringLiteral("tb-2")};
const TableId kT3{QStringLiteral("tb-3")};
const TableId kT4{QStringLiteral("tb-4")};
// Bill totals in the tests are built from these two prices: two karaks and a croissant make 700 +
// 900 + 700 = 2300.
const QString kKarak = QStringLiteral("it-karak");          // 700
const QString kCroissant = QStringLiteral("it-croissant");  // 900
// Must equal the id that openTill() inserts. A test can name this till before it is opened, which
// is how the no-shift refusal is reached.
const QString kTill = QStringLiteral("till-stf-teller-01");

class SimcoreFloor : public test::SimcoreTellerFixture {
 protected:
  // The demo bookings fall on the next evening whose times have not passed: a fixed noon keeps them
  // on the same evening whenever the tests run.
  void SetUp() override {
    // Set before the base SetUp, so that whatever it prepares by the clock already sees the fixed
    // time. 09:00 UTC is noon at an offset of three hours.
    simcore::SimClock::useManual(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC));
    SimcoreTellerFixture::SetUp();
  }
  void TearDown() override {
    // The flag is set through a static call, not on the fixture, and some tests end while still
    // offline; without this reset the next test could start offline.
    simcore::World::setOffline(false);
    SimcoreTellerFixture::TearDown();
  }

  // The cart is addressed by its table, so tests can fill carts for two tables side by side
  // without mixing them.
  void add(const TableId& tableId, const QString& itemId) {
    settled(core->cartAdd(CartPlace(tableId).cart(), itemId, QString(), 1));
  }
  // Fetches the layout anew on each call, so the result shows the state at that moment and does
  // not follow later changes.
  FloorTableStateView table(const TableId& id) {
    const FloorLayoutView layout = settled(core->floorLayout());
    for (const FloorTableStateView& t : layout.tables())
      if (t.id() == id) return t;
    // ADD_FAILURE marks the test as failed but does not return, so the first table stands in to
    // let the test run on. Checks that follow then describe the wrong table.
    ADD_FAILURE() << "no table " << id.wire().toStdString();
    return layout.tables().first();
  }
  QList<TicketView> tickets() { return settled(core->listOpenTickets()); }
  // Empty once the table's ticket is settled, voided or moved to another table. Tests that use ->
  // on the result directly rely on a live ticket being there.
  std::optional<TicketView> ticketOn(const TableId& tableId) { return floor::liveTicketOf(tableId, tickets()); }
  // Joins the table's stored state with its live ticket, since the urgency is worked out from both
  // and from the time.
  floor::FloorUrgency reading(const TableId& tableId) {
    return floor::urgencyOf(table(tableId), ticketOn(tableId), std::chrono::system_clock::now());
  }
  // Fires the table's cart as a new bill; its id.
  TicketId fire(const TableId& tableId, std::optional<qint32> covers = std::nullopt) {
    // The name has a space at each end and the bill is expected to show plain "Hind", so trimming
    // is covered too. Covers given here become the table's own, even if it was not seated first;
    // the swap test reads them back.
    const TicketFiredView fired = settled(
        core->fireTicket(tableId, QStringLiteral(" Hind "), std::nullopt, covers, std::nullopt, std::nullopt));
    return fired.ticketId();
  }
  // Writes the till row straight into the store, opened an hour before the fixed clock. Tests that
  // expect a refusal for want of a till must provoke it before calling this.
  void openTill() {
    site->store().db().exec(
        "INSERT INTO tills (id, staff_id, opening_float_minor, opened_at, status) "
        "VALUES ('till-stf-teller-01', 'stf-teller-01', 10000, '2026-12-14T08:00:00.000Z', 'open')");
  }
  // Pays the whole bill with one cash amount in minor units. The result is empty when the
  // settlement was only queued, as happens offline, because there is no order to name yet.
  std::optional<OrderId> settleCash(const TicketId& ticketId, qint64 tendered) {
    return settled(core->settleTicket(ticketId, kTill, MethodId(QStringLiteral("cash")), tendered, std::nullopt, std::nullopt,
                                      std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}, {}, false,
                                      std::nullopt, std::nullopt));
  }
  // Counts what still waits to be sent. Zero means that nothing of this kind was held back, or
  // that it has since gone out.
  qint64 outboxOf(const char* kind) {
    SQLite::Statement q(site->store().db(), "SELECT COUNT(*) FROM outbox WHERE kind = ?");
    q.bind(1, kind);
    // COUNT(*) yields exactly one row even when nothing matches, so the step's result needs no
    // check before the column is read.
    q.executeStep();
    return q.getColumn(0).getInt64();
  }
  // Gives the text a user would read, so a refusal can be compared with trKey() from the same core
  // and not just by its tag.
  QString human(const KavroError& e) { return KavroErrorMessage::humanMessage(*core, e); }
  // The booking starts in ten minutes, so its table is held now.
  void holdBookingNow(const QString& bookingId) {
    // A table is held from half an hour before its booking, so a start 600 seconds ahead puts the
    // beginning of the hold twenty minutes in the past. The end at 6000 seconds leaves a booking
    // of 90 minutes.
    const QDateTime now = simcore::SimClock::now();
    SQLite::Statement q(site->store().db(), "UPDATE bookings SET time = ?, ends_at = ? WHERE id = ?");
    q.bind(1, now.addSecs(600).toString(Qt::ISODateWithMs).toStdString());
    q.bind(2, now.addSecs(6000).toString(Qt::ISODateWithMs).toStdString());
    q.bind(3, bookingId.toStdString());
    // An id that matches no booking updates no row and goes unnoticed here, so the caller must
    // pass one that exists.
    q.exec();
  }
  // Changes the person while tables and tickets stay as they are, so a bill fired by one can be
  // voided by another.
  void signInAs(const char* pin) {
    settled(core->logout(false));
    signIn(pin);
  }
};

// One number per bill line, in the bill's order: {1, 1, 2} means two lines from the first round,
// then one from the second.
QList<qint32> roundsOf(const TicketView& ticket) {
  QList<qint32> out;
  for (const TicketLineView& l : ticket.lines()) out << l.round();
  return out;
}

TEST_F(SimcoreFloor, ATablesLifeFromSeatingThroughTwoRoundsToTheSettledBillAndClearing) {
  settled(core->seatTable(kT3, 3));
  FloorTableStateView t3 = table(kT3);
  EXPECT_EQ(t3.status(), QStringLiteral("seated"));
  EXPECT_EQ(t3.covers(), 3);
  EXPECT_TRUE(t3.seatedAt());
  EXPECT_EQ(reading(kT3), floor::FloorUrgency::seated);

  add(kT3, kKarak);
  add(kT3, kCroissant);
  const TicketId ticketId = fire(kT3);
  // Firing must empty the cart, or the next round would send the first one's items again.
  EXPECT_TRUE(settled(core->cartLines(CartPlace(kT3).cart())).isEmpty());
  add(kT3, kKarak);
  // The same bill takes the new cart as its second round, so the ticket id stays and the lines are
  // numbered 2.
  const TicketFiredView second = settled(core->addTicketRound(kT3, ticketId));
  EXPECT_FALSE(second.queued());

  std::optional<TicketView> bill = ticketOn(kT3);
  ASSERT_TRUE(bill);
  EXPECT_EQ(bill->id(), ticketId);
  EXPECT_EQ(bill->ref(), QStringLiteral("B-0001"));
  EXPECT_EQ(bill->status(), QStringLiteral("open"));
  EXPECT_EQ(bill->guestName(), QStringLiteral("Hind"));
  EXPECT_EQ(bill->waiterName(), QStringLiteral("Sara Nadim"));
  EXPECT_EQ(roundsOf(*bill), (QList<qint32>{1, 1, 2}));
  EXPECT_EQ(cart::groupRounds(bill->lines()).size(), 2);
  EXPECT_EQ(bill->totalMinor(), 2300);
  ASSERT_TRUE(bill->bill());
  EXPECT_EQ(bill->bill()->totalMinor(), 2300);  // tax included
  // 2300 with tax is 2000 plus 300, so the tax is 15 % of the net amount and is not added on top
  // of the total.
  EXPECT_EQ(bill->bill()->taxMinor(), 300);
  // The two counts are added so that either kind left in the outbox fails the check.
  EXPECT_EQ(outboxOf("open_ticket") + outboxOf("ticket_add_round"), 0);  // sent at once while online

  openTill();
  const std::optional<OrderId> orderId = settleCash(ticketId, 3000);
  ASSERT_TRUE(orderId);
  const ReceiptView receipt = settled(core->orderReceiptView(*orderId));
  EXPECT_EQ(receipt.totalMinor(), 2300);
  EXPECT_EQ(receipt.changeMinor(), 700);
  // The two karaks came in different rounds and stay separate lines, so the receipt has three
  // lines and not two.
  EXPECT_EQ(receipt.lines().size(), 3);
  EXPECT_FALSE(receipt.queued());

  EXPECT_FALSE(ticketOn(kT3));
  // Payment does not free the table: it stays dirty until clearTable() is called at the end.
  EXPECT_EQ(table(kT3).status(), QStringLiteral("dirty"));
  EXPECT_EQ(reading(kT3), floor::FloorUrgency::needsClearing);

  const TableHistoryView history = settled(core->tableHistory(kT3));
  ASSERT_EQ(history.sittings().size(), 1);
  EXPECT_EQ(history.sittings()[0].totalMinor(), 2300);
  EXPECT_EQ(history.sittings()[0].status(), QStringLiteral("closed"));
  EXPECT_EQ(history.visitCount(), 1);
  EXPECT_EQ(history.takingsMinor(), 2300);
  // Given in hundredths, so the single visit reads as 100, which is 1.00.
  EXPECT_EQ(history.turnsHundredths(), 100);

  settled(core->clearTable(kT3));
  EXPECT_EQ(reading(kT3), floor::FloorUrgency::free);
  // Clearing removes the number of covers altogether; it does not become zero.
  EXPECT_EQ(table(kT3).covers(), std::nullopt);
}

TEST_F(SimcoreFloor, ARoundFiredOfflineIsQueuedAndSentOnceBackOnline) {
  add(kT1, kKarak);
  // Fired while still online, so the second round is the only thing that has to wait.
  const TicketId ticketId = fire(kT1, 2);
  simcore::TestControl::setOffline(true);
  add(kT1, kCroissant);
  EXPECT_TRUE(settled(core->addTicketRound(kT1, ticketId)).queued());
  std::optional<TicketView> bill = ticketOn(kT1);
  ASSERT_TRUE(bill);
  // The held round already shows on the table's bill, and the whole bill is marked queued for as
  // long as the round has not been sent.
  EXPECT_TRUE(bill->queued());
  EXPECT_EQ(bill->status(), QStringLiteral("queued"));
  EXPECT_EQ(outboxOf("ticket_add_round"), 1);
  // A pull made offline must fail with a message of its own instead of seeming to succeed.
  EXPECT_EQ(human(failure(core->refreshFloor())), trKey(*core, "err.offline_no_setup"));

  simcore::TestControl::setOffline(false);
  // Read again, because the earlier view would still say queued.
  bill = ticketOn(kT1);
  ASSERT_TRUE(bill);
  EXPECT_FALSE(bill->queued());
  EXPECT_EQ(bill->status(), QStringLiteral("open"));
  // Round 2 appears once: sending replaces the held copy and does not add a second line beside it.
  EXPECT_EQ(roundsOf(*bill), (QList<qint32>{1, 2}));
  EXPECT_EQ(outboxOf("ticket_add_round"), 0);
}

// The floor page answers every floor change with a pull: a pull that changes nothing must stay quiet,
// or the two keep each other going.
TEST_F(SimcoreFloor, APullAnnouncesTheFloorOnlyWhenSomethingChanged) {
  add(kT1, kKarak);
  const TicketId ticketId = fire(kT1);
  {
    // Created after the bill is fired, so the firing's own announcements are not counted. The
    // inner scope ends this watcher before the offline part begins.
    test::TableChanges changes;
    settled(core->refreshFloor());
    settled(core->refreshFloor());
    EXPECT_EQ(changes.seen(), QList<QStringList>{});
  }
  simcore::TestControl::setOffline(true);
  add(kT1, kCroissant);
  settled(core->addTicketRound(kT1, ticketId));
  simcore::World::setOffline(false);
  // Starts after the connection is back, so the announcement looked for below has to come from the
  // refresh that follows.
  test::TableChanges changes;
  settled(core->refreshFloor());
  bool ticketsAnnounced = false;
  // Each entry lists the areas of one announcement, so the flag is gathered over all of them; the
  // tickets may be named in any one.
  for (const QStringList& areas : changes.seen()) ticketsAnnounced |= areas.contains(QStringLiteral("open_tickets"));
  EXPECT_TRUE(ticketsAnnounced);
  EXPECT_EQ(outboxOf("ticket_add_round"), 0);
}

TEST_F(SimcoreFloor, ABillSettledOfflineAnswersNoOrderUntilItIsSent) {
  add(kT1, kKarak);
  const TicketId ticketId = fire(kT1);
  openTill();
  simcore::TestControl::setOffline(true);
  EXPECT_EQ(settleCash(ticketId, 700), std::nullopt);
  EXPECT_EQ(outboxOf("settle_open_ticket"), 1);
  // The bill leaves the table at once, although its settlement still waits in the outbox.
  EXPECT_FALSE(ticketOn(kT1));
}

TEST_F(SimcoreFloor, SettlingNeedsTheSellersOpenTillAndLeavesTheBillOpenWhenRefused) {
  add(kT1, kKarak);
  // The same ticket goes through three refusals and then a successful settlement, so each refusal
  // has to leave it open for the next call.
  const TicketId ticketId = fire(kT1);
  EXPECT_EQ(human(failure(core->settleTicket(ticketId, kTill, MethodId(QStringLiteral("cash")), 700, std::nullopt, std::nullopt,
                                             std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}, {}, false,
                                             std::nullopt, std::nullopt))),
            trKey(*core, "err.no_shift"));
  openTill();
  const KavroError shortCash = failure(core->settleTicket(ticketId, kTill, MethodId(QStringLiteral("cash")), 500, std::nullopt,
                                                          std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                          std::nullopt, {}, {}, false, std::nullopt, std::nullopt));
  EXPECT_EQ(shortCash.tag(), KavroError::Tag::validation);
  // The tender of orders paid on the ordering platform takes no table's bill.
  EXPECT_EQ(human(failure(core->settleTicket(ticketId, kTill, MethodId(QStringLiteral("online")), std::nullopt, std::nullopt,
                                             std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {},
                                             {}, false, std::nullopt, std::nullopt))),
            QStringLiteral("Paid online is only for orders paid on the ordering platform. Choose another method."));
  // Split over two methods with a preset taken off: 700 less 10 % is 630.
  const std::optional<OrderId> orderId = settled(core->settleTicket(
      ticketId, kTill, MethodId(QStringLiteral("card")), std::nullopt, std::nullopt, std::nullopt, QStringLiteral("disc-regular"),
      QStringLiteral("percentage"), 0.1, std::nullopt, {},
      {CheckoutSplit(MethodId(QStringLiteral("cash")), 230), CheckoutSplit(MethodId(QStringLiteral("card")), 400)}, false, std::nullopt,
      std::nullopt));
  // The splits must cover the total after the discount: 230 + 400 = 630, not 700. The discount
  // rate is passed as a fraction, 0.1 for ten percent.
  ASSERT_TRUE(orderId);
  const ReceiptView receipt = settled(core->orderReceiptView(*orderId));
  EXPECT_EQ(receipt.discountMinor(), 70);
  EXPECT_EQ(receipt.totalMinor(), 630);
  EXPECT_EQ(receipt.payments().size(), 2);
}

TEST_F(SimcoreFloor, ASwapExchangesThePartiesAndRefusesWhatCannotMove) {
  add(kT1, kKarak);
  const TicketId ticketId = fire(kT1, 2);
  // This party has covers but no bill, so the swap exchanges a table that has a ticket with one
  // that has none.
  settled(core->seatTable(kT2, 4));
  settled(core->swapFloorTables(kT1, kT2));
  EXPECT_EQ(ticketOn(kT2)->id(), ticketId);
  EXPECT_FALSE(ticketOn(kT1));
  // Covers travel with the party: T1 had 2 and T2 had 4, and after the swap they are the other way
  // round.
  EXPECT_EQ(table(kT1).covers(), 4);
  EXPECT_EQ(table(kT2).covers(), 2);
  // Undone by the same move the other way.
  settled(core->swapFloorTables(kT2, kT1));
  EXPECT_EQ(ticketOn(kT1)->id(), ticketId);

  // Prepares two of the refusals: T3 needs clearing, and T4 is held because bk-1 is booked there.
  // T1 keeps its party, so its rows fail for the other table's sake.
  settled(core->mirrorTableStatus(kT3, QStringLiteral("dirty")));
  holdBookingNow(QStringLiteral("bk-1"));
  // Each row gives one attempted swap and the key of the message it must produce; the name is
  // printed when the row fails.
  const struct {
    const char* name;
    TableId from;
    TableId to;
    const char* key;
  } refusals[] = {{"same table", kT1, kT1, "err.move_same"},
                  {"needs clearing", kT1, kT3, "err.move_dirty"},
                  {"from a table that needs clearing", kT3, kT1, "err.move_dirty"},
                  {"held for a booking", kT1, kT4, "err.move_booked"},
                  {"both empty", TableId(QStringLiteral("tb-6")), TableId(QStringLiteral("tb-5")), "err.move_both_empty"}};
  // EXPECT lets the remaining rows run after a failure. The rows share one state, which works
  // because a refused swap changes nothing; the check after the loop confirms that T1 still has
  // its bill.
  for (const auto& r : refusals)
    EXPECT_EQ(human(failure(core->swapFloorTables(r.from, r.to))), trKey(*core, r.key)) << r.name;
  EXPECT_EQ(ticketOn(kT1)->id(), ticketId);
}

// A kitchen card names the table its party sits at now: the runner takes the food there. The swap
// says so to the screens that name a party's table (the bills, the kitchen's board).
TEST_F(SimcoreFloor, AKitchenCardFollowsItsPartyAcrossAMoveAndASwap) {
  add(kT1, kKarak);
  // This id is kept because a later round is added to the same bill after its party has moved.
  const TicketId tea = fire(kT1);
  add(kT2, kCroissant);
  fire(kT2);
  test::TableChanges changes;
  // The tea goes from T1 to T3 and then to T2, while the croissant goes from T2 to T3.
  settled(core->swapFloorTables(kT1, kT3));  // a move: T3 was free
  settled(core->swapFloorTables(kT3, kT2));  // a swap
  QStringList announced;
  for (const QStringList& areas : changes.seen()) announced << areas;
  for (const char* area : {"floor", "open_tickets", "kitchen"})
    EXPECT_TRUE(announced.contains(QLatin1String(area))) << area;

  // The party's next order goes into the cart of the table it sits at now, and the round names T2
  // together with the ticket first fired at T1.
  add(kT2, kKarak);
  settled(core->addTicketRound(kT2, tea));
  QStringList cards;
  for (const KdsTicketView& card : settled(core->kdsList(std::nullopt)))
    cards << card.tableLabel().value_or(QStringLiteral("-")) + QLatin1Char(' ') + card.lines().first().name();
  // Cards stay in the order they were fired, and the first shows T2 although it was fired at T1.
  // The second round gets a card of its own.
  EXPECT_EQ(cards, QStringList({"T2 Karak tea", "T3 Butter croissant", "T2 Karak tea"}));
}

// The order's kitchen note goes to the kitchen with the round it was written for, on the card's first
// line before that line's own note, and leaves the cart with it.
TEST_F(SimcoreFloor, AnOrdersKitchenNoteGoesWithItsRound) {
  add(kT1, kKarak);
  add(kT1, kCroissant);
  // The croissant was added last, so it is the last cart line; its key is needed to attach a note
  // to that line alone.
  const QString croissant = settled(core->cartLines(CartPlace(kT1).cart())).last().lineKey();
  settled(core->cartSetLineKitchenNote(CartPlace(kT1).cart(), croissant, QStringLiteral("warm")));
  // Written with spaces at both ends; the kitchen is expected to get it without them.
  settled(core->cartSetKitchenNote(CartPlace(kT1).cart(), QStringLiteral(" Nut allergy seat 2 ")));
  const TicketId ticketId = fire(kT1);
  EXPECT_EQ(settled(core->cartKitchenNote(CartPlace(kT1).cart())), std::nullopt) << "gone with the round";
  add(kT1, kKarak);
  settled(core->addTicketRound(kT1, ticketId));

  QStringList notes;
  // Flattens all cards into one list of line notes: karak and croissant from the first round, then
  // the second round's karak. "-" marks a line without a note.
  for (const KdsTicketView& card : settled(core->kdsList(std::nullopt)))
    for (const KdsLineView& line : card.lines()) notes << line.note().value_or(QStringLiteral("-"));
  EXPECT_EQ(notes, QStringList({"Nut allergy seat 2", "warm", "-"})) << "the second round has no note of its own";
}

TEST_F(SimcoreFloor, SeatingATakenTableIsRefused) {
  settled(core->seatTable(kT1, 2));
  // Asking for the same number of covers makes no difference: a seated table cannot be seated
  // again.
  EXPECT_EQ(human(failure(core->seatTable(kT1, 2))), trKey(*core, "err.table_taken"));
  EXPECT_EQ(failure(core->seatTable(TableId(QStringLiteral("tb-none")), 2)).tag(), KavroError::Tag::validation);
  // Taking back a seating frees the table directly, with no clearing step as there is after a paid
  // bill.
  settled(core->unseatTable(kT1));
  EXPECT_EQ(reading(kT1), floor::FloorUrgency::free);
}

TEST_F(SimcoreFloor, AVoidWithoutTheRightIsRefusedAndAManagerVoidsLinesAndBills) {
  add(kT1, kKarak);
  add(kT1, kCroissant);
  const TicketId ticketId = fire(kT1);
  // The first line is the 700 karak, so voiding it later must leave the croissant's 900.
  const QString lineId = ticketOn(kT1)->lines().first().id();

  const KavroError refused = failure(core->voidTicket(ticketId, QStringLiteral("Mistake")));
  EXPECT_EQ(refused.tag(), KavroError::Tag::forbidden);
  EXPECT_EQ(human(refused), trKey(*core, "approval.needed"));
  EXPECT_EQ(failure(core->voidTicketLine(ticketId, lineId, std::nullopt)).tag(), KavroError::Tag::forbidden);
  // Shows that the refused void did not mark the line all the same.
  EXPECT_EQ(ticketOn(kT1)->lines().first().voided(), false);

  signInAs("9999");
  EXPECT_TRUE(settled(core->voidTicketLine(ticketId, lineId, QStringLiteral("Mistake"))));
  std::optional<TicketView> bill = ticketOn(kT1);
  // A voided line stays on the bill in its place, marked as voided, and only its amount is taken
  // off: 1600 - 700 = 900.
  EXPECT_TRUE(bill->lines().first().voided());
  EXPECT_EQ(bill->totalMinor(), 900);
  // The manager has the right, so this refusal is about the line being voided already, and its tag
  // is validation instead of forbidden.
  EXPECT_EQ(failure(core->voidTicketLine(ticketId, lineId, std::nullopt)).tag(), KavroError::Tag::validation);

  EXPECT_TRUE(settled(core->voidTicket(ticketId, std::nullopt)));
  EXPECT_FALSE(ticketOn(kT1));
  // Voiding the whole bill leaves the table free, not dirty, but the sitting remains in the
  // history as voided.
  EXPECT_EQ(reading(kT1), floor::FloorUrgency::free);
  EXPECT_EQ(settled(core->tableHistory(kT1)).sittings().first().status(), QStringLiteral("voided"));
}

TEST_F(SimcoreFloor, TheKitchenRoleServesNoTables) {
  signInAs("5555");
  EXPECT_EQ(failure(core->seatTable(kT1, 2)).tag(), KavroError::Tag::forbidden);
  // This test fires no ticket, yet the answer is forbidden and not validation: the missing right
  // counts before the question whether the ticket exists.
  EXPECT_EQ(failure(core->voidTicket(TicketId(QStringLiteral("tk-x")), std::nullopt)).tag(), KavroError::Tag::forbidden);
}

TEST_F(SimcoreFloor, BookingsArriveAreSeatedOrMarkedNoShow) {
  // The evening's three, after the one due now and the one later today (the seated one has arrived).
  const QList<BookingView> arrivals = settled(core->listArrivals());
  QStringList ids;
  for (const BookingView& b : arrivals) ids << b.id();
  // ASSERT, because the checks below reach into the list by position.
  ASSERT_EQ(ids, (QStringList{QStringLiteral("bk-4"), QStringLiteral("bk-5"), QStringLiteral("bk-1"),
                              QStringLiteral("bk-2"), QStringLiteral("bk-3")}));
  EXPECT_EQ(arrivals[2].guestName(), QStringLiteral("Hind Al-Qahtani"));
  EXPECT_EQ(arrivals[2].tableIds(), QList<TableId>{kT4});
  EXPECT_EQ(arrivals[2].tableLabels(), QStringList{QStringLiteral("T4")});
  EXPECT_EQ(reading(TableId(QStringLiteral("tb-9"))), floor::FloorUrgency::reserved) << "the due booking holds its table";
  EXPECT_EQ(reading(TableId(QStringLiteral("tb-10"))), floor::FloorUrgency::seated) << "the seated booking's party is there";

  // The booked table is held from half an hour before the booking.
  const FloorTableStateView t4 = table(kT4);
  EXPECT_EQ(t4.bookingId(), QStringLiteral("bk-1"));
  EXPECT_EQ(t4.bookingStatus(), QStringLiteral("confirmed"));
  const auto holdFrom = parseStamp(t4.bookingHoldFrom().value_or(QString()));
  ASSERT_TRUE(holdFrom);
  // Compares the two stamps with each other, so the half hour is checked whatever evening the
  // booking falls on.
  EXPECT_EQ(*parseStamp(*t4.bookingTime()) - *holdFrom, std::chrono::minutes(30));
  // The time is passed in, so both sides of the limit can be tested: at the very start of the hold
  // the table is reserved, and one minute earlier it is free.
  EXPECT_EQ(floor::urgencyOf(t4, std::nullopt, *holdFrom), floor::FloorUrgency::reserved);
  EXPECT_EQ(floor::urgencyOf(t4, std::nullopt, *holdFrom - std::chrono::minutes(1)), floor::FloorUrgency::free);

  settled(core->seatBooking(QStringLiteral("bk-1"), kT4));
  // The call named just the booking and the table, so the covers and the party's name come from
  // the booking.
  EXPECT_EQ(table(kT4).covers(), 4);
  EXPECT_EQ(table(kT4).partyName(), QStringLiteral("Hind Al-Qahtani"));
  EXPECT_EQ(reading(kT4), floor::FloorUrgency::seated);
  settled(core->seatBooking(QStringLiteral("bk-3"), std::nullopt));
  settled(core->noShowBooking(QStringLiteral("bk-2")));
  // Of the five arrivals, two have been seated and one marked as a no-show, which leaves two.
  EXPECT_EQ(settled(core->listArrivals()).size(), 2) << "the two relative to now are left";
  EXPECT_EQ(failure(core->noShowBooking(QStringLiteral("bk-2"))).tag(), KavroError::Tag::validation);
  EXPECT_EQ(table(TableId(QStringLiteral("tb-7"))).bookingId(), std::nullopt);
}

TEST_F(SimcoreFloor, AWaitingPartyIsSeatedAtTheTablePickedOrCancelled) {
  // This copy of the queue is kept on purpose after it changes, since the last check needs the id
  // of an entry that has gone.
  QList<TransferQueueView> queue = settled(core->listTransferQueue());
  ASSERT_EQ(queue.size(), 2);
  // A party may wish for a section or for one table; the queue holds an example of each.
  EXPECT_EQ(queue[0].wishSectionName(), QStringLiteral("Terrace"));
  EXPECT_EQ(queue[1].wishTableLabel(), QStringLiteral("B2"));
  settled(core->fulfillTransfer(queue[0].id(), TableId(QStringLiteral("tb-8"))));
  // The covers and the name come from the queue entry; the call gave only its id and the table.
  EXPECT_EQ(table(TableId(QStringLiteral("tb-8"))).covers(), 3);
  EXPECT_EQ(table(TableId(QStringLiteral("tb-8"))).partyName(), QStringLiteral("Nasser"));
  EXPECT_EQ(settled(core->listTransferQueue()).size(), 1);
  // The first entry left the queue when its party was seated, so it can no longer be cancelled.
  EXPECT_EQ(failure(core->cancelTransfer(queue[0].id())).tag(), KavroError::Tag::validation);
}

// A branch database from before the open bills and online orders had an index of their own (schema 21):
// once upgraded, the Queue finds every open one in the order they were opened (ties as written), and
// none that was closed.
class SimcoreOlderBranch : public test::SimcoreFixture {
 protected:
  void SetUp() override {
    simcore::SimClock::useManual(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC));
    ASSERT_TRUE(dir.isValid());
    {
      // Creates the file at the older schema and writes to it directly. The scope closes this
      // store before the base SetUp opens the database, so the upgrade meets rows that are already
      // there.
      const std::unique_ptr<simcore::Store> old = simcore::Store::open(dbPath(), 21);
      ASSERT_EQ(old->version(), 21);
      // Neither the row order nor the refs follow the opening times: old-a is written third but
      // opened first, and old-b and old-c share 08:40.
      old->db().exec(
          "INSERT INTO tickets (id, ref, status, guest_name, opened_at, closed_at) VALUES "
          "('old-b', 'B-0902', 'open', 'Nora', '2026-12-14T08:40:00.000Z', NULL), "
          "('old-gone', 'B-0901', 'closed', 'Omar', '2026-12-14T08:10:00.000Z', '2026-12-14T08:30:00.000Z'), "
          "('old-a', 'B-0903', 'open', 'Hind', '2026-12-14T08:20:00.000Z', NULL), "
          "('old-c', 'B-0904', 'open', 'Sami', '2026-12-14T08:40:00.000Z', NULL)");
      // dlv-old-2 is written before dlv-old-1 but was placed five minutes later, so the order of
      // insertion alone would give the wrong list.
      old->db().exec(
          "INSERT INTO online_orders (id, fulfilment, status, customer_name, customer_phone, subtotal_minor, "
          "tax_minor, total_minor, placed_at, closed) VALUES "
          "('dlv-old-2', 'pickup', 'confirmed', 'Huda', '+966', 4300, 561, 4300, '2026-12-14T08:50:00Z', 0), "
          "('dlv-old-done', 'pickup', 'delivered', 'Faisal', '+966', 8400, 1096, 8400, '2026-12-14T08:00:00Z', 1), "
          "('dlv-old-1', 'delivery', 'received', 'Reem', '+966', 2100, 274, 2100, '2026-12-14T08:45:00Z', 0)");
    }
    SimcoreFixture::SetUp();
    signIn("1111");
  }
  void TearDown() override { simcore::SimClock::useSystem(); }
};

TEST_F(SimcoreOlderBranch, FindsItsOpenBillsAndOnlineOrdersInTheOrderTheyWereOpened) {
  // Makes sure the file really was upgraded; otherwise the lists below would say nothing about the
  // new schema.
  EXPECT_EQ(site->store().version(), simcore::Store::currentVersion());
  QStringList bills;
  for (const TicketView& t : settled(core->listOpenTickets()))
    if (t.id().wire().startsWith(QLatin1String("old-"))) bills << t.id().wire();
  EXPECT_EQ(bills, (QStringList{"old-a", "old-b", "old-c"}));
  QStringList orders;
  for (const DeliveryOrderView& o : settled(core->listDeliveryOrders(std::nullopt)))
    if (o.id().startsWith(QLatin1String("dlv-old-"))) orders << o.id();
  EXPECT_EQ(orders, (QStringList{"dlv-old-1", "dlv-old-2"}));
}

}  // namespace
}  // namespace kavro
