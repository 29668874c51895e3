// simcore's online orders and kitchen display through the real entry points: orders arriving on
// simcore's clock with a notify alert while a realtime subscription is open, their status steps,
// preparation time, declining and the accepting modes; accepted orders on the kitchen board, bumped and
// un-bumped with the bumps queued in the outbox while offline.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/api/delivery.h"
#include "core_bridge/generated/api/kds.h"
#include "core_bridge/generated/api/orders.h"
#include "core_bridge/generated/api/printing.h"
#include "core_bridge/generated/api/tickets.h"
#include "core_bridge/generated/api/realtime.h"
#include "core_bridge/generated/api/sync.h"
#include "core_bridge/generated/codec/realtime.h"
#include "core_bridge/generated/api/till_review.h"
#include "core_bridge/kavro_error_message.h"
#include "records/incoming_rules.h"
#include "simcore/sim_clock.h"
#include "simcore/test_control.h"
#include "simcore_fixture.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;

// The tests' start time, from which the expected timestamps are counted. An order that comes after
// twelve minutes, for example, is stamped 09:12 on 14 December 2026, in UTC.
const QDateTime kNine(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC);

// Runs simcore on a clock that stands still until a test calls `advance`, so due times can be
// checked to the second. Orders arrive once `subscribe` has been called: the first two minutes
// later, then one every twelve minutes. A test therefore subscribes, advances past a due time and
// reads the result through `inProgress` or `alerts`.
class SimcoreIncoming : public test::SimcoreFixture {
 protected:
  // The clock is made manual before the base set-up, so whatever that set-up stamps already reads
  // nine o'clock. Signing in comes last because it needs the core that the base set-up makes.
  void SetUp() override {
    simcore::SimClock::useManual(kNine);
    SimcoreFixture::SetUp();
    signIn("1111");
  }
  // The offline switch and the clock are reached through static calls, so they do not end with the
  // fixture object. They are put back here so that the next test does not inherit them.
  void TearDown() override {
    simcore::TestControl::reset();
    simcore::SimClock::useSystem();
  }

  // Opens the realtime subscription that lets orders arrive; alerts are kept in `alerts`.
  void subscribe() {
    // The sending ends go into the call as ports, and the receiving ends are taken from the same
    // two arguments once the call has been answered.
    settled(core->startRealtime(messagesArg_.port(), alertsArg_.port()));
    // Kept as a member so that the stream lives as long as the fixture, although nothing here
    // listens to it.
    messages_.emplace(messagesArg_.stream());
    alertStream_.emplace(alertsArg_.stream());
    // The listener appends to `alerts` through `this`. `alerts` is declared before `alertStream_`,
    // so on destruction the stream goes first and the list it writes to is still there.
    alertStream_->listen([this](const AlertCommand& a) { alerts << a; });
  }
  // Moves the clock, then delivers the queued calls that are waiting for objects of this thread.
  // No event loop runs between two lines of a test, so without the second step alerts and change
  // notices could still be in the queue when the next expectation looks for them.
  void advance(std::chrono::milliseconds by) {
    simcore::SimClock::advance(by);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  }
  // Asks by status, so an order that has been declined or charged drops out. The tests rely on the
  // oldest order coming first: `first()` is the earliest arrival and `last()` the latest.
  QList<DeliveryOrderView> inProgress() { return settled(core->listDeliveryOrders(delivery::inProgressStatuses())); }
  // Gives one entry per queued item and keeps repeats, so `count` on the result tells how many
  // items of a kind are waiting.
  QStringList outboxKinds() {
    QStringList kinds;
    for (const OutboxItemView& i : settled(core->listOutbox())) kinds << i.kind();
    return kinds;
  }
  // Writes the open till straight into the store instead of going through the core. The till
  // report test depends on two of its values: the id, by which it asks for the report, and the
  // float of 10000, which is part of the expected cash.
  void openTill() {
    site->store().db().exec(
        "INSERT INTO tills (id, staff_id, opening_float_minor, opened_at, status) "
        "VALUES ('till-stf-teller-01', 'stf-teller-01', 10000, '2026-12-14T08:00:00.000Z', 'open')");
  }
  // Takes the task over and keeps just the tag of its error. Tests that need the message use
  // `failure` directly.
  KavroError::Tag failureOf(QCoro::Task<DeliveryOrderView>&& task) { return failure(std::move(task)).tag(); }

