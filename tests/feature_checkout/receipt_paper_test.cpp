// Receipts and chits on paper: what the receipt paper draws beyond the row rules (head, store, order
// number, delivery, foot, the stub and download block, the logo and its refusals, the rows' keys), the
// chit paper's line looks, and the receipt preview's print; screens of each shape.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "app_core/app_toast.h"
#include "app_core/core_access.h"
#include "app_core/fake_bluetooth_link.h"
#include "app_core/printer_service.h"
#include "core_bridge/generated/api/all.h"
#include "design_system/button.h"
#include "design_system/clipped_text.h"
#include "design_system/design_support.h"
#include "design_system/gallery_scene.h"
#include "feature_checkout/chit_preview.h"
#include "feature_checkout/lan_printer.h"
#include "feature_checkout/receipt_paper.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "test_support/fake_kavro_bridge.h"
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using OptText = std::optional<QString>;

// A comp label always brings a fixed staffCompMinor of 450, so the tests that pass one also give a
// total of 450 and the comp covers the whole line. Without a label the comp is 0.
ReceiptLineView item(const QString& name, qint64 qty, qint64 total, QList<ReceiptModifierView> mods = {},
                     OptText comp = std::nullopt, OptText note = std::nullopt) {
  return ReceiptLineView({.name = name,
                          .qty = qty,
                          .lineTotalMinor = total,
                          .staffCompLabel = comp,
                          .staffCompMinor = comp ? 450 : 0,
                          .modifiers = mods,
                          .kind = QStringLiteral("item"),
                          .note = note});
}

// A single combo whose one part carries a size, an extra, a modifier and a note, so every kind of
// part detail is drawn. With qty 1 the line total equals comboUnitMinor; the 2500 is set by hand
// and not summed from the part's 300 and 200.
ReceiptLineView combo() {
  return ReceiptLineView(
      {.name = QStringLiteral("Breakfast"),
       .qty = 1,
       .lineTotalMinor = 2500,
       .kind = QStringLiteral("combo"),
       .comboUnitMinor = 2500,
       .parts = {ReceiptPartView({.name = QStringLiteral("Latte"),
                                  .qty = 1,
                                  .sizeName = QStringLiteral("Large"),
                                  .extraMinor = 300,
                                  .modifiers = {ReceiptModifierView(QStringLiteral("Oat milk"), 200)},
                                  .note = QStringLiteral("extra hot")})}});
}

// A cash sale of two lattes; each case changes what it is about.
ReceiptView sale() {
  // The amounts agree with one another, and changing one means changing the others: each latte is
  // 500 plus 50 for vanilla, two make 1100, and 2000 tendered leaves 900 change. The tax lies
  // inside the total: 1100 × 0.15 / 1.15 is about 143.
  return ReceiptView({.orderId = OrderId(QStringLiteral("a1b2c3d4-e5f6")),
                      .number = 41,
                      .displayRef = QStringLiteral("A-41"),
                      .lines = {item(QStringLiteral("Latte"), 2, 1100,
                                     {ReceiptModifierView(QStringLiteral("Vanilla"), 50)})},
                      .methodLabel = QStringLiteral("Cash"),
                      .subtotalMinor = 1100,
                      .taxMinor = 143,
                      .taxInclusive = true,
                      .taxRate = 0.15,
                      .totalMinor = 1100,
                      .cashTenderedMinor = 2000,
                      .changeMinor = 900,
                      .paidCash = true,
                      .createdAt = QStringLiteral("2026-12-14T13:05:00Z")});
}

ReceiptView delivery() {
  // The notes hold only spaces, to show that a blank note draws no row. The tendered cash and
  // change stay set from sale(), so it is paidCash being false that must keep the cash rows off
  // the paper.
  return sale()
      .withDelivery(true)
      .withDeliveryMode(QStringLiteral("in_mall"))
      .withCustomerName(QStringLiteral("Huda"))
      .withCustomerPhone(QStringLiteral("0500000000"))
      .withDeliveryAddress(QStringLiteral("Hayat Mall, gate 3"))
      .withDeliveryNotes(QStringLiteral("  "))
      .withDeliveryFeeMinor(500)
      .withPaidCash(false)
      .withMethodLabel(QStringLiteral("Card"));
}

