// The counter in a rush, in the running application: taps that arrive just as the screen changes by
// itself, a double tap on an online order, the search opened beside the cart, a parked order taken up
// again, and the online orders' tender.
#include <gtest/gtest.h>

#include "e2e/shift_rig.h"
#include "feature_checkout/done_view.h"
#include "simcore/sim_clock.h"

namespace kavro {
namespace {

class ShiftRush : public test::ShiftDay {
 protected:
  ShiftRush() { realtimeFeed = true; }

  // A finger coming down at `at` (in the window) on whatever is there now, as the window system
  // delivers it.
  void tapAt(QPoint at) {
    QWidget* under = app->childAt(at);
    ASSERT_NE(under, nullptr) << "nothing at " << at.x() << "," << at.y();
    const QPoint local = under->mapFrom(app.get(), at);
    QTest::mousePress(under, Qt::LeftButton, {}, local);
    clock.advance(Millis{50});
    QTest::mouseRelease(under, Qt::LeftButton, {}, local);
  }
  QPoint centreOf(QWidget* w) const { return w->mapTo(app.get(), w->rect().center()); }
  QRect boxOf(QWidget* w) const { return QRect(w->mapTo(app.get(), QPoint(0, 0)), w->size()); }

  // The names of the cart's lines as a screen reader says them.
  QString cartSays() const { return spokenIn(shown("sell-cart")); }

