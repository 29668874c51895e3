// The demo history the running application starts with: seeded once, only on a set-up device, and
// every shape the screens show is there and adds up as the front-end reads it.
#include <gtest/gtest.h>

#include <QSet>

#include <SQLiteCpp/Statement.h>

#include "core_bridge/generated/api/all.h"
#include "simcore/demo_history.h"
#include "simcore/sim_clock.h"
#include "simcore/site.h"
#include "simcore/test_control.h"
#include "simcore_fixture.h"

namespace kavro {
namespace {

// Drives the demo history through the front-end's own calls and checks that the figures agree with
// each other: receipts against sales, till differences against till reports, bills against their
// lines. The first fixture seeds an already set-up device directly. The later ones activate a
// device instead, once with the environment variable deciding and once with the switch forced on.
// The clock and the demo switch are shared by the whole process, so they are set before the device
// is opened or activated and put back in TearDown. The last suite repeats its checks at three
// times of day, because seeded times are relative to the moment of set-up.
class DemoHistory : public test::SimcoreFixture {
 protected:
  void SetUp() override {
    // Local noon (UTC+3), so no evening booking holds a table the history uses.
    simcore::SimClock::useManual(QDateTime::fromString(QStringLiteral("2026-12-14T09:00:00Z"), Qt::ISODate));
    SimcoreFixture::SetUp();
    ASSERT_TRUE(simcore::seedDemoHistory(site));
    signIn("9999");
  }
  void TearDown() override {
    simcore::TestControl::reset();
    simcore::SimClock::useSystem();
  }

