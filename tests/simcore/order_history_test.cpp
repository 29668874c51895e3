// simcore's past sales through the real entry points: the till's and the branch's order lists and
// their paging, a sale's detail and refunds, refunds and voids with their decisions and a manager's
// approval (capped by what is left to refund whatever is asked), the sales figures of a seeded week
// checked against sums worked out by hand, and customers: search, creation, addresses and links.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QHash>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>

#include <SQLiteCpp/Statement.h>

#include "core_bridge/generated/api/all.h"
#include "simcore/session_core.h"
#include "simcore/sim_clock.h"
#include "simcore/test_control.h"
#include "last_sold.h"
#include "simcore_fixture.h"

namespace kavro {
namespace {

// Passed as the cart id, an empty optional means the counter's own cart. The helpers below fill
// and check out that one cart, so whatever a test adds to it beforehand ends up in the next sale.
const std::optional<CartId> kCounter;
const QString kKarak = QStringLiteral("it-karak");          // 700
const QString kCroissant = QStringLiteral("it-croissant");  // 900
const QString kLatte = QStringLiteral("it-latte");
const MethodId kCash{QStringLiteral("cash")};
const MethodId kCard{QStringLiteral("card")};
const QString kRefund = QStringLiteral("refunds.create");
const QString kVoid = QStringLiteral("orders.void");
const QString kManagerPin = QStringLiteral("9999");

// The stamps end in Z, which Qt::ISODate reads as UTC. The branch runs three hours ahead, so
// "2026-12-13T21:30:00Z" is already 00:30 on the 14th there; tests about days and hours depend on
// that gap.
QDateTime utc(const char* stamp) {
  return QDateTime::fromString(QString::fromLatin1(stamp), Qt::ISODate);
}

// The fixture of nearly every test here: a teller signed in with an open till, under a clock that
// moves only when a test moves it. The helpers go through the core as the screens do, except
// openTill and exec, which write to the store directly to make states the tests can't easily reach
// otherwise.
class SimcoreOrders : public test::SimcoreTellerFixture {
 protected:
  void SetUp() override {
    // The clock is fixed before the base fixture runs, so anything stamped during its set-up gets
    // the 14th and not the machine's own time.
    simcore::SimClock::useManual(utc("2026-12-14T07:00:00Z"));
    SimcoreTellerFixture::SetUp();
    core->setDeviceCode(QStringLiteral("T1"));
    // Sara's till, opened on the 1st with the suggested float.
    simcore::SimClock::useManual(utc("2026-12-01T05:00:00Z"));
    // The inner call has to settle first, as its amount is the opening float handed to openTill.
    // The clock stands on the 1st here, so every sale the tests make falls after the till's
    // opening.
    settled(core->openTill(settled(core->suggestedOpeningCashMinor()), std::nullopt));
    tillId = core->ownOpenTill()->tillId();
    simcore::SimClock::useManual(utc("2026-12-14T07:00:00Z"));
  }
  // The offline switch and the clock are static and outlive the fixture. Both are put back so that
  // a test that ended offline, or on a December day, does not pass that state to the next one in
  // the same process. The base fixture goes down first, still on the manual clock.
  void TearDown() override {
    SimcoreTellerFixture::TearDown();
    simcore::World::setOffline(false);
    simcore::SimClock::useSystem();
  }

  QString tillId;

  // Writes the row straight into the store, with no check by the core, so a till can belong to
  // someone who is not signed in and can be closed from the start. The stamp is stored as text
  // exactly as given, so it must have the form the store uses.
  void openTill(const QString& id, const QString& staffId, const char* openedAt, const char* status) {
    SQLite::Statement q(site->store().db(),
                        "INSERT INTO tills (id, staff_id, opening_float_minor, opened_at, status) "
                        "VALUES (?, ?, 10000, ?, ?)");
    q.bind(1, id.toStdString());
    q.bind(2, staffId.toStdString());
    q.bind(3, openedAt);
    q.bind(4, status);
    q.exec();
  }
  void exec(const std::string& sql) { site->store().db().exec(sql); }

  // One sale of `items` paid whole with `method` (cash handed over exactly).
  ReceiptView sell(const QStringList& items, const MethodId& method = kCard) {
    // Each name is one call for one piece, so a name given twice sells two. An empty list adds
    // nothing and sells what the cart already holds, which is how sales with deals or configured
    // items are finished.
    for (const QString& item : items) settled(core->cartAdd(kCounter, item, QStringLiteral("x"), 1));
    // The total is read after the last item and before checkout, because a cash sale must hand
    // over exactly that amount. A card sale tenders 0.
    const qint64 total = settled(core->cartTotals(kCounter)).totalMinor();
    return settled(core->checkout(
        kCounter, CheckoutInput({.methodId = method, .tenderedMinor = method == kCash ? total : 0})));
  }
  ReceiptView sellAt(const char* stamp, const QStringList& items, const MethodId& method = kCard) {
    // The clock stays at this stamp after the sale. Refunds and voids that follow happen at the
    // same moment unless the test moves the clock again.
    simcore::SimClock::useManual(utc(stamp));
    return sell(items, method);
  }

  // The approval is bound to the act, the sale and the amount given here: one for a refund does
  // not void, and one for 500 does not cover a refund of 600. A void has no amount and passes an
  // empty one.
  ApprovalView approval(const QString& act, const OrderId& orderId, std::optional<qint64> amount) {
    return settled(core->approveOrderAct(kManagerPin, act, orderId, amount));
  }
  // A teller's refund as the sheet sends it: the decision, then the manager when it asks for one.
  void refund(const OrderId& orderId, qint64 amount, const MethodId& method = kCash, QList<RefundLinePick> lines = {}) {
    // The helper expects a person who needs a manager, so it must run while the teller is signed
    // in and for no more than is left on the sale. A failed ASSERT leaves only this helper; the
    // calling test goes on.
    const ActDecisionView d = core->decideOrderAct(kRefund, orderId, amount);
    ASSERT_EQ(d.decision(), QStringLiteral("needs_approval")) << d.reason().toStdString();
    settled(core->refundOrderLinesApproved(orderId, amount, method, QStringLiteral("customer"), std::nullopt, lines,
                                           approval(kRefund, orderId, amount)));
  }
  // Unlike refund, this does not look at the decision first. It fetches the manager's approval and
  // voids at once, so it suits sales that are known to be synced and not yet voided.
  void voidSale(const OrderId& orderId) {
    settled(core->voidOrderApproved(orderId, QStringLiteral("mistake"), QStringLiteral("rang twice"), true,
                                    approval(kVoid, orderId, std::nullopt)));
  }
  // Looks only in the list of the signed-in person's own open till, so it fails for a sale from
  // another till or after someone else signs in. The failure is recorded without ending the test,
  // and an empty summary is returned so that the caller's own checks still run.
  OrderSummaryView summaryOf(const OrderId& orderId) {
    for (const OrderSummaryView& s : settled(core->listTillOrders()))
      if (s.id() == orderId) return s;
    ADD_FAILURE() << "not in the till's list";
    return OrderSummaryView({});
  }
};

// Two sales ten minutes apart show the order: the later one comes first, while numbers count up
// from 1 in the order of selling, so the last entry carries number 1 and the reference 0001.
TEST_F(SimcoreOrders, ATillListsItsOwnSalesNewestFirstWithTheirStatus) {
  const ReceiptView first = sellAt("2026-12-14T07:10:00Z", {kKarak}, kCash);
  const ReceiptView second = sellAt("2026-12-14T07:20:00Z", {kCroissant, kKarak});
  const QList<OrderSummaryView> list = settled(core->listTillOrders());
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0].id(), second.orderId());
  EXPECT_EQ(list[1].id(), first.orderId());
  const OrderSummaryView s = list[1];
  EXPECT_EQ(s.number(), 1);
  EXPECT_EQ(s.displayRef(), QStringLiteral("0001"));
  EXPECT_EQ(s.totalMinor(), 700);
  EXPECT_EQ(s.paymentMethod(), kCash);
  EXPECT_EQ(s.status(), QStringLiteral("paid"));
  EXPECT_EQ(s.orderType(), QStringLiteral("takeaway"));
  EXPECT_EQ(s.createdAt(), QStringLiteral("2026-12-14T07:10:00.000Z"));
  EXPECT_FALSE(s.queued());

