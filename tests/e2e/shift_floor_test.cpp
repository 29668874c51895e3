// The floor's part of the day in the running application: a waiter's table fired to the kitchen, the
// kitchen board, a split bill; then the online orders and the till's cash pages.
#include <gtest/gtest.h>

#include "design_system/control_row.h"
#include "design_system/amount_field.h"
#include "e2e/shift_rig.h"
#include "feature_queue/kds_board.h"
#include "test_support/printer_bytes.h"

namespace kavro {
namespace {

QString printed(const QByteArray& job) {
  return test::printer::texts(test::printer::decode(job, test::printer::Dialect::epson)).join(QLatin1Char('\n'));
}

class ShiftFloor : public test::ShiftRig {
 protected:
  ShiftFloor() { realtimeFeed = true; }

  // The device set up as on the first morning; the waiter signs in and points the device's printer
  // at the kitchen's.
  void waiterOnTheFloor() {
    ASSERT_NO_FATAL_FAILURE(activateWithDemoCode());
    ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("2222")));
    ASSERT_TRUE(kitchen.isListening());
    ASSERT_NO_FATAL_FAILURE(setReceiptPrinter(kitchen.address()));
    ASSERT_NO_FATAL_FAILURE(toFloorList());
  }

  // The floor tab as a list, where every table is a row a person can tap.
  void toFloorList() {
    ASSERT_TRUE(tapLabelled(shown("kavro.rail"), QStringLiteral("Floor"), 60));
    if (shown("floor.row.tb-1") == nullptr) {
      ASSERT_TRUE(tapOn("floor.view.list", 60));
    }
    ASSERT_NE(shown("floor.row.tb-1"), nullptr) << textsIn("floor-screen").toStdString();
  }