  // simcore's demo channel: the first order two minutes after the feed opened, then one every twelve;
  // one arrives per tick of its clock.
  void ordersArrive(int count) {
    for (int i = 0; i < count; ++i) {
      simcore::SimClock::advance(std::chrono::minutes(i == 0 ? 2 : 12));
      settle(60);
    }
  }
  void toOnlineQueue() {
    ASSERT_NO_FATAL_FAILURE(openTab(QStringLiteral("Queue")));
    ASSERT_TRUE(tapOn("segment.online", 60));
    ASSERT_NE(shown("online.table"), nullptr);
  }
};

TEST_F(ShiftRush, ALateTapOnTheDoneCardThatClosedItselfAddsNothingToTheNextSale) {
  ASSERT_NO_FATAL_FAILURE(counterSelling());
  ASSERT_NO_FATAL_FAILURE(sell({QStringLiteral("it-karak")}, QStringLiteral("card")));
  settle(30);
  QWidget* newSale = shown("done-new-sale");
  ASSERT_NE(newSale, nullptr);
  const QPoint at = centreOf(newSale);
  // The card goes by itself after its six seconds; the finger was already on its way to "New sale"
  // and lands just as it has gone.
  for (int frame = 0; frame < 600 && shown("done-card") != nullptr; ++frame) settle(1);
  ASSERT_EQ(shown("done-card"), nullptr) << "the card closed itself";
  QWidget* beneath = app->childAt(at);
  ASSERT_NE(beneath, nullptr);
  QString tile;
  for (QWidget* w = beneath; w != nullptr && tile.isEmpty(); w = w->parentWidget())
    if (w->objectName().startsWith(QLatin1String("sell-tile."))) tile = w->objectName();
  ASSERT_FALSE(tile.isEmpty()) << "a menu tile lies where the button was: " << beneath->objectName().toStdString();
  // A tile takes a tap by adding its item or by opening its sheet (sizes, add-ons).
  const auto tileTook = [this] { return cartSays().contains(QStringLiteral("1×")) || shown("item-sheet-footer") != nullptr; };
  ASSERT_NO_FATAL_FAILURE(tapAt(at));
  settle(2);
  EXPECT_FALSE(tileTook()) << "the late tap took " << tile.toStdString() << ": " << cartSays().toStdString();
  // Once the screen has stood still a moment, the same place takes a tap again.
  settle(60);
  ASSERT_NO_FATAL_FAILURE(tapAt(at));
  settle(30);
  EXPECT_TRUE(tileTook()) << tile.toStdString() << " took no tap: " << cartSays().toStdString();
  if (shown("item-sheet-close") != nullptr) {
    ASSERT_TRUE(tapOn("item-sheet-close", 60));
  }
}

TEST_F(ShiftRush, ADoubleTapOnAcceptAcceptsTheOrderShownAndTheOtherOrderWaits) {
  ASSERT_NO_FATAL_FAILURE(counterSelling());
  ASSERT_NO_FATAL_FAILURE(ordersArrive(2));
  ASSERT_NO_FATAL_FAILURE(toOnlineQueue());
  QWidget* details = shown("delivery-details");
  ASSERT_NE(details, nullptr);
  const QString first = textsIn(details);
  const bool huda = first.contains(QStringLiteral("Huda Al-Harbi"));
  const QString other = huda ? QStringLiteral("Faisal Al-Qahtani") : QStringLiteral("Huda Al-Harbi");
  QWidget* accept = shown("pane.primary");
  ASSERT_NE(accept, nullptr);
  const QPoint at = centreOf(accept);
  // Two taps 150 ms apart on the same spot: the answer to the first lands between them.
  ASSERT_NO_FATAL_FAILURE(tapAt(at));
  settle(6);
  ASSERT_NO_FATAL_FAILURE(tapAt(at));
  settle(60);
  screen("rush_double_accept");
  const QString shownNow = textsIn("delivery-details");
  EXPECT_TRUE(shownNow.contains(huda ? QStringLiteral("Huda Al-Harbi") : QStringLiteral("Faisal Al-Qahtani")))
      << "the pane stays on the order accepted: " << shownNow.toStdString();
  const QString rows = spokenIn(shown("online.table"));
  EXPECT_TRUE(rows.contains(other + QStringLiteral(", New"))) << rows.toStdString();
  EXPECT_FALSE(rows.contains(QStringLiteral("Preparing"))) << "the second tap took the next step: " << rows.toStdString();
  EXPECT_EQ(shown("charge-sheet"), nullptr) << "the second tap took the accepted order's Charge";
}

TEST_F(ShiftRush, AnOrderPaidOnlineIsChargedOnlyWithThePaidOnlineTenderWhichTheCounterNeverOffers) {
  ASSERT_NO_FATAL_FAILURE(counterSelling());
  // Huda's pickup was paid on the platform: accepted, then charged.
  ASSERT_NO_FATAL_FAILURE(ordersArrive(1));
  ASSERT_NO_FATAL_FAILURE(toOnlineQueue());
  ASSERT_TRUE(textsIn("delivery-details").contains(QStringLiteral("Huda Al-Harbi")));
  ASSERT_TRUE(tapOn("pane.primary", 90));
  settle(60);  // past the moment the pane's button changed
  ASSERT_TRUE(tapOn("pane.charge", 90));
  ASSERT_NE(shown("charge-sheet"), nullptr);
  screen("rush_paid_online");
  for (const char* method : {"method.cash", "method.card", "method.wallet", "method.qr"})
    EXPECT_EQ(shown(method), nullptr) << method << " offered for an order paid online";
  EXPECT_EQ(textsIn("charge.single_method"), QStringLiteral("Paid online"));
  // Its tax stands under the total as a cart's does.
  EXPECT_TRUE(textsIn("charge-sheet").contains(QStringLiteral("VAT included 15%"))) << textsIn("charge-sheet").toStdString();
  ASSERT_TRUE(tapOn("charge.button", 90));
  ASSERT_NE(shown("done-card"), nullptr) << textsIn("charge-sheet").toStdString();
  EXPECT_TRUE(textsIn("done-card").contains(QStringLiteral("Paid online"))) << textsIn("done-card").toStdString();
  ASSERT_TRUE(tapOn("done-new-sale", 60));

  // The counter's own cart never offers the tender of the ordering platform.
  ASSERT_NO_FATAL_FAILURE(openTab(QStringLiteral("Sell")));
  ASSERT_TRUE(tapOn("sell-tile.it-karak"));
  ASSERT_TRUE(tapOn("cart-charge", 60));
  ASSERT_NE(shown("charge-sheet"), nullptr);
  for (const char* method : {"method.cash", "method.card", "method.wallet", "method.qr"})
    EXPECT_NE(shown(method), nullptr) << method;
  EXPECT_EQ(shown("method.online"), nullptr);
  EXPECT_FALSE(textsIn("charge-sheet").contains(QStringLiteral("Paid online"))) << textsIn("charge-sheet").toStdString();
  ASSERT_TRUE(tapOn("charge.close", 60));
}

TEST_F(ShiftRush, OpeningTheSearchLeavesTheCartColumnWhereItWas) {
  ASSERT_NO_FATAL_FAILURE(counterSelling());
  ASSERT_TRUE(tapOn("sell-tile.it-karak"));
  ASSERT_TRUE(tapOn("cart-park", 60));
  ASSERT_TRUE(tapOn("sell-tile.it-water"));
  QWidget* cart = shown("sell-cart");
  QWidget* tabs = shown("held-strip");
  ASSERT_NE(cart, nullptr);
  ASSERT_NE(tabs, nullptr);
  const QRect cartBefore = boxOf(cart);
  const QRect tabsBefore = boxOf(tabs);
  ASSERT_TRUE(tapOn("sell-search-toggle", 30));
  ASSERT_NE(shown("sell-search"), nullptr) << "the search is open";
  screen("rush_search_open");
  EXPECT_EQ(boxOf(cart), cartBefore);
  EXPECT_EQ(boxOf(tabs), tabsBefore);
  ASSERT_TRUE(typeInto("sell-search", QStringLiteral("latte")));
  EXPECT_NE(shown("sell-tile.it-latte"), nullptr);
  EXPECT_EQ(shown("sell-tile.it-water"), nullptr);
}

}  // namespace
}  // namespace kavro