  // The same list by the till's id; another person's till needs the right to read the branch's tills.
  EXPECT_EQ(settled(core->listOrdersForTill(tillId)).size(), 2);
  // The till is the manager's, so the teller is refused as forbidden, while an id that no till has
  // is a validation error. Once the manager signs in the same call succeeds with an empty list, as
  // nothing was sold on that till.
  openTill(QStringLiteral("till-old"), QStringLiteral("stf-manager-01"), "2026-11-01T00:00:00.000Z", "closed");
  EXPECT_EQ(failure(core->listOrdersForTill(QStringLiteral("till-old"))).tag(), KavroError::Tag::forbidden);
  EXPECT_EQ(failure(core->listOrdersForTill(QStringLiteral("till-none"))).tag(), KavroError::Tag::validation);
  signIn("9999");
  EXPECT_TRUE(settled(core->listOrdersForTill(QStringLiteral("till-old"))).isEmpty());
  // Without an open till of one's own there is no list.
  EXPECT_TRUE(settled(core->listTillOrders()).isEmpty());
}

// The virtual machine's steps of the statements `run` makes on the store that read the orders (the
// lists and their totals; not the outbox's own sending, which going online starts): the work the lists
// do, in a measure that does not depend on the machine or its load.
template <class F>
qint64 stepsOf(SQLite::Database& db, F run) {
  // The count lives on this stack frame and its address goes to SQLite as the callback's context.
  // The lambda captures nothing because it has to convert to a plain C function pointer.
  qint64 steps = 0;
  // The profile event comes when a statement finishes, so its step counter is complete by then.
  // The trace belongs to this one connection: work done through another connection is not counted,
  // and a trace set earlier on this one is replaced.
  sqlite3_trace_v2(
      db.getHandle(), SQLITE_TRACE_PROFILE,
      [](unsigned, void* into, void* statement, void*) {
        auto* stmt = static_cast<sqlite3_stmt*>(statement);
        const std::string sql = sqlite3_sql(stmt);
        // The filter goes by the statement's text. A query on the orders that is written another
        // way, with a different spacing or a lower-case keyword for example, would drop out of the
        // count, so keep this in step with how the store words its queries.
        if (sql.find("FROM orders") != std::string::npos || sql.find("order_tally") != std::string::npos)
          *static_cast<qint64*>(into) += sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
        return 0;
      },
      &steps);
  // The trace is taken off right after the run, before `steps` goes out of scope. Left in place,
  // the callback would write through a dangling pointer at the next matching statement.
  run();
  sqlite3_trace_v2(db.getHandle(), 0, nullptr, nullptr);
  return steps;
}

// A sale still waiting in the outbox says so in the lists, and a page of them costs the same however
// many other sales are stored or wait to be sent (an offline shift queues every sale): the branch's
// total is kept, not counted, the voided ones are found by index, and each listed sale finds its
// outbox entry by index.
TEST_F(SimcoreOrders, AListCostsTheSameHoweverManySalesAreStoredOrWaiting) {
  // Both sales are made offline so that each leaves an entry in the outbox. The second one's entry
  // is then marked dead, which gives one sale that shows as queued and one that shows as failed.
  simcore::TestControl::setOffline(true);
  const ReceiptView first = sellAt("2026-12-14T07:10:00Z", {kKarak});
  const ReceiptView second = sellAt("2026-12-14T07:20:00Z", {kCroissant});
  exec("UPDATE outbox SET state = 'dead' WHERE json_extract(payload, '$.orderId') = '" +
       second.orderId().wire().toStdString() + "'");
  SQLite::Database& db = site->store().db();
  struct Lists {
    qint64 steps = 0;
    QList<OrderSummaryView> till;
    OrderSearchPage all{{}, 0, 0, false};
    OrderSearchPage voided{{}, 0, 0, false};
  };
  // One run reads all three lists under a single step count. The till's list is read first, while
  // still offline, because going online starts the outbox's sending and the first sale could then
  // stop reading as queued. It ends offline again so that every run starts the same way.
  const auto lists = [&] {
    Lists out;
    out.steps = stepsOf(db, [&] {
      out.till = settled(core->listTillOrders());
      simcore::TestControl::setOffline(false);  // the branch's list is the service's
      out.all = settled(core->searchOrders(std::nullopt, 1));
      out.voided = settled(core->searchOrders(QStringLiteral("voided"), 1));
      simcore::TestControl::setOffline(true);
    });
    return out;
  };
  const Lists two = lists();
  // Without this check the comparison at the end would prove nothing: with no steps counted it
  // would come down to 0 against 0 and pass.
  ASSERT_GT(two.steps, 0) << "the lists ran on a connection this test does not watch";
  ASSERT_EQ(two.till.size(), 2);
  EXPECT_EQ(two.till[0].status(), QStringLiteral("failed"));
  EXPECT_TRUE(two.till[1].queued());
  EXPECT_EQ(two.till[1].id(), first.orderId());
  EXPECT_EQ(two.all.total(), 2u);
  EXPECT_EQ(two.voided.total(), 0u);

  // Sales of another day, one in ten voided, each with its entry still in the outbox.
  std::string columns, values;
  // The column list is read from the table itself, so the copies below stay valid when a column is
  // added to orders: a column not named in `made` takes the first sale's value.
  SQLite::Statement info(db, "SELECT name FROM pragma_table_info('orders')");
  while (info.executeStep()) {
    const std::string c = info.getColumn(0).getString();
    // The columns that must differ from the first sale, as SQL over the counter i. With i = 30 the
    // row is 'past-30', number 1030 and voided, with i = 31 it is not voided. No till, so the rows
    // stay out of the till's list, and a date on the 1st, so they sort behind the two real sales.
    const std::map<std::string, std::string> made{{"id", "'past-' || i"},
                                                  {"number", "1000 + i"},
                                                  {"display_ref", "'P' || i"},
                                                  {"till_id", "NULL"},
                                                  {"created_at", "'2026-12-01T08:00:00.000Z'"},
                                                  {"voided_at", "CASE WHEN i % 10 = 0 THEN '2026-12-01T09:00:00Z' END"}};
    columns += (columns.empty() ? "" : ", ") + c;
    values += (values.empty() ? "" : ", ") + (made.count(c) ? made.at(c) : "src." + c);
  }
  // Inserts the rows from `from` to `to`, both included: the recursion adds one while i is below
  // `to`. Ranges must not overlap between calls, since the ids are made from i alone.
  const auto addPastSales = [&](int from, int to) {
    const std::string n = "WITH RECURSIVE n(i) AS (SELECT " + std::to_string(from) + " UNION ALL SELECT i + 1 FROM n WHERE i < " +
                          std::to_string(to) + ") ";
    // The counter is joined with exactly one source row, the first sale, so each i gives one
    // order. The "src." before the copied columns keeps them apart from the counter's own column.
    exec(n + "INSERT INTO orders (" + columns + ") SELECT " + values + " FROM n, orders src WHERE src.id = '" +
         first.orderId().wire().toStdString() + "'");
    // Refused by the service, so they stay in the outbox while the branch's list is asked online.
    exec(n + "INSERT INTO outbox (kind, payload, state, queued_at) SELECT 'create_order', "
             "json_object('orderId', 'past-' || i), 'dead', '2026-12-01T08:00:00Z' FROM n");
  };
  addPastSales(1, 500);
  // The 500 copies and the two real sales make 502, and every tenth copy is voided, which makes
  // 50. The two real sales take the first two places of the branch's list, so index 3 is one of
  // the copies. The voided copies have dead outbox entries too, yet read as voided: the void
  // outranks the failed sending.
  const Lists some = lists();
  EXPECT_EQ(some.till.size(), 2);
  EXPECT_EQ(some.all.total(), 502u);
  EXPECT_EQ(some.all.orders().size(), 20);
  EXPECT_EQ(some.all.orders()[0].id(), second.orderId());
  EXPECT_EQ(some.all.orders()[3].status(), QStringLiteral("failed")) << "a stored sale still in the outbox";
  EXPECT_EQ(some.voided.total(), 50u);
  ASSERT_EQ(some.voided.orders().size(), 20);
  EXPECT_EQ(some.voided.orders()[0].status(), QStringLiteral("voided"));

  // Another 1000 copies, so 1502 sales and 50 + 100 = 150 voided. The step count may grow by a
  // twentieth at most: 2000 steps before would allow 2100 now. A list that scanned or counted all
  // the rows would take about three times the steps and go far over that.
  addPastSales(501, 1500);
  const Lists many = lists();
  EXPECT_EQ(many.all.total(), 1502u);
  EXPECT_EQ(many.voided.total(), 150u);
  EXPECT_EQ(many.all.orders().size(), 20);
  // Three times the sales and the waiting entries, the same pages: the same work.
  EXPECT_LE(many.steps, some.steps + some.steps / 20) << some.steps << " steps with 500 more sales, " << many.steps
                                                      << " with 1500";
  simcore::TestControl::setOffline(false);
}

