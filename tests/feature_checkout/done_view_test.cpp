// The done views after a charge: when they close by themselves (and when a print, a touch or a
// table keeps them open), clearing the table after the caller's own after-charge step, a queued sale
// turning sent on a sync tick, reprints, the sale's reference, and the views on screen.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "app_core/app_toast.h"
#include "app_core/core_access.h"
#include "app_core/fake_bluetooth_link.h"
#include "app_core/printer_service.h"
#include "app_core/receipt_printing.h"
#include "app_core/ticks.h"
#include "core_bridge/generated/api/all.h"
#include "core_bridge/kavro_error_message.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/clipped_text.h"
#include "design_system/design_support.h"
#include "design_system/gallery_scene.h"
#include "design_system/money.h"
#include "design_system/panel.h"
#include "design_system/single_child.h"
#include "design_system/theme.h"
#include "feature_checkout/after_charge.h"
#include "feature_checkout/done_view.h"
#include "feature_checkout/lan_printer.h"
#include "feature_checkout/overlay_host.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "test_support/fake_kavro_bridge.h"
#include "test_support/haptic_recorder.h"
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"
#include "toolkit/navigator.h"

namespace kavro {
namespace {

using OptText = std::optional<QString>;
constexpr Millis kSecond{1000};

// Builds a receipt with fixed amounts in minor units: 3000 tendered less 2500 due leaves the 500
// change. Tax is inclusive, so the subtotal equals the total. Tests vary only the id, the display
// reference and the queued flag; an empty display reference makes the sale's name come from
// elsewhere, such as the id or "R-77".
ReceiptView receipt(const QString& orderId, QString displayRef, bool queued = false) {
  return ReceiptView({.orderId = OrderId(orderId),
                      .displayRef = std::move(displayRef),
                      .reference = QStringLiteral("R-77"),
                      .methodLabel = QStringLiteral("Cash"),
                      .subtotalMinor = 2500,
                      .taxInclusive = true,
                      .taxRate = 0.15,
                      .totalMinor = 2500,
                      .cashTenderedMinor = 3000,
                      .changeMinor = 500,
                      .paidCash = true,
                      .queued = queued,
                      .createdAt = QStringLiteral("2026-12-14T13:05:00Z")});
}

// A cash sale of the counter cart with 5.00 change, its receipt printed.
ChargeOutcome cashSale() {
  // No table id is set on this outcome, which is what lets its card close by itself. Tests that
  // need a sale at a table add the id and the label afterwards.
  ChargeOutcome o{.target = kDefaultCartTarget};
  o.amountMinor = 2500;
  o.methodLabel = QStringLiteral("Cash");
  o.isCash = true;
  o.currency = QStringLiteral("SAR");
  o.paidAt = QStringLiteral("2026-12-14T13:05:00Z");
  o.receipt = receipt(QStringLiteral("rc-1234567890"), QStringLiteral("A-12"));
  // The same id as the one inside the receipt. Tests that swap the receipt for a queued one keep
  // this string, so the reads and the headline still speak of one sale.
  o.receiptId = OrderId(QStringLiteral("rc-1234567890"));
  o.changeMinor = 500;
  o.printState = PrintState::printed;
  return o;
}

// A table's bill settled while offline: no receipt, no receipt id.
ChargeOutcome queuedBill(OptText ref = QStringLiteral("B-1")) {
  // The table's id and label stand both in the bill target and on the outcome itself further down.
  // Keep the two in step: the clear tests expect a call for "tb-4" and a label of "T4".
  ChargeOutcome o{
      .target = BillChargeTarget{.ticket = TicketView({.id = TicketId(QStringLiteral("tk-1")),
                                                       .ref = std::move(ref),
                                                       .tableId = TableId(QStringLiteral("tb-4")),
                                                       .status = QStringLiteral("open"),
                                                       .covers = 2,
                                                       .totalMinor = 1800,
                                                       .openedAt = QStringLiteral("2026-12-14T12:00:00Z")}),
                                 .label = QStringLiteral("T4")}};
  // Queued without a receipt and without a receipt id, so a sync tick has nothing to read for this
  // outcome and it stays queued.
  o.queued = true;
  o.amountMinor = 1800;
  o.methodLabel = QStringLiteral("Card");
  o.currency = QStringLiteral("SAR");
  o.tableId = TableId(QStringLiteral("tb-4"));
  o.label = QStringLiteral("T4");
  return o;
}

// A core with a network printer whose sends and table clears can be held or refused, and whose
// receipt reads are scripted.
class DoneCore : public test::ReceiptPrinterCore {
 public:
  // When engaged, clearTable() stops on this future after logging its call, so a test can look at
  // the view while the clear is still running. Left empty, the clear answers at once.
  std::optional<Completer<>> holdClear;
  // Thrown by every clear while it is set. A test that wants the second try to succeed has to
  // reset it first.
  std::optional<KavroError> refuseClear;
  // Has to be set before anything reads a receipt: calling an empty std::function throws
  // std::bad_function_call. Tests that expect no read leave it empty.
  std::function<ReceiptView(const OrderId&)> receiptRead;

  DoneCore() {
    onOrderReceiptView = [this](const OrderId& id) {
      // Logged before the scripted read runs, so a read that throws still shows up in the calls.
      calls << QStringLiteral("read ") + id.wire();
      return receiptRead(id);
    };
  }