// The hooks answer with fixed values, so expected rows such as "14 Dec 13:05" depend on neither
// the machine's time zone nor the receipt's createdAt.
class PaperCore : public test::ReceiptPrinterCore {
 public:
  // These flags are read each time the device config is asked for, because the hook captures this;
  // a test can therefore set them after the core and its container are built, as long as it does
  // so before drawing or printing.
  bool stub = true;
  bool getApp = false;
  bool printer = true;

  PaperCore() {
    onFormatTime = [](const QString&, TimeStyle) { return QStringLiteral("14 Dec 13:05"); };
    onReceiptFooter = [] { return QStringLiteral("Thank you"); };
    onOrgLogoLocalPath = [] { return OptText(); };
    onDeviceConfig = [this] { return test::lanPrinterDevice(printer, stub, getApp); };
  }
};

// Member order matters here. The container is built from core, so core comes first, and window
// comes last so that it is destroyed first, taking its child papers with it while the container
// they were given still exists.
class Paper : public ::testing::Test {
 protected:
  ScopedFakeClock clock;
  std::shared_ptr<PaperCore> core = std::make_shared<PaperCore>();
  ProviderContainer container{{bridgeProvider.overrideWithValue(core)}};
  QWidget window;

  Paper() { provideContainer(&window, container); }

  // The window owns the paper, so callers never delete it and one test may draw several papers in
  // turn. The flush comes last so that work queued on the fake clock by showing the paper has run
  // before the caller reads it.
  ReceiptPaper* draw(ReceiptView receipt, QString store = QStringLiteral("Olaya"), OptText logo = std::nullopt) {
    auto* paper = new ReceiptPaper(std::move(receipt), std::move(store), QStringLiteral("SAR"), logo, &window);
    window.show();
    paper->show();
    clock.flush();
    return paper;
  }
};

// --- what the receipt shows ---------------------------------------------------------------------------

struct PaperCase {
  // Becomes the suffix of the generated test's name, so it must be unique among the cases and hold
  // only letters and digits.
  const char* name;
  // A function rather than a value: the test body builds the receipt, and a case can pass sale
  // itself or a lambda that changes one thing about it.
  std::function<ReceiptView()> receipt;
  QString store = QStringLiteral("Olaya");
  bool stub = true;
  bool getApp = false;
  QStringList inOrder{};  // shown, in this order (not necessarily next to each other)
  // Pieces of text looked for anywhere in the paper, unlike inOrder, whose entries must each equal
  // a whole row.
  QStringList absent{};
  // The expected final row; left empty, the final row is not checked.
  QString last{};
};

class ReceiptPaperShows : public Paper, public ::testing::WithParamInterface<PaperCase> {};

TEST_P(ReceiptPaperShows, ItsBlocks) {
  const PaperCase& c = GetParam();
  core->stub = c.stub;
  core->getApp = c.getApp;
  const QStringList texts = draw(c.receipt(), c.store)->texts();
  // The search restarts just past each match, which enforces the order and makes a text listed
  // twice need two rows. A miss leaves the start where it was, so the later rows are still checked
  // and reported.
  qsizetype from = 0;
  for (const QString& expected : c.inOrder) {
    const qsizetype at = texts.indexOf(expected, from);
    EXPECT_GE(at, 0) << expected.toStdString() << " in " << texts.join(QLatin1Char('\n')).toStdString();
    if (at >= 0) from = at + 1;
  }
  for (const QString& missing : c.absent)
    EXPECT_FALSE(texts.join(QLatin1Char('\n')).contains(missing)) << missing.toStdString();
  // value() gives an empty string for an index out of range, so a paper with no texts fails this
  // comparison instead of reading index -1.
  if (!c.last.isEmpty()) {
    EXPECT_EQ(texts.value(texts.size() - 1), c.last);
  }
}

