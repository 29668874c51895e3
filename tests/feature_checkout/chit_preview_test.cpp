// The kitchen chit previews: one print at a time, the lines kept as on the kitchen's paper and the notes
// cleared only after a chit printed (and
// kept when clearing them fails), a sheet closed mid-print that still tells the outcome, and the
// previews rendered in both themes and directions.
#include <gtest/gtest.h>

#include <QTest>

#include "app_core/core_access.h"
#include "app_core/app_toast.h"
#include "app_core/fake_bluetooth_link.h"
#include "app_core/printer_service.h"
#include "core_bridge/generated/api/all.h"
#include "design_system/button.h"
#include "design_system/looks.h"
#include "design_system/theme.h"
#include "feature_checkout/chit_preview.h"
#include "feature_checkout/lan_printer.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "state/widget_ref.h"
#include "test_support/fake_kavro_bridge.h"
#include "test_support/wire_of.h"
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using OptText = std::optional<QString>;

// An empty slip is enough, as the tests follow the chit's lines and bytes.
KitchenSlip slip() {
  return KitchenSlip({});
}

// The same chit in either language. The note is the one line with a colon in both, and the gallery
// relies on that to leave it out of its check; a colon in another line would silently drop that
// line too.
QList<ChitLineView> chitLines(bool arabic) {
  const auto t = [arabic](const char* en, const char* ar) {
    return arabic ? QString::fromUtf8(ar) : QString::fromUtf8(en);
  };
  return {ChitLineView(t("KITCHEN", "المطبخ"), true, true, true),
          ChitLineView(t("Table 4 · Round 2", "طاولة 4 · الجولة 2"), true, false, false),
          ChitLineView(QStringLiteral("--------------------------------"), false, false, false),
          ChitLineView(t("2x Latte (Large)", "2x لاتيه (كبير)"), false, true, false),
          ChitLineView(t("   + Oat milk", "   + حليب الشوفان"), false, false, false),
          ChitLineView(t("   NOTE: extra hot, no sugar, serve with the croissant at once please",
                         "   ملاحظة: ساخن جداً، بدون سكر، يقدم مع الكرواسون فوراً من فضلك"),
                       false, false, false),
          ChitLineView(t("1x Butter croissant", "1x كرواسون بالزبدة"), false, true, true)};
}

// The bytes name the chit, "chit" here and "cart" for the whole cart, so the log of sends shows
// which of them went out.
CartLineChit lineChit() {
  return CartLineChit(slip(), chitLines(false), QByteArray("chit"), ChitPrinterTarget({}));
}

// The line the chits above were built from.
CartLineView latte() {
  // Key and quantity come back in the clearing log, as in "key-1x2".
  return CartLineView({.lineKey = QStringLiteral("key-1"), .name = QStringLiteral("Latte"), .qty = 2});
}

CartKitchenChit cartChit() {
  return CartKitchenChit(slip(), std::nullopt, QByteArray("cart"), chitLines(false));
}

// A core whose network printer is scripted (held or refused sends) and whose note clearings are logged.
class ChitCore : public test::FakeKavroBridge {
 public:
  // Filled before a send is held or refused, so it counts attempts and not successes.
  QStringList sent;
  // One log for all three calls on the cart, so the tests can check their order as well as their
  // number.
  QStringList cleared;
  bool holdSends = false;
  bool refuseSends = false;
  bool refuseClearing = false;
  // Held sends wait on this one completer. Once completed it no longer holds anything, so a test
  // that wants to hold again must put in a new one.
  Completer<> release;

  ChitCore() {
    onDeviceConfig = [] { return test::lanPrinterDevice(); };
    // Texts come back as their key in angle brackets, which lets a test name the exact message
    // without depending on a translation.
    onTr = [](const QString& key) { return QStringLiteral("<%1>").arg(key); };
  }