// The clock moves a minute before each sale, so no two share a moment and newest first has one
// answer. 23 sales at 20 to a page give pages of 20 and 3.
TEST_F(SimcoreOrders, TheBranchSearchPagesNewestFirstAndFiltersVoided) {
  for (int i = 0; i < 23; ++i) {
    simcore::SimClock::advance(std::chrono::minutes(1));
    sell({kKarak});
  }
  const QList<OrderSummaryView> all = settled(core->listTillOrders());
  // The list is newest first and starts with number 23, so index 3 is sale number 20. Voiding it
  // does not take it out of the unfiltered search, whose total stays 23.
  voidSale(all[3].id());

  const OrderSearchPage first = settled(core->searchOrders(std::nullopt, 1));
  EXPECT_EQ(first.orders().size(), 20);
  EXPECT_EQ(first.total(), 23u);
  EXPECT_TRUE(first.hasMore());
  EXPECT_EQ(first.orders()[0].number(), 23);
  const OrderSearchPage second = settled(core->searchOrders(std::nullopt, 2));
  EXPECT_EQ(second.orders().size(), 3);
  EXPECT_EQ(second.page(), 2u);
  EXPECT_FALSE(second.hasMore());
  EXPECT_EQ(second.orders().last().number(), 1);
  // A page past the end is an empty page and not an error. Pages count from 1, so page 0 further
  // down is refused, as is a status filter the search does not know.
  EXPECT_TRUE(settled(core->searchOrders(std::nullopt, 3)).orders().isEmpty());

  const OrderSearchPage voided = settled(core->searchOrders(QStringLiteral("voided"), 1));
  ASSERT_EQ(voided.orders().size(), 1);
  EXPECT_EQ(voided.total(), 1u);
  EXPECT_EQ(voided.orders()[0].id(), all[3].id());
  EXPECT_EQ(voided.orders()[0].status(), QStringLiteral("voided"));

  EXPECT_EQ(failure(core->searchOrders(std::nullopt, 0)).tag(), KavroError::Tag::validation);
  EXPECT_EQ(failure(core->searchOrders(QStringLiteral("paid"), 1)).tag(), KavroError::Tag::validation);
  // The branch's list is the service's: not while it cannot be reached.
  simcore::TestControl::setOffline(true);
  EXPECT_EQ(failure(core->searchOrders(std::nullopt, 1)).tag(), KavroError::Tag::offline);
}

// The croissants and their deal go into the counter's cart first, and sell then adds the karak and
// pays for everything. The two single croissants become one line of two. Before the deal that is 2
// × 900 + 700 = 2500.
TEST_F(SimcoreOrders, ASaleReadsBackItsLinesDealsAndRefunds) {
  settled(core->cartAdd(kCounter, kCroissant, QStringLiteral("x"), 1));
  settled(core->cartAdd(kCounter, kCroissant, QStringLiteral("x"), 1));
  settled(core->cartApplyDeal(kCounter, QStringLiteral("deal-2-croissants")));
  const ReceiptView sale = sell({kKarak}, kCash);
  ASSERT_EQ(sale.deals().size(), 1);
  const qint64 deal = sale.deals()[0].amountMinor();

  const OrderDetailView detail = settled(core->orderDetail(sale.orderId()));
  EXPECT_EQ(detail.subtotalMinor(), sale.subtotalMinor());
  EXPECT_EQ(detail.shownSubtotalMinor(), 2500);  // before the deal, which is shown under it
  EXPECT_EQ(detail.taxMinor(), sale.taxMinor());
  ASSERT_EQ(detail.deals().size(), 1);
  EXPECT_EQ(detail.deals()[0].amountMinor(), deal);
  ASSERT_EQ(detail.lines().size(), 2);
  EXPECT_EQ(detail.lines()[0].name(), QStringLiteral("Butter croissant"));
  EXPECT_EQ(detail.lines()[0].qty(), 2);

  const QList<RefundableLineView> lines = settled(core->refundableLines(sale.orderId()));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].qty(), 2);
  EXPECT_EQ(lines[0].refundableQty(), 2);
  EXPECT_EQ(lines[0].unitMinor(), 900);

  // One croissant back, then what is left of the sale.
  refund(sale.orderId(), 900, kCash, {RefundLinePick(lines[0].lineId(), 1)});
  // The second refund names an amount and no lines. Together with the 900 for one croissant it
  // brings the refunded sum to exactly the total, which turns the sale's status to refunded.
  refund(sale.orderId(), sale.totalMinor() - 900);
  const OrderRefundsView record = settled(core->listOrderRefunds(sale.orderId()));
  EXPECT_EQ(record.orderId(), sale.orderId());
  EXPECT_EQ(record.refundedMinor(), sale.totalMinor());
  EXPECT_EQ(record.refundableMinor(), 0);
  ASSERT_EQ(record.refunds().size(), 2);
  // The refunds come back in the order they were made, the oldest first, unlike the lists of
  // sales.
  EXPECT_EQ(record.refunds()[0].amountMinor(), 900);
  EXPECT_EQ(record.refunds()[0].method(), kCash);
  // The caption is built from the reason's label, the name of the person who refunded and the
  // stamp as the session formats it. The manager who approved is not named in it.
  EXPECT_EQ(record.refunds()[0].caption(), QStringLiteral("Customer request · Sara Nadim · ") +
                                               core->formatStamp(record.refunds()[0].auxStamp()));
  ASSERT_EQ(record.refunds()[0].lines().size(), 1);
  EXPECT_EQ(record.refunds()[0].lines()[0].qty(), 1);
  EXPECT_TRUE(record.refunds()[1].lines().isEmpty());
  EXPECT_FALSE(record.refunds()[0].queued());
  // Pieces and money are counted apart. No money is left to refund, but only one of the two
  // croissants was ever picked on a refund, so one still counts as refundable here.
  EXPECT_EQ(settled(core->refundableLines(sale.orderId()))[0].refundableQty(), 1);
  EXPECT_EQ(summaryOf(sale.orderId()).status(), QStringLiteral("refunded"));
}

