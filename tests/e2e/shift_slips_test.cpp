// What the shift's slips and lists say of whose they are, and what a resumed order shows: a parked
// order's notes, the receipts of online orders and table bills, a closed till's report, the refunds.
#include <gtest/gtest.h>

#include "e2e/shift_rig.h"
#include "feature_order/sell_cart_lines.h"
#include "simcore/sim_clock.h"
#include "test_support/printer_bytes.h"

namespace kavro {
namespace {

class ShiftSlips : public test::ShiftDay {
 protected:
  // Opens a note's editor by its tile or row, types the note and saves it.
  void writeNote(QWidget* opener, const QString& text) {
    ASSERT_NE(opener, nullptr);
    test::tap(opener, clock);
    settle(30);
    ASSERT_TRUE(typeInto("note.field", text));
    ASSERT_TRUE(tapOn("note.save", 60));
    ASSERT_EQ(shown("note.editor"), nullptr);
  }
  // The cart's first line of this round.
  QWidget* firstLine() const {
    for (QWidget* w : shown("cart-lines")->findChildren<QWidget*>())
      if (w->isVisible() && w->objectName().startsWith(QLatin1String("round-"))) return w;
    return nullptr;
  }
  // The line's kitchen note, through its kitchen sheet (a long press on the line's kitchen control).
  void writeLineKitchenNote(QWidget* line, const QString& text) {
    ASSERT_NE(line, nullptr);
    const QString key = line->objectName().mid(int(qstrlen("round-")));
    ASSERT_TRUE(tapOn(QStringLiteral("line-tap-") + key));
    test::tap(shown(QStringLiteral("kitchen-") + key), clock, Millis{900});
    settle(30);
    ASSERT_NE(shown("row-kitchen-sheet"), nullptr);
    ASSERT_NO_FATAL_FAILURE(writeNote(shown("row-kitchen-note"), text));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : app.get(), Qt::Key_Escape);
    settle(60);
  }
  // What the cart column shows: its texts and what its lines paint.
  // The first receipt printed since the start, as its lines read.
  QString firstReceipt() {
    const QList<QByteArray> jobs = printer.jobs();
    if (jobs.isEmpty()) return {};
    return seen(test::printer::texts(test::printer::decode(jobs.first(), test::printer::Dialect::epson))
                    .join(QLatin1Char('\n')));
  }
  QString cartReads() const {
    QStringList out{textsIn("sell-cart")};
    // By dynamic_cast: the face has no meta-object of its own.
    for (const QWidget* w : shown("sell-cart")->findChildren<QWidget*>())
      if (const auto* face = dynamic_cast<const CartLineFace*>(w); face != nullptr && face->isVisible())
        out << face->middleTexts();
    return out.join(QStringLiteral(" | "));
  }
};

TEST_F(ShiftSlips, AResumedOrderShowsEveryNoteItWasParkedWith) {
  ASSERT_NO_FATAL_FAILURE(counterSelling());
  ASSERT_TRUE(tapOn("sell-tile.it-karak"));
  ASSERT_TRUE(tapOn("sell-tile.it-water"));
  ASSERT_NO_FATAL_FAILURE(writeNote(shown("cart-kitchen-note"), QStringLiteral("No sugar at all")));
  ASSERT_NO_FATAL_FAILURE(writeNote(shown("cart-order-note"), QStringLiteral("For Hind")));
  ASSERT_NO_FATAL_FAILURE(writeLineKitchenNote(firstLine(), QStringLiteral("Extra hot")));
  const QStringList parkedNotes{QStringLiteral("No sugar at all"), QStringLiteral("For Hind"),
                                QStringLiteral("Extra hot")};
  for (const QString& note : parkedNotes) ASSERT_TRUE(cartReads().contains(note)) << cartReads().toStdString();
  ASSERT_TRUE(tapOn("cart-park", 60));
  for (const QString& note : parkedNotes) EXPECT_FALSE(cartReads().contains(note)) << "left with its order";

  // A minute later the next guest's order has as many lines and a note of its own; the parked one
  // comes back in exchange for it, and then it goes back the other way.
  deliver(Millis{60'000});
  settle();
  ASSERT_TRUE(tapOn("sell-tile.it-croissant"));
  ASSERT_TRUE(tapOn("sell-tile.it-water"));
  ASSERT_NO_FATAL_FAILURE(writeNote(shown("cart-kitchen-note"), QStringLiteral("Warm the croissant")));
  ASSERT_TRUE(tapLabelled(shown("held-strip"), QStringLiteral("#1"), 60)) << "the parked order's tab";
  screen("slips_resumed_notes");
  for (const QString& note : parkedNotes) EXPECT_TRUE(cartReads().contains(note)) << cartReads().toStdString();
  EXPECT_FALSE(cartReads().contains(QStringLiteral("Warm the croissant"))) << cartReads().toStdString();

  // The strip numbers its tabs again (an order seen twice keeps the later number): the one parked in
  // exchange reads #3.
  ASSERT_TRUE(tapLabelled(shown("held-strip"), QStringLiteral("#3"), 60));
  EXPECT_TRUE(cartReads().contains(QStringLiteral("Warm the croissant"))) << cartReads().toStdString();
  for (const QString& note : parkedNotes) EXPECT_FALSE(cartReads().contains(note)) << cartReads().toStdString();

  // Parked too, the counter free: the first order comes back into the empty cart, notes and all.
  ASSERT_TRUE(tapOn("cart-park", 60));
  ASSERT_TRUE(tapLabelled(shown("held-strip"), QStringLiteral("#1"), 60));
  for (const QString& note : parkedNotes) EXPECT_TRUE(cartReads().contains(note)) << cartReads().toStdString();
}

// The realtime feed open, as the running application keeps it: simcore's demo channel sends its online
// orders on its clock.
class ShiftSlipsOnline : public ShiftSlips {
 protected:
  ShiftSlipsOnline() { realtimeFeed = true; }
  void ordersArrive(int count) {
    for (int i = 0; i < count; ++i) {
      simcore::SimClock::advance(std::chrono::minutes(i == 0 ? 2 : 12));
      settle(60);
    }
  }
};

TEST_F(ShiftSlipsOnline, OnlineOrdersAreToldApartAndTheirReceiptNamesTheOrderAndItsCustomer) {
  ASSERT_NO_FATAL_FAILURE(counterSelling());
  ASSERT_NO_FATAL_FAILURE(ordersArrive(2));
  ASSERT_NO_FATAL_FAILURE(openTab(QStringLiteral("Queue")));
  ASSERT_TRUE(tapOn("segment.online", 60));
  // At 1180 px, beside the pane, the first column still tells the two orders apart.
  QStringList rows;
  for (QWidget* w : shown("online.table")->findChildren<QWidget*>())
    if (w->isVisible() && seen(nameOf(w)).startsWith(QStringLiteral("W-100"))) rows << seen(nameOf(w));
  screen("slips_online_rows");
  ASSERT_EQ(rows.size(), 2) << spokenIn(shown("online.table")).toStdString();
  EXPECT_NE(rows[0].section(QLatin1Char(','), 0, 0), rows[1].section(QLatin1Char(','), 0, 0))
      << rows.join('\n').toStdString();
  ASSERT_TRUE(tapReading(shown("online.table"), QStringLiteral("W-1001")));
  ASSERT_TRUE(textsIn("delivery-details").contains(QStringLiteral("Huda Al-Harbi")));
  ASSERT_TRUE(tapOn("pane.primary", 90));
  settle(60);  // past the moment the pane's button changed
  ASSERT_TRUE(tapOn("pane.charge", 90));
  ASSERT_TRUE(tapOn("charge.button", 90));
  ASSERT_NE(shown("done-card"), nullptr) << textsIn("charge-sheet").toStdString();
  const QString receipt = firstReceipt();
  for (const char* line : {"Ref W-1001", "Customer: Huda Al-Harbi", "Phone: "})
    EXPECT_TRUE(receipt.contains(QLatin1StringView(line))) << line << " not in\n" << receipt.toStdString();
  ASSERT_TRUE(tapOn("done-new-sale", 60));
}

}  // namespace
}  // namespace kavro