  QCoro::Task<void> clearTable(const TableId& tableId) override {
    calls << QStringLiteral("clear ") + tableId.wire();
    // The order matters: the call is already in the log while the clear waits here, and the
    // refusal below comes only after the wait, so a test could both hold a clear and then refuse
    // it.
    if (holdClear) co_await holdClear->future();
    if (refuseClear) throw *refuseClear;
  }
};

// Puts a view on a real PrinterService and provider container over a scripted core, with time
// under the test's control. Members are destroyed in reverse order, so the window and the views it
// owns go before the container, the printer and the core they use, and the fake clock goes last.
// Keep that order when adding members.
class DoneView : public ::testing::Test {
 protected:
  ScopedFakeClock clock;
  std::shared_ptr<DoneCore> core = std::make_shared<DoneCore>();
  std::shared_ptr<PrinterService> printer = std::make_shared<PrinterService>(
      core, std::make_shared<BtBackend>(std::make_shared<test::FakeBluetoothLink>()));
  ProviderContainer container{
      {bridgeProvider.overrideWithValue(core), printerServiceProvider.overrideWithValue(printer)}};
  QWidget window;
  // Each result the view gives, with the fake time it came at. The size tells how often the
  // callback ran, so a view that finished twice would show here.
  std::vector<std::pair<DoneCardResult, Millis>> finished;

  DoneView() {
    provideContainer(&window, container);
    window.resize(420, 800);
  }

  // The toast's words, or nothing while none shows.
  QString toastText() {
    // Read from the container rather than from a widget, so it also works after the card that
    // caused the toast has been deleted.
    const std::optional<ToastData> toast = container.read(appToastProvider);
    return toast ? toast->message : QString();
  }

  // Works for any view whose constructor takes the outcome, the result callback, the settings
  // callback and a parent, as DoneCard and DonePage do. No layout places the view, so it gets its
  // size by hand. The window owns it; the outcome is taken by value, so a test may change its own
  // copy afterwards and open another view.
  template <class View = DoneCard>
  View* open(ChargeOutcome outcome, std::function<void()> onPrinterSettings = {}) {
    auto* view = new View(
        std::move(outcome), [this](DoneCardResult r) { finished.emplace_back(r, clock.now()); }, onPrinterSettings,
        &window);
    view->setGeometry(0, 0, 420, view->sizeHint().height());
    view->show();
    window.show();
    clock.flush();
    return view;
  }
  // Gives null when no descendant has both this name and this type. tap() checks for that, but a
  // direct call on the result does not.
  template <class W = KavroButton>
  W* find(QWidget* view, const char* name) {
    return view->findChild<W*>(QString::fromLatin1(name));
  }
  // The flush lets work started by the click run on before the test looks at the result. A failed
  // ASSERT here leaves only this helper: the calling test goes on with its next line.
  void tap(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton);
    clock.flush();
  }
  std::optional<Millis> closedAt() const {
    return finished.empty() ? std::nullopt : std::optional<Millis>(finished.front().second);
  }
};

// --- closing by itself ---------------------------------------------------------------------------------

struct CloseCase {
  // Becomes part of the test's name, so it may hold only letters and digits here and must differ
  // from the other cases in its suite.
  const char* name;
  bool atTable = false;
  // The state the outcome starts with. It does not start a print: only printEndsAt attaches a
  // running one.
  PrintState printState = PrintState::printed;
  std::optional<Millis> printEndsAt{};  // the first print is still running until then
  // Read only when printEndsAt is set.
  PrintState printEnds = PrintState::printed;
  std::optional<Millis> touchAt{};
  std::optional<Millis> closes{};  // none: still open after a minute
};

class DoneViewClosing : public DoneView, public ::testing::WithParamInterface<CloseCase> {};

// Plays one case on the fake clock: opens the card, runs the print's end and the touch at their
// times, then moves on to one minute. Times count from the moment the card is open, so a case's
// expected close can be read straight from its row.
TEST_P(DoneViewClosing, ClosesOnlyWhenNothingNeedsTheTeller) {
  const CloseCase& c = GetParam();
  ChargeOutcome outcome = cashSale();
  if (c.atTable) {
    outcome.tableId = TableId(QStringLiteral("tb-4"));
    outcome.label = QStringLiteral("T4");
  }
  outcome.printState = c.printState;
  // Declared outside the condition because it has to outlive the card's wait and is completed once
  // more at the end of the test.
  Completer<PrintResult> print;
  if (c.printEndsAt) outcome = outcome.copy(print.future());
  DoneCard* card = open(outcome);
  const Millis start = clock.now();
  // Takes a time since the opening, not a step. With the clock at 2 seconds, until(60000) advances
  // by the remaining 58000. The target must not lie before the current time.
  const auto until = [&](Millis at) { clock.advance(start + at - clock.now()); };
  std::vector<std::pair<Millis, std::function<void()>>> steps;
  if (c.printEndsAt) steps.emplace_back(*c.printEndsAt, [&] { print.complete(c.printEnds); });
  if (c.touchAt) steps.emplace_back(*c.touchAt, [&] { QTest::mousePress(card, Qt::LeftButton); });
  // The print's end is added first whatever its time, so the steps need sorting: with the print
  // ending at 3 seconds and the touch at 1, the touch must come first, or the clock would have to
  // run backwards.
  std::sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [at, step] : steps) {
    // Looked at before the clock moves, so a close on the way to a step does not stop that step.
    // With the print ending at 7 seconds the card closes at 6 and the print still completes, one
    // second after the close.
    if (!finished.empty()) break;
    until(at);
    step();
    clock.flush();
  }
  until(Millis{60000});
  if (c.closes) {
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished.front().first, DoneCardResult::notYet);
    EXPECT_EQ(*closedAt() - start, *c.closes);
  } else {
    EXPECT_TRUE(finished.empty());
  }
  // In cases whose print has already ended this completes it a second time, so the test also
  // relies on a repeated completion being harmless.
  print.complete(PrintState::printed);  // a late print result changes nothing
  clock.flush();
}

