// The counter's past sales, later in the day: one found by its number and partly refunded, another
// voided, a receipt printed again; the managers approve at the counter with their PIN. The tabs that
// read the day whole (Orders, Till) show what was sold while they were away.
#include <gtest/gtest.h>

#include "design_system/field.h"
#include "e2e/shift_rig.h"
#include "test_support/printer_bytes.h"

namespace kavro {
namespace {

class ShiftHistory : public test::ShiftDay {
 protected:
  // Two sales at the counter, one by cash and one by card, then the orders tab.
  void twoSalesThenHistory() {
    ASSERT_NO_FATAL_FAILURE(counterSelling());
    ASSERT_NO_FATAL_FAILURE(sell({QStringLiteral("it-karak"), QStringLiteral("it-croissant")}, QStringLiteral("cash"),
                                 QStringLiteral("20")));
    ASSERT_NO_FATAL_FAILURE(nextSale());
    ASSERT_NO_FATAL_FAILURE(sell({QStringLiteral("it-karak")}, QStringLiteral("card")));
    ASSERT_NO_FATAL_FAILURE(nextSale());
    printer.jobs();  // the sales' own receipts
    ASSERT_NO_FATAL_FAILURE(openTab(QStringLiteral("Orders")));
    ASSERT_NE(shown("screen.orders"), nullptr);
  }

  // The sale of that number, found by typing it in the search and tapping its row.
  void openSale(const QString& number) {
    screen("7_orders");
    ASSERT_TRUE(typeInto("history.search", number));
    screen("7_search");
    settle(30);
    ASSERT_TRUE(tapReading(shown("orders-master"), QLatin1Char('#') + number))
        << "no row #" << number.toStdString() << ": " << textsIn("orders-master").toStdString();
    ASSERT_NE(shown("sale-panel"), nullptr) << "no sale panel";
  }

  // The approval sheet answered with a manager's PIN.
  void approveWith(const QString& pin) {
    auto* field = shown<KavroField>("approval.pin");
    ASSERT_NE(field, nullptr) << "no manager approval asked";
    ASSERT_TRUE(typeInto(field->input(), pin));
    ASSERT_TRUE(tapOn("approval.approve", 60));
  }