  // The teller takes over the device with a till of his own.
  void tellerTakesOver() {
    ASSERT_NO_FATAL_FAILURE(signOut());
    ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("1111")));
    ASSERT_NO_FATAL_FAILURE(openTill(QStringLiteral("150"), QStringLiteral("Bank run this morning")));
  }

  // What a screen reader says of the one widget of that name.
  QString said(const char* name) const {
    QWidget* w = shown(name);
    return w == nullptr ? QStringLiteral("(none shown)") : w->accessibleName();
  }

  // The manager, at the teller's side, approves with her PIN.
  void managerApproves(const char* screenName) {
    ASSERT_NE(shown("approval-sheet"), nullptr) << "no approval asked";
    ASSERT_TRUE(typeInto("approval.pin", QStringLiteral("9999")));
    screen(screenName);
    ASSERT_TRUE(tapOn("approval.approve", 90));
    ASSERT_EQ(shown("approval-sheet"), nullptr);
  }

  // What a screen reader says of each visible widget under `scope` whose name starts with `prefix`
  // (painted rows and lines too), " (checked)" after each one marked so (a kitchen line struck off, a row picked).
  static QStringList readAloud(QWidget* scope, const QString& prefix = {}) {
    QStringList out;
    if (scope == nullptr) return out;
    for (QWidget* w : scope->findChildren<QWidget*>()) {
      if (!w->isVisible() || !w->objectName().startsWith(prefix)) continue;
      QAccessibleInterface* read = accessibleInterfaceOf(w);
      if (read == nullptr || read->text(QAccessible::Name).isEmpty()) continue;
      out << read->text(QAccessible::Name) + (read->state().checked ? QStringLiteral(" (checked)") : QString());
    }
    return out;
  }
  static QStringList kitchenLines(QWidget* board) { return readAloud(board, QStringLiteral("line.")); }

  // From the floor list: the table's order opened (seated first when it is free), the tiles tapped,
  // the order's kitchen note written when one is given, and the round sent. The chits it printed.
  QStringList sendRound(const QString& tableId, const QStringList& tiles, const QString& kitchenNote = {}) {
    kitchen.jobs();
    const auto fail = [&](const char* what) {
      ADD_FAILURE() << what << " at " << tableId.toStdString();
      return QStringList();
    };
    if (!tapOn(QStringLiteral("floor.row.") + tableId)) return fail("no floor row");
    if (!tapOn("floor.seat_and_order", 60) && !tapOn("floor.action.addRound", 60)) return fail("no order action");
    if (shown("screen.table_order") == nullptr) return fail("no table order");
    for (const QString& tile : tiles)
      if (!tapOn(QStringLiteral("sell-tile.") + tile)) return fail("no tile");
    if (!kitchenNote.isEmpty()) {
      if (!tapOn("cart-kitchen-note", 60)) return fail("no kitchen note tile");
      auto* field = shown<KavroField>("note.field");
      if (field == nullptr || !typeInto(field->input(), kitchenNote) || !tapOn("note.save", 60))
        return fail("no note editor");
      const QString said = textsIn("cart-note-kitchen-text");
      if (!said.contains(kitchenNote)) ADD_FAILURE() << "the cart shows " << said.toStdString();
    }
    if (!tapOn("cart-fire", 90)) return fail("no send");
    settle(30);
    QStringList chits;
    for (const QByteArray& job : kitchen.jobs()) chits << printed(job);
    return chits;
  }

  // Each card of the kitchen board: its heading, round and texts, then each line as it is shown.
  QStringList boardCards() const {
    QStringList cards;
    QWidget* board = shown("kds-board");
    if (board == nullptr) return cards;
    for (QWidget* card : board->findChildren<QWidget*>()) {
      if (!card->isVisible() || !card->objectName().startsWith(QLatin1String("kds-card-"))) continue;
      QStringList lines;
      for (const KdsLineRow* line : card->findChildren<KdsLineRow*>()) lines << line->shownTexts().join(QStringLiteral(" / "));
      cards << textsIn(card->findChild<QWidget*>(QStringLiteral("kds.header"))) + QStringLiteral(" :: ") +
                   lines.join(QStringLiteral(" ; "));
    }
    return cards;
  }

  // The waiter's own bills on the Me tab, each as a screen reader says it: name, then what the row shows.
  QStringList myBills(const char* screenName) {
    if (!tapLabelled(shown("kavro.rail"), QStringLiteral("Me"), 60)) ADD_FAILURE() << "no Me tab";
    settle(30);
    screen(screenName);
    QStringList bills;
    QWidget* me = shown("screen.me");
    if (me == nullptr) return bills;
    for (QWidget* row : me->findChildren<QWidget*>())
      if (row->isVisible() && row->objectName().startsWith(QLatin1String("me.bill.")))
        bills << seen(row->accessibleName() + QStringLiteral(", ") + row->accessibleDescription());
    return bills;
  }

  // Moves the party at `from` to `to` from the floor list; a seated `to` is a swap, confirmed.
  void moveParty(const QString& from, const QString& to) {
    ASSERT_TRUE(tapOn(QStringLiteral("floor.row.") + from));
    ASSERT_TRUE(tapOn("floor.action.move", 60));
    ASSERT_TRUE(tapOn(QStringLiteral("floor.row.") + to, 60));
    if (shown("modal-primary") != nullptr) ASSERT_TRUE(tapOn("modal-primary", 90));
    settle(60);
  }

  LoopbackPrinter kitchen;
};