// A close is due six seconds after the opening, or six after a print that ended well: ending at 2
// gives 8. A print still running at 6 does not delay it. The rows without a close time expect the
// card to be open after the full minute, because of a print that did not end well, a touch or a
// table.
INSTANTIATE_TEST_SUITE_P(
    Cases, DoneViewClosing,
    ::testing::Values(
        CloseCase{.name = "PrintedCashSale", .closes = 6 * kSecond},
        CloseCase{.name = "PrintEndingAfterTwoSecondsStartsTheSixAgain",
                  .printState = PrintState::printing, .printEndsAt = 2 * kSecond, .closes = 8 * kSecond},
        CloseCase{.name = "PrintStillRunningDoesNotHoldIt",
                  .printState = PrintState::printing, .printEndsAt = 7 * kSecond, .closes = 6 * kSecond},
        CloseCase{.name = "FailedPrintHoldsIt",
                  .printState = PrintState::printing, .printEndsAt = 2 * kSecond, .printEnds = PrintState::failed},
        CloseCase{.name = "NoPrinterHoldsIt",
                  .printState = PrintState::printing, .printEndsAt = 1 * kSecond, .printEnds = PrintState::noPrinter},
        CloseCase{.name = "FailedFromTheStart", .printState = PrintState::failed},
        CloseCase{.name = "UnconfirmedPrintHoldsIt",
                  .printState = PrintState::printing, .printEndsAt = 2 * kSecond, .printEnds = PrintState::unconfirmed},
        CloseCase{.name = "TouchWhilePrintingKeepsItOpen", .printState = PrintState::printing,
                  .printEndsAt = 3 * kSecond, .touchAt = 1 * kSecond},
        CloseCase{.name = "TouchAfterwards", .touchAt = 5 * kSecond},
        CloseCase{.name = "SaleAtATable", .atTable = true}),
    [](const auto& info) { return std::string(info.param.name); });

// Tapping the row must call the settings callback and give no result. The card then has to outlast
// ten times its usual six seconds, since a receipt that was not printed still needs the teller.
TEST_F(DoneView, NoPrinterOffersThePrinterSettingsWithoutClosing) {
  int opened = 0;
  ChargeOutcome outcome = cashSale();
  outcome.printState = PrintState::noPrinter;
  DoneCard* card = open(outcome, [&] { ++opened; });
  PrintStatusRow* status = donePrintStatus(*card->facts());
  ASSERT_TRUE(status->isVisible());
  // This fixture sets no texts on the core, so a translated label reads as its key in angle
  // brackets. Tests can then compare keys without depending on any language.
  EXPECT_EQ(status->text(), QStringLiteral("<charge.not_printed>"));
  EXPECT_TRUE(status->opensSettings());
  tap(status);
  EXPECT_EQ(opened, 1);
  clock.advance(Millis{60000});
  EXPECT_TRUE(finished.empty());
  // Without a way to the settings the row is only a notice.
  DoneCard* other = open(outcome);
  EXPECT_FALSE(donePrintStatus(*other->facts())->opensSettings());
}

// --- clearing the table --------------------------------------------------------------------------------

TEST_F(DoneView, ClearingATableFinishesCleared) {
  test::HapticRecorder haptics;
  DonePage* page = open<DonePage>(queuedBill());
  EXPECT_FALSE(find(page, "done-new-sale")->isVisible());
  EXPECT_EQ(find<KavroRoleText>(page, "done.question")->label().text(), QStringLiteral("T4 <charge.cleared_q>"));
  // Keeps the first clear running so that the second tap meets it. Without the hold the first tap
  // would finish the view before the second one came.
  core->holdClear.emplace();
  tap(find(page, "done-cleared"));
  tap(find(page, "done-cleared"));  // a second press while the first runs is ignored
  EXPECT_EQ(core->calls, QStringList{"clear tb-4"});
  EXPECT_FALSE(find(page, "done-cleared")->isButtonEnabled());
  // Drops whatever the taps themselves caused, so the check below sees only the haptic that
  // belongs to the finished clear.
  haptics.events.clear();
  core->holdClear->complete();
  clock.flush();
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished.front().first, DoneCardResult::cleared);
  EXPECT_EQ(haptics.events, std::vector<std::string>{"impact"});
}

// A refused clear must leave the view open, with the reason in the banner and the button working.
// The second tap makes a second call for the same table, and only that one finishes the view.
TEST_F(DoneView, AFailedClearShowsWhyAndMayBeTriedAgain) {
  DoneCard* card = open(queuedBill());
  // The card puts the table's label on the button itself, while the page shows it in a question
  // above the button.
  EXPECT_EQ(find(card, "done-cleared")->label(), QStringLiteral("T4 · <charge.cleared>"));
  const KavroError offline = KavroError::transient(QStringLiteral("offline"));
  core->refuseClear = offline;
  tap(find(card, "done-cleared"));
  auto* banner = find<NoticeBanner>(card, "done.clear-error");
  ASSERT_TRUE(banner->isVisible());
  EXPECT_EQ(banner->text(), KavroErrorMessage::humanMessage(*core, offline));
  EXPECT_TRUE(finished.empty());
  core->refuseClear.reset();
  tap(find(card, "done-cleared"));
  EXPECT_EQ(core->calls, (QStringList{"clear tb-4", "clear tb-4"}));
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished.front().first, DoneCardResult::cleared);
}

