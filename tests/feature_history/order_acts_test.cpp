// The refund and void confirm steps against a fake core (the decision, fail-closed; the manager; what
// is sent; the refund checked against the sale's own refunds record, read again when the one at hand
// is another sale's) and the paging of the branch's orders.
#include <gtest/gtest.h>

#include <map>

#include "app_core/core_access.h"
#include "feature_history/order_acts.h"
#include "feature_history/order_paging.h"
#include "test_support/fake_core.h"
#include "core_bridge/generated/api/error.h"
#include "test_support/fake_kavro_bridge.h"
#include "test_support/sync_status.h"
#include "toolkit/async.h"

namespace kavro {
namespace {

using Outcome = OrderActResult::Outcome;

OrderSummaryView sale(qint64 total = 2000) {
  return OrderSummaryView({.id = OrderId(QStringLiteral("ord-1")),
                           .number = 7,
                           .subtotalMinor = total,
                           .totalMinor = total,
                           .paymentMethod = MethodId(QStringLiteral("cash")),
                           .status = QStringLiteral("paid"),
                           .createdAt = QStringLiteral("2026-12-14T08:00:00Z"),
                           .orderType = QStringLiteral("takeaway"),
                           .displayRef = QStringLiteral("0007")});
}
// Refunded and left add up to 2000, the default total of the sale: with 1500 left, 500 counts as
// already refunded.
OrderRefundsView record(const char* orderId, qint64 left) {
  return OrderRefundsView(
      {.orderId = OrderId(QString::fromLatin1(orderId)), .refundedMinor = 2000 - left, .refundableMinor = left});
}
ApprovalView approval() {
  return ApprovalView({.auxText = QStringLiteral("refunds.create"), .auxRef = QStringLiteral("apv-1")});
}

// One shape for both acts, so the decision cases can check them alike. A void leaves the amount at
// 0 with no method and no lines; a refund leaves restoreStock false.
struct Sent {
  OrderId orderId;
  qint64 amount = 0;
  std::optional<MethodId> method;
  QString reason;
  std::optional<QString> note;
  QList<RefundLinePick> lines;
  std::optional<ApprovalView> approval;
  bool restoreStock = false;
};

// Holds a fake core whose hooks log what they get, and the counters the callbacks raise. The hooks
// read the fields when they are called, so a test can change the decision or the manager's answer
// after SetUp.
class OrderActsTest : public ::testing::Test {
 protected:
  std::shared_ptr<test::FakeKavroBridge> core = std::make_shared<test::FakeKavroBridge>();
  QString decision = QStringLiteral("allow");
  QStringList decided;  // act and amount, as asked
  std::optional<Sent> sent;
  int settled = 0;
  int reauths = 0;
  int asked = 0;
  bool managerApproves = true;

  void SetUp() override {
    core->onDecideOrderAct = [this](const QString& act, const OrderId&, const std::optional<qint64>& amount) {
      // An entry reads like refunds.create:500, or orders.void:none when the act carries no
      // amount.
      decided << act + QLatin1Char(':') + (amount ? QString::number(*amount) : QStringLiteral("none"));
      // The same words go out with each decision, so they can be followed both to the manager's
      // sheet and to the error of a refusal.
      return ActDecisionView(decision, QStringLiteral("why not"));
    };
    core->onRefundOrderLinesApproved = [this](const OrderId& id, qint64 amount, const MethodId& method,
                                              const QString& reason, const std::optional<QString>& note,
                                              const QList<RefundLinePick>& lines,
                                              const std::optional<ApprovalView>& approved) {
      sent = Sent{id, amount, method, reason, note, lines, approved, false};
    };
    core->onVoidOrderApproved = [this](const OrderId& id, const QString& reason, const std::optional<QString>& note,
                                       bool restore, const std::optional<ApprovalView>& approved) {
      sent = Sent{id, 0, std::nullopt, reason, note, {}, approved, restore};
    };
  }

