// The demo history the running application starts with: seeded once, only on a set-up device, and
// every shape the screens show is there and adds up as the front-end reads it.
#include <gtest/gtest.h>

#include <QSet>

#include "core_bridge/generated/api/all.h"
#include "simcore/demo_history.h"
#include "simcore/sim_clock.h"
#include "simcore/site.h"
#include "simcore/test_control.h"
#include "simcore_fixture.h"

namespace kavro {
namespace {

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

  QList<OrderSummaryView> allSales() {
    QList<OrderSummaryView> out;
    for (qint32 page = 1;; ++page) {
      const OrderSearchPage got = settled(core->searchOrders(std::nullopt, page));
      out << got.orders();
      if (!got.hasMore()) return out;
    }
  }
  std::optional<TicketView> billOn(const std::optional<QString>& tableId) {
    for (const TicketView& t : settled(core->listOpenTickets()))
      if (t.tableId() == tableId) return t;
    return std::nullopt;
  }
};

TEST_F(DemoHistory, IsSeededOnceAndOnlyOnASetUpDevice) {
  EXPECT_FALSE(simcore::seedDemoHistory(site));
  const std::shared_ptr<simcore::Site> fresh = simcore::Site::open(dir.filePath(QStringLiteral("fresh.db")));
  EXPECT_FALSE(simcore::seedDemoHistory(fresh));
}

TEST_F(DemoHistory, PastSalesOfEveryShapeAddUpAndPrint) {
  const QList<OrderSummaryView> sales = allSales();
  QSet<QString> statuses;
  QSet<QString> methods;
  bool queued = false, split = false, discounted = false, deal = false, tipped = false;
  for (const OrderSummaryView& s : sales) {
    SCOPED_TRACE(s.displayRef().toStdString());
    statuses << s.status();
    methods << s.paymentMethod();
    queued |= s.queued();
    const ReceiptView r = settled(core->orderReceiptView(s.id()));
    EXPECT_EQ(r.totalMinor(), s.totalMinor());
    // A split lists its legs; a cash sale keeps what was handed over and the change.
    qint64 paid = 0;
    for (const ReceiptPaymentView& p : r.payments()) paid += p.amountMinor();
    if (!r.payments().isEmpty()) {
      EXPECT_EQ(paid, r.totalMinor() + r.tipMinor());
    } else if (r.paidCash()) {
      EXPECT_EQ(r.cashTenderedMinor() - r.changeMinor(), r.totalMinor() + r.tipMinor());
    }
    qint64 lines = 0;
    for (const ReceiptLineView& l : r.lines()) lines += l.lineTotalMinor();
    qint64 dealCuts = 0;
    for (const ReceiptDealView& d : r.deals()) dealCuts += d.amountMinor();
    // Tax is inside the prices: the lines less the deals and the discount are what was due.
    EXPECT_EQ(lines - dealCuts - r.discountMinor() + r.serviceChargeMinor(), r.totalMinor());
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
  EXPECT_EQ(core->syncStatus().failedCount(), 1u);
}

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
    ASSERT_TRUE(t.declaredMinor() && t.differenceMinor());
    const TillReportView report = settled(core->tillReportFor(t.tillId()));
    EXPECT_EQ(*t.declaredMinor() - report.expectedCashMinor(), *t.differenceMinor());
    EXPECT_TRUE(report.firstNumber().has_value());
    ++differences[*t.differenceMinor()];
  }
  EXPECT_EQ(open, 1);
  EXPECT_EQ(forced, 1);
  EXPECT_GE(differences.value(0), 1);
  EXPECT_EQ(differences.value(-1250), 1);
  EXPECT_EQ(differences.value(500), 1);
}

TEST_F(DemoHistory, TablesHaveBillsHeldOrdersAndPastSittings) {
  const QList<TicketView> bills = settled(core->listOpenTickets());
  QSet<QString> waiters;
  for (const TicketView& t : bills) {
    SCOPED_TRACE(t.id().toStdString());
    if (t.waiterName()) waiters << *t.waiterName();
    qint64 live = 0;
    for (const TicketLineView& l : t.lines())
      if (!l.voided()) live += l.totalMinor();
    EXPECT_EQ(live, t.totalMinor());
  }
  EXPECT_EQ(waiters.size(), 2);

  const std::optional<TicketView> t1 = billOn(QStringLiteral("tb-1"));
  ASSERT_TRUE(t1);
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
    if (d.tableId()) lockedByTable.insert(*d.tableId(), d.locked());
  EXPECT_EQ(lockedByTable.value(QStringLiteral("tb-6"), true), false);
  EXPECT_EQ(lockedByTable.value(QStringLiteral("tb-8"), false), true);

  const TableHistoryView history = settled(core->tableHistory(QStringLiteral("tb-1")));
  QMap<QString, int> byStatus;
  bool named = false, unnamed = false;
  for (const TableSittingView& s : history.sittings()) {
    ++byStatus[s.status()];
    (s.guestName() ? named : unnamed) = true;
  }
  EXPECT_EQ(byStatus.value(QStringLiteral("closed")), 3);
  EXPECT_EQ(byStatus.value(QStringLiteral("voided")), 1);
  EXPECT_EQ(byStatus.value(QStringLiteral("open")), 1);
  EXPECT_TRUE(named && unnamed);
  EXPECT_EQ(history.visitCount(), 3);
  EXPECT_GT(history.takingsMinor(), 0);
}

TEST_F(DemoHistory, WriteOffsWaitForTheManagersReview) {
  const ManagerActionsView pending = core->pendingManagerActions();
  EXPECT_EQ(pending.count(), 2u);
  for (const ManagerActionView& a : pending.actions()) {
    EXPECT_EQ(a.status(), QStringLiteral("pending"));
    ASSERT_TRUE(a.auxMinor());
    EXPECT_GE(*a.auxMinor(), 5000);
  }
}

}  // namespace
}  // namespace kavro
