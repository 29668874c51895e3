// Printing core-rendered bytes: the receipt with its drawer kick and 15 s bound, line and cart chits
// with their routes and kitchen notes, a fired round's chits, and the toasts that tell the outcome.
// Against a scripted core on a fake clock, and once through simcore to a printer on the loopback.
#include <gtest/gtest.h>

#include "app_core/app_state_support.h"
#include "app_core/app_toast.h"
#include "app_core/fake_bluetooth_link.h"
#include "app_core/printer_service.h"
#include "app_core/receipt_printing.h"
#include "core_bridge/generated/api/all.h"
#include "test_support/loopback_printer.h"
#include "test_support/printer_bytes.h"
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using OptText = std::optional<QString>;
using OptCart = std::optional<CartId>;

// A missing cart is logged as "-", so an expected call such as "chit - - A7 32" also proves that
// no cart id was passed on.
QString cartText(const OptCart& cart) { return cart ? cart->wire() : QStringLiteral("-"); }
// Default host of configure(). The device config built there names no port, yet the expected sends
// show 9100 after this host.
const QString kHost = QStringLiteral("10.0.0.7");

// The amounts agree with each other: 300 with 15 % tax inside holds 300 - 300 / 1.15 = 39 of tax,
// and 500 tendered for 300 leaves 200 to give back. A card receipt has both cash amounts at 0.
ReceiptView receipt(bool paidCash) {
  return ReceiptView({.orderId = OrderId(QStringLiteral("ord-7")),
                      .number = 7,
                      .displayRef = QStringLiteral("7"),
                      .lines = {ReceiptLineView({.name = QStringLiteral("Water"),
                                                 .qty = 1,
                                                 .lineTotalMinor = 300,
                                                 .kind = QStringLiteral("item")})},
                      .methodLabel = paidCash ? QStringLiteral("Cash") : QStringLiteral("Card"),
                      .subtotalMinor = 300,
                      .taxMinor = 39,
                      .taxInclusive = true,
                      .taxRate = 0.15,
                      .totalMinor = 300,
                      .cashTenderedMinor = paidCash ? 500 : 0,
                      .changeMinor = paidCash ? 200 : 0,
                      .paidCash = paidCash,
                      .createdAt = QStringLiteral("2026-12-14T13:05:00Z")});
}

// The currency is what the render handlers log, so it shows up in the expected strings; passing
// another one here changes what the tests must expect.
SessionSnapshot session(const QString& currency) {
  return SessionSnapshot({.userId = QStringLiteral("stf-1"),
                          .displayName = QStringLiteral("Sara"),
                          .role = QStringLiteral("teller"),
                          .currency = currency,
                          .taxRate = 0.15,
                          .taxInclusive = true,
                          .online = true});
}

// Host and port are optional separately, so that a half-filled target can be built: a host without
// a port must fail, a port without a host is ignored.
ChitPrinterTarget target(OptText host, std::optional<quint16> port) {
  return ChitPrinterTarget({.host = host, .port = port});
}

// Left empty because the chits in these tests carry their finished bytes beside it, and only those
// bytes are compared.
KitchenSlip slip() {
  return KitchenSlip({});
}

// The name is the chit's whole identity here: the scripted kitchen render turns it into the bytes
// that are sent.
KitchenChit chit(const QString& name) {
  return KitchenChit({.name = name, .qty = 1});
}

// Key and item id are derived from the name, "Tea" giving "key-Tea" and "it-Tea", so lines with
// different names never share a key. The plain name is what a failed round reports.
CartLineView line(const QString& name) {
  return CartLineView({.lineKey = QStringLiteral("key-") + name,
                       .itemId = QStringLiteral("it-") + name,
                       .name = name,
                       .qty = 1,
                       .lineTotalMinor = 100,
                       .kind = QStringLiteral("item")});
}

// Every brand other than star is logged as "epson", which is also what the tests expect when the
// config names no brand.
QString nameOf(PrinterBrand brand) {
  return brand == PrinterBrand::star ? QStringLiteral("star") : QStringLiteral("epson");
}

// A core whose network printer is scripted: every send is logged as "host:port bytes"; a held send
// waits until it is released, a refused one fails as the core does.
class PrintingCore : public test::FakeKavroBridge {
 public:
  // Holds attempts, not successes: an entry is added before the send is held or refused. A refused
  // kick is therefore still listed, and an empty list proves that nothing was tried.
  QStringList sent;
  bool holdSends = false;
  bool refuseSends = false;
  QString refusal = QStringLiteral("could not reach the printer");  // the core's words when it refuses
  // One completer for each send now waiting, in the order the sends began.
  QList<Completer<>> held;

  QCoro::Task<void> sendToPrinter(const QString& host, quint16 port, const QByteArray& bytes) override {
    sent << QStringLiteral("%1:%2 %3").arg(host).arg(port).arg(QString::fromLatin1(bytes));
    // Both settings are copied before the wait, so a send keeps the outcome that was scripted when
    // it began, even if the test changes the flags while it is held.
    const bool refuse = refuseSends;
    const QString words = refusal;
    if (holdSends) {
      held << Completer<>();
      // The future is taken from the entry just added, before the coroutine suspends; sends that
      // begin later add their own entries behind it.
      co_await held.last().future();
    }
    if (refuse) throw KavroError::transient(words);
  }
  // Lets every send held so far end; later ones are held again.
  void releaseSends() {
    // The list is emptied before anything is completed. Completing a receipt's send can lead to a
    // new held send, the drawer kick, which then lands in the fresh list instead of changing the
    // one being walked, and waits for the next release.
    for (Completer<>& send : std::exchange(held, {})) send.complete();
  }
};

class ReceiptPrinting : public ::testing::Test {
 protected:
  // Declared before the core and the printer, so the fake clock is in place when they are built
  // and is still there when they are destroyed.
  ScopedFakeClock clock;
  std::shared_ptr<PrintingCore> core = std::make_shared<PrintingCore>();
  // The Bluetooth side is a fake link, needed only to build the service: the config below uses the
  // "lan" transport, so prints end up in the core's sendToPrinter.
  std::shared_ptr<PrinterService> printer = std::make_shared<PrinterService>(
      core, std::make_shared<BtBackend>(std::make_shared<test::FakeBluetoothLink>()));
  QStringList calls;  // the core's other calls, in order

