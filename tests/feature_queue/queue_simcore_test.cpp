// The queue's state against simcore: an order accepted while a read answers keeps its local copy, and
// steps from a status the order no longer has (simcore answers 409) end silently at the target or
// with a notice elsewhere.
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "app_core/app_state_support.h"
#include "app_core/core_access.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "feature_queue/incoming_state.h"
#include "simcore/sim_clock.h"
#include "simcore/site.h"
#include "simcore/test_control.h"
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

constexpr int32_t kDeliverySetStatus = 116;

class QueueSimcore : public ::testing::Test {
 protected:
  QueueSimcore() {
    auto signIn = sim.bridge().signIn(LoginRequest(
        {.mode = LoginMode::pin, .pin = QStringLiteral("1111"), .branchId = QStringLiteral("br-olaya")}));
    test::deliver();
    test::takeResult(signIn);
    simcore::Site::open(sim.dbPath())->store().db().exec(
        "INSERT INTO online_orders (id, ref, fulfilment, status, customer_name, customer_phone, subtotal_minor, "
        "tax_minor, total_minor, placed_at) VALUES ('dlv-1', 'W-1', 'delivery', 'received', 'Lina', '0500', 2000, "
        "0, 2000, '2026-12-14T09:00:00.000Z')");
  }
  void pump() {
    for (int i = 0; i < 12; ++i) {
      clock.flush();
      test::deliver();
    }
  }
  IncomingNotifier& queue() { return c.notifier(incomingProvider); }
  const IncomingState& state() { return queue().state(); }
  QString statusOf(const QString& id) {
    for (const DeliveryOrderView& o : state().deliveryOrders)
      if (o.id() == id) return o.status();
    return QStringLiteral("absent");
  }

  ScopedFakeClock clock;
  test::SimcoreCore sim;
  ProviderContainer c{{coreProvider.overrideWithValue(sim.core())}};
};

TEST_F(QueueSimcore, AStaleStepEndsSilentlyAtItsTargetAndWithANoticeElsewhere) {
  launch(queue().loadDeliveryOrders());
  pump();
  ASSERT_EQ(statusOf("dlv-1"), "received");
  const DeliveryOrderView received = state().deliveryOrders.first();

  simcore::TestControl::delayReplies(kDeliverySetStatus);
  launch(queue().acceptDelivery(received, std::nullopt));
  pump();
  ASSERT_EQ(state().busyOrderIds, QStringList({"dlv-1"}));
  launch(queue().loadDeliveryOrders());
  pump();
  EXPECT_EQ(statusOf("dlv-1"), "received") << "the read keeps the local copy while the accept runs";
  simcore::TestControl::reset();
  simcore::TestControl::releaseDelayed();
  pump();
  EXPECT_EQ(statusOf("dlv-1"), "confirmed");
  EXPECT_TRUE(state().busyOrderIds.isEmpty());

  launch(queue().acceptDelivery(received, std::nullopt));  // again, from the stale copy
  pump();
  EXPECT_EQ(statusOf("dlv-1"), "confirmed");
  EXPECT_FALSE(state().error);
  EXPECT_FALSE(state().noticeFor("dlv-1")) << "the order already stood where the step was going";

  launch(queue().stepDelivery(received, QStringLiteral("out_for_delivery")));  // not a step from "confirmed"
  pump();
  EXPECT_EQ(statusOf("dlv-1"), "confirmed");
  EXPECT_FALSE(state().error);
  ASSERT_TRUE(state().noticeFor("dlv-1"));
  ASSERT_TRUE(state().noticeFor("dlv-1")->error());
  EXPECT_EQ(state().noticeFor("dlv-1")->error()->asServer()->status, 409);
}

TEST_F(QueueSimcore, AnAcceptedInMallOrderIsDueWhenTheTellerSaid) {
  const QDateTime accepted = QDateTime::fromString(QStringLiteral("2026-12-14T10:00:00.000Z"), Qt::ISODateWithMs);
  simcore::SimClock::useManual(accepted);
  const auto system = qScopeGuard([] { simcore::SimClock::useSystem(); });
  simcore::Site::open(sim.dbPath())->store().db().exec(
      "INSERT INTO online_orders (id, ref, fulfilment, status, channel, customer_name, customer_phone, "
      "subtotal_minor, tax_minor, total_minor, placed_at, prep_minutes) VALUES ('dlv-2', 'W-2', 'pickup', "
      "'received', 'in_mall', 'Omar', '0501', 1500, 0, 1500, '2026-12-14T09:58:00.000Z', 10)");
  launch(queue().loadDeliveryOrders());
  pump();
  std::optional<DeliveryOrderView> mall;
  for (const DeliveryOrderView& o : state().deliveryOrders)
    if (o.id() == "dlv-2") mall = o;
  ASSERT_TRUE(mall);
  const std::optional<QList<qint64>> choices = state().prepChoices(*mall);
  ASSERT_TRUE(choices);
  for (const qint64 chosen : {choices->first(), choices->at(2)}) {
    SCOPED_TRACE(chosen);
    simcore::Site::open(sim.dbPath())->store().db().exec(
        "UPDATE online_orders SET status = 'received', ready_by = NULL, prep_minutes = 10 WHERE id = 'dlv-2'");
    launch(queue().acceptDelivery(*mall, chosen));
    pump();
    SQLite::Statement q(simcore::Site::open(sim.dbPath())->store().db(),
                        "SELECT ready_by FROM online_orders WHERE id = 'dlv-2'");
    ASSERT_TRUE(q.executeStep());
    const QDateTime readyBy = QDateTime::fromString(QString::fromStdString(q.getColumn(0).getString()), Qt::ISODateWithMs);
    EXPECT_EQ(accepted.secsTo(readyBy), 60 * chosen);
  }
}

}  // namespace
}  // namespace kavro