TEST_F(ShiftFloor, AWaitersTableIsFiredBumpedSplitSettledAndCleared) {
  ASSERT_NO_FATAL_FAILURE(waiterOnTheFloor());
  screen("4_floor");

  // Three guests at T1, two teas and a croissant, fired as the first round.
  ASSERT_TRUE(tapOn("floor.row.tb-1"));
  ASSERT_NE(shown("floor.detail.tb-1"), nullptr) << "the table's inspector";
  ASSERT_TRUE(tapOn("kavro.stepper.plus"));
  ASSERT_TRUE(tapOn("floor.seat_and_order", 60));
  ASSERT_NE(shown("screen.table_order"), nullptr);
  EXPECT_TRUE(textsIn("screen.table_order").contains(QStringLiteral("T1 · 3 guests")))
      << textsIn("screen.table_order").toStdString();
  ASSERT_TRUE(tapOn("sell-tile.it-karak"));
  ASSERT_TRUE(tapOn("sell-tile.it-karak"));
  ASSERT_TRUE(tapOn("sell-tile.it-croissant", 60));
  screen("4_table_order");
  ASSERT_TRUE(tapOn("cart-fire", 90));

  // Each line's chit reaches the kitchen's printer, named by its table.
  const QList<QByteArray> chits = kitchen.jobs();
  ASSERT_FALSE(chits.isEmpty()) << "no chit reached the kitchen";
  QString paper;
  for (const QByteArray& chit : chits) {
    EXPECT_TRUE(chit.startsWith("\x1b@")) << "each chit starts with initialise";
    EXPECT_TRUE(printed(chit).contains(QStringLiteral("Table T1"))) << printed(chit).toStdString();
    paper += printed(chit) + QLatin1Char('\n');
  }
  EXPECT_TRUE(paper.contains(QStringLiteral("2x Karak tea"))) << paper.toStdString();
  EXPECT_TRUE(paper.contains(QStringLiteral("1x Butter"))) << paper.toStdString();

  ASSERT_NE(shown("floor.detail.tb-1"), nullptr) << "firing goes back to the floor";
  settle(30);
  screen("4_fired");
  EXPECT_TRUE(spokenIn(shown("floor.inspector")).contains(QStringLiteral("SAR 23.00")))
      << spokenIn(shown("floor.inspector")).toStdString();

  // The waiter's own page lists the bill with its table.
  const QStringList bills = myBills("4_me");
  ASSERT_EQ(bills.size(), 1);
  EXPECT_TRUE(bills.first().contains(QStringLiteral(", Table T1 · Round 1 · "))) << bills.first().toStdString();

  // The teller's queue shows the kitchen's ticket; bumped, it is ready.
  ASSERT_NO_FATAL_FAILURE(tellerTakesOver());
  ASSERT_TRUE(tapLabelled(shown("kavro.rail"), QStringLiteral("Queue"), 60));
  ASSERT_TRUE(tapOn("segment.kitchen", 60));
  QWidget* board = shown("kds-board");
  ASSERT_NE(board, nullptr) << "the kitchen board";
  screen("4_kitchen");
  EXPECT_TRUE(textsIn(board).startsWith(QStringLiteral("T1 | R1"))) << textsIn(board).toStdString();
  EXPECT_EQ(kitchenLines(board), QStringList({QStringLiteral("2× Karak tea"), QStringLiteral("1× Butter croissant")}));
  ASSERT_TRUE(tapOn("kds.bump_all", 60));
  screen("4_bumped");
  EXPECT_EQ(kitchenLines(shown("kds-board")),
            QStringList({QStringLiteral("2× Karak tea (checked)"), QStringLiteral("1× Butter croissant (checked)")}));

  // At the table: the bill is ready; 10.00 of it by card, the rest in cash.
  ASSERT_NO_FATAL_FAILURE(toFloorList());
  ASSERT_TRUE(tapOn("floor.row.tb-1"));
  // Its name and section, then its state: the texts on screen are read too.
  EXPECT_TRUE(spokenIn(shown("floor.inspector")).startsWith(QStringLiteral("T1 | Main hall | Ready")))
      << spokenIn(shown("floor.inspector")).toStdString();
  ASSERT_TRUE(tapOn("floor.action.charge", 60));
  ASSERT_NE(shown("charge-sheet"), nullptr);
  ASSERT_TRUE(tapOn("split.split", 60));
  screen("4_split_start");
  EXPECT_EQ(textsIn("split.remaining"), QStringLiteral("Remaining | SAR 23.00")) << "nothing is on a leg yet";
  auto* card = inside<KavroAmountField>(shown("split.card"));
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(typeInto(card->field()->input(), QStringLiteral("10")));
  ASSERT_TRUE(tapOn("split.rest.cash", 60));
  screen("4_split");
  auto* cash = inside<KavroAmountField>(shown("split.cash"));
  ASSERT_NE(cash, nullptr);
  EXPECT_EQ(cash->field()->input()->text(), QStringLiteral("13")) << "the rest of 23.00 falls to cash";
  ASSERT_TRUE(tapOn("charge.button", 90));

  ASSERT_NE(shown("done-card"), nullptr) << "the done view after the charge";
  settle(30);
  screen("4_settled");
  const QString done = textsIn("done-card");
  EXPECT_TRUE(done.contains(QStringLiteral("#0001"))) << done.toStdString();
  const QList<QByteArray> receipts = kitchen.jobs();
  ASSERT_FALSE(receipts.isEmpty()) << "no receipt printed";
  const QString receipt = printed(receipts.first());
  for (const char* text : {"0001", "Ref Table T1 \u00b7 B-", "Karak tea", "Butter", "23.00", "13.00", "10.00"})
    EXPECT_TRUE(receipt.contains(QString::fromUtf8(text))) << text << " not in\n" << receipt.toStdString();
  int kicks = 0;
  for (const QByteArray& job : receipts) kicks += test::printer::decode(job, test::printer::Dialect::epson).drawerKick;
  EXPECT_EQ(kicks, 1) << "part of it was cash: the drawer opens once";

  EXPECT_EQ(said("floor.row.tb-1"), QStringLiteral("T1 · Needs clearing"));

  // Cleared from the done view, which closes: the table is free again.
  ASSERT_TRUE(tapOn("done-cleared", 60));
  ASSERT_EQ(shown("done-card"), nullptr);
  screen("4_cleared");
  EXPECT_EQ(said("floor.row.tb-1"), QStringLiteral("T1 · Free"));
  EXPECT_EQ(shown("floor.status.needsClearing"), nullptr);
}

