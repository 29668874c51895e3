// The floor's acts on tables, bookings and the waitlist against a scripted core (covers, the clear-table
// prompt, the booking details in the carts) and through simcore.
#include <gtest/gtest.h>

#include "app_core/app_toast.h"
#include "app_core/app_state_support.h"
#include "order_hub/floor_state.h"
#include "order_hub/order_providers.h"
#include "order_hub/table_scope.h"
#include "order_hub/tickets_state.h"

namespace kavro {
namespace {

using namespace test;

// ---- state -----------------------------------------------------------------------------------------

struct FloorRow {
  // Becomes the test's name suffix, so it may hold only letters, digits and underscores and must
  // differ from row to row.
  const char* name;
  // None stands for a layout not loaded yet, a separate case from a loaded layout with nothing in
  // it; both count as no floor.
  std::optional<FloorLayoutView> floor;
  bool hasFloor;
};

class FloorHasFloor : public ::testing::TestWithParam<FloorRow> {};

TEST_P(FloorHasFloor, ASectionOrATableMakesAFloor) {
  FloorState state;
  state.floorLayout = GetParam().floor;
  EXPECT_EQ(state.hasFloor(), GetParam().hasFloor);
}

// Rows go from no layout through an empty one to one section alone and one table alone, so
// hasFloor() may not demand both lists to be filled.
INSTANTIATE_TEST_SUITE_P(
    Floor, FloorHasFloor,
    ::testing::Values(
        FloorRow{"None", std::nullopt, false}, FloorRow{"Empty", FloorLayoutView({}, {}), false},
        FloorRow{"SectionOnly",
                 FloorLayoutView({FloorSectionInfo({.id = QStringLiteral("s"),
                                                    .name = QStringLiteral("Hall"),
                                                    .width = 1,
                                                    .height = 1})},
                                 {}),
                 true},
        FloorRow{"TableOnly",
                 FloorLayoutView({}, {test::floorTable(QStringLiteral("t"), QStringLiteral("1"))}), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Floor, CopyWithKeepsWhatIsLeftOutAndClearsTheFloorAndThePendingClearOnNone) {
  FloorState state;
  state.floorLayout = FloorLayoutView({}, {});
  state.pendingTableClear = PendingTableClear{TableId(QStringLiteral("T1")), QStringLiteral("1")};
  // Only transferQueue is named here, so the layout and the pending clear carry over from state.
  // An empty layout still counts as present.
  const FloorState kept = state.with({.transferQueue = QList<TransferQueueView>{}});
  EXPECT_TRUE(kept.floorLayout.has_value());
  EXPECT_EQ(kept.pendingTableClear, state.pendingTableClear);
  // Naming a field with nullopt is different from leaving it out. The change set must tell the two
  // apart, or a floor or a prompt could not be cleared through with().
  const FloorState cleared = state.with({.floorLayout = std::nullopt, .pendingTableClear = std::nullopt});
  EXPECT_FALSE(cleared.floorLayout.has_value());
  EXPECT_FALSE(cleared.pendingTableClear.has_value());
  // The label takes part in the comparison, so the same table with and without a label makes two
  // different prompts.
  EXPECT_NE((PendingTableClear{TableId(QStringLiteral("T1")), std::nullopt}), *state.pendingTableClear);
}

// ---- covers ----------------------------------------------------------------------------------------

struct CoversRow {
  const char* name;
  // Entries given to setPendingCovers before the act. A table left out has no entry at all, which
  // is not the same as an entry of zero.
  QMap<TableId, int> before;
  // Returns the task instead of finishing it, so that the test body can drive it through
  // scope.run.
  std::function<QCoro::Task<>(FloorNotifier&)> act;
  QMap<TableId, int> after;
};

// Wraps the swap because the rows need a task with no result, while swapTables answers a bool,
// which is dropped here. The notifier is held by reference across the await, so it has to outlive
// the task; the scope in the test body sees to that.
QCoro::Task<> swapOneTwo(FloorNotifier& tables) {
  QCoro::Task<bool> swap = tables.swapTables(TableId(QStringLiteral("T1")), TableId(QStringLiteral("T2")));
  co_await std::move(swap);
}

class PendingCovers : public ::testing::TestWithParam<CoversRow> {};

TEST_P(PendingCovers, FollowTheParty) {
  const CoversRow& row = GetParam();
  TableScope scope;
  FloorNotifier& tables = scope.loaded();
  for (auto it = row.before.begin(); it != row.before.end(); ++it) tables.setPendingCovers(it.key(), it.value());
  QCoro::Task<> act = row.act(tables);
  scope.run(act);
  // Compares the whole map, so an entry left behind on the old table fails just as a missing one
  // on the new table does.
  EXPECT_EQ(scope.floorState().pendingCovers, row.after);
}

// Seating 0 guests writes no entry, while seating 3 gives T1 an entry of 3. A swap exchanges
// entries: 3 on T1 and 6 on T2 become 6 and 3, and when T2 has none the 3 moves over and T1's
// entry goes. Clearing or unseating removes the table's entry, and clearing T1 leaves the 2 on T2
// alone.
INSTANTIATE_TEST_SUITE_P(
    Tables, PendingCovers,
    ::testing::Values(
        CoversRow{"SeatWithNone", {}, [](FloorNotifier& h) { return h.seatTable(tableWith(kT1), 0); }, {}},
        CoversRow{"SeatWithSome", {}, [](FloorNotifier& h) { return h.seatTable(tableWith(kT1), 3); }, {{kT1, 3}}},
        CoversRow{"ArrivalOfNoOne",
                  {},
                  [](FloorNotifier& h) { return h.seatArrivalAt(bookingOf(QStringLiteral("b1"), 0, QString()), tableWith(kT2)); },
                  {}},
        CoversRow{"ArrivalAtATable",
                  {},
                  [](FloorNotifier& h) { return h.seatArrivalAt(bookingOf(QStringLiteral("b1"), 5, QString()), tableWith(kT2)); },
                  {{kT2, 5}}},
        CoversRow{"SwapIntoAnEmptyTable", {{kT1, 3}}, swapOneTwo,
                  {{kT2, 3}}},
        CoversRow{"SwapTwoParties",
                  {{kT1, 3}, {kT2, 6}},
                  swapOneTwo,
                  {{kT1, 6}, {kT2, 3}}},
        CoversRow{"SwapWithoutEntries", {}, swapOneTwo, {}},
        CoversRow{"Clear", {{kT1, 3}, {kT2, 2}}, [](FloorNotifier& h) { return h.clearTable(kT1); }, {{kT2, 2}}},
        CoversRow{"Unseat", {{kT1, 3}}, [](FloorNotifier& h) { return h.unseatTable(kT1); }, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Tables, CoversOnPreferTheFloorTablesOwn) {
  TableScope scope;
  scope.core->floor = FloorLayoutView({}, {tableWith(kT1, 4), tableWith(kT2)});
  FloorNotifier& tables = scope.loaded();
  tables.setPendingCovers(kT1, 2);
  tables.setPendingCovers(kT2, 3);
  // T1 has 4 on the floor and 2 pending, and the floor's number wins. T2 has none on the floor, so
  // the pending 3 answers. A table the layout lacks and the counter have neither and give none.
  EXPECT_EQ(tables.coversOn(kT1), 4);
  EXPECT_EQ(tables.coversOn(kT2), 3);
  EXPECT_EQ(tables.coversOn(TableId(QStringLiteral("T9"))), std::nullopt);
  EXPECT_EQ(tables.coversOn(CartPlace::counter()), std::nullopt);
  tables.dropPendingCovers(CartPlace::counter());
  tables.dropPendingCovers(kT2);
  // With no covers on the floor table itself, T2 has nothing left to answer with once its pending
  // entry is dropped.
  EXPECT_EQ(tables.coversOn(kT2), std::nullopt);
}

TEST(Tables, ARefusedSeatOrMoveChangesNoCoversAndSaysWhy) {
  TableScope scope;
  FloorNotifier& tables = scope.loaded();
  tables.setPendingCovers(kT1, 3);
  // Both acts are made to throw only after T1 has its 3, so a change in the covers could come only
  // from the failed acts.
  scope.core->onSeatTable = [](const TableId&, const std::optional<qint32>&) { throw kRefused; };
  scope.core->onSwapFloorTables = [](const TableId&, const TableId&) { throw kRefused; };
  auto seat = tables.seatTable(tableWith(kT2), 4);
  scope.run(seat);
  EXPECT_EQ(scope.toast()->tone, ChipTone::danger);
  auto swap = tables.swapTables(kT1, kT2);
  scope.run(swap);
  EXPECT_FALSE(test::takeResult(swap));
  // The refused seat leaves no entry of 4 on T2, and the refused swap does not carry T1's 3
  // across.
  EXPECT_EQ(scope.floorState().pendingCovers, (QMap<TableId, int>{{kT1, 3}}));
  // A failed move shows its message key followed by a separator and further text, so only the
  // beginning is checked.
  EXPECT_TRUE(scope.toast()->message.startsWith(QStringLiteral("tables.move_failed · ")));
  EXPECT_TRUE(scope.core->calls.contains(QStringLiteral("listOpenTickets"))) << "reloaded all the same";
}

// ---- bookings --------------------------------------------------------------------------------------

TEST(Tables, SeatingABookingWritesItsDetailsIntoTheCartOfItsTable) {
  TableScope scope;
  FloorNotifier& tables = scope.loaded();
  // The counter's details are kept under QString(), a table's under the wire form of its id.
  scope.metas.insert(QString(),
                     CartMeta({.name = QStringLiteral("Omar"), .guestName = QStringLiteral("Old guest")}));
  // A blank guest name and no assigned table: the counter cart, its name kept, the guest cleared.
  auto arrival = tables.seatArrival(bookingOf(QStringLiteral("b1"), 2, QStringLiteral("   ")));
  scope.run(arrival);
  // As the first recorded call, the seat comes before the notifier's other requests to the core.
  // The dash marks a booking seated without a table.
  EXPECT_EQ(scope.core->calls.first(), QStringLiteral("seatBooking b1 -"));
  EXPECT_EQ(scope.meta(QString()),
            CartMeta({.name = QStringLiteral("Omar"), .bookingId = QStringLiteral("b1")}));
  EXPECT_EQ(scope.toast()->message, QStringLiteral("tables.booking_seated"));

  // This guest name has text in it, so it is trimmed and used both as the cart's name and as its
  // guest name, and the table's label goes in with the booking.
  auto atTable = tables.seatBooking(tableWith(kT2, std::nullopt, QStringLiteral("b2"), QStringLiteral(" Lina ")));
  scope.run(atTable);
  EXPECT_EQ(scope.meta(kT2), CartMeta({.name = QStringLiteral("Lina"),
                                       .bookingId = QStringLiteral("b2"),
                                       .tableLabel = QStringLiteral("Table T2"),
                                       .guestName = QStringLiteral("Lina")}));

  // Empties the list so that the last check sees only what the next call does.
  scope.core->calls.clear();
  auto none = tables.seatBooking(tableWith(kT1));
  scope.run(none);
  EXPECT_TRUE(scope.core->calls.isEmpty()) << "a table without a booking seats nothing";
}

TEST(Tables, ANoShowTakesTheBookingOnlyOffCartsCarryingExactlyIt) {
  TableScope scope;
  // Both tables carry b1 on the floor, yet T2's cart will carry another booking, so the cart's own
  // details must decide and not the floor's.
  scope.core->floor = FloorLayoutView({}, {tableWith(kT1, std::nullopt, QStringLiteral("b1")),
                                           tableWith(kT2, std::nullopt, QStringLiteral("b1"))});
  FloorNotifier& tables = scope.loaded();
  auto withBooking = [](const char* booking) {
    return CartMeta({.name = QStringLiteral("Lina"), .bookingId = QString::fromLatin1(booking)});
  };
  scope.metas.insert(QString(), withBooking("b1"));
  scope.metas.insert(kT1.wire(), withBooking("b1"));
  // b12 begins with b1, so a match by prefix or substring would strip this booking too.
  scope.metas.insert(kT2.wire(), withBooking("b12"));
  // The carts are read and their loading flushed before the no-show, so that all three are in use
  // when it looks for the booking.
  for (const CartPlace& place : {CartPlace::counter(), CartPlace(kT1), CartPlace(kT2)}) {
    scope.container.read(cartProvider(place));
  }
  scope.clock.flush();
  auto noShow = tables.noShowBooking(QStringLiteral("b1"));
  scope.run(noShow);
  EXPECT_EQ(scope.meta(QString()).bookingId(), std::nullopt);
  EXPECT_EQ(scope.meta(kT1).bookingId(), std::nullopt);
  // Only the booking id goes; the name stays with the cart.
  EXPECT_EQ(scope.meta(kT1).name(), QStringLiteral("Lina"));
  EXPECT_EQ(scope.meta(kT2).bookingId(), QStringLiteral("b12"));
  EXPECT_EQ(scope.toast()->tone, ChipTone::warning);
}

// ---- unseat, clear and the waitlist ----------------------------------------------------------------

TEST(Tables, ARefusedUnseatKeepsTheTablesCartAndCovers) {
  TableScope scope;
  FloorNotifier& tables = scope.loaded();
  tables.setPendingCovers(kT1, 3);
  scope.core->onUnseatTable = [](const TableId&) { throw kRefused; };
  auto unseat = tables.unseatTable(kT1);
  scope.run(unseat);
  EXPECT_EQ(scope.toast()->tone, ChipTone::danger);
  // The cart may be emptied only once the core has let the table go. Clearing it first would lose
  // the order of a party that is still seated after a refusal.
  EXPECT_FALSE(scope.core->calls.contains(QStringLiteral("cartClear T1")));
  EXPECT_EQ(tables.coversOn(kT1), 3);
  // The floor is read again even after a refusal, so that the notifier's state follows the core's.
  EXPECT_TRUE(scope.core->calls.contains(QStringLiteral("floorLayout")));
}

TEST(Tables, AFulfilledEntryIsSaidBeforeItsReloadAndAnsweredAfter) {
  TableScope scope;
  FloorNotifier& tables = scope.loaded();
  // Holds the reload open, which gives the test a moment when the core has accepted the transfer
  // but the task is not done.
  scope.core->holding.insert(QStringLiteral("floorLayout"));
  auto fulfil = tables.fulfillTransfer(QStringLiteral("w1"), kT2);
  scope.clock.flush();
  ASSERT_TRUE(scope.toast());
  EXPECT_EQ(scope.toast()->message, QStringLiteral("tables.moved"));
  // The toast is already up while the task still waits, because the answer comes only after the
  // floor has been read again.
  EXPECT_FALSE(fulfil.isReady());
  scope.core->release(QStringLiteral("floorLayout"));
  scope.run(fulfil);
  EXPECT_TRUE(test::takeResult(fulfil));

  // From here the core refuses. This path has no reload to wait for, so the call list is cleared
  // first and must stay empty.
  scope.core->onFulfillTransfer = [](const QString&, const TableId&) { throw kRefused; };
  scope.core->calls.clear();
  auto refused = tables.fulfillTransfer(QStringLiteral("w1"), kT2);
  scope.run(refused);
  EXPECT_FALSE(test::takeResult(refused));
  EXPECT_EQ(scope.toast()->tone, ChipTone::warning);
  EXPECT_EQ(scope.toast()->icon, QStringLiteral("table"));
  EXPECT_TRUE(scope.core->calls.isEmpty()) << "nothing reloaded";
}

// ---- the clear-table prompt ------------------------------------------------------------------------

TEST(Tables, TheClearPromptFollowsTheLayout) {
  TableScope scope;
  // Uses the notifier before a layout is loaded, so there is no table list to check the id
  // against.
  FloorNotifier& tables = scope.floor();
  tables.askToClear(TableId(QStringLiteral("T9")), std::nullopt);
  EXPECT_EQ(scope.floorState().pendingTableClear, (PendingTableClear{TableId(QStringLiteral("T9")), std::nullopt}))
      << "no layout yet: asked with what was given";
  scope.loaded();
  // Now the layout is known and has no T9, so this request is ignored and the earlier prompt
  // stays.
  tables.askToClear(TableId(QStringLiteral("T9")), QStringLiteral("Patio"));
  EXPECT_EQ(scope.floorState().pendingTableClear->tableId, TableId(QStringLiteral("T9"))) << "a missing table raises nothing";
  // With no label given, the table's own label is filled in from the layout.
  tables.askToClear(kT1, std::nullopt);
  EXPECT_EQ(scope.floorState().pendingTableClear, (PendingTableClear{kT1, QStringLiteral("Table T1")}));
  // A label given by the caller is kept over the layout's. One prompt is held at a time, so T2's
  // takes the place of T1's.
  tables.askToClear(kT2, QStringLiteral("Window"));
  EXPECT_EQ(scope.floorState().pendingTableClear, (PendingTableClear{kT2, QStringLiteral("Window")})) << "replaces";

  // Clears the table of the latest prompt, T2, and takes the prompt down, which is why the second
  // call further on has nothing to do.
  auto clear = tables.clearPendingTable();
  scope.run(clear);
  EXPECT_FALSE(scope.floorState().pendingTableClear);
  EXPECT_TRUE(scope.core->calls.contains(QStringLiteral("clearTable T2")));
  EXPECT_EQ(scope.toast()->message, QStringLiteral("tables.cleared"));
  scope.core->calls.clear();
  auto again = tables.clearPendingTable();
  scope.run(again);
  EXPECT_TRUE(scope.core->calls.isEmpty()) << "no prompt: nothing cleared";
}

TEST(Tables, ATableOrderSettledMarksTheTableAndAsksBeforeTheReloads) {
  TableScope scope;
  scope.loaded();
  CartNotifier& cart = scope.hub().cartOf(kT1);
  // Loads T1's cart beforehand, so that the calls recorded after the clear belong to the
  // settlement alone.
  scope.container.read(cartProvider(kT1));
  scope.clock.flush();
  scope.core->calls.clear();
  // Stops the settlement at its drafts reload. What the checks below see has therefore happened
  // before that reload is over.
  scope.core->holding.insert(QStringLiteral("listDrafts"));
  auto settled = cart.onOrderSettled(std::nullopt);
  scope.clock.flush();
  EXPECT_EQ(scope.core->calls.first(), QStringLiteral("mirror T1 dirty"));
  EXPECT_EQ(scope.floorState().pendingTableClear, (PendingTableClear{kT1, QStringLiteral("Table T1")}));
  // The held call has to be let go before run, or the task could not finish.
  scope.core->release(QStringLiteral("listDrafts"));
  scope.run(settled);
}

// ---- through simcore -------------------------------------------------------------------------------

struct SimHub {
  // Members are built in this order and destroyed in reverse: the container needs sim's core to
  // exist first, and it goes away before sim and the clock do.
  ScopedFakeClock clock;
  test::SimcoreCore sim;
  ProviderContainer container{{coreProvider.overrideWithValue(sim.core())}};

  // Signs in before the hub starts, so that ensureInit() runs for the user whose PIN was given.
  explicit SimHub(const char* pin) {
    auto signIn = sim.bridge().signIn(LoginRequest(
        {.mode = LoginMode::pin, .pin = QString::fromLatin1(pin), .branchId = QStringLiteral("br-olaya")}));
    test::deliver();
    test::takeResult(signIn);
    finish(hub().ensureInit());
    // Further rounds let work that the start may have left queued settle before a test looks at
    // the state.
    for (int i = 0; i < 10; ++i) test::deliver();
  }
  OrderNotifier& hub() { return container.notifier(orderProvider); }
  OrderState state() { return container.read(orderProvider); }
  FloorNotifier& floor() { return container.notifier(floorProvider); }
  template <class T>
  T finish(QCoro::Task<T> task) {
    // Delivery and clock flush alternate because each may set off work for the other. The limit of
    // 100 rounds keeps a stuck task from looping forever.
    for (int i = 0; i < 100 && !task.isReady(); ++i) {
      test::deliver();
      clock.flush();
    }
    // EXPECT and not ASSERT, since ASSERT needs a function returning void and this one returns the
    // task's result.
    EXPECT_TRUE(task.isReady());
    return test::takeResult(task);
  }
  // Looks the table up afresh in the floor state, so a status read after an act is the current
  // one. Gives none when there is no layout or no such label; a caller that dereferences the
  // answer relies on the table being there.
  std::optional<FloorTableStateView> table(const QString& label) {
    const FloorState now = container.read(floorProvider);
    if (!now.floorLayout) return std::nullopt;
    for (const FloorTableStateView& t : now.floorLayout->tables()) {
      if (t.label() == label) return t;
    }
    return std::nullopt;
  }
};

TEST(Tables, ATellerSeatsMovesAndClearsButCannotVoidAlone) {
  SimHub scope("1111");
  // These are copies taken before the first act. Their ids stay good for the later calls, but a
  // status has to be read through table() again.
  const FloorTableStateView t1 = *scope.table(QStringLiteral("T1"));
  const FloorTableStateView t2 = *scope.table(QStringLiteral("T2"));
  scope.finish(scope.floor().seatTable(t1, 2));
  EXPECT_NE(scope.table(QStringLiteral("T1"))->status(), QStringLiteral("free"));
  EXPECT_EQ(scope.floor().coversOn(t1.id()), 2);
  // The party of 2 moves from T1 to T2, which has no party yet, so T1 must come out free.
  EXPECT_TRUE(scope.finish(scope.floor().swapTables(t1.id(), t2.id())));
  EXPECT_EQ(scope.table(QStringLiteral("T1"))->status(), QStringLiteral("free"));
  EXPECT_NE(scope.table(QStringLiteral("T2"))->status(), QStringLiteral("free"));

  // A round fired on the table, then a void the teller may not make alone.
  CartNotifier& cart = scope.hub().cartOf(t2.id());
  // The cart needs a line before there is anything to fire.
  scope.finish(cart.add(scope.container.read(catalogProvider).menuItems.first()));
  scope.finish(scope.sim.bridge().fireTicket(t2.id(), std::nullopt, std::nullopt, 2, std::nullopt, std::nullopt));
  // The ticket was fired on the bridge directly, so the tickets notifier has to load before its
  // state shows it.
  scope.finish(scope.container.notifier(ticketsProvider).loadOpenTickets());
  const std::optional<TicketView> ticket = [&]() -> std::optional<TicketView> {
    // Keeps a copy of the state alive while the loop walks its tickets; the match is returned by
    // value, so it outlives that copy.
    const TicketsState now = scope.container.read(ticketsProvider);
    for (const TicketView& t : now.openTickets) {
      if (t.tableId() == t2.id()) return t;
    }
    return std::nullopt;
  }();
  ASSERT_TRUE(ticket);
  // The refusal reaches the teller as a toast and not as an exception out of finish().
  scope.finish(scope.container.notifier(ticketsProvider).voidTicket(ticket->id(), QStringLiteral("mistake")));
  ASSERT_TRUE(scope.container.read(appToastProvider));
  EXPECT_EQ(scope.container.read(appToastProvider)->tone, ChipTone::danger);
  EXPECT_NE(scope.table(QStringLiteral("T2"))->status(), QStringLiteral("free")) << "the live ticket keeps it taken";
}

}  // namespace
}  // namespace kavro