// The step and the view meet in the AfterChargeSteps object of the shared container, under the
// table's id. The clear has to wait for a step running for its own table, or the two could reach
// the core in the wrong order.
TEST_F(DoneView, TheClearWaitsForTheCallersAfterChargeStep) {
  const std::shared_ptr<AfterChargeSteps> steps = container.read(afterChargeStepsProvider);
  Completer<> marked;
  // The future is passed as an argument and not captured: a coroutine keeps its parameters in its
  // own frame, while captures live in the lambda object, which is a temporary here and is gone
  // before the wait ends.
  launch(steps->run(TableId(QStringLiteral("tb-4")), [](Future<void> f) -> QCoro::Task<> { co_await f; }(marked.future())),
         "after charge");
  DonePage* page = open<DonePage>(queuedBill());
  tap(find(page, "done-cleared"));
  EXPECT_TRUE(core->calls.isEmpty()) << "the dirty mark has not landed yet";
  marked.complete();
  clock.flush();
  EXPECT_EQ(core->calls, QStringList{"clear tb-4"});
  EXPECT_FALSE(steps->isRunning(TableId(QStringLiteral("tb-4"))));
  EXPECT_EQ(finished.size(), 1u);
}

// The card is deleted while its clear is suspended in the core. When the answer comes, the
// continuation must touch neither the card nor its result callback, so no result may be recorded.
TEST_F(DoneView, AClearAnsweredAfterTheViewClosedChangesNothing) {
  core->holdClear.emplace();
  DoneCard* card = open(queuedBill());
  tap(find(card, "done-cleared"));
  delete card;
  core->holdClear->complete();
  clock.flush();
  EXPECT_TRUE(finished.empty());
}

// --- a queued sale -------------------------------------------------------------------------------------

TEST_F(DoneView, AQueuedSaleTurnsSentOnTheSyncTickThatFindsItSent) {
  ChargeOutcome outcome = cashSale();
  outcome.queued = true;
  // With no display reference yet, the headline falls back to the first eight characters of the
  // id: "rc-1234567890" gives "#rc-12345".
  outcome.receipt = receipt(QStringLiteral("rc-1234567890"), QString(), true);
  DoneCard* card = open(outcome);
  // The two escapes are the Unicode left-to-right isolate and its closing mark. They keep the
  // reference in its own order inside right-to-left text, so they are part of the expected string.
  EXPECT_EQ(doneHeadline(*card->facts()), QStringLiteral("<sync.queued> · \u2066#rc-12345\u2069"));
  EXPECT_TRUE(doneDetails(*card->facts()).endsWith(QStringLiteral(" · <charge.will_send>")));
  EXPECT_EQ(doneMark(*card->facts())->objectName(), QStringLiteral("done.queued-mark"));
  EXPECT_TRUE(core->calls.isEmpty()) << "the first check waits for a tick";
  // The amount and the method do not run together.
  QList<QWidget*> details;
  // Widgets four pixels wide or less are passed over, so that a narrow spacer does not count as
  // one of the texts being compared.
  for (QWidget* w : card->findChild<QWidget*>(QStringLiteral("done.details"))->findChildren<QWidget*>())
    if (w->isVisible() && w->width() > 4) details << w;
  ASSERT_GE(details.size(), 2);
  // QRect::right() is the last pixel inside the rectangle, not the first one after it. A first
  // text 50 wide at x 0 has its right at 49, so the next must start at 53 or later, leaving at
  // least three free pixels.
  EXPECT_GE(details[1]->x() - details[0]->geometry().right(), 4);

  int reads = 0;
  // Scripted by the number of the read: the first throws, the second answers still queued with no
  // display reference, and the third answers sent as "A-31".
  core->receiptRead = [&](const OrderId& id) {
    ++reads;
    if (reads == 1) throw KavroError::transient(QStringLiteral("offline"));
    return receipt(id.wire(), reads == 2 ? QString() : QStringLiteral("A-31"), reads == 2);
  };
  const auto tick = [&] {
    container.notifier(syncTickProvider).bump();
    clock.flush();
  };
  // Uses up four of the six seconds before the sale turns sent. The ticks below take no time, so
  // the count taken up again at the end can be told apart from the first one.
  clock.advance(4 * kSecond);  // counting
  tick();  // the read fails: nothing shown, the next tick tries again
  tick();  // still queued
  EXPECT_TRUE(card->isQueued());
  tick();  // sent
  EXPECT_FALSE(card->isQueued());
  EXPECT_EQ(reads, 3);
  EXPECT_EQ(doneHeadline(*card->facts()), QStringLiteral("<charge.sale> \u2066#A-31\u2069 · SAR 25.00"));
  EXPECT_EQ(doneMark(*card->facts())->objectName(), QStringLiteral("done.settle-mark"));
  EXPECT_FALSE(doneDetails(*card->facts()).contains(QStringLiteral("will_send")));
  tick();
  EXPECT_EQ(reads, 3) << "a sent sale stops watching";
  // Still counting: the six seconds started again when it turned sent.
  clock.advance(5 * kSecond);
  EXPECT_TRUE(finished.empty());
  clock.advance(1 * kSecond);
  EXPECT_EQ(finished.size(), 1u);
}

// Unlike a queued sale with a receipt, a bill has no id to look up, so a tick must cause no read
// at all. Its headline uses the bill's own reference without a hash, and with no receipt there is
// neither a print status nor a reprint.
TEST_F(DoneView, AQueuedBillStaysQueued) {
  DoneCard* card = open(queuedBill());
  container.notifier(syncTickProvider).bump();
  clock.advance(kSecond);
  EXPECT_TRUE(card->isQueued());
  EXPECT_TRUE(core->calls.isEmpty());
  EXPECT_EQ(doneHeadline(*card->facts()), QStringLiteral("<sync.queued> · \u2066B-1\u2069"));
  EXPECT_FALSE(donePrintStatus(*card->facts())->isVisible());
  EXPECT_FALSE(find(card, "done.reprint")->isVisible());
}