// The order's kitchen note leaves with the round it was written for: on every chit of that round and on
// the kitchen's card, and not again with the next round.
TEST_F(ShiftFloor, AnOrdersKitchenNoteGoesToTheKitchenWithItsRound) {
  ASSERT_NO_FATAL_FAILURE(waiterOnTheFloor());
  const QString allergy = QStringLiteral("Nut allergy seat 2");
  const QStringList first =
      sendRound(QStringLiteral("tb-1"), {QStringLiteral("it-karak"), QStringLiteral("it-croissant")}, allergy);
  screen("note_first_round");
  ASSERT_EQ(first.size(), 2) << first.join(QStringLiteral("\n----\n")).toStdString();
  for (const QString& chit : first) EXPECT_TRUE(chit.contains(allergy)) << chit.toStdString();

  // A second round with a note of its own; the first one went with the first round.
  const QString gluten = QStringLiteral("Gluten free table");
  const QStringList second = sendRound(QStringLiteral("tb-1"), {QStringLiteral("it-karak")}, gluten);
  ASSERT_EQ(second.size(), 1);
  EXPECT_TRUE(second.first().contains(gluten)) << second.first().toStdString();
  EXPECT_FALSE(second.first().contains(allergy)) << second.first().toStdString();
  // A third without a note: nothing is carried over.
  const QStringList third = sendRound(QStringLiteral("tb-1"), {QStringLiteral("it-croissant")});
  ASSERT_EQ(third.size(), 1);
  EXPECT_FALSE(third.first().contains(gluten) || third.first().contains(allergy)) << third.first().toStdString();

  // The kitchen's board shows each note on its own round's card.
  ASSERT_NO_FATAL_FAILURE(tellerTakesOver());
  ASSERT_TRUE(tapLabelled(shown("kavro.rail"), QStringLiteral("Queue"), 60));
  ASSERT_TRUE(tapOn("segment.kitchen", 60));
  screen("note_board");
  const QStringList cards = boardCards();
  ASSERT_EQ(cards.size(), 3) << cards.join(QStringLiteral("\n")).toStdString();
  EXPECT_TRUE(cards[0].startsWith(QStringLiteral("T1 | R1"))) << cards[0].toStdString();
  EXPECT_TRUE(cards[0].contains(allergy)) << cards[0].toStdString();
  EXPECT_TRUE(cards[1].contains(gluten) && !cards[1].contains(allergy)) << cards[1].toStdString();
  EXPECT_FALSE(cards[2].contains(gluten) || cards[2].contains(allergy)) << cards[2].toStdString();
}

