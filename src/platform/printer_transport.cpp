#include "platform/printer_transport.h"

#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "platform/bluetooth_printer.h"
#include "toolkit/failure.h"

#include <map>

namespace kavro {

namespace {

// One queue per printer: whole jobs, one after another. A Bluetooth backend holds one connection
// at a time, so its printers share its queue. UI thread only, like the transports.
SerialQueue& queueFor(const QString& printer) {
  static std::map<QString, std::unique_ptr<SerialQueue>> queues;
  std::unique_ptr<SerialQueue>& queue = queues[printer];
  if (!queue) queue = std::make_unique<SerialQueue>();
  return *queue;
}

// Bluetooth addresses are written in either case.
bool sameAddress(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The coroutines take what they need by value: a transport dropped mid-send leaves the send intact.

QCoro::Task<> sendBluetooth(std::shared_ptr<BtBackend> backend, QString address, QByteArray bytes,
                            Cancellation cancel) {
  cancel.check();
  const std::optional<QString> connected = co_await backend->connectedAddress();
  // A connection to another printer is closed first, so nothing is printed on the wrong one.
  if (connected && !sameAddress(*connected, address)) co_await backend->disconnect();
  if (!connected || !sameAddress(*connected, address)) {
    if (!co_await backend->connect(address))
      throw PrinterTransportException(
          QStringLiteral("Could not connect to the Bluetooth printer. Is it powered on and in range?"));
  }
  if (!co_await backend->write(std::move(bytes), cancel))
    throw PrinterTransportException(
        QStringLiteral("Bluetooth write rejected \u2014 printer off, out of range, or out of paper."));
}

QCoro::Task<> sendTcp(std::shared_ptr<KavroBridge> bridge, QString host, quint16 port, QByteArray bytes,
                      Cancellation cancel) {
  // The core writes the job in one go: it can only be stopped before it starts. Once started the core
  // bounds it (it gives up when the printer stops taking bytes, and resets the connection), so a long
  // job on a slow printer is not called failed while it prints.
  cancel.check();
  cancel.commit();
  std::exception_ptr failure;
  std::optional<PrintFault> fault;
  bool unconfirmed = false;
  try {
    co_await bridge->sendToPrinter(host, port, bytes);
  } catch (const KavroError& error) {
    failure = std::current_exception();
    if (const auto* transient = error.asTransient()) {
      QString reason = transient->detail;
      unconfirmed = sentUnconfirmedOfCoreMessage(transient->detail, &reason);
      fault = printFaultOfCoreMessage(reason);
    }
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (failure)
    throw PrinterTransportException(QStringLiteral("TCP send to ") + host + QLatin1Char(':') +
                                        QString::number(port) +
                                        (unconfirmed ? QStringLiteral(" not confirmed: ") : QStringLiteral(" failed: ")) +
                                        describeException(failure),
                                    fault, unconfirmed);
}

}  // namespace

PrinterTransportException::PrinterTransportException(const QString& message, std::optional<PrintFault> fault,
                                                     bool sentUnconfirmed)
    : std::runtime_error(("PrinterTransportException: " + message).toStdString()),
      message_(message),
      fault_(fault),
      sentUnconfirmed_(sentUnconfirmed) {}

bool sentUnconfirmedOfCoreMessage(const QString& detail, QString* reason) {
  static const QLatin1String kSent("sent, not confirmed: ");
  if (!detail.startsWith(kSent)) return false;
  *reason = detail.mid(kSent.size());
  return true;
}

std::optional<PrintFault> printFaultOfCoreMessage(const QString& detail) {
  static const struct {
    const char* message;
    PrintFault fault;
  } kSaid[] = {
      {"the printer is out of paper", PrintFault::paperOut},
      {"the printer's cover is open", PrintFault::coverOpen},
      {"the printer is offline", PrintFault::offline},
      {"an error stopped the printer", PrintFault::error},
      {"the printer stopped answering", PrintFault::stoppedAnswering},
      {"the device at the printer's address does not answer as a printer", PrintFault::notAPrinter},
  };
  for (const auto& said : kSaid) {
    if (detail == QLatin1String(said.message)) return said.fault;
  }
  return std::nullopt;
}

QString PrinterTransportException::toString() const {
  return QStringLiteral("PrinterTransportException: ") + message_;
}

BluetoothPrinterTransport::BluetoothPrinterTransport(std::shared_ptr<BtBackend> backend, QString address)
    : backend_(std::move(backend)), address_(std::move(address)) {}

QCoro::Task<> BluetoothPrinterTransport::send(QByteArray bytes, Cancellation cancel) {
  const QString printer = QStringLiteral("bluetooth:%1").arg(quintptr(backend_.get()));
  return queueFor(printer).run<void>(
      [backend = backend_, address = address_, bytes = std::move(bytes), cancel]() {
        return sendBluetooth(backend, address, bytes, cancel);
      });
}

TcpPrinterTransport::TcpPrinterTransport(std::shared_ptr<KavroBridge> bridge, QString host, quint16 port)
    : bridge_(std::move(bridge)), host_(std::move(host)), port_(port) {}

QCoro::Task<> TcpPrinterTransport::send(QByteArray bytes, Cancellation cancel) {
  const QString printer = QStringLiteral("tcp:%1:%2").arg(host_.toLower()).arg(port_);
  return queueFor(printer).run<void>([bridge = bridge_, host = host_, port = port_, bytes = std::move(bytes), cancel]() {
    return sendTcp(bridge, host, port, bytes, cancel);
  });
}

}  // namespace kavro