// --- reprint, points, reference -------------------------------------------------------------------------

TEST_F(DoneView, ReprintIsRefusedWhilePrintingAndNeverKicksTheDrawer) {
  DoneCard* card = open(cashSale());
  QTest::mousePress(card, Qt::LeftButton);  // held open, so the print's end does not close it
  core->holdSends = true;
  tap(find(card, "done.reprint"));
  EXPECT_EQ(card->printState(), PrintState::printing);
  EXPECT_FALSE(find(card, "done.reprint")->isButtonEnabled());
  // Called directly, past the disabled button, so the refusal has to come from the view itself.
  // The log then holds one render and one send, and no opening of the drawer.
  card->reprint();
  core->release.complete();
  clock.flush();
  EXPECT_EQ(core->calls, (QStringList{"render rc-1234567890", "send receipt"}));
  EXPECT_EQ(card->printState(), PrintState::printed);
  EXPECT_EQ(donePrintStatus(*card->facts())->text(), QStringLiteral("<charge.printed>"));
  EXPECT_EQ(toastText(), QStringLiteral("<receipt.printed>")) << "the reprint tells its outcome";
}

// A print that failed says the printer's reason after "Print failed", when the printer gave one: on the
// charge's own print and on a reprint alike.
struct FailedPrintCase {
  const char* name;
  // Given to the core as the text of a transient error. The printer's known phrases turn into a
  // translated reason; other words leave only the bare failure.
  const char* coreSays;  // the core's failure of the send
  // Holds a non-ASCII separator, so it has to be read as UTF-8; Latin-1 would garble it.
  const char* shows;
};

class DoneViewFailedPrint : public DoneView, public ::testing::WithParamInterface<FailedPrintCase> {};

// Runs the charge's own print and then a reprint against a core that keeps refusing sends. Both
// must show the same words on the card, and the reprint must also put them in a toast.
TEST_P(DoneViewFailedPrint, SaysThePrintersReason) {
  const FailedPrintCase& c = GetParam();
  core->refuseSends = KavroError::transient(QString::fromLatin1(c.coreSays));
  // The charge's print, as the checkout hands it over while it runs.
  ChargeOutcome sale = cashSale();
  // Copies of a completer share one future: the card waits on it through the outcome, while the
  // coroutine below completes its own copy. That is how the card learns the reason as well as the
  // failure.
  Completer<PrintResult> first;
  DoneCard* card = open(sale.copy(first.future()));
  QTest::mousePress(card, Qt::LeftButton);  // held open
  launch([](std::shared_ptr<DoneCore> core, std::shared_ptr<PrinterService> printer, ReceiptView receipt,
            Completer<PrintResult> done) -> QCoro::Task<> {
    done.complete(co_await printReceiptView(core, printer, receipt, true));
  }(core, printer, *sale.receipt, first));
  clock.flush();
  EXPECT_EQ(card->printState(), PrintState::failed);
  EXPECT_EQ(donePrintStatus(*card->facts())->text(), QString::fromUtf8(c.shows));
  tap(find(card, "done.reprint"));
  clock.flush();
  EXPECT_EQ(card->printState(), PrintState::failed);
  EXPECT_EQ(donePrintStatus(*card->facts())->text(), QString::fromUtf8(c.shows)) << "the reprint";
  EXPECT_EQ(toastText(), QString::fromUtf8(c.shows)) << "the reprint's toast";
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, DoneViewFailedPrint,
    ::testing::Values(
        FailedPrintCase{"PaperOut", "the printer is out of paper", "<receipt.print_failed> · <settings.printer_paper_out>"},
        FailedPrintCase{"CoverOpen", "the printer's cover is open",
                        "<receipt.print_failed> · <settings.printer_cover_open>"},
        FailedPrintCase{"StoppedAnswering", "the printer stopped answering",
                        "<receipt.print_failed> · <settings.printer_stopped_answering>"},
        // Words of the connection, not of the printer: no reason to tell.
        FailedPrintCase{"Unreachable", "could not reach the printer at 10.0.0.7:9100: Connection refused",
                        "<receipt.print_failed>"}),
    [](const auto& info) { return std::string(info.param.name); });