  // Can be called again within a test to put the default handlers back; it leaves `calls`, `sent`
  // and the hold and refuse flags as they are.
  void SetUp() override {
    configure();
    core->onCurrentSession = [] { return session(QStringLiteral("SAR")); };
    // Logs what the renderer was given and returns bytes that name the order, so `calls` proves
    // the arguments and `sent` proves which receipt went out.
    core->onRenderReceipt = [this](const ReceiptView& r, const QString& branch, const QString& currency,
                                   qint32 width, PrinterBrand brand) {
      calls << QStringLiteral("render %1|%2|%3|%4").arg(branch, currency).arg(width).arg(nameOf(brand));
      return QByteArray("receipt ") + r.orderId().wire().toLatin1();
    };
    core->onCashDrawerKick = [this](PrinterBrand brand) {
      calls << QStringLiteral("kick ") + nameOf(brand);
      return QByteArray("KICK");
    };
    // Wraps the key instead of translating it, so an expected toast like "<printing.failed>" shows
    // which text was asked for, whatever the language.
    core->onTr = [](const QString& key) { return QStringLiteral("<%1>").arg(key); };
  }
  // The body runs before the members are destroyed, so a print that a failed check left suspended
  // can still resume while the printer and the clock exist.
  ~ReceiptPrinting() override { core->releaseSends(); }  // nothing left waiting

  // The device's network printer (none: no printer), its brand setting and the branch's name.
  void configure(OptText host = kHost, OptText brand = std::nullopt,
                 OptText branch = QStringLiteral("Olaya Street")) {
    // Captures copies because the parameters are gone by the time the core asks. Each call
    // replaces the whole config: configure(kHost, "star") also brings the default branch name
    // back.
    core->onDeviceConfig = [=] {
      return DeviceConfigView({.branchId = QStringLiteral("br-1"),
                               .branchName = branch,
                               .printerHost = host,
                               .printerBrand = brand,
                               .printerTransport = QStringLiteral("lan"),
                               .receiptStub = true});
    };
  }
  template <class T>
  T done(QCoro::Task<T>& task) {
    // Runs what is due without moving time on, so this suits only prints that need no waiting. A
    // print still held by the core fails the check on the next line.
    clock.flush();
    EXPECT_TRUE(task.isReady());
    return test::takeResult(task);
  }
  template <class T>
  T done(QCoro::Task<T>&& task) {
    // A named rvalue reference is an lvalue, so this calls the overload above rather than itself.
    // It lets a test pass the print call directly without naming the task.
    return done(task);
  }
  // Keeps only the state. Tests that care about the printer's reason compare the whole PrintResult
  // instead.
  PrintState print(bool paidCash, bool openDrawer, bool free = false) {
    ReceiptView r = receipt(paidCash);
    // A staff drink on the house "paid" in cash: nothing handed over, nothing to give back.
    if (free) r = r.withTotalMinor(0).withSubtotalMinor(0).withTaxMinor(0).withCashTenderedMinor(0).withChangeMinor(0);
    return done(printReceiptView(core, printer, r, openDrawer)).state;
  }
};

// ---- receipts --------------------------------------------------------------------------------------

TEST_F(ReceiptPrinting, NoPrinterRendersNothing) {
  // A host of blanks counts as no printer, just like a missing one. The check comes before
  // rendering, so neither the receipt nor the kick is asked for.
  configure(QStringLiteral("  "));
  EXPECT_EQ(print(true, true), PrintState::noPrinter);
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_TRUE(core->sent.isEmpty());
}

// One sale and what must reach the printer. `sent` is compared in order, so it also fixes that the
// receipt goes before the kick.
struct DrawerCase {
  const char* name;
  bool paidCash;
  bool openDrawer;
  bool kickRenderFails;
  bool kickSendFails;
  QStringList sent;
  // Last and defaulted, so that only the case of a zero total has to name it.
  bool free = false;
};

class DrawerKick : public ReceiptPrinting, public ::testing::WithParamInterface<DrawerCase> {};

TEST_P(DrawerKick, OnlyACashSaleAskedForItKicksAndItsFailureIsNotThePrints) {
  const DrawerCase& c = GetParam();
  if (c.kickRenderFails)
    core->onCashDrawerKick = [](PrinterBrand) -> QByteArray {
      // Thrown while the kick is being rendered, when the receipt is already out; the print must
      // still count as printed.
      throw ReplyFailure(QStringLiteral("core panicked"));
    };
  if (c.kickSendFails) {
    // The refusal is switched on from inside the kick's render, which runs after the receipt's
    // send. Set before the print, it would refuse the receipt itself and the kick would never be
    // reached. The earlier handler is copied first because the assignment below replaces it.
    const auto render = core->onCashDrawerKick;
    core->onCashDrawerKick = [this, render](PrinterBrand b) {
      core->refuseSends = true;
      return render(b);
    };
  }
  EXPECT_EQ(print(c.paidCash, c.openDrawer, c.free), PrintState::printed);
  EXPECT_EQ(core->sent, c.sent);
}

// These two are full log entries, with host, port and bytes, so a receipt sent to another printer
// fails the comparison as well.
const QString kReceiptSent = QStringLiteral("10.0.0.7:9100 receipt ord-7");
const QString kKickSent = QStringLiteral("10.0.0.7:9100 KICK");