  QCoro::Task<void> sendToPrinter(const QString&, quint16, const QByteArray& bytes) override {
    sent << QString::fromLatin1(bytes);
    // Read before the wait, so the send is refused or not by the flag as it stood when the send
    // began, whatever the test changes while it is held.
    const bool refuse = refuseSends;
    if (holdSends) co_await release.future();
    if (refuse) throw KavroError::transient(QStringLiteral("could not reach the printer"));
  }
  // Logs before it throws, so a refused clearing still appears. A print without a cart id is
  // logged with "-".
  QCoro::Task<void> cartClearLineKitchenNote(const std::optional<CartId>& cartId, const QString& lineKey) override {
    cleared << QStringLiteral("line %1 %2").arg(test::wireOf(cartId).value_or("-"), lineKey);
    if (refuseClearing) throw KavroError::transient(QStringLiteral("offline"));
    co_return;
  }
  // Does not heed refuseClearing: recording what went on paper succeeds even where clearing the
  // notes is made to fail.
  QCoro::Task<void> cartMarkLinesPrinted(const std::optional<CartId>& cartId, const QList<CartLineView>& lines) override {
    for (const CartLineView& l : lines)
      cleared << QStringLiteral("on paper %1 %2x%3").arg(test::wireOf(cartId).value_or("-"), l.lineKey()).arg(l.qty());
    co_return;
  }
  QCoro::Task<void> cartClearAllKitchenNotes(const std::optional<CartId>& cartId) override {
    cleared << QStringLiteral("all %1").arg(test::wireOf(cartId).value_or("-"));
    if (refuseClearing) throw KavroError::transient(QStringLiteral("offline"));
    co_return;
  }
};

// Members are destroyed in reverse order, so the container goes first, while the printer, the core
// and the fake clock it works with still exist.
class ChitPreview : public ::testing::Test {
 protected:
  ScopedFakeClock clock;
  std::shared_ptr<ChitCore> core = std::make_shared<ChitCore>();
  std::shared_ptr<PrinterService> printer = std::make_shared<PrinterService>(
      core, std::make_shared<BtBackend>(std::make_shared<test::FakeBluetoothLink>()));
  ProviderContainer container{
      {bridgeProvider.overrideWithValue(core), printerServiceProvider.overrideWithValue(printer)}};

  // Runs before any member is destroyed and lets go of a send a failed test may have left waiting.
  // Some tests have completed it by then, so a second completion has to be harmless.
  ~ChitPreview() override { core->release.complete(); }

  // Empty when no toast is shown, so comparing with a message also fails if none came.
  QString toast() {
    const std::optional<ToastData> shown = container.read(appToastProvider);
    return shown ? shown->message : QString();
  }
};

TEST_F(ChitPreview, TwoQuickTapsPrintOnceAndThePrintedLineLosesItsNote) {
  // Stands for the open sheet: listening is what holds the preview's state while the test runs.
  Subscription sheet = container.listen(chitPreviewProvider, [](const ChitPreviewState&) {});
  core->holdSends = true;
  launch(container.notifier(chitPreviewProvider).print(lineChit(), latte(), CartId(QStringLiteral("tb-4"))),
         "first");
  // Lets the first print run up to the held send, so the second tap meets one that is truly under
  // way.
  clock.flush();
  EXPECT_TRUE(container.read(chitPreviewProvider).printing);
  launch(container.notifier(chitPreviewProvider).print(lineChit(), latte(), CartId(QStringLiteral("tb-4"))),
         "second");
  core->release.complete();
  clock.flush();
  EXPECT_EQ(core->sent, QStringList{"chit"});
  // The lines are marked as on paper first and the note is cleared after that. A single pair of
  // entries shows that the second tap had no effect on the cart either.
  EXPECT_EQ(core->cleared, (QStringList{"on paper tb-4 key-1x2", "line tb-4 key-1"}));
  EXPECT_FALSE(container.read(chitPreviewProvider).printing);
  EXPECT_EQ(toast(), QStringLiteral("<printing.chit_sent>"));
}

// The send is attempted and refused. Nothing on the cart may change then, or the kitchen would
// lose a note it never received; the state must also leave printing so the user can try again.
TEST_F(ChitPreview, AFailedPrintClearsNoNote) {
  Subscription sheet = container.listen(cartChitPreviewProvider, [](const ChitPreviewState&) {});
  core->refuseSends = true;
  launch(container.notifier(cartChitPreviewProvider).print(cartChit(), std::nullopt, {latte()}), "print");
  clock.flush();
  EXPECT_EQ(core->sent, QStringList{"cart"});
  EXPECT_TRUE(core->cleared.isEmpty());
  EXPECT_FALSE(container.read(cartChitPreviewProvider).printing);
  EXPECT_EQ(toast(), QStringLiteral("<printing.failed>"));
}