// A receipt the printer took without confirming it may be on paper: the card says so with the printer's
// reason, and stays open.
TEST_F(DoneView, AnUnconfirmedPrintSaysSoAndStaysOpen) {
  // The words before the colon make this an unconfirmed print and not a failed one, and the words
  // after it give the reason. The refusal stays set, so the reprint later in the test meets it
  // too.
  core->refuseSends = KavroError::transient(QStringLiteral("sent, not confirmed: the printer stopped answering"));
  ChargeOutcome sale = cashSale();
  Completer<PrintResult> first;
  // On a screen that can show sheets, as in the shell.
  auto* screen = new Navigator(&window);
  screen->setGeometry(0, 0, 420, 800);
  // Made before the route so that the card can be its child. The route's builder only hands back
  // this same widget, which puts the card below the Navigator that the reprint's question needs.
  auto* home = new QWidget;
  screen->pushRoute(std::make_unique<PageRoute>([home] { return home; }, Route::Settings{"home"}));
  auto* card = new DoneCard(
      sale.copy(first.future()), [this](DoneCardResult r) { finished.emplace_back(r, clock.now()); }, {}, home);
  card->setGeometry(0, 0, 420, card->sizeHint().height());
  card->show();
  screen->show();
  window.show();
  clock.flush();
  launch([](std::shared_ptr<DoneCore> core, std::shared_ptr<PrinterService> printer, ReceiptView receipt,
            Completer<PrintResult> done) -> QCoro::Task<> {
    done.complete(co_await printReceiptView(core, printer, receipt, true));
  }(core, printer, *sale.receipt, first));
  clock.flush();
  EXPECT_EQ(card->printState(), PrintState::unconfirmed);
  EXPECT_EQ(donePrintStatus(*card->facts())->text(),
            QStringLiteral("<printing.unconfirmed> · <settings.printer_stopped_answering>"));
  const auto sends = [this] { return core->calls.count(QStringLiteral("send receipt")); };
  EXPECT_EQ(sends(), 1);
  EXPECT_FALSE(core->calls.contains(QStringLiteral("drawer"))) << "the drawer waits for a confirmed receipt";

  // The receipt may be on paper already: a reprint asks first. Backing out sends nothing; confirming sends it.
  const auto answer = [&](const char* button) {
    // Expects exactly one send so far, so it can be used only until a reprint has been confirmed;
    // a further call after "modal-primary" would fail its first check. The one-second advances
    // give the sheet time to come and go.
    tap(find(card, "done.reprint"));
    clock.advance(Millis{1000});
    EXPECT_EQ(sends(), 1) << "nothing goes before the person answers";
    // The sheet answered first may still be in the tree, hidden: press the one on screen.
    QWidget* shown = nullptr;
    for (QWidget* w : window.findChildren<QWidget*>(QString::fromLatin1(button)))
      if (w->isVisible()) shown = w;
    ASSERT_NE(shown, nullptr) << "the reprint asks first";
    tap(shown);
    clock.advance(Millis{1000});
  };
  answer("modal-secondary");
  EXPECT_EQ(sends(), 1) << "backed out";
  answer("modal-primary");
  EXPECT_EQ(sends(), 2) << "printed again once confirmed";

  // The confirmed reprint was refused in the same way, so the card still has something to tell and
  // must outlast the minute.
  clock.advance(Millis{60000});
  EXPECT_TRUE(finished.empty());
}

// Deleting the card does not call back a send already handed to the printer. The print runs to its
// end, and its outcome reaches the teller through the toast, which lives in the container.
TEST_F(DoneView, AReprintEndingAfterTheViewClosedIsDropped) {
  DoneCard* card = open(cashSale());
  core->holdSends = true;
  tap(find(card, "done.reprint"));
  delete card;
  core->release.complete();
  clock.flush();
  EXPECT_EQ(core->calls, (QStringList{"render rc-1234567890", "send receipt"}));
  EXPECT_EQ(toastText(), QStringLiteral("<receipt.printed>")) << "the toast outlives the card";
}

struct PointsCase {
  const char* name;
  bool loyaltyOn;
  std::optional<OrderId> orderId;
  std::optional<OrderId> receiptId;
  // Either id is enough to identify the sale, but loyalty must be on as well.
  bool offered;
};

class DoneViewPoints : public DoneView, public ::testing::WithParamInterface<PointsCase> {};

TEST_P(DoneViewPoints, AddPointsIsOfferedForAnIdentifiedSaleWithLoyaltyOn) {
  ChargeOutcome outcome = cashSale();
  outcome.loyaltyOn = GetParam().loyaltyOn;
  outcome.orderId = GetParam().orderId;
  // Assigned even when the case has none: cashSale() sets a receipt id, and leaving it there would
  // make the "NeitherId" case offer points.
  outcome.receiptId = GetParam().receiptId;
  DonePage* page = open<DonePage>(outcome);
  EXPECT_EQ(page->offersPoints(), GetParam().offered);
  EXPECT_EQ(find(page, "done.add-points")->isVisible(), GetParam().offered);
}

