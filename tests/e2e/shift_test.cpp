// A cashier's day in the running application, step by step; each step starts from a fresh data
// folder brought to where it begins by the same taps the earlier steps make.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/kavro_shell.h"
#include "design_system/amount_field.h"
#include "design_system/banners.h"
#include "design_system/list_row.h"
#include "e2e/shift_rig.h"
#include "test_support/printer_bytes.h"

namespace kavro {
namespace {

class Shift : public test::ShiftDay {
 protected:
  // The day as a person reading Arabic sees it, in the dark theme, once chosen in the settings (the
  // menu keeps the names the branch gave it).
  bool arabic = false;

  // simcore's text of `key` in the language the person reads (its data as the test binary holds it).
  QString say(const char* key) const {
    QFile file(QStringLiteral(":/simcore/data/texts.%1.json").arg(arabic ? QStringLiteral("ar") : QStringLiteral("en")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object()[QLatin1StringView(key)].toString();
  }
  // A screen, named for the look it was taken in.
  void shot(const char* name) {
    screen(arabic ? (QByteArray(name) + "_ar_dark").constData() : name);
  }

  // The receipt printer set in the settings; in the Arabic run, the theme and language chosen there too.
  void deviceSetUp(const QString& printerAddress) {
    ASSERT_NO_FATAL_FAILURE(setReceiptPrinter(printerAddress));
    if (!arabic) return;
    for (const char* choice : {"theme-dark", "language-ar"}) {
      scrollToSee(shown(choice));
      ASSERT_TRUE(tapOn(choice, 60)) << choice;
    }
    shot("2_settings");
  }
  // The rest of step one, as the counter's day starts on it.
  void dayStarted() {
    activateWithDemoCode();
    signIn(QStringLiteral("9999"));
    openTill(QStringLiteral("150"), QStringLiteral("Bank run this morning"));
  }

  // A till belongs to the person who opened it, and the manager cannot sign out with hers open: the
  // teller opens a till of his own on the device set up as in the first step.
  void counterOpened() {
    activateWithDemoCode();
    signIn(QStringLiteral("1111"));
    openTill(QStringLiteral("150"), QStringLiteral("Bank run this morning"));
  }

  // A large latte with vanilla; caramel picked too, then taken off again from the sheet's summary.
  void configureLatte() {
    ASSERT_TRUE(tapOn("sell-tile.it-latte", 60));
    QWidget* sheet = shown("item-detail-sheet");
    ASSERT_NE(sheet, nullptr) << "a latte asks for its choices";
    shot("2_item_sheet");
    ASSERT_TRUE(tapOn("item-size-Large"));
    ASSERT_TRUE(tapLabelled(sheet, QStringLiteral("Full-fat milk")));
    ASSERT_TRUE(tapLabelled(sheet, QStringLiteral("Syrup"))) << "the syrups open from their group's head";
    ASSERT_TRUE(tapLabelled(sheet, QStringLiteral("Vanilla syrup")));
    ASSERT_TRUE(tapLabelled(sheet, QStringLiteral("Caramel syrup")));
    shot("2_item_sheet");
    ASSERT_TRUE(tapOn("item-summary-remove-ad-syr-caramel"));
    ASSERT_TRUE(tapLabelled(sheet, say("order.add_to_cart"), 60)) << textsIn(sheet).toStdString();
    ASSERT_EQ(shown("item-detail-sheet"), nullptr);
  }

  void addComboWithItsDefaults() {
    ASSERT_TRUE(tapOn("category-chip-cat-meals"));
    ASSERT_TRUE(tapOn("sell-tile.it-coffee-croissant", 60));
    ASSERT_NE(shown("combo-sheet"), nullptr);
    shot("2_combo");
    ASSERT_TRUE(tapOn("combo-save", 60));
    ASSERT_EQ(shown("combo-sheet"), nullptr);
  }

  void writeOrderNote(const QString& note) {
    ASSERT_TRUE(tapOn("cart-order-note", 60));
    ASSERT_TRUE(typeInto("note.field", note));
    ASSERT_TRUE(tapOn("note.save", 60));
    ASSERT_EQ(shown("note.editor"), nullptr);
  }

  void giveApprovedPercent(const QString& percent, const QString& managerPin) {
    ASSERT_TRUE(tapLabelled(shown("charge-sheet"), say("order.discount"), 60));
    ASSERT_TRUE(tapOn("discount.kind.manual_percent"));
    ASSERT_TRUE(typeInto("discount.percent", percent));
    ASSERT_TRUE(tapOn("discount.apply", 60));
    shot("2_approval");
    ASSERT_NO_FATAL_FAILURE(approveWith(managerPin)) << "over the teller's limit a manager approves";
    ASSERT_EQ(shown("approval-sheet"), nullptr) << textsIn("approval-sheet").toStdString();
    ASSERT_EQ(shown("cart-discount-sheet"), nullptr);
  }

  void openCharge() {
    ASSERT_TRUE(tapOn("cart-charge", 60));
    ASSERT_NE(shown("charge-sheet"), nullptr);
  }

  void payCash(const QString& tendered) {
    ASSERT_TRUE(tapOn("method.cash"));
    auto* field = shown<KavroAmountField>("cash.tendered");
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(typeInto(field->field()->input(), tendered));
    settle(30);
    shot("2_charge");
  }

  void approveWith(const QString& pin) {
    ASSERT_NE(shown("approval-sheet"), nullptr) << "no manager approval asked";
    ASSERT_TRUE(typeInto("approval.pin", pin));
    ASSERT_TRUE(tapOn("approval.approve", 60));
  }

  void aCashSaleAtTheCounter();
  void aShortClose();

  // From the till tab to the close page, the counted cash typed.
  void countAtClose(const QString& amount) {
    ASSERT_NO_FATAL_FAILURE(openTab(say("nav.till")));
    ASSERT_TRUE(tapOn("till.header.close", 60));
    auto* counted = inside<KavroAmountField>(shown("close.count"));
    ASSERT_NE(counted, nullptr);
    ASSERT_TRUE(typeInto(counted->field()->input(), amount));
    settle(30);
  }
};

TEST_F(Shift, TheManagerActivatesTheDeviceAndOpensTheTillWithAFloat) {
  activateWithDemoCode();
  screen("1_pin");
  signIn(QStringLiteral("9999"));
  // The last close left 500.00: a different float needs its reason.
  openTill(QStringLiteral("150"), QStringLiteral("Bank run this morning"));
  ASSERT_NE(shown("screen.sell"), nullptr) << "an open till leads to selling";
  ASSERT_TRUE(tapLabelled(shown("kavro.rail"), QStringLiteral("Till"), 60));
  screen("1_drawer");
  ASSERT_NE(shown("till.drawer_home"), nullptr) << "the drawer home on the till tab";
  EXPECT_EQ(textsIn("till.cash_card"), QStringLiteral("SAR 150.00"));
}

void Shift::aCashSaleAtTheCounter() {
  ASSERT_NO_FATAL_FAILURE(counterOpened());
  LoopbackPrinter printer;
  ASSERT_TRUE(printer.isListening());
  ASSERT_NO_FATAL_FAILURE(deviceSetUp(printer.address()));
  ASSERT_NO_FATAL_FAILURE(openTab(say("nav.sell")));
  shot("2_sell");
  ASSERT_NE(shown("screen.sell"), nullptr) << "the teller sells";

  // Found by a search, then tapped.
  ASSERT_TRUE(tapOn("sell-search-toggle"));
  ASSERT_TRUE(typeInto("sell-search", QStringLiteral("kar")));
  shot("2_search");
  ASSERT_EQ(shown("sell-tile.it-latte"), nullptr) << "the search leaves out what does not match";
  ASSERT_TRUE(tapOn("sell-tile.it-karak"));
  ASSERT_TRUE(tapOn("sell-search-toggle"));
  ASSERT_NE(shown("sell-tile.it-latte"), nullptr) << "the whole menu once the search is closed";

  ASSERT_NO_FATAL_FAILURE(configureLatte());
  ASSERT_NO_FATAL_FAILURE(addComboWithItsDefaults());
  ASSERT_NO_FATAL_FAILURE(writeOrderNote(QStringLiteral("Birthday: one candle")));
  shot("2_cart");
  const QString cart = textsIn("sell-cart") + spokenIn(shown("sell-cart"));
  for (const QString& text : {QString::fromUtf8("1× Karak tea"), QString::fromUtf8("1× Latte"),
                              QString::fromUtf8("1× Coffee & croissant"), QStringLiteral("Birthday: one candle"),
                              QStringLiteral("46.00")})
    EXPECT_TRUE(cart.contains(text)) << text.toStdString() << " not in " << cart.toStdString();

  ASSERT_NO_FATAL_FAILURE(openCharge());
  // 15 % is over the teller's own limit: the manager's PIN approves it.
  ASSERT_NO_FATAL_FAILURE(giveApprovedPercent(QStringLiteral("15"), QStringLiteral("9999")));
  ASSERT_NO_FATAL_FAILURE(payCash(QStringLiteral("50")));
  EXPECT_TRUE(textsIn("charge-sheet").contains(QStringLiteral("10.90"))) << textsIn("charge-sheet").toStdString();
  ASSERT_TRUE(tapOn("charge.button", 60));

  ASSERT_NE(shown("done-card"), nullptr) << "the done view after the charge";
  settle(30);
  shot("2_done");
  const QString done = textsIn("done-card");
  EXPECT_TRUE(done.contains(QStringLiteral("0001"))) << done.toStdString();
  EXPECT_TRUE(done.contains(QStringLiteral("39.10"))) << done.toStdString();
  EXPECT_TRUE(textsIn("done.change").contains(QStringLiteral("10.90"))) << textsIn("done.change").toStdString();
  // The method named in the language of the day, as the core names it.
  EXPECT_TRUE(done.contains(say("payment.cash"))) << done.toStdString();

  const QList<QByteArray> jobs = printer.jobs();
  ASSERT_FALSE(jobs.isEmpty()) << "nothing reached the receipt printer";
  const QByteArray& receipt = jobs.first();
  EXPECT_TRUE(receipt.startsWith("\x1b@")) << "starts with initialise";
  const test::printer::Printout printout = test::printer::decode(receipt, test::printer::Dialect::epson);
  EXPECT_TRUE(printout.error.isEmpty()) << printout.error.toStdString();
  EXPECT_TRUE(printout.cut);
  EXPECT_GE(receipt.lastIndexOf("\x1dV"), receipt.size() - 4) << "ends with the cut";
  const QString lines = test::printer::texts(printout).join(QLatin1Char('\n'));
  for (const QString& text : {QStringLiteral("0001"), QStringLiteral("Karak tea"), QStringLiteral("Latte"),
                              QStringLiteral("Vanilla syrup"), QStringLiteral("Coffee & croissant"),
                              QStringLiteral("6.90"), QStringLiteral("39.10")})
    EXPECT_TRUE(lines.contains(text)) << text.toStdString() << " not in\n" << lines.toStdString();
  EXPECT_FALSE(lines.contains(QStringLiteral("Caramel"))) << "the add-on taken off stays off the line";
  EXPECT_EQ(lines.contains(QStringLiteral("CASH")), !arabic) << "the method's line in the receipt's language";
  int kicks = 0;
  for (const QByteArray& job : jobs) kicks += test::printer::decode(job, test::printer::Dialect::epson).drawerKick;
  EXPECT_EQ(kicks, 1) << "the cash drawer opens once";
  ASSERT_TRUE(tapOn("done-new-sale", 60));
  EXPECT_EQ(shown("done-card"), nullptr);
}

TEST_F(Shift, AParkedOrderWaitsWhileAnotherIsTakenThenIsResumedAndPaidByCard) {
  ASSERT_NO_FATAL_FAILURE(counterOpened());
  LoopbackPrinter printer;
  ASSERT_NO_FATAL_FAILURE(setReceiptPrinter(printer.address()));
  ASSERT_TRUE(tapLabelled(shown("kavro.rail"), QStringLiteral("Sell"), 60));
  ASSERT_TRUE(tapOn("sell-tile.it-karak"));
  ASSERT_TRUE(tapOn("sell-tile.it-croissant"));
  ASSERT_TRUE(tapOn("cart-park", 60));
  screen("3_parked");
  ASSERT_FALSE(spokenIn(shown("sell-cart")).contains(QStringLiteral("Karak tea"))) << "the cart is free for the next guest";

  ASSERT_TRUE(tapOn("sell-tile.it-water", 60));
  ASSERT_TRUE(tapLabelled(shown("held-strip"), QStringLiteral("#1"), 60)) << "the parked order's tab";
  screen("3_resumed");
  const QString cart = spokenIn(shown("sell-cart"));
  EXPECT_TRUE(cart.contains(QStringLiteral("Karak tea")) && cart.contains(QStringLiteral("Butter croissant")))
      << cart.toStdString();
  EXPECT_FALSE(cart.contains(QStringLiteral("Water"))) << "the other order waits in its turn";

  ASSERT_NO_FATAL_FAILURE(openCharge());
  ASSERT_TRUE(tapOn("method.card"));
  screen("3_card");
  ASSERT_TRUE(tapOn("charge.button", 60));
  ASSERT_NE(shown("done-card"), nullptr);
  settle(30);
  screen("3_done");
  const QString done = textsIn("done-card");
  EXPECT_TRUE(done.contains(QStringLiteral("#0001")) && done.contains(QStringLiteral("SAR 16.00")) &&
              done.contains(QStringLiteral("Card")))
      << done.toStdString();
  const QList<QByteArray> jobs = printer.jobs();
  ASSERT_EQ(jobs.size(), 1) << "one receipt";
  const test::printer::Printout receipt = test::printer::decode(jobs.first(), test::printer::Dialect::epson);
  EXPECT_EQ(receipt.drawerKick, 0) << "a card sale leaves the drawer shut";
  EXPECT_TRUE(test::printer::texts(receipt).join(QLatin1Char('\n')).contains(QStringLiteral("CARD")));

  // The order taken in between is still parked, whole.
  ASSERT_TRUE(tapOn("done-new-sale", 60));
  ASSERT_TRUE(tapLabelled(shown("held-strip"), QStringLiteral("#1"), 60));
  const QString resumed = spokenIn(shown("sell-cart"));
  EXPECT_TRUE(resumed.contains(QString::fromUtf8("1× Water")) && !resumed.contains(QStringLiteral("Karak tea")))
      << resumed.toStdString();
}

void Shift::aShortClose() {
  ASSERT_NO_FATAL_FAILURE(counterOpened());
  LoopbackPrinter printer;
  ASSERT_NO_FATAL_FAILURE(deviceSetUp(printer.address()));
  ASSERT_NO_FATAL_FAILURE(openTab(say("nav.sell")));
  ASSERT_NO_FATAL_FAILURE(sell({QStringLiteral("it-karak")}, QStringLiteral("cash"), QStringLiteral("10")));
  ASSERT_NO_FATAL_FAILURE(nextSale());
  ASSERT_FALSE(printer.jobs().isEmpty()) << "the sale's receipt";

  // The teller counts blind: 152.00 in the drawer, and nothing on the page says what it should hold.
  ASSERT_NO_FATAL_FAILURE(countAtClose(QStringLiteral("152")));
  QWidget* page = shown("screen.closeTill");
  ASSERT_NE(shown("close.blind_card"), nullptr) << "a teller without the figures closes blind";
  EXPECT_EQ(shown("close.difference"), nullptr);
  EXPECT_FALSE(spokenIn(page).contains(QStringLiteral("157.00"))) << spokenIn(page).toStdString();
  EXPECT_FALSE(spokenIn(page).contains(say("till.drawer_short"))) << spokenIn(page).toStdString();
  shot("8_close");
  ASSERT_TRUE(tapOn("close.button", 60));
  // The teller's own Z-report keeps its money figures hidden from him as well.
  ASSERT_NE(shown("till-report-sheet"), nullptr) << "the Z-report after the close";
  ASSERT_NE(shown("till.figures_hidden"), nullptr) << textsIn("till-report-sheet").toStdString();
  EXPECT_FALSE(spokenIn(shown("till-report-sheet")).contains(QStringLiteral("152.00")));
  shot("8_z_report_blind");
  ASSERT_TRUE(tapOn("till-report.done", 60));
  ASSERT_NE(shown("till.opening_form"), nullptr) << "the shift has ended: the till tab offers a new opening";
  shot("8_after");
  ASSERT_TRUE(printer.jobs().isEmpty()) << "nothing printed at the blind close";

  // The manager reads the closed drawer's Z-report on her till tab and prints it.
  ASSERT_NO_FATAL_FAILURE(signOut());
  ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("9999")));
  QWidget* drawer = nullptr;
  // The drawer's row: the one that carries its print button.
  for (QWidget* w : shown("till.drawers")->findChildren<QWidget*>())
    if (w->objectName().startsWith(QLatin1String("drawer.")) && w->findChild<QWidget*>(QStringLiteral("drawer.print")))
      drawer = w;
  ASSERT_NE(drawer, nullptr) << "the closed drawer among the branch's drawers";
  scrollToSee(drawer);
  auto* row = inside<KavroListRow>(drawer);
  ASSERT_NE(row, nullptr);
  test::tap(row, clock);
  settle(60);
  QWidget* report = shown("till-report-sheet");
  ASSERT_NE(report, nullptr) << "the drawer's Z-report";
  ASSERT_EQ(shown("till.figures_hidden"), nullptr);
  shot("8_z_report");
  ASSERT_TRUE(tapOn("till-report.print", 60));
  const QList<QByteArray> printed = printer.jobs();
  ASSERT_EQ(printed.size(), 1) << "the report reaches the printer";
  const test::printer::Printout paper = test::printer::decode(printed.first(), test::printer::Dialect::epson);
  EXPECT_TRUE(paper.error.isEmpty()) << paper.error.toStdString();
  EXPECT_TRUE(paper.cut);
  EXPECT_EQ(paper.drawerKick, 0);
  // 150.00 float and 7.00 of cash sales expected, 152.00 counted: on the screen and on paper.
  const QString seen = spokenIn(report);
  const QString lines = test::printer::texts(paper).join(QLatin1Char('\n')).simplified();
  for (const QString& figure : {QStringLiteral("157.00"), QStringLiteral("152.00"), QStringLiteral("5.00")}) {
    EXPECT_TRUE(seen.contains(figure)) << figure.toStdString() << " not in " << seen.toStdString();
    EXPECT_TRUE(lines.contains(figure)) << figure.toStdString() << " not in\n" << lines.toStdString();
  }
  if (!arabic) {
    for (const char* text : {"Expected cash SAR 157.00", "Counted cash SAR 152.00", "Difference −SAR 5.00"})
      EXPECT_TRUE(seen.contains(QString::fromUtf8(text))) << text << " not in " << seen.toStdString();
    for (const char* row : {"Expected cash SAR 157.00", "Counted cash SAR 152.00", "Difference -5.00"})
      EXPECT_TRUE(lines.contains(QLatin1StringView(row))) << row << " not in\n" << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Closed "))) << lines.toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("Open since"))) << lines.toStdString();
  }
  // The drawer has closed: its report says when, and nowhere that it is open.
  const QString heading = textsIn("till-report.subtitle");
  EXPECT_TRUE(heading.contains(say("till.closed_at") + QLatin1Char(' '))) << heading.toStdString();
  EXPECT_FALSE(heading.contains(say("till.open_since"))) << heading.toStdString();
  ASSERT_TRUE(tapOn("till-report.done", 60));
  EXPECT_EQ(shown("till-report-sheet"), nullptr);
}

// Steps two and eight, as a person reading English in the light theme and one reading Arabic in the dark.
struct Look {
  const char* name;
  bool arabic;
};

class ShiftIn : public Shift, public ::testing::WithParamInterface<Look> {
 protected:
  ShiftIn() { arabic = GetParam().arabic; }
};

TEST_P(ShiftIn, AtTheCounterACashSaleShowsItsExactChangeAndPrintsItsReceipt) {
  aCashSaleAtTheCounter();
}

TEST_P(ShiftIn, TheTillClosesShortByAKnownAmountAndTheZReportShowsAndPrintsIt) {
  aShortClose();
}

INSTANTIATE_TEST_SUITE_P(Looks, ShiftIn,
                         ::testing::Values(Look{"english_light", false}, Look{"arabic_dark", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Shift, AfterARestartOnTheSameFolderTheDayIsThereOnce) {
  ASSERT_NO_FATAL_FAILURE(counterOpened());
  LoopbackPrinter printer;
  ASSERT_NO_FATAL_FAILURE(setReceiptPrinter(printer.address()));
  ASSERT_NO_FATAL_FAILURE(openTab(QStringLiteral("Sell")));
  const QList<std::pair<QStringList, QString>> sales{{{QStringLiteral("it-karak"), QStringLiteral("it-croissant")}, QStringLiteral("20")},
                                                     {{QStringLiteral("it-karak")}, QString()},
                                                     {{QStringLiteral("it-water")}, QStringLiteral("5")}};
  for (const auto& [tiles, tendered] : sales) {
    ASSERT_NO_FATAL_FAILURE(sell(tiles, tendered.isEmpty() ? QStringLiteral("card") : QStringLiteral("cash"), tendered));
    ASSERT_NO_FATAL_FAILURE(nextSale());
  }
  // In the orders: the croissant of the first sale refunded, the second sale voided.
  ASSERT_NO_FATAL_FAILURE(openTab(QStringLiteral("Orders")));
  ASSERT_TRUE(tapReading(shown("orders-master"), QStringLiteral("#0001")));
  ASSERT_TRUE(tapOn("sale.refund", 60));
  QWidget* more = onLineOf(shown("refund-sheet"), QStringLiteral("Butter croissant"), QStringLiteral("kavro.stepper.plus"));
  ASSERT_NE(more, nullptr);
  test::tap(more, clock);
  settle();
  ASSERT_TRUE(tapOn("refund.reason.quality"));
  scrollToSee(shown("refund.confirm"));
  ASSERT_TRUE(tapOn("refund.confirm", 60));
  ASSERT_NO_FATAL_FAILURE(approveWith(QStringLiteral("9999")));
  ASSERT_EQ(shown("refund-sheet"), nullptr);
  ASSERT_TRUE(tapReading(shown("orders-master"), QStringLiteral("#0002")));
  ASSERT_TRUE(tapOn("sale.void", 60));
  ASSERT_TRUE(tapOn("void.reason.mistake"));
  scrollToSee(shown("void.confirm"));
  ASSERT_TRUE(tapOn("void.confirm", 60));
  ASSERT_NO_FATAL_FAILURE(approveWith(QStringLiteral("9999")));
  ASSERT_EQ(shown("void-sheet"), nullptr);
  ASSERT_TRUE(tapOn("sale-panel.close", 60));
  // The sales' rows as the whole list reads them.
  const auto rows = [this] {
    QStringList out = spokenIn(shown("orders-master")).split(QStringLiteral(" | "));
    out.removeIf([](const QString& part) { return !part.startsWith(QLatin1Char('#')); });
    return out.join(QLatin1Char('\n')).toStdString();
  };
  const std::string before = rows();
  ASSERT_EQ(before,
            "#0003, 14 Dec 2026, 12:00, Takeaway, Cash, SAR 3.00, Paid\n"
            "#0002, 14 Dec 2026, 12:00, Takeaway, Card, SAR 7.00, Voided\n"
            "#0001, 14 Dec 2026, 12:00, Takeaway, Cash, SAR 16.00, Partly refunded");

  // 150.00 float, 16.00 and 3.00 in cash, 9.00 paid back: 160.00 in the drawer.
  ASSERT_NO_FATAL_FAILURE(countAtClose(QStringLiteral("160")));
  ASSERT_TRUE(tapOn("close.button", 60));
  ASSERT_TRUE(tapOn("till-report.done", 60));
  printer.jobs();

  // Quit, and start again on the same folder: a new application over a new core.
  restart();
  screen("9_restarted");
  EXPECT_EQ(shown("setup.form"), nullptr) << "the device is still set up";
  ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("1111")));
  ASSERT_NE(shown("till.opening_form"), nullptr) << "the till stays closed";
  EXPECT_TRUE(spokenIn(shown("till.opening_form")).contains(QStringLiteral("Suggested from the last close SAR 160.00")));
  EXPECT_TRUE(printer.jobs().isEmpty()) << "nothing printed again";

  ASSERT_TRUE(tapLabelled(shown("kavro.rail"), QStringLiteral("Orders"), 60));
  // No shift is open now: the whole history.
  ASSERT_TRUE(tapLabelled(shown("screen.orders"), QStringLiteral("All"), 60));
  screen("9_orders");
  EXPECT_EQ(rows(), before) << "each sale once, as it was left";
}

}  // namespace
}  // namespace kavro
