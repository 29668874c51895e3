// The bill page's flows without a widget: the controller over the hub on simcore's demo floor, its
// charge, sheets, questions and pages answered by a script. A charge that settles closes the page
// quietly and one given up leaves it listening; a refused void keeps the page; the acts of the more
// sheet; a counter bill's next round; a bill taken by someone else is said and closes the page.
#include <gtest/gtest.h>

#include <optional>

#include "core_bridge/generated/api/approvals.h"
#include "core_bridge/generated/api/orders.h"
#include "core_bridge/generated/api/till.h"
#include "feature_floor/bill_controller.h"
#include "feature_floor/floor_flows.h"
#include "order_hub/tickets_state.h"
#include "test_support/wire_of.h"

namespace kavro {
namespace {

using bill::Act;

using test::answered;
using test::done;

// Runs a real controller against the hub and simcore, with only the views scripted, so the tests
// compare what the page asked for, in order, with what became of the tickets.
class BillFlows : public test::FloorFlowsFixture {
 protected:
  void SetUp() override {
    FloorFlowsFixture::SetUp();
    run(container->notifier(floorProvider).loadFloor());
  }
  // Overrides the base's hook so that the controller, which is built on the base's ref, can be
  // destroyed on request.
  void dropController() override { controller.reset(); }

  // A controller whose every sheet, question and page answers from the script below and says so in `seen`.
  BillController& make(const TicketId& ticketId) {
    // The callbacks capture the fixture and read its answers when called, so a test can change
    // pays, yes or chosenAct between acts without making a new controller.
    BillViews v;
    v.phone = [this] { return phone; };
    // A paid charge settles the ticket first, then calls onDone, then answers true; a declined one
    // answers false and touches nothing.
    v.charge = [this](TicketView ticket, QString label, std::function<void()> onDone) {
      seen << QStringLiteral("charge %1 %2").arg(ticket.id().wire(), label);
      if (!pays) return answered(false);
      settleCash(ticket.id());
      onDone();
      return answered(true);
    };
    v.chooseAct = [this](QList<Act> acts) {
      QStringList names;
      for (Act act : acts) names << bill::tileKey(act);
      seen << QStringLiteral("acts ") + names.join(u' ');
      return answered(chosenAct);
    };
    v.askVoid = [this](TicketView ticket, std::optional<QString> line) {
      seen << QStringLiteral("void %1%2").arg(ticket.id().wire(), line ? QStringLiteral(" ") + *line : QString());
      return answered(voidAnswer);
    };
    v.confirm = [this](QString, QString, QString title, std::optional<QString>) {
      seen << QStringLiteral("ask ") + title;
      return answered(yes);
    };
    v.pickTable = [this](TablePickerOptions options) {
      seen << QStringLiteral("pick a table from %1%2")
                  .arg(test::wireOf(options.currentTableId).value_or(QStringLiteral("-")), options.forMove ? " to move" : "");
      return answered(tablePick);
    };
    v.history = [this](QString label, TableId) {
      seen << QStringLiteral("history ") + label;
      return done();
    };
    v.openTable = [this](TableId tableId) {
      seen << QStringLiteral("order ") + tableId.wire();
      return done();
    };
    // The cart is read at the moment the counter opens, because the controller clears the joined
    // ticket again once this page returns.
    v.openCounter = [this] {
      const std::optional<TicketId> joined = container->read(cartProvider(CartPlace::counter())).activeTicketId;
      seen << QStringLiteral("counter, joining ") + (joined ? joined->wire() : QStringLiteral("none"));
      return done();
    };
    // An absent exit compares unequal to tableActions, so it is logged as a plain close.
    v.close = [this](std::optional<BillExit> exit) {
      seen << (exit == BillExit::tableActions ? QStringLiteral("close to the table") : QStringLiteral("close"));
    };
    // emplace destroys the previous controller, so a reference from an earlier make() must not be
    // used after the next one.
    controller.emplace(*ref, ticketId, std::move(v));
    controller->start();
    pump();
    return *controller;
  }

  // Settled through simcore itself, as another till would.
  void settleCash(const TicketId& ticketId) {
    // An open till is reused, so settling twice in one test opens only one. After opening, the
    // till is read back because its id is needed to settle.
    std::optional<TillView> till = core->ownOpenTill();
    if (!till) {
      settled(core->openTill(10000, QStringLiteral("counted")));
      till = core->ownOpenTill();
    }
    // ASSERT returns from this helper alone, not from the test, and needs the function to return
    // void.
    ASSERT_TRUE(till.has_value());
    settled(core->settleTicket(ticketId, till->tillId(), MethodId(QStringLiteral("cash")), 100000, std::nullopt, std::nullopt,
                               std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}, {}, false, std::nullopt,
                               std::nullopt));
  }
  // Looks at the hub's list, not the core's, so a ticket settled elsewhere still counts as open
  // until the hub loads its tickets again.
  bool open(const TicketId& ticketId) {
    for (const TicketView& t : tickets().openTickets)
      if (t.id() == ticketId) return true;
    return false;
  }