  QList<AlertCommand> alerts;

 private:
  // Declared before the streams taken from them, so the streams are destroyed first.
  StreamArgument<RealtimeMessage> messagesArg_{&codec::decodeRealtimeMessage};
  StreamArgument<AlertCommand> alertsArg_{&codec::decodeAlertCommand};
  std::optional<Stream<RealtimeMessage>> messages_;
  std::optional<Stream<AlertCommand>> alertStream_;
};

// The times run on from one step to the next. The subscription opens at 09:10, so the orders
// arrive at 09:12, 09:24 and 09:36, and a fourth falls due at 09:48, when simcore is offline.
TEST_F(SimcoreIncoming, AnOnlineOrdersWholeLife) {
  advance(10min);
  EXPECT_TRUE(inProgress().isEmpty()) << "nothing arrives without a realtime subscription";
  // Made before the subscription so that it is already recording when the first order arrives.
  test::TableChanges changes;
  subscribe();
  advance(1min);
  EXPECT_TRUE(inProgress().isEmpty());
  advance(1min);

  // The first demo order: an in-mall pickup, announced with a notify alert.
  QList<DeliveryOrderView> orders = inProgress();
  ASSERT_EQ(orders.size(), 1);
  // A copy, because `orders` is filled anew further down while this order's id and values are
  // still needed.
  const DeliveryOrderView placed = orders.first();
  EXPECT_EQ(placed.ref(), QStringLiteral("W-1001"));
  EXPECT_EQ(placed.status(), QStringLiteral("received"));
  EXPECT_EQ(placed.fulfilment(), QStringLiteral("pickup"));
  EXPECT_EQ(placed.lines().size(), 2);
  EXPECT_EQ(placed.totalMinor(), 4300);  // two medium lattes and a croissant
  EXPECT_EQ(placed.taxMinor(), 561);
  EXPECT_EQ(placed.placedAt(), QStringLiteral("2026-12-14T09:12:00.000Z"));
  ASSERT_EQ(alerts.size(), 1);
  EXPECT_EQ(alerts.first(), AlertCommand::notify(QStringLiteral("New online order"),
                                                 QStringLiteral("W-1001 · Huda Al-Harbi"),
                                                 QStringLiteral("delivery:") + placed.id()));
  EXPECT_TRUE(changes.seen().contains(QStringList{"delivery"}));

  // An arrival's own status, a cancel (a call of its own) and an unknown word are no steps.
  for (const char* notAStep : {"received", "cancelled", "shipped"})
    EXPECT_EQ(failureOf(core->deliverySetStatus(placed.id(), QString::fromLatin1(notAStep))),
              KavroError::Tag::validation)
        << notAStep;

  // Accepted: ready by the channel's preparation time, and on the kitchen board.
  const DeliveryOrderView accepted = settled(core->deliverySetStatus(placed.id(), QStringLiteral("confirmed")));
  // The clock has not moved since the order arrived at 09:12, so ten minutes of preparation give
  // 09:22.
  EXPECT_EQ(accepted.readyBy(), QStringLiteral("2026-12-14T09:22:00.000Z"));
  // The tag tells the two refusals apart: a word that is no step at all is a validation error,
  // while a real step that no longer fits the order's status is a server error.
  EXPECT_EQ(failureOf(core->deliverySetStatus(placed.id(), QStringLiteral("confirmed"))), KavroError::Tag::server)
      << "a step from a status the order no longer has is a conflict";
  // The minutes are added to what was promised and do not replace it: 09:22 and 25 minutes give
  // 09:47, and the preparation time grows from 10 to 35.
  const DeliveryOrderView later = settled(core->deliverySetPrepTime(placed.id(), 25));
  EXPECT_EQ(later.readyBy(), QStringLiteral("2026-12-14T09:47:00.000Z"));
  EXPECT_EQ(later.prepMinutes(), 35);
  EXPECT_FALSE(delivery::nextStatus(later)) << "a pickup order is charged next";
  const QList<KdsTicketView> board = settled(core->kdsList(std::nullopt));
  ASSERT_EQ(board.size(), 1);
  EXPECT_EQ(board.first().ref(), QStringLiteral("W-1001"));
  EXPECT_EQ(board.first().source(), QStringLiteral("online"));
  EXPECT_EQ(board.first().lines().first().note(), QStringLiteral("Extra hot, please"));

  // The next one is a delivery from outside, stepped through to the door.
  advance(12min);
  orders = inProgress();
  ASSERT_EQ(orders.size(), 2);
  const DeliveryOrderView out = orders.last();
  EXPECT_EQ(out.deliveryFeeMinor(), 1000);
  EXPECT_EQ(out.totalMinor(), 8400);
  EXPECT_EQ(alerts.size(), 2);
  // Each answer is fed back into `nextStatus`, so the loop checks two things together: that the
  // rules propose the expected step, and that the core accepts the step proposed.
  DeliveryOrderView stepped = out;
  for (const char* expected : {"confirmed", "preparing", "ready", "out_for_delivery"}) {
    const std::optional<QString> next = delivery::nextStatus(stepped);
    ASSERT_EQ(next, QString::fromLatin1(expected));
    stepped = settled(core->deliverySetStatus(out.id(), *next));
    EXPECT_EQ(stepped.status(), *next);
  }
  // All four steps were taken at 09:24 on the standing clock. The time belongs to the step to
  // `ready`, and going out for delivery afterwards leaves it in place.
  EXPECT_EQ(stepped.readyAt(), QStringLiteral("2026-12-14T09:24:00.000Z"));
  EXPECT_TRUE(delivery::chargesNext(stepped));

  // The third is declined: a reason is needed, and it leaves the list.
  advance(12min);
  const DeliveryOrderView third = inProgress().last();
  EXPECT_EQ(third.status(), QStringLiteral("received"));
  // A reason made of spaces counts as none.
  EXPECT_EQ(failureOf(core->deliveryCancel(third.id(), QStringLiteral("  "), true)), KavroError::Tag::validation);
  // With the last argument true, an order that was still `received` ends as `rejected`, a
  // different status from `cancelled`.
  const DeliveryOrderView declined = settled(core->deliveryCancel(third.id(), QStringLiteral("Out of muffins"), true));
  EXPECT_EQ(declined.status(), QStringLiteral("rejected"));
  EXPECT_TRUE(declined.closed());
  // The confirmed pickup and the delivery on its way are still in progress.
  EXPECT_EQ(inProgress().size(), 2);
  EXPECT_EQ(failureOf(core->deliveryOrderDetail(QStringLiteral("dlv-none"))), KavroError::Tag::validation);

  // Offline, nothing arrives.
  simcore::TestControl::setOffline(true);
  advance(12min);
  // Three alerts for three arrivals, the declined one included. The order due at 09:48 would have
  // made a fourth.
  EXPECT_EQ(alerts.size(), 3);
}