// A line's printer glyph sends its chit at once, and the line keeps that it did, across a restart too:
// the round then sends only what the kitchen has not had, a line again only for what was added since.
TEST_F(ShiftFloor, ALinePrintedBeforeItsRoundIsNotSentTwice) {
  ASSERT_NO_FATAL_FAILURE(waiterOnTheFloor());
  ASSERT_TRUE(tapOn("floor.row.tb-3"));
  ASSERT_TRUE(tapOn("floor.seat_and_order", 60));
  ASSERT_TRUE(tapOn("sell-tile.it-karak"));
  ASSERT_TRUE(tapOn("sell-tile.it-croissant", 60));
  // The key of the cart's line that reads `name`, from its row.
  const auto lineOf = [this](const QString& name) {
    for (QWidget* w : shown("screen.table_order")->findChildren<QWidget*>())
      if (w->isVisible() && w->objectName().startsWith(QLatin1String("line-tap-")) && spokenIn(w->parentWidget()).contains(name))
        return w->objectName().mid(QStringLiteral("line-tap-").size());
    return QString();
  };
  // The line's chit from its printer glyph: what the kitchen got.
  const auto printAhead = [&](const QString& name) {
    const QString key = lineOf(name);
    kitchen.jobs();
    if (key.isEmpty() || !tapOn(QStringLiteral("line-tap-") + key) || !tapOn(QStringLiteral("kitchen-") + key, 90))
      ADD_FAILURE() << "no printer glyph on the " << name.toStdString() << " line";
    QStringList got;
    for (const QByteArray& job : kitchen.jobs()) got << printed(job);
    return got;
  };
  const QStringList tea = printAhead(QStringLiteral("Karak"));
  screen("line_chit_printed");
  ASSERT_EQ(tea.size(), 1);
  EXPECT_TRUE(tea.first().contains(QStringLiteral("1x Karak tea"))) << tea.first().toStdString();
  const QStringList croissant = printAhead(QStringLiteral("Butter croissant"));
  ASSERT_EQ(croissant.size(), 1);
  EXPECT_TRUE(croissant.first().contains(QStringLiteral("1x Butter"))) << croissant.first().toStdString();

  // The application is quit and started again before the round goes.
  restart();
  ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("2222")));
  ASSERT_NO_FATAL_FAILURE(toFloorList());
  ASSERT_TRUE(tapOn("floor.row.tb-3"));
  ASSERT_TRUE(tapOn("floor.action.takeOrder", 60) || tapOn("floor.seat_and_order", 60));
  ASSERT_NE(shown("screen.table_order"), nullptr);
  ASSERT_FALSE(lineOf(QStringLiteral("Butter croissant")).isEmpty()) << "the unsent lines are still in the cart";

  // A second tea on the same line, then the round: the kitchen gets the one more tea alone.
  ASSERT_TRUE(tapOn("sell-tile.it-karak", 60));
  kitchen.jobs();
  ASSERT_TRUE(tapOn("cart-fire", 90));
  settle(30);
  QStringList round;
  for (const QByteArray& job : kitchen.jobs()) round << printed(job);
  const QString paper = round.join(QStringLiteral("\n----\n"));
  ASSERT_EQ(round.size(), 1) << paper.toStdString();
  EXPECT_TRUE(paper.contains(QStringLiteral("1x Karak tea"))) << paper.toStdString();
  EXPECT_FALSE(paper.contains(QStringLiteral("2x Karak tea"))) << paper.toStdString();
  EXPECT_FALSE(paper.contains(QStringLiteral("Butter"))) << "the croissant's chit is already in the kitchen";
}

