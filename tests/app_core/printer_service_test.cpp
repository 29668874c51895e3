// The printer service: the transport the device configuration names, Bluetooth jobs in pieces over
// a fake link, the network transport through the core (and through simcore to a loopback printer),
// the paired-printer list.
#include <gtest/gtest.h>

#include <QTcpServer>

#include <chrono>
#include <optional>
#include <variant>

#include "app_core/app_state_support.h"
#include "app_core/fake_bluetooth_link.h"
#include "app_core/printer_service.h"
#include "core_bridge/generated/api/device.h"
#include "core_bridge/generated/api/printing.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "platform/bluez_objects.h"
#include "simcore/network_printer.h"
#include "test_support/loopback_printer.h"

namespace kavro {
namespace {

using test::FakeBluetoothLink;
using OptText = std::optional<QString>;

struct PrinterConfig {
  OptText transport;
  OptText host;
  std::optional<quint16> port;
  OptText btAddress;
};

DeviceConfigView configOf(const PrinterConfig& p) {
  return DeviceConfigView({.branchId = QStringLiteral("b1"),
                           .branchName = QStringLiteral("Main"),
                           .printerHost = p.host,
                           .printerPort = p.port,
                           .printerTransport = p.transport,
                           .printerBtAddress = p.btAddress});
}

const QString kPrinterA = QStringLiteral("00:11:22:33:44:55");
const QString kPrinterB = QStringLiteral("66:77:88:99:AA:BB");

class PrinterServiceTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeBluetoothLink> link = std::make_shared<FakeBluetoothLink>();
  std::shared_ptr<test::FakeKavroBridge> core = std::make_shared<test::FakeKavroBridge>();
  PrinterService service{core, std::make_shared<BtBackend>(link)};