// simcore's own thread runs the tick when an order is due, and sleeps until then: nothing wakes it
// while nothing is due.
TEST_F(SimcoreIncoming, TheTickIsWantedOnlyWhenTheNextOrderIsDue) {
  // Wrapped in an optional so that it compares directly with `tickDue`, which has no value when no
  // tick is wanted.
  const auto at = [](const QDateTime& t) { return std::optional<qint64>(t.toMSecsSinceEpoch()); };
  EXPECT_EQ(simcore::SimClock::tickDue(), std::nullopt) << "no subscription, no orders to bring";
  subscribe();
  EXPECT_EQ(simcore::SimClock::tickDue(), at(kNine.addSecs(120)));
  advance(1min);
  // The due time is a fixed moment and not a countdown, so advancing part of the way leaves it at
  // 09:02.
  EXPECT_EQ(simcore::SimClock::tickDue(), at(kNine.addSecs(120)));
  advance(1min);
  ASSERT_EQ(inProgress().size(), 1);
  // Twelve minutes after the arrival at 09:02.
  EXPECT_EQ(simcore::SimClock::tickDue(), at(kNine.addSecs(14 * 60)));

  // Offline, the order that falls due is held back, and asked for again a second later.
  simcore::TestControl::setOffline(true);
  advance(12min);
  EXPECT_EQ(simcore::SimClock::tickDue(), at(kNine.addSecs(14 * 60 + 1)));
  simcore::TestControl::setOffline(false);
  advance(1s);
  EXPECT_EQ(inProgress().size(), 2);
  // The next order is counted from when the late one really came, not from when it was due:
  // 09:14:01 and twelve minutes give 09:26:01.
  EXPECT_EQ(simcore::SimClock::tickDue(), at(kNine.addSecs(26 * 60 + 1)));

  // The clock set anew: the schedule starts again from then.
  simcore::SimClock::useManual(kNine.addDays(1));
  // A tick is wanted at once, at the new time itself. It sets the schedule going again.
  EXPECT_EQ(simcore::SimClock::tickDue(), at(kNine.addDays(1)));
  advance(1s);
  // That tick ran one second in, and the first order follows 120 seconds after it, hence 121.
  EXPECT_EQ(simcore::SimClock::tickDue(), at(kNine.addDays(1).addSecs(121)));

  core->unsubscribeRealtime();
  EXPECT_EQ(simcore::SimClock::tickDue(), std::nullopt);
}

