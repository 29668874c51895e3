// simcore's printing through the real entry points: receipts, kitchen chits and the drawer kick
// against golden scripts written from the two command tables, every printout decoded back into
// lines of at most 32 columns, Arabic as code page 864 prints it, the chits of carts and lines with
// their kitchen printers and recipes, and the kitchen notes.
#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QImage>
#include <QPainter>

#include <string>

#include "core_bridge/bridge_exception.h"
#include "core_bridge/generated/api/all.h"
#include "harness/screens.h"
#include "test_support/printer_bytes.h"
#include "simcore/test_control.h"
#include "simcore_fixture.h"

namespace kavro {
namespace {

using namespace test::printer;
using OptText = std::optional<QString>;

// An empty cart id stands for the counter's own cart, while kTable names the cart of table tb-1.
// The tests pass one or the other as the cart argument, and the two carts keep separate lines and
// notes.
const std::optional<CartId> kCounter;
const std::optional<CartId> kTable = CartId(QStringLiteral("tb-1"));
// The number plays two parts: it is the width asked of the renderer and the limit that the decoded
// lines are checked against.
constexpr qint32 kWidth = 32;

// A label and an amount at the two ends of a 32-column line.
QString row(const char* label, const char* amount) {
  // The gap is what the two texts leave of 32 columns: "Latte (Large)" takes 13 and "17.00" takes
  // 5, so 14 blanks go between them. Label and amount must fit in 32 together, or the line comes
  // out longer than the paper. Tests look for the whole string, so they check the alignment along
  // with the words.
  const QString l = QString::fromUtf8(label), a = QString::fromUtf8(amount);
  return l + QString(kWidth - l.size() - a.size(), QLatin1Char(' ')) + a;
}

// Bytes have to be decoded with the command set they were rendered for. Whatever is not star is
// read as epson.
Dialect dialectOf(PrinterBrand brand) {
  return brand == PrinterBrand::star ? Dialect::star : Dialect::epson;
}

// The golden files are scripts in the test's resources, not raw bytes; assemble turns a script
// into the byte stream to compare with.
QByteArray golden(const QString& name) {
  QFile file(QStringLiteral(":/golden/") + name);
  // A file that cannot be opened gives its message as the expected bytes. The comparison then
  // fails and the message shows in the dump, so a misspelt name cannot pass unnoticed.
  if (!file.open(QIODevice::ReadOnly)) return QByteArray("missing golden file ") + name.toUtf8();
  return assemble(QString::fromUtf8(file.readAll()));
}

// Readable on failure: the decoded lines of both, then the bytes.
::testing::AssertionResult sameBytes(const QByteArray& actual, const QByteArray& expected, Dialect dialect) {
  // The bytes alone decide the result. Decoding happens after a mismatch and serves the message,
  // so a difference in commands that leaves the text alike still fails and can be found in the
  // hex.
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "printed:\n"
         << texts(decode(actual, dialect)).join('\n').toStdString() << "\nexpected:\n"
         << texts(decode(expected, dialect)).join('\n').toStdString() << "\nbytes:\n"
         << actual.toHex(' ').toStdString() << "\nexpected:\n"
         << expected.toHex(' ').toStdString();
}

// The total is for the whole line, in minor units, while a modifier's price is for one piece: two
// lattes at 4000 are 20.00 each, of which 3.00 may be oat milk.
ReceiptLineView itemLine(const QString& name, qint64 qty, OptText size, qint64 total,
                         QList<ReceiptModifierView> modifiers = {}, OptText note = std::nullopt) {
  return ReceiptLineView({.name = name,
                          .qty = qty,
                          .sizeName = size,
                          .lineTotalMinor = total,
                          .modifiers = modifiers,
                          .kind = QStringLiteral("item"),
                          .note = note});
}

// A card sale of two lattes with oat milk and a water, tax included.
ReceiptView cardSale() {
  // The figures agree with one another: 4000 + 300 = 4300, and the tax inside a total of 43.00 at
  // 15% is 4300 x 15 / 115 = 560.87, rounded to 561. The sale has no tip, discount, customer or
  // list of payments, so a test adds the one thing it is about with a with... call and leaves this
  // base alone.
  return ReceiptView({.orderId = OrderId(QStringLiteral("ord-1042")),
                      .number = 1042,
                      .displayRef = QStringLiteral("1042"),
                      .lines = {itemLine(QStringLiteral("Latte"), 2, QStringLiteral("Large"), 4000,
                                         {ReceiptModifierView(QStringLiteral("Oat milk"), 300)}),
                                itemLine(QStringLiteral("Water"), 1, QStringLiteral("one_size"), 300)},
                      .methodLabel = QStringLiteral("Card"),
                      .subtotalMinor = 4300,
                      .taxMinor = 561,
                      .taxInclusive = true,
                      .taxRate = 0.15,
                      .totalMinor = 4300,
                      .createdAt = QStringLiteral("2026-12-14T13:05:00Z")});
}

// The texts are all fixed, the time among them, so that the rendering can be compared byte for
// byte with a stored script. The dish name is a parameter so that the Arabic case can change it
// and nothing else.
KitchenChit latteChit(const QString& name = QStringLiteral("Latte")) {
  return KitchenChit({.name = name,
                      .qty = 2,
                      .sizeName = QStringLiteral("Large"),
                      .modifiers = {QStringLiteral("Oat milk")},
                      .auxNote = QStringLiteral("extra hot"),
                      .auxLabel = QStringLiteral("T4"),
                      .auxRef = QStringLiteral("A12"),
                      .auxTitle = QStringLiteral("Bar"),
                      .auxText = QStringLiteral("16:05")});
}

// Shared ground of the printing tests: a signed-in teller, short ways to render and decode a
// receipt, and direct access to the store. The suites with parameters derive from it, so their
// cases start from the same session.
class SimcorePrinting : public test::SimcoreFixture {
 protected:
  // The base set-up comes first because signIn works through the core that the base fixture
  // provides. The session matters to the cart calls: reading a kitchen note after a logout is
  // refused as unauthenticated.
  void SetUp() override {
    SimcoreFixture::SetUp();
    signIn("1111");
  }
  void TearDown() override { simcore::TestControl::reset(); }

  // Inside this class and those derived from it, this hides the base fixture's signIn of the same
  // name.
  void signIn(const char* pin) {
    settled(core->signIn(LoginRequest({.mode = LoginMode::pin, .pin = QString::fromLatin1(pin)})));
  }
  // The render calls take no language; they follow the core's locale. This therefore has to run
  // before the rendering that is to come out in Arabic.
  void arabic() { core->setLocale(QStringLiteral("ar")); }
  // Branch name, currency and width are the same in each call, so two results differ by the
  // receipt and the brand alone.
  QByteArray receipt(const ReceiptView& r, PrinterBrand brand = PrinterBrand::epson) {
    return settled(
        core->renderReceipt(r, QStringLiteral("Olaya Street"), QStringLiteral("SAR"), kWidth, brand));
  }
  // Decoding as epson is right because receipt falls back to the epson brand. If that default
  // changes, the dialect here must change with it.
  Printout printed(const ReceiptView& r) { return decode(receipt(r), Dialect::epson); }
  // Runs SQL straight on the store, past the core's entry points, for states the tests need
  // beforehand, such as an item moved to another station.
  void exec(const char* sql) { site->store().db().exec(sql); }
  // The key comes from the last line of the returned cart, so it belongs to the new item as long
  // as the add put a line at the end. The tests add different items to a cart and keep the key for
  // later calls on that line.
  QString add(const QString& itemId, const std::optional<CartId>& cart = kTable) {
    return settled(core->cartAdd(cart, itemId, QString(), 0)).last().lineKey();
  }
};

// ---- golden byte streams ------------------------------------------------------------------------------

struct GoldenCase {
  const char* name;
  // Has to be the brand that `render` asks for: the test picks the decoder by this field and
  // cannot tell from the bytes.
  PrinterBrand brand;
  const char* file;
  // A plain function pointer, so the lambdas in the table cannot capture anything. The core is
  // handed in when the test runs, since the table is made without a fixture.
  QCoro::Task<QByteArray> (*render)(KavroBridge& core);
};

class Golden : public SimcorePrinting, public ::testing::WithParamInterface<GoldenCase> {};

// The bytes are held against the script first and then decoded on their own. The second half also
// catches a script and a renderer that agree on something the decoder rejects or that is wider
// than the paper.
TEST_P(Golden, MatchesTheScriptWrittenFromTheCommandTable) {
  const GoldenCase& c = GetParam();
  const QByteArray bytes = settled(c.render(*core));
  // An expectation, not an assertion: after a mismatch the decoder still runs and its error may
  // say where the stream went wrong.
  EXPECT_TRUE(sameBytes(bytes, golden(QString::fromLatin1(c.file)), dialectOf(c.brand)));
  const Printout p = decode(bytes, dialectOf(c.brand));
  EXPECT_TRUE(p.error.isEmpty()) << p.error.toStdString();
  for (const Line& line : p.lines) EXPECT_LE(line.columns(), kWidth) << line.text.toStdString();
}

// Receipt, chit and drawer kick are rendered for both brands from the same input, so a pair of
// cases differs in the command set alone.
INSTANTIATE_TEST_SUITE_P(
    Printouts, Golden,
    ::testing::Values(
        GoldenCase{"ReceiptEpson", PrinterBrand::epson, "receipt.epson.txt",
                   [](KavroBridge& core) {
                     return (core.renderReceipt(cardSale(), QStringLiteral("Olaya Street"),
                                                QStringLiteral("SAR"), kWidth, PrinterBrand::epson));
                   }},
        GoldenCase{"ReceiptStar", PrinterBrand::star, "receipt.star.txt",
                   [](KavroBridge& core) {
                     return (core.renderReceipt(cardSale(), QStringLiteral("Olaya Street"),
                                                QStringLiteral("SAR"), kWidth, PrinterBrand::star));
                   }},
        GoldenCase{"ChitEpson", PrinterBrand::epson, "chit.epson.txt",
                   [](KavroBridge& core) {
                     return (core.renderKitchenChit(latteChit(), kWidth, PrinterBrand::epson));
                   }},
        GoldenCase{"ChitStar", PrinterBrand::star, "chit.star.txt",
                   [](KavroBridge& core) {
                     return (core.renderKitchenChit(latteChit(), kWidth, PrinterBrand::star));
                   }},
        GoldenCase{"ArabicChitEpson", PrinterBrand::epson, "chit.arabic.epson.txt",
                   [](KavroBridge& core) {
                     // The case has no field for a language, so the render function sets it
                     // itself, before the chit is rendered.
                     core.setLocale(QStringLiteral("ar"));
                     return (core.renderKitchenChit(latteChit(QStringLiteral("لاتيه")), kWidth,
                                                    PrinterBrand::epson));
                   }},
        GoldenCase{"DrawerKickEpson", PrinterBrand::epson, "drawer.epson.txt",
                   [](KavroBridge& core) { return (core.cashDrawerKick(PrinterBrand::epson)); }},
        GoldenCase{"DrawerKickStar", PrinterBrand::star, "drawer.star.txt",
                   [](KavroBridge& core) { return (core.cashDrawerKick(PrinterBrand::star)); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- receipts, decoded --------------------------------------------------------------------------------

TEST_F(SimcorePrinting, BothCommandSetsPrintTheSameLines) {
  // One sale goes through both command sets. After decoding, the differences in the bytes are gone
  // and what remains is what a reader sees: text, weight, size and placing.
  const Printout epson = decode(receipt(cardSale(), PrinterBrand::epson), Dialect::epson);
  const Printout star = decode(receipt(cardSale(), PrinterBrand::star), Dialect::star);
  for (const Printout* p : {&epson, &star}) {
    EXPECT_TRUE(p->error.isEmpty()) << p->error.toStdString();
    EXPECT_TRUE(p->initialised);
    // The Arabic code page is expected to be selected even though this receipt is in English.
    EXPECT_TRUE(p->arabicCodePage);
    EXPECT_TRUE(p->cut);
    // A receipt does not open the drawer; the kick is a byte stream of its own, asked for with
    // cashDrawerKick.
    EXPECT_FALSE(p->drawerKick);
  }
  // This must stay an assertion. Equal lists of texts mean equally many lines, and the loop below
  // indexes the star printout by the epson count.
  ASSERT_EQ(texts(epson), texts(star));
  for (qsizetype i = 0; i < epson.lines.size(); ++i) {
    EXPECT_EQ(epson.lines[i].bold, star.lines[i].bold) << i;
    EXPECT_EQ(epson.lines[i].large, star.lines[i].large) << i;
    EXPECT_EQ(epson.lines[i].centered, star.lines[i].centered) << i;
  }
}

// A line of several pieces is split when its total divides evenly. 4000 / 2 = 2000 for one latte,
// less 300 for the oat milk leaves 1700, so the paper shows 17.00, +3.00 and then 2 x 20.00 =
// 40.00.
TEST_F(SimcorePrinting, ItemLinesBreakDownWhenTheirModifiersArePriced) {
  const QStringList lines = texts(printed(cardSale()));
  // 2 lattes at 20.00: 17.00 each and 3.00 of oat milk; the one-size water has no size.
  EXPECT_TRUE(lines.contains(row("Latte (Large)", "17.00")));
  EXPECT_TRUE(lines.contains(row("  + Oat milk", "+3.00")));
  EXPECT_TRUE(lines.contains(row("  2 x 20.00", "40.00")));
  EXPECT_TRUE(lines.contains(row("Water", "3.00")));
  // An uneven total is shown whole, with the count, and the modifier without its price.
  const ReceiptView uneven =
      cardSale().withLines({itemLine(QStringLiteral("Latte"), 2, std::nullopt, 4001,
                                     {ReceiptModifierView(QStringLiteral("Oat milk"), 300)})});
  // 4001 does not divide by 2, so no unit price in whole minor units exists. The line falls back
  // to "2x Latte" with 40.01, and the modifier loses its price because the amount it belongs to is
  // no longer broken down.
  const QStringList unevenLines = texts(printed(uneven));
  EXPECT_TRUE(unevenLines.contains(row("2x Latte", "40.01")));
  EXPECT_TRUE(unevenLines.contains(QStringLiteral("  + Oat milk")));
}

// Every amount on the paper counted once, and the paper naming what a person reconciles by: a combo's
// part surcharge that holds its oat milk, the customer the sale was made for, a sale paid two ways, and
// a tip on top of the total.
struct ReceiptCase {
  const char* name;
  ReceiptView (*receipt)();
  // Whole printed lines with their padding, compared for equality. Where both texts of a case
  // could appear, `shown` and `notShown` therefore tell apart two lines that differ only in the
  // amount.
  QStringList shown;
  QStringList notShown;  // no line reads so
};

// Breakfast combo 35.00: a latte +9.00 of which 3.00 is its oat milk, and a plain croissant.
ReceiptView comboSale() {
  // The line total is the combo's price plus the surcharges of its parts: 3500 + 900 = 4400. The
  // latte's 900 already holds the 300 for its oat milk, so paper that showed +9.00 and +3.00 would
  // count the milk twice.
  const ReceiptLineView combo({.name = QStringLiteral("Breakfast"),
                               .qty = 1,
                               .lineTotalMinor = 4400,
                               .kind = QStringLiteral("combo"),
                               .comboUnitMinor = 3500,
                               .parts = {ReceiptPartView({.name = QStringLiteral("Latte"),
                                                          .qty = 1,
                                                          .extraMinor = 900,
                                                          .modifiers = {ReceiptModifierView(QStringLiteral("Oat milk"), 300)}}),
                                         ReceiptPartView({.name = QStringLiteral("Croissant"), .qty = 1})}});
  // Subtotal and total are replaced along with the line, so that the lines printed above TOTAL add
  // up to it.
  return cardSale().withLines({combo}).withSubtotalMinor(4400).withTotalMinor(4400);
}

class ReceiptAddsUp : public SimcorePrinting, public ::testing::WithParamInterface<ReceiptCase> {};

// Looks for whole lines, wherever they stand on the paper; the order is not checked here. A
// failure prints the full receipt beside the line, which is usually enough to see what was printed
// in its place.
TEST_P(ReceiptAddsUp, ReadsAsTheSaleWasMade) {
  const QStringList lines = texts(printed(GetParam().receipt()));
  const std::string all = lines.join('\n').toStdString();
  for (const QString& line : GetParam().shown) EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << all;
  for (const QString& line : GetParam().notShown) EXPECT_FALSE(lines.contains(line)) << line.toStdString() << "\n" << all;
}

INSTANTIATE_TEST_SUITE_P(
    Receipts, ReceiptAddsUp,
    ::testing::Values(
        // 35 + 6 + 3 = 44, the total.
        ReceiptCase{"ComboPartWithPricedOatMilk", &comboSale,
                  {row("1x Breakfast", "35.00"), row("  1x Latte", "+6.00"), row("    + Oat milk", "+3.00"),
                   QStringLiteral("  1x Croissant"), row("TOTAL", "SAR 44.00")},
                  {row("  1x Latte", "+9.00")}},
        ReceiptCase{"ComboPartOfTwoKeepsItsSurchargeWhole",
                  [] {
                    // A part with quantity 2 keeps its 18.00 in one amount and the oat milk is
                    // named without a price. Printing +3.00 as well would add money that the 18.00
                    // already contains. The croissant is dropped because withParts replaces the
                    // whole list.
                    ReceiptView r = comboSale();
                    ReceiptLineView line = r.lines().first();
                    ReceiptPartView latte = line.parts().first().withQty(2).withExtraMinor(1800);
                    return r.withLines({line.withParts({latte})});
                  },
                  {row("  2x Latte", "+18.00"), QStringLiteral("    + Oat milk")},
                  {row("    + Oat milk", "+3.00")}},
        ReceiptCase{"CustomerAttached",
                  [] { return cardSale().withCustomerName(QStringLiteral("Faisal Qadri")); },
                  {QStringLiteral("Customer: Faisal Qadri")},
                  {}},
        ReceiptCase{"PaidTwoWaysIsSplit",
                  [] {
                    // The two payments make up the total, 1000 + 3300 = 4300. The method label
                    // still says "Card", yet the paper has to read SPLIT. The unwanted "CARD" is a
                    // whole line in capitals, so the payment line that begins with "Card" does not
                    // clash with it.
                    return cardSale()
                        .withMethodLabel(QStringLiteral("Card"))
                        .withPayments({ReceiptPaymentView(QStringLiteral("Cash"), 1000),
                                       ReceiptPaymentView(QStringLiteral("Card"), 3300)});
                  },
                  {row("Cash", "10.00"), row("Card", "33.00"), QStringLiteral("SPLIT")},
                  {QStringLiteral("CARD")}},
        ReceiptCase{"TipOnACard",
                  [] { return cardSale().withTotalMinor(1400).withSubtotalMinor(1400).withTipMinor(300); },
                  {row("TOTAL", "SAR 14.00"), row("Tip", "3.00"), row("CHARGED", "SAR 17.00")},
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Amounts are in minor units. An empty list of payments is a sale paid one way, and zero for
// tendered and change means there was no cash to show.
struct PaymentCase {
  const char* name;
  bool paidCash;
  QList<ReceiptPaymentView> payments;
  qint64 tendered;
  qint64 change;
  QStringList shown;
  // Beginnings of lines, unlike ReceiptCase where whole lines are meant: a "Change" line is
  // unwanted whatever amount follows it.
  QStringList notShown;
};

class PaymentBlock : public SimcorePrinting, public ::testing::WithParamInterface<PaymentCase> {};

TEST_P(PaymentBlock, ShowsPaymentsThenCashAndChange) {
  const PaymentCase& c = GetParam();
  // The case's four payment fields are laid over the card sale, so its total of 43.00 stays the
  // same throughout.
  const QStringList lines = texts(printed(cardSale()
                                              .withPaidCash(c.paidCash)
                                              .withPayments(c.payments)
                                              .withCashTenderedMinor(c.tendered)
                                              .withChangeMinor(c.change)));
  for (const QString& s : c.shown) EXPECT_TRUE(lines.contains(s)) << s.toStdString();
  for (const QString& s : c.notShown)
    for (const QString& line : lines) EXPECT_FALSE(line.startsWith(s)) << line.toStdString();
}

// Cash handed over and cash returned on a sale of 43.00: 50.00 - 43.00 = 7.00. Two cases share
// these lines.
const QString kCash50 = row("Cash", "50.00");
const QString kChange7 = row("Change", "7.00");

// Tendered cash and change are printed from the record, not worked out from the payments. In the
// last case 30.00 of cash stands beside 50.00 tendered, and the change printed is the 7.00 that
// was given, not the difference of the two.
INSTANTIATE_TEST_SUITE_P(
    Payments, PaymentBlock,
    ::testing::Values(PaymentCase{"CashSale", true, {}, 5000, 700, {kCash50, kChange7}, {}},
                      PaymentCase{"CardSale", false, {}, 0, 0, {}, {"Cash", "Change"}},
                      PaymentCase{"SplitWithoutCash",
                                  false,
                                  {ReceiptPaymentView(QStringLiteral("Card"), 2000),
                                   ReceiptPaymentView(QStringLiteral("Mada"), 2300)},
                                  0,
                                  0,
                                  {row("Card", "20.00"), row("Mada", "23.00")},
                                  {"Cash", "Change"}},
                      PaymentCase{"SplitWithCashAndChange",
                                  true,
                                  {ReceiptPaymentView(QStringLiteral("Cash"), 3000)},
                                  5000,
                                  700,
                                  {row("Cash", "30.00"), kCash50, kChange7},
                                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The wrap leaves room for the amount. "Extraordinarily long" has 20 columns; with "seasonal" it
// would have 29, and with the 5 of "25.00" more than 32, so the name breaks there.
TEST_F(SimcorePrinting, LongNamesWrapAndNothingPassesThe32Columns) {
  const ReceiptView r = cardSale().withLines({itemLine(
      QStringLiteral("Extraordinarily long seasonal pistachio rose latte"), 1, QStringLiteral("Large"), 2500,
      {}, QStringLiteral("please write a very long note that does not fit on one line"))});
  const Printout p = printed(r);
  for (const Line& line : p.lines) EXPECT_LE(line.columns(), kWidth) << line.text.toStdString();
  const QStringList lines = texts(p);
  // The amount stays on the name's first line.
  EXPECT_TRUE(lines.contains(row("Extraordinarily long", "25.00")));
  // "latte" would bring this line to 29 columns, which the paper could hold. It moves down all the
  // same, so the following lines keep clear of the amount's place as well.
  EXPECT_TRUE(lines.contains(QStringLiteral("seasonal pistachio rose")));
  // The size is wrapped as part of the name, so it follows the last word and not the line that
  // carries the amount.
  EXPECT_TRUE(lines.contains(QStringLiteral("latte (Large)")));
}

TEST_F(SimcorePrinting, NumberTextTimeAndTotalsAreThoseOfTheRecord) {
  // Takes away the order's number and reference and gives the id "test-print", for which the
  // heading must read "Order TEST". Voided, tip and discount are set in the same record so that
  // one printout shows them together.
  const ReceiptView test = cardSale()
                               .withOrderId(OrderId(QStringLiteral("test-print")))
                               .withNumber(std::nullopt)
                               .withDisplayRef(QString())
                               .withVoided(true)
                               .withTipMinor(500)
                               .withDiscountMinor(250);
  const Printout p = printed(test);
  const QStringList lines = texts(p);
  EXPECT_TRUE(lines.contains(QStringLiteral("*** VOIDED ***")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Order TEST")));
  EXPECT_TRUE(lines.contains(row("Discount", "-2.50")));
  EXPECT_TRUE(lines.contains(row("VAT (15%)", "5.61")));
  EXPECT_TRUE(lines.contains(row("Tip", "5.00")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Prices include VAT (15%)")));
  // The line itself is needed here and not just its text, because its weight is checked too.
  const auto total =
      std::find_if(p.lines.begin(), p.lines.end(), [](const Line& l) { return l.text.startsWith("TOTAL"); });
  ASSERT_NE(total, p.lines.end());
  // The total is printed as recorded. The discount of 2.50 and the tip of 5.00 set above are shown
  // on lines of their own and do not move it from 43.00.
  EXPECT_EQ(total->text, row("TOTAL", "SAR 43.00"));
  EXPECT_TRUE(total->bold);
}

// Decoded lines are in paper order, left to right as the printer sets its cells. The reading order
// of an Arabic line has to be restored with readRtl before its words can be compared.
TEST_F(SimcorePrinting, ArabicReceiptRunsRightToLeftInCodePage864) {
  arabic();
  const Printout p = printed(cardSale());
  EXPECT_TRUE(p.error.isEmpty()) << p.error.toStdString();
  for (const Line& line : p.lines) {
    // Shaping and reordering must not cost width: the limit is the same 32 columns as in English.
    EXPECT_LE(line.columns(), kWidth) << line.text.toStdString();
    // Printers get presentation forms, never the plain letters they cannot shape.
    for (QChar c : line.text)
      EXPECT_FALSE(c.unicode() >= 0x0621 && c.unicode() <= 0x064A) << line.text.toStdString();
  }
  // The label sits at the right edge and the amount at the left.
  const auto total =
      std::find_if(p.lines.begin(), p.lines.end(), [](const Line& l) { return l.bold && !l.centered; });
  // The total is the first bold line that is not centred; it is found by its looks because its
  // Arabic label is stored reversed and in presentation forms. The assertion protects the uses of
  // the iterator below.
  ASSERT_NE(total, p.lines.end());
  // Label and amount fill the line from edge to edge. The amount's side takes the first ten
  // characters: three for the currency, a blank, five for "43.00" and a blank. The label is what
  // follows from position 10.
  EXPECT_EQ(total->text.size(), kWidth);
  // The total's currency as the Arabic screen writes it, after the figures: "43.00 ر.س" read from the right.
  EXPECT_TRUE(total->text.startsWith(QStringLiteral("\uFEB1.\uFEAD 43.00 "))) << total->text.toStdString();
  // Its hamza kept in the nearest form the page has: above the alef, the page has none below it.
  EXPECT_EQ(readRtl(total->text.mid(10)), QStringLiteral("الإجمالي")
                                              .normalized(QString::NormalizationForm_KC)
                                              .replace(QStringLiteral("لإ"), QStringLiteral("لأ")));
  // A start-aligned line is padded so that it ends at the right edge.
  const auto note = std::find_if(p.lines.begin(), p.lines.end(), [](const Line& l) {
    // Both sides are brought to one form before they are compared: readRtl puts the printed line
    // in reading order, and the expected word is normalised.
    return readRtl(l.text).startsWith(QStringLiteral("الأسعار").normalized(QString::NormalizationForm_KC));
  });
  ASSERT_NE(note, p.lines.end());
  // Full width with blanks in front means the text ends at the right edge, where an Arabic reader
  // starts.
  EXPECT_EQ(note->text.size(), kWidth);
  EXPECT_TRUE(note->text.startsWith(QLatin1Char(' ')));
}

// Draws a printout as a thermal printer does: one glyph per cell, left to right, unshaped.
QImage paperOf(const Printout& p) {
  // Sizes in pixels: a sheet is 32 cells of 12 plus a margin of one cell on both sides, so 408
  // wide.
  constexpr int kCell = 12, kRow = 22;
  // The height allows two rows for each line, as if all were large, plus a margin row above and
  // below. Large lines therefore cannot run off the bottom, at the price of some empty paper.
  QImage paper(kWidth * kCell + 2 * kCell, int(p.lines.size()) * kRow * 2 + 2 * kRow, QImage::Format_RGB32);
  paper.fill(Qt::white);
  QPainter painter(&paper);
  painter.setPen(Qt::black);
  int y = kRow;
  for (const Line& line : p.lines) {
    const int scale = line.large ? 2 : 1;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(16 * scale);
    font.setBold(line.bold);
    painter.setFont(font);
    // Width comes from columns() because a large character covers two cells; counting characters
    // would put a centred large heading too far right.
    const int width = line.columns() * kCell;
    // A centred line starts after the margin and half of the free space: ten columns are 120
    // pixels of 384, so it starts at 12 + 132 = 144.
    int x = line.centered ? kCell + (kWidth * kCell - width) / 2 : kCell;
    // Characters are drawn one at a time so that Qt neither joins nor reorders the Arabic. If the
    // renderer failed to shape or reverse a word, the picture would show it, where drawing the
    // whole string would hide it.
    for (QChar c : line.text) {
      painter.drawText(QRect(x, y, kCell * scale, kRow * scale), Qt::AlignCenter, QString(c));
      x += kCell * scale;
    }
    y += kRow * scale;
  }
  return paper;
}

// The test itself checks only that the pictures can be saved; they are there for a person to look
// at. The receipt goes through epson and the chit through star, so both command sets are seen.
TEST_F(SimcorePrinting, ArabicPrintoutsAsPaper) {
  arabic();
  const ReceiptView sale =
      cardSale().withLines({itemLine(QStringLiteral("لاتيه"), 2, QStringLiteral("كبير"), 4000,
                                     {ReceiptModifierView(QStringLiteral("حليب الشوفان"), 300)}),
                            itemLine(QStringLiteral("كرواسون بالزبدة"), 1, std::nullopt, 900, {},
                                     QStringLiteral("ساخن من فضلك"))});
  EXPECT_TRUE(test::saveScreen(paperOf(printed(sale)), QStringLiteral("printout_receipt_arabic")));
  const QByteArray chit =
      settled(core->renderKitchenChit(latteChit(QStringLiteral("لاتيه")), kWidth, PrinterBrand::star));
  EXPECT_TRUE(test::saveScreen(paperOf(decode(chit, Dialect::star)), QStringLiteral("printout_chit_arabic")));
}

// ---- every character as itself --------------------------------------------------------------------

constexpr PrinterBrand kBrands[] = {PrinterBrand::epson, PrinterBrand::star};

// What could not be printed: the decoder's error, a byte the code page has no character for, and each
// "?" the source did not hold.
QString unprintable(const Printout& p, const QString& source) {
  // Returns an empty string when all is well, otherwise the reason with the paper's text. The
  // decoder's error comes first, because after one the decoded text is not worth judging.
  if (!p.error.isEmpty()) return p.error;
  const QString paper = texts(p).join(QLatin1Char('\n'));
  // U+FFFD in the decoded text marks a byte that the code page has no character for.
  if (paper.contains(QChar(0xFFFD))) return QStringLiteral("a byte outside the code page: ") + paper;
  // Counting allows for question marks the text really holds: "Ready?" must print exactly one. The
  // rest of the receipt or chit must hold none of its own, since `source` is the tested text
  // alone.
  if (paper.count(QLatin1Char('?')) != source.count(QLatin1Char('?'))) return QStringLiteral("a \"?\": ") + paper;
  return {};
}

// Walks arrays and objects to any depth. No check of the type is needed before the loops, since Qt
// gives an empty array or object for a value of another kind. Keys of objects are not collected,
// and numbers and booleans are passed over.
void collectTexts(const QJsonValue& value, QStringList& out) {
  if (value.isString()) out << value.toString();
  for (const QJsonValue& v : value.toArray()) collectTexts(v, out);
  const QJsonObject object = value.toObject();
  for (auto it = object.begin(); it != object.end(); ++it) collectTexts(it.value(), out);
}

// A row per command set, so that two shards share the work.
class DemoText : public SimcorePrinting, public ::testing::WithParamInterface<PrinterBrand> {};

TEST_P(DemoText, EveryTextAndEveryWordOfTheDemoDataPrintsWithoutAQuestionMark) {
  const PrinterBrand brand = GetParam();
  const QStringList files = QDir(QStringLiteral(":/simcore/data")).entryList({QStringLiteral("*.json")});
  // Without this, missing resources would leave the list empty and the loops below would pass
  // without printing anything.
  ASSERT_TRUE(files.contains(QStringLiteral("texts.ar.json")) && files.contains(QStringLiteral("menu.json")));
  for (const QString& file : files) {
    QFile f(QStringLiteral(":/simcore/data/") + file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList all;
    collectTexts(QJsonDocument::fromJson(f.readAll()).object(), all);
    // A rendering is made for each text and locale, so repeated words would cost time and prove
    // nothing new.
    all.removeDuplicates();
    // A texts file prints in its own language; the menu's and the floor's words in either.
    QStringList locales{QStringLiteral("en"), QStringLiteral("ar")};
    // The language is the second part of the name between dots: "texts.ar.json" gives "ar".
    if (file.startsWith(QLatin1String("texts."))) locales = {file.section(QLatin1Char('.'), 1, 1)};
    for (const QString& locale : locales) {
      core->setLocale(locale);
      for (const QString& text : all) {
        // The text travels as the note of an otherwise fixed chit, so a question mark too many on
        // the paper comes from that text.
        const Printout p = decode(settled(core->renderKitchenChit(latteChit().withAuxNote(text), kWidth, brand)),
                                  dialectOf(brand));
        const QString fault = unprintable(p, text);
        EXPECT_TRUE(fault.isEmpty()) << file.toStdString() << " (" << locale.toStdString() << "): \""
                                     << text.toStdString() << "\"\n"
                                     << fault.toStdString();
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(CommandSets, DemoText, ::testing::ValuesIn(kBrands), [](const auto& info) {
  return std::string(info.param == PrinterBrand::star ? "star" : "epson");
});

// The branch name heads a receipt alone on its first line: that line as printed.
QString headingOf(const Printout& p) {
  // An empty string for paper without lines makes the caller's comparison fail instead of reading
  // past the end. Only the first line is returned, so a name under test must be short enough not
  // to wrap.
  return p.lines.isEmpty() ? QString() : p.lines.first().text;
}

struct PaperCase {
  const char* name;
  // Given to the renderer as the branch name, which puts it alone at the top of the receipt.
  const char* text;
  bool arabic;       // an Arabic session: the line runs right to left
  const char* reads;  // what a reader reads on paper (an Arabic line from its right edge)
};

class PaperReading : public SimcorePrinting, public ::testing::WithParamInterface<PaperCase> {};

// A letter the code page has in no form prints as the letter it reads as, one it has in other forms
// in the nearest of them; a sign it lacks as the nearest one it holds or a few ASCII characters.
TEST_P(PaperReading, ReadsAsTheTextDid) {
  // Both brands must read the same. Results are compared as UTF-8 strings so that a failure shows
  // readable Arabic.
  const PaperCase& c = GetParam();
  if (c.arabic) arabic();
  for (PrinterBrand brand : kBrands) {
    SCOPED_TRACE(brand == PrinterBrand::star ? "star" : "epson");
    const QString text = QString::fromUtf8(c.text);
    const Printout p = decode(settled(core->renderReceipt(cardSale(), text, QStringLiteral("SAR"), kWidth, brand)),
                              dialectOf(brand));
    EXPECT_EQ(unprintable(p, text).toStdString(), "");
    const QString line = headingOf(p);
    // An Arabic line is turned back into reading order before it is compared; a line from an
    // English session is taken as it stands on paper.
    EXPECT_EQ((c.arabic ? readRtl(line) : line).toStdString(), c.reads);
  }
}

// Rows with the same text on both sides guard what the page can print; the others fix the
// substitute. Hamza below alef moves above it, also inside lam-alef, and extended digits become
// the Arabic-Indic ones. Some substitutes are longer than the sign: an ellipsis takes three
// columns, an arrow two, and the rial sign becomes a word of four letters.
INSTANTIATE_TEST_SUITE_P(
    HardCases, PaperReading,
    ::testing::Values(
        PaperCase{"AlefWithHamzaBelowKeepsAHamza", "إضافي", true, "أضافي"},
        PaperCase{"TheTotalKeepsItsHamza", "الإجمالي", true, "الأجمالي"},
        PaperCase{"AlefWithHamzaAbove", "أرز", true, "أرز"},
        PaperCase{"WawWithHamzaAtTheEnd", "مؤكد تبؤ", true, "مؤكد تبؤ"},
        PaperCase{"YehWithHamzaEverywhere", "ئ بئر شاطئ ئب", true, "ئ بئر شاطئ ئب"},
        PaperCase{"AlefWasla", "ٱسم بٱلله", true, "اسم بالله"},
        PaperCase{"LamAlefWithEveryAlef", "لا لأ لإ لآ سلام", true, "لا لأ لأ لآ سلام"},
        PaperCase{"Tatweel", "مـحـمـد", true, "مـحـمـد"},
        PaperCase{"ArabicIndicDigits", "٠١٢٣٤٥٦٧٨٩", false, "٠١٢٣٤٥٦٧٨٩"},
        PaperCase{"ExtendedArabicIndicDigits", "۰۱۲۳۴۵۶۷۸۹", false, "٠١٢٣٤٥٦٧٨٩"},
        PaperCase{"ArabicSeparators", "١٬٢٣٤٫٥٠", false, "١,٢٣٤.٥٠"},
        PaperCase{"Bullet", "• hot", false, "· hot"},
        PaperCase{"Dashes", "one — two – three", false, "one - two - three"},
        PaperCase{"Ellipsis", "Wait…", false, "Wait..."},
        PaperCase{"RialSign", "﷼", true, "ريال"},
        PaperCase{"CheckMark", "✓ done", false, "√ done"},
        PaperCase{"Arrows", "T3 → T5 ← T1", false, "T3 -> T5 <- T1"},
        PaperCase{"CurlyQuotes", "“hot” ‘now’", false, "\"hot\" 'now'"},
        PaperCase{"LatinAccents", "Jalapeño café", false, "Jalapeno cafe"}),
    [](const auto& info) { return std::string(info.param.name); });

// A reference, code or phone stays one left-to-right unit on Arabic paper, with its "#" or "+" where
// it was written, and the Arabic beside it keeps its place: what comes first is on the right.
struct UnitCase {
  const char* name;
  const char* text;
  // The characters as they must stand on the paper from left to right, without a break.
  const char* unit;
  bool unitFirst = false;  // the unit comes before the Arabic word: it is read first, on the right
};

class UnitOnPaper : public SimcorePrinting, public ::testing::WithParamInterface<UnitCase> {};

TEST_P(UnitOnPaper, StaysWholeInItsPlaceBesideTheArabic) {
  arabic();
  const UnitCase& c = GetParam();
  const QString unit = QString::fromUtf8(c.unit);
  for (PrinterBrand brand : kBrands) {
    SCOPED_TRACE(brand == PrinterBrand::star ? "star" : "epson");
    const Printout p = decode(
        settled(core->renderReceipt(cardSale(), QString::fromUtf8(c.text), QStringLiteral("SAR"), kWidth, brand)),
        dialectOf(brand));
    const QString line = headingOf(p);
    // Searched in the paper's own order, without readRtl: a unit that was turned round or split by
    // the Arabic around it is not found and gives -1.
    const qsizetype at = line.indexOf(unit);
    EXPECT_GE(at, 0) << line.toStdString();
    // Printed Arabic letters are presentation forms, from U+FE70 up, so this finds the leftmost
    // Arabic cell. For "#W-1001" after a word, the unit lies to the left of it, which is later in
    // reading; a unit that comes first must lie to the right.
    const qsizetype arabicAt = std::find_if(line.begin(), line.end(), [](QChar ch) { return ch.unicode() >= 0xFE70; }) - line.begin();
    if (c.unitFirst)
      EXPECT_GT(at, arabicAt) << "the unit is read before the word: " << line.toStdString();
    else
      EXPECT_LT(at, arabicAt) << "the unit is read after the word: " << line.toStdString();
  }
}

// The phone appears on both sides of the word: its plus sign and inner blanks must hold together
// whether it is read first or last.
INSTANTIATE_TEST_SUITE_P(
    References, UnitOnPaper,
    ::testing::Values(UnitCase{"OrderReference", "الطلب #W-1001", "#W-1001"},
                      UnitCase{"BillReference", "المرجع B-0007", "B-0007"},
                      UnitCase{"ReceiptNumber", "رقم #0024", "#0024"},
                      UnitCase{"DeviceCode", "مثل TILL-2", "TILL-2"},
                      UnitCase{"Phone", "الجوال: +966 55 123 4567", "+966 55 123 4567"},
                      UnitCase{"PhoneBeforeAWord", "+966 55 123 4567 الجوال", "+966 55 123 4567", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The same on a whole receipt: the order's number, its reference and the customer's phone.
TEST_F(SimcorePrinting, AnArabicReceiptPrintsItsReferencesAndPhoneWhole) {
  arabic();
  // The number, the reference and the phone reach the paper through different fields of the
  // receipt, not through the heading as in the cases above.
  const ReceiptView sale = cardSale()
                               .withDisplayRef(QStringLiteral("W-1001"))
                               .withReference(QStringLiteral("B-0007"))
                               .withDelivery(true)
                               .withCustomerName(QStringLiteral("Huda"))
                               .withCustomerPhone(QStringLiteral("+966 55 123 4567"));
  const QString paper = texts(printed(sale)).join(QLatin1Char('\n'));
  for (const char* unit : {"W-1001", "B-0007", "+966 55 123 4567"})
    EXPECT_TRUE(paper.contains(QString::fromLatin1(unit))) << unit << " in\n" << paper.toStdString();
  // These two are the forms a plain right-to-left order would give: the parts in reverse sequence,
  // each still legible by itself and so easy to take for the true reference or number.
  EXPECT_FALSE(paper.contains(QStringLiteral("1001-W"))) << paper.toStdString();
  EXPECT_FALSE(paper.contains(QStringLiteral("4567 123 55 966"))) << paper.toStdString();
}

TEST_F(SimcorePrinting, AnArrowPointsOnPaperAsOnScreenInAnArabicLine) {
  arabic();
  const QString heading =
      headingOf(decode(settled(core->renderReceipt(cardSale(), QStringLiteral("طاولة ٣ → ٥"), QStringLiteral("SAR"),
                                                   kWidth, PrinterBrand::epson)),
                       Dialect::epson));
  // A right-to-left run mirrors "->"; the arrow on screen is not mirrored.
  EXPECT_TRUE(heading.contains(QStringLiteral("->"))) << heading.toStdString();
  // The line is examined as it lies on the paper, because what counts is the way the two
  // characters point there. Put through readRtl, the answer would be about reading order.
  EXPECT_FALSE(heading.contains(QStringLiteral("<-"))) << heading.toStdString();
}

TEST_F(SimcorePrinting, EveryArabicLetterPrintsInEachPlaceOfAWord) {
  arabic();
  // The alphabet: hamza to ghain, then feh to yeh (tatweel between them is no letter).
  for (char16_t code = 0x0621; code <= 0x064A; ++code) {
    const QChar c(code);
    // Skips U+063B to U+0640, which leaves 26 letters before the gap and 10 after it.
    if (code > 0x063A && code < 0x0641) continue;
    const QString b = QStringLiteral("ب");
    // Alone, at the end, at the start and inside a word.
    const QString words = QString(c) + u' ' + b + c + u' ' + c + b + u' ' + b + c + b;
    // Alef with hamza below is the one letter allowed to come back changed, as alef with hamza
    // above. The other letters must read exactly as they were sent.
    const QString reads = QString(words).replace(QChar(0x0625), QChar(0x0623));
    for (PrinterBrand brand : kBrands) {
      const Printout p = decode(settled(core->renderReceipt(cardSale(), words, QStringLiteral("SAR"), kWidth, brand)),
                                dialectOf(brand));
      EXPECT_EQ(unprintable(p, words).toStdString(), "") << QString(c).toStdString();
      EXPECT_EQ(readRtl(headingOf(p)).toStdString(), reads.toStdString());
    }
  }
}

struct MethodLineCase {
  const char* name;
  // UTF-16, so the em dash can be written by its code and passed on without a conversion from
  // bytes.
  const char16_t* label;
  const char* line;  // the method's line on paper; none: no line of it at all
};

class MethodLine : public SimcorePrinting, public ::testing::WithParamInterface<MethodLineCase> {};

TEST_P(MethodLine, APaymentMethodPrintsItsNameAndADashPrintsNothing) {
  // The settings' test print takes no payment and says so with an em dash for a method: a lone "-" in
  // the middle of the paper would read as a misprint.
  const QString label = QString::fromUtf16(GetParam().label);
  // The label replaces the method of a sale that has no list of payments, so the paper's method
  // line comes from it.
  const QStringList lines = texts(printed(cardSale().withMethodLabel(label)));
  const QString all = lines.join('\n');
  // An em dash must not turn into the substitute for an unknown character either.
  EXPECT_FALSE(all.contains(QLatin1Char('?'))) << all.toStdString();
  if (GetParam().line) {
    // The method's name is printed in capitals, so "Card" is looked for as "CARD".
    EXPECT_TRUE(lines.contains(QString::fromUtf8(GetParam().line))) << all.toStdString();
  } else {
    // A line passes if it holds a letter or digit, is blank, or is a rule of more than three
    // hyphens. A dash left over from the label is none of these, so it fails wherever it stands.
    for (const QString& line : lines)
      EXPECT_TRUE(std::any_of(line.cbegin(), line.cend(), [](QChar c) { return c.isLetterOrNumber(); }) ||
                  line.trimmed().isEmpty() || line.count(QLatin1Char('-')) > 3)
          << "a line with nothing to read: \"" << line.toStdString() << "\"\n" << all.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Labels, MethodLine,
                         ::testing::Values(MethodLineCase{"EmDash", u"\u2014", nullptr},
                                           MethodLineCase{"HyphenInBlanks", u" - ", nullptr},
                                           MethodLineCase{"Card", u"Card", "CARD"},
                                           MethodLineCase{"PaidOnline", u"Paid online", "PAID ONLINE"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A rendering cannot refuse: a width beyond what a roll takes prints at the nearest one.
TEST_F(SimcorePrinting, WidthOutsideWhatARollTakesPrintsAtTheNearestOne) {
  // The nearest widths are 16 below and 64 above: 8 prints as 16 does and 200 as 64 does. Whole
  // byte streams are compared, so no trace of the width asked for may remain. Branch name and
  // currency are empty here, which must not stop the rendering either.
  EXPECT_EQ(settled(core->renderReceipt(cardSale(), QString(), QString(), 8, PrinterBrand::epson)),
            settled(core->renderReceipt(cardSale(), QString(), QString(), 16, PrinterBrand::epson)));
  EXPECT_EQ(settled(core->renderKitchenChit(latteChit(), 200, PrinterBrand::star)),
            settled(core->renderKitchenChit(latteChit(), 64, PrinterBrand::star)));
}

TEST_F(SimcorePrinting, StoredOrderPrintsAsItsSaleDid) {
  // Puts an open till for the signed-in teller straight into the store, so that the sale below is
  // made with one open.
  exec(
      "INSERT INTO tills (id, staff_id, opening_float_minor, opened_at, status) "
      "VALUES ('till-1', 'stf-teller-01', 10000, '2026-12-14T08:00:00.000Z', 'open')");
  add(QStringLiteral("it-karak"), kCounter);
  add(QStringLiteral("it-croissant"), kCounter);
  settled(core->cartSetKitchenNote(kCounter, QStringLiteral("rush")));
  const ReceiptView sale = settled(
      core->checkout(kCounter, CheckoutInput({.methodId = MethodId(QStringLiteral("cash")), .tenderedMinor = 2000})));
  // The charge empties the cart, its kitchen note with it.
  EXPECT_EQ(settled(core->cartKitchenNote(kCounter)), std::nullopt);
  // The first printout is made from the view that checkout returned, the second from the order's
  // id alone. Equal lines show that what the receipt needs was stored with the order.
  const QStringList printedSale = texts(printed(sale));
  const QStringList reprint =
      texts(decode(settled(core->renderOrderReceipt(sale.orderId(), QStringLiteral("Olaya Street"),
                                                    QStringLiteral("SAR"), kWidth, PrinterBrand::epson)),
                   Dialect::epson));
  EXPECT_EQ(reprint, printedSale);
  EXPECT_TRUE(reprint.contains(row("Cash", "20.00")));
  // 20.00 was handed over and 4.00 came back, so the sale was 16.00.
  EXPECT_TRUE(reprint.contains(row("Change", "4.00")));
  EXPECT_TRUE(reprint.contains(QStringLiteral("Thank you for your visit!")));

  // A width can be brought into range, but an order that does not exist leaves nothing to print,
  // so the call fails instead of giving an empty receipt.
  const KavroError unknown = failure(core->renderOrderReceipt(OrderId(QStringLiteral("ord-nope")), QString(),
                                                              QString(), kWidth, PrinterBrand::epson));
  EXPECT_EQ(unknown.tag(), KavroError::Tag::validation);
}

// ---- kitchen chits ------------------------------------------------------------------------------------

CartLineView cartLine(const QString& itemId, const QString& name, qint64 qty,
                      QList<CartPartView> parts = {}) {
  // Builds a line by hand, without a cart. The kind follows from the parts: none makes an item,
  // one or more a combo. The add-on has quantity 2 so that its count can be seen on the chit,
  // while the optional carries none.
  return CartLineView({.lineKey = QStringLiteral("ln-1"),
                       .itemId = itemId,
                       .name = name,
                       .sizeLabel = QStringLiteral("Small"),
                       .addons = {CartAddonView(QStringLiteral("ad-oat"), QStringLiteral("Oat milk"), 2, 0)},
                       .optionals = {CartOptionalView(QStringLiteral("op-1"), QStringLiteral("No sugar"), 0)},
                       .qty = qty,
                       .kitchenNote = QStringLiteral("extra hot"),
                       .kind = parts.isEmpty() ? QStringLiteral("item") : QStringLiteral("combo"),
                       .parts = parts});
}

// The quantity is for one combo; the chit multiplies it by the number of combos on the line.
CartPartView part(const QString& itemId, const QString& name, qint64 qty) {
  return CartPartView({.auxText1 = QStringLiteral("Coffee"), .itemId = itemId, .itemName = name, .qty = qty});
}

TEST_F(SimcorePrinting, PlainLineGivesOneChitAndAComboOneChitPerPart) {
  // Moves the americano to the bar so that the two parts of the combo below belong to different
  // stations. The latte stays where the demo data has it.
  exec("UPDATE items SET station_id = 'st-bar' WHERE id = 'it-americano'");
  const QList<KitchenChit> plain =
      core->kitchenChitsForLine(cartLine(QStringLiteral("it-latte"), QStringLiteral("Latte"), 2),
                                QStringLiteral("T4"), QStringLiteral("A12"));
  ASSERT_EQ(plain.size(), 1);
  EXPECT_EQ(plain[0].name(), QStringLiteral("Latte"));
  EXPECT_EQ(plain[0].qty(), 2);
  // The add-on of quantity 2 gets "x2" after its name; the optional follows with its name alone.
  EXPECT_EQ(plain[0].modifiers(), (QStringList{"Oat milk x2", "No sugar"}));
  EXPECT_EQ(plain[0].auxNote(), QStringLiteral("extra hot"));
  EXPECT_EQ(plain[0].auxLabel(), QStringLiteral("T4"));
  EXPECT_EQ(plain[0].auxRef(), QStringLiteral("A12"));
  EXPECT_EQ(plain[0].auxTitle(), QStringLiteral("Kitchen"));  // the branch's default station

  const QList<KitchenChit> combo = core->kitchenChitsForLine(
      cartLine(QStringLiteral("it-coffee-croissant"), QStringLiteral("Coffee & croissant"), 3,
               {part(QStringLiteral("it-americano"), QStringLiteral("Americano"), 1),
                part(QStringLiteral("it-croissant"), QStringLiteral("Butter croissant"), 1)}),
      std::nullopt, std::nullopt);
  // The tests below read both chits by index, so a wrong number has to end the test here.
  ASSERT_EQ(combo.size(), 2);
  EXPECT_EQ(combo[0].name(), QStringLiteral("Americano"));
  // Three combos with one americano each make three americanos for the bar.
  EXPECT_EQ(combo[0].qty(), 3);
  EXPECT_EQ(combo[0].auxTitle(), QStringLiteral("Bar"));
  EXPECT_EQ(combo[1].auxTitle(), QStringLiteral("Kitchen"));
  // A part's chit carries the combo's name, printed in brackets, so that a station that gets one
  // part can see what it belongs to.
  EXPECT_EQ(combo[1].auxExtra(), QStringLiteral("Coffee & croissant"));
  // Each renders into a chit of its own.
  const QStringList lines =
      texts(decode(settled(core->renderKitchenChit(combo[1], kWidth, PrinterBrand::epson)), Dialect::epson));
  // With neither a table label nor a reference, the chit says "Counter".
  EXPECT_TRUE(lines.contains(QStringLiteral("Counter")));
  EXPECT_TRUE(lines.contains(QStringLiteral("  [Coffee & croissant]")));
}

TEST_F(SimcorePrinting, CartChitPrintsWhatItsPreviewShows) {
  const QString croissant = add(QStringLiteral("it-croissant"));
  add(QStringLiteral("it-water"));
  // The blanks around the note must be gone on paper, where the expected line is "  Note: warm it"
  // with its own indent.
  settled(core->cartSetLineKitchenNote(kTable, croissant, QStringLiteral("  warm it  ")));
  settled(core->cartSetKitchenNote(kTable, QStringLiteral("allergy: nuts")));
  const CartKitchenChit chit = settled(
      core->cartKitchenChit(kTable, QStringLiteral("T1"), QStringLiteral("A7"), kWidth, PrinterBrand::epson));
  // The preview is collected in the order of the chit's lines, so the comparison at the end also
  // checks the order on paper.
  QStringList preview;
  for (const ChitLineView& line : chit.lines()) preview << line.text();
  EXPECT_EQ(preview.first(), QStringLiteral("KITCHEN"));
  EXPECT_TRUE(chit.lines().first().large());
  EXPECT_TRUE(preview.contains(QStringLiteral("Table T1 #A7")));
  EXPECT_TRUE(preview.contains(QStringLiteral("1x Butter croissant")));
  EXPECT_TRUE(preview.contains(QStringLiteral("  Note: warm it")));
  EXPECT_TRUE(preview.contains(QStringLiteral("1x Water")));
  EXPECT_TRUE(preview.contains(QStringLiteral("Note: allergy: nuts")));
  EXPECT_EQ(chit.auxNote(), QStringLiteral("allergy: nuts"));
  // Left to right, the printer prints exactly the preview's lines.
  const Printout p = decode(chit.printerBytes(), Dialect::epson);
  EXPECT_EQ(texts(p), preview);
}

TEST_F(SimcorePrinting, TheDemoBarHasItsOwnPrinter) {
  // Nothing is changed in the store here: the orange juice's station and that station's printer
  // must come from the demo data.
  const QString juice = add(QStringLiteral("it-orange"));
  const CartLineChit chit = settled(
      core->cartLineChit(kTable, juice, QStringLiteral("T1"), std::nullopt, kWidth, PrinterBrand::epson));
  EXPECT_EQ(chit.target().host(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(chit.target().port(), 9101);
  EXPECT_EQ(chit.target().auxText(), QStringLiteral("Bar"));
}

TEST_F(SimcorePrinting, EmptyCartHasNoChit) {
  // An empty cart is refused as a validation error, so no blank chit reaches a printer.
  const KavroError e =
      failure(core->cartKitchenChit(kCounter, std::nullopt, std::nullopt, kWidth, PrinterBrand::epson));
  EXPECT_EQ(e.tag(), KavroError::Tag::validation);
  EXPECT_TRUE(e.toString().contains(QStringLiteral("cart is empty")));
}

TEST_F(SimcorePrinting, LineChitNamesItsStationsPrinter) {
  const QString latte = add(QStringLiteral("it-latte"));
  const CartLineChit toTill = settled(
      core->cartLineChit(kTable, latte, QStringLiteral("T1"), std::nullopt, kWidth, PrinterBrand::star));
  // A station without a printer of its own gives no host, but its name is still filled in.
  EXPECT_EQ(toTill.target().host(), std::nullopt);
  EXPECT_EQ(toTill.target().auxText(), QStringLiteral("Kitchen"));

  // The host is stored with blanks around it, and the target must come back without them. The line
  // was added before this change, so the station and printer are looked up when the chit is made,
  // not when the item is added.
  exec("UPDATE kitchen_stations SET printer_host = ' 10.0.0.9 ', printer_port = 9101 WHERE id = 'st-bar'");
  exec("UPDATE items SET station_id = 'st-bar' WHERE id = 'it-latte'");
  const CartLineChit toBar = settled(
      core->cartLineChit(kTable, latte, QStringLiteral("T1"), std::nullopt, kWidth, PrinterBrand::star));
  EXPECT_EQ(toBar.target().host(), QStringLiteral("10.0.0.9"));
  EXPECT_EQ(toBar.target().port(), 9101);
  const Printout p = decode(toBar.printerBytes(), Dialect::star);
  EXPECT_TRUE(p.error.isEmpty()) << p.error.toStdString();
  // The chit is headed with the station's name in capitals.
  EXPECT_EQ(p.lines.first().text, QStringLiteral("BAR"));
  EXPECT_TRUE(texts(p).contains(QStringLiteral("1x Latte")));

  const KavroError gone = failure(core->cartLineChit(kTable, QStringLiteral("ln-nope"), std::nullopt,
                                                     std::nullopt, kWidth, PrinterBrand::star));
  EXPECT_EQ(gone.tag(), KavroError::Tag::validation);
}

TEST_F(SimcorePrinting, RecipeChitListsIngredientsAndSteps) {
  const QString latte = add(QStringLiteral("it-latte"));
  const CartLineChit recipe = settled(
      core->cartLineRecipeChit(kTable, latte, std::nullopt, std::nullopt, kWidth, PrinterBrand::epson));
  QStringList preview;
  for (const ChitLineView& line : recipe.lines()) preview << line.text();
  EXPECT_EQ(preview.first(), QStringLiteral("RECIPE"));
  EXPECT_TRUE(preview.contains(QStringLiteral("  18 g Espresso beans"))) << preview.join('\n').toStdString();
  EXPECT_TRUE(preview.contains(QStringLiteral("  1. Pull a double shot")));
  // As with the cart's chit, what is previewed and what is printed must be the same lines.
  EXPECT_EQ(texts(decode(recipe.printerBytes(), Dialect::epson)), preview);

  const QString water = add(QStringLiteral("it-water"));
  // An item without a recipe is refused, not printed as an empty recipe.
  const KavroError none = failure(
      core->cartLineRecipeChit(kTable, water, std::nullopt, std::nullopt, kWidth, PrinterBrand::epson));
  EXPECT_EQ(none.tag(), KavroError::Tag::validation);
}

// ---- kitchen notes ------------------------------------------------------------------------------------

TEST_F(SimcorePrinting, KitchenNotesAreTrimmedEmptyClearsAndPrintingClearsThem) {
  const QString latte = add(QStringLiteral("it-latte"), kCounter);
  const QString water = add(QStringLiteral("it-water"), kCounter);
  EXPECT_EQ(settled(core->cartKitchenNote(kCounter)), std::nullopt);
  settled(core->cartSetKitchenNote(kCounter, QStringLiteral("  rush  ")));
  EXPECT_EQ(settled(core->cartKitchenNote(kCounter)), QStringLiteral("rush"));
  // A note of blanks alone is empty once trimmed, and an empty note clears the one before it: it
  // reads back as none, not as an empty text.
  settled(core->cartSetKitchenNote(kCounter, QStringLiteral("   ")));
  EXPECT_EQ(settled(core->cartKitchenNote(kCounter)), std::nullopt);

  // Reads the cart anew at each call. A key that is not found gives a text and not an empty
  // result, so a lost line cannot be mistaken for a line whose note was cleared.
  auto lineNote = [&](const QString& key) -> OptText {
    for (const CartLineView& l : settled(core->cartLines(kCounter)))
      if (l.lineKey() == key) return l.kitchenNote();
    return QStringLiteral("no line");
  };
  settled(core->cartSetKitchenNote(kCounter, QStringLiteral("rush")));
  settled(core->cartSetLineKitchenNote(kCounter, latte, QStringLiteral(" oat ")));
  settled(core->cartSetLineKitchenNote(kCounter, water, QStringLiteral("no ice")));
  EXPECT_EQ(lineNote(latte), QStringLiteral("oat"));
  // Clears one line's note and must leave the other line's in place; cartClearAllKitchenNotes
  // below takes the remaining line notes and the cart's own note together.
  settled(core->cartClearLineKitchenNote(kCounter, latte));
  EXPECT_EQ(lineNote(latte), std::nullopt);
  EXPECT_EQ(lineNote(water), QStringLiteral("no ice"));
  settled(core->cartClearAllKitchenNotes(kCounter));
  EXPECT_EQ(lineNote(water), std::nullopt);
  EXPECT_EQ(settled(core->cartKitchenNote(kCounter)), std::nullopt);

  EXPECT_EQ(
      failure(core->cartSetLineKitchenNote(kCounter, QStringLiteral("ln-nope"), QStringLiteral("x"))).tag(),
      KavroError::Tag::validation);
  // Logging out comes last because the cart calls above need the session.
  settled(core->logout(false));
  EXPECT_EQ(failure(core->cartKitchenNote(kCounter)).tag(), KavroError::Tag::unauthenticated);
}

TEST_F(SimcorePrinting, KitchenNotesTravelWithAParkedOrder) {
  const QString latte = add(QStringLiteral("it-latte"), kCounter);
  settled(core->cartSetKitchenNote(kCounter, QStringLiteral("rush")));
  settled(core->cartSetLineKitchenNote(kCounter, latte, QStringLiteral("oat")));
  settled(core->holdCartOnTable(kCounter, QStringLiteral("Ali"), std::nullopt,
                                QStringLiteral("2026-12-14T08:00:00.000Z"), std::nullopt));
  // Parking moves the note away with the order, so the next customer at the counter does not
  // inherit it.
  EXPECT_EQ(settled(core->cartKitchenNote(kCounter)), std::nullopt);
  const QList<DraftView> drafts = settled(core->listDrafts());
  ASSERT_EQ(drafts.size(), 1);
  const QString held = drafts.first().id();
  // Takes the draft back into the counter's cart, where both the note of the cart and the note of
  // the line must appear again.
  settled(core->switchToDraft(kCounter, held, std::nullopt, std::nullopt, std::nullopt));
  EXPECT_EQ(settled(core->cartKitchenNote(kCounter)), QStringLiteral("rush"));
  const QList<CartLineView> lines = settled(core->cartLines(kCounter));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines.first().kitchenNote(), QStringLiteral("oat"));
}

// What a chit printed ahead of the round put on the kitchen's paper stays with its line: through a
// restart and a park, a reprint at a smaller quantity takes nothing back, and a line made into something
// else is on paper no more.
class SimcoreLinesOnPaper : public SimcorePrinting {
 protected:
  void restart() {
    // The core is opened again without a session, so the teller signs in once more before the cart
    // is read.
    reopen();
    signIn("1111");
  }
  CartLineView line(const QString& key) {
    for (const CartLineView& l : settled(core->cartLines(kCounter)))
      if (l.lineKey() == key) return l;
    // Records the failure and returns an empty view, so the test goes on to its next check instead
    // of stopping in a helper that has to return something.
    ADD_FAILURE() << "no line " << key.toStdString();
    return CartLineView({});
  }
  // Hides the receipt helper of the same name. It sends the line as it is now in the cart with the
  // given quantity, which stands for a chit printed with that many.
  void printed(const QString& key, qint64 qty) {
    settled(core->cartMarkLinesPrinted(kCounter, {line(key).withQty(qty)}));
  }
};

TEST_F(SimcoreLinesOnPaper, StayWithTheLineUntilItChanges) {
  const QString coffee = add(QStringLiteral("it-americano"), kCounter);
  const QString water = add(QStringLiteral("it-water"), kCounter);
  settled(core->cartSetQty(kCounter, coffee, 2));
  EXPECT_EQ(line(coffee).printedQty(), 0);
  printed(coffee, 2);
  // The larger count stays: after marks of 2 and 1 the line has 2 on paper. Adding them would give
  // 3, and replacing the first would give 1 and have a dish cooked again.
  printed(coffee, 1);  // a reprint is no more food
  EXPECT_EQ(line(coffee).printedQty(), 2);
  EXPECT_EQ(line(water).printedQty(), 0);

  // A fatal failure inside a helper ends just the helper. This wrapper ends the test too, before
  // it uses a core that did not come back.
  ASSERT_NO_FATAL_FAILURE(restart());
  EXPECT_EQ(line(coffee).printedQty(), 2) << "kept across a restart";

  settled(core->holdCartOnTable(kCounter, QStringLiteral("Ali"), std::nullopt,
                                QStringLiteral("2026-12-14T08:00:00.000Z"), std::nullopt));
  const QList<DraftView> drafts = settled(core->listDrafts());
  ASSERT_EQ(drafts.size(), 1);
  settled(core->switchToDraft(kCounter, drafts.first().id(), std::nullopt, std::nullopt, std::nullopt));
  const QList<CartLineView> resumed = settled(core->cartLines(kCounter));
  ASSERT_EQ(resumed.size(), 2);
  EXPECT_EQ(resumed[0].printedQty(), 2) << "kept through a park";
  // The key is read again after the park, since the old one need not belong to the resumed line.
  // The coffee is at index 0 because it was added first.
  const QString resumedCoffee = resumed[0].lineKey();

  // More of the same keeps the mark; another size is another dish.
  settled(core->cartSetQty(kCounter, resumedCoffee, 3));
  // Three ordered and two on paper: the mark holds the printed count, so the difference of one is
  // what the kitchen has not seen.
  EXPECT_EQ(line(resumedCoffee).printedQty(), 2);
  settled(core->cartReplaceConfigured(kCounter, resumedCoffee, QStringLiteral("it-americano"), QStringLiteral("Large"), {}, {},
                                      3, std::nullopt));
  // The small coffees already printed do not count towards a large one, so the mark falls back to
  // 0 although key and item are the same.
  EXPECT_EQ(line(resumedCoffee).printedQty(), 0);
  printed(resumedCoffee, 3);
  // The same call with the same item and size changes only the quantity from 3 to 4. The mark
  // depends on what the line is and not on which call was used, so it stays at 3.
  settled(core->cartReplaceConfigured(kCounter, resumedCoffee, QStringLiteral("it-americano"), QStringLiteral("Large"), {}, {},
                                      4, std::nullopt));
  EXPECT_EQ(line(resumedCoffee).printedQty(), 3) << "only the quantity changed";

  // A line gone since its chit was built has nothing to mark; a quantity no line can hold is refused.
  settled(core->cartMarkLinesPrinted(kCounter, {CartLineView({.lineKey = QStringLiteral("ln-gone"), .qty = 1})}));
  // A vanished line is passed over in silence, but a negative quantity is an error, and after the
  // refusal the mark must still be the 3 from before.
  EXPECT_EQ(failure(core->cartMarkLinesPrinted(kCounter, {line(resumedCoffee).withQty(-1)})).tag(),
            KavroError::Tag::validation);
  EXPECT_EQ(line(resumedCoffee).printedQty(), 3);
}

}  // namespace
}  // namespace kavro