// A party moved and then swapped is named by the table it sits at now, wherever its table is named:
// the kitchen's cards, the chits of its next round, the waiter's own bills and the bills tab.
TEST_F(ShiftFloor, AMovedAndSwappedPartyIsNamedByItsTableNow) {
  ASSERT_NO_FATAL_FAILURE(waiterOnTheFloor());
  // The party at T4 orders tea; the one at B1 a croissant.
  ASSERT_FALSE(sendRound(QStringLiteral("tb-4"), {QStringLiteral("it-karak")}).isEmpty());
  ASSERT_FALSE(sendRound(QStringLiteral("tb-11"), {QStringLiteral("it-croissant")}).isEmpty());
  // T4's party moves to T2, then changes places with B1's.
  ASSERT_NO_FATAL_FAILURE(moveParty(QStringLiteral("tb-4"), QStringLiteral("tb-2")));
  ASSERT_NO_FATAL_FAILURE(moveParty(QStringLiteral("tb-2"), QStringLiteral("tb-11")));
  screen("moved_floor");

  // The tea party, now at B1, orders again: its chit names B1.
  const QStringList chits = sendRound(QStringLiteral("tb-11"), {QStringLiteral("it-karak")});
  ASSERT_EQ(chits.size(), 1);
  EXPECT_TRUE(chits.first().contains(QStringLiteral("Table B1"))) << chits.first().toStdString();

  // The waiter's own bills: tea at B1, the croissant at T2.
  QStringList bills = myBills("moved_me");
  bills.sort();
  ASSERT_EQ(bills.size(), 2) << bills.join(QStringLiteral("\n")).toStdString();
  const QString billText = bills.join(QStringLiteral("\n"));
  EXPECT_TRUE(billText.contains(QStringLiteral("Table B1 · Round 2"))) << billText.toStdString();
  EXPECT_TRUE(billText.contains(QStringLiteral("Table T2 · Round 1"))) << billText.toStdString();
  EXPECT_FALSE(billText.contains(QStringLiteral("T4"))) << billText.toStdString();

  // The kitchen: the tea's two rounds at B1, the croissant at T2; no card names T4.
  ASSERT_NO_FATAL_FAILURE(tellerTakesOver());
  ASSERT_TRUE(tapLabelled(shown("kavro.rail"), QStringLiteral("Queue"), 60));
  ASSERT_TRUE(tapOn("segment.kitchen", 60));
  screen("moved_board");
  const QStringList cards = boardCards();
  ASSERT_EQ(cards.size(), 3) << cards.join(QStringLiteral("\n")).toStdString();
  for (const QString& card : cards) {
    const bool tea = card.contains(QStringLiteral("Karak"));
    EXPECT_TRUE(card.startsWith(tea ? QStringLiteral("B1 | ") : QStringLiteral("T2 | "))) << card.toStdString();
  }

  // The bills tab names them by their tables too.
  ASSERT_TRUE(tapOn("segment.bills", 60));
  screen("moved_bills");
  const QString billsTab = textsIn("bills-segment") + QStringLiteral(" | ") + spokenIn(shown("bills-segment"));
  EXPECT_TRUE(billsTab.contains(QStringLiteral("B1")) && billsTab.contains(QStringLiteral("T2"))) << billsTab.toStdString();
  EXPECT_FALSE(billsTab.contains(QStringLiteral("T4"))) << billsTab.toStdString();
}