TEST_F(SimcoreIncoming, AnAcceptedOrderIsChargedIntoASale) {
  subscribe();
  advance(2min);  // the in-mall pickup
  advance(12min);  // the outside delivery
  const QList<DeliveryOrderView> orders = inProgress();
  ASSERT_EQ(orders.size(), 2);
  const QString pickup = orders.first().id();
  const QString delivered = orders.last().id();

  // The order is not accepted yet either, and both refusals carry the same tag. The till is
  // therefore opened next, which leaves the status as the reason for the second refusal.
  EXPECT_EQ(failure(core->deliveryFinalize(pickup, MethodId(QStringLiteral("cash")))).tag(), KavroError::Tag::validation)
      << "no till open";
  openTill();
  EXPECT_EQ(failure(core->deliveryFinalize(pickup, MethodId(QStringLiteral("cash")))).tag(), KavroError::Tag::validation)
      << "not accepted yet";
  settled(core->deliverySetStatus(pickup, QStringLiteral("confirmed")));
  EXPECT_EQ(failure(core->deliveryFinalize(pickup, MethodId(QStringLiteral("bitcoin")))).tag(), KavroError::Tag::validation);
  // The pickup was paid on the ordering platform.
  const DeliveryFinalizeView sale = settled(core->deliveryFinalize(pickup, MethodId(QStringLiteral("online"))));
  const ReceiptView receipt = settled(core->orderReceiptView(sale.orderId()));
  EXPECT_EQ(receipt.totalMinor(), 4300);
  EXPECT_EQ(receipt.lines().size(), 2);
  EXPECT_TRUE(settled(core->deliveryOrderDetail(pickup)).closed());
  EXPECT_EQ(inProgress().size(), 1);
  EXPECT_EQ(failure(core->deliveryFinalize(pickup, MethodId(QStringLiteral("online")))).tag(), KavroError::Tag::server)
      << "charged once";
  // In the sales list an online pickup is an online sale, not a counter takeaway.
  const QList<OrderSummaryView> listed = settled(core->searchOrders(std::nullopt, 1)).orders();
  // `listed` is a named list, so both iterators belong to the same object and `found` stays valid
  // after the search.
  const auto found = std::find_if(listed.begin(), listed.end(),
                                  [&](const OrderSummaryView& s) { return s.id() == sale.orderId(); });
  ASSERT_NE(found, listed.end());
  EXPECT_EQ(found->orderType(), QStringLiteral("delivery"));

  // Accepting is enough for the charge: the delivery is not stepped on to `out_for_delivery`
  // first.
  settled(core->deliverySetStatus(delivered, QStringLiteral("confirmed")));
  const DeliveryFinalizeView second = settled(core->deliveryFinalize(delivered, MethodId(QStringLiteral("cash"))));
  const ReceiptView withFee = settled(core->orderReceiptView(second.orderId()));
  EXPECT_EQ(withFee.deliveryFeeMinor(), 1000);
  EXPECT_EQ(withFee.totalMinor(), 8400);
}

TEST_F(SimcoreIncoming, AnOrderPaidOnlineIsChargedWithTheOnlineTenderOnly) {
  subscribe();
  advance(2min);   // the in-mall pickup, paid online
  advance(12min);  // the outside delivery, paid on delivery
  openTill();
  const QList<DeliveryOrderView> orders = inProgress();
  ASSERT_EQ(orders.size(), 2);
  const QString prepaid = orders.first().id();
  const QString onDelivery = orders.last().id();
  // Both orders are accepted and the till is open before any charge is tried, so the refusals
  // below can come from the tender alone. A closed till or an order not yet accepted would give
  // the same validation tag.
  for (const QString& id : {prepaid, onDelivery}) settled(core->deliverySetStatus(id, QStringLiteral("confirmed")));

  // The branch's one list holds the online tender: no cash, so no drawer.
  const QList<PaymentMethodView> methods = settled(core->availablePaymentMethods());
  const auto online = std::find_if(methods.begin(), methods.end(),
                                   [](const PaymentMethodView& m) { return m.id() == MethodId(QStringLiteral("online")); });
  ASSERT_NE(online, methods.end());
  EXPECT_EQ(online->name(), QStringLiteral("Paid online"));
  EXPECT_FALSE(online->isCash());

  // Tries the charge, checks that it is refused as a validation error and gives back the message
  // in the language the core has at that moment. This is why `setLocale` has to come before the
  // calls that expect Arabic.
  const auto refusal = [&](const QString& id, const char* method) {
    const KavroError error = failure(core->deliveryFinalize(id, MethodId(QLatin1String(method))));
    EXPECT_EQ(error.tag(), KavroError::Tag::validation) << method;
    return KavroErrorMessage::humanMessage(*core, error);
  };
  for (const char* method : {"cash", "card", "wallet", "qr"})
    EXPECT_EQ(refusal(prepaid, method), QStringLiteral("This order was paid online. Charge it with Paid online."))
        << "money taken twice with " << method;
  EXPECT_EQ(refusal(onDelivery, "online"),
            QStringLiteral("Paid online is only for orders paid on the ordering platform. Choose another method."));
  // In either language the order paid online names the tender as the list of methods gives it then,
  // which is how the charge sheet knows to offer that tender alone.
  for (const char* language : {"ar", "en"}) {
    // The methods are read again after each change of language, so that the label and the tender's
    // name are compared in the same one.
    core->setLocale(QLatin1String(language));
    const QList<PaymentMethodView> listed = settled(core->availablePaymentMethods());
    const auto tender = std::find_if(listed.begin(), listed.end(),
                                     [](const PaymentMethodView& m) { return m.id() == MethodId(QStringLiteral("online")); });
    ASSERT_NE(tender, listed.end());
    EXPECT_EQ(settled(core->deliveryOrderDetail(prepaid)).paymentLabel(), tender->name()) << language;
    EXPECT_EQ(inProgress().first().paymentLabel(), tender->name()) << language;
    EXPECT_NE(settled(core->deliveryOrderDetail(onDelivery)).paymentLabel(), tender->name()) << language;
  }
  core->setLocale(QStringLiteral("ar"));
  EXPECT_EQ(refusal(prepaid, "cash"), QStringLiteral("هذا الطلب مدفوع إلكترونيًا. أتمّه بطريقة «Paid online»."));
  EXPECT_EQ(refusal(onDelivery, "online"),
            QStringLiteral("«Paid online» للطلبات المدفوعة عبر منصة الطلبات فقط. اختر طريقة دفع أخرى."));
  core->setLocale(QStringLiteral("en"));
  EXPECT_EQ(inProgress().size(), 2) << "nothing was charged";

  // The inner call charges the order and the outer one reads the receipt of the sale it made.
  const ReceiptView paidOnline =
      settled(core->orderReceiptView(settled(core->deliveryFinalize(prepaid, MethodId(QStringLiteral("online")))).orderId()));
  EXPECT_FALSE(paidOnline.paidCash()) << "no drawer kick";
  const ReceiptView paidOnDelivery =
      settled(core->orderReceiptView(settled(core->deliveryFinalize(onDelivery, MethodId(QStringLiteral("cash")))).orderId()));
  EXPECT_TRUE(paidOnDelivery.paidCash());

  // The till counts the online tender apart: the drawer holds the float and the cash on delivery.
  signIn("9999");
  // The till is named by the id that `openTill` wrote, since it belongs to the teller and someone
  // else is signed in now.
  const TillReportView report = settled(core->tillReportFor(QStringLiteral("till-stf-teller-01")));
  // The float of 10000 and the 8400 paid in cash make 18400. The 4300 paid online stays out of the
  // drawer.
  EXPECT_EQ(report.expectedCashMinor(), 10000 + paidOnDelivery.totalMinor());
  // A method missing from the report reads back as false and zero, which the totals below would
  // not match, so a missing line fails the test too.
  QMap<QString, std::pair<bool, qint64>> byMethod;  // the cash flag and the total
  for (const TillReportPaymentLine& line : report.payments())
    byMethod.insert(line.method().wire(), {line.auxFlag(), line.totalMinor()});
  EXPECT_EQ(byMethod.value(QStringLiteral("online")), std::pair(false, paidOnline.totalMinor()));
  EXPECT_EQ(byMethod.value(QStringLiteral("cash")), std::pair(true, paidOnDelivery.totalMinor()));
  const QByteArray printed = settled(core->renderTillReport(report, QStringLiteral("Olaya Street"), QStringLiteral("SAR"),
                                                            32, PrinterBrand::epson, {}));
  EXPECT_TRUE(printed.contains("Paid online (1)")) << printed.toStdString();
}

