// The queue's flows without a widget, on simcore with the teller signed in: the charge sheet, the
// details sheet and the question answered by a script. A charge read the queue again only when money
// came in (what changed while the sheet was open shows then), a bill not yet sent opens no sheet, the
// details charge only when the person asks there, and the kitchen's refused bumps are discarded only
// once confirmed.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <optional>

#include "app_core/signed_in_flows.h"
#include "feature_queue/incoming_state.h"
#include "feature_queue/kds_state.h"
#include "feature_queue/queue_controller.h"
#include "records/cart_place.h"
#include "simcore/runtime.h"
#include "simcore/site.h"

namespace kavro {
namespace {

constexpr int32_t kDiscardOutboxItem = 122;

using test::answered;

// Each scripted view notes its call in seen and answers from a flag, so a test sets charged,
// chargeFromDetails or yes, runs a flow, and compares seen with the steps it expected.
class QueueFlows : public ::testing::Test, public test::SignedInFlows {
 protected:
  // The order row goes in before the loads at the end, so that a test starts with dlv-1 already in
  // the queue's state.
  QueueFlows() : SignedInFlows("1111") {
    sql("INSERT INTO online_orders (id, ref, fulfilment, status, customer_name, customer_phone, subtotal_minor, "
        "tax_minor, total_minor, placed_at) VALUES ('dlv-1', 'W-1', 'delivery', 'received', 'Lina', '0500', 2000, "
        "0, 2000, '2026-12-14T09:00:00.000Z')");
    held = c.listen(incomingProvider, [](const IncomingState&) {});
    QueueViews views;
    // The hook runs after the sheet is noted and before it answers, which puts its changes in the
    // time the sheet is open. An empty answer stands for a sheet closed without payment.
    views.charge = [this](ChargeTarget target) {
      seen << (target.bill() ? QStringLiteral("charge bill") : QStringLiteral("charge online"));
      if (duringCharge) duringCharge();
      return answered(charged ? std::optional<ChargeOutcome>(ChargeOutcome{.target = target}) : std::nullopt);
    };
    views.details = [this](DeliveryOrderView order) {
      seen << QStringLiteral("details ") + order.id();
      return answered(chargeFromDetails);
    };
    views.confirm = [this](QString, QString, QString title, QString) {
      seen << title;
      return answered(yes);
    };
    controller.emplace(*ref, std::move(views));
    run(queue().loadDeliveryOrders());
    run(queue().loadOpenTickets());
  }
  // Writes go straight to the site's database, past the bridge and the notifier, so the queue's
  // loaded state keeps its old value until something loads it again.
  void sql(const char* statement) { simcore::Site::open(sim.dbPath())->store().db().exec(statement); }
  template <class T>
  T settled(QCoro::Task<T> task) {
    test::deliver();
    return test::takeResult(task);
  }
  IncomingNotifier& queue() { return c.notifier(incomingProvider); }
  // Reads the loaded state rather than the database, which lets a test tell whether the queue was
  // read again.
  QString statusOf(const QString& id) {
    for (const DeliveryOrderView& o : queue().state().deliveryOrders)
      if (o.id() == id) return o.status();
    return QStringLiteral("absent");
  }
  // A round fired at the table through simcore: the ticket's id.
  TicketId fire(const char* table) {
    const TableId tableId{QString::fromLatin1(table)};
    settled(sim.bridge().cartAdd(CartPlace(tableId).cart(), QStringLiteral("it-croissant"), QString(), 1));
    return settled(sim.bridge().fireTicket(tableId, std::nullopt, std::nullopt, 1, std::nullopt, std::nullopt)).ticketId();
  }

  Subscription held;
  std::optional<QueueController> controller;
  QStringList seen;
  bool charged = true;
  bool chargeFromDetails = true;
  bool yes = true;
  std::function<void()> duringCharge;
};

TEST_F(QueueFlows, ABillChargedReadsTheQueueAgainOnlyWhenMoneyCameIn) {
  fire("tb-1");
  run(queue().loadOpenTickets());
  ASSERT_EQ(queue().state().openTickets.size(), 1);
  const TicketView first = queue().state().openTickets.first();
  int fired = 1;
  // The counter starts at 1 for tb-1, so the closed pass fires tb-2 and the charged pass tb-3. The
  // closed pass still shows 1 bill although two were fired; the charged one shows all 3.
  duringCharge = [this, &fired] { fire(++fired == 2 ? "tb-2" : "tb-3"); };
  for (const bool money : {false, true}) {
    SCOPED_TRACE(money ? "charged" : "closed");
    charged = money;
    seen.clear();
    run(controller->chargeBill(first, QStringLiteral("T1")));
    EXPECT_EQ(seen, QStringList{"charge bill"});
    EXPECT_EQ(queue().state().openTickets.size(), money ? 3 : 1) << "the rounds fired meanwhile show once charged";
  }
}

TEST_F(QueueFlows, AnOnlineOrderIsChargedFromItsDetailsOnlyWhenAsked) {
  struct Case {
    const char* name;
    bool fromDetails;
    bool charged;
    QStringList seen;
    const char* status;  // as the queue shows it afterwards
  };
  const DeliveryOrderView order = queue().state().deliveryOrders.first();
  duringCharge = [this] { sql("UPDATE online_orders SET status = 'confirmed' WHERE id = 'dlv-1'"); };
  // The charged case comes last because its reload leaves the queue showing confirmed. In the
  // dismissed case the row is already confirmed in the database, yet the queue still says
  // received. Inside the loop c is the case and hides the fixture's container.
  for (const Case& c : {Case{"closed", false, true, {"details dlv-1"}, "received"},
                        Case{"charge dismissed", true, false, {"details dlv-1", "charge online"}, "received"},
                        Case{"charged", true, true, {"details dlv-1", "charge online"}, "confirmed"}}) {
    SCOPED_TRACE(c.name);
    chargeFromDetails = c.fromDetails;
    charged = c.charged;
    seen.clear();
    run(controller->viewOnline(order));
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(statusOf("dlv-1"), QString::fromLatin1(c.status));
    EXPECT_FALSE(controller->chargingOnline());
  }
}

TEST_F(QueueFlows, RefusedBumpsAreDiscardedOnlyOnceConfirmed) {
  sql("INSERT INTO outbox (kind, state, queued_at) VALUES ('bump_kitchen', 'dead', '2026-12-14T09:00:00.000Z')");
  Subscription board = c.listen(kdsProvider(std::nullopt), [](const KdsState&) {});
  run(c.notifier(kdsProvider(std::nullopt)).loadOutbox());
  ASSERT_EQ(c.read(kdsProvider(std::nullopt)).deadBumps.size(), 1);
  // Declining goes first, while the dead bump is still there for the confirmed pass to discard.
  for (const bool confirmed : {false, true}) {
    SCOPED_TRACE(confirmed ? "confirmed" : "declined");
    yes = confirmed;
    seen.clear();
    // Holding the discard call makes it countable: releaseHeld gives 0 when the question was
    // declined and 1 when it was confirmed. The hold must be in place before the flow runs.
    simcore::Runtime::instance().intercept(kDiscardOutboxItem, {simcore::Runtime::Interception::Kind::Hold, {}});
    run(controller->discardRefused());
    EXPECT_EQ(seen.size(), 1);
    EXPECT_EQ(simcore::Runtime::instance().releaseHeld(), confirmed ? 1 : 0);
    simcore::Runtime::instance().clearInterceptions();
    // Lets what the release set off land before the next pass sets its own hold or the board
    // subscription ends.
    pump();
  }
}

}  // namespace
}  // namespace kavro
