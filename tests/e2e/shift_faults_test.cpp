// Faults a person meets on the way through the day: the receipt printer gone, the service out of
// reach for a sale, a wrong PIN at a manager's approval.
#include <gtest/gtest.h>

#include "app/connectivity_service.h"
#include "e2e/shift_rig.h"
#include "simcore/test_control.h"
#include "test_support/printer_bytes.h"

namespace kavro {
namespace {

class ShiftFaults : public test::ShiftDay {
 protected:
  // The realtime feed open, as the running application keeps it: it hears the service go and come back.
  ShiftFaults() { realtimeFeed = true; }
  ~ShiftFaults() override { simcore::TestControl::setOffline(false); }
};

TEST_F(ShiftFaults, WithThePrintersPortClosedTheDoneViewSaysSoOffersAReprintAndKeepsTheSale) {
  ASSERT_NO_FATAL_FAILURE(counterSelling());
  const quint16 port = printer.port();
  printer.stop();
  ASSERT_NO_FATAL_FAILURE(sell({QStringLiteral("it-karak")}, QStringLiteral("cash"), QStringLiteral("10")));
  screen("10_print_failed");
  EXPECT_EQ(nameOf(shown("done.print-status")), QStringLiteral("Print failed"));
  ASSERT_NE(shown("done.reprint"), nullptr) << "no reprint offered";

  // The printer back on its port: the reprint reaches it, and leaves the drawer shut.
  ASSERT_TRUE(printer.listen(port));
  ASSERT_TRUE(tapOn("done.reprint", 60));
  const QList<QByteArray> jobs = printer.jobs();
  ASSERT_EQ(jobs.size(), 1);
  const test::printer::Printout printout = test::printer::decode(jobs.first(), test::printer::Dialect::epson);
  const QString lines = test::printer::texts(printout).join(QLatin1Char('\n'));
  EXPECT_TRUE(lines.contains(QStringLiteral("0001"))) << lines.toStdString();
  EXPECT_FALSE(printout.drawerKick) << "a reprint opened the drawer";
  EXPECT_EQ(nameOf(shown("done.print-status")), QStringLiteral("Receipt printed"));

  ASSERT_NO_FATAL_FAILURE(nextSale());
  ASSERT_NO_FATAL_FAILURE(openTab(QStringLiteral("Orders")));
  EXPECT_NE(readingFrom(shown("orders-master"), QStringLiteral("#0001")), nullptr) << "the sale is kept";
}

// With the realtime feed open the return is heard at once; without it, the connectivity service's
// re-probe finds it.
class ShiftOffline : public test::ShiftDay, public ::testing::WithParamInterface<bool> {
 protected:
  ShiftOffline() { realtimeFeed = GetParam(); }
  ~ShiftOffline() override { simcore::TestControl::setOffline(false); }
};

TEST_P(ShiftOffline, ASaleWhileTheServiceIsOutOfReachWaitsAndIsSentOnceItIsBack) {
  ASSERT_NO_FATAL_FAILURE(counterSelling());
  simcore::TestControl::setOffline(true);
  settle(60);
  ASSERT_NO_FATAL_FAILURE(sell({QStringLiteral("it-karak")}, QStringLiteral("cash"), QStringLiteral("10")));
  screen("10_offline_done");
  const QString done = textsIn("done-card");
  EXPECT_TRUE(done.contains(QStringLiteral("Queued"))) << done.toStdString();
  EXPECT_TRUE(done.contains(QStringLiteral("Will send when online"))) << done.toStdString();
  ASSERT_NO_FATAL_FAILURE(nextSale());
  ASSERT_NO_FATAL_FAILURE(openTab(QStringLiteral("Orders")));
  screen("10_offline_orders");
  QWidget* row = readingFrom(shown("orders-master"), QStringLiteral("#0001"));
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(seen(nameOf(row)).endsWith(QStringLiteral("Queued"))) << nameOf(row).toStdString();

  simcore::TestControl::setOffline(false);
  settle(60);
  if (!realtimeFeed) {
    deliver(ConnectivityService::kOfflineReprobe);
    settle(60);
  }
  screen(realtimeFeed ? "10_back_online_orders" : "10_back_online_orders_reprobed");
  row = readingFrom(shown("orders-master"), QStringLiteral("#0001"));
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(seen(nameOf(row)).endsWith(QStringLiteral("Paid"))) << nameOf(row).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Feeds, ShiftOffline, ::testing::Values(true, false), [](const auto& info) {
  return std::string(info.param ? "realtime_feed_open" : "realtime_feed_off");
});

TEST_F(ShiftFaults, AWrongPinAtTheApprovalIsRefusedAndTheActWaitsForTheRightOne) {
  ASSERT_NO_FATAL_FAILURE(counterSelling());
  ASSERT_NO_FATAL_FAILURE(sell({QStringLiteral("it-karak")}, QStringLiteral("card")));
  ASSERT_NO_FATAL_FAILURE(nextSale());
  ASSERT_NO_FATAL_FAILURE(openTab(QStringLiteral("Orders")));
  ASSERT_TRUE(tapReading(shown("orders-master"), QStringLiteral("#0001")));
  ASSERT_TRUE(tapOn("sale.void", 60));
  ASSERT_TRUE(tapOn("void.reason.mistake"));
  scrollToSee(shown("void.confirm"));
  ASSERT_TRUE(tapOn("void.confirm", 60));
  // A PIN no one has, then the teller's own: neither approves, and the sheet stays for another try.
  const std::pair<const char*, const char*> refusals[] = {{"4321", "Wrong PIN."},
                                                          {"1111", "This PIN is not a manager's."}};
  for (const auto& [pin, why] : refusals) {
    ASSERT_TRUE(typeInto("approval.pin", QString::fromLatin1(pin)));
    ASSERT_TRUE(tapOn("approval.approve", 60));
    ASSERT_NE(shown("approval-sheet"), nullptr) << pin;
    EXPECT_EQ(textsIn("approval.error"), QString::fromLatin1(why)) << pin;
  }
  screen("10_wrong_pin");
  ASSERT_TRUE(typeInto("approval.pin", QStringLiteral("9999")));
  ASSERT_TRUE(tapOn("approval.approve", 60));
  EXPECT_EQ(shown("approval-sheet"), nullptr);
  EXPECT_EQ(shown("void-sheet"), nullptr);
  screen("10_voided_after_wrong_pin");
  EXPECT_TRUE(spokenIn(shown("sale-panel")).contains(QStringLiteral("Voided"))) << spokenIn(shown("sale-panel")).toStdString();
}

}  // namespace
}  // namespace kavro