// A refund that goes wrong: what the decision says, what the refund call says, and that nothing was kept.
struct RefundRefusal {
  const char* name;
  const char* pin;                  // who is signed in
  // The decided and the sent amount are separate so that a case can have one sum approved and then
  // ask for another, as in the case with 500 approved and 600 sent.
  qint64 decided;                   // the amount the decision and the approval are for
  qint64 sent;                      // the amount the refund asks for
  const char* decision;             // expected
  // Empty when the approval is not expected to fail. When it is set, the test tries a wrong PIN,
  // expects this error and goes on without an approval.
  std::optional<KavroError::Tag> approvalFails;  // the manager's PIN is refused
  KavroError::Tag refused;
};

class SimcoreRefundRefusal : public SimcoreOrders, public ::testing::WithParamInterface<RefundRefusal> {};

// Each case starts from the same sale with 600 left of 1600, and must end with the same 600. The
// first refund has to come before the change of person, since the helper expects the teller.
TEST_P(SimcoreRefundRefusal, LeavesTheSaleAsItWas) {
  const RefundRefusal& c = GetParam();
  const ReceiptView sale = sell({kKarak, kCroissant}, kCash);  // 1600
  refund(sale.orderId(), 1000);                                 // 600 left
  if (QLatin1String(c.pin) != QLatin1String("1111")) signIn(c.pin);

  EXPECT_EQ(core->decideOrderAct(kRefund, sale.orderId(), c.decided).decision(), QString::fromLatin1(c.decision));
  // Stays empty when the decision was to deny or the PIN was refused. A manager whose decision is
  // "allow" still gets an approval here, so that case fails on the amount alone.
  std::optional<ApprovalView> approved;
  if (c.approvalFails) {
    EXPECT_EQ(failure(core->approveOrderAct(QStringLiteral("4321"), kRefund, sale.orderId(), c.decided)).tag(),
              *c.approvalFails);
  } else if (QLatin1String(c.decision) != QLatin1String("deny")) {
    approved = approval(kRefund, sale.orderId(), c.decided);
  }
  // The refund is sent even when the decision said no or no approval was given. The call must
  // refuse by itself and not count on the screen having asked for the decision first.
  const KavroError e = failure(core->refundOrderLinesApproved(sale.orderId(), c.sent, kCash, QStringLiteral("quality"),
                                                              std::nullopt, {}, approved));
  EXPECT_EQ(e.tag(), c.refused) << e.what();
  // Whoever made the attempt, the record is read back as the teller, so the last check is the same
  // for every case.
  signIn("1111");
  EXPECT_EQ(settled(core->listOrderRefunds(sale.orderId())).refundableMinor(), 600);
}

// All cases have 600 left. An amount over that is a validation error, for the manager's 601 as for
// the teller's 700. A missing right, a missing approval or one for too little is forbidden, even
// when the amount itself would fit. The case names become part of the test names, so they must be
// unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Refunds, SimcoreRefundRefusal,
    ::testing::Values(
        // More than is left, whatever the manager approved: the core caps it.
        RefundRefusal{"OverTheRemainder", "1111", 700, 700, "deny", std::nullopt, KavroError::Tag::validation},
        RefundRefusal{"ApprovedForLessThanSent", "1111", 500, 600, "needs_approval", std::nullopt,
                      KavroError::Tag::forbidden},
        RefundRefusal{"WrongManagerPin", "1111", 600, 600, "needs_approval", KavroError::Tag::validation,
                      KavroError::Tag::forbidden},
        RefundRefusal{"WithoutPermission", "2222", 600, 600, "deny", std::nullopt, KavroError::Tag::forbidden},
        RefundRefusal{"ManagerOverTheRemainder", "9999", 600, 601, "allow", std::nullopt,
                      KavroError::Tag::validation}),
    [](const auto& info) { return std::string(info.param.name); });

// Each refusal changes one thing about a refund that would otherwise be accepted: a sale of one
// karak, 700 by card.
TEST_F(SimcoreOrders, RefundLinesAndMethodsAreChecked) {
  const ReceiptView sale = sell({kKarak}, kCard);
  const QString line = settled(core->refundableLines(sale.orderId()))[0].lineId();
  const auto refused = [&](qint64 amount, const MethodId& method, const QString& reason, QList<RefundLinePick> picks) {
    std::optional<ApprovalView> approved;
    // The approval is fetched for exactly the amount sent, so a refusal comes from the argument
    // under test and not from a missing approval. For an amount of 0 none is asked for.
    if (amount > 0) approved = approval(kRefund, sale.orderId(), amount);
    return failure(core->refundOrderLinesApproved(sale.orderId(), amount, method, reason, std::nullopt, picks, approved))
        .tag();
  };
  // The line holds one karak, so picking two of it is refused, as is picking from a line the sale
  // does not have.
  EXPECT_EQ(refused(700, kCard, QStringLiteral("customer"), {RefundLinePick(line, 2)}), KavroError::Tag::validation);
  EXPECT_EQ(refused(700, kCard, QStringLiteral("customer"), {RefundLinePick(QStringLiteral("ol-x"), 1)}),
            KavroError::Tag::validation);
  EXPECT_EQ(refused(700, kCard, QStringLiteral("because"), {}), KavroError::Tag::validation);
  EXPECT_EQ(refused(700, MethodId(QStringLiteral("gold")), QStringLiteral("customer"), {}), KavroError::Tag::validation);
  EXPECT_EQ(refused(0, kCard, QStringLiteral("customer"), {}), KavroError::Tag::validation);
  // Money goes back through the ordering platform only for a sale it took.
  EXPECT_EQ(refused(700, MethodId(QStringLiteral("online")), QStringLiteral("customer"), {}), KavroError::Tag::validation);

  // Cash leaves a drawer: not without an open till. A card refund needs none.
  exec("UPDATE tills SET status = 'closed'");
  EXPECT_EQ(refused(700, kCash, QStringLiteral("customer"), {}), KavroError::Tag::validation);
  // The whole 700 can still go back to the card, which also shows that none of the refused
  // attempts above took anything from the remainder.
  refund(sale.orderId(), 700, kCard);
  EXPECT_EQ(settled(core->listOrderRefunds(sale.orderId())).refundableMinor(), 0);
}

// Goes through the refusals before the void itself, because each of them must leave the sale open
// to be voided afterwards.
TEST_F(SimcoreOrders, AVoidNeedsItsApprovalAndHappensOnce) {
  const ReceiptView sale = sell({kKarak});
  const ActDecisionView d = core->decideOrderAct(kVoid, sale.orderId(), std::nullopt);
  EXPECT_EQ(d.decision(), QStringLiteral("needs_approval"));
  EXPECT_EQ(d.reason(), QStringLiteral("A manager must approve voiding this sale."));
  EXPECT_EQ(failure(core->voidOrderApproved(sale.orderId(), QStringLiteral("mistake"), std::nullopt, true, std::nullopt))
                .tag(),
            KavroError::Tag::forbidden);
  // An approval of a refund does not void.
  EXPECT_EQ(failure(core->voidOrderApproved(sale.orderId(), QStringLiteral("mistake"), std::nullopt, true,
                                            approval(kRefund, sale.orderId(), 700)))
                .tag(),
            KavroError::Tag::forbidden);
  // The approval is the right one here, so the refusal is about the reason: "wrong_order" is not
  // among the accepted ones, which gives a validation error and not forbidden.
  EXPECT_EQ(failure(core->voidOrderApproved(sale.orderId(), QStringLiteral("wrong_order"), std::nullopt, true,
                                            approval(kVoid, sale.orderId(), std::nullopt)))
                .tag(),
            KavroError::Tag::validation);

  voidSale(sale.orderId());
  const OrderSummaryView s = summaryOf(sale.orderId());
  EXPECT_EQ(s.status(), QStringLiteral("voided"));
  EXPECT_TRUE(settled(core->orderReceiptView(sale.orderId())).voided());
  // After the void both acts are denied and nothing is refundable, although no refund was ever
  // made. A second void fails with a validation error even with a fresh approval from the manager.
  EXPECT_EQ(core->decideOrderAct(kVoid, sale.orderId(), std::nullopt).decision(), QStringLiteral("deny"));
  EXPECT_EQ(core->decideOrderAct(kRefund, sale.orderId(), 100).decision(), QStringLiteral("deny"));
  EXPECT_EQ(settled(core->listOrderRefunds(sale.orderId())).refundableMinor(), 0);
  EXPECT_EQ(failure(core->voidOrderApproved(sale.orderId(), QStringLiteral("mistake"), std::nullopt, true,
                                            approval(kVoid, sale.orderId(), std::nullopt)))
                .tag(),
            KavroError::Tag::validation);

  // A manager voids alone; a waiter may ask; nobody signed in is refused.
  const ReceiptView other = sell({kKarak});
  signIn("9999");
  EXPECT_EQ(core->decideOrderAct(kVoid, other.orderId(), std::nullopt).decision(), QStringLiteral("allow"));
  settled(core->voidOrderApproved(other.orderId(), QStringLiteral("other"), std::nullopt, true, std::nullopt));
  settled(core->logout(false));
  EXPECT_EQ(core->decideOrderAct(kVoid, other.orderId(), std::nullopt).decision(), QStringLiteral("deny"));
}

// The item sheet offers an item as it was last sold: the kept last sale of every item agrees with the
// sales after each step, and the latte's sheet shows the size of its newest sale not voided.
TEST_F(SimcoreOrders, AnItemsLastSaleFollowsSalesRefundsAndVoids) {
  // Every latte has oat milk and differs only in size, so the size on the sheet tells which sale
  // it was taken from. The lattes go into the cart in the order given, the other items after them,
  // and all are paid as one sale.
  const auto sellLattes = [&](const char* stamp, std::initializer_list<const char*> sizes, QStringList others = {}) {
    simcore::SimClock::useManual(utc(stamp));
    for (const char* size : sizes)
      settled(core->cartAddConfigured(kCounter, kLatte, QString::fromLatin1(size),
                                      {AddonSelection(QStringLiteral("ad-milk-oat"), 1)}, {}, 1, std::nullopt));
    return sell(others).orderId();
  };
  // Filled in by the steps as they run and read by later ones through the reference captures. The
  // steps therefore build on each other and cannot be reordered or run alone.
  OrderId early, newer, sameMoment, twoLattes;
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* sheet;  // the latte's size on its sheet, "-" for none
  };
  // The sale's own time decides, not the order of ringing: Small at 07:05, rung last, does not
  // replace Medium from 07:20. At equal times the sale rung later wins, and within one sale the
  // later line, so Small then Large shows Large. A refund changes nothing, while a void brings
  // back the newest sale that still stands.
  const Step steps[] = {
      {"nothing sold yet", [] {}, "-"},
      {"a sale", [&] { early = sellLattes("2026-12-14T07:10:00Z", {"Large"}, {kKarak}); }, "Large"},
      {"a newer sale", [&] { newer = sellLattes("2026-12-14T07:20:00Z", {"Medium"}, {kCroissant}); }, "Medium"},
      {"a refund of the older one", [&] { refund(early, 500); }, "Medium"},
      {"a sale rung with the clock set back", [&] { sellLattes("2026-12-14T07:05:00Z", {"Small"}); }, "Medium"},
      {"the newer sale voided", [&] { voidSale(newer); }, "Large"},
      {"a sale at the same moment as the last", [&] { sameMoment = sellLattes("2026-12-14T07:10:00Z", {"Medium"}); },
       "Medium"},
      {"two lattes in one sale", [&] { twoLattes = sellLattes("2026-12-14T07:30:00Z", {"Small", "Large"}); }, "Large"},
      {"the two newest voided", [&] { voidSale(twoLattes);
         // With the 07:30 sale gone, two sales remain at 07:10, Large and then Medium. Voiding the
         // Medium one leaves the first Large as the newest, which the sheet must find again from
         // the history.
         voidSale(sameMoment); }, "Large"},
      {"every sale but the clock's set back one voided", [&] { voidSale(early); }, "Small"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    // Compares the kept last sale of every item with one worked out from the sales, and gives a
    // line for each difference. Joined into one string and compared with an empty one, a failure
    // prints those lines.
    EXPECT_EQ(test::lastSalesAgainstHistory(site->store().db()).join(QLatin1Char('\n')).toStdString(), "");
    const std::optional<LastItemConfig> last = core->lastItemConfig(kLatte);
    // "-" stands for no last sale at all and "?" for a last sale without a size, so the two cannot
    // be confused in a failure message.
    EXPECT_EQ((last ? last->sizeLabel().value_or(QStringLiteral("?")) : QStringLiteral("-")).toStdString(), step.sheet);
  }
}