  // Every sale the search gives without a query, collected page by page from page 1. A page is
  // added before hasMore() is looked at, so the last page is kept too.
  QList<OrderSummaryView> allSales() {
    QList<OrderSummaryView> out;
    for (qint32 page = 1;; ++page) {
      const OrderSearchPage got = settled(core->searchOrders(std::nullopt, page));
      out << got.orders();
      if (!got.hasMore()) return out;
    }
  }
  // The first open bill on the given table, or none. Passing nullopt asks for a bill that has no
  // table, which is how a counter bill is found.
  std::optional<TicketView> billOn(const std::optional<QString>& tableId) {
    // Both sides are optionals, so a bill without a table equals a nullopt argument, and never
    // equals a real table id.
    for (const TicketView& t : settled(core->listOpenTickets()))
      if ((t.tableId() ? std::optional(t.tableId()->wire()) : std::nullopt) == tableId) return t;
    return std::nullopt;
  }
};

// SetUp has already seeded this site, so a second call has to decline. The fresh database is
// opened but never activated, which is the other reason to decline.
TEST_F(DemoHistory, IsSeededOnceAndOnlyOnASetUpDevice) {
  EXPECT_FALSE(simcore::seedDemoHistory(site));
  const std::shared_ptr<simcore::Site> fresh = simcore::Site::open(dir.filePath(QStringLiteral("fresh.db")));
  EXPECT_FALSE(simcore::seedDemoHistory(fresh));
}

// Each sale is opened as a receipt and checked on its own, while the flags and sets gather which
// shapes were met. The checks after the loop then fail if the history lacks one of them.
TEST_F(DemoHistory, PastSalesOfEveryShapeAddUpAndPrint) {
  const QList<OrderSummaryView> sales = allSales();
  QSet<QString> statuses;
  QSet<QString> methods;
  bool queued = false, split = false, discounted = false, deal = false, tipped = false;
  for (const OrderSummaryView& s : sales) {
    SCOPED_TRACE(s.displayRef().toStdString());
    statuses << s.status();
    methods << s.paymentMethod().wire();
    queued |= s.queued();
    const ReceiptView r = settled(core->orderReceiptView(s.id()));
    EXPECT_EQ(r.totalMinor(), s.totalMinor());
    // A split lists its legs; a cash sale keeps what was handed over and the change.
    qint64 paid = 0;
    // With a total of 4600 and a tip of 400, the legs of a split have to add up to 5000.
    for (const ReceiptPaymentView& p : r.payments()) paid += p.amountMinor();
    if (!r.payments().isEmpty()) {
      EXPECT_EQ(paid, r.totalMinor() + r.tipMinor());
    } else if (r.paidCash()) {
      // The same sum seen from the drawer: 6000 tendered less 1000 change is 5000, which is the
      // total of 4600 plus the tip of 400. The tip is not part of totalMinor().
      EXPECT_EQ(r.cashTenderedMinor() - r.changeMinor(), r.totalMinor() + r.tipMinor());
    }
    qint64 lines = 0;
    for (const ReceiptLineView& l : r.lines()) lines += l.lineTotalMinor();
    // Deals are kept apart from the line totals, so they are summed here and taken off once. Lines
    // of 5000, a deal of 300, a discount of 200 and a service charge of 100 make a total of 4600.
    qint64 dealCuts = 0;
    for (const ReceiptDealView& d : r.deals()) dealCuts += d.amountMinor();
    // Tax is inside the prices: the lines less the deals and the discount are what was due.
    EXPECT_EQ(lines - dealCuts - r.discountMinor() + r.serviceChargeMinor(), r.totalMinor());
    // One payment leg alone is not a split; it takes at least two.
    split |= r.payments().size() > 1;
    discounted |= r.discountMinor() > 0;
    deal |= !r.deals().isEmpty();
    tipped |= r.tipMinor() > 0;
    EXPECT_FALSE(settled(core->renderOrderReceipt(s.id(), QStringLiteral("Olaya Street"), QStringLiteral("SAR"), 32,
                                                  PrinterBrand::epson))
                     .isEmpty());
  }
  for (const char* status : {"paid", "voided", "refunded", "partially_refunded", "failed"})
    EXPECT_TRUE(statuses.contains(QLatin1String(status))) << status;
  for (const char* method : {"cash", "card", "wallet", "qr"})
    EXPECT_TRUE(methods.contains(QLatin1String(method))) << method;
  EXPECT_TRUE(queued);
  EXPECT_TRUE(split);
  EXPECT_TRUE(discounted);
  EXPECT_TRUE(deal);
  EXPECT_TRUE(tipped);
  // One sale was refused by the sync service and still sits in the outbox, so the front-end has a
  // failure to show.
  EXPECT_EQ(core->syncStatus().failedCount(), 1u);
}

// The open till and the force-closed one are only counted. Every other till must have a declared
// amount, and its difference must follow from its own report.
TEST_F(DemoHistory, ClosedTillsCountTheirDrawers) {
  QMap<qint64, int> differences;
  int open = 0, forced = 0;
  for (const TillSummaryView& t : settled(core->listTills())) {
    SCOPED_TRACE(t.tillId().toStdString());
    if (t.open()) {
      ++open;
      continue;
    }
    if (t.status() == QLatin1String("force_closed")) {
      ++forced;
      continue;
    }
    // Both values are optional and are dereferenced below, so the test has to stop here if either
    // is missing.
    ASSERT_TRUE(t.declaredMinor() && t.differenceMinor());
    const TillReportView report = settled(core->tillReportFor(t.tillId()));
    // The difference is declared less expected, so a short drawer is negative: 48750 declared
    // against 50000 expected gives -1250.
    EXPECT_EQ(*t.declaredMinor() - report.expectedCashMinor(), *t.differenceMinor());
    EXPECT_TRUE(report.firstNumber().has_value());
    // Tallied by amount, so the checks below can ask for a drawer that balanced, one that was 1250
    // short and one that was 500 over.
    ++differences[*t.differenceMinor()];
  }
  EXPECT_EQ(open, 1);
  EXPECT_EQ(forced, 1);
  EXPECT_GE(differences.value(0), 1);
  EXPECT_EQ(differences.value(-1250), 1);
  EXPECT_EQ(differences.value(500), 1);
}

// Goes from the open bills to the held orders and then to the past of one table. The table ids are
// fixed by the seed, so moving a bill to another table there means changing it here.
TEST_F(DemoHistory, TablesHaveBillsHeldOrdersAndPastSittings) {
  const QList<TicketView> bills = settled(core->listOpenTickets());
  QSet<QString> waiters;
  for (const TicketView& t : bills) {
    SCOPED_TRACE(t.id().wire().toStdString());
    if (t.waiterName()) waiters << *t.waiterName();
    qint64 live = 0;
    // A voided line stays on the bill but no longer counts towards its total.
    for (const TicketLineView& l : t.lines())
      if (!l.voided()) live += l.totalMinor();
    EXPECT_EQ(live, t.totalMinor());
  }
  // A set, so several bills of one waiter count once. Bills without a waiter's name are left out.
  EXPECT_EQ(waiters.size(), 2);

  const std::optional<TicketView> t1 = billOn(QStringLiteral("tb-1"));
  ASSERT_TRUE(t1);
  // Rounds are gathered from voided lines as well; the set size is the number of different rounds,
  // not of lines.
  QSet<qint32> rounds;
  bool voidedLine = false;
  for (const TicketLineView& l : t1->lines()) {
    rounds << l.round();
    voidedLine |= l.voided();
  }
  EXPECT_EQ(rounds.size(), 2);
  EXPECT_TRUE(voidedLine);
  ASSERT_TRUE(billOn(QStringLiteral("tb-3")));
  EXPECT_EQ(billOn(QStringLiteral("tb-3"))->status(), QStringLiteral("ready"));
  ASSERT_TRUE(billOn(QStringLiteral("tb-11")));
  EXPECT_TRUE(billOn(QStringLiteral("tb-11"))->queued());
  EXPECT_TRUE(billOn(std::nullopt)) << "a counter bill";

  QMap<QString, bool> lockedByTable;
  for (const DraftView& d : settled(core->listDrafts()))
    if (d.tableId()) lockedByTable.insert(d.tableId()->wire(), d.locked());
  // The fallback is the opposite of the expected value in both checks, so a missing draft fails
  // instead of passing by default.
  EXPECT_EQ(lockedByTable.value(QStringLiteral("tb-6"), true), false);
  EXPECT_EQ(lockedByTable.value(QStringLiteral("tb-8"), false), true);

  const TableHistoryView history = settled(core->tableHistory(TableId(QStringLiteral("tb-1"))));
  QMap<QString, int> byStatus;
  // Both kinds of sitting must occur, since the screen has to show a guest's name and also do
  // without one.
  bool named = false, unnamed = false;
  for (const TableSittingView& s : history.sittings()) {
    ++byStatus[s.status()];
    (s.guestName() ? named : unnamed) = true;
  }
  EXPECT_EQ(byStatus.value(QStringLiteral("closed")), 3);
  EXPECT_EQ(byStatus.value(QStringLiteral("voided")), 1);
  EXPECT_EQ(byStatus.value(QStringLiteral("open")), 1);
  EXPECT_TRUE(named && unnamed);
  // Only the three closed sittings are visits; the voided one and the one still open do not add to
  // the count.
  EXPECT_EQ(history.visitCount(), 3);
  EXPECT_GT(history.takingsMinor(), 0);
}

TEST_F(DemoHistory, WriteOffsWaitForTheManagersReview) {
  const ManagerActionsView pending = core->pendingManagerActions();
  EXPECT_EQ(pending.count(), 2u);
  for (const ManagerActionView& a : pending.actions()) {
    EXPECT_EQ(a.status(), QStringLiteral("pending"));
    // The amount is optional, so its presence is asserted before it is read.
    ASSERT_TRUE(a.auxMinor());
    EXPECT_GE(*a.auxMinor(), 5000);
  }
}

// ---- a day that starts when the device is set up -----------------------------------------------------

struct DayCase {
  // Becomes the suffix of the test's name, so it may hold only letters and digits.
  const char* name;
  const char* setUpAt;  // UTC; the branch's clock is three hours ahead
};

// The launcher asks for the history through simcore's own environment, not through its headers: a
// device activated under KAVRO_DEMO_HISTORY=1 starts mid-service, one activated without starts empty.
class DemoHistoryFromTheEnvironment : public test::SimcoreFixture {
 protected:
  // Leaves out the base SetUp, because the core may be created only after the variable is set.
  // Passing nullopt drops any explicit choice, so that the environment decides.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    bridge.init(std::make_shared<ProcessImage>());
    simcore::useDemoHistory(std::nullopt);
  }
  void TearDown() override {
    // The variable and the switch outlive the test within this process; left in place they would
    // seed devices that later tests expect to be empty.
    qunsetenv(simcore::kDemoHistoryVariable);
    simcore::useDemoHistory(false);
    simcore::TestControl::reset();
  }
  // The tills a manager sees once the device is activated with the variable set to `value`.
  qsizetype tillsAfterActivating(const char* value) {
    // Has to come before activation, which is when the history is asked for.
    qputenv(simcore::kDemoHistoryVariable, value);
    core = settled(KavroBridgeImpl::newInstance(bridge, configFor(dbPath())));
    settled(core->activateDevice(QStringLiteral("DEMO-1234")));
    signIn("9999");
    return settled(core->listTills()).size();
  }
};

TEST_F(DemoHistoryFromTheEnvironment, AskedFor) {
  EXPECT_GT(tillsAfterActivating("1"), 0);
}

// The variable is present here but set to 0, so its mere presence must not turn the history on.
TEST_F(DemoHistoryFromTheEnvironment, NotAskedFor) {
  EXPECT_EQ(tillsAfterActivating("0"), 0);
}

// A device whose database was made three days before it is activated with the demo history, as the
// running application activates one.
class DemoDay : public test::SimcoreFixture, public ::testing::WithParamInterface<DayCase> {
 protected:
  // The order matters. The database is created with the clock three days back, then the clock
  // moves to the set-up time and the device is activated with the history on. Seeding by the
  // creation time would therefore put everything three days too early and fail the tests.
  void SetUp() override {
    now = QDateTime::fromString(QString::fromLatin1(GetParam().setUpAt), Qt::ISODate);
    simcore::SimClock::useManual(now.addDays(-3));
    ASSERT_TRUE(dir.isValid());
    bridge.init(std::make_shared<ProcessImage>());
    core = settled(KavroBridgeImpl::newInstance(bridge, configFor(dbPath())));
    site = simcore::Site::open(dbPath());
    simcore::SimClock::useManual(now);
    simcore::useDemoHistory(true);
    settled(core->activateDevice(QStringLiteral("DEMO-1234")));
    simcore::useDemoHistory(false);
    signIn("9999");
  }
  void TearDown() override {
    // Repeated from SetUp, which may have stopped at a failed step before switching it off.
    simcore::useDemoHistory(false);
    simcore::TestControl::reset();
    simcore::SimClock::useSystem();
  }

