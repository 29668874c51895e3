// A charge from the queue's bills against simcore ends like every other charge: with nothing printed
// for want of a printer, the done view's print line is the way to the printer settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "app_core/app_state_support.h"
#include "app_core/core_access.h"
#include "app_core/seams.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "design_system/cards.h"
#include "feature_checkout/charge_sheet.h"
#include "feature_checkout/done_view.h"
#include "feature_checkout/overlay_host.h"
#include "feature_checkout/payment_tiles.h"
#include "feature_checkout/teller_shift.h"
#include "feature_queue/bills_segment.h"
#include "feature_queue/incoming_state.h"
#include "simcore/test_control.h"
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

class QueueChargeSimcore : public ::testing::Test {
 protected:
  void SetUp() override { test::openTellerShift(sim, c); }
  // Anything still held back is let go and pumped through while the window exists, and only then
  // is the host destroyed; the second pump delivers what its destruction posted.
  void TearDown() override {
    simcore::TestControl::releaseDelayed();
    pump();
    host.reset();
    pump();
  }
  // Each round moves the fake clock 40 ms, so the default 12 rounds cover 480 ms and pump(30)
  // covers 1200 ms. Rounds matter because an event handled in one may start work that only a later
  // one can deliver.
  void pump(int rounds = 12) {
    for (int i = 0; i < rounds; ++i) {
      clock.advance(Millis{40});
      test::deliver();
      QCoreApplication::sendPostedEvents();
    }
  }
  template <class T>
  T settle(QCoro::Task<T>& task) {
    test::deliver();
    return test::takeResult(task);
  }
  // The cart takes its id from the table, so the line must be settled into it before the round is
  // fired for that same table.
  TicketId fireBill() {
    const TableId table{QStringLiteral("tb-1")};
    auto added = sim.bridge().cartAdd(CartId(table.wire()), QStringLiteral("it-karak"), QString(), 1);
    settle(added);
    auto fired = sim.bridge().fireTicket(table, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    return settle(fired).ticketId();
  }
  QWidget* find(const QString& name) { return host->window.findChild<QWidget*>(name); }
  // A missing widget ends only this helper, since ASSERT returns from the enclosing function; the
  // test itself carries on.
  void tap(QWidget* w) {
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    pump();
  }

  // Members are destroyed in reverse order, so the container goes before the list its callback
  // appends to, and before the core and the clock.
  ScopedFakeClock clock;
  test::SimcoreCore sim;
  QList<QWidget*> settingsOpenedOver;
  ProviderContainer c{{coreProvider.overrideWithValue(sim.core()),
                       printerSettingsProvider.overrideWithValue(
                           [this](QWidget* context) { settingsOpenedOver.append(context); })}};
  std::unique_ptr<test::OverlayHost> host;
};

TEST_F(QueueChargeSimcore, ABillChargedFromTheQueueOffersThePrinterSettingsWhenNothingPrinted) {
  const TicketId ticketId = fireBill();
  host = std::make_unique<test::OverlayHost>(c, QSize(1280, 800));
  QApplication::setActiveWindow(&host->window);
  auto* segment = new BillsSegment([](QWidget*, TicketView) -> QCoro::Task<> { co_return; }, host->home);
  segment->setGeometry(host->home->rect());
  segment->show();
  launch(c.notifier(incomingProvider).loadOpenTickets());
  pump(20);

  tap(find(QStringLiteral("charge-") + ticketId.wire()));
  auto* sheet = host->find<ChargeSheet>("charge-sheet");
  ASSERT_TRUE(sheet) << "the bill's charge opens the charge sheet";
  tap(sheet->methodsRow()->findChild<QWidget*>(QStringLiteral("method.card")));
  tap(sheet->chargeBar());
  pump(30);

  // The cast gives null both when no card is found and when the widget is of another type, so the
  // assertion below covers either.
  auto* card = dynamic_cast<DoneSale*>(find(QStringLiteral("done-card")));
  ASSERT_TRUE(card) << "the done view after the charge";
  PrintStatusRow* status = donePrintStatus(*card->facts());
  ASSERT_TRUE(status->isVisible()) << "no printer: the receipt did not print";
  ASSERT_TRUE(status->opensSettings());
  tap(status);
  // The count is asserted, not just expected, because first() needs a list that is not empty.
  ASSERT_EQ(settingsOpenedOver.size(), 1);
  EXPECT_TRUE(settingsOpenedOver.first() == segment) << "over the screen that charged";
}

}  // namespace
}  // namespace kavro
