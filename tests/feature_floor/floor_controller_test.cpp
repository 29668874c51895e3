// The floor's flows without a widget: the controller over the hub on simcore's demo floor, its sheets,
// questions and pages answered by a script. A move with its refusal and its swap question, a walk-in
// seated from the panel or the phone's sheet, a bill page that hands back its table, a void the core
// refuses, the waitlist, and the acts that find no bill.
#include <gtest/gtest.h>

#include <optional>

#include "feature_floor/floor_controller.h"
#include "feature_floor/floor_flows.h"
#include "feature_floor/ticket_void.h"

namespace kavro::floor {
namespace {

using test::answered;
using test::done;

// Each view writes a line to `seen` and then answers from the members below. They are read when
// the view is called, so a test can change an answer between two acts on the same controller.
class FloorFlows : public test::FloorFlowsFixture {
 protected:
  void dropController() override { controller.reset(); }

  // A controller whose every sheet, question and page answers from the script below and says so in `seen`.
  FloorController& make(bool tablet) {
    FloorViews v;
    // Taken by value, so tablet or phone is fixed for the life of the controller; a test that
    // needs the other one calls make again.
    v.tablet = [tablet] { return tablet; };
    v.confirm = [this](QString, QString, QString title, std::optional<QString>) {
      seen << QStringLiteral("ask ") + title;
      return answered(yes);
    };
    v.inspect = [this](TableId tableId, bool walkIn) {
      seen << QStringLiteral("inspect %1%2").arg(tableId.wire(), walkIn ? QStringLiteral(" walk-in") : QString());
      return answered(inspectPick);
    };
    // No arrival is ever picked here; only the asking is noted.
    v.pickArrival = [this](std::optional<QString> subtitle, std::function<void(QString)>) {
      seen << QStringLiteral("arrivals ") + subtitle.value_or(QStringLiteral("-"));
      return answered(std::optional<BookingView>());
    };
    v.pickWaiting = [this](std::function<void(QString)> cancel) {
      seen << QStringLiteral("waitlist");
      // The cancel runs while the sheet is still open, before it gives its own answer.
      if (cancelling) cancel(*cancelling);
      std::optional<TransferQueueView> pick;
      // Looked up in the floor as it is now, so an id that has left the queue gives no pick, just
      // like a dismissed sheet.
      for (const TransferQueueView& entry : floorNow().transferQueue)
        if (waitingPick && entry.id() == *waitingPick) pick = entry;
      return answered(pick);
    };
    v.pickTable = [this](TablePickerOptions options) {
      // The suffix marks a picker that doesn't let the user clear the choice, so a test can tell
      // the two kinds apart by the text alone.
      seen << QStringLiteral("pick a table%1").arg(options.allowClear ? QString() : QStringLiteral(", none refused"));
      return answered(tablePick);
    };
    v.charge = [this](TicketView ticket, QString label, std::function<void()>) {
      seen << QStringLiteral("charge %1 %2").arg(ticket.id().wire(), label);
      return answered(false);
    };
    v.openBill = [this](TicketId ticketId) {
      seen << QStringLiteral("bill ") + ticketId.wire();
      return answered(billForTable);
    };
    v.askVoid = [this](TicketView ticket) {
      seen << QStringLiteral("void ") + ticket.id().wire();
      return answered(voidAnswer);
    };
    v.openTable = [this](TableId tableId) {
      seen << QStringLiteral("order ") + tableId.wire();
      return done();
    };
    v.history = [this](QString label, TableId) {
      seen << QStringLiteral("history ") + label;
      return done();
    };
    // Building a second controller destroys the first, so a reference from an earlier call must
    // not be used afterwards. `changes` is not reset.
    controller.emplace(*ref, true, std::move(v), [this] { ++changes; });
    return *controller;
  }

  // Reads the hub's floor anew on each call, so a test sees the state after its last act. The id
  // must exist on the demo floor, as the result is used without a check.
  FloorTableStateView table(const char* id) { return *floorTableIn(floorNow(), TableId(QString::fromLatin1(id))); }
  // Seated through simcore itself, then read by the hub.
  void seatedOutside(const char* id, qint32 covers) {
    settled(core->seatTable(TableId(QString::fromLatin1(id)), covers));
    run(container->notifier(floorProvider).loadFloor());
  }