// The sale itself goes through offline, but the service does not have it yet. The manager's
// approval can still be given, and the refund is refused all the same, as a validation error
// because of the sale's state.
TEST_F(SimcoreOrders, ASaleStillInTheOutboxIsNeitherVoidedNorRefunded) {
  simcore::TestControl::setOffline(true);
  const ReceiptView sale = sell({kKarak}, kCash);
  EXPECT_TRUE(summaryOf(sale.orderId()).queued());
  EXPECT_EQ(core->decideOrderAct(kVoid, sale.orderId(), std::nullopt).decision(), QStringLiteral("deny"));
  EXPECT_EQ(core->decideOrderAct(kRefund, sale.orderId(), 700).reason(),
            QStringLiteral("This sale has not synced yet, so it can't be refunded."));
  EXPECT_EQ(failure(core->refundOrderLinesApproved(sale.orderId(), 700, kCash, QStringLiteral("customer"), std::nullopt,
                                                   {}, approval(kRefund, sale.orderId(), 700)))
                .tag(),
            KavroError::Tag::validation);
  // Going back online sends the waiting sale. It then no longer reads as queued, and the same
  // refund of 700 goes through.
  simcore::TestControl::setOffline(false);
  EXPECT_FALSE(summaryOf(sale.orderId()).queued());
  refund(sale.orderId(), 700);
}

// The sale is dated the 13th and the till was opened on the 1st, so both belong to the same shift.
// Moving the opening to the 14th puts the sale before it, and the plan then reports another shift.
TEST_F(SimcoreOrders, TheMethodPlanOffersTheSaleMethodAndTellsAnotherShift) {
  const RefundMethodPlan plan = core->refundMethodPlan(kCard, QStringLiteral("2026-12-13T10:00:00.000Z"));
  EXPECT_EQ(plan.defaultMethodId(), kCard);
  EXPECT_GE(plan.choices().size(), 2);
  // Cash heads the choices, although the method picked in advance is the one the sale was paid
  // with.
  EXPECT_EQ(plan.choices()[0].methodId(), kCash);
  EXPECT_FALSE(plan.otherShift());  // the till opened on the 1st
  exec("UPDATE tills SET opened_at = '2026-12-14T05:00:00.000Z'");
  EXPECT_TRUE(core->refundMethodPlan(kCard, QStringLiteral("2026-12-13T10:00:00.000Z")).otherShift());
  // A method no longer offered falls back to cash.
  EXPECT_EQ(core->refundMethodPlan(MethodId(QStringLiteral("gold")), QStringLiteral("2026-12-14T06:00:00.000Z")).defaultMethodId(),
            kCash);
  // The sale's time has to be a readable stamp, as the shift is worked out from it. Text that is
  // no date throws instead of giving a plan.
  EXPECT_THROW(core->refundMethodPlan(kCard, QStringLiteral("yesterday")), KavroError);
  // The online tender is offered back only to a sale it paid.
  const auto offers = [&](const MethodId& saleMethod) {
    const RefundMethodPlan plan = core->refundMethodPlan(saleMethod, QStringLiteral("2026-12-13T10:00:00.000Z"));
    for (const PaymentMethodChoice& c : plan.choices())
      if (c.methodId() == MethodId(QStringLiteral("online"))) return true;
    return false;
  };
  EXPECT_FALSE(offers(kCard));
  EXPECT_TRUE(offers(MethodId(QStringLiteral("online"))));
}

// A week of sales, its refunds and a void; the figures below are worked out by hand.
class SimcoreMetrics : public SimcoreOrders {
 protected:
  // The sales are rung in time order, each moving the clock to its own stamp. The void and both
  // refunds happen at noon on the 14th, so yesterday's sale is refunded today, which separates
  // refunds by day of sale from refunds by day of issue. The clock then stays at noon, and that
  // makes the 14th "today" for every metrics test.
  void SetUp() override {
    SimcoreOrders::SetUp();
    sellAt("2026-12-06T09:00:00Z", {kKarak});                          // the 6th, before the week: 700
    sellAt("2026-12-08T06:30:00Z", {kKarak}, kCash);                   // the 8th: 700
    sellAt("2026-12-11T10:00:00Z", {kCroissant});                      // the 11th: 900
    const ReceiptView yesterday = sellAt("2026-12-13T20:30:00Z", {kKarak, kCroissant});  // 23:30 on the 13th: 1600
    const ReceiptView earliest = sellAt("2026-12-13T21:30:00Z", {kKarak}, kCash);        // 00:30 on the 14th, local: 700
    sellAt("2026-12-14T07:15:00Z", {kCroissant, kCroissant});          // 10:15: 1800
    const ReceiptView voided = sellAt("2026-12-14T08:00:00Z", {kKarak}, kCash);
    simcore::SimClock::useManual(utc("2026-12-14T09:00:00Z"));         // noon, local
    voidSale(voided.orderId());
    refund(yesterday.orderId(), 900, kCard);
    refund(earliest.orderId(), 700);
    // Only after the void and the refunds: the refund helper expects a person who needs approval.
    // The figures themselves are closed to the teller, so the tests read them as the manager.
    signIn("9999");
  }
  PosMetricsView figures(const char* preset, std::optional<QString> from = {}, std::optional<QString> to = {}) {
    return settled(core->posMetrics(QString::fromLatin1(preset), from, to));
  }
};

struct PeriodSums {
  const char* name;
  const char* preset;
  std::optional<QString> from, to;
  // `refunded` counts what was given back on the period's own sales, whenever that happened, and
  // `refundsIssued` what was given back during the period, whichever day the sale was. Yesterday's
  // 1600 therefore shows 900 refunded but no refund issued, while today shows both refunds issued,
  // 900 + 700 = 1600. `orders` and `gross` leave voided sales out, and `average` is gross over
  // orders.
  qint64 orders, gross, refunded, net, average, voidedCount, voidedMinor, refundsIssued, refundsIssuedMinor,
      refundedInFull;
};

class SimcoreMetricsPeriod : public SimcoreMetrics, public ::testing::WithParamInterface<PeriodSums> {};

TEST_P(SimcoreMetricsPeriod, AddsUpAsWorkedOutByHand) {
  const PeriodSums& c = GetParam();
  const PosMetricsView m = figures(c.preset, c.from, c.to);
  EXPECT_EQ(m.currency(), QStringLiteral("SAR"));
  EXPECT_EQ(m.orderCount(), c.orders);
  EXPECT_EQ(m.grossSalesMinor(), c.gross);
  EXPECT_EQ(m.refundedMinor(), c.refunded);
  EXPECT_EQ(m.netSalesMinor(), c.net);
  EXPECT_EQ(m.averageTicketMinor(), c.average);
  EXPECT_EQ(m.voidedCount(), c.voidedCount);
  EXPECT_EQ(m.voidedMinor(), c.voidedMinor);
  EXPECT_EQ(m.refundsIssuedCount(), c.refundsIssued);
  EXPECT_EQ(m.refundsIssuedMinor(), c.refundsIssuedMinor);
  EXPECT_EQ(m.refundedInFullCount(), c.refundedInFull);
  // The tenders are summed as they were paid, before refunds, so they must add up to the gross and
  // not to the net.
  qint64 tendered = 0;
  for (const MetricsTenderView& t : m.tenders()) tendered += t.amountMinor();
  EXPECT_EQ(tendered, c.gross);  // no tips this week
  // All 24 hours are present even for a day with no sales, so an hour can be used as the index.
  EXPECT_EQ(m.hours().size(), 24);
  EXPECT_EQ(m.offlineNote(), std::nullopt);
}

// The seven days leave out the 700 of the 6th, and the month adds it: 5700 + 700 = 6400. Averages
// are rounded to the nearest unit: 6400 / 6 = 1066.67 gives 1067 and 2300 / 3 = 766.67 gives 767.
// A custom range includes both its ends, and without an end it covers the one day.
INSTANTIATE_TEST_SUITE_P(
    Week, SimcoreMetricsPeriod,
    ::testing::Values(
        // 700 (00:30 local, refunded in full) and 1800; the 700 voided; both refunds issued today.
        PeriodSums{"Today", "today", {}, {}, 2, 2500, 700, 1800, 1250, 1, 700, 2, 1600, 1},
        PeriodSums{"Yesterday", "yesterday", {}, {}, 1, 1600, 900, 700, 1600, 0, 0, 0, 0, 0},
        // The 8th to the 14th: 700 + 900 + 1600 + 700 + 1800.
        PeriodSums{"LastSevenDays", "last_7_days", {}, {}, 5, 5700, 1600, 4100, 1140, 1, 700, 2, 1600, 1},
        PeriodSums{"ThisMonth", "this_month", {}, {}, 6, 6400, 1600, 4800, 1067, 1, 700, 2, 1600, 1},
        PeriodSums{"OneCustomDay", "custom", QStringLiteral("2026-12-06"), std::nullopt, 1, 700, 0, 700, 700, 0, 0, 0,
                   0, 0},
        PeriodSums{"CustomRange", "custom", QStringLiteral("2026-12-06"), QStringLiteral("2026-12-11"), 3, 2300, 0,
                   2300, 767, 0, 0, 0, 0, 0},
        PeriodSums{"EmptyDay", "custom", QStringLiteral("2026-12-01"), QStringLiteral("2026-12-01"), 0, 0, 0, 0, 0, 0,
                   0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Today's gross is 2500: 1800 by card and 700 in cash, so the tenders' shares are 1800 / 2500 =
// 0.72 and 700 / 2500 = 0.28. The cash sale was refunded in full and still counts here.
TEST_F(SimcoreMetrics, TodayHasItsTendersItemsAndHoursInLocalTime) {
  const PosMetricsView m = figures("today");
  ASSERT_EQ(m.tenders().size(), 2);
  EXPECT_EQ(m.tenders()[0].label(), QStringLiteral("Card"));
  EXPECT_EQ(m.tenders()[0].amountMinor(), 1800);
  EXPECT_EQ(m.tenders()[0].count(), 1);
  EXPECT_DOUBLE_EQ(m.tenders()[0].share(), 0.72);
  EXPECT_DOUBLE_EQ(m.tenders()[1].share(), 0.28);
  ASSERT_EQ(m.topItems().size(), 2);
  EXPECT_EQ(m.topItems()[0].name(), QStringLiteral("Butter croissant"));
  EXPECT_EQ(m.topItems()[0].quantity(), 2);
  EXPECT_EQ(m.topItems()[0].amountMinor(), 1800);
  // An item's share is measured against the best seller and by pieces: two croissants give 1.0 and
  // one karak gives 1 / 2 = 0.5. By money the karak would be at 700 / 1800, about 0.39.
  EXPECT_DOUBLE_EQ(m.topItems()[0].share(), 1.0);
  EXPECT_DOUBLE_EQ(m.topItems()[1].share(), 0.5);
  EXPECT_EQ(m.hours()[0].amountMinor(), 700);  // 00:30 local is today's, though the 13th in UTC
  EXPECT_EQ(m.hours()[0].orderCount(), 1);
  // 07:15 UTC is 10:15 at the branch. This is the busiest hour, and the other hours' shares are
  // measured against it, so its own is 1.0.
  EXPECT_EQ(m.hours()[10].amountMinor(), 1800);
  EXPECT_DOUBLE_EQ(m.hours()[10].share(), 1.0);
  EXPECT_EQ(m.hours()[11].amountMinor(), 0);  // the voided sale
  EXPECT_EQ(m.hours()[3].label(), QStringLiteral("03"));
  EXPECT_EQ(m.subtitle(), QStringLiteral("Today · Dec 14"));
}

// An unknown preset, a day that is not in the calendar and a range that ends before it starts are
// all validation errors, and none of them is quietly corrected.
TEST_F(SimcoreMetrics, PeriodsAndRightsAreChecked) {
  EXPECT_EQ(failure(core->posMetrics(QStringLiteral("forever"), std::nullopt, std::nullopt)).tag(),
            KavroError::Tag::validation);
  EXPECT_EQ(failure(core->posMetrics(QStringLiteral("custom"), QStringLiteral("2026-02-30"), std::nullopt)).tag(),
            KavroError::Tag::validation);
  EXPECT_EQ(failure(core->posMetrics(QStringLiteral("custom"), QStringLiteral("2026-12-10"),
                                     QStringLiteral("2026-12-09")))
                .tag(),
            KavroError::Tag::validation);
  // Being offline does not stop the figures: they are worked out from what the device holds and
  // carry a note saying so. The right to see them is still checked, so the teller is refused
  // offline too.
  simcore::TestControl::setOffline(true);
  EXPECT_EQ(figures("today").offlineNote(), QStringLiteral("Offline: these figures are from this device only."));
  signIn("1111");
  EXPECT_EQ(failure(core->posMetrics(QStringLiteral("today"), std::nullopt, std::nullopt)).tag(),
            KavroError::Tag::forbidden);
}

// The list offers four presets; "custom" is not one of them, though posMetrics accepts it. The
// month lists start at index 0 with January, so 11 is December.
TEST_F(SimcoreOrders, PresetsAndTheCalendarAreInTheSessionLanguage) {
  const QList<MetricsPresetView> presets = core->posMetricsPresets();
  ASSERT_EQ(presets.size(), 4);
  EXPECT_EQ(presets[0].key(), QStringLiteral("today"));
  EXPECT_EQ(presets[0].label(), QStringLiteral("Today"));
  const DatePickerChromeView chrome = core->datePickerChrome();
  EXPECT_EQ(chrome.today(), QStringLiteral("2026-12-14"));
  EXPECT_EQ(chrome.firstWeekday(), 0);
  EXPECT_EQ(chrome.weekdayLabels().size(), 7);
  EXPECT_EQ(chrome.monthNames().value(0), QStringLiteral("January"));
  EXPECT_EQ(chrome.monthShortNames().value(11), QStringLiteral("Dec"));
  // 23:00 UTC is already the next day at the branch.
  simcore::SimClock::useManual(utc("2026-12-14T22:00:00Z"));
  // 22:00 UTC is 01:00 on the 15th at the branch. The picker's today follows the branch's day, so
  // a range chosen from it matches the days the figures are counted by.
  EXPECT_EQ(core->datePickerChrome().today(), QStringLiteral("2026-12-15"));
  core->setLocale(QStringLiteral("ar"));
  EXPECT_EQ(core->posMetricsPresets()[0].label(), QStringLiteral("اليوم"));
  EXPECT_NE(core->datePickerChrome().monthNames().value(0), QStringLiteral("January"));
}

// The checks rely on the seeded customers and on names coming back in alphabetical order.
TEST_F(SimcoreOrders, CustomersAreFoundByNameOrPhone) {
  const auto names = [&](const char* query) {
    QStringList out;
    for (const CustomerView& c : core->searchCustomers(QString::fromUtf8(query))) out << c.name();
    return out;
  };
  // A query of blanks counts as no query and lists everyone. Spaces around a word and its case do
  // not matter either, and a piece of a phone number is enough for a match.
  EXPECT_EQ(names("  "), (QStringList{"Faisal Qadri", "Huda Salem", "Layla Haddad", "Mariam Idris", "Omar Nasser",
                                      "Samir Aziz"}));
  EXPECT_EQ(names("0199"), QStringList{"Samir Aziz"}) << "found by the other contact";
  EXPECT_EQ(names(" HUDA "), QStringList{"Huda Salem"});
  EXPECT_EQ(names("0102"), QStringList{"Faisal Qadri"});
  EXPECT_TRUE(names("%").isEmpty());  // taken as it is, not as a pattern
  const CustomerView huda = core->searchCustomers(QStringLiteral("huda"))[0];
  EXPECT_TRUE(huda.member());
  EXPECT_EQ(huda.memberId(), QStringLiteral("lm-001"));
  EXPECT_EQ(huda.phone(), QStringLiteral("+966500000101"));
  // The whole view is compared, so the lookup by id must fill every field just as the search does.
  // An unknown id gives an empty result and not an error.
  EXPECT_EQ(core->customerById(QStringLiteral("cus-001")), huda);
  EXPECT_EQ(core->customerById(QStringLiteral("cus-404")), std::nullopt);
}

TEST_F(SimcoreOrders, ACustomerMadeAtTheCounterIsPendingUntilTheServiceHasIt) {
  simcore::TestControl::setOffline(true);
  // The name is kept as typed, trailing space included, but a phone of blanks is stored as none. A
  // name of blanks is refused further down, so the name is still checked for having some content.
  const CustomerView made = core->createCustomer(QStringLiteral("Noor Aziz "), QStringLiteral("   "));
  EXPECT_EQ(made.name(), QStringLiteral("Noor Aziz "));  // as typed
  EXPECT_EQ(made.phone(), std::nullopt);
  EXPECT_TRUE(made.pending());
  EXPECT_FALSE(made.member());
  EXPECT_EQ(core->searchCustomers(QStringLiteral("noor")).size(), 1);
  simcore::TestControl::setOffline(false);
  // Going online alone is not relied on here: the refresh is awaited, so that the customer has
  // reached the service before the pending mark is read again.
  settled(core->refreshConnectivity());
  EXPECT_FALSE(core->customerById(made.customerId())->pending());
  EXPECT_THROW(core->createCustomer(QStringLiteral("  "), std::nullopt), KavroError);
  signIn("2222");  // a waiter may not add customers
  // Written as a try block because the kind of error matters: EXPECT_THROW would accept any
  // KavroError, including the one for a bad name. The failure inside covers the case where nothing
  // is thrown.
  try {
    core->createCustomer(QStringLiteral("Someone"), std::nullopt);
    ADD_FAILURE() << "created";
  } catch (const KavroError& e) {
    EXPECT_EQ(e.tag(), KavroError::Tag::forbidden);
  }
}

TEST_F(SimcoreOrders, AddressesAndLinksToSalesAndBills) {
  const QList<CustomerAddressView> addresses = settled(core->customerAddresses(QStringLiteral("cus-002")));
  ASSERT_EQ(addresses.size(), 1);
  EXPECT_EQ(addresses[0].label(), QStringLiteral("Office"));
  EXPECT_EQ(addresses[0].line(), QStringLiteral("Tower B, floor 7"));
  EXPECT_EQ(addresses[0].note(), QStringLiteral("Ask for reception"));
  EXPECT_EQ(failure(core->customerAddresses(QStringLiteral("cus-404"))).tag(), KavroError::Tag::validation);

  const ReceiptView sale = sell({kKarak});
  // A sale without a customer gives an empty result, while a sale that does not exist throws.
  // Attaching an empty customer id takes the link off again.
  EXPECT_EQ(core->orderCustomer(sale.orderId()), std::nullopt);
  EXPECT_TRUE(core->attachCustomer(sale.orderId(), QStringLiteral("cus-002")));
  EXPECT_EQ(core->orderCustomer(sale.orderId())->name(), QStringLiteral("Faisal Qadri"));
  core->attachCustomer(sale.orderId(), std::nullopt);
  EXPECT_EQ(core->orderCustomer(sale.orderId()), std::nullopt);
  EXPECT_THROW(core->attachCustomer(OrderId(QStringLiteral("ord-404")), QStringLiteral("cus-002")), KavroError);
  EXPECT_THROW(core->attachCustomer(sale.orderId(), QStringLiteral("cus-404")), KavroError);
  EXPECT_THROW(core->orderCustomer(OrderId(QStringLiteral("ord-404"))), KavroError);

  // The tickets are written straight into the store, since only their state matters here: one
  // open, which may be given a customer, and one closed, which may not.
  exec("INSERT INTO tickets (id, status, opened_at) VALUES ('tk-open', 'open', '2026-12-14T07:00:00.000Z'), "
       "('tk-closed', 'closed', '2026-12-14T06:00:00.000Z')");
  exec("UPDATE tickets SET closed_at = '2026-12-14T06:30:00.000Z' WHERE id = 'tk-closed'");
  core->setTicketCustomer(TicketId(QStringLiteral("tk-open")), QStringLiteral("cus-003"));
  // The link is read from the table itself, so the check does not depend on another call of the
  // core showing it correctly.
  SQLite::Statement q(site->store().db(), "SELECT customer_id FROM tickets WHERE id = 'tk-open'");
  ASSERT_TRUE(q.executeStep());
  EXPECT_EQ(q.getColumn(0).getString(), "cus-003");
  // Ends the read, so that the statement, stopped after its first row, does not keep a read
  // transaction open on the store's connection during the calls that follow.
  q.reset();
  EXPECT_THROW(core->setTicketCustomer(TicketId(QStringLiteral("tk-closed")), QStringLiteral("cus-003")), KavroError);

  // Taking a customer off a ticket needs the same right as putting one on: the kitchen is refused
  // on the open ticket even with an empty id.
  signIn("5555");  // the kitchen neither reads addresses nor links customers
  EXPECT_EQ(failure(core->customerAddresses(QStringLiteral("cus-002"))).tag(), KavroError::Tag::forbidden);
  EXPECT_THROW(core->setTicketCustomer(TicketId(QStringLiteral("tk-open")), std::nullopt), KavroError);
}

}  // namespace
}  // namespace kavro