// Angle brackets hold translation keys, so the cases do not depend on a language; capitals show
// where the paper upper-cases. In CashSale the line total of 1100 over 2 gives 5.50 each, and
// taking off the 0.50 vanilla leaves 5.00 on the latte's own row. With neither reference nor
// number, the order shows the first eight characters of its id, upper-cased and without a hash.
// The stub switch governs the download block too: with the stub off, getApp being on still leaves
// the footer last.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReceiptPaperShows,
    ::testing::Values(
        PaperCase{.name = "CashSale",
                  .receipt = sale,
                  .inOrder = {"OLAYA", "<RECEIPT.ORDER>", "#A-41", "14 Dec 13:05", "Latte | SAR 5.00",
                              "  + Vanilla | +SAR 0.50", "2 × SAR 5.50 | SAR 11.00", "<ORDER.TOTAL> | SAR 11.00",
                              "<receipt.cash> | SAR 20.00", "<order.change> | SAR 9.00", "CASH", "Thank you",
                              "[receipt-stub]"},
                  .last = "[receipt-stub]"},
        PaperCase{.name = "Voided",
                  .receipt = [] { return sale().withVoided(true); },
                  .inOrder = {"*** <receipt.voided> ***", "OLAYA"}},
        PaperCase{.name = "BlankStoreName", .receipt = sale, .store = "  ", .inOrder = {"KAVRO"}},
        PaperCase{.name = "NumberFallsBackToTheIdWithoutHash",
                  .receipt = [] { return sale().withDisplayRef(QString()).withNumber(std::nullopt); },
                  .inOrder = {"A1B2C3D4"}},
        PaperCase{.name = "Reference",
                  .receipt = [] { return sale().withReference(QStringLiteral("R-9")); },
                  // The reference one left-to-right unit beside its Arabic label.
                  .inOrder = {"14 Dec 13:05", "<receipt.ref> \u2066R-9\u2069"}},
        PaperCase{.name = "DeliveryInMall",
                  .receipt = delivery,
                  .inOrder = {"— <DELIVERY.IN_MALL> —", "<receipt.customer> | Huda", "<receipt.phone> | \u20660500000000\u2069",
                              "<receipt.address> Hayat Mall, gate 3", "<receipt.delivery_fee> | SAR 5.00", "CARD"},
                  .absent = {"<receipt.notes>", "<receipt.cash>"}},
        PaperCase{.name = "OrderNote",
                  .receipt = [] { return sale().withOrderNotes(QStringLiteral("no sugar")); },
                  .inOrder = {"2 × SAR 5.50 | SAR 11.00", "<receipt.notes> no sugar", "---", "<order.subtotal> | SAR 11.00"}},
        PaperCase{.name = "StubOffDrawsNothingBelowTheFooter",
                  .receipt = sale,
                  .stub = false,
                  .getApp = true,
                  .last = "Thank you"},
        PaperCase{.name = "DownloadBlockUnderTheStub",
                  .receipt = sale,
                  .getApp = true,
                  .inOrder = {"[receipt-stub]", "One system for the whole café"},
                  .last = "سيستم واحد للمكان كله"}),
    [](const auto& info) { return std::string(info.param.name); });

// findChild matches object names, so the keys are the widgets' object names. The deal and combo
// keys end in the name from the receipt, while the staff comp key is fixed; renaming any of them
// breaks lookups like this one.
TEST_F(Paper, RowsThatAreLookedUpCarryTheirKeys) {
  const ReceiptView receipt =
      sale()
          .withLines({item(QStringLiteral("Staff latte"), 1, 450, {}, QStringLiteral("Staff")), combo()})
          .withDeals({ReceiptDealView(QStringLiteral("Happy hour"), 200)});
  ReceiptPaper* paper = draw(receipt);
  for (const char* key : {"receipt-deal-Happy hour", "receipt-staff-comp", "receipt-combo-Breakfast"})
    EXPECT_NE(paper->findChild<QWidget*>(QString::fromUtf8(key)), nullptr) << key;
}