  void configure(const PrinterConfig& p) {
    core->onDeviceConfig = [p] { return configOf(p); };
  }
  void useBluetooth(const QString& address = kPrinterA) {
    configure({QStringLiteral("bluetooth"), std::nullopt, std::nullopt, address});
  }
  // The failure's message of a send through the active transport, or "" when it was delivered.
  QString sendFailure(const QByteArray& bytes) {
    auto transport = service.activeTransport();
    if (!transport) return QStringLiteral("no transport");
    auto task = transport->send(bytes);
    try {
      test::takeResult(task);
    } catch (const PrinterTransportException& e) {
      return e.message();
    }
    return QString();
  }
  PrintOutcome print(const QByteArray& bytes) {
    auto task = service.printBytes(bytes);
    return test::takeResult(task);
  }
};

// ---- the transport the configuration names --------------------------------------------------------

struct Network {
  QString host;
  quint16 port;
};
struct Bluetooth {
  QString address;
};
using Expected = std::variant<std::monostate, Network, Bluetooth>;

struct ChoiceCase {
  const char* name;
  PrinterConfig config;
  Expected expected;
};

class TransportChoice : public PrinterServiceTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(TransportChoice, FollowsTheDeviceConfiguration) {
  configure(GetParam().config);
  const std::unique_ptr<PrinterTransport> transport = service.activeTransport();
  const Expected& expected = GetParam().expected;
  if (std::holds_alternative<std::monostate>(expected)) {
    EXPECT_EQ(transport, nullptr);
  } else if (const auto* network = std::get_if<Network>(&expected)) {
    const auto* tcp = dynamic_cast<TcpPrinterTransport*>(transport.get());
    ASSERT_NE(tcp, nullptr);
    EXPECT_EQ(tcp->host(), network->host);
    EXPECT_EQ(tcp->port(), network->port);
  } else {
    const auto* bt = dynamic_cast<BluetoothPrinterTransport*>(transport.get());
    ASSERT_NE(bt, nullptr);
    EXPECT_EQ(bt->address(), std::get<Bluetooth>(expected).address);
  }
}

const OptText none = std::nullopt;
OptText text(const char* s) {
  return QString::fromUtf8(s);
}

INSTANTIATE_TEST_SUITE_P(
    Configurations, TransportChoice,
    ::testing::Values(
        ChoiceCase{"NothingSetUp", {none, none, std::nullopt, none}, std::monostate{}},
        ChoiceCase{"NoKindAndNoPortIsTheNetworkOn9100",
                   {none, text("10.0.0.7"), std::nullopt, none},
                   Network{QStringLiteral("10.0.0.7"), 9100}},
        ChoiceCase{"LanWithItsOwnPort", {text("lan"), text("printer.local"), 9101, none},
                   Network{QStringLiteral("printer.local"), 9101}},
        ChoiceCase{"HostIsTrimmed", {text("lan"), text("  10.0.0.7 \t"), std::nullopt, none},
                   Network{QStringLiteral("10.0.0.7"), 9100}},
        ChoiceCase{"BlankHost", {none, text("   "), 9100, none}, std::monostate{}},
        ChoiceCase{"UnknownKindCountsAsNetwork", {text("usb"), text("10.0.0.7"), std::nullopt, text("x")},
                   Network{QStringLiteral("10.0.0.7"), 9100}},
        ChoiceCase{"BluetoothAddressIsTrimmed",
                   {text("bluetooth"), text("10.0.0.7"), std::nullopt, text(" 00:11:22:33:44:55 ")},
                   Bluetooth{QStringLiteral("00:11:22:33:44:55")}},
        ChoiceCase{"BluetoothWithBlankAddressDoesNotFallBackToTheNetwork",
                   {text("bluetooth"), text("10.0.0.7"), std::nullopt, text("   ")}, std::monostate{}},
        ChoiceCase{"BluetoothWithoutAddress", {text("bluetooth"), text("10.0.0.7"), std::nullopt, none},
                   std::monostate{}},
        ChoiceCase{"KindIsMatchedExactly", {text("Bluetooth"), text("10.0.0.7"), std::nullopt, text("00:11")},
                   Network{QStringLiteral("10.0.0.7"), 9100}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrinterServiceTest, NoPrinterIsTheOutcomeAtOnceWithoutSendingAnything) {
  configure({none, text(" "), std::nullopt, none});
  EXPECT_EQ(print("receipt"), PrintOutcome::noPrinter);
  EXPECT_TRUE(link->log.isEmpty());
}

// ---- Bluetooth --------------------------------------------------------------------------------------

TEST_F(PrinterServiceTest, BluetoothJobGoesInPiecesOf4096AfterConnecting) {
  useBluetooth();
  QByteArray bytes(10000, '\0');
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i % 251);
  EXPECT_EQ(print(bytes), PrintOutcome::printed);
  EXPECT_EQ(link->log, (QStringList{"connect " + kPrinterA, "write 4096", "write 4096", "write 1808"}));
  EXPECT_EQ(link->pieces.join(), bytes);
  // The connection stays open for the next job, which goes straight to writing.
  EXPECT_EQ(link->connected, kPrinterA);
  link->log.clear();
  EXPECT_EQ(print("next"), PrintOutcome::printed);
  EXPECT_EQ(link->log, QStringList{"write 4"});
}

TEST_F(PrinterServiceTest, RefusedPieceStopsTheJobWithItsMessage) {
  useBluetooth();
  link->refusePiece = 1;
  EXPECT_EQ(sendFailure(QByteArray(10000, 'x')),
            QStringLiteral("Bluetooth write rejected \u2014 printer off, out of range, or out of paper."));
  EXPECT_EQ(link->pieces.size(), 2);  // the third piece is never written
  link->pieces.clear();
  EXPECT_EQ(print(QByteArray(10000, 'x')), PrintOutcome::failed);
}

TEST_F(PrinterServiceTest, RefusedConnectionFailsWithItsMessageAndWritesNothing) {
  useBluetooth();
  link->connectSucceeds = false;
  EXPECT_EQ(sendFailure("receipt"),
            QStringLiteral("Could not connect to the Bluetooth printer. Is it powered on and in range?"));
  EXPECT_TRUE(link->pieces.isEmpty());
  EXPECT_EQ(print("receipt"), PrintOutcome::failed);
}

TEST_F(PrinterServiceTest, EmptyJobConnectsAndSucceedsWithoutWriting) {
  useBluetooth();
  EXPECT_EQ(sendFailure(QByteArray()), QString());
  EXPECT_EQ(link->log, QStringList{"connect " + kPrinterA});
}

TEST_F(PrinterServiceTest, ConnectionToAnotherPrinterIsClosedAndTheConfiguredOneConnected) {
  link->connected = kPrinterB;
  useBluetooth();
  EXPECT_EQ(print("receipt"), PrintOutcome::printed);
  EXPECT_EQ(link->log, (QStringList{"disconnect", "connect " + kPrinterA, "write 7"}));
  // The same printer written in another case is the same printer.
  link->log.clear();
  useBluetooth(kPrinterA.toLower());
  EXPECT_EQ(print("receipt"), PrintOutcome::printed);
  EXPECT_EQ(link->log, QStringList{"write 7"});
}

TEST_F(PrinterServiceTest, DisconnectingClosesOnlyAnOpenConnection) {
  auto idle = service.disconnectBluetooth();
  test::takeResult(idle);
  EXPECT_TRUE(link->log.isEmpty());
  link->connected = kPrinterA;
  auto open = service.disconnectBluetooth();
  test::takeResult(open);
  EXPECT_EQ(link->log, QStringList{"disconnect"});
}

// ---- the paired printers ----------------------------------------------------------------------------

struct PairedCase {
  const char* name;
  bool enabled;
  QList<PairedBluetoothDevice> paired;
  QList<BtDevice> offered;
};

class PairedPrinters : public PrinterServiceTest, public ::testing::WithParamInterface<PairedCase> {};

TEST_P(PairedPrinters, AreThePrinterLookingDevicesElseAll) {
  link->enabled = GetParam().enabled;
  link->paired = GetParam().paired;
  auto task = service.listPairedDevices();
  EXPECT_EQ(test::takeResult(task), GetParam().offered);
}

const PairedBluetoothDevice kHeadset{QStringLiteral("Headset"), QStringLiteral("AA:AA:AA:AA:AA:01")};
const PairedBluetoothDevice kPhone{QStringLiteral("Phone"), QStringLiteral("AA:AA:AA:AA:AA:02")};
const PairedBluetoothDevice kReceipt{QStringLiteral("Kitchen RECEIPT 2"), QStringLiteral("AA:AA:AA:AA:AA:03")};
const PairedBluetoothDevice kNameless{QString(), QStringLiteral("AA:AA:AA:AA:AA:04")};
const PairedBluetoothDevice kEscPos{QStringLiteral("Bar ESC/POS"), QStringLiteral("AA:AA:AA:AA:AA:05")};

BtDevice offered(const PairedBluetoothDevice& d) {
  return {d.name.isEmpty() ? d.address : d.name, d.address};
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PairedPrinters,
    ::testing::Values(
        PairedCase{"NoNameLooksLikeAPrinterSoAllAreOffered", true, {kHeadset, kNameless, kPhone},
                   {offered(kHeadset), {kNameless.address, kNameless.address}, offered(kPhone)}},
        PairedCase{"OnlyTheOneNamedLikeAPrinterInAnyCase", true, {kHeadset, kReceipt, kPhone}, {offered(kReceipt)}},
        PairedCase{"PrintersKeepTheSystemsOrder", true, {kEscPos, kPhone, kReceipt},
                   {offered(kEscPos), offered(kReceipt)}},
        PairedCase{"BluetoothOffOffersNothing", false, {kReceipt}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BluezObjects, PairedDevicesAndThePoweredAdapterAreReadFromTheObjectManager) {
  BluezObjects objects;
  objects[QDBusObjectPath(QStringLiteral("/org/bluez/hci0"))][QStringLiteral("org.bluez.Adapter1")] = {
      {QStringLiteral("Powered"), false}};
  objects[QDBusObjectPath(QStringLiteral("/org/bluez/hci0/dev_AA"))][QStringLiteral("org.bluez.Device1")] = {
      {QStringLiteral("Address"), QStringLiteral("AA:AA:AA:AA:AA:01")},
      {QStringLiteral("Name"), QStringLiteral("XP-58")},
      {QStringLiteral("Paired"), true}};
  objects[QDBusObjectPath(QStringLiteral("/org/bluez/hci0/dev_BB"))][QStringLiteral("org.bluez.Device1")] = {
      {QStringLiteral("Address"), QStringLiteral("AA:AA:AA:AA:AA:02")}, {QStringLiteral("Paired"), false}};
  objects[QDBusObjectPath(QStringLiteral("/org/bluez/hci0/dev_CC"))][QStringLiteral("org.bluez.Device1")] = {
      {QStringLiteral("Address"), QStringLiteral("AA:AA:AA:AA:AA:03")}, {QStringLiteral("Paired"), true}};
  EXPECT_FALSE(bluezPowered(objects));
  EXPECT_EQ(bluezPairedDevices(objects),
            (QList<PairedBluetoothDevice>{{QStringLiteral("XP-58"), QStringLiteral("AA:AA:AA:AA:AA:01")},
                                          {QString(), QStringLiteral("AA:AA:AA:AA:AA:03")}}));
  objects[QDBusObjectPath(QStringLiteral("/org/bluez/hci1"))][QStringLiteral("org.bluez.Adapter1")] = {
      {QStringLiteral("Powered"), true}};
  EXPECT_TRUE(bluezPowered(objects));
}

// ---- the network printer ----------------------------------------------------------------------------

TEST_F(PrinterServiceTest, NetworkJobIsHandedToTheCoreWithHostPortAndBytes) {
  configure({text("lan"), text(" 10.0.0.7 "), std::nullopt, none});
  QStringList sent;
  core->onSendToPrinter = [&](const QString& host, quint16 port, const QByteArray& bytes) {
    sent << QStringLiteral("%1 %2 %3").arg(host).arg(port).arg(QString::fromLatin1(bytes));
  };
  EXPECT_EQ(print("receipt"), PrintOutcome::printed);
  EXPECT_EQ(sent, QStringList{"10.0.0.7 9100 receipt"});
}

TEST_F(PrinterServiceTest, CoreRejectionBecomesTheTransportsMessage) {
  configure({text("lan"), text("10.0.0.7"), std::nullopt, none});
  const KavroError refused = KavroError::transient(QStringLiteral("could not reach the printer"));
  core->onSendToPrinter = [&](const QString&, quint16, const QByteArray&) { throw refused; };
  EXPECT_EQ(sendFailure("receipt"), QStringLiteral("TCP send to 10.0.0.7:9100 failed: ") + refused.toString());
  EXPECT_EQ(print("receipt"), PrintOutcome::failed);
}

// Through simcore to a printer listening on the loopback address.
class NetworkPrinterThroughSimcore : public ::testing::Test {
 protected:
  test::SimcoreCore sim;
  std::shared_ptr<KavroBridge> core = sim.core().bridge();
  PrinterService service{core, std::make_shared<BtBackend>(std::make_shared<FakeBluetoothLink>())};

  void TearDown() override {
    auto task = core->setDevicePrinter(std::nullopt, std::nullopt, std::nullopt);
    test::deliver();
    test::takeResult(task);
  }
  void configure(quint16 port) {
    auto task = core->setDevicePrinter(QStringLiteral("127.0.0.1"), port, std::nullopt);
    test::deliver();
    test::takeResult(task);
  }
};

QByteArray jobOf(qsizetype size) {
  QByteArray bytes;
  bytes.reserve(size);
  for (qsizetype i = 0; i < size; ++i) bytes.append(char(i % 251));
  return bytes;
}

using Script = test::LoopbackPrinter::Script;

struct JobCase {
  const char* name;
  qsizetype size;
  Script printer;
  PrintOutcome outcome;
};

class NetworkJob : public NetworkPrinterThroughSimcore, public ::testing::WithParamInterface<JobCase> {};

// Printed only when the printer said so after the job: a printer that resets the connection part-way (or
// even after the last byte) may have printed some or all of it, so the job is sent, not confirmed, and
// a reprint asks first; a small job fits in the send buffers at once, so only the connection's end tells.
TEST_P(NetworkJob, CountsPrintedOnlyWhenThePrinterConfirms) {
  const JobCase& c = GetParam();
  test::LoopbackPrinter printer(c.printer);
  ASSERT_NE(printer.port(), 0);
  configure(printer.port());
  const QByteArray bytes = jobOf(c.size);
  auto task = service.printBytes(bytes);
  test::deliver();
  EXPECT_EQ(test::takeResult(task), c.outcome);
  if (c.outcome == PrintOutcome::printed) {
    const std::optional<test::LoopbackPrinter::Job> job = printer.nextJob();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->bytes, bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, NetworkJob,
    ::testing::Values(JobCase{"smallJobTakenWhole", 530, {}, PrintOutcome::printed},
                      JobCase{"smallJobResetPartWay", 530, {.resetAfter = 100}, PrintOutcome::unconfirmed},
                      JobCase{"smallJobResetAfterItsLastByte", 530, {.resetAfter = 530}, PrintOutcome::unconfirmed},
                      JobCase{"mediumJobTakenWhole", 10000, {}, PrintOutcome::printed},
                      // A printer's own receive buffer is a few kilobytes; the loopback's grows to megabytes,
                      // and the status asked after the job would wait behind all of it.
                      JobCase{"largeJobTakenWhole", 4 << 20, {.receiveBuffer = 16 << 10}, PrintOutcome::printed},
                      JobCase{"largeJobResetPartWay", 4 << 20, {.resetAfter = 64 << 10, .receiveBuffer = 16 << 10},
                              PrintOutcome::unconfirmed}),
    [](const auto& info) { return std::string(info.param.name); });

// A printer that takes its bytes slowly, or stops taking them, with the core's stall window turned down
// so that a job outlasts it many times over in well under a second.
class StallingPrinter : public NetworkPrinterThroughSimcore {
 protected:
  static constexpr std::chrono::milliseconds kStall{300};
  // A receive buffer far smaller than the job, so the printer's reading paces the send.
  static constexpr int kReceiveBuffer = 4096;

  void SetUp() override { simcore::NetworkPrinter::setStallTimeout(kStall); }
  void TearDown() override {
    simcore::NetworkPrinter::setStallTimeout(saved);
    NetworkPrinterThroughSimcore::TearDown();
  }

 private:
  const std::chrono::milliseconds saved = simcore::NetworkPrinter::stallTimeout();
};

// However long the whole job takes, a printer that keeps taking bytes prints it, once.
TEST_F(StallingPrinter, ASlowPrinterPrintsALongJobOnce) {
  // 128 reads of 512 bytes, 5 ms apart: at least 640 ms, over twice the stall window.
  test::LoopbackPrinter printer(
      {.readSize = 512, .pause = std::chrono::milliseconds(5), .receiveBuffer = kReceiveBuffer});
  configure(printer.port());
  const QByteArray bytes = jobOf(64 << 10);
  const auto started = std::chrono::steady_clock::now();
  auto task = service.printBytes(bytes);
  test::deliver();
  EXPECT_EQ(test::takeResult(task), PrintOutcome::printed);
  EXPECT_GT(std::chrono::steady_clock::now() - started, 2 * kStall) << "the job did not outlast the window";
  const std::optional<test::LoopbackPrinter::Job> job = printer.nextJob();
  ASSERT_TRUE(job);
  EXPECT_EQ(job->bytes, bytes);
  EXPECT_TRUE(printer.jobs().isEmpty()) << "printed again";
}

// A printer that stops taking bytes part-way leaves the job unconfirmed (it may have printed what it
// took), and the connection is reset: what this side still held of the job never reaches the printer once
// it reads again.
TEST_F(StallingPrinter, AStalledPrinterLeavesTheJobUnconfirmedAndGetsNothingMoreOfIt) {
  constexpr qsizetype kTaken = 8 << 10;
  test::LoopbackPrinter printer({.stallAfter = kTaken, .receiveBuffer = kReceiveBuffer});
  configure(printer.port());
  const QByteArray bytes = jobOf(1 << 20);
  auto task = service.printBytes(bytes);
  test::deliver();
  EXPECT_EQ(test::takeResult(task), PrintOutcome::unconfirmed);

  printer.goOn();
  const std::optional<test::LoopbackPrinter::Job> job = printer.nextJob();
  ASSERT_TRUE(job);
  EXPECT_TRUE(job->resetBySender) << "the connection was not reset";
  // At most what already sat in the printer's own receive buffer when the job was given up.
  EXPECT_LE(job->bytes.size(), kTaken + 2 * kReceiveBuffer);
  EXPECT_EQ(job->bytes, bytes.left(job->bytes.size()));
}

TEST_F(NetworkPrinterThroughSimcore, AResetAfterTheJobIsUnconfirmedNamingThePrinter) {
  test::LoopbackPrinter printer({.resetAfter = 100});
  configure(printer.port());
  auto transport = service.activeTransport();
  ASSERT_NE(transport, nullptr);
  auto task = transport->send(jobOf(530));
  test::deliver();
  try {
    test::takeResult(task);
    FAIL() << "a reset job was reported delivered";
  } catch (const PrinterTransportException& e) {
    EXPECT_TRUE(e.sentUnconfirmed());
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("TCP send to 127.0.0.1:%1 not confirmed: ").arg(printer.port())))
        << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(QStringLiteral("reset the connection"))) << e.message().toStdString();
  }
}

// ---- the printer's own verdict ---------------------------------------------------------------------------

using Condition = test::LoopbackPrinter::Condition;
using std::chrono::milliseconds;

// The three verdicts a job can have.
enum class Said { printed, failed, unconfirmed };

// What came of a job: printed, or the failure's message, whether the bytes went out unconfirmed and the
// printer's reason; and what the printer printed of it and how much of the job it received.
struct Verdict {
  std::optional<QString> failure;
  bool unconfirmed = false;
  std::optional<PrintFault> fault;
  QByteArray printed;
  qsizetype received = 0;
};

// A printer of each kind with each of the ends it may give a job. Printed only where the printer said so
// after the job's last byte, or one that never answers took every byte and ended the connection cleanly;
// failed only where nothing of the job can have printed; otherwise sent, not confirmed.
struct VerdictCase {
  const char* name;
  Script printer;
  const char* brand;       // the device's command set
  qsizetype size;          // of the job
  Said said;
  const char* failure;     // a part of the failure's message; null: printed
  qsizetype printedBytes;  // at most what the printer printed: -1 the whole job
  std::optional<PrintFault> fault;  // the reason the cashier is told
  bool realWindow = false;  // the printer's answers are awaited as long as in service, not the tests' second
};

void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

class PrinterVerdict : public NetworkPrinterThroughSimcore, public ::testing::WithParamInterface<VerdictCase> {
 protected:
  // Jobs that stall end within half a second instead of five, and a printer that does not answer is
  // waited on a second, unless the case is about how long a real one may take.
  void SetUp() override {
    simcore::NetworkPrinter::setStallTimeout(milliseconds(500));
    if (!GetParam().realWindow) simcore::NetworkPrinter::setAnswerTimeout(milliseconds(1000));
  }
  void TearDown() override {
    simcore::NetworkPrinter::setStallTimeout(saved);
    simcore::NetworkPrinter::setAnswerTimeout(savedWindow);
    NetworkPrinterThroughSimcore::TearDown();
  }

 private:
  const milliseconds saved = simcore::NetworkPrinter::stallTimeout();
  const milliseconds savedWindow = simcore::NetworkPrinter::answerTimeout();
};

TEST_P(PrinterVerdict, IsThePrintersOwnWhereItAnswers) {
  const VerdictCase& c = GetParam();
  test::LoopbackPrinter printer(c.printer);
  auto brandSet = core->setDevicePrinter(QStringLiteral("127.0.0.1"), printer.port(), QString::fromLatin1(c.brand));
  test::deliver();
  test::takeResult(brandSet);
  const QByteArray bytes = jobOf(c.size);
  auto transport = service.activeTransport();
  ASSERT_NE(transport, nullptr);
  auto task = transport->send(bytes);
  test::deliver();
  Verdict verdict;
  try {
    test::takeResult(task);
  } catch (const PrinterTransportException& e) {
    verdict.failure = e.message();
    verdict.unconfirmed = e.sentUnconfirmed();
    verdict.fault = e.fault();
  }
  printer.goOn();  // a stalled printer ends its connection
  const std::optional<test::LoopbackPrinter::Job> job = printer.nextJob();
  ASSERT_TRUE(job);
  verdict.printed = job->bytes;
  verdict.received = job->received;

  const Said said = !verdict.failure ? Said::printed : verdict.unconfirmed ? Said::unconfirmed : Said::failed;
  EXPECT_EQ(said, c.said) << (verdict.failure ? verdict.failure->toStdString() : "printed");
  // Failed means nothing of the job reached the printer.
  if (said == Said::failed) EXPECT_EQ(verdict.received, 0);
  if (c.failure) {
    ASSERT_TRUE(verdict.failure) << "reported printed";
    EXPECT_TRUE(verdict.failure->contains(QString::fromLatin1(c.failure))) << verdict.failure->toStdString();
  } else {
    EXPECT_FALSE(verdict.failure) << verdict.failure->toStdString();
  }
  EXPECT_EQ(verdict.fault, c.fault);
  if (c.printedBytes < 0)
    EXPECT_EQ(verdict.printed, bytes);
  else
    EXPECT_LE(verdict.printed.size(), c.printedBytes);
  EXPECT_EQ(verdict.printed, bytes.left(verdict.printed.size())) << "printed what was not sent";
}

constexpr qsizetype kSmallJob = 700;
// A web server on the printer's port: text, some of whose bytes look like a printer's status bytes.
const QByteArray kWebReply = QByteArrayLiteral(
    "HTTP/1.1 400 Bad Request\r\nconnection: close\r\ndate: Thu, 17 Dec 2026 22:26:44 GMT\r\n\r\n");
// What an ESC/POS printer may send on its own before an answer: XON, its automatic status, XOFF.
const QByteArray kOwnStatus = QByteArrayLiteral("\x11\x10\x00\x00\x00\x13");
constexpr qsizetype kLargeJob = 100 << 10;
constexpr int kSmallBuffer = 4096;  // a printer's receive buffer far smaller than a large job

INSTANTIATE_TEST_SUITE_P(
    Kinds, PrinterVerdict,
    ::testing::Values(
        // Answers its status: its answer after the job is the verdict, whatever the connection does next.
        VerdictCase{"answersReadyAndCloses", {}, "epson", kSmallJob, Said::printed, nullptr, -1, std::nullopt},
        VerdictCase{"answersReadyResets200msAfter", {.resetAfterEnd = milliseconds(200)}, "epson", kSmallJob,
                    Said::printed, nullptr, -1, std::nullopt},
        VerdictCase{"answersReadyResets900msAfter", {.resetAfterEnd = milliseconds(900)}, "epson", kLargeJob,
                    Said::printed, nullptr, -1, std::nullopt},
        VerdictCase{"answersPaperOutDropsAt3s", {.condition = Condition::paperOut, .dropAfter = milliseconds(3000)},
                    "epson", kSmallJob, Said::failed, "the printer is out of paper", 0, PrintFault::paperOut},
        VerdictCase{"answersCoverOpenDropsAt3s", {.condition = Condition::coverOpen, .dropAfter = milliseconds(3000)},
                    "epson", kSmallJob, Said::failed, "the printer's cover is open", 0, PrintFault::coverOpen},
        VerdictCase{"answersPaperOutResets200msAfter",
                    {.condition = Condition::paperOut, .resetAfterEnd = milliseconds(200)}, "epson", kSmallJob,
                    Said::failed, "the printer is out of paper", 0, PrintFault::paperOut},
        // Part of it may be on paper: not failed, and the reason is told.
        VerdictCase{"answersRunsOutOfPaperMidJob", {.paperOutAfter = 1000}, "epson", kLargeJob, Said::unconfirmed,
                    "the printer is out of paper", 1000, PrintFault::paperOut},
        // What already sat in the printer's own buffers when the job was given up may still come out once it
        // reads again: the reset stops the rest.
        VerdictCase{"answersReads64AndStops", {.stallAfter = 64, .receiveBuffer = kSmallBuffer}, "epson", kLargeJob,
                    Said::unconfirmed, "the printer stopped answering", 64 + 2 * kSmallBuffer,
                    PrintFault::stoppedAnswering},
        VerdictCase{"answersReads64OfASmallJobAndStops", {.stallAfter = 64}, "epson", kSmallJob, Said::unconfirmed,
                    "the printer stopped answering", kSmallJob, PrintFault::stoppedAnswering},
        VerdictCase{"answersAmidItsOwnStatus", {.sendsFirst = kOwnStatus}, "epson", kSmallJob, Said::printed, nullptr,
                    -1, std::nullopt},
        VerdictCase{"answersPaperOutAmidItsOwnStatus", {.condition = Condition::paperOut, .sendsFirst = kOwnStatus},
                    "epson", kSmallJob, Said::failed, "the printer is out of paper", 0, PrintFault::paperOut},
        VerdictCase{"starAnswersReady", {}, "star", kSmallJob, Said::printed, nullptr, -1, std::nullopt},
        VerdictCase{"starAnswersPaperOut", {.condition = Condition::paperOut}, "star", kSmallJob, Said::failed,
                    "the printer is out of paper", 0, PrintFault::paperOut},
        VerdictCase{"starAnswersCoverOpen", {.condition = Condition::coverOpen}, "star", kSmallJob, Said::failed,
                    "the printer's cover is open", 0, PrintFault::coverOpen},
        // Answers late, as over a busy network, with the wait a device has in service: each answer is
        // matched to its own request, so the late "ready" from before the job is not the verdict.
        VerdictCase{"answers700msLateRunsOutOfPaperMidJob",
                    {.paperOutAfter = 1000, .answerDelay = milliseconds(700)}, "epson", kLargeJob, Said::unconfirmed,
                    "the printer is out of paper", 1000, PrintFault::paperOut, true},
        VerdictCase{"answers2sLateOutOfPaperFromTheStart",
                    {.condition = Condition::paperOut, .answerDelay = milliseconds(2000)}, "epson", kSmallJob,
                    Said::failed, "the printer is out of paper", 0, PrintFault::paperOut, true},
        VerdictCase{"answers2sLateReady", {.answerDelay = milliseconds(2000)}, "star", kSmallJob, Said::printed,
                    nullptr, -1, std::nullopt, true},
        // Another device on the port: nothing it says is a printer's status, and it is sent no job.
        VerdictCase{"webServer", {.repliesWith = kWebReply}, "epson", kSmallJob, Said::failed,
                    "does not answer as a printer", 0, PrintFault::notAPrinter},
        VerdictCase{"webServerStar", {.repliesWith = kWebReply}, "star", kSmallJob, Said::failed,
                    "does not answer as a printer", 0, PrintFault::notAPrinter},
        // Never answers: printed only when it took every byte and then ended the connection cleanly.
        VerdictCase{"silentCloses", {.answers = false}, "epson", kSmallJob, Said::printed, nullptr, -1, std::nullopt},
        VerdictCase{"silentResets200msAfter", {.answers = false, .resetAfterEnd = milliseconds(200)}, "epson",
                    kSmallJob, Said::unconfirmed, "reset the connection", -1, std::nullopt},
        VerdictCase{"silentResets700msAfter", {.answers = false, .resetAfterEnd = milliseconds(700)}, "epson",
                    kSmallJob, Said::unconfirmed, "reset the connection", -1, std::nullopt},
        // Holds the connection, reads nothing and drops it later: nothing says it printed.
        VerdictCase{"silentTakesNothingDropsAt3s",
                    {.answers = false, .condition = Condition::paperOut, .dropAfter = milliseconds(3000)}, "epson",
                    kSmallJob, Said::unconfirmed, "did not end the connection", 0, std::nullopt},
        VerdictCase{"silentReads64AndStops", {.stallAfter = 64, .receiveBuffer = kSmallBuffer, .answers = false},
                    "epson", kLargeJob, Said::unconfirmed, "stopped taking the bytes", 64 + 2 * kSmallBuffer,
                    std::nullopt},
        // Paused from the start: it reads nothing, not even the status request, and the job waits in its
        // buffers.
        VerdictCase{"pausedFromTheStart", {.stallAfter = 0, .receiveBuffer = kSmallBuffer}, "epson", kLargeJob,
                    Said::unconfirmed, "stopped taking the bytes", 2 * kSmallBuffer, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The printer test's question: whether the printer answers, and what it says.
struct StatusCase {
  const char* name;
  Script printer;
  bool answers;
  std::optional<PrinterProblem> problem;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class PrinterStatusAsked : public NetworkPrinterThroughSimcore, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(PrinterStatusAsked, SaysWhichKindAndWhatStopsIt) {
  const StatusCase& c = GetParam();
  test::LoopbackPrinter printer(c.printer);
  configure(printer.port());
  auto task = core->printerStatus(QStringLiteral("127.0.0.1"), printer.port());
  test::deliver();
  const PrinterStatusView status = test::takeResult(task);
  EXPECT_EQ(status.answers(), c.answers);
  EXPECT_EQ(status.problem(), c.problem ? std::optional<QString>(wireText(*c.problem)) : std::nullopt);
  const std::optional<test::LoopbackPrinter::Job> job = printer.nextJob();
  ASSERT_TRUE(job);
  EXPECT_TRUE(job->bytes.isEmpty()) << "asking printed something";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PrinterStatusAsked,
    ::testing::Values(StatusCase{"ready", {}, true, std::nullopt},
                      StatusCase{"paperOut", {.condition = Condition::paperOut}, true, PrinterProblem::paperOut},
                      StatusCase{"coverOpen", {.condition = Condition::coverOpen}, true, PrinterProblem::coverOpen},
                      StatusCase{"silent", {.answers = false}, false, std::nullopt},
                      StatusCase{"webServer", {.repliesWith = kWebReply}, false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkPrinterThroughSimcore, PrinterThatRefusesTheConnectionFailsWithTheCoresError) {
  QTcpServer gone;
  ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
  const quint16 port = gone.serverPort();
  gone.close();
  configure(port);
  auto transport = service.activeTransport();
  ASSERT_NE(transport, nullptr);
  auto task = transport->send("receipt");
  test::deliver();
  try {
    test::takeResult(task);
    FAIL() << "a refused connection was reported delivered";
  } catch (const PrinterTransportException& e) {
    const QString prefix = QStringLiteral("TCP send to 127.0.0.1:%1 failed: KavroError.transient(detail: ").arg(port);
    EXPECT_TRUE(e.message().startsWith(prefix)) << e.message().toStdString();
  }
}

}  // namespace
}  // namespace kavro