  // The drawer kicks across the jobs that reached the printer since the last look.
  int kicks(const QList<QByteArray>& jobs) const {
    int n = 0;
    for (const QByteArray& job : jobs) n += test::printer::decode(job, test::printer::Dialect::epson).drawerKick;
    return n;
  }
};

TEST_F(ShiftHistory, TheFirstSaleIsFoundByItsNumberOneLineRefundedWithApprovalAndItsReceiptPrintedAgain) {
  ASSERT_NO_FATAL_FAILURE(twoSalesThenHistory());
  ASSERT_NO_FATAL_FAILURE(openSale(QStringLiteral("0001")));
  screen("7_sale");
  ASSERT_TRUE(tapOn("sale.refund", 60));
  QWidget* sheet = shown("refund-sheet");
  ASSERT_NE(sheet, nullptr);
  QWidget* more = onLineOf(sheet, QStringLiteral("Butter croissant"), QStringLiteral("kavro.stepper.plus"));
  ASSERT_NE(more, nullptr) << textsIn(sheet).toStdString();
  test::tap(more, clock);
  settle();
  ASSERT_TRUE(tapOn("refund.reason.quality"));
  screen("7_refund_sheet");
  EXPECT_TRUE(textsIn(sheet).contains(QStringLiteral("9"))) << textsIn(sheet).toStdString();
  swipeToSee(shown("refund.confirm"));
  ASSERT_TRUE(tapOn("refund.confirm", 60));
  screen("7_refund_approval");
  ASSERT_NO_FATAL_FAILURE(approveWith(QStringLiteral("9999")));
  EXPECT_EQ(shown("refund-sheet"), nullptr) << textsIn("refund-sheet").toStdString();
  screen("7_refunded");
  const QString panel = spokenIn(shown("sale-panel"));
  EXPECT_TRUE(panel.contains(QStringLiteral("Refunded | Cash | Left to refund SAR 7.00"))) << panel.toStdString();

  // The receipt again: it prints, and the drawer stays shut.
  ASSERT_TRUE(tapOn("sale.reprint", 60));
  const QList<QByteArray> jobs = printer.jobs();
  ASSERT_EQ(jobs.size(), 1) << "one receipt";
  const QString lines = test::printer::texts(test::printer::decode(jobs.first(), test::printer::Dialect::epson))
                            .join(QLatin1Char('\n'));
  EXPECT_TRUE(lines.contains(QStringLiteral("0001"))) << lines.toStdString();
  EXPECT_EQ(kicks(jobs), 0) << "a reprint opened the drawer";
}

TEST_F(ShiftHistory, AnotherSaleIsVoidedWithApproval) {
  ASSERT_NO_FATAL_FAILURE(twoSalesThenHistory());
  ASSERT_NO_FATAL_FAILURE(openSale(QStringLiteral("0002")));
  ASSERT_TRUE(tapOn("sale.void", 60));
  ASSERT_NE(shown("void-sheet"), nullptr);
  ASSERT_TRUE(tapOn("void.reason.mistake"));
  screen("7_void_sheet");
  swipeToSee(shown("void.confirm"));
  ASSERT_TRUE(tapOn("void.confirm", 60));
  ASSERT_NO_FATAL_FAILURE(approveWith(QStringLiteral("9999")));
  EXPECT_EQ(shown("void-sheet"), nullptr) << textsIn("void-sheet").toStdString();
  screen("7_voided");
  const QString panel = spokenIn(shown("sale-panel"));
  EXPECT_TRUE(panel.contains(QStringLiteral("Voided"))) << panel.toStdString();
  // The list says so too, and the voided filter finds it.
  ASSERT_TRUE(typeInto("history.search", QString()));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  settle();
  ASSERT_TRUE(tapOn("history.filter.history.voided"));
  EXPECT_NE(readingFrom(shown("orders-master"), QStringLiteral("#0002")), nullptr);
  EXPECT_EQ(readingFrom(shown("orders-master"), QStringLiteral("#0001")), nullptr);
  screen("7_voided_filter");
}

// A sale made while the Orders tab is away is in its list when the tab is open again.
TEST_F(ShiftHistory, ASaleMadeWhileTheOrdersTabIsAwayIsListedWhenItOpensAgain) {
  ASSERT_NO_FATAL_FAILURE(twoSalesThenHistory());
  settle(30);
  ASSERT_NE(readingFrom(shown("orders-master"), QStringLiteral("#0002")), nullptr);
  ASSERT_NO_FATAL_FAILURE(openTab(QStringLiteral("Sell")));
  ASSERT_NO_FATAL_FAILURE(sell({QStringLiteral("it-croissant")}, QStringLiteral("card")));
  ASSERT_NO_FATAL_FAILURE(nextSale());
  ASSERT_NO_FATAL_FAILURE(openTab(QStringLiteral("Orders")));
  settle(30);
  EXPECT_NE(readingFrom(shown("orders-master"), QStringLiteral("#0003")), nullptr)
      << textsIn("orders-master").toStdString();
}

TEST_F(ShiftHistory, ACashSaleMadeWhileTheTillTabIsAwayIsCountedWhenItOpensAgain) {
  // The manager's counter: a teller's till tab hides its figures.
  ASSERT_NO_FATAL_FAILURE(activateWithDemoCode());
  ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("9999")));
  ASSERT_NO_FATAL_FAILURE(openTill(QStringLiteral("150"), QStringLiteral("Bank run this morning")));
  ASSERT_NO_FATAL_FAILURE(setReceiptPrinter(printer.address()));
  ASSERT_NO_FATAL_FAILURE(openTab(QStringLiteral("Till")));
  settle(30);
  ASSERT_EQ(textsIn("till.cash_card"), QStringLiteral("SAR 150.00"));
  ASSERT_NO_FATAL_FAILURE(openTab(QStringLiteral("Sell")));
  ASSERT_NO_FATAL_FAILURE(sell({QStringLiteral("it-karak")}, QStringLiteral("cash"), QStringLiteral("10")));
  ASSERT_NO_FATAL_FAILURE(nextSale());
  ASSERT_NO_FATAL_FAILURE(openTab(QStringLiteral("Till")));
  settle(30);
  EXPECT_EQ(textsIn("till.cash_card"), QStringLiteral("SAR 157.00"));
}

}  // namespace
}  // namespace kavro