// The order's arrival is simcore's own doing as its clock moves; all the rest is the teller's taps.
TEST_F(ShiftFloor, AnOnlineOrderArrivesIsAcceptedWithAPrepTimeAndWaitsInTheQueue) {
  ASSERT_NO_FATAL_FAILURE(activateWithDemoCode());
  ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("1111")));
  ASSERT_NO_FATAL_FAILURE(openTill(QStringLiteral("150"), QStringLiteral("Bank run this morning")));
  // simcore's demo channel sends its first order two minutes after the realtime feed opened.
  simcore::SimClock::advance(std::chrono::minutes(2));
  settle(60);
  screen("5_arrived");
  ASSERT_TRUE(tapOn("toastAction", 60)) << "the arrival's toast offers to view it";
  ASSERT_NE(shown("online-segment"), nullptr) << "the queue opens on its online orders";
  QWidget* details = shown("delivery-details");
  ASSERT_NE(details, nullptr) << "the new order is shown";
  const QString order = textsIn(details);
  for (const char* text : {"W-1001", "Huda Al-Harbi", "Latte", "Butter croissant", "SAR 43.00"})
    EXPECT_TRUE(order.contains(QLatin1StringView(text))) << text << " not in " << order.toStdString();
  EXPECT_TRUE(spokenIn(details).contains(QStringLiteral("New"))) << spokenIn(details).toStdString();

  ASSERT_TRUE(tapOn("prep.35"));
  screen("5_prep");
  ASSERT_TRUE(tapOn("pane.primary", 90));
  settle(60);
  screen("5_accepted");
  // Beside the pane at 1180 the channel gives way (the pane shows it); the time stays.
  const QString rows = seen(readAloud(shown("online.table")).join(QLatin1Char('\n')));
  EXPECT_TRUE(rows.contains(QStringLiteral("W-1001 · Huda Al-Harbi, Accepted, 12:02, SAR 43.00 (checked)"))) << rows.toStdString();

  // Accepted, it went to the kitchen.
  ASSERT_TRUE(tapOn("segment.kitchen", 60));
  screen("5_kitchen");
  EXPECT_TRUE(textsIn("kds-board").startsWith(QStringLiteral("W-1001"))) << textsIn("kds-board").toStdString();
  EXPECT_EQ(kitchenLines(shown("kds-board")),
            QStringList({QStringLiteral("2× Latte · Medium"), QStringLiteral("1× Butter croissant")}));

  // On a wider screen the row has the room to say when the order will be ready.
  app->resize(1600, 900);
  ASSERT_TRUE(tapOn("segment.online", 60));
  screen("5_queue_wide");
  const QString row = seen(readAloud(shown("online.table")).value(0));
  EXPECT_TRUE(row.startsWith(QStringLiteral("W-1001 · Huda Al-Harbi, Pickup · Paid online · Ready at "))) << row.toStdString();
}

