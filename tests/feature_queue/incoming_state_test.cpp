// The queue's state against a recording fake core: reads overtaken by a replace or by a running
// accept, the preparation extra, each conflict path, decline and cancel, the accepting cycle, quiet
// and loud read failures, re-authentication, busy marks that never stay after a foreign failure, and
// the new-order alert after an answer.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app_core/chrome_state.h"
#include "app_core/reauth_request.h"
#include "feature_queue/incoming_state.h"
#include "feature_queue/queue_fakes.h"
#include "harness/report_capture.h"

namespace kavro {
namespace {

using test::orderOf;

// Carries the 409 that the conflict cases branch on. It also serves as the refused extra in the
// decline and cancel cases.
const KavroError kConflict = KavroError::server(409, QStringLiteral("conflict"), QStringLiteral("order changed"));

class IncomingTest : public ::testing::Test {
 protected:
  // Declaration order matters: core and c are references into scope, so scope has to be
  // constructed before them and destroyed after them.
  ScopedFakeClock clock;
  test::QueueScope scope;
  test::QueueCore& core = *scope.core;
  ProviderContainer& c = scope.container;

  IncomingNotifier& queue() { return c.notifier(incomingProvider); }
  const IncomingState& state() { return queue().state(); }
  // Starts the task and flushes the clock, so the next line can check the outcome. While a core
  // call is on hold the task stays suspended after the flush; such tests use launch and release
  // the call themselves.
  void run(QCoro::Task<> task) {
    launch(std::move(task));
    clock.flush();
  }
  // Gets the answer out of a coroutine by wrapping it in a second one that writes to a local
  // optional. An optional rather than a plain bool keeps "answered false" apart from "did not
  // finish".
  bool runBool(QCoro::Task<bool> task) {
    std::optional<bool> out;
    // The lambda captures nothing and takes the task and the result as parameters. Parameters live
    // in the coroutine frame, while captures would die with the temporary lambda at the end of
    // this statement. The result is a reference to the local above, so the task has to end within
    // the flush.
    launch([](QCoro::Task<bool> t, std::optional<bool>& o) -> QCoro::Task<> { o = co_await std::move(t); }(
        std::move(task), out));
    clock.flush();
    EXPECT_TRUE(out.has_value());
    return out.value_or(false);
  }
  // Joins id and status in list order, as in "a:received", so one comparison covers which orders
  // are present, their order and their status.
  QStringList ids() {
    QStringList out;
    for (const DeliveryOrderView& o : state().deliveryOrders) out << o.id() + QLatin1Char(':') + o.status();
    return out;
  }
  // Swaps the fake's whole list and runs an ordinary read. The state may already hold orders, and
  // a busy one among them is merged rather than overwritten.
  void loaded(QList<DeliveryOrderView> orders) {
    core.orders = std::move(orders);
    run(queue().loadDeliveryOrders());
  }
};

// The order of steps is the point: a read is parked, an accept finishes and replaces "a", then the
// older read returns. Applying that read would put "a" back to "received".
TEST_F(IncomingTest, AReadOvertakenByAReplaceIsDroppedAndItsLoadingFlagStillEnds) {
  loaded({orderOf("a", "received"), orderOf("b", "received")});
  core.hold("listDeliveryOrders");
  launch(queue().loadDeliveryOrders());
  clock.flush();
  EXPECT_TRUE(state().isLoadingDelivery);
  run(queue().acceptDelivery(orderOf("a", "received"), std::nullopt));
  core.orders = {orderOf("a", "received"), orderOf("b", "received")};  // what the stale read saw
  core.releaseAll("listDeliveryOrders");
  clock.flush();
  EXPECT_EQ(ids(), QStringList({"a:confirmed", "b:received"}));
  // Dropping the result must not skip the end of loading, or the flag raised before the accept
  // would stay up for good.
  EXPECT_FALSE(state().isLoadingDelivery);
}

// One read that arrives while "a" is being accepted, and the list expected after merging it.
struct BusyReadCase {
  const char* name;
  QList<DeliveryOrderView> read;
  QStringList expected;
};

class IncomingBusyRead : public IncomingTest, public ::testing::WithParamInterface<BusyReadCase> {};

TEST_P(IncomingBusyRead, KeepsTheLocalCopyOfAnOrderBeingAccepted) {
  loaded({orderOf("a", "received"), orderOf("b", "received")});
  // Holding the status call keeps the accept of "a" halfway, so "a" stays in busyOrderIds while
  // the next read lands.
  core.hold("deliverySetStatus");
  launch(queue().acceptDelivery(orderOf("a", "received"), std::nullopt));
  clock.flush();
  // The hold is on another call, so this read completes although the accept is still waiting.
  loaded(GetParam().read);
  EXPECT_EQ(ids(), GetParam().expected);
  EXPECT_EQ(state().busyOrderIds, QStringList({"a"}));
  core.releaseAll("deliverySetStatus");
  clock.flush();
  EXPECT_TRUE(state().busyOrderIds.isEmpty());
}

// Both rows start from a, b. In the first, "b" takes its new status and "a" takes its new place
// from the read, yet "a" stays "received" although the read says "preparing". In the second, the
// read lacks "a", which is kept and put after "b".
INSTANTIATE_TEST_SUITE_P(
    Rows, IncomingBusyRead,
    ::testing::Values(BusyReadCase{"StillListed", {orderOf("b", "ready"), orderOf("a", "preparing")}, {"b:ready", "a:received"}},
                      BusyReadCase{"NoLongerListedGoesLast", {orderOf("b", "ready")}, {"b:ready", "a:received"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The chosen time, whether there are settings to take the default from, and the extra call
// expected. An empty prepCalls means that no extra is sent.
struct AcceptCase {
  const char* name;
  bool settings;
  std::optional<qint64> readyIn;
  bool extraFails;
  QStringList prepCalls;
};

class IncomingAccept : public IncomingTest, public ::testing::WithParamInterface<AcceptCase> {};

// The extra is the chosen time less the default of 15: 40 sends 25, 25 sends 10, and 15 sends
// nothing. With no settings there is no default to subtract, so even 40 sends nothing.
TEST_P(IncomingAccept, SendsOnlyWhatTheChosenTimeExceedsTheDefaultBy) {
  const AcceptCase& row = GetParam();
  // Has to come before the first load, so that no read can bring a default into the state.
  if (!row.settings) core.settings.reset();
  loaded({orderOf("a", "received", QStringLiteral("R1"))});
  if (row.extraFails) core.failing.insert("deliverySetPrepTime", KavroError::validation("minutes", "too long"));
  run(queue().acceptDelivery(state().deliveryOrders.first(), row.readyIn));
  EXPECT_EQ(core.callsOf("deliverySetPrepTime"), row.prepCalls);
  // Checked in the failing row too: the status change stands even when the extra after it is
  // refused.
  EXPECT_EQ(ids(), QStringList({"a:confirmed"}));
  // The reference sits between the Unicode isolate marks U+2066 and U+2069, which keep its
  // direction apart from the text around it. They are invisible in most editors but part of the
  // comparison.
  EXPECT_EQ(scope.toast(), QStringLiteral("queue.accepted · \u2066R1\u2069")) << "a failed extra still shows the toast";
  EXPECT_FALSE(state().error);
  // A failed extra belongs to its order, so it becomes a notice on "a" while the general error
  // stays empty.
  const UiText* notice = state().noticeFor("a");
  EXPECT_EQ(notice != nullptr, row.extraFails);
  if (notice) {
    EXPECT_EQ(*notice, UiText::fromError(KavroError::validation("minutes", "too long")));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IncomingAccept,
    ::testing::Values(AcceptCase{"NoChoice", true, std::nullopt, false, {}},
                      AcceptCase{"TheDefault", true, 15, false, {}},
                      AcceptCase{"NoSettingsLoaded", false, 40, false, {}},
                      AcceptCase{"TwentyFiveMore", true, 40, false, {"deliverySetPrepTime a 25"}},
                      AcceptCase{"FailedExtraBecomesTheNotice", true, 25, true, {"deliverySetPrepTime a 10"}}),
    [](const auto& info) { return std::string(info.param.name); });

// How the step is refused, what the reread then finds, and which of three reactions follow: a
// notice on the order, the general error, or a read of the whole list.
struct ConflictCase {
  const char* name;
  KavroError error;
  std::optional<QString> detailStatus;  // none: the detail read fails
  bool notice;
  bool error_;
  bool fullRead;
};

class IncomingConflict : public IncomingTest, public ::testing::WithParamInterface<ConflictCase> {};

// Only the 409 rows lead to a reread. If the detail shows the status the accept wanted, nothing is
// said; another status leaves a notice; a failed detail read leaves the notice and falls back to
// the full list. Other errors go to the general error.
TEST_P(IncomingConflict, AStepTheServerRefusedIsRereadNotShownAsAnError) {
  const ConflictCase& row = GetParam();
  loaded({orderOf("a", "received", QStringLiteral("R1"))});
  // Forgets the list read made by the setup, so the count below sees only a read caused by the
  // conflict.
  core.calls.clear();
  core.failing.insert("deliverySetStatus", row.error);
  if (row.detailStatus)
    core.details.insert("a", orderOf("a", *row.detailStatus));
  else
    core.failing.insert("deliveryOrderDetail", KavroError::transient("later"));
  run(queue().acceptDelivery(state().deliveryOrders.first(), std::nullopt));
  EXPECT_EQ(state().noticeFor("a") != nullptr, row.notice);
  if (row.notice) {
    EXPECT_EQ(*state().noticeFor("a"), UiText::fromError(row.error));
  }
  EXPECT_EQ(state().error.has_value(), row.error_);
  EXPECT_EQ(core.callsOf("listDeliveryOrders").size(), row.fullRead ? 1 : 0);
  EXPECT_FALSE(scope.toast()) << "no accepted toast";
  EXPECT_TRUE(state().busyOrderIds.isEmpty());
  // The pointer is tested before its status is read, because the validation row is not a server
  // error. The row whose detail read fails is left out, having no reread record to compare.
  if (row.error.asServer() && row.error.asServer()->status == 409 && row.detailStatus) {
    EXPECT_EQ(ids(), QStringList({"a:" + *row.detailStatus})) << "the reread record replaces the order";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IncomingConflict,
    ::testing::Values(ConflictCase{"AlreadyAtTheTargetIsSilent", kConflict, "confirmed", false, false, false},
                      ConflictCase{"ElsewhereGetsTheNotice", kConflict, "cancelled", true, false, false},
                      ConflictCase{"FailedRereadReadsAll", kConflict, std::nullopt, true, false, true},
                      ConflictCase{"AnotherServerErrorIsShown",
                                   KavroError::server(500, "boom", "broken"), "confirmed", false, true, false},
                      ConflictCase{"AValidationErrorIsShown", KavroError::validation("status", "no"), "confirmed",
                                   false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// One way of closing an order. With no toast given, the toast from before must still be showing;
// call is the line the fake records, with the reason in brackets and then what happens to the
// stock.
struct EndCase {
  const char* name;
  bool decline;
  std::optional<QString> ref;
  std::optional<QString> toast;
  QString call;
};

class IncomingEnd : public IncomingTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(IncomingEnd, DeclineAlwaysRestoresAndToastsCancelDoesNeither) {
  const EndCase& row = GetParam();
  loaded({orderOf("a", "preparing", row.ref), orderOf("b", "received")});
  core.details.insert("a", orderOf("a", "preparing", row.ref));
  core.failing.insert("deliverySetPrepTime", kConflict);  // a failed extra leaves a notice on "a"
  // Choosing 40 against the default of 15 makes the accept send an extra, which is refused. That
  // plants the notice whose removal is checked below.
  run(queue().acceptDelivery(state().deliveryOrders.first(), 40));
  ASSERT_TRUE(state().noticeFor("a"));
  // Taken after the accept, so that a cancel can be shown to leave the earlier toast as it was.
  const std::optional<QString> before = scope.toast();
  const DeliveryOrderView order = state().deliveryOrders.first();
  // Decline has no stock argument and still records "restore". Cancel passes the choice on: false
  // is recorded as "keep", and a missing reason as "[none]".
  const bool done = row.decline ? runBool(queue().declineDelivery(order, "out of stock"))
                                 : runBool(queue().cancelDelivery(order, std::nullopt, false));
  EXPECT_TRUE(done);
  EXPECT_EQ(core.callsOf("deliveryCancel"), QStringList({row.call}));
  EXPECT_EQ(ids(), QStringList({"b:received"})) << "a closed record leaves the list";
  EXPECT_FALSE(state().noticeFor("a")) << "and takes its notice";
  EXPECT_FALSE(state().isBusy);
  EXPECT_EQ(scope.toast(), row.toast ? row.toast : before);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IncomingEnd,
    ::testing::Values(EndCase{"DeclineWithReference", true, "R9", "queue.declined · \u2066R9\u2069", "deliveryCancel a [out of stock] restore"},
                      EndCase{"DeclineWithout", true, std::nullopt, "queue.declined", "deliveryCancel a [out of stock] restore"},
                      EndCase{"CancelKeepingStock", false, "R9", std::nullopt, "deliveryCancel a [none] keep"}),
    [](const auto& info) { return std::string(info.param.name); });

// The new-order alert stands behind the toast of what the person does next. An answer to a new order
// (accept, decline) is made looking at the incoming orders: the alert does not come back after its
// toast. Anything else leaves the alert waiting for its own toast to end.
struct AlertCase {
  const char* name;
  const char* act;  // "accept", "decline", "step", "toast"
  bool alertBack;
};

class IncomingAlert : public IncomingTest, public ::testing::WithParamInterface<AlertCase> {};

// Raises the alert, performs one act, dismisses whatever toast covers the alert, then looks at
// what is in front.
TEST_P(IncomingAlert, AnAnswerToANewOrderEndsTheNewOrderAlert) {
  const AlertCase& row = GetParam();
  loaded({orderOf("a", "received", QStringLiteral("R1")), orderOf("b", "confirmed", QStringLiteral("R2"))});
  c.notifier(chromeProvider).showAlert(QStringLiteral("New online order — R1"), QStringLiteral("View"), [] {});
  // The id is kept because the alert is recognised by it later, not by its text.
  const std::optional<int> alert = c.notifier(chromeProvider).alertToastId();
  ASSERT_TRUE(alert);
  const QString act = QString::fromLatin1(row.act);
  // Accept and decline act on "a", which is still "received". The step acts on "b", already
  // "confirmed", so it does not answer a new order.
  if (act == QLatin1String("accept")) run(queue().acceptDelivery(state().deliveryOrders.first(), std::nullopt));
  if (act == QLatin1String("decline")) {
    EXPECT_TRUE(runBool(queue().declineDelivery(state().deliveryOrders.first(), "closed")));
  }
  if (act == QLatin1String("step")) run(queue().stepDelivery(state().deliveryOrders.last(), QStringLiteral("preparing")));
  if (act == QLatin1String("toast")) queue().showToast(QStringLiteral("Sent to the kitchen."), QStringLiteral("check"));
  // The toast in front, if any, ends.
  if (const std::optional<ToastData> front = c.read(appToastProvider); front && front->id != *alert)
    c.notifier(appToastProvider).dismiss(front->id);
  const std::optional<ToastData> after = c.read(appToastProvider);
  EXPECT_EQ(after && after->id == *alert, row.alertBack) << (after ? after->message.toStdString() : "none");
  // The chrome state has to agree with the toast: once the alert is over, its id is forgotten too.
  EXPECT_EQ(c.notifier(chromeProvider).alertToastId().has_value(), row.alertBack);
}

INSTANTIATE_TEST_SUITE_P(
    Acts, IncomingAlert,
    ::testing::Values(AlertCase{"Accept", "accept", false}, AlertCase{"Decline", "decline", false},
                      AlertCase{"ALaterStepOfAnotherOrder", "step", true},
                      AlertCase{"APassingToast", "toast", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused cancel leaves the order in the list, releases the busy flag and puts the error in the
// general slot.
TEST_F(IncomingTest, AFailedCancelShowsTheErrorAndAnswersFalse) {
  loaded({orderOf("a", "preparing")});
  core.failing.insert("deliveryCancel", KavroError::forbidden("delivery", "cancel"));
  EXPECT_FALSE(runBool(queue().cancelDelivery(state().deliveryOrders.first(), "late", true)));
  EXPECT_EQ(state().error, UiText::fromError(KavroError::forbidden("delivery", "cancel")));
  EXPECT_FALSE(state().isBusy);
  EXPECT_EQ(ids(), QStringList({"a:preparing"}));
}

// The words go round auto, open, closed and back to auto. A word outside that round, such as
// "paused", leads to auto.
TEST_F(IncomingTest, TheAcceptingCycleSendsTheNextOfEveryModeWord) {
  const QList<std::pair<QString, QString>> rows{
      {"auto", "open"}, {"open", "closed"}, {"closed", "auto"}, {"paused", "auto"}, {"", "auto"}};
  for (const auto& [from, to] : rows) {
    core.calls.clear();
    run(queue().cycleAccepting("outside", from));
    EXPECT_EQ(core.callsOf("deliverySetAccepting"), QStringList({"deliverySetAccepting outside " + to})) << from.toStdString();
    // The test makes no load of its own, so the cycle itself has to leave settings in the state by
    // this point, with the new mode in them.
    EXPECT_EQ(state().deliverySettings->outsideMode(), to);
    EXPECT_FALSE(state().isBusy);
  }
}

// A read failure either marks the list stale without a message or shows an error; each row expects
// one of the two.
struct ReadFailureCase {
  const char* name;
  KavroError error;
  bool stale;
  bool shown;
};

class IncomingReadFailure : public IncomingTest, public ::testing::WithParamInterface<ReadFailureCase> {};

TEST_P(IncomingReadFailure, OfflineAndTransientKeepTheListQuietly) {
  const ReadFailureCase& row = GetParam();
  loaded({orderOf("a", "received")});
  core.tickets = {test::ticketOf("t1", "open", "2026-12-14T09:00:00Z")};
  run(queue().loadOpenTickets());
  run(queue().cycleAccepting("outside", "closed"));
  core.failing.insert("deliverySetAccepting", KavroError::validation("mode", "no"));
  // This refused change puts an unrelated error in the state, so the quiet rows can show that a
  // delivery read clears an old error even when it fails itself.
  run(queue().cycleAccepting("outside", "auto"));
  ASSERT_TRUE(state().error) << "an error left by another operation";
  core.failing.insert("listDeliveryOrders", row.error);
  core.failing.insert("listOpenTickets", row.error);
  run(queue().loadDeliveryOrders());
  EXPECT_EQ(ids(), QStringList({"a:received"}));
  EXPECT_EQ(state().onlineStale, row.stale);
  EXPECT_EQ(state().error, row.shown ? std::optional(UiText::fromError(row.error)) : std::nullopt);
  EXPECT_FALSE(state().isLoadingDelivery);
  // The "Internal" row still has the delivery read's error here. Clearing it makes the next check
  // speak for the ticket read alone.
  queue().clearError();
  run(queue().loadOpenTickets());
  EXPECT_EQ(state().openTickets.size(), 1) << "tickets stay";
  EXPECT_EQ(state().error.has_value(), row.shown);
  // One successful read is enough to lift the stale mark.
  core.failing.clear();
  run(queue().loadDeliveryOrders());
  EXPECT_FALSE(state().onlineStale);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IncomingReadFailure,
    ::testing::Values(ReadFailureCase{"Offline", KavroError::offline("down"), true, false},
                      ReadFailureCase{"Transient", KavroError::transient("slow"), true, false},
                      ReadFailureCase{"Internal", KavroError::internal("bad"), false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The request is a counter. The first failure raises it to 1; without a session the second leaves
// it at 1, and the failure appears as an ordinary error instead.
TEST_F(IncomingTest, UnauthenticatedFailuresAskForSignInOnlyWithASession) {
  core.failing.insert("listDeliveryOrders", KavroError::unauthenticated("expired"));
  run(queue().loadDeliveryOrders());
  EXPECT_EQ(scope.container.read(reauthRequestProvider), 1);
  core.session.reset();
  run(queue().loadDeliveryOrders());
  EXPECT_EQ(scope.container.read(reauthRequestProvider), 1);
  EXPECT_EQ(state().error, UiText::fromError(KavroError::unauthenticated("expired")));
}

// These exceptions are not KavroError, so they pass through the operations instead of becoming an
// error in the state. The busy marks have to be released on that way out as well.
TEST_F(IncomingTest, AForeignFailureLeavesNothingBusy) {
  test::ReportCapture reported;
  loaded({orderOf("a", "received"), orderOf("b", "preparing")});
  const auto boom = std::make_exception_ptr(std::runtime_error("not the core's"));
  core.throwing.insert("deliverySetStatus", boom);
  core.throwing.insert("deliveryCancel", boom);
  core.throwing.insert("deliverySetAccepting", boom);
  run(queue().acceptDelivery(state().deliveryOrders.first(), std::nullopt));
  run(queue().stepDelivery(state().deliveryOrders.last(), "ready"));
  // Launched directly because runBool expects an answer, and a task that ends in an exception
  // gives none.
  launch(queue().declineDelivery(state().deliveryOrders.first(), "x"));
  clock.flush();
  run(queue().cycleAccepting("in_mall", "auto"));
  EXPECT_TRUE(state().busyOrderIds.isEmpty());
  EXPECT_FALSE(state().isBusy);
  // One report each for the accept, the step, the decline and the accepting cycle.
  EXPECT_EQ(reported.reports.size(), 4u) << "each failure goes on to the launcher";
  core.throwing.clear();
  // A mark left on "a" would make this accept be ignored, as a second accept of a busy order is.
  run(queue().acceptDelivery(state().deliveryOrders.first(), std::nullopt));
  EXPECT_EQ(ids().first(), "a:confirmed") << "the order takes an accept again";
}

// Both accepts start before the held status call can finish, so the second meets "a" already busy.
// A single recorded call shows that it was dropped, not queued for later.
TEST_F(IncomingTest, ASecondAcceptOfABusyOrderIsIgnored) {
  loaded({orderOf("a", "received")});
  core.hold("deliverySetStatus");
  launch(queue().acceptDelivery(state().deliveryOrders.first(), std::nullopt));
  launch(queue().acceptDelivery(state().deliveryOrders.first(), std::nullopt));
  clock.flush();
  core.releaseAll("deliverySetStatus");
  clock.flush();
  EXPECT_EQ(core.callsOf("deliverySetStatus").size(), 1);
}

TEST_F(IncomingTest, ListsCountsAndLabels) {
  // Listed out of order on purpose: "r1" is older than "r2" but comes later, "o1" and "o2" share a
  // time, and "q1" is older than both but queued, which keeps it out of the settleable list.
  core.tickets = {test::ticketOf("o1", "open", "2026-12-14T08:00:00Z"),
                  test::ticketOf("q1", "queued", "2026-12-14T07:00:00Z"),
                  test::ticketOf("r2", "ready", "2026-12-14T09:00:00Z"),
                  test::ticketOf("o2", "open", "2026-12-14T08:00:00Z"),
                  test::ticketOf("r1", "ready", "2026-12-14T06:00:00Z")};
  core.tables = {FloorTableStateView(
      {.id = TableId(QStringLiteral("t1")), .label = "T1", .seats = 4, .shape = "round", .status = "free", .width = 1, .height = 1})};
  loaded({orderOf("a", "received"), orderOf("b", "confirmed"), orderOf("c", "received")});
  run(queue().reload());
  QStringList settle;
  for (const TicketView& t : state().settleableTickets()) settle << t.id().wire();
  EXPECT_EQ(settle, QStringList({"r1", "r2", "o1", "o2"})) << "ready first, oldest first, ties in the core's order";
  EXPECT_EQ(state().billsReadyCount(), 2);
  EXPECT_EQ(state().onlineNewCount(), 2);
  // The badge adds the two counts above: 2 ready tickets and 2 orders still "received". The
  // "confirmed" order "b" is not counted.
  EXPECT_EQ(state().queueBadge(), 4);
  // The choices start at the default of 15 and go on with 10, 25 and 40 more.
  EXPECT_EQ(state().prepChoices(orderOf("a", "received")), std::optional(QList<qint64>({15, 25, 40, 55})));
  EXPECT_EQ(state().tableLabels.value(TableId(QStringLiteral("t1"))), "T1");
  EXPECT_TRUE(state().hasFloor);
}

// A language change before the first enter must not cause a read; after it, the same change reads
// the list again.
TEST_F(IncomingTest, EnterSetsTheSegmentAndALanguageChangeRereadsOnlyOnceEntered) {
  c.notifier(localeGenerationProvider).bump();
  clock.flush();
  EXPECT_TRUE(core.callsOf("listDeliveryOrders").isEmpty());
  // Returns no task to await, so the flush is what lets the reads it starts finish.
  queue().enter(QueueSegment::online);
  clock.flush();
  EXPECT_EQ(state().segment, QueueSegment::online);
  EXPECT_EQ(core.callsOf("listOpenTickets").size(), 1);
  EXPECT_EQ(core.callsOf("floorLayout").size(), 1);
  queue().enter(std::nullopt);
  clock.flush();
  EXPECT_EQ(state().segment, QueueSegment::online) << "none keeps the segment";
  c.notifier(localeGenerationProvider).bump();
  clock.flush();
  // One read for each enter and one for the second language change. The change made before
  // entering adds none.
  EXPECT_EQ(core.callsOf("listDeliveryOrders").size(), 3);
}

}  // namespace
}  // namespace kavro