  ApprovalAsker asker() {
    // Stands in for the approval sheet. It checks that the decision's own words are what the
    // manager is shown, and gives no approval when managerApproves is off, as a dismissed sheet
    // would.
    return [this](const QString& reason) -> QCoro::Task<std::optional<ApprovalView>> {
      ++asked;
      EXPECT_EQ(reason, QStringLiteral("why not"));
      co_return managerApproves ? std::optional<ApprovalView>(approval()) : std::nullopt;
    };
  }
  OrderActHooks hooks() {
    return OrderActHooks{[this] { ++settled; }, [this] { ++reauths; }};
  }
  // A refund that passes every form check: 500 asked with 1500 left. The card differs from the
  // sale's cash, the note is padded with spaces and the lines are out of alphabetical order, so
  // taking the sale's method, skipping the trim or sorting the lines would show up in what is
  // sent.
  RefundRequest request(qint64 amount = 500) {
    return RefundRequest{sale(), record("ord-1", 1500), amount, QStringLiteral("quality"), MethodId(QStringLiteral("card")),
                         QStringLiteral("  left in the sun  "),
                         {RefundLinePick(QStringLiteral("b"), 1), RefundLinePick(QStringLiteral("a"), 2)}};
  }
  // The request is taken by value, so a test can keep its own copy, change one field and send it
  // again.
  OrderActResult refund(RefundRequest r) {
    QCoro::Task<OrderActResult> task = confirmRefund(core, std::move(r), asker(), hooks());
    return test::takeResult(task);
  }
  OrderActResult voidSale(std::optional<QString> reason, QString note) {
    QCoro::Task<OrderActResult> task =
        confirmVoid(core, VoidRequest{OrderId(QStringLiteral("ord-1")), std::move(reason), std::move(note)}, asker(), hooks());
    return test::takeResult(task);
  }
};

// The decision word and the manager's answer go in; the outcome, whether the act reached the core
// and whether it carried an approval come out. withApproval is looked at just when something was
// sent.
struct DecisionCase {
  const char* name;
  const char* decision;
  bool managerApproves;
  Outcome outcome;
  bool sent;
  bool withApproval;
};

class OrderActDecision : public OrderActsTest, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(OrderActDecision, OnlyAllowOrAnApprovalGoesAheadForBothActs) {
  const DecisionCase& c = GetParam();
  decision = QString::fromLatin1(c.decision);
  managerApproves = c.managerApproves;
  // The refund and the void run in turn on the same fixture, which holds both to the same rule.
  for (const bool isVoid : {false, true}) {
    // The last act's traces are cleared so the void cannot pass on what the refund left. The
    // decided list is kept on purpose, because the check at the end wants both entries.
    sent.reset();
    settled = 0;
    const OrderActResult r = isVoid ? voidSale(QStringLiteral("mistake"), QString()) : refund(request());
    EXPECT_EQ(r.outcome, c.outcome) << (isVoid ? "void" : "refund");
    EXPECT_EQ(sent.has_value(), c.sent);
    if (sent) {
      EXPECT_EQ(sent->approval.has_value(), c.withApproval);
    }
    // The settled hook runs once for an act that went through and not at all for one refused or
    // stopped.
    EXPECT_EQ(settled, c.sent ? 1 : 0);
    // A refusal shows the decision's words as they are; a dismissed manager sheet shows nothing.
    const std::optional<UiText> shown =
        c.outcome == Outcome::refused ? std::optional<UiText>(UiText::fromText(QStringLiteral("why not"))) : std::nullopt;
    EXPECT_EQ(r.error, shown);
  }
  // Each act asks for a decision exactly once, the refund first with its amount. Asking again
  // after the manager approved would add an entry here.
  EXPECT_EQ(decided, (QStringList{"refunds.create:500", "orders.void:none"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrderActDecision,
    ::testing::Values(DecisionCase{"Allow", "allow", true, Outcome::done, true, false},
                      DecisionCase{"ApprovedByAManager", "needs_approval", true, Outcome::done, true, true},
                      DecisionCase{"ManagerSheetDismissed", "needs_approval", false, Outcome::stopped, false, false},
                      DecisionCase{"Deny", "deny", true, Outcome::refused, false, false},
                      // Anything but the two exact words refuses: the act never fails open.
                      DecisionCase{"AllowInCapitals", "ALLOW", true, Outcome::refused, false, false},
                      DecisionCase{"SomethingElse", "ok", true, Outcome::refused, false, false},
                      DecisionCase{"Empty", "", true, Outcome::refused, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OrderActsTest, ARefundSendsWhatTheFormHolds) {
  ASSERT_EQ(refund(request()).outcome, Outcome::done);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->orderId, OrderId(QStringLiteral("ord-1")));
  EXPECT_EQ(sent->amount, 500);
  EXPECT_EQ(sent->method, MethodId(QStringLiteral("card")));
  EXPECT_EQ(sent->reason, QStringLiteral("quality"));
  // The padded note arrives without its outer spaces.
  EXPECT_EQ(sent->note, QStringLiteral("left in the sun"));
  ASSERT_EQ(sent->lines.size(), 2);
  // Line b was given first and stays first: the picks keep the form's order.
  EXPECT_EQ(sent->lines[0].lineId(), QStringLiteral("b"));

  // 1500 is exactly what the record has left, so this also checks that the limit itself is
  // allowed; 1501 is refused in the form cases.
  RefundRequest spaces = request(1500);
  spaces.note = QStringLiteral("   ");
  spaces.lines.clear();
  ASSERT_EQ(refund(spaces).outcome, Outcome::done);
  // A note of nothing but spaces is sent as no note, not as an empty text.
  EXPECT_EQ(sent->note, std::nullopt);
  // A refund by amount alone, with no lines picked, is valid.
  EXPECT_TRUE(sent->lines.isEmpty());
}

// The two flags say whether the form holds a reason and a method. The key names the message
// expected; without one the act stops silently, as it does for an amount of 0.
struct FormCase {
  const char* name;
  qint64 amount;
  bool reason;
  bool method;
  Outcome outcome;
  std::optional<QString> key;
};

class RefundFormCheck : public OrderActsTest, public ::testing::WithParamInterface<FormCase> {};

// The checks run in a fixed order: with both the reason and the method missing, the message is
// about the reason. Changing that order changes what the teller is told first.
TEST_P(RefundFormCheck, StopsBeforeTheCoreIsAsked) {
  const FormCase& c = GetParam();
  RefundRequest r = request(c.amount);
  if (!c.reason) r.reason.reset();
  if (!c.method) r.methodId.reset();
  const OrderActResult result = refund(r);
  EXPECT_EQ(result.outcome, c.outcome);
  EXPECT_EQ(result.error, c.key ? std::optional<UiText>(UiText::fromKey(*c.key)) : std::nullopt);
  // No decision may be asked for a form that cannot be sent, so neither a decision nor a refund is
  // logged.
  EXPECT_TRUE(decided.isEmpty());
  EXPECT_FALSE(sent);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefundFormCheck,
    ::testing::Values(FormCase{"NoAmount", 0, true, true, Outcome::stopped, std::nullopt},
                      FormCase{"NoReasonNorMethod", 100, false, false, Outcome::refused,
                               QStringLiteral("history.reason_required")},
                      FormCase{"NoMethod", 100, true, false, Outcome::refused,
                               QStringLiteral("history.refund_method_pick")},
                      FormCase{"OverWhatIsLeft", 1501, true, true, Outcome::refused,
                               QStringLiteral("history.refund_over")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OrderActsTest, WithoutTheSalesOwnRecordWhatIsLeftIsReadAgain) {
  int reads = 0;
  // What the fake core answers when the refunds are read. The hook sees later changes to it, and
  // an empty value makes the read fail with a timeout.
  std::optional<OrderRefundsView> answer = record("ord-1", 300);
  core->onListOrderRefunds = [&](const OrderId& id) {
    ++reads;
    EXPECT_EQ(id, OrderId(QStringLiteral("ord-1")));
    if (!answer) throw KavroError::transient(QStringLiteral("timeout"));
    return *answer;
  };
  // The record at hand is another sale's: 500 is within the total, but only 300 is left.
  RefundRequest r = request(500);
  // With 2000 left on ord-2, the 500 would pass if the order id were not compared. The fresh read
  // gives 300 for ord-1, and 500 is over that.
  r.refunds = record("ord-2", 2000);
  OrderActResult result = refund(r);
  EXPECT_EQ(result.outcome, Outcome::refused);
  EXPECT_EQ(result.error, UiText::fromKey(QStringLiteral("history.refund_over")));
  // The record just read comes back with the refusal, so the caller can replace the wrong one it
  // holds.
  EXPECT_EQ(result.refunds, answer);
  EXPECT_TRUE(decided.isEmpty());

  // Having no record at hand leads to the same fresh read as holding another sale's, and 300 of
  // 300 left goes through.
  r.refunds.reset();
  r.amountMinor = 300;
  EXPECT_EQ(refund(r).outcome, Outcome::done);
  EXPECT_EQ(sent->amount, 300);

  // When it cannot be read (or is not this sale's), the refund is refused: never capped by the total.
  sent.reset();
  answer.reset();
  result = refund(r);
  EXPECT_EQ(result.error, UiText::fromKey(QStringLiteral("history.refund_left_unknown")));
  // The read succeeds but answers for ord-9. Its 2000 left must not count for this sale, so the
  // answer is treated like a failed read.
  answer = record("ord-9", 2000);
  EXPECT_EQ(refund(r).error, UiText::fromKey(QStringLiteral("history.refund_left_unknown")));
  EXPECT_FALSE(sent);
  // One read for each of the four refunds above: over the limit, done, timed out, and another
  // sale's record.
  EXPECT_EQ(reads, 4);
}

TEST_F(OrderActsTest, AFailedCallIsShownAndAnExpiredSessionAsksForSignIn) {
  // Replaces the hook from SetUp. The decision still allows the refund, so the failure comes from
  // the act itself.
  core->onRefundOrderLinesApproved = [](const OrderId&, qint64, const MethodId&, const QString&,
                                        const std::optional<QString>&, const QList<RefundLinePick>&,
                                        const std::optional<ApprovalView>&) {
    throw KavroError::unauthenticated(QStringLiteral("token expired"));
  };
  const OrderActResult r = refund(request());
  EXPECT_EQ(r.outcome, Outcome::refused);
  EXPECT_EQ(r.error, UiText::fromError(KavroError::unauthenticated(QStringLiteral("token expired"))));
  // An expired session does two things: the error is shown and sign-in is asked for once. Nothing
  // was refunded, so the settled hook must stay quiet.
  EXPECT_EQ(reauths, 1);
  EXPECT_EQ(settled, 0);
}

TEST_F(OrderActsTest, AVoidNeedsAReasonAndAlwaysRestoresStock) {
  // A missing reason stops the void before any decision is asked, as it does for a refund.
  const OrderActResult none = voidSale(std::nullopt, QString());
  EXPECT_EQ(none.error, UiText::fromKey(QStringLiteral("history.reason_required")));
  EXPECT_TRUE(decided.isEmpty());
  ASSERT_EQ(voidSale(QStringLiteral("customer"), QStringLiteral("  ")).outcome, Outcome::done);
  EXPECT_EQ(sent->reason, QStringLiteral("customer"));
  EXPECT_EQ(sent->note, std::nullopt);
  // The void was requested with just an id, a reason and a note, so the restore flag is set by
  // confirmVoid itself.
  EXPECT_TRUE(sent->restoreStock);
}

// A core whose searches answer when the test says.
class GatedCore : public test::FakeKavroBridge {
 public:
  // An entry is made the first time a page is asked for. Two searches for the same page share it,
  // so completing it once answers both.
  std::map<qint32, Completer<OrderSearchPage>> pages;  // by page asked
  QList<qint32> asked;

  // Not a coroutine itself: the page is logged at the call, and the waiting is left to the helper
  // below.
  QCoro::Task<OrderSearchPage> searchOrders(const std::optional<QString>&, qint32 page) override {
    asked << page;
    return wait(pages[page].future());
  }

 private:
  // Takes the future by value, so the coroutine's frame keeps it alive while it waits.
  template <class T>
  static QCoro::Task<T> wait(Future<T> f) {
    co_return co_await f;
  }
};

OrderSearchPage page(qint32 n, bool more) {
  return OrderSearchPage({sale()}, quint32(n), 30, more);
}

TEST(OrderPaging, OnlyTheNewestLoadsPageIsTakenAndPagesCountOn) {
  auto core = std::make_shared<GatedCore>();
  core->onSyncStatus = [] { return test::syncStatusOf(0, 0, true); };
  OrderPager pager;
  // Both loads start over, so both ask for page 1 and are under way together. The single answer
  // reaches both, but the first load has been overtaken by the second and must report itself
  // stale.
  QCoro::Task<OrderPager::Load> first = pager.load(core, std::nullopt, true);
  QCoro::Task<OrderPager::Load> second = pager.load(core, QStringLiteral("voided"), true);
  core->pages[1].complete(page(1, true));
  EXPECT_EQ(test::takeResult(first).kind, OrderPager::Load::Kind::stale);
  EXPECT_EQ(test::takeResult(second).kind, OrderPager::Load::Kind::page);
  // Just one of the two answers moved the count on: page 1 was taken once, so page 2 is next.
  EXPECT_EQ(pager.nextPage(), 2);

  // A failed page is asked for again.
  QCoro::Task<OrderPager::Load> more = pager.load(core, std::nullopt, false);
  core->pages[2].fail(std::make_exception_ptr(KavroError::transient(QStringLiteral("timeout"))));
  EXPECT_THROW(test::takeResult(more), KavroError);
  // The failure left the count at 2, so trying again asks for the same page and skips no orders.
  EXPECT_EQ(pager.nextPage(), 2);

  // Offline: nothing is asked, and what was on its way is dropped.
  core->pages.erase(2);
  QCoro::Task<OrderPager::Load> inFlight = pager.load(core, std::nullopt, false);
  core->onSyncStatus = [] { return test::syncStatusOf(0, 0, false); };
  // The offline load asks the core for no page but still counts as the newest, which is why the
  // page 2 answer arriving after it is stale.
  QCoro::Task<OrderPager::Load> offline = pager.load(core, std::nullopt, true);
  EXPECT_EQ(test::takeResult(offline).kind, OrderPager::Load::Kind::offline);
  core->pages[2].complete(page(2, true));
  EXPECT_EQ(test::takeResult(inFlight).kind, OrderPager::Load::Kind::stale);
  // Four searches for five loads: the two restarts, the failed page and its retry. The offline
  // load adds none.
  EXPECT_EQ(core->asked, (QList<qint32>{1, 1, 2, 2}));
}

TEST(OrderPaging, AnUnmatchedSearchFetchesAtMostFivePagesPerText) {
  OrderPager pager;
  int fetched = 0;
  while (pager.seek(QStringLiteral("zz"), false, true, false)) ++fetched;
  // The loop ends only because seek starts to refuse, so without the cap it would run for ever.
  EXPECT_EQ(fetched, OrderPager::kMaxSeeks);
  // Frees the seeks used up above. The refusals that follow then come from their arguments: a
  // blank text, or one of the three flags turned the other way.
  pager.searchChanged();
  EXPECT_FALSE(pager.seek(QStringLiteral("  "), false, true, false));
  EXPECT_FALSE(pager.seek(QStringLiteral("zz"), true, true, false));
  EXPECT_FALSE(pager.seek(QStringLiteral("zz"), false, false, false));
  EXPECT_FALSE(pager.seek(QStringLiteral("zz"), false, true, true));
  // Shows that the refused calls had not been turned away by a spent count, and that a new text
  // can seek again.
  EXPECT_TRUE(pager.seek(QStringLiteral("zzz"), false, true, false));
}

}  // namespace
}  // namespace kavro