TEST_F(Paper, ALogoIsOnlyALocalFileAndNothingTakesItsPlaceOtherwise) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("logo.png"));
  // Twice as wide as high and plain red, so that both the scaling and the recolouring below can be
  // told apart from the source.
  QImage image(200, 100, QImage::Format_ARGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(file));
  const QString broken = dir.filePath(QStringLiteral("broken.png"));
  {
    // The inner scope closes the file, which flushes its bytes to disk before the paper tries to
    // read it.
    QFile out(broken);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("not a picture");
  }
  EXPECT_TRUE(draw(sale(), QStringLiteral("Olaya"), file)->showsLogo());
  const std::optional<QImage> tinted = receiptLogo(file, QSize(480, 135));
  ASSERT_TRUE(tinted);
  // The picture fits inside the box with its proportions kept: the width would allow a factor of
  // 2.4 and the height only 1.35, so 200×100 becomes 270×135.
  EXPECT_EQ(tinted->size(), QSize(270, 135));
  EXPECT_EQ(QColor(tinted->pixel(10, 10)).rgb(), QColor(0x1A1A1A).rgb()) << "drawn in ink";
  for (const QString& refused : {QStringLiteral("https://example.org/logo.png"), QStringLiteral("file://") + file,
                                 broken, dir.filePath(QStringLiteral("missing.png")), QString()}) {
    ReceiptPaper* paper = draw(sale(), QStringLiteral("Olaya"), refused);
    EXPECT_FALSE(paper->showsLogo()) << refused.toStdString();
    EXPECT_EQ(paper->texts().value(0), QStringLiteral("---")) << "no gap where the logo would be";
  }
}

TEST_F(Paper, ChitLinesKeepTheirLook) {
  auto* paper = new KitchenChitPaper({ChitLineView(QStringLiteral("KITCHEN"), true, true, true),
                                      ChitLineView(QStringLiteral("1x Latte with a very long name that runs past "
                                                                  "the edge of the paper"),
                                                   false, false, false)},
                                     &window);
  // Narrow on purpose, so that the long second line cannot fit and its one-line limit matters.
  paper->resize(300, 200);
  window.show();
  clock.flush();
  // The views come in the order the lines were given. The const reference keeps the temporary pair
  // alive until the end of the test.
  const auto& [heading, line] = std::pair(paper->lineViews().at(0), paper->lineViews().at(1));
  EXPECT_EQ(heading->label().style().font.weight(), QFont::ExtraBold);
  EXPECT_GT(heading->label().style().size, line->label().style().size);
  EXPECT_TRUE(heading->label().options().alignment & Qt::AlignHCenter);
  EXPECT_EQ(line->label().style().font.weight(), QFont::Normal);
  EXPECT_EQ(line->label().options().maxLines, 1);
}

// --- the receipt preview's print ------------------------------------------------------------------------

class ReceiptPreview : public Paper {
 protected:
  // A real printer service over the same fake core, with a fake Bluetooth link so that no radio is
  // needed.
  std::shared_ptr<PrinterService> printer = std::make_shared<PrinterService>(
      core, std::make_shared<BtBackend>(std::make_shared<test::FakeBluetoothLink>()));
  // A second container beside the base's: this one also overrides the printer service, so the
  // print tests must go through c.
  ProviderContainer c{{bridgeProvider.overrideWithValue(core), printerServiceProvider.overrideWithValue(printer)}};
  // Declared before the subscription that writes to it, so that it outlives the listener. Only
  // present toasts are recorded; a toast being cleared adds nothing.
  std::vector<QString> toasts;
  Subscription toastWatch = c.listen(appToastProvider, [this](const std::optional<ToastData>& t) {
    if (t) toasts.push_back(t->message);
  });

  // Lets go of a send still held when a test ends early, and does so before the members are
  // destroyed. Tests that already released it reach this as a second complete(), which must stay
  // harmless.
  ~ReceiptPreview() override { core->release.complete(); }
};