// Nothing subscribes here, so no online order arrives and the board holds the table's rounds
// alone.
TEST_F(SimcoreIncoming, AFiredRoundReachesTheKitchenAndIsBumpedWhileOffline) {
  settled(core->cartAddConfigured(CartId(QStringLiteral("tb-3")), QStringLiteral("it-americano"), QStringLiteral("Large"), {}, {}, 2,
                                  std::nullopt));
  settled(core->cartAdd(CartId(QStringLiteral("tb-3")), QStringLiteral("it-croissant"), QString(), 1));
  const TicketFiredView fired = settled(
      core->fireTicket(TableId(QStringLiteral("tb-3")), std::nullopt, std::nullopt, 2, std::nullopt, std::nullopt));
  QList<KdsTicketView> board = settled(core->kdsList(std::nullopt));
  ASSERT_EQ(board.size(), 1);
  EXPECT_EQ(board.first().tableLabel(), QStringLiteral("T3"));
  EXPECT_EQ(board.first().number(), 1);
  EXPECT_EQ(board.first().source(), QStringLiteral("open_ticket"));
  // Two lines for three items: the two americanos share one line with a quantity of 2. Bumps go by
  // line, which is why two are expected in the outbox below.
  ASSERT_EQ(board.first().lines().size(), 2);
  EXPECT_EQ(board.first().lines().first().variant(), QStringLiteral("Large"));
  EXPECT_EQ(board.first().lines().first().qty(), 2);

  simcore::TestControl::setOffline(true);
  settled(core->cartAdd(CartId(QStringLiteral("tb-3")), QStringLiteral("it-water"), QString(), 1));
  // The second round is added while offline and still shows on the board at once, as a ticket of
  // its own.
  settled(core->addTicketRound(TableId(QStringLiteral("tb-3")), fired.ticketId()));
  board = settled(core->kdsList(std::nullopt));
  ASSERT_EQ(board.size(), 2);
  EXPECT_EQ(board.last().number(), 2);
  for (const QString& line : kds::linesToBump(board.first())) settled(core->kdsBump(line));
  board = settled(core->kdsList(std::nullopt));
  EXPECT_TRUE(kds::isReady(board.first()));
  EXPECT_FALSE(kds::isReady(board.last()));
  EXPECT_EQ(outboxKinds().count(QStringLiteral("bump_kitchen")), 2) << "held while offline";
}