TEST_F(ShiftFloor, CashIsPaidOutWithANoteSpotCheckedAndAnItemWasted) {
  ASSERT_NO_FATAL_FAILURE(activateWithDemoCode());
  ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("1111")));
  ASSERT_NO_FATAL_FAILURE(openTill(QStringLiteral("150"), QStringLiteral("Bank run this morning")));
  ASSERT_TRUE(tapLabelled(shown("kavro.rail"), QStringLiteral("Till"), 60));

  // 20.00 out of the drawer for milk, with its note.
  ASSERT_TRUE(tapLabelled(shown("till.links"), QStringLiteral("Cash"), 60));
  ASSERT_NE(shown("cash-page"), nullptr);
  auto* amount = inside<KavroAmountField>(shown("cash.panel"));
  ASSERT_NE(amount, nullptr);
  ASSERT_TRUE(typeInto(amount->field()->input(), QStringLiteral("20")));
  ASSERT_TRUE(typeInto("cash.note", QStringLiteral("Milk from the corner shop")));
  screen("6_cash_out");
  ASSERT_TRUE(tapOn("cash.record", 60));
  screen("6_cash_confirm");
  ASSERT_TRUE(tapOn("modal-primary", 60));
  screen("6_cash_recorded");
  EXPECT_TRUE(readAloud(shown("cash-page")).contains(QStringLiteral("Cash out · Milk from the corner shop")))
      << readAloud(shown("cash-page")).join(QLatin1Char('\n')).toStdString();
  QWidget* payOut = labelled(shown("cash-page"), QStringLiteral("Cash out · Milk from the corner shop"));
  ASSERT_NE(payOut, nullptr);
  EXPECT_TRUE(payOut->accessibleDescription().contains(QStringLiteral("−SAR 20.00"))) << payOut->accessibleDescription().toStdString();
  ASSERT_TRUE(tapBack());
  ASSERT_NE(shown("till.drawer_home"), nullptr);
  // The teller does not see the drawer's figures: a spot check shows them, with the manager's approval.
  EXPECT_EQ(shown("till.cash_card"), nullptr);
  EXPECT_FALSE(textsIn("till.drawer_home").contains(QStringLiteral("130.00"))) << textsIn("till.drawer_home").toStdString();
  ASSERT_TRUE(tapOn("till.header.spot_check", 60));
  ASSERT_NO_FATAL_FAILURE(managerApproves("6_spot_approval")) << "a spot check is the manager's";
  screen("6_spot");
  QWidget* spot = shown("till-report-sheet");
  ASSERT_NE(spot, nullptr) << "the spot check's report";
  // The float less the pay-out is what should be in the drawer.
  EXPECT_TRUE(textsIn(spot).contains(QStringLiteral("SAR 130.00"))) << textsIn(spot).toStdString();
  ASSERT_TRUE(tapOn("till-report.done", 60));
  ASSERT_EQ(shown("till-report-sheet"), nullptr);

  // A croissant dropped on the floor, written off.
  ASSERT_TRUE(tapLabelled(shown("till.links"), QStringLiteral("Waste"), 60));
  ASSERT_NE(shown("waste-page"), nullptr);
  ASSERT_TRUE(tapOn("waste.result.it-croissant"));
  ASSERT_TRUE(typeInto("waste.quantity", QStringLiteral("1")));
  ASSERT_TRUE(tapOn("waste.reason.spilled"));
  ASSERT_TRUE(typeInto("waste.note", QStringLiteral("Dropped on the floor")));
  screen("6_waste");
  ASSERT_TRUE(tapOn("waste.record", 90));
  ASSERT_NO_FATAL_FAILURE(managerApproves("6_waste_approval")) << "a write-off is the manager's to approve";
  screen("6_waste_recorded");
  EXPECT_TRUE(textsIn("waste-page").contains(QStringLiteral("Waste recorded · 1 × Butter croissant")))
      << textsIn("waste-page").toStdString();
  ASSERT_TRUE(tapBack());
  ASSERT_NE(shown("till.drawer_home"), nullptr);
}

// A floor already built in English reads in Arabic once the waiter chooses Arabic on the Me page.
class FloorLanguage : public test::ShiftDay {};

TEST_F(FloorLanguage, TheFloorFollowsALanguageChosenWhileItIsOpen) {
  ASSERT_NO_FATAL_FAILURE(activateWithDemoCode());
  ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("2222")));
  ASSERT_TRUE(tapLabelled(shown("kavro.rail"), QStringLiteral("Floor"), 60));
  ASSERT_TRUE(textsIn("floor-screen").contains(QStringLiteral("Floor")));

  ASSERT_TRUE(tapLabelled(shown("kavro.rail"), QStringLiteral("Me"), 60));
  scrollToSee(shown("language-ar"));
  ASSERT_TRUE(tapOn("language-ar", 60));
  const QString floorWord = QStringLiteral("الصالة");
  ASSERT_TRUE(tapLabelled(shown("kavro.rail"), floorWord, 60));
  screen("floor_after_language");
  const QString floor = textsIn("floor-screen");
  EXPECT_TRUE(floor.contains(floorWord)) << floor.toStdString();
  EXPECT_FALSE(floor.contains(QStringLiteral("Floor"))) << floor.toStdString();
  // The strip's chips are laid out for the new language's words and faces: none is narrower than what
  // it paints (a count would lie over the words or the glyph).
  int chips = 0;
  for (QWidget* chip : shown("floor-screen")->findChildren<QWidget*>()) {
    const QString name = chip->objectName();
    if (!name.startsWith(QLatin1String("floor.section.")) && !name.startsWith(QLatin1String("floor.status."))) continue;
    ++chips;
    EXPECT_GE(chip->width(), chip->sizeHint().width()) << name.toStdString();
  }
  EXPECT_GT(chips, 0);
}

}  // namespace
}  // namespace kavro