  std::optional<BillController> controller;
  QStringList seen;
  // By default the script pays and says yes, while the empty optionals stand for a sheet closed
  // without a choice.
  bool phone = false;
  bool pays = true;
  bool yes = true;
  std::optional<Act> chosenAct;
  std::optional<VoidTicketResult> voidAnswer;
  std::optional<TablePick> tablePick;
};

TEST_F(BillFlows, ASettledChargeClosesThePageQuietlyAndAGivenUpOneKeepsItListening) {
  const TicketId ticket = fire("tb-3");
  BillController& page = make(ticket);
  pays = false;
  run(page.charge());
  EXPECT_EQ(seen, QStringList{QStringLiteral("charge %1 T3").arg(ticket.wire())});
  EXPECT_TRUE(open(ticket));

  // Someone else settles it: the page says so and closes.
  seen.clear();
  // Toast ids are compared as well as the text, so that an older toast with the same words cannot
  // pass for a new one.
  const int before = toastId();
  settleCash(ticket);
  // The settlement went straight to the core; the page learns of it only through this reload.
  run(container->notifier(ticketsProvider).loadOpenTickets());
  EXPECT_EQ(seen, QStringList{QStringLiteral("close")});
  EXPECT_GT(toastId(), before);
  EXPECT_EQ(said(), text("bill.gone"));

  // The page's own charge: the bill leaves without a word and the page closes.
  const TicketId second = fire("tb-4");
  BillController& next = make(second);
  seen.clear();
  pays = true;
  // The id is taken just before the charge, so an equal id afterwards proves that no toast at all
  // was raised, whatever its wording.
  const int quiet = toastId();
  run(next.charge());
  EXPECT_FALSE(open(second)) << "the hub read its tickets again after the charge";
  ASSERT_FALSE(seen.isEmpty());
  EXPECT_EQ(seen.first(), QStringLiteral("charge %1 T4").arg(second.wire()));
  EXPECT_TRUE(seen.contains(QStringLiteral("close")));
  EXPECT_FALSE(seen.contains(QStringLiteral("close to the table")));
  EXPECT_EQ(toastId(), quiet) << "the page's own charge is not announced as a bill gone";
}

TEST_F(BillFlows, AVoidTheCoreRefusesKeepsThePageAndAClosedSheetVoidsNothing) {
  const TicketId ticket = fire("tb-3");
  BillController& page = make(ticket);
  // voidAnswer is still empty, so the sheet is opened and closed and nothing reaches the core.
  run(page.voidBill());
  EXPECT_EQ(seen, QStringList{"void " + ticket.wire()});
  EXPECT_TRUE(open(ticket));

  seen.clear();
  // Now the sheet returns a reason and the void does reach the core, which refuses it for want of
  // a manager's approval.
  voidAnswer = VoidTicketResult{QStringLiteral("Wrong table")};
  const int before = toastId();
  run(page.voidBill());
  EXPECT_EQ(seen, QStringList{"void " + ticket.wire()}) << "no close: the core refused";
  EXPECT_GT(toastId(), before);
  EXPECT_EQ(said(), QStringLiteral("A manager's approval is needed for this."));
  EXPECT_TRUE(open(ticket));

  // A line's void names the line; declined, an unseat asks and voids nothing.
  seen.clear();
  voidAnswer.reset();
  const TicketLineView line = page.current()->lines().first();
  run(page.voidLine(line));
  EXPECT_EQ(seen, QStringList{QStringLiteral("void %1 %2").arg(ticket.wire(), bill::lineTitle(line))});
  seen.clear();
  yes = false;
  run(page.unseat());
  EXPECT_EQ(seen, QStringList{"ask " + text("floor.unseat")});
}

TEST_F(BillFlows, TheMoreSheetOffersThePhonesActsAndRunsTheOneChosen) {
  const TicketId ticket = fire("tb-3");
  BillController& page = make(ticket);
  // Nothing is chosen here, so only the offer is seen. Off the phone it is move and void; on the
  // phone, history and unseat join them.
  run(page.more());
  EXPECT_EQ(seen, QStringList{"acts bill.move bill.void_bill"});

  seen.clear();
  phone = true;
  chosenAct = Act::move;
  // Read when the move asks for a table; the ticket goes from tb-3 to tb-14, which is labelled C1.
  tablePick = TablePick{TableId(QStringLiteral("tb-14")), QStringLiteral("C1")};
  run(page.more());
  EXPECT_EQ(seen, (QStringList{"acts bill.history bill.move bill.unseat bill.void_bill", "pick a table from tb-3 to move"}));
  EXPECT_EQ(page.current()->tableId(), TableId(QStringLiteral("tb-14"))) << "the page follows its ticket to the new table";

  seen.clear();
  chosenAct = Act::history;
  run(page.more());
  ASSERT_EQ(seen.size(), 2);
  // The new table's label proves that the page's title data followed the move, not just its table
  // id.
  EXPECT_EQ(seen[1], QStringLiteral("history C1"));
  seen.clear();
  page.tableActions();
  EXPECT_EQ(seen, QStringList{"close to the table"});
}

TEST_F(BillFlows, ARoundOpensTheTablesPageOrJoinsTheCounterCartToTheBill) {
  const TicketId table = fire("tb-3");
  BillController& page = make(table);
  run(page.addRound());
  EXPECT_EQ(seen, QStringList{"order tb-3"});

  // A counter bill: a ticket without a table, sent from the counter cart.
  settled(core->cartAdd(std::nullopt, QStringLiteral("it-croissant"), QString(), 1));
  const TicketId counter =
      settled(core->fireTicket(std::nullopt, std::nullopt, QStringLiteral("Sara"), 1, std::nullopt, std::nullopt)).ticketId();
  // The ticket was sent through the core directly, so the hub must load it before a controller can
  // find it.
  run(container->notifier(ticketsProvider).loadOpenTickets());
  ASSERT_TRUE(open(counter));
  BillController& bill = make(counter);
  seen.clear();
  run(bill.addRound());
  EXPECT_EQ(seen, QStringList{"counter, joining " + counter.wire()});
  EXPECT_FALSE(container->read(cartProvider(CartPlace::counter())).activeTicketId) << "and leaves the counter cart once back";
}

}  // namespace
}  // namespace kavro