TEST_F(SimcoreIncoming, AcceptingModesDecideWhatArrives) {
  const DeliverySettingsView start = settled(core->deliverySettings());
  EXPECT_EQ(start.inMallMode(), QStringLiteral("open"));
  EXPECT_EQ(start.outsidePrepMinutes(), 25);

  EXPECT_EQ(settled(core->deliverySetAccepting(QStringLiteral("in_mall"), QStringLiteral("closed"))).inMallMode(),
            QStringLiteral("closed"));
  EXPECT_EQ(settled(core->deliverySetAccepting(QStringLiteral("outside"), QStringLiteral("auto"))).outsideMode(),
            QStringLiteral("auto"));
  // The channel and the mode are checked separately: here the channel is known and the mode is
  // not, and in the next call it is the other way round.
  EXPECT_EQ(failure(core->deliverySetAccepting(QStringLiteral("outside"), QStringLiteral("pickup"))).tag(),
            KavroError::Tag::validation);
  EXPECT_EQ(failure(core->deliverySetAccepting(QStringLiteral("moon"), QStringLiteral("open"))).tag(),
            KavroError::Tag::validation);

  subscribe();
  // The first order's turn passes with its channel closed, and no other order takes its place. The
  // next arrival is the outside delivery at its usual time, 09:14.
  advance(2min);
  EXPECT_TRUE(inProgress().isEmpty()) << "the in-mall channel is closed";
  advance(12min);
  const QList<DeliveryOrderView> orders = inProgress();
  ASSERT_EQ(orders.size(), 1);
  EXPECT_EQ(orders.first().status(), QStringLiteral("confirmed")) << "accepted on arrival";
  // An order accepted on arrival reaches the kitchen without a call to `deliverySetStatus`.
  EXPECT_EQ(settled(core->kdsList(std::nullopt)).size(), 1);
}

TEST_F(SimcoreIncoming, BumpsWaitInTheOutboxWhileOffline) {
  subscribe();
  advance(2min);
  const QString id = inProgress().first().id();
  settled(core->deliverySetStatus(id, QStringLiteral("confirmed")));
  KdsTicketView ticket = settled(core->kdsList(std::nullopt)).first();
  ASSERT_EQ(ticket.lines().size(), 2);
  EXPECT_EQ(settled(core->kdsListStations()).first().name(), QStringLiteral("Kitchen"));

  simcore::TestControl::setOffline(true);
  for (const QString& line : kds::linesToBump(ticket)) settled(core->kdsBump(line));
  settled(core->kdsBump(ticket.lines().first().id()));  // again: nothing more is sent
  EXPECT_EQ(outboxKinds().count(QStringLiteral("bump_kitchen")), 2);
  // `ticket` is a copy from before the bumps, so the board is read again to see their effect.
  ticket = settled(core->kdsList(std::nullopt)).first();
  EXPECT_EQ(ticket.status(), QStringLiteral("ready"));
  EXPECT_TRUE(kds::isReady(ticket));

  // One line taken back is enough to make the whole ticket unready. The step is queued as an item
  // of its own kind beside the bumps.
  settled(core->kdsUnbump(ticket.lines().last().id()));
  ticket = settled(core->kdsList(std::nullopt)).first();
  EXPECT_EQ(ticket.status(), QStringLiteral("firing"));
  EXPECT_EQ(outboxKinds().count(QStringLiteral("unbump_kitchen")), 1);
  EXPECT_EQ(failure(core->kdsBump(QStringLiteral("kl-none"))).tag(), KavroError::Tag::validation);

  simcore::TestControl::setOffline(false);
  // This call sends what was waiting as well as its own bump. It also makes the ticket ready
  // again, and the wait until it leaves the board runs from here.
  settled(core->kdsBump(ticket.lines().last().id()));
  EXPECT_TRUE(outboxKinds().isEmpty()) << "sent once the service is back";
  // A ready ticket leaves the board a while after its last bump.
  advance(9min);
  EXPECT_EQ(settled(core->kdsList(std::nullopt)).size(), 1);
  // Eleven minutes after the last bump the ticket is gone, while after nine it was still there.
  // The clock now reads 09:13, a minute before the second order is due, so no new arrival plays a
  // part.
  advance(2min);
  EXPECT_TRUE(settled(core->kdsList(std::nullopt)).isEmpty());
}

}  // namespace
}  // namespace kavro