// Only the first sale opens the drawer: cash, asked for, and with a total above zero. The kick
// that cannot be sent is still listed because attempts are logged before they are refused, while
// the kick that cannot be rendered has no bytes to send. The trailing true in the last case sets
// `free`.
INSTANTIATE_TEST_SUITE_P(
    Sales, DrawerKick,
    ::testing::Values(
        DrawerCase{"CashSaleKicks", true, true, false, false, {kReceiptSent, kKickSent}},
        DrawerCase{"CardSaleAskedForTheDrawerDoesNotKick", false, true, false, false, {kReceiptSent}},
        DrawerCase{"ReprintOfACashSaleDoesNotKick", true, false, false, false, {kReceiptSent}},
        DrawerCase{"KickThatCannotBeRenderedStillPrinted", true, true, true, false, {kReceiptSent}},
        DrawerCase{"KickThatCannotBeSentStillPrinted", true, true, false, true, {kReceiptSent, kKickSent}},
        DrawerCase{"CashSaleOfNothingDoesNotKick", true, true, false, false, {kReceiptSent}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The brand is matched exactly: "star" is taken, "Star" falls back to epson. A missing branch name
// and a missing session are handed to the renderer as empty strings, and neither stops the print.
TEST_F(ReceiptPrinting, RendersWithTheBranchTheSessionsCurrencyAndTheBrand) {
  configure(kHost, QStringLiteral("star"));
  EXPECT_EQ(print(false, false), PrintState::printed);
  configure(kHost, QStringLiteral("Star"), std::nullopt);
  core->onCurrentSession = [] { return std::nullopt; };
  EXPECT_EQ(print(false, false), PrintState::printed);
  EXPECT_EQ(calls, (QStringList{"render Olaya Street|SAR|32|star", "render ||32|epson"}));
}

// Once the core has begun a send it bounds it itself (it gives up when the printer stops taking bytes and
// resets the connection): a slow printer is waited for, not called failed while it prints, which would
// have the teller print the receipt again.
TEST_F(ReceiptPrinting, ASlowPrinterIsWaitedForAndTheDrawerOpensAfterItsReceipt) {
  core->holdSends = true;
  auto task = printReceiptView(core, printer, receipt(true), true);
  // Four times the limit passes with the send already begun, so a bound that wrongly covered
  // running sends would have ended the task here.
  clock.advance(kPrintLimit * 4);
  EXPECT_FALSE(task.isReady());
  // The kick must not be sent while the receipt is still being taken, or the drawer would open
  // before the customer's paper is out.
  EXPECT_EQ(core->sent, QStringList{kReceiptSent});
  // Ends the receipt's send only. holdSends is still on, so the kick that follows is held in its
  // turn and needs the second release below.
  core->releaseSends();
  clock.flush();
  EXPECT_EQ(core->sent, (QStringList{kReceiptSent, kKickSent}));
  EXPECT_FALSE(task.isReady()) << "the kick is a send of its own";
  core->releaseSends();
  EXPECT_EQ(done(task).state, PrintState::printed);
}

TEST_F(ReceiptPrinting, APrinterTheCoreGivesUpOnFailsWithNoDrawer) {
  // With both flags on, the send first waits and then throws, like a printer the core gives up on
  // after a while. The failed receipt ends the job, so no kick is tried although the sale was cash
  // and asked for it.
  core->holdSends = true;
  core->refuseSends = true;
  auto task = printReceiptView(core, printer, receipt(true), true);
  clock.advance(kPrintLimit * 2);
  core->releaseSends();
  EXPECT_EQ(done(task).state, PrintState::failed);
  EXPECT_EQ(core->sent, QStringList{kReceiptSent});
}

// The bound holds for what can still be stopped: a job waiting behind another on the same printer.
TEST_F(ReceiptPrinting, AJobQueuedBehindASlowOneFailsAtTheBoundAndIsNeverSent) {
  // The first job occupies the printer, so the second waits in the queue, where it can still be
  // withdrawn.
  core->holdSends = true;
  auto first = printReceiptView(core, printer, receipt(false), false);
  auto second = printReceiptView(core, printer, receipt(false), false);
  // One millisecond short of the limit the queued job is still waiting; the next millisecond ends
  // it. The pair pins the bound exactly.
  clock.advance(kPrintLimit - Millis{1});
  EXPECT_FALSE(second.isReady());
  clock.advance(Millis{1});
  // An assert, because the result is taken from the task on the next line and there is none until
  // it is ready.
  ASSERT_TRUE(second.isReady());
  EXPECT_EQ(test::takeResult(second).state, PrintState::failed);
  EXPECT_FALSE(first.isReady());
  core->releaseSends();
  EXPECT_EQ(done(first).state, PrintState::printed);
  // Gives a job that was withdrawn but left in the queue the time to go out after all. The single
  // entry below is the first receipt, so the failed one cannot appear on paper later, when the
  // teller may have printed it again.
  clock.advance(kPrintLimit);
  EXPECT_EQ(core->sent, QStringList{kReceiptSent});
}

TEST_F(ReceiptPrinting, RenderOrSendFailureIsFailed) {
  core->onRenderReceipt = [](const ReceiptView&, const QString&, const QString&, qint32,
                             PrinterBrand) -> QByteArray {
    throw ReplyFailure(QStringLiteral("core panicked"));
  };
  EXPECT_EQ(print(false, false), PrintState::failed);
  // Restores the receipt handler that was just replaced by a throwing one, so that the second half
  // fails in the send and not in the render.
  SetUp();
  core->refuseSends = true;
  EXPECT_EQ(print(true, true), PrintState::failed);
  // The kick is not even rendered once the receipt's send has failed.
  EXPECT_FALSE(calls.contains(QStringLiteral("kick epson")));
}

// Declared here because the definition stands further down, in the till report section. Both are
// in the file's unnamed namespace, which is one and the same however often it is reopened.
TillReportView tillReport();

// Whatever is printed, a printer that said why it cannot print has its reason in the result; words of the
// connection give none.
TEST_F(ReceiptPrinting, ThePrintersReasonReachesEveryKindOfPrint) {
  core->onRenderOrderReceipt = [](const OrderId&, const QString&, const QString&, qint32, PrinterBrand) {
    return QByteArray("order");
  };
  core->onRenderTillReport = [](const TillReportView&, const QString&, const QString&, qint32, PrinterBrand,
                                const QList<OrderSummaryView>&) { return QByteArray("Z"); };
  // Two line chits for the two routes: this one has a complete address of its own, the next has
  // none and goes to the device's printer. The reason has to come through on both.
  const CartLineChit ownPrinter(slip(), {}, QByteArray("chit"), target(QStringLiteral("10.0.0.9"), 9101));
  const CartLineChit activePrinter(slip(), {}, QByteArray("chit"), target(std::nullopt, std::nullopt));
  // A lambda, so that all six prints run again for each wording. The list's elements are evaluated
  // in order, each print finishing before the next starts.
  const auto everyPrint = [&] {
    return QList<PrintResult>{
        done(printReceiptView(core, printer, receipt(true), true)),
        done(printOrderReceipt(core, printer, OrderId(QStringLiteral("ord-7")))),
        done(printTillReport(core, printer, {tillReport(), false, std::nullopt, std::nullopt, std::nullopt})),
        done(printCartLineChit(core, printer, ownPrinter)),
        done(printCartLineChit(core, printer, activePrinter)),
        done(printCartKitchenChit(printer, CartKitchenChit(slip(), std::nullopt, QByteArray("cart"), {}))),
    };
  };
  core->refuseSends = true;
  // The reason is read from the core's exact words. The last two entries mark the edges: a message
  // about the connection gives no fault, and the same paper message with a capital T is not
  // recognised either. The state is failed in every case.
  for (const auto& [words, fault] : std::initializer_list<std::pair<const char*, std::optional<PrintFault>>>{
           {"the printer is out of paper", PrintFault::paperOut},
           {"the printer's cover is open", PrintFault::coverOpen},
           {"the printer is offline", PrintFault::offline},
           {"an error stopped the printer", PrintFault::error},
           {"the printer stopped answering", PrintFault::stoppedAnswering},
           {"the device at the printer's address does not answer as a printer", PrintFault::notAPrinter},
           {"the printer at 10.0.0.7:9100 reset the connection", std::nullopt},
           {"The printer is out of paper", std::nullopt}}) {
    core->refusal = QString::fromLatin1(words);
    // All six results must equal the same state and fault, so one kind of print that drops the
    // reason breaks the comparison; the wording is added to the message to tell which round it
    // was.
    EXPECT_EQ(everyPrint(), QList<PrintResult>(6, PrintResult(PrintState::failed, fault))) << words;
  }
}

TEST_F(ReceiptPrinting, StoredOrderIsReprintedWithoutADrawer) {
  core->onRenderOrderReceipt = [this](const OrderId& id, const QString& branch, const QString& currency,
                                      qint32 width, PrinterBrand brand) {
    calls << QStringLiteral("order %1 %2|%3|%4|%5").arg(id.wire(), branch, currency).arg(width).arg(nameOf(brand));
    // One order is unknown to the core. Its render is still logged before the throw, so `calls`
    // has two entries while `sent` has only the order that could be rendered.
    if (id == OrderId(QStringLiteral("ord-gone")))
      throw KavroError::validation(QStringLiteral("order_id"), QStringLiteral("gone"));
    return QByteArray("order ") + id.wire().toLatin1();
  };
  EXPECT_EQ(done(printOrderReceipt(core, printer, OrderId(QStringLiteral("ord-7")))).state, PrintState::printed);
  EXPECT_EQ(done(printOrderReceipt(core, printer, OrderId(QStringLiteral("ord-gone")))).state, PrintState::failed);
  EXPECT_EQ(calls, (QStringList{"order ord-7 Olaya Street|SAR|32|epson",
                                "order ord-gone Olaya Street|SAR|32|epson"}));
  EXPECT_EQ(core->sent, QStringList{"10.0.0.7:9100 order ord-7"});
  // Without a host the stored order gives noPrinter too, not failed, so the user can be told to
  // set a printer up.
  configure(std::nullopt);
  EXPECT_EQ(done(printOrderReceipt(core, printer, OrderId(QStringLiteral("ord-7")))).state, PrintState::noPrinter);
}

// ---- chits ----------------------------------------------------------------------------------------------

struct LineRouteCase {
  // One chit's own target against the device's printer; `sent` shows which of the two got the
  // bytes.
  const char* name;
  OptText printerHost;  // the device's network printer
  ChitPrinterTarget target;
  PrintState state;
  QStringList sent;
};

class LineChitRoute : public ReceiptPrinting, public ::testing::WithParamInterface<LineRouteCase> {};

TEST_P(LineChitRoute, GoesToItsOwnPrinterElseTheActiveOne) {
  const LineRouteCase& c = GetParam();
  configure(c.printerHost);
  // The bytes are already in the chit, so nothing is rendered on the way and the route alone
  // decides the outcome.
  const CartLineChit chit(slip(), {}, QByteArray("chit"), c.target);
  EXPECT_EQ(done(printCartLineChit(core, printer, chit)).state, c.state);
  EXPECT_EQ(core->sent, c.sent);
}

INSTANTIATE_TEST_SUITE_P(Targets, LineChitRoute,
                         ::testing::Values(LineRouteCase{"OwnPrinterEvenWithoutADevicePrinter",
                                                         std::nullopt,
                                                         target(QStringLiteral("10.0.0.9"), 9101),
                                                         PrintState::printed,
                                                         {"10.0.0.9:9101 chit"}},
                                           LineRouteCase{"HostWithoutPortFailsAndSendsNothing",
                                                         QStringLiteral("10.0.0.7"),
                                                         target(QStringLiteral("10.0.0.9"), std::nullopt),
                                                         PrintState::failed,
                                                         {}},
                                           LineRouteCase{"NoHostGoesToTheActivePrinter",
                                                         QStringLiteral("10.0.0.7"),
                                                         target(std::nullopt, 9101),
                                                         PrintState::printed,
                                                         {"10.0.0.7:9100 chit"}},
                                           LineRouteCase{"NoHostAndNoPrinter",
                                                         std::nullopt,
                                                         target(std::nullopt, std::nullopt),
                                                         PrintState::noPrinter,
                                                         {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceiptPrinting, ChitSendsTheCoreHasBegunAreWaitedFor) {
  core->holdSends = true;
  const CartLineChit own(slip(), {}, QByteArray("chit"), target(QStringLiteral("10.0.0.9"), 9101));
  auto line = printCartLineChit(core, printer, own);
  auto cart = printCartKitchenChit(printer, CartKitchenChit(slip(), std::nullopt, QByteArray("cart"), {}));
  clock.advance(kPrintLimit * 2);
  EXPECT_FALSE(line.isReady() || cart.isReady());
  core->releaseSends();
  EXPECT_EQ(done(line).state, PrintState::printed);
  EXPECT_EQ(done(cart).state, PrintState::printed);
}

// `calls` is the full expected log, so a case also proves what must not happen, such as clearing a
// note after a failed send.
struct NoteCase {
  const char* name;
  LineChitKind kind;
  bool buildFails;
  bool sendFails;
  PrintState state;
  QStringList calls;
  bool clearFails = false;
  bool markFails = false;
};

class LineChitNote : public ReceiptPrinting, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(LineChitNote, LineOnPaperAndNoteClearedOnlyAfterTheKitchenChitPrinted) {
  const NoteCase& c = GetParam();
  configure(kHost, QStringLiteral("star"));
  // Makes the handler for either kind of chit; `what` starts the log entry and so tells which of
  // the two core calls was used. The case is captured by value, so the stored handlers do not
  // depend on the reference above.
  const auto build = [this, c](const char* what) {
    return [this, c, what](const OptCart& cart, const QString& key, const OptText& table, const OptText& ref,
                           qint32 width, PrinterBrand brand) {
      calls << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                   .arg(QLatin1String(what), cartText(cart), key, table.value_or("-"), ref.value_or("-"))
                   .arg(width)
                   .arg(nameOf(brand));
      if (c.buildFails) throw KavroError::validation(QStringLiteral("line_key"), QStringLiteral("gone"));
      // No target of its own, so the chit takes the active printer and is subject to refuseSends
      // like any other send.
      return CartLineChit(slip(), {}, QByteArray("chit"), target(std::nullopt, std::nullopt));
    };
  };
  core->onCartLineChit = build("chit");
  core->onCartLineRecipeChit = build("recipe");
  // The entry is logged before the throw, so a clearing that fails still shows that it was tried,
  // and where in the order.
  core->onCartClearLineKitchenNote = [this, c](const OptCart& cart, const QString& key) {
    calls << QStringLiteral("clear %1 %2").arg(cartText(cart), key);
    if (c.clearFails) throw KavroError::transient(QStringLiteral("offline"));
  };
  // Logs key and quantity, as in "ln-1x2": marking is told how many of the line are on paper, not
  // only which line.
  core->onCartMarkLinesPrinted = [this, c](const OptCart& cart, const QList<CartLineView>& lines) {
    for (const CartLineView& l : lines) calls << QStringLiteral("on paper %1 %2x%3").arg(cartText(cart), l.lineKey()).arg(l.qty());
    if (c.markFails) throw KavroError::transient(QStringLiteral("offline"));
  };
  core->refuseSends = c.sendFails;
  const CartLineView line({.lineKey = QStringLiteral("ln-1"), .qty = 2});
  // The last argument hears about failures of the steps after the print. Failures of the build or
  // the send do not go through it; they are in the returned state.
  EXPECT_EQ(done(printLineChit(core, printer, c.kind, CartId(QStringLiteral("tb-1")), line,
                               QStringLiteral("T1"), std::nullopt,
                               [this](const KavroError&) { calls << QStringLiteral("reported"); })).state,
            c.state);
  EXPECT_EQ(calls, c.calls);
}

// The "-" before the width is the order reference, which the test leaves out.
const QString kBuilt = QStringLiteral("chit tb-1 ln-1 T1 - 32 star");
const QString kOnPaper = QStringLiteral("on paper tb-1 ln-1x2");

// After a kitchen chit has printed, the line is marked first and its note cleared second, and a
// failure of one does not stop the other or change the state. A recipe chit does neither, and a
// chit that was not printed leaves line and note untouched so that it can be printed again.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, LineChitNote,
    ::testing::Values(
        NoteCase{
            "Printed", LineChitKind::kitchen, false, false, PrintState::printed, {kBuilt, kOnPaper, "clear tb-1 ln-1"}},
        NoteCase{"RecipeKeepsTheNote",
                 LineChitKind::recipe,
                 false,
                 false,
                 PrintState::printed,
                 {"recipe tb-1 ln-1 T1 - 32 star"}},
        NoteCase{"BuildFails", LineChitKind::kitchen, true, false, PrintState::failed, {kBuilt}},
        NoteCase{"SendFails", LineChitKind::kitchen, false, true, PrintState::failed, {kBuilt}},
        // The chit is out: the note stays and the failure is reported, but the chit counts as printed.
        NoteCase{"ClearingFailsAfterThePrint",
                 LineChitKind::kitchen,
                 false,
                 false,
                 PrintState::printed,
                 {kBuilt, kOnPaper, "clear tb-1 ln-1", "reported"},
                 true},
        // Kept unmarked the line may reach the kitchen again with the round: told, and its note still goes.
        NoteCase{"MarkingFailsAfterThePrint",
                 LineChitKind::kitchen,
                 false,
                 false,
                 PrintState::printed,
                 {kBuilt, kOnPaper, "reported", "clear tb-1 ln-1"},
                 false,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceiptPrinting, WholeCartChitPutsItsLinesOnPaperAndClearsAllNotesOnlyOncePrinted) {
  core->onCartKitchenChit = [this](const OptCart& cart, const OptText& table, const OptText& ref,
                                   qint32 width, PrinterBrand) {
    calls << QStringLiteral("chit %1 %2 %3 %4")
                 .arg(cartText(cart), table.value_or("-"), ref.value_or("-"))
                 .arg(width);
    return CartKitchenChit(slip(), std::nullopt, QByteArray("cart"), {});
  };
  // Captured by reference in the handler below, so flipping it between two prints changes the
  // outcome without installing the handler again.
  bool refuseClearing = false;
  core->onCartClearAllKitchenNotes = [this, &refuseClearing](const OptCart& cart) {
    calls << "clear all " + cartText(cart);
    if (refuseClearing) throw KavroError::transient(QStringLiteral("offline"));
  };
  core->onCartMarkLinesPrinted = [this](const OptCart& cart, const QList<CartLineView>& lines) {
    for (const CartLineView& l : lines) calls << QStringLiteral("on paper %1 %2x%3").arg(cartText(cart), l.lineKey()).arg(l.qty());
  };
  // Different quantities, 1 and 3, so the log shows that each line is marked with its own.
  const QList<CartLineView> lines{CartLineView({.lineKey = QStringLiteral("a"), .qty = 1}),
                                  CartLineView({.lineKey = QStringLiteral("b"), .qty = 3})};
  const ClearingReport report = [this](const KavroError&) { calls << QStringLiteral("reported"); };
  EXPECT_EQ(done(printWholeCartChit(core, printer, std::nullopt, lines, std::nullopt, QStringLiteral("A7"), report)).state,
            PrintState::printed);
  // The lines are marked in the order given, and the notes are cleared with one call for the whole
  // cart rather than line by line.
  EXPECT_EQ(calls, (QStringList{"chit - - A7 32", "on paper - ax1", "on paper - bx3", "clear all -"}));
  calls.clear();
  refuseClearing = true;
  EXPECT_EQ(done(printWholeCartChit(core, printer, std::nullopt, lines, std::nullopt, QStringLiteral("A7"), report)).state,
            PrintState::printed)
      << "the chit is out even though its notes stay";
  EXPECT_EQ(calls, (QStringList{"chit - - A7 32", "on paper - ax1", "on paper - bx3", "clear all -", "reported"}));
  calls.clear();
  configure(std::nullopt);
  EXPECT_EQ(done(printWholeCartChit(core, printer, std::nullopt, lines, std::nullopt, std::nullopt, report)).state,
            PrintState::noPrinter);
  // Unlike a receipt, the cart chit is built by the core before the missing printer is noticed,
  // hence one entry. Nothing is marked or cleared, because nothing is on paper.
  EXPECT_EQ(calls, QStringList{"chit - - - 32"});
}

// ---- a fired round --------------------------------------------------------------------------------------

class RoundPrinting : public ReceiptPrinting {
 protected:
  QString brokenLine;  // whose chits cannot be rendered

  void SetUp() override {
    ReceiptPrinting::SetUp();
    // Each line yields two chits, so the tests can tell whether a round stops at the failing chit
    // or only at the next line. The checks inside prove that table and reference reach the core
    // for each line.
    core->onKitchenChitsForLine = [](const CartLineView& l, const OptText& table, const OptText& ref) {
      EXPECT_EQ(table, QStringLiteral("T4"));
      EXPECT_EQ(ref, std::nullopt);
      return QList<KitchenChit>{chit(l.name() + "/a"), chit(l.name() + "/b")};
    };
    core->onRenderKitchenChit = [this](const KitchenChit& c, qint32 width, PrinterBrand) {
      // The slash makes the match cover the whole line name. While brokenLine is empty the prefix
      // is just "/", which no chit's name starts with, so by default every chit can be rendered.
      if (c.name().startsWith(brokenLine + "/")) throw ReplyFailure(QStringLiteral("core panicked"));
      return c.name().toLatin1() + QByteArray("@") + QByteArray::number(width);
    };
  }
  // The line order Latte, Tea, Cake matters: with Tea broken there is one line before it that must
  // go out and one after it that must not.
  RoundPrint printThree() {
    return done(printRound(core, printer, {line("Latte"), line("Tea"), line("Cake")}, QStringLiteral("T4"),
                           std::nullopt));
  }
  // Each call uses a new scope, so a toast from an earlier outcome cannot be taken for this one;
  // an empty result means that nothing was said. The texts come from the same scripted onTr as in
  // the print.
  std::optional<ToastData> toastAfter(const RoundPrint& outcome) {
    test::FakeCoreScope scope;
    scope.fake->onTr = core->onTr;
    sayRoundPrint(scope.container.notifier(appToastProvider), *scope.fake, outcome);
    return scope.container.read(appToastProvider);
  }
};

// Six sends for three lines with two chits each. A printed round is silent: the user gets a toast
// only when it failed.
TEST_F(RoundPrinting, EveryChitInLineOrderToTheActivePrinter) {
  EXPECT_EQ(printThree(), (RoundPrint{RoundPrint::Result::printed, std::nullopt, std::nullopt}));
  EXPECT_EQ(core->sent,
            (QStringList{"10.0.0.7:9100 Latte/a@32", "10.0.0.7:9100 Latte/b@32", "10.0.0.7:9100 Tea/a@32",
                         "10.0.0.7:9100 Tea/b@32", "10.0.0.7:9100 Cake/a@32", "10.0.0.7:9100 Cake/b@32"}));
  EXPECT_EQ(toastAfter(printThree()), std::nullopt);
}

TEST_F(RoundPrinting, LineThatCannotBeRenderedStopsTheRoundAndIsNamed) {
  brokenLine = QStringLiteral("Tea");
  const RoundPrint outcome = printThree();
  EXPECT_EQ(outcome, (RoundPrint{RoundPrint::Result::failed, QStringLiteral("Tea"), std::nullopt}));
  // Latte's chits were already sent and stay so, and Cake was never tried. The name in the outcome
  // therefore tells from which line on the kitchen has no paper.
  EXPECT_EQ(core->sent, (QStringList{"10.0.0.7:9100 Latte/a@32", "10.0.0.7:9100 Latte/b@32"}));
  const std::optional<ToastData> toast = toastAfter(outcome);
  ASSERT_TRUE(toast);
  // The name follows the message as it is, not passed through the translation, or it would stand
  // in angle brackets too.
  EXPECT_EQ(toast->message, QStringLiteral("<printing.failed> · Tea"));
  EXPECT_EQ(toast->tone, ChipTone::danger);
  EXPECT_EQ(toast->icon, QStringLiteral("xmark.circle"));
}

TEST_F(RoundPrinting, SendFailureStopsTheRoundAtItsLine) {
  core->refuseSends = true;
  EXPECT_EQ(printThree(), (RoundPrint{RoundPrint::Result::failed, QStringLiteral("Latte"), std::nullopt}));
  // One send for the whole round: after the first refusal not even the line's second chit is
  // tried.
  EXPECT_EQ(core->sent.size(), 1);
  // The default refusal speaks of the connection and gave no fault above; these words are one of
  // the printer's own reasons, so the same failure now carries one.
  core->refusal = QStringLiteral("the printer's cover is open");
  const RoundPrint outcome = printThree();
  EXPECT_EQ(outcome, (RoundPrint{RoundPrint::Result::failed, QStringLiteral("Latte"), PrintFault::coverOpen}));
  const std::optional<ToastData> toast = toastAfter(outcome);
  ASSERT_TRUE(toast);
  // The parts go from general to particular: what failed, at which line, then the translated
  // reason when there is one.
  EXPECT_EQ(toast->message, QStringLiteral("<printing.failed> · Latte · <settings.printer_cover_open>"));
}

// A default RoundPrint stands for nothing printed. No printer and an empty round both give it, and
// neither counts as a failure.
TEST_F(RoundPrinting, NoPrinterOrNoLinesPrintsNothingAndSaysNothing) {
  configure(std::nullopt);
  EXPECT_EQ(printThree(), RoundPrint{});
  configure();
  EXPECT_EQ(done(printRound(core, printer, {}, std::nullopt, std::nullopt)), RoundPrint{});
  EXPECT_TRUE(core->sent.isEmpty());
  EXPECT_EQ(toastAfter(RoundPrint{}), std::nullopt);
}

// ---- what the user is told ------------------------------------------------------------------------------

struct SayCase {
  const char* name;
  PrintResult result;
  // The text for success only. The cases without a printer and with a failure pass it too and must
  // not show it.
  const char* sentKey;
  ToastData shown;
};

class ChitToast : public ::testing::TestWithParam<SayCase> {};

TEST_P(ChitToast, TellsTheOutcome) {
  ScopedFakeClock clock;
  test::FakeCoreScope scope;
  scope.fake->onTr = [](const QString& key) { return QStringLiteral("<%1>").arg(key); };
  sayChitPrint(scope.container.notifier(appToastProvider), *scope.fake, GetParam().result,
               QString::fromLatin1(GetParam().sentKey));
  // Compares the whole toast, so tone, icon and the remaining fields are fixed along with the
  // message.
  EXPECT_EQ(scope.container.read(appToastProvider), GetParam().shown);
}

// The message is read as UTF-8 because the "·" between its parts takes two bytes there, which
// Latin-1 would turn into two characters. The icon names are plain ASCII.
ToastData toast(const char* message, ChipTone tone, const char* icon) {
  return ToastData{1,   QString::fromUtf8(message), tone, std::nullopt,
                   2.6, QString::fromLatin1(icon),    false};
}

// A bare PrintState converts to a result without a fault. Only a failure with a fault adds a
// second part to its message.
INSTANTIATE_TEST_SUITE_P(
    States, ChitToast,
    ::testing::Values(SayCase{"Printed", PrintState::printed, "printing.chit_sent",
                              toast("<printing.chit_sent>", ChipTone::success, "printer")},
                      SayCase{"RecipePrinted", PrintState::printed, "printing.recipe_sent",
                              toast("<printing.recipe_sent>", ChipTone::success, "printer")},
                      SayCase{"NoPrinter", PrintState::noPrinter, "printing.chit_sent",
                              toast("<printing.no_printer>", ChipTone::warning, "printer")},
                      SayCase{"Failed", PrintState::failed, "printing.chit_sent",
                              toast("<printing.failed>", ChipTone::danger, "xmark.circle")},
                      SayCase{"FailedOutOfPaper", PrintResult(PrintState::failed, PrintFault::paperOut),
                              "printing.chit_sent",
                              toast("<printing.failed> · <settings.printer_paper_out>", ChipTone::danger,
                                    "xmark.circle")}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- through simcore to a printer on the loopback ------------------------------------------------------

TEST(ReceiptThroughSimcore, CashSaleReachesTheNetworkPrinterWithTheDrawerKick) {
  test::SimcoreCore sim;
  std::shared_ptr<KavroBridge> core = sim.core().bridge();
  test::LoopbackPrinter lan;
  ASSERT_TRUE(lan.isListening());
  // Points the core at the loopback printer with the port it is listening on, so this test does
  // not depend on 9100 being free.
  auto set = core->setDevicePrinter(QStringLiteral("127.0.0.1"), lan.port(), std::nullopt);
  // The reply has to be delivered before the result can be taken, and the printer has to be stored
  // before the print below reads the config.
  test::deliver();
  test::takeResult(set);
  auto printer = std::make_shared<PrinterService>(
      core, std::make_shared<BtBackend>(std::make_shared<test::FakeBluetoothLink>()));

  auto task = printReceiptView(core, printer, receipt(true), true);
  // The print takes several replies, for config, render and each send, so they are delivered in
  // rounds. The count is limited so that a print that never ends fails the assert below instead of
  // looping for ever.
  for (int i = 0; i < 20 && !task.isReady(); ++i) test::deliver();
  ASSERT_TRUE(task.isReady());
  EXPECT_EQ(test::takeResult(task).state, PrintState::printed);

  // One connection per job: the receipt, then the kick.
  const QList<QByteArray> jobs = lan.jobs();
  // An assert, because both entries are indexed just below.
  ASSERT_EQ(jobs.size(), 2);
  // Joined in the order of arrival, so that one decoding covers the receipt's text and cut as well
  // as the kick.
  const QByteArray bytes = jobs[0] + jobs[1];
  const test::printer::Printout printout = test::printer::decode(bytes, test::printer::Dialect::epson);
  EXPECT_TRUE(printout.error.isEmpty()) << printout.error.toStdString();
  EXPECT_TRUE(printout.cut);
  EXPECT_TRUE(printout.drawerKick);
  // The length is given because the literal contains a zero byte, at which a constructor without
  // it would stop. Matching at the end proves that nothing follows the kick.
  EXPECT_TRUE(bytes.endsWith(QByteArray("\x1B\x70\x00\x19\xFA", 5)));
  EXPECT_TRUE(test::printer::texts(printout).contains(QStringLiteral("Order #7")));

  // Takes the loopback address out of the core's settings again; the listener behind it ends with
  // this test.
  auto clear = core->setDevicePrinter(std::nullopt, std::nullopt, std::nullopt);
  test::deliver();
  test::takeResult(clear);
}

}  // namespace
}  // namespace kavro

// ---- till reports ---------------------------------------------------------------------------------------

namespace kavro {
namespace {

// The expected cash is the float plus the payments: 10000 + 2000 = 12000. Each call gives an equal
// report, which lets the render handler compare what it received with a fresh one.
TillReportView tillReport() {
  return TillReportView({.tellerName = QStringLiteral("Sara"),
                         .openedAt = QStringLiteral("2026-12-14T06:00:00Z"),
                         .expectedCashMinor = 12000,
                         .openingFloatMinor = 10000,
                         .paymentsMinor = 2000,
                         .online = true,
                         .verification = QStringLiteral("verified")});
}

// Here the subtotal is without tax: 261 + 39 = 300. Only the id differs between orders, and it is
// the only part the tests log.
OrderSummaryView orderSummary(const char* id) {
  return OrderSummaryView({.id = OrderId(QString::fromLatin1(id)),
                           .number = 1,
                           .subtotalMinor = 261,
                           .taxMinor = 39,
                           .totalMinor = 300,
                           .paymentMethod = MethodId(QStringLiteral("cash")),
                           .status = QStringLiteral("paid"),
                           .createdAt = QStringLiteral("2026-12-14T07:00:00Z"),
                           .orderType = QStringLiteral("takeaway"),
                           .displayRef = QStringLiteral("1")});
}

class TillReportPrinting : public ReceiptPrinting {
 protected:
  void SetUp() override {
    ReceiptPrinting::SetUp();
    core->onRenderTillReport = [this](const TillReportView& r, const QString& branch, const QString& currency,
                                      qint32 width, PrinterBrand brand, const QList<OrderSummaryView>& orders) {
      // The ids are joined with commas and end the log entry, so a report without orders ends in a
      // bare "|".
      QStringList ids;
      for (const OrderSummaryView& o : orders) ids << o.id().wire();
      calls << QStringLiteral("render %1|%2|%3|%4|%5").arg(branch, currency).arg(width).arg(nameOf(brand), ids.join(','));
      // The report must reach the renderer unchanged, whichever way its orders were found.
      EXPECT_EQ(r, tillReport());
      return QByteArray("Z");
    };
    // The two sources return different ids, o-1 for the device's own till and o-2 for a till named
    // by id, so the render entry shows where its orders came from.
    core->onListTillOrders = [this] {
      calls << QStringLiteral("own orders");
      return QList<OrderSummaryView>{orderSummary("o-1")};
    };
    core->onListOrdersForTill = [this](const QString& id) {
      calls << QStringLiteral("orders of ") + id;
      return QList<OrderSummaryView>{orderSummary("o-2")};
    };
    core->onRecordCashSpotPrint = [this](const QString& id) {
      calls << QStringLiteral("spot printed ") + id;
      return SpotViewLineView({.auxRef = id});
    };
  }
  PrintState printReport(TillReportPrint job) { return done(printTillReport(core, printer, std::move(job))).state; }
};

// The first job names a till but is not expanded, so no orders are loaded. Expanded without a till
// id it asks for the own orders, with one for that till's. Orders handed in with the job, o-3, are
// used as they are and nothing is loaded.
TEST_F(TillReportPrinting, OrdersGoOnlyWhenExpandedAndAreLoadedWhenMissing) {
  EXPECT_EQ(printReport({tillReport(), false, std::nullopt, QStringLiteral("till-9"), std::nullopt}), PrintState::printed);
  EXPECT_EQ(printReport({tillReport(), true, std::nullopt, std::nullopt, std::nullopt}), PrintState::printed);
  EXPECT_EQ(printReport({tillReport(), true, std::nullopt, QStringLiteral("till-9"), std::nullopt}), PrintState::printed);
  EXPECT_EQ(printReport({tillReport(), true, QList<OrderSummaryView>{orderSummary("o-3")}, std::nullopt, std::nullopt}),
            PrintState::printed);
  EXPECT_EQ(calls, (QStringList{"render Olaya Street|SAR|32|epson|", "own orders", "render Olaya Street|SAR|32|epson|o-1",
                                "orders of till-9", "render Olaya Street|SAR|32|epson|o-2",
                                "render Olaya Street|SAR|32|epson|o-3"}));
  EXPECT_EQ(core->sent, QStringList(4, QStringLiteral("10.0.0.7:9100 Z")));
}

TEST_F(TillReportPrinting, ASpotReportIsRecordedOnlyOncePrinted) {
  // An expanded report whose orders cannot be loaded fails as a whole; it is not printed without
  // them.
  core->onListTillOrders = [] () -> QList<OrderSummaryView> { throw KavroError::offline(QStringLiteral("offline")); };
  EXPECT_EQ(printReport({tillReport(), true, std::nullopt, std::nullopt, QStringLiteral("spot-1")}), PrintState::failed);
  core->refuseSends = true;
  // Not expanded this time, so the failing order list is not involved and the refused send alone
  // is what fails.
  EXPECT_EQ(printReport({tillReport(), false, std::nullopt, std::nullopt, QStringLiteral("spot-1")}), PrintState::failed);
  core->refuseSends = false;
  // The record's own failure leaves the print printed.
  core->onRecordCashSpotPrint = [this](const QString& id) -> SpotViewLineView {
    calls << QStringLiteral("spot printed ") + id;
    throw KavroError::offline(QStringLiteral("offline"));
  };
  EXPECT_EQ(printReport({tillReport(), false, std::nullopt, std::nullopt, QStringLiteral("spot-1")}), PrintState::printed);
  // One entry for three attempts: the two that failed before any paper came out were not recorded.
  EXPECT_EQ(calls.filter(QStringLiteral("spot printed")), QStringList{"spot printed spot-1"});
  configure(std::nullopt);
  // Checks the state only. The log was compared above, before this last attempt.
  EXPECT_EQ(printReport({tillReport(), false, std::nullopt, std::nullopt, QStringLiteral("spot-1")}),
            PrintState::noPrinter);
}

}  // namespace
}  // namespace kavro