TEST_F(ReceiptPreview, TwoQuickTapsPrintOnceWithoutTheDrawer) {
  // Keeps a listener on the preview's state, as an open sheet would, for as long as the prints
  // run.
  Subscription sheet = c.listen(receiptPreviewProvider, [](const ReceiptPreviewState&) {});
  core->holdSends = true;
  launch(c.notifier(receiptPreviewProvider).print(sale()), "first");
  clock.flush();
  // The flush ran the first print up to the held send, so the second tap below arrives while the
  // first is still busy. It must be dropped, not queued: after the release there is one render,
  // one send and one toast.
  EXPECT_TRUE(c.read(receiptPreviewProvider).printing);
  launch(c.notifier(receiptPreviewProvider).print(sale()), "second");
  core->release.complete();
  clock.flush();
  EXPECT_EQ(core->calls, (QStringList{"render a1b2c3d4-e5f6", "send receipt"})) << "a cash sale, yet no drawer";
  EXPECT_EQ(toasts, std::vector<QString>{"<receipt.printed>"});
  EXPECT_FALSE(c.read(receiptPreviewProvider).printing);
}

TEST_F(ReceiptPreview, NoPrinterWarnsAndTheButtonIsFreeAgain) {
  // This is the core's flag, not the fixture's service of the same name. The device config then
  // has no printer, and the print must stop before anything is rendered, hence the empty call
  // list.
  core->printer = false;
  Subscription sheet = c.listen(receiptPreviewProvider, [](const ReceiptPreviewState&) {});
  launch(c.notifier(receiptPreviewProvider).print(sale()), "print");
  clock.flush();
  EXPECT_TRUE(core->calls.isEmpty());
  EXPECT_EQ(toasts, std::vector<QString>{"<receipt.no_printer>"});
  EXPECT_FALSE(c.read(receiptPreviewProvider).printing);
}

TEST_F(ReceiptPreview, ClosingWhilePrintingStillTellsTheOutcome) {
  // Optional so that the subscription can be ended halfway through the test, which stands for
  // closing the sheet.
  std::optional<Subscription> sheet = c.listen(receiptPreviewProvider, [](const ReceiptPreviewState&) {});
  core->holdSends = true;
  launch(c.notifier(receiptPreviewProvider).print(sale()), "print");
  clock.flush();
  // The listener leaves while the send is still held. The flush lets anything that follows from
  // its leaving happen before the send completes, so the toast has to come from a print with no
  // sheet behind it.
  sheet.reset();
  clock.flush();
  core->release.complete();
  clock.flush();
  EXPECT_EQ(toasts, std::vector<QString>{"<receipt.printed>"});
  // Opening the preview again must not find it still marked as printing.
  Subscription next = c.listen(receiptPreviewProvider, [](const ReceiptPreviewState&) {});
  EXPECT_FALSE(c.read(receiptPreviewProvider).printing);
}

// --- screens ---------------------------------------------------------------------------------------------