INSTANTIATE_TEST_SUITE_P(Cases, DoneViewPoints,
                         ::testing::Values(PointsCase{"OrderId", true, OrderId(QStringLiteral("ord-1")), std::nullopt, true},
                                           PointsCase{"ReceiptId", true, std::nullopt, OrderId(QStringLiteral("rc-1")), true},
                                           PointsCase{"LoyaltyOff", false, OrderId(QStringLiteral("ord-1")), std::nullopt, false},
                                           PointsCase{"NeitherId", true, std::nullopt, std::nullopt, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefCase {
  const char* name;
  std::optional<ReceiptView> receipt;
  bool queued;
  std::optional<OrderId> receiptId;
  std::optional<qint64> number;
  // An empty string means the sale has no name to show, and then not even the hash may appear.
  const char* expected;
  bool bill = false;  // a table's bill (with the reference below) rather than the counter cart
  OptText billRef{};
};

class DoneSaleRef : public ::testing::TestWithParam<RefCase> {};

// Overwrites the receipt, the receipt id and the number with the row's values, so an empty one
// removes what the helper had filled in. The receipt and the queued flag are also passed
// separately, and it is the row's flag that counts, not the one on the outcome.
TEST_P(DoneSaleRef, NamesTheSale) {
  ChargeOutcome outcome = GetParam().bill ? queuedBill(GetParam().billRef) : cashSale();
  outcome.receipt = GetParam().receipt;
  outcome.receiptId = GetParam().receiptId;
  outcome.number = GetParam().number;
  EXPECT_EQ(doneSaleRef(outcome, GetParam().receipt, GetParam().queued), QString::fromUtf8(GetParam().expected));
}

// The rows show what wins. A display reference beats the number 9. A queued receipt without one
// uses up to eight characters of its id, and a sent one its own reference, without a hash. With no
// receipt the bill's reference, the receipt id or the number is used. An empty id or reference
// counts as none.
INSTANTIATE_TEST_SUITE_P(
    Cases, DoneSaleRef,
    ::testing::Values(
        RefCase{"DisplayRef", receipt(QStringLiteral("rc-1"), QStringLiteral("A-12")), false, std::nullopt, 9, "#A-12"},
        RefCase{"QueuedReceiptFirstEight", receipt(QStringLiteral("rc-1234567890"), QString(), true), true,
                OrderId(QStringLiteral("rc-1234567890")), std::nullopt, "#rc-12345"},
        RefCase{"QueuedShortIdWhole", receipt(QStringLiteral("rc-9"), QString(), true), true, OrderId(QStringLiteral("rc-9")),
                std::nullopt, "#rc-9"},
        RefCase{"ReceiptReference", receipt(QStringLiteral("rc-1"), QString()), false, std::nullopt, std::nullopt,
                "R-77"},
        RefCase{"QueuedBillByItsReference", std::nullopt, true, std::nullopt, std::nullopt, "B-1", true,
                QStringLiteral("B-1")},
        RefCase{"QueuedBillWithoutReference", std::nullopt, true, std::nullopt, std::nullopt, "", true, std::nullopt},
        RefCase{"QueuedBillEmptyReference", std::nullopt, true, std::nullopt, std::nullopt, "", true, QString()},
        RefCase{"QueuedEmptyReceiptId", std::nullopt, true, OrderId(), std::nullopt, ""},
        RefCase{"NoReceiptShortId", std::nullopt, true, OrderId(QStringLiteral("abc")), std::nullopt, "#abc"},
        RefCase{"NoReceiptNumber", std::nullopt, false, std::nullopt, 42, "#42"},
        RefCase{"Nothing", std::nullopt, false, std::nullopt, std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DoneView, ChangeIsShownOnlyForCashWithChange) {
  ChargeOutcome outcome = cashSale();
  DoneCard* withChange = open(outcome);
  EXPECT_EQ(doneDetails(*withChange->facts()), QStringLiteral("Cash · <charge.change_short> SAR 5.00"));
  // The 500 of change stays on the outcome on purpose: the method not being cash must be enough to
  // hide it.
  outcome.isCash = false;
  outcome.methodLabel = QStringLiteral("Card");
  DoneCard* card = open(outcome);
  EXPECT_EQ(doneDetails(*card->facts()), QStringLiteral("Card"));
}

// The lowest row of `image` inside `box` holding ink well darker than the white ground.
int inkBottom(const QImage& image, const QRect& box) {
  const int background = 255;
  // Goes upwards from the bottom, so the first hit is the lowest ink. The difference of more than
  // 100 from white asks for a grey below 155, which skips pale smoothed edges. The box is cut to
  // the image at the right and bottom only. The result is -1 when nothing dark is found.
  for (int y = std::min(box.bottom(), image.height() - 1); y >= box.top(); --y)
    for (int x = box.left(); x <= std::min(box.right(), image.width() - 1); ++x)
      if (background - qGray(image.pixel(x, y)) > 100) return y;
  return -1;
}

TEST_F(DoneView, TheHeadlinesFacesStandOnOneBaseline) {
  // Real English texts are needed here, because the bracketed keys shown otherwise have letters
  // that reach below the baseline and would spoil the measurement.
  core->onTr = [texts = test::textsOf(QStringLiteral("en"))](const QString& key) {
    return texts.value(key).toString(key);
  };
  DoneCard* view = open(cashSale());
  auto* headline = view->findChild<QWidget*>(QStringLiteral("done-headline"));
  ASSERT_NE(headline, nullptr);
  // "Sale ", "#A-12" and "SAR 25.00": none reaches below its baseline.
  auto* lead = qobject_cast<QWidget*>(headline->children().value(1));
  auto* ref = view->findChild<QWidget*>(QStringLiteral("done.ref"));
  MoneyText* amount = nullptr;
  for (QWidget* child : headline->findChildren<QWidget*>())
    if (auto* money = dynamic_cast<MoneyText*>(child)) amount = money;
  ASSERT_TRUE(lead && ref && amount);
  // The lead is picked by its place among the children, so its text is checked to be sure the
  // right widget is measured. A change in the order of the headline's children stops the test
  // here.
  ASSERT_EQ(static_cast<KavroClippedText*>(lead)->label().text(), QStringLiteral("Sale "));
  QImage image(headline->size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  // Draws the children without the headline's own background, so the white fill stays the ground
  // that inkBottom() compares against.
  headline->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  const int leadInk = inkBottom(image, lead->geometry());
  const int refInk = inkBottom(image, ref->geometry());
  const int amountInk = inkBottom(image, amount->geometry());
  // No ink gives -1 for each part, and three missing texts would then seem to share a baseline.
  ASSERT_GT(leadInk, 0);
  EXPECT_NEAR(refInk, leadInk, 1);
  EXPECT_NEAR(amountInk, leadInk, 1);
}

// --- opening them -----------------------------------------------------------------------------------------

TEST_F(DoneView, TheCardClosesWithNotYetOnATapOutsideAndThePageGivesItsResult) {
  test::OverlayHost host(container);
  std::optional<DoneCardResult> result;
  launchFor(host.home, showDoneCard(host.home, cashSale()), [&](DoneCardResult r) { result = r; });
  clock.advance(kSecond);
  ASSERT_NE(host.find<DoneCard>("done-card"), nullptr);
  // A point meant to lie outside the card; the tap there must close it with a result, not leave
  // the caller waiting. If the card or the host changes size, check that this point is still
  // outside.
  QTest::mouseClick(host.home, Qt::LeftButton, {}, QPoint(200, 700));
  clock.advance(kSecond);
  EXPECT_EQ(result, DoneCardResult::notYet);

  // Without a panel host the page is the card.
  result.reset();
  launchFor(host.home, showDonePage(host.home, queuedBill()), [&](DoneCardResult r) { result = r; });
  clock.advance(kSecond);
  auto* card = host.find<DoneCard>("done-card");
  ASSERT_NE(card, nullptr);
  tap(find(card, "done-cleared"));
  clock.advance(kSecond);
  EXPECT_EQ(result, DoneCardResult::cleared);
}

// --- screens ---------------------------------------------------------------------------------------------

struct Shot {
  const char* name;
  // A function and not a value, because each view takes its outcome over and the same shot is
  // opened once per look and device.
  std::function<ChargeOutcome()> outcome;
  // Makes the test call clear() on the open view, and also marks the shot as a table's bill when
  // the expected words are chosen.
  bool clearFails = false;
  QStringList shows;            // as they are
  QList<const char*> saysKeys;  // the texts of these keys
};

// Draws every shot in each look as a card at phone and tablet size and as a page, which makes 6
// times 3, or 18 pictures per look, and checks that the expected words are shown whole. The texts
// come from the language of the look, so right-to-left looks are checked in Arabic.
TEST(DoneViewGallery, CardsAndPages) {
  ScopedFakeClock clock;
  const std::vector<Shot> shots{
      {"cash_change", [] { return cashSale(); }, false, {"#A-12", "25.00", "5.00"}, {"charge.reprint"}},
      {"queued",
       [] {
         ChargeOutcome o = cashSale();
         o.queued = true;
         o.receipt = receipt(QStringLiteral("rc-1234567890"), QString(), true);
         o.loyaltyOn = true;
         return o;
       },
       false,
       {"#rc-12345", "25.00", "5.00"},
       {"charge.will_send", "loyalty.add_points", "charge.reprint"}},
      {"print_failed",
       [] {
         ChargeOutcome o = cashSale();
         o.printState = PrintState::failed;
         return o;
       },
       false,
       {"#A-12", "25.00"},
       {"charge.reprint"}},
      {"no_printer",
       [] {
         ChargeOutcome o = cashSale();
         o.printState = PrintState::noPrinter;
         return o;
       },
       false,
       {"#A-12", "25.00"},
       {}},
      {"table", [] { return queuedBill(); }, false, {"B-1", "18.00"}, {"charge.will_send", "charge.cleared"}},
      {"clear_failed", [] { return queuedBill(); }, true, {"18.00"}, {"charge.will_send", "charge.cleared", "err.network"}},
  };
  struct Device {
    const char* name;
    QSize size;
  };
  for (const test::Look& look : test::kLooks) {
    auto core = std::make_shared<DoneCore>();
    const QJsonObject texts = test::textsOf(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    core->onTr = [texts](const QString& key) { return texts.value(key).toString(key); };
    // Set for all shots, but it matters only for those that call clear().
    core->refuseClear = KavroError::transient(QStringLiteral("offline"));
    ProviderContainer container{{bridgeProvider.overrideWithValue(core)}};
    for (const Shot& shot : shots) {
      for (const Device& device : {Device{"phone", {390, 420}}, Device{"tablet", {820, 640}}, Device{"page", {420, 640}}}) {
        test::ThemedPage screen(look);
        provideContainer(&screen, container);
        screen.resize(device.size);
        const bool page = QLatin1String(device.name) == QLatin1String("page");
        DoneSale* view = page ? static_cast<DoneSale*>(new DonePage(shot.outcome(), [](DoneCardResult) {},
                                                                    [] {}, &screen))
                              : new DoneCard(shot.outcome(), [](DoneCardResult) {}, [] {}, &screen);
        const int inset = QLatin1String(device.name) == QLatin1String("tablet") ? 24 : 16;
        if (page) {
          view->setGeometry(screen.rect());
        } else {
          // The height of 10 is a placeholder until the content has been measured below. The width
          // is final: 390 less two insets of 16 gives 358 on the phone, and 820 less two of 24
          // gives 772 on the tablet.
          view->setGeometry(inset, 24, device.size.width() - 2 * inset, 10);
        }
        screen.show();
        clock.advance(Millis{50});
        // Called before the longer wait, so the refusal has come back and its banner takes part in
        // the measured height.
        if (shot.clearFails) view->clear();
        clock.advance(Millis{1200});
        // Delivers pending layout requests first; otherwise the height below could be taken from a
        // layout that does not yet count the latest changes.
        QCoreApplication::sendPostedEvents();
        // heightForWidth() is not positive when the height does not depend on the width, and then
        // the size hint is used. A page keeps the full screen instead.
        if (!page) view->resize(view->width(), view->heightForWidth(view->width()) > 0
                                                   ? view->heightForWidth(view->width())
                                                   : view->sizeHint().height());
        clock.advance(Millis{50});
        QCoreApplication::sendPostedEvents();
        const test::Shown shown =
            test::Shown::render(&screen, QStringLiteral("done_%1_%2_%3")
                                             .arg(QLatin1String(shot.name), QLatin1String(device.name),
                                                  QLatin1String(look.name)));
        QStringList says = shot.shows;
        for (const char* key : shot.saysKeys) says << texts.value(QLatin1String(key)).toString();
        // A sale closes with the way to the next one; a table's bill asks whether the table was cleared.
        const bool tableBill = QLatin1String(shot.name) == QLatin1String("table") || shot.clearFails;
        // Only the page words it differently for a table's bill; on a card the new-sale words are
        // expected for such a bill too.
        says << texts.value(QLatin1String(page && tableBill ? "charge.not_yet" : "charge.new_sale")).toString();
        EXPECT_TRUE(shown.whole(says)) << shot.name << " " << device.name << " " << look.name;
      }
    }
  }
}

}  // namespace
}  // namespace kavro