// Runs the same print twice, first with clearing allowed and then refused. The outcome told is
// that of the paper, so both end with the sent message.
TEST_F(ChitPreview, APrintedCartChitClearsEveryNoteAndAFailedClearingStillTellsItSent) {
  Subscription sheet = container.listen(cartChitPreviewProvider, [](const ChitPreviewState&) {});
  launch(container.notifier(cartChitPreviewProvider).print(cartChit(), CartId(QStringLiteral("tb-2")), {latte()}), "print");
  clock.flush();
  EXPECT_EQ(core->cleared, (QStringList{"on paper tb-2 key-1x2", "all tb-2"}));
  EXPECT_EQ(toast(), QStringLiteral("<printing.chit_sent>"));

  // The chit went out; the notes stay in the cart and the sheet is free again.
  core->refuseClearing = true;
  // Takes the first toast away; otherwise the last check could pass on the old message.
  container.notifier(appToastProvider).dismiss(container.read(appToastProvider)->id);
  launch(container.notifier(cartChitPreviewProvider).print(cartChit(), CartId(QStringLiteral("tb-2")), {latte()}), "again");
  clock.flush();
  // Two entries from each print. The last one is the refused clearing, logged although it threw.
  EXPECT_EQ(core->cleared, (QStringList{"on paper tb-2 key-1x2", "all tb-2", "on paper tb-2 key-1x2", "all tb-2"}));
  EXPECT_FALSE(container.read(cartChitPreviewProvider).printing);
  EXPECT_EQ(toast(), QStringLiteral("<printing.chit_sent>"));
}

TEST_F(ChitPreview, ASheetClosedWhileItPrintsStillTellsTheOutcome) {
  std::optional<Subscription> sheet = container.listen(chitPreviewProvider, [](const ChitPreviewState&) {});
  core->holdSends = true;
  launch(container.notifier(chitPreviewProvider).print(lineChit(), latte(), std::nullopt), "print");
  clock.flush();
  sheet.reset();  // the sheet closes: its holder goes
  // Lets the closing take effect while the send is still held, so the rest of the print runs with
  // no sheet listening.
  clock.flush();
  core->release.complete();
  clock.flush();
  EXPECT_EQ(toast(), QStringLiteral("<printing.chit_sent>"));
  EXPECT_EQ(core->cleared, (QStringList{"on paper - key-1x2", "line - key-1"})) << "the chit went out, so its note goes";
  // A new sheet starts idle.
  Subscription next = container.listen(chitPreviewProvider, [](const ChitPreviewState&) {});
  EXPECT_FALSE(container.read(chitPreviewProvider).printing);
}

// Goes through the real sheet and a mouse click, so it covers the link between the button and the
// provider that the tests above skip.
TEST_F(ChitPreview, ThePrintButtonIsBusyWhileThePrintRuns) {
  QWidget host;
  provideContainer(&host, container);
  // Owned by the host widget, which is local to the test and so goes before the fixture's
  // container.
  auto* sheet = new KitchenChitSheet(lineChit(), CartId(QStringLiteral("tb-4")), latte(), &host);
  host.resize(420, 640);
  sheet->resize(420, 640);
  host.show();
  clock.flush();
  // The frame is read only after the flush; stopping here if it is missing spares the lines below
  // a null pointer.
  ASSERT_NE(sheet->frame(), nullptr);
  EXPECT_EQ(sheet->frame()->printButton()->label(), QStringLiteral("<printing.chit>"));
  EXPECT_EQ(sheet->frame()->doneButton()->label(), QStringLiteral("<order.done>"));
  core->holdSends = true;
  QTest::mouseClick(sheet->frame()->printButton(), Qt::LeftButton);
  // The send is held, so the button stays busy however far the clock moves; it is freed only by
  // the release below.
  clock.advance(Millis{50});
  EXPECT_TRUE(sheet->frame()->printButton()->isBusy());
  core->release.complete();
  clock.advance(Millis{50});
  EXPECT_FALSE(sheet->frame()->printButton()->isBusy());
  EXPECT_EQ(core->sent, QStringList{"chit"});
}

// --- screens -------------------------------------------------------------------------------------------