  std::optional<FloorController> controller;
  int changes = 0;
  QStringList seen;
  bool yes = true;
  // The answers without a value stand for a sheet that was dismissed, which is where each test
  // starts.
  std::optional<FloorActionPick> inspectPick;
  std::optional<QString> waitingPick;
  std::optional<QString> cancelling;
  std::optional<TablePick> tablePick;
  bool billForTable = false;
  std::optional<VoidTicketResult> voidAnswer;
};

TEST_F(FloorFlows, AMoveIsRefusedOrAskedAndEndsOnItsTarget) {
  FloorController& floor = make(true);
  seatedOutside("tb-1", 2);
  seatedOutside("tb-2", 3);
  // The status is set in the core and then loaded into the hub, because the controller judges the
  // target by the hub's floor.
  settled(core->mirrorTableStatus(TableId(QStringLiteral("tb-6")), QStringLiteral("dirty")));
  run(container->notifier(floorProvider).loadFloor());

  run(floor.perform(FloorAction::move, table("tb-1")));
  EXPECT_EQ(floor.movingFrom(), TableId(QStringLiteral("tb-1")));
  EXPECT_GT(changes, 0) << "the page hears of the move";

  // A dirty table is refused before the question of a swap comes up.
  run(floor.onTable(table("tb-6")));
  EXPECT_EQ(said(), text("err.move_dirty"));
  EXPECT_EQ(floor.movingFrom(), TableId(QStringLiteral("tb-1"))) << "a refused target keeps the move";
  EXPECT_TRUE(seen.isEmpty()) << "and asks nothing";

  // With this answer the swap is asked and declined. The two covers and the three covers must stay
  // where they were, and the move stays open for another target.
  yes = false;
  run(floor.onTable(table("tb-2")));
  ASSERT_EQ(seen.size(), 1);
  EXPECT_TRUE(seen[0].startsWith(QStringLiteral("ask "))) << "a taken table is a swap, asked first";
  EXPECT_TRUE(seen[0].contains(QStringLiteral("T1")) && seen[0].contains(QStringLiteral("T2")));
  EXPECT_EQ(floor.movingFrom(), TableId(QStringLiteral("tb-1")));
  EXPECT_EQ(table("tb-1").covers(), 2) << "a declined swap moves nobody";
  EXPECT_EQ(table("tb-2").covers(), 3);

  seen.clear();
  // The same move, still open after a refusal and a declined swap, now ends: the party of two goes
  // along, the old table is free and the new one is selected.
  run(floor.onTable(table("tb-3")));
  EXPECT_TRUE(seen.isEmpty()) << "a free table is moved to without a question";
  EXPECT_FALSE(floor.movingFrom());
  EXPECT_EQ(floor.selectedTable(), TableId(QStringLiteral("tb-3")));
  EXPECT_EQ(table("tb-3").status(), QStringLiteral("seated"));
  EXPECT_EQ(table("tb-3").covers(), 2);
  EXPECT_EQ(table("tb-1").status(), QStringLiteral("free"));
  EXPECT_EQ(said(), text("tables.moved"));
}

TEST_F(FloorFlows, AWalkInIsSeatedFromThePanelOrThePhonesSheet) {
  FloorController& tablet = make(true);
  // On a tablet the walk-in act only marks and selects the table; the seating is a second act that
  // carries the number of guests.
  run(tablet.perform(FloorAction::walkIn, table("tb-5")));
  EXPECT_EQ(tablet.walkInTable(), TableId(QStringLiteral("tb-5")));
  EXPECT_EQ(tablet.selectedTable(), TableId(QStringLiteral("tb-5"))) << "the panel shows the table for the walk-in";
  EXPECT_EQ(table("tb-5").status(), QStringLiteral("free")) << "nobody seated yet";
  run(tablet.perform(FloorAction::seat, table("tb-5"), 3));
  EXPECT_FALSE(tablet.walkInTable());
  EXPECT_EQ(table("tb-5").status(), QStringLiteral("seated"));
  // No bill exists yet, so the hub keeps the number of guests as pending covers.
  EXPECT_EQ(floorNow().pendingCovers.value(TableId(QStringLiteral("tb-5"))), 3);
  EXPECT_TRUE(seen.isEmpty());

  // This replaces the tablet's controller, so `tablet` is not to be used from here on.
  FloorController& phone = make(false);
  inspectPick = FloorActionPick{FloorAction::seat, 2, true};
  // On the phone one act does it all: the sheet answers with seat for two, the table is seated and
  // the order page opens. The tablet above opened no page.
  run(phone.perform(FloorAction::walkIn, table("tb-11")));
  EXPECT_EQ(seen, QStringList({"inspect tb-11 walk-in", "order tb-11"})) << "seated, then the order is taken";
  EXPECT_EQ(table("tb-11").status(), QStringLiteral("seated"));
  EXPECT_EQ(floorNow().pendingCovers.value(TableId(QStringLiteral("tb-11"))), 2);
  EXPECT_FALSE(phone.walkInTable());

  seen.clear();
  inspectPick.reset();
  // A plain tap on the phone opens the same sheet without the walk-in mark.
  run(phone.onTable(table("tb-12")));
  EXPECT_EQ(seen, QStringList({"inspect tb-12"}));
  EXPECT_EQ(table("tb-12").status(), QStringLiteral("free")) << "a dismissed sheet seats nobody";
  EXPECT_FALSE(phone.selectedTable());
}

TEST_F(FloorFlows, WithoutABillTheActIsSaidAndNothingOpens) {
  FloorController& floor = make(true);
  // Seated directly in the core, so the table is taken but has no ticket.
  seatedOutside("tb-13", 1);
  for (const FloorAction action : {FloorAction::charge, FloorAction::openBill}) {
    // Both acts say the same words, so the text alone could be left over from the first; a higher
    // id proves that a new message was shown.
    const int before = toastId();
    run(floor.perform(action, table("tb-13")));
    EXPECT_GT(toastId(), before) << floorActionName(action).toStdString();
    EXPECT_EQ(said(), text("floor.no_bill_yet")) << floorActionName(action).toStdString();
  }
  run(floor.perform(FloorAction::voidBill, table("tb-13")));
  EXPECT_TRUE(seen.isEmpty()) << "no bill, no charge, page or void sheet";
}

TEST_F(FloorFlows, TheBillPageHandsBackItsTableAndARefusedVoidIsSaid) {
  FloorController& floor = make(true);
  // Puts a live ticket on the table; its id is what the bill page and the void sheet must receive.
  const TicketId ticket = fire("tb-3");
  // The bill page answers that it was left for its table, and that answer is what selects tb-3.
  billForTable = true;
  run(floor.perform(FloorAction::openBill, table("tb-3")));
  EXPECT_EQ(seen, QStringList({"bill " + ticket.wire()}));
  EXPECT_EQ(floor.selectedTable(), TableId(QStringLiteral("tb-3"))) << "the table-actions exit selects its table";

  seen.clear();
  // No void answer is set yet, so the sheet opens and closes without one.
  run(floor.perform(FloorAction::voidBill, table("tb-3")));
  EXPECT_EQ(seen, QStringList({"void " + ticket.wire()}));
  EXPECT_TRUE(liveTicketOf(TableId(QStringLiteral("tb-3")), tickets().openTickets)) << "a closed void sheet voids nothing";

  // A teller's void the core refuses: said with the core's words, and the bill stays open.
  voidAnswer = VoidTicketResult{QStringLiteral("Wrong table")};
  const int before = toastId();
  run(floor.perform(FloorAction::voidBill, table("tb-3")));
  EXPECT_GT(toastId(), before);
  EXPECT_EQ(said(), QStringLiteral("A manager's approval is needed for this."));
  // Asked of the core itself, so the check doesn't depend on the hub's own list.
  EXPECT_TRUE(liveTicketOf(TableId(QStringLiteral("tb-3")), settled(core->listOpenTickets())));
  EXPECT_EQ(table("tb-3").status(), QStringLiteral("seated")) << "the table stays taken";
}

TEST_F(FloorFlows, TheWaitlistSeatsAtAPickedTableAndCancelsOnlyWhenConfirmed) {
  FloorController& floor = make(true);
  ASSERT_GE(floorNow().transferQueue.size(), 2);
  // Copied out, because the queue changes below while this entry is still needed for comparison.
  const TransferQueueView first = floorNow().transferQueue.first();
  const QString other = floorNow().transferQueue.at(1).id();
  ASSERT_FALSE(first.wishTableId()) << "the demo's first entry wishes for a section only";

  // The entry names no table of its own, so seating it must go through the table picker, and here
  // the picker gives nothing back.
  waitingPick = first.id();
  run(floor.openWaitlist());
  EXPECT_EQ(seen, QStringList({"waitlist", "pick a table, none refused"}));
  EXPECT_EQ(floorNow().transferQueue.size(), 2) << "no table picked, nobody seated";

  seen.clear();
  // The same pick with a table chosen: the party is seated and its entry leaves the queue.
  tablePick = TablePick{TableId(QStringLiteral("tb-14")), QStringLiteral("C1")};
  run(floor.openWaitlist());
  EXPECT_EQ(table("tb-14").status(), QStringLiteral("seated"));
  for (const TransferQueueView& entry : floorNow().transferQueue) EXPECT_NE(entry.id(), first.id());

  // With no entry picked, the sheet is used only to cancel the other one. One entry is left after
  // the seating, and it must still be there when the question is answered no.
  waitingPick.reset();
  cancelling = other;
  yes = false;
  run(floor.openWaitlist());
  EXPECT_EQ(floorNow().transferQueue.size(), 1) << "a declined cancel keeps the entry";
  seen.clear();
  yes = true;
  run(floor.openWaitlist());
  // Exactly the sheet and then the question: a cancel asks once and opens nothing more.
  ASSERT_EQ(seen.size(), 2);
  EXPECT_EQ(seen[1], QStringLiteral("ask ") + text("transfer.cancel_title"));
  EXPECT_TRUE(floorNow().transferQueue.isEmpty());
}

}  // namespace
}  // namespace kavro::floor
