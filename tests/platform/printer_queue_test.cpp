// Jobs to one Bluetooth printer over a link whose writes wait for the printer: each job goes out
// whole, in the order sent, and a job given up on by the bounded wait stops between pieces and
// closes the connection.
#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include "platform/bluetooth_printer.h"
#include "platform/printer_transport.h"
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

// Every write waits until the test lets the printer take it.
class SlowLink final : public BluetoothPrinterLink {
 public:
  std::optional<QString> connected;
  QStringList log;
  QList<Completer<bool>> waiting;

  QCoro::Task<bool> isEnabled() override { co_return true; }
  QCoro::Task<std::optional<QString>> connectedAddress() override { co_return connected; }
  QCoro::Task<bool> connectTo(QString address) override {
    log << QStringLiteral("connect ") + address;
    connected = address;
    co_return true;
  }
  QCoro::Task<bool> write(QByteArray piece) override {
    log << QStringLiteral("write ") + QString::fromLatin1(piece.left(1)) + QString::number(piece.size());
    Completer<bool> taken;
    waiting << taken;
    co_return co_await taken.future();
  }
  QCoro::Task<> disconnect() override {
    log << QStringLiteral("disconnect");
    connected.reset();
    co_return;
  }
  QCoro::Task<QList<PairedBluetoothDevice>> pairedDevices() override { co_return {}; }

  // The printer takes every piece written so far, and those the takings let through.
  void takeAll(FakeClock& clock) {
    while (!waiting.isEmpty()) {
      waiting.takeFirst().complete(true);
      clock.flush();
    }
  }
};

class PrinterQueue : public testing::Test {
 protected:
  ScopedFakeClock clock;
  std::shared_ptr<SlowLink> link = std::make_shared<SlowLink>();
  std::shared_ptr<BtBackend> backend = std::make_shared<BtBackend>(link);
  const QString address = QStringLiteral("00:11:22:33:44:55");
};

// A job of three pieces, each starting with `mark`.
QByteArray job(char mark) {
  return QByteArray(2 * BtBackend::kChunkSize + 10, mark);
}

TEST_F(PrinterQueue, TwoJobsSentTogetherComeOutWholeAndInOrder) {
  BluetoothPrinterTransport receipt(backend, address);
  BluetoothPrinterTransport chit(backend, address.toLower());  // the same printer, spelled otherwise
  bool receiptDone = false, chitDone = false;
  launch([](BluetoothPrinterTransport& t, bool& done) -> QCoro::Task<> {
    co_await t.send(job('R'));
    done = true;
  }(receipt, receiptDone));
  launch([](BluetoothPrinterTransport& t, bool& done) -> QCoro::Task<> {
    co_await t.send(job('C'));
    done = true;
  }(chit, chitDone));
  clock.flush();
  link->takeAll(clock);
  EXPECT_TRUE(receiptDone);
  EXPECT_TRUE(chitDone);
  EXPECT_EQ(link->log, (QStringList{"connect 00:11:22:33:44:55", "write R4096", "write R4096", "write R10",
                                    "write C4096", "write C4096", "write C10"}));
}

TEST_F(PrinterQueue, AJobTheWaitGaveUpOnStopsBetweenPiecesAndTheNextOneRuns) {
  BluetoothPrinterTransport printer(backend, address);
  std::optional<bool> inTime;
  launch([](BluetoothPrinterTransport& t, std::optional<bool>& out) -> QCoro::Task<> {
    std::function<QCoro::Task<>(Cancellation)> send = [&t](Cancellation cancel) { return t.send(job('R'), cancel); };
    out = co_await waitAtMost(Millis{15000}, std::move(send));
  }(printer, inTime));
  bool nextDone = false;
  launch([](BluetoothPrinterTransport& t, bool& done) -> QCoro::Task<> {
    co_await t.send(job('N'));
    done = true;
  }(printer, nextDone));
  clock.flush();
  ASSERT_EQ(link->waiting.size(), 1) << "the first piece waits for the printer";
  clock.advance(Millis{15000});
  ASSERT_EQ(inTime, std::optional<bool>(false));
  // The printer takes the piece under way; the job stops there and drops the connection, so the
  // printer discards the half job; the next job connects again and goes out whole.
  link->takeAll(clock);
  EXPECT_TRUE(nextDone);
  EXPECT_EQ(link->log, (QStringList{"connect 00:11:22:33:44:55", "write R4096", "disconnect",
                                    "connect 00:11:22:33:44:55", "write N4096", "write N4096", "write N10"}));
}

TEST_F(PrinterQueue, WorkThatEndsInTimeIsNotCancelled) {
  std::optional<bool> inTime;
  Cancellation seen;
  launch([](std::optional<bool>& out, Cancellation& seen) -> QCoro::Task<> {
    std::function<QCoro::Task<>(Cancellation)> work = [&seen](Cancellation cancel) -> QCoro::Task<> {
      seen = cancel;
      co_await delayFor(Millis{50});
    };
    out = co_await waitAtMost(Millis{100}, std::move(work));
  }(inTime, seen));
  clock.advance(Millis{60});
  EXPECT_EQ(inTime, std::optional<bool>(true));
  clock.advance(Millis{100});
  EXPECT_FALSE(seen.isCancelled());
}

}  // namespace
}  // namespace kavro