TEST(ReceiptPaperGallery, ReceiptsOfEachShapeAndTheSheets) {
  // This test uses no fixture, so it brings its own fake clock, declared first so that the
  // containers and pages are gone before it is.
  ScopedFakeClock clock;
  struct Shape {
    const char* name;
    ReceiptView receipt;
    QStringList shows;  // besides the order number, the first line and the total
  };
  // Each shape starts from sale(), so the order number and the 11.00 total hold for all of them.
  // In the split one, 600 by card and 500 in cash make up the 1100, and 1000 tendered for the cash
  // part gives 500 change.
  const std::vector<Shape> receipts{
      {"cash", sale(), {QStringLiteral("20.00"), QStringLiteral("9.00")}},
      {"split",
       sale()
           .withPaidCash(false)
           .withMethodLabel(QStringLiteral("Split"))
           .withPayments({ReceiptPaymentView(QStringLiteral("Card"), 600), ReceiptPaymentView(QStringLiteral("Cash"), 500)})
           .withCashTenderedMinor(1000)
           .withChangeMinor(500),
       {QStringLiteral("Card"), QStringLiteral("6.00"), QStringLiteral("10.00")}},
      {"delivery", delivery(), {QStringLiteral("Huda"), QStringLiteral("0500000000"), QStringLiteral("Hayat Mall, gate 3")}},
      {"combo_deals_comp",
       sale()
           .withLines({combo(), item(QStringLiteral("Staff latte"), 1, 450, {}, QStringLiteral("Staff"),
                                     QStringLiteral("for Sara"))})
           .withDeals({ReceiptDealView(QStringLiteral("Happy hour"), 200)})
           .withServiceWaivedMinor(150)
           .withServiceWaivedNote(QStringLiteral("Regular guest"))
           .withTipMinor(300)
           .withOrderNotes(QStringLiteral("Table by the window")),
       {QStringLiteral("Breakfast"), QStringLiteral("Staff latte"), QStringLiteral("Happy hour"),
        QStringLiteral("Regular guest"), QStringLiteral("Table by the window")}},
      {"voided", sale().withVoided(true).withReference(QStringLiteral("R-9")), {QStringLiteral("***"), QStringLiteral("R-9")}},
  };
  for (const test::Look& look : test::kLooks) {
    // A fresh core and container for each look, so that the held send and its release at the end
    // of one round do not carry into the next.
    auto core = std::make_shared<PaperCore>();
    const QJsonObject texts = test::textsOf(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    // The hook keeps its own copy of the texts and answers an unknown key with the key itself.
    core->onTr = [texts](const QString& key) { return texts.value(key).toString(key); };
    core->getApp = true;
    ProviderContainer container{{bridgeProvider.overrideWithValue(core)}};
    const auto tr = [&texts](const char* key) { return texts.value(QLatin1String(key)).toString(); };
    for (const auto& [name, receipt, shows] : receipts) {
      test::ThemedPage page(look);
      provideContainer(&page, container);
      // Tall enough for the paper to be drawn in full, since the check below asks for texts that
      // are wholly visible.
      page.resize(420, 1500);
      auto* sheet = new ReceiptSheet(receipt, &page);
      sheet->setGeometry(page.rect());
      page.show();
      // Clock time passes first, then Qt delivers its posted events, such as layout requests, and
      // a little more time covers work those events put on the clock. Rendering earlier could
      // catch a half-laid-out page.
      clock.advance(Millis{300});
      QCoreApplication::sendPostedEvents();
      clock.advance(Millis{50});
      const test::Shown shown =
          test::Shown::render(&page, QStringLiteral("receipt_%1_%2").arg(QLatin1String(name), QLatin1String(look.name)));
      EXPECT_TRUE(shown.whole(QStringList{QStringLiteral("#A-41"), QStringLiteral("11.00")} + shows,
                              QStringLiteral("receipt-paper")))
          << name << " " << look.name;
      EXPECT_TRUE(shown.whole({tr("receipt.title"), tr("receipt.print"), tr("common.done")})) << name << " " << look.name;
    }
    // The sheet while it prints, on a phone.
    test::ThemedPage page(look);
    provideContainer(&page, container);
    page.resize(390, 700);
    // Set only now, after the loop that merely draws, so that the click below leaves the print
    // waiting and the busy state can be rendered.
    core->holdSends = true;
    auto* sheet = new ReceiptSheet(sale(), &page);
    sheet->setGeometry(page.rect());
    page.show();
    clock.advance(Millis{300});
    QTest::mouseClick(sheet->frame()->printButton(), Qt::LeftButton);
    clock.advance(Millis{300});
    QCoreApplication::sendPostedEvents();
    const test::Shown busy =
        test::Shown::render(&page, QStringLiteral("receipt_sheet_busy_phone_%1").arg(QLatin1String(look.name)));
    // The print button turns to its spinner; the sheet can still be left.
    EXPECT_TRUE(busy.whole({tr("receipt.title"), tr("common.done")})) << look.name;
    EXPECT_TRUE(busy.absent({tr("receipt.print")})) << look.name;
    // The print finishes while the page and the container still exist, rather than being left
    // pending as they are destroyed.
    core->release.complete();
    clock.flush();
  }
}

}  // namespace
}  // namespace kavro