TEST(ChitPreviewGallery, LineAndCartChitPreviews) {
  // Renders both chits for each device and look, idle and then printing. It stands outside the
  // fixture because every look gets a core and container of its own.
  ScopedFakeClock clock;
  struct Device {
    const char* name;
    QSize size;
  };
  for (const Device& device : {Device{"phone", {390, 720}}, Device{"tablet", {600, 720}}}) {
    for (const test::Look& look : test::kLooks) {
      // Shared by the line chit and the cart chit of one look, so whatever the first leaves behind
      // on it reaches the second.
      auto core = std::make_shared<ChitCore>();
      const bool ar = look.rtl;
      core->onTr = [ar](const QString& key) {
        static const QHash<QString, QPair<QString, QString>> texts{
            {QStringLiteral("printing.chit_preview"), {QStringLiteral("Kitchen chit"), QStringLiteral("بطاقة المطبخ")}},
            {QStringLiteral("printing.chit"), {QStringLiteral("Print chit"), QStringLiteral("طباعة البطاقة")}},
            {QStringLiteral("printing.cart_chit_preview"),
             {QStringLiteral("Kitchen chit for the order"), QStringLiteral("بطاقة المطبخ للطلب")}},
            {QStringLiteral("printing.cart_chit"),
             {QStringLiteral("Print kitchen chit"), QStringLiteral("طباعة بطاقة المطبخ")}},
            {QStringLiteral("order.done"), {QStringLiteral("Done"), QStringLiteral("تم")}}};
        // A key missing from the table gives an empty text, so a new label in the sheet needs an
        // entry here to be seen.
        const auto pair = texts.value(key);
        return ar ? pair.second : pair.first;
      };
      ProviderContainer container{{bridgeProvider.overrideWithValue(core)}};
      for (bool wholeCart : {false, true}) {
        QWidget page;
        KavroThemeManager theme;
        theme.setChoice(look.dark ? ThemeChoice::dark : ThemeChoice::light);
        theme.attach(&page);
        page.setAutoFillBackground(true);
        page.setLayoutDirection(ar ? Qt::RightToLeft : Qt::LeftToRight);
        provideContainer(&page, container);
        page.resize(device.size);
        QWidget* sheet =
            wholeCart ? static_cast<QWidget*>(new CartKitchenChitSheet(
                            CartKitchenChit(slip(), std::nullopt, QByteArray("cart"), chitLines(ar)),
                            std::nullopt, QList<CartLineView>{latte()}, &page))
                      : new KitchenChitSheet(
                            CartLineChit(slip(), chitLines(ar), QByteArray("chit"), ChitPrinterTarget({})),
                            std::nullopt, latte(), &page);
        // Set by hand, as the page has no layout to stretch the sheet over it.
        sheet->setGeometry(page.rect());
        page.show();
        clock.advance(Millis{300});
        QCoreApplication::sendPostedEvents();
        const QString shot = QStringLiteral("chit_preview_%1_%2_%3")
                                 .arg(QLatin1String(wholeCart ? "cart" : "line"), QLatin1String(device.name),
                                      QLatin1String(look.name));
        const test::Shown shown = test::Shown::render(&page, shot);
        // The chit's lines as the kitchen will read them; the note runs past the paper's width and is
        // cut at its edge, as the printer cuts it.
        QStringList lines;
        // Trimmed because the indent of extras is only spaces. The note is skipped by its colon,
        // being the one line expected not to fit.
        for (const ChitLineView& line : chitLines(ar))
          if (!line.text().contains(QLatin1Char(':'))) lines << line.text().trimmed();
        EXPECT_TRUE(shown.whole(lines, QStringLiteral("kitchen-chit-paper"))) << shot.toStdString();
        const QString title = core->onTr(QString::fromLatin1(wholeCart ? "printing.cart_chit_preview" : "printing.chit_preview"));
        const QString print = core->onTr(QString::fromLatin1(wholeCart ? "printing.cart_chit" : "printing.chit"));
        const QString done = core->onTr(QStringLiteral("order.done"));
        EXPECT_TRUE(shown.whole({title, done})) << shot.toStdString();
        // On a phone the longer print label may be cut (it offers its text).
        if (QLatin1String(device.name) == QLatin1String("tablet")) {
          EXPECT_TRUE(shown.whole({print}, QStringLiteral("print-preview.print"))) << shot.toStdString();
        }
        // And while its print runs.
        core->holdSends = true;
        // Both sheets are held as plain widgets; the cast reaches the frame they share through
        // PreviewSheet.
        QTest::mouseClick(static_cast<PreviewSheet*>(sheet)->frame()->printButton(), Qt::LeftButton);
        clock.advance(Millis{300});
        QCoreApplication::sendPostedEvents();
        const test::Shown busy = test::Shown::render(&page, shot + QStringLiteral("_busy"));
        // The print button turns to its spinner; the sheet can still be left.
        EXPECT_TRUE(busy.whole({title, done})) << shot.toStdString();
        // The missing label is the proof that the button shows its busy face, while title and done
        // stay readable.
        EXPECT_TRUE(busy.absent({print})) << shot.toStdString();
        core->release.complete();
        // Lets the print finish while the page and its sheet still exist.
        clock.flush();
        // The cart chit comes next on the same core. With the completed one still in place its
        // send would go straight through and the busy picture would show an idle button.
        core->release = Completer<>();
      }
    }
  }
}

}  // namespace
}  // namespace kavro
