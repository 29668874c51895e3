// simcore's close, Z-report and cash spot checks through the real entry points: a full day (opening,
// cash and card sales, a refund, a pay-out, a spot check with a manager's approval and its print, a
// blind close with a short count) checked against figures worked out by hand; the last-till
// question; the held orders a close leaves; the count check; who may read which report.
#include <gtest/gtest.h>

#include <tuple>

#include "core_bridge/generated/api/all.h"
#include "records/cart_place.h"
#include "simcore/session_core.h"
#include "simcore/sim_clock.h"
#include "simcore/test_control.h"
#include "simcore_fixture.h"

namespace kavro {
namespace {

// An empty cart id stands for the counter's own cart. The tests pass it to add, check out and
// hold, while a table's cart is reached through CartPlace.
const std::optional<CartId> kCounter;
// The figures below rest on these prices being what the customer pays: a karak and a croissant
// settle at 700 + 900 = 1600 minor units, with no tax added on top.
const QString kKarak = QStringLiteral("it-karak");          // 700
const QString kCroissant = QStringLiteral("it-croissant");  // 900
const TableId kT1{QStringLiteral("tb-1")};
// Opening with this same amount needs no reason and leaves the report's opening mismatch false.
constexpr qint64 kFloat = 50000;  // the branch's float

// The tendered amount is what the customer hands over, not what the bill comes to: 2000 tendered
// for a 1600 sale is reported as 1600. The card sales here pass 0.
CheckoutInput pay(const char* method, qint64 tendered) {
  return CheckoutInput({.methodId = MethodId(QString::fromLatin1(method)), .tenderedMinor = tendered});
}

// The plain "method agrees" entry carries neither amount nor note. The other two statuses ask for
// more: "counted" needs an amount and "disagreed" needs a note.
ReconciliationInput checked(const char* method) {
  return ReconciliationInput(MethodId(QString::fromLatin1(method)), QStringLiteral("checked"), std::nullopt, std::nullopt);
}

// Gives each test a signed-in teller on device T1 at 06:00 UTC on a hand-moved clock, with no till
// open yet. The helpers go through the core where it has the operation, and write to the store
// directly for a refund or a permission change. Their figures are in minor units, 100 to the main
// unit.
class SimcoreTillClose : public test::SimcoreFixture {
 protected:
  void SetUp() override {
    // The clock is fixed before the base set-up runs, so that whatever the set-up stamps with
    // simulated time already falls on the test's day.
    simcore::SimClock::useManual(QDateTime(QDate(2026, 12, 14), QTime(6, 0), Qt::UTC));
    SimcoreFixture::SetUp();
    // Here the teller sees the till's figures; `blindTeller` takes them away again.
    grant("teller", "till.figures.view");
    // Signing in comes after the grant, because a session takes up its role's permissions at
    // sign-in; blindTeller signs in again for the same reason.
    signIn("1111");
    core->setDeviceCode(QStringLiteral("T1"));
  }
  // The test controls, the offline switch and the clock are reached through static calls and
  // outlive the fixture, so a test that changes them would otherwise pass its state on to the next
  // one.
  void TearDown() override {
    simcore::TestControl::reset();
    simcore::World::setOffline(false);
    simcore::SimClock::useSystem();
  }
  void later(int minutes) { simcore::SimClock::advance(std::chrono::minutes(minutes)); }
  // Returns the id because ownOpenTill() is empty once the till is closed. A test that reads the
  // closed till's report has to keep the id from before the close.
  QString openTill() {
    settled(core->openTill(kFloat, std::nullopt));
    return core->ownOpenTill()->tillId();
  }
  // Adds one of each listed item, so an item named twice is sold twice: two karaks make 1400. The
  // clock moves five minutes before the checkout, which keeps successive sales apart in time.
  ReceiptView sell(const QList<QString>& items, const char* method, qint64 tendered) {
    for (const QString& item : items) settled(core->cartAdd(kCounter, item, QString(), 1));
    later(5);
    return settled(core->checkout(kCounter, pay(method, tendered)));
  }
  // No refund operation exists yet: the refund goes into the store as the refunds area would keep it.
  void refundCash(const ReceiptView& sale, qint64 amount, const QString& tillId) {
    // The id is fixed, which suits one refund per test, and the time is 07:00 on the test's day
    // whatever the manual clock says. The amount goes in as a positive number; the report takes it
    // off the expected cash.
    SQLite::Statement q(site->store().db(),
                        "INSERT INTO refunds (id, order_id, till_id, method_id, amount_minor, reason, staff_id, at) "
                        "VALUES ('rf-1', ?, ?, 'cash', ?, 'wrong_item', 'stf-teller-01', '2026-12-14T07:00:00.000Z')");
    q.bind(1, sale.orderId().wire().toStdString());
    q.bind(2, tillId.toStdString());
    // qint64 and int64_t can be different 64-bit types on some platforms, and the cast then picks
    // the right bind overload instead of leaving the call ambiguous.
    q.bind(3, static_cast<int64_t>(amount));
    q.exec();
  }
  // The teller's role without the figures, signed in again to take it up.
  void blindTeller() {
    site->store().db().exec("DELETE FROM role_permissions WHERE role = 'teller' AND key = 'till.figures.view'");
    signIn("1111");
  }
  // A bill left open on a table.
  void openBill() {
    settled(core->cartAdd(CartPlace(kT1).cart(), kKarak, QString(), 1));
    settled(core->fireTicket(kT1, std::nullopt, std::nullopt, 2, std::nullopt, std::nullopt));
  }
};

TEST_F(SimcoreTillClose, AFullDayAddsUpOnTheZReport) {
  // Kept for the refund row and for reading the report after the close, when the teller no longer
  // has an open till.
  const QString tillId = openTill();
  const ReceiptView first = sell({kKarak, kCroissant}, "cash", 2000);  // 16.00 cash, 4.00 change
  const ReceiptView second = sell({kKarak, kKarak}, "card", 0);        // 14.00 card
  const ReceiptView third = sell({kCroissant}, "cash", 1000);          // 9.00 cash
  refundCash(third, 900, tillId);                                      // the croissant back, in cash
  // The sign gives the direction: a negative amount is cash leaving the drawer. The report keeps
  // the line at -1500 but shows the cash-out total as a positive 1500. The spaces around the note
  // are trimmed before it is stored.
  settled(core->recordCashMovement(-1500, QStringLiteral(" Milk "), QStringLiteral("pay_out"), std::nullopt));

  // Float 500.00 + cash 25.00 - refund 9.00 - pay-out 15.00.
  constexpr qint64 kExpected = 50000 + 2500 - 900 - 1500;
  // Taken from the receipts instead of being worked out from a rate. The third sale's tax stays in
  // the sum although its croissant is refunded, since the report shows refunds apart and does not
  // lower the tax by them.
  const qint64 tax = first.taxMinor() + second.taxMinor() + third.taxMinor();

  // A spot check: the teller needs a manager, who approves with a PIN; its print is recorded.
  const ActDecisionView access = core->cashSpotAccess();
  EXPECT_EQ(access.decision(), QStringLiteral("needs_approval"));
  EXPECT_EQ(failure(core->cashSpotView(std::nullopt)).tag(), KavroError::Tag::forbidden);
  // The teller's own PIN is a valid PIN but cannot approve her own request. The manager's PIN on
  // the next line is accepted even with spaces around it.
  EXPECT_EQ(failure(core->approveCashSpot(QStringLiteral("1111"))).tag(), KavroError::Tag::forbidden);
  const ApprovalView approval = settled(core->approveCashSpot(QStringLiteral(" 9999 ")));
  const CashSpotView spot = settled(core->cashSpotView(approval));
  EXPECT_EQ(spot.report().expectedCashMinor(), kExpected);
  EXPECT_EQ(failure(core->cashSpotView(approval)).tag(), KavroError::Tag::forbidden);  // used once
  const SpotViewLineView printed = settled(core->recordCashSpotPrint(spot.spotId()));
  EXPECT_TRUE(printed.auxFlag());
  EXPECT_EQ(printed.auxDetail(), QStringLiteral("Layla Mansour"));

  // A blind close with a short count: no figures, no reason asked, the card accepted.
  blindTeller();
  EXPECT_FALSE(core->tillFiguresVisible());
  // Without the right, even the report of her own open till is refused. The close preview stays
  // available, since she still has to close.
  EXPECT_EQ(failure(core->tillReport()).tag(), KavroError::Tag::forbidden);
  const CloseTillPreviewView preview = settled(core->closeTillPreview());
  QStringList methods;
  for (const CloseTillMethodView& m : preview.methods()) {
    methods << m.methodId().wire();
    EXPECT_EQ(m.expectedMinor(), 0);  // nothing to read off before counting
  }
  // The online tender is checked against the ordering platform, apart from the drawer.
  EXPECT_EQ(methods, (QStringList{"card", "wallet", "qr", "online"}));
  // No bill is open at this point, so closing the branch's last till raises no question.
  EXPECT_FALSE(preview.lastTillWarning());
  later(60);
  // Expected is 50000 + 2500 - 900 - 1500 = 50100 and the count is 50000. The 100 missing is
  // accepted with no reason because the teller cannot see the difference; with the figures visible
  // the same call would be refused.
  const CloseTillOutcomeView outcome =
      settled(core->closeTill(kExpected - 100, std::nullopt, {checked("card")}, false));
  EXPECT_TRUE(outcome.auxFlag());
  EXPECT_FALSE(core->ownOpenTill());

  // The manager reads the closed till's report.
  signIn("9999");
  const TillReportView r = settled(core->tillReportFor(tillId));
  EXPECT_EQ(r.tellerName(), QStringLiteral("Sara Nadim"));
  EXPECT_EQ(r.openingFloatMinor(), kFloat);
  EXPECT_FALSE(r.openingMismatch());
  // Payments are before refunds: 1600 + 900 in cash and 1400 by card. The 900 given back appears
  // in the refund figures instead.
  EXPECT_EQ(r.paymentsMinor(), 2500 + 1400);
  ASSERT_EQ(r.payments().size(), 2);
  EXPECT_EQ(r.payments()[0], TillReportPaymentLine(MethodId(QStringLiteral("cash")), true, 2, 2500));
  EXPECT_EQ(r.payments()[1], TillReportPaymentLine(MethodId(QStringLiteral("card")), false, 1, 1400));
  EXPECT_EQ(core->tillCashSalesMinor(r), 2500);
  EXPECT_EQ(r.taxMinor(), tax);
  EXPECT_EQ(r.refundsMinor(), 900);
  EXPECT_EQ(r.refundsCashMinor(), 900);
  EXPECT_EQ(r.refundCount(), 1);
  EXPECT_EQ(r.cashInRefundedMinor(), 0);
  EXPECT_EQ(r.cashInMinor(), 0);
  EXPECT_EQ(r.cashOutMinor(), 1500);
  ASSERT_EQ(r.cashLines().size(), 1);
  EXPECT_EQ(r.cashLines()[0].note(), QStringLiteral("Milk"));
  EXPECT_EQ(r.cashLines()[0].amountMinor(), -1500);
  EXPECT_EQ(r.expectedCashMinor(), kExpected);
  EXPECT_EQ(r.countedCashMinor(), kExpected - 100);
  EXPECT_TRUE(r.flagged());  // short
  EXPECT_EQ(r.deviceCode(), QStringLiteral("T1"));
  EXPECT_EQ(r.firstNumber(), first.number());
  EXPECT_EQ(r.lastNumber(), third.number());
  // The teller entered a status for the card alone, so that is the one line kept. Its system
  // amount of 1400 comes from the recorded card sale, not from her entry.
  ASSERT_EQ(r.reconciliation().size(), 1);
  EXPECT_EQ(r.reconciliation()[0].methodId(), MethodId(QStringLiteral("card")));
  EXPECT_EQ(r.reconciliation()[0].systemMinor(), 1400);
  EXPECT_EQ(r.reconciliation()[0].status(), QStringLiteral("checked"));
  // cashSpotView was called three times and refused twice. The refused calls leave no line; the
  // approved one does.
  ASSERT_EQ(r.spotLines().size(), 1);
  EXPECT_TRUE(r.spotLines()[0].auxFlag());
  EXPECT_TRUE(r.online());
  EXPECT_EQ(r.verification(), QStringLiteral("verified"));

  const QList<TillSummaryView> tills = settled(core->listTills());
  ASSERT_FALSE(tills.isEmpty());
  // The difference is declared minus expected, 50000 - 50100 = -100, so a short drawer is
  // negative.
  EXPECT_EQ(tills.first().differenceMinor(), -100);
  EXPECT_EQ(tills.first().declaredMinor(), kExpected - 100);
}

TEST_F(SimcoreTillClose, WithFiguresADifferentCountNeedsAReason) {
  openTill();
  sell({kKarak}, "cash", 700);
  EXPECT_EQ(settled(core->tillReport()).expectedCashMinor(), kFloat + 700);
  // Expected is 50700 and the count 50000, so a reason is due. One made of spaces counts as none,
  // and the refusal leaves the till open for the second attempt.
  const KavroError e = failure(core->closeTill(kFloat, QStringLiteral("  "), {}, false));
  ASSERT_EQ(e.tag(), KavroError::Tag::validation);
  EXPECT_EQ(e.asValidation()->field, QStringLiteral("reason"));
  settled(core->closeTill(kFloat, QStringLiteral(" took a coffee off "), {}, false));
  EXPECT_FALSE(core->ownOpenTill());
}

TEST_F(SimcoreTillClose, OfflineTheReportSaysSoAndIsUnverifiedUntilTheTillsWritesAreSent) {
  openTill();
  // The till is opened while online, so the sale is the write made offline. It counts in the
  // expected cash at once; what waits for the sync is the verification.
  simcore::World::setOffline(true);
  sell({kKarak}, "cash", 700);
  TillReportView r = settled(core->tillReport());
  EXPECT_FALSE(r.online());
  EXPECT_EQ(r.verification(), QStringLiteral("unverified"));
  EXPECT_EQ(r.expectedCashMinor(), kFloat + 700);
  simcore::World::setOffline(false);
  // Switching the network back on is followed by an explicit sync, which sends the waiting sale
  // before the report is read again.
  settled(core->syncNow());
  r = settled(core->tillReport());
  EXPECT_TRUE(r.online());
  EXPECT_EQ(r.verification(), QStringLiteral("verified"));
}

TEST_F(SimcoreTillClose, TheLastTillWithOpenBillsIsClosedOnlyWhenConfirmed) {
  openTill();
  openBill();
  const CloseTillPreviewView preview = settled(core->closeTillPreview());
  ASSERT_TRUE(preview.lastTillWarning());
  EXPECT_EQ(preview.lastTillWarning()->billCount(), 1);
  EXPECT_EQ(preview.lastTillWarning()->amountMinor(), 700);
  EXPECT_EQ(preview.lastTillWarning()->tableCount(), 1);

  // The count matches, so the last argument, the confirmation, is all that holds the close back.
  // The refusal names last_till as its field and leaves the till open.
  const KavroError e = failure(core->closeTill(kFloat, std::nullopt, {}, false));
  ASSERT_EQ(e.tag(), KavroError::Tag::validation);
  EXPECT_EQ(e.asValidation()->field, QStringLiteral("last_till"));
  EXPECT_TRUE(core->ownOpenTill());

  // Confirming lets the close through but does not hide the warning: the outcome still carries it.
  const CloseTillOutcomeView outcome = settled(core->closeTill(kFloat, std::nullopt, {}, true));
  EXPECT_TRUE(outcome.lastTillWarning());
  EXPECT_FALSE(core->ownOpenTill());
}

TEST_F(SimcoreTillClose, AnotherOpenTillMeansNoLastTillQuestion) {
  openTill();
  openBill();
  // Written straight into the store as another person's open till. With it there, this till is not
  // the last one, and the close goes through unconfirmed although the bill is still open.
  site->store().db().exec(
      "INSERT INTO tills (id, staff_id, device_code, opening_float_minor, opened_at, status) "
      "VALUES ('till-other', 'stf-manager-01', 'T2', 0, '2026-12-14T05:00:00.000Z', 'open')");
  EXPECT_FALSE(settled(core->closeTillPreview()).lastTillWarning());
  settled(core->closeTill(kFloat, std::nullopt, {}, false));
  EXPECT_FALSE(core->ownOpenTill());
}

// Every till read is scoped to its till: another till holding a copy of this till's whole day (its
// sales and their payments, refunds, cash movements, spot checks, notices, reconciliation and held
// orders) changes none of what this till reads.
TEST_F(SimcoreTillClose, AnotherTillsRowsNeverReachThisTillsFigures) {
  const QString tillId = openTill();
  // The day mixes cash, card, a refund, a pay-out and a held order, so that rows leaking in from
  // the copied till would shift totals, counts or lists in the reads below.
  const ReceiptView cash = sell({kKarak, kCroissant}, "cash", 2000);
  sell({kKarak}, "card", 0);
  refundCash(cash, 700, tillId);
  settled(core->recordCashMovement(-1500, QStringLiteral("Milk"), QStringLiteral("pay_out"), std::nullopt));
  settled(core->cartAdd(kCounter, kCroissant, QString(), 1));
  settled(core->holdCartOnTable(kCounter, QStringLiteral("Mona"), std::nullopt, std::nullopt, std::nullopt));
  // Reconciliation is normally entered at the close, but this till has to stay open for the reads,
  // so its rows are put in directly.
  site->store().db().exec(
      "INSERT INTO till_notices (till_id, text) SELECT id, 'note' FROM tills;"
      "INSERT INTO till_reconciliation (till_id, method_id, system_minor, status) "
      "SELECT id, 'card', 700, 'checked' FROM tills");

  // By value: the records compare their lists by identity.
  const auto read = [&] {
    const TillReportView r = settled(core->tillReport());
    const CloseTillPreviewView p = settled(core->closeTillPreview());
    const ClosePreflightView held = core->closePreflight();
    return std::make_tuple(
        std::make_tuple(r.expectedCashMinor(), r.paymentsMinor(), r.auxMinor(), r.voidedMinor(), r.refundsMinor(),
                        r.refundsCashMinor(), r.refundCount(), r.cashInRefundedMinor(), r.taxMinor(),
                        r.serviceMinor(), r.serviceWaivedCount(), r.serviceWaivedMinor(), r.auxValue(),
                        r.cashInMinor(), r.cashOutMinor(), r.payments(), r.cashLines(), r.firstNumber(),
                        r.lastNumber(), r.reconciliation(), r.flagged(), r.spotLines()),
        std::make_tuple(p.till(), p.auxMinor(), p.methods()),
        std::make_tuple(held.heldCount(), held.heldTotalMinor(), held.held()),
        settled(core->listCashMovements()), settled(core->listTillOrders()), settled(core->listOrdersForTill(tillId)));
  };
  // Has to be taken before the copying starts, with nothing but the copied rows changing between
  // the two reads.
  const auto before = read();

  // The copy: every row keyed by this till, under new ids, on a closed till of the manager's.
  const std::string from = "'" + tillId.toStdString() + "'";
  // Payments and order lines are selected through their orders. The query still finds just the
  // original orders after the copying, because the copied ones belong to till-b.
  const std::string mine = "SELECT id FROM orders WHERE till_id = " + from;
  // Copies the matching rows into a temporary table, changes them there and inserts them back.
  // Created from a SELECT, that table has no key constraints, and SELECT * carries over the
  // columns not named in `sets`. Dropping it at the end frees the name for the next call.
  const auto copy = [&](const std::string& table, const std::string& where, const std::string& sets) {
    site->store().db().exec("CREATE TEMP TABLE copied AS SELECT * FROM " + table + " WHERE " + where + ";" +
                            "UPDATE copied SET " + sets + ";" + "INSERT INTO " + table +
                            " SELECT * FROM copied; DROP TABLE copied;");
  };
  // The till goes in first, then its orders, then the rows that point at them, so nothing refers
  // to a parent that is not there yet.
  copy("tills", "id = " + from,
       "id = 'till-b', staff_id = 'stf-manager-01', device_code = 'T2', device_id = 'dv-other', status = 'closed', "
       "closed_at = '2026-12-14T09:00:00.000Z'");
  // Moving the numbers up by 1000 makes a leak show in the report's last number. Payments, lines
  // and refunds add the same '-b' to their order id, which ties them to these copies.
  copy("orders", "till_id = " + from,
       "id = id || '-b', number = number + 1000, display_ref = display_ref || 'b', till_id = 'till-b'");
  copy("payments", "order_id IN (" + mine + ")", "id = id || '-b', order_id = order_id || '-b'");
  copy("order_lines", "order_id IN (" + mine + ")", "id = id || '-b', order_id = order_id || '-b'");
  copy("refunds", "till_id = " + from, "id = id || '-b', order_id = order_id || '-b', till_id = 'till-b'");
  copy("cash_movements", "till_id = " + from, "id = id || '-b', till_id = 'till-b'");
  copy("spot_views", "till_id = " + from, "id = id || '-b', till_id = 'till-b'");
  copy("till_notices", "till_id = " + from, "seq = seq + 1000, till_id = 'till-b'");
  copy("till_reconciliation", "till_id = " + from, "till_id = 'till-b'");
  copy("held_orders", "till_id = " + from, "id = id || '-b', till_id = 'till-b', started_by = 'stf-manager-01'");
  // Guards the comparison: if the copying had matched no rows, before and after would be equal
  // without proving anything. The two orders are the cash sale and the card sale.
  ASSERT_EQ(site->store().db().execAndGet("SELECT count(*) FROM orders WHERE till_id = 'till-b'").getInt(), 2);

  const auto after = read();
  EXPECT_TRUE(std::get<0>(after) == std::get<0>(before)) << "report";
  EXPECT_TRUE(std::get<1>(after) == std::get<1>(before)) << "close preview";
  EXPECT_TRUE(std::get<2>(after) == std::get<2>(before)) << "held orders before closing";
  EXPECT_TRUE(std::get<3>(after) == std::get<3>(before)) << "cash movements";
  EXPECT_TRUE(std::get<4>(after) == std::get<4>(before)) << "own till's orders";
  EXPECT_TRUE(std::get<5>(after) == std::get<5>(before)) << "orders by till";
}

TEST_F(SimcoreTillClose, HeldOrdersOfThisTillAreCountedBeforeClosing) {
  openTill();
  EXPECT_EQ(core->closePreflight().heldCount(), 0);
  // Two croissants held together make one held order of 2 x 900 = 1800: the count is of orders,
  // not of items.
  settled(core->cartAdd(kCounter, kCroissant, QString(), 1));
  settled(core->cartAdd(kCounter, kCroissant, QString(), 1));
  settled(core->holdCartOnTable(kCounter, QStringLiteral("Mona"), std::nullopt, std::nullopt, std::nullopt));
  const ClosePreflightView held = core->closePreflight();
  EXPECT_EQ(held.heldCount(), 1);
  EXPECT_EQ(held.heldTotalMinor(), 1800);
  ASSERT_EQ(held.held().size(), 1);
  EXPECT_EQ(held.held()[0].label(), QStringLiteral("Mona"));
  EXPECT_EQ(held.title(), QStringLiteral("Held orders still open"));
}

TEST_F(SimcoreTillClose, ReconciliationEntriesAreChecked) {
  openTill();
  sell({kKarak}, "card", 0);
  // Each row is tried on the same open till, which works because a refused close changes nothing
  // that the next attempt needs. The field shows which rule stopped the entry.
  struct {
    const char* name;
    QList<ReconciliationInput> entries;
    const char* field;
  } const refused[] = {
      {"cash is counted, not checked", {checked("cash")}, "method_id"},
      {"unknown method", {checked("cheque")}, "method_id"},
      {"twice", {checked("card"), checked("card")}, "method_id"},
      {"unknown status",
       {ReconciliationInput(MethodId(QStringLiteral("card")), QStringLiteral("maybe"), std::nullopt, std::nullopt)},
       "status"},
      {"counted without amount",
       {ReconciliationInput(MethodId(QStringLiteral("card")), QStringLiteral("counted"), std::nullopt, std::nullopt)},
       "amount"},
      {"disagreed without note",
       {ReconciliationInput(MethodId(QStringLiteral("card")), QStringLiteral("disagreed"), 600, QStringLiteral(" "))},
       "note"},
  };
  for (const auto& c : refused) {
    const KavroError e = failure(core->closeTill(kFloat, std::nullopt, c.entries, false));
    ASSERT_EQ(e.tag(), KavroError::Tag::validation) << c.name;
    EXPECT_EQ(e.asValidation()->field, QString::fromLatin1(c.field)) << c.name;
  }
  const QString tillId = core->ownOpenTill()->tillId();
  // The card took 700 by the system and the slip says 600, which is accepted with a note. The cash
  // count equals the float because a card sale puts nothing in the drawer.
  settled(core->closeTill(kFloat, std::nullopt,
                          {ReconciliationInput(MethodId(QStringLiteral("card")), QStringLiteral("disagreed"), 600,
                                               QStringLiteral(" slip missing "))},
                          false));
  const TillReportView r = settled(core->tillReportFor(tillId));
  ASSERT_EQ(r.reconciliation().size(), 1);
  EXPECT_EQ(r.reconciliation()[0], ReconciliationLineView({.methodId = MethodId(QStringLiteral("card")),
                                                           .label = QStringLiteral("Card"),
                                                           .systemMinor = 700,
                                                           .status = QStringLiteral("disagreed"),
                                                           .amountMinor = 600,
                                                           .note = QStringLiteral("slip missing"),
                                                           .auxOption = true}));
  EXPECT_TRUE(r.flagged());  // disputed, though the cash balanced
}

// The arguments are expected, then counted, and the difference is counted minus expected: 950
// against 1000 gives -50, "short". With no count yet there is no word and no difference. The last
// flag is set when the difference is not zero, in either direction.
TEST_F(SimcoreTillClose, CountCheck) {
  EXPECT_EQ(core->closeCountCheck(1000, std::nullopt), CloseCountCheck(false, 0, QString(), false));
  EXPECT_EQ(core->closeCountCheck(1000, 950), CloseCountCheck(true, -50, QStringLiteral("short"), true));
  EXPECT_EQ(core->closeCountCheck(1000, 1000), CloseCountCheck(true, 0, QStringLiteral("balanced"), false));
  EXPECT_EQ(core->closeCountCheck(1000, 1010), CloseCountCheck(true, 10, QStringLiteral("over"), true));
}

TEST_F(SimcoreTillClose, ReportsAreReadByTheirTellerOrWhoReadsTheBranch) {
  const QString tillId = openTill();
  settled(core->closeTill(kFloat, std::nullopt, {}, false));
  EXPECT_EQ(settled(core->tillReportFor(tillId)).countedCashMinor(), kFloat);  // her own
  // An unknown till is a validation error, not a refusal of rights.
  EXPECT_EQ(failure(core->tillReportFor(QStringLiteral("till-nope"))).tag(), KavroError::Tag::validation);
  signIn("2222");  // a waiter sees no till figures
  EXPECT_EQ(failure(core->tillReportFor(tillId)).tag(), KavroError::Tag::forbidden);
  // A missing till is reported ahead of the missing right: the blinded teller, who had a till
  // open, got forbidden from this same call.
  EXPECT_EQ(failure(core->tillReport()).tag(), KavroError::Tag::validation);  // no till of his own
}

TEST_F(SimcoreTillClose, AManagerOpensTheFiguresAlone) {
  // Signing in before opening makes the till the manager's own, and the figures and the spot check
  // then need no approval passed in.
  signIn("9999");
  openTill();
  EXPECT_EQ(core->cashSpotAccess().decision(), QStringLiteral("allow"));
  const CloseTillPreviewView figures = settled(core->closeFigures(std::nullopt));
  ASSERT_FALSE(figures.methods().isEmpty());
  EXPECT_EQ(figures.methods()[0].methodId(), MethodId(QStringLiteral("cash")));
  // Nothing has been sold, so the expected cash is the float alone.
  EXPECT_EQ(figures.methods()[0].expectedMinor(), kFloat);
  const CashSpotView spot = settled(core->cashSpotView(std::nullopt));
  EXPECT_FALSE(spot.spotLines().last().auxOption());  // no approval was needed
  EXPECT_EQ(failure(core->recordCashSpotPrint(QStringLiteral("spot-nope"))).tag(), KavroError::Tag::validation);
}

}  // namespace
}  // namespace kavro