  // A timestamp that does not parse fails the test but is still returned, so the checks after it
  // run as well.
  static QDateTime stamp(const QString& text) {
    const QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    EXPECT_TRUE(t.isValid()) << text.toStdString();
    return t;
  }
  // The day at the branch, counted from the day it was set up: 0 today, -1 yesterday.
  int branchDay(const QDateTime& at) const {
    // Days change at the branch's midnight, not at UTC's. For SmallHours, 21:40Z on the 13th is
    // 00:40 on the 14th, so a sale at 20:50Z, 23:50 at the branch, counts as -1 although the UTC
    // date is the same.
    constexpr int kOffset = 3 * 3600;
    return int(now.toOffsetFromUtc(kOffset).date().daysTo(at.toOffsetFromUtc(kOffset).date()));
  }

  QDateTime now;
};

// Closed tills belong to the two days before, and the one open till to today. Nothing may lie in
// the future, however early or late the device is set up.
TEST_P(DemoDay, SalesAndTillsFallOnTheTwoDaysBeforeAndThisMorning) {
  int today = 0;
  for (const TillSummaryView& t : settled(core->listTills())) {
    SCOPED_TRACE(t.tillId().toStdString());
    const QDateTime opened = stamp(t.openedAt());
    EXPECT_LE(opened, now);
    if (t.open()) {
      EXPECT_EQ(branchDay(opened), 0) << "the teller's till opened today";
      ++today;
    } else {
      EXPECT_TRUE(branchDay(opened) == -2 || branchDay(opened) == -1) << t.openedAt().toStdString();
    }
  }
  EXPECT_EQ(today, 1);

  int soldToday = 0;
  for (qint32 page = 1;; ++page) {
    const OrderSearchPage got = settled(core->searchOrders(std::nullopt, page));
    for (const OrderSummaryView& s : got.orders()) {
      const QDateTime at = stamp(s.createdAt());
      EXPECT_LE(at, now) << s.createdAt().toStdString();
      EXPECT_GE(branchDay(at), -2) << s.createdAt().toStdString();
      soldToday += branchDay(at) == 0 ? 1 : 0;
    }
    if (!got.hasMore()) break;
  }
  // This holds for SmallHours too, where the branch's day is only 40 minutes old, so the sales of
  // today have to be squeezed in between midnight and the set-up time.
  EXPECT_GE(soldToday, 5);
  const TableHistoryView history = settled(core->tableHistory(TableId(QStringLiteral("tb-1"))));
  for (const TableSittingView& s : history.sittings())
    EXPECT_GE(branchDay(stamp(s.startedAt())), -2);
}

TEST_P(DemoDay, TheKitchenBoardHoldsTicketsMinutesOld) {
  const QList<KdsTicketView> board = settled(core->kdsList(std::nullopt));
  EXPECT_GE(board.size(), 3);
  for (const KdsTicketView& k : board) {
    // Negative when the ticket is dated after the set-up time, which the check below refuses along
    // with anything older than an hour.
    const qint64 age = stamp(k.createdAt()).secsTo(now);
    EXPECT_TRUE(age >= 0 && age <= 3600) << k.ref().value_or(QString()).toStdString() << " is " << age << " s old";
  }
}

// Bookings lie ahead of the set-up time and waiting parties behind it. For LateEvening, 22:30 at
// the branch, the three hours allowed below reach to 01:30 the next day.
TEST_P(DemoDay, BookingsComeLaterAndTheWaitlistJustJoined) {
  const QList<BookingView> arrivals = settled(core->listArrivals());
  EXPECT_EQ(arrivals.size(), 5) << "every confirmed booking is still to come";
  for (const BookingView& b : arrivals) {
    const QDateTime at = stamp(b.time());
    EXPECT_GT(at, now) << b.code().toStdString();
    // Later today; past midnight only for a device set up late in the evening.
    EXPECT_TRUE(branchDay(at) == 0 || at <= now.addSecs(3 * 3600)) << b.code().toStdString();
  }
  // The party of the booking seated before the device was set up sat down 25 minutes before.
  const FloorLayoutView floor = settled(core->floorLayout());
  for (const FloorTableStateView& t : floor.tables())
    if (t.id() == TableId(QStringLiteral("tb-10"))) {
      ASSERT_TRUE(t.seatedAt());
      EXPECT_EQ(stamp(*t.seatedAt()).secsTo(now), 25 * 60);
    }
  // Read straight from the database, through the site that SetUp opened on the same file.
  SQLite::Statement q(site->store().db(), "SELECT requested_at FROM waitlist");
  while (q.executeStep()) {
    const qint64 waited = stamp(QString::fromStdString(q.getColumn(0).getString())).secsTo(now);
    EXPECT_TRUE(waited > 0 && waited <= 3600) << waited;
  }
}

// At the branch these are 10:00, 22:30 and 00:40 on the 14th: a plain morning, an evening whose
// bookings may run past midnight, and a day that has hardly begun.
INSTANTIATE_TEST_SUITE_P(SetUpAt, DemoDay,
                         ::testing::Values(DayCase{"MidMorning", "2026-12-14T07:00:00.000Z"},
                                           DayCase{"LateEvening", "2026-12-14T19:30:00.000Z"},
                                           DayCase{"SmallHours", "2026-12-13T21:40:00.000Z"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavro
