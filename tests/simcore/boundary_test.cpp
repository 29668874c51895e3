// What simcore takes from the wire: amounts at the edges of 64 bits, texts too long, with a NUL or
// not UTF-8, and what typed text can do to a printer (control bytes, very long words, mixed
// directions). Everything through the real entry points.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <functional>
#include <limits>

#include "core_bridge/bridge_exception.h"
#include "core_bridge/generated/api/all.h"
#include "core_bridge/kavro_error_message.h"
#include "test_support/loopback_printer.h"
#include "test_support/printer_bytes.h"
#include "simcore/printer_address.h"
#include "simcore_fixture.h"

namespace kavro {
namespace {

using namespace test::printer;
using namespace std::string_literals;
using OptText = std::optional<QString>;

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr qint64 kCeiling = 100'000'000'000;  // the till's own limit
constexpr qint64 kBranchFloat = 50000;         // branch.json

// ---- amounts ------------------------------------------------------------------------------------------

class Amounts;

struct AmountCase {
  const char* name;
  std::function<void(Amounts&, KavroBridge&)> call;
  // The field a validation error names; "ok": taken.
  const char* outcome;
};

class Amounts : public test::SimcoreTellerFixture, public testing::WithParamInterface<AmountCase> {
 public:
  using SimcoreFixture::settled;
};

TEST_P(Amounts, BeyondTheCeilingAreRefusedNeverWrapped) {
  const std::string outcome = GetParam().outcome;
  try {
    GetParam().call(*this, *core);
    EXPECT_EQ(outcome, "ok") << "the amount was taken";
  } catch (const KavroError& error) {
    ASSERT_NE(error.asValidation(), nullptr) << error.toString().toStdString();
    EXPECT_EQ(error.asValidation()->field.toStdString(), outcome);
  }
}

void summary(KavroBridge& core, qint64 due, qint64 tip, qint64 tendered, QList<CheckoutSplit> legs = {}) {
  (void)core.tenderSummary(due, tip, true, tendered, legs, true, false);
}

INSTANTIATE_TEST_SUITE_P(
    Wire, Amounts,
    testing::Values(
        AmountCase{"summaryAtTheCeiling", [](auto&, KavroBridge& c) { summary(c, kCeiling, 0, kCeiling); }, "ok"},
        AmountCase{"summaryDueMax", [](auto&, KavroBridge& c) { summary(c, kMax, 0, 0); }, "dueMinor"},
        AmountCase{"summaryDueMin", [](auto&, KavroBridge& c) { summary(c, kMin, 0, 0); }, "dueMinor"},
        AmountCase{"summaryMaxLessOneWithATipOfTwo", [](auto&, KavroBridge& c) { summary(c, kMax - 1, 2, 0); }, "dueMinor"},
        AmountCase{"summaryTenderedMax", [](auto&, KavroBridge& c) { summary(c, 100, 0, kMax); }, "tenderedMinor"},
        AmountCase{"summaryDueAndTipEachAtTheCeiling",
                   [](auto&, KavroBridge& c) { summary(c, kCeiling, kCeiling, 0); }, "tip_minor"},
        AmountCase{"summaryLegsMax",
                   [](auto&, KavroBridge& c) {
                     summary(c, 100, 0, 0, {CheckoutSplit(MethodId(QStringLiteral("card")), kMax),
                                            CheckoutSplit(MethodId(QStringLiteral("cash")), kMax)});
                   },
                   "amountMinor"},
        AmountCase{"countCheckMinAgainstMax",
                   [](auto&, KavroBridge& c) { (void)c.closeCountCheck(kMin, kMax); }, "expectedMinor"},
        AmountCase{"cashMovementMax",
                   [](Amounts& f, KavroBridge& c) {
                     f.settled(c.openTill(kBranchFloat, std::nullopt));
                     f.settled(c.recordCashMovement(kMax, QStringLiteral("float"), std::nullopt, std::nullopt));
                   },
                   "amountMinor"},
        AmountCase{"openingFloatMin",
                   [](Amounts& f, KavroBridge& c) { f.settled(c.openTill(kMin, std::nullopt)); },
                   "openingMinor"},
        AmountCase{"countedNegative",
                   [](Amounts& f, KavroBridge& c) {
                     f.settled(c.openTill(kBranchFloat, std::nullopt));
                     f.settled(c.closeTill(-1, QStringLiteral("short"), {}, true));
                   },
                   "counted"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- texts --------------------------------------------------------------------------------------------

// U+1F600, one character in two UTF-16 units.
const QString kEmoji = QString::fromUcs4(U"\U0001F600");

struct TextCase {
  const char* name;
  QString note;
  const char* field;  // the validation error's field; empty: taken
};

class Texts : public test::SimcoreTellerFixture, public testing::WithParamInterface<TextCase> {};

TEST_P(Texts, AStoredNoteIsBoundedAndWhole) {
  const TextCase& c = GetParam();
  const std::optional<CartId> cart = CartId(QStringLiteral("tb-1"));
  settled(core->cartAdd(cart, QStringLiteral("it-latte"), QString(), 0));
  if (*c.field) {
    const KavroError error = failure(core->cartSetNote(cart, c.note));
    ASSERT_NE(error.asValidation(), nullptr) << error.toString().toStdString();
    EXPECT_EQ(error.asValidation()->field, QString::fromLatin1(c.field));
    return;
  }
  settled(core->cartSetNote(cart, c.note));
  EXPECT_EQ(settled(core->cartNote(cart)), OptText(c.note)) << "kept as sent";
}

INSTANTIATE_TEST_SUITE_P(
    Wire, Texts,
    testing::Values(TextCase{"noteAtItsBound", QString(1000, QLatin1Char('n')), ""},
                    TextCase{"noteBeyondItsBound", QString(1001, QLatin1Char('n')), "note"},
                    // Characters as a person counts them: an emoji is one, though it takes two UTF-16 units.
                    TextCase{"arabicLettersAndAnEmojiAtItsBound", QString(999, QChar(0x0628)) + kEmoji, ""},
                    TextCase{"emojiAtItsBound", kEmoji.repeated(1000), ""},
                    TextCase{"emojiBeyondItsBound", kEmoji.repeated(1001), "note"},
                    TextCase{"noteWithANul", QString::fromStdU16String(u"no\0onions"s), "note"},
                    TextCase{"arabicNote", QStringLiteral("بدون بصل"), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// `tr` answers a known key from the language's own UTF-8 and sends any other key back as it came, within
// the bound of a text; a key no text can be is refused (an operation without an error: with a panic).
struct TrCase {
  const char* name;
  const char* locale;
  QString key;
  QString expected;  // empty: refused
};

class TrOverTheWire : public test::SimcoreTellerFixture, public testing::WithParamInterface<TrCase> {};

TEST_P(TrOverTheWire, AnswersTheTextTheKeyOrARefusal) {
  const TrCase& c = GetParam();
  core->setLocale(QString::fromLatin1(c.locale));
  if (c.expected.isEmpty()) {
    EXPECT_THROW(core->tr(c.key), CorePanic);
  } else {
    EXPECT_EQ(core->tr(c.key), c.expected);
  }
  core->setLocale(QStringLiteral("en"));
}

INSTANTIATE_TEST_SUITE_P(
    Wire, TrOverTheWire,
    testing::Values(TrCase{"englishText", "en", QStringLiteral("err.cart_empty"), QStringLiteral("The cart is empty.")},
                    TrCase{"arabicText", "ar", QStringLiteral("err.cart_empty"), QStringLiteral("السلة فارغة.")},
                    TrCase{"unknownKeyComesBack", "en", QStringLiteral("no.such.key"), QStringLiteral("no.such.key")},
                    TrCase{"unknownArabicKeyComesBackWhole", "ar", QStringLiteral("مفتاح.غير_معروف"),
                           QStringLiteral("مفتاح.غير_معروف")},
                    TrCase{"keyAtItsBound", "en", QString(1000, QLatin1Char('k')), QString(1000, QLatin1Char('k'))},
                    TrCase{"keyBeyondItsBoundComesBackCut", "en", QString(1001, QLatin1Char('k')),
                           QString(1000, QLatin1Char('k'))},
                    TrCase{"keyWithANul", "en", QString::fromStdU16String(u"err.cart_empty\0"s), QString()}),
    [](const auto& info) { return std::string(info.param.name); });

// What a person is shown when the core refuses a text: a sentence from the texts, in the language in
// use, never the core's account of where in the arguments the fault was; a text too long says how
// many characters it may have.
struct RefusedTextCase {
  const char* name;
  QString note;
  const char* language;
  const char* key;
  const char* max = "";  // what the sentence's "{max}" says
};

class RefusedText : public test::SimcoreTellerFixture, public testing::WithParamInterface<RefusedTextCase> {};

TEST_P(RefusedText, ReachesAPersonAsASentenceInTheirLanguage) {
  const RefusedTextCase& c = GetParam();
  const std::optional<CartId> cart = CartId(QStringLiteral("tb-1"));
  settled(core->cartAdd(cart, QStringLiteral("it-latte"), QString(), 0));
  core->setLocale(QString::fromLatin1(c.language));
  const KavroError error = failure(core->cartSetNote(cart, c.note));
  const QString shown = KavroErrorMessage::humanMessage(*core, error);
  const QString text = core->tr(QString::fromLatin1(c.key));
  EXPECT_NE(text, QString::fromLatin1(c.key)) << "the texts have it";
  EXPECT_EQ(text.contains(QStringLiteral("{max}")), *c.max != 0);
  EXPECT_EQ(shown, fillPlaceholder(text, QStringLiteral("{max}"), QString::fromLatin1(c.max)));
  EXPECT_FALSE(shown.contains(QStringLiteral("offset"))) << shown.toStdString();
  EXPECT_FALSE(shown.contains(QStringLiteral("note"))) << shown.toStdString();
  EXPECT_EQ(settled(core->cartNote(cart)), std::nullopt) << "nothing kept";
}

INSTANTIATE_TEST_SUITE_P(
    Wire, RefusedText,
    testing::Values(RefusedTextCase{"nulInEnglish", QString::fromStdU16String(u"no\0onions"s), "en", "err.text_refused"},
                    RefusedTextCase{"nulInArabic", QString::fromStdU16String(u"بدون\0بصل"s), "ar", "err.text_refused"},
                    RefusedTextCase{"tooLongInEnglish", QString(1001, QLatin1Char('n')), "en", "err.text_too_long_max",
                                    "1000"},
                    RefusedTextCase{"tooLongInArabic", QString(1001, QChar(0x0646)), "ar", "err.text_too_long_max",
                                    "1000"},
                    RefusedTextCase{"emojiTooLongInArabic", kEmoji.repeated(1001), "ar", "err.text_too_long_max",
                                    "1000"}),
    [](const auto& info) { return std::string(info.param.name); });

// Texts and amounts inside a record are held to the same bounds as the call's own arguments.
struct RecordCase {
  const char* name;
  std::function<CheckoutInput()> input;
  const char* field;
};

class RecordFields : public test::SimcoreTellerFixture, public testing::WithParamInterface<RecordCase> {};

TEST_P(RecordFields, AreBoundedLikeArguments) {
  const std::optional<CartId> cart = CartId(QStringLiteral("tb-1"));
  settled(core->cartAdd(cart, QStringLiteral("it-latte"), QString(), 0));
  const KavroError error = failure(core->checkout(cart, GetParam().input()));
  ASSERT_NE(error.asValidation(), nullptr) << error.toString().toStdString();
  EXPECT_EQ(error.asValidation()->field, QString::fromLatin1(GetParam().field));
  EXPECT_EQ(settled(core->cartLines(cart)).size(), 1) << "nothing sold";
}

CheckoutInput paying(OptText customerName, QList<CheckoutSplit> splits = {}) {
  return CheckoutInput({.methodId = MethodId(QStringLiteral("card")),
                        .customerName = std::move(customerName),
                        .splits = std::move(splits)});
}

INSTANTIATE_TEST_SUITE_P(
    Wire, RecordFields,
    testing::Values(
        RecordCase{"customerNameBeyondItsBound", [] { return paying(QString(201, QLatin1Char('n'))); }, "customerName"},
        RecordCase{"splitMethodBeyondItsBound",
                   [] { return paying(std::nullopt, {CheckoutSplit(MethodId(QString(1001, QLatin1Char('m'))), 100)}); },
                   "methodId"},
        RecordCase{"splitAmountBeyondTheCeiling",
                   [] { return paying(std::nullopt, {CheckoutSplit(MethodId(QStringLiteral("card")), kCeiling + 1)}); },
                   "amountMinor"}),
    [](const auto& info) { return std::string(info.param.name); });

// A network printer that resets the connection while the job is being written: the error says the printer
// closed it. The printer waits for the first bytes before resetting: a reset that lands before the client has
// seen its connection made makes Qt connect afresh, which is another case (a printer that refuses).
TEST_F(Texts, APrinterThatResetsTheConnectionIsSaidToHaveClosedIt) {
  test::LoopbackPrinter printer({.resetAfter = 64});
  ASSERT_NE(printer.port(), 0);
  const KavroError error =
      failure(core->sendToPrinter(QStringLiteral("127.0.0.1"), printer.port(), QByteArray(16 * 1024 * 1024, 'x')));
  ASSERT_NE(error.asTransient(), nullptr) << error.toString().toStdString();
  EXPECT_TRUE(error.asTransient()->detail.endsWith(QStringLiteral("the printer closed the connection")))
      << error.asTransient()->detail.toStdString();
}

// Printer bytes go only to the shop's own network: a blank host, port 0 and an address on the internet are
// refused before anything is sent; a loopback printer that is not there is tried and said unreachable.
struct PrinterHostCase {
  const char* name;
  const char* host;
  quint16 port;
  const char* refusedField;  // empty: tried
};

class PrinterHosts : public test::SimcoreTellerFixture, public testing::WithParamInterface<PrinterHostCase> {};

TEST_P(PrinterHosts, OnlyALocalPrinterIsTried) {
  const PrinterHostCase& c = GetParam();
  const KavroError error = failure(core->sendToPrinter(QString::fromLatin1(c.host), c.port, QByteArray("x")));
  if (*c.refusedField) {
    ASSERT_NE(error.asValidation(), nullptr) << error.toString().toStdString();
    EXPECT_EQ(error.asValidation()->field, QLatin1StringView(c.refusedField));
  } else {
    EXPECT_NE(error.asTransient(), nullptr) << error.toString().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, PrinterHosts,
    testing::Values(PrinterHostCase{"blankHost", "  ", 9100, "host"}, PrinterHostCase{"portZero", "127.0.0.1", 0, "port"},
                    PrinterHostCase{"publicAddress", "8.8.8.8", 9100, "host"},
                    PrinterHostCase{"publicIpv6", "2001:4860::8888", 9100, "host"},
                    PrinterHostCase{"publicMappedIntoIpv6", "::ffff:8.8.8.8", 9100, "host"},
                    PrinterHostCase{"nameOfAPublicAddress", "134744072", 9100, "host"},
                    PrinterHostCase{"loopbackNobodyListensOn", "127.0.0.1", 1, ""},
                    PrinterHostCase{"localhostByName", "localhost", 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct AddressCase {
  const char* address;
  bool local;
};

class PrinterAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(PrinterAddress, LocalOnlyOnTheShopsNetwork) {
  EXPECT_EQ(simcore::printerOnLocalNetwork(QHostAddress(QString::fromLatin1(GetParam().address))), GetParam().local)
      << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(Addresses, PrinterAddress,
                         testing::Values(AddressCase{"127.0.0.1", true}, AddressCase{"10.0.0.7", true},
                                         AddressCase{"172.16.4.2", true}, AddressCase{"172.32.0.1", false},
                                         AddressCase{"192.168.1.50", true}, AddressCase{"169.254.3.3", true},
                                         AddressCase{"::1", true}, AddressCase{"fe80::1", true},
                                         AddressCase{"fd00::7", true}, AddressCase{"::ffff:192.168.1.9", true},
                                         AddressCase{"8.8.8.8", false}, AddressCase{"2001:db8::1", false}));

// ---- what reaches the printer -------------------------------------------------------------------------

class Slips : public test::SimcoreTellerFixture {
 protected:
  QByteArray chit(const KitchenChit& c, PrinterBrand brand, qint32 width = 32) {
    return settled(core->renderKitchenChit(c, width, brand));
  }
  static Dialect dialectOf(PrinterBrand brand) { return brand == PrinterBrand::star ? Dialect::star : Dialect::epson; }
};

KitchenChit chitWith(const QString& name, const QString& note, const QString& table,
                     std::optional<QString> line = std::nullopt) {
  return KitchenChit({.name = name,
                      .qty = 1,
                      .auxNote = note,
                      .auxLabel = table,
                      .auxRef = QStringLiteral("A12"),
                      .auxTitle = QStringLiteral("Bar"),
                      .auxText = line});
}

struct ControlCase {
  const char* name;
  std::u16string typed;
  std::u16string printed;  // as the slip shows it
};

class ControlBytes : public Slips, public testing::WithParamInterface<ControlCase> {};

// A note, an item name and a table label holding commands print exactly as the cleaned text would:
// no command but the layout's own, in both command sets.
TEST_P(ControlBytes, NeverReachThePrinter) {
  const QString typed = QString::fromStdU16String(GetParam().typed);
  const QString printed = QString::fromStdU16String(GetParam().printed);
  for (const PrinterBrand brand : {PrinterBrand::epson, PrinterBrand::star}) {
    SCOPED_TRACE(brand == PrinterBrand::star ? "star" : "epson");
    const QByteArray bytes = chit(chitWith(typed, typed, typed), brand);
    EXPECT_EQ(bytes.toHex(' '), chit(chitWith(printed, printed, printed), brand).toHex(' '));
    EXPECT_FALSE(bytes.contains('\x7F'));
    const Printout p = decode(bytes, dialectOf(brand));
    EXPECT_TRUE(p.error.isEmpty()) << p.error.toStdString();
    EXPECT_FALSE(p.drawerKick);
  }
  // The branch name on a receipt goes through the same door.
  const ReceiptView sale({.orderId = OrderId(QStringLiteral("ord-1")),
                          .number = 1,
                          .displayRef = QStringLiteral("1"),
                          .methodLabel = QStringLiteral("Card"),
                          .taxInclusive = true,
                          .taxRate = 0.15,
                          .createdAt = QStringLiteral("2026-12-14T13:05:00Z")});
  const auto receipt = [&](const QString& branch) {
    return settled(core->renderReceipt(sale, branch, QStringLiteral("SAR"), 32, PrinterBrand::epson));
  };
  EXPECT_EQ(receipt(typed).toHex(' '), receipt(printed).toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(
    Typed, ControlBytes,
    testing::Values(ControlCase{"drawerPulse", u"a\x1Bp\x01\x19\xFA" u"b", u"ap\xFA" u"b"},
                    ControlCase{"paperCut", u"x\x1DV\x01y", u"xVy"},
                    ControlCase{"reset", u"\x1B@hot", u"@hot"},
                    ControlCase{"starDrawerBell", u"tea\x07", u"tea"},
                    ControlCase{"delete", u"mi\x7Flk", u"milk"},
                    ControlCase{"c1Controls", u"a\x9B" u"b\x85" u"c", u"ab c"},
                    ControlCase{"bidiControls", u"\x202E" u"abc\x2066" u"d\x200F\x061C", u"abcd"},
                    ControlCase{"lineBreaks", u"one\ntwo\tthree\rfour", u"one two three four"}),
    [](const auto& info) { return std::string(info.param.name); });

// A word longer than any line is cut into full lines in time proportional to its length; a text sent
// back beyond the bound of a note prints that bound (the slip is rendered from what the front-end
// holds, which cannot refuse it).
TEST_F(Slips, AVeryLongWordIsCutIntoFullLinesQuickly) {
  const QString word(500'000, QLatin1Char('w'));
  QElapsedTimer timer;
  timer.start();
  const Printout p = decode(
      settled(core->renderKitchenChit(chitWith(QStringLiteral("Tea"), word, QStringLiteral("T1")), 32, PrinterBrand::epson)),
      Dialect::epson);
  // Generous for a loaded machine: cut quadratically, such a word takes minutes.
  EXPECT_LT(timer.elapsed(), 30000);
  qsizetype printed = 0;
  for (const Line& l : p.lines) {
    EXPECT_LE(l.columns(), 32);
    printed += l.text.count(QLatin1Char('w'));
  }
  EXPECT_EQ(printed, 1000) << "the bound of a note, whole";
}

// Mixed lines in the order the Unicode bidirectional algorithm gives (GNU FriBidi's visual order),
// references, codes and phones kept whole, read back from the printed bytes with the letters in their
// plain forms.
struct BidiCase {
  const char* name;
  QString logical;
  bool arabicSlip;
  QString visual;
};

QString reversed(QString text) {
  std::reverse(text.begin(), text.end());
  return text;
}

class MixedLines : public Slips, public testing::WithParamInterface<BidiCase> {};

TEST_P(MixedLines, PrintInTheAlgorithmsVisualOrder) {
  const BidiCase& c = GetParam();
  if (c.arabicSlip) core->setLocale(QStringLiteral("ar"));
  for (const PrinterBrand brand : {PrinterBrand::epson, PrinterBrand::star}) {
    const Printout p = decode(chit(chitWith(QStringLiteral("Tea"), QString(), QString(), c.logical), brand, 48),
                              dialectOf(brand));
    ASSERT_TRUE(p.error.isEmpty()) << p.error.toStdString();
    // The chit's own line of text: centred, neither bold nor large.
    const auto line =
        std::find_if(p.lines.begin(), p.lines.end(), [](const Line& l) { return l.centered && !l.bold && !l.large; });
    ASSERT_NE(line, p.lines.end());
    EXPECT_EQ(line->text.normalized(QString::NormalizationForm_KC).trimmed(), c.visual);
  }
}

const QString kOrder = QStringLiteral("طلب");
const QString kDiscount = QStringLiteral("خصم");
const QString kAmount = QStringLiteral("المبلغ");
const QString kCoffee = QStringLiteral("قهوة");
const QString kLarge = QStringLiteral("كبير");
const QString kTable = QStringLiteral("طاولة");
const QString kArabicPercent = QStringLiteral("٪");

INSTANTIATE_TEST_SUITE_P(
    Slips, MixedLines,
    testing::Values(
        // A number keeps its "#" and a reference its order: each reads as one left-to-right unit.
        BidiCase{"orderNumberInArabic", kOrder + QStringLiteral(" #0002"), true,
                 QStringLiteral("#0002 ") + reversed(kOrder)},
        BidiCase{"referenceInArabic", kOrder + QStringLiteral(" #W-1001"), true,
                 QStringLiteral("#W-1001 ") + reversed(kOrder)},
        BidiCase{"phoneInArabic", kOrder + QStringLiteral(" +966 55 123 4567"), true,
                 QStringLiteral("+966 55 123 4567 ") + reversed(kOrder)},
        BidiCase{"referenceAloneOnAnArabicSlip", QStringLiteral("#W-1001"), true, QStringLiteral("#W-1001")},
        BidiCase{"percentInArabic", kDiscount + QStringLiteral(" 15%"), true,
                 kArabicPercent + QStringLiteral("15 ") + reversed(kDiscount)},
        BidiCase{"currencyCodeInArabic", kAmount + QStringLiteral(" SAR 43.00"), true,
                 QStringLiteral("SAR 43.00 ") + reversed(kAmount)},
        BidiCase{"latinNameInArabic", kCoffee + QStringLiteral(" Latte ") + kLarge, true,
                 reversed(kLarge) + QStringLiteral(" Latte ") + reversed(kCoffee)},
        BidiCase{"bracketsMirrorInArabic", QStringLiteral("(") + kTable + QStringLiteral(" 4)"), true,
                 QStringLiteral("(4 ") + reversed(kTable) + QStringLiteral(")")},
        BidiCase{"englishLineOnAnArabicSlip", QStringLiteral("Order #0002"), true, QStringLiteral("Order #0002")},
        BidiCase{"percentInEnglish", QStringLiteral("Discount 15%"), false, QStringLiteral("Discount 15%")},
        BidiCase{"arabicNameInEnglish", QStringLiteral("2 x ") + kCoffee, false,
                 QStringLiteral("2 x ") + reversed(kCoffee)},
        BidiCase{"arabicPercentInEnglish", kCoffee + QStringLiteral(" 15%"), false,
                 QStringLiteral("15 ") + reversed(kCoffee) + kArabicPercent}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavro
