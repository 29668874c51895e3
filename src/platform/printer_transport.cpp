#include "platform/printer_transport.h"

#include "core_bridge/generated/kavro_bridge.h"
#include "platform/bluetooth_printer.h"
#include "toolkit/failure.h"

namespace kavro {

namespace {

// Bluetooth addresses are written in either case.
bool sameAddress(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The coroutines take what they need by value: a transport dropped mid-send leaves the send intact.

QCoro::Task<> sendBluetooth(std::shared_ptr<BtBackend> backend, QString address, QByteArray bytes) {
  const std::optional<QString> connected = co_await backend->connectedAddress();
  // A connection to another printer is closed first, so nothing is printed on the wrong one.
  if (connected && !sameAddress(*connected, address)) co_await backend->disconnect();
  if (!connected || !sameAddress(*connected, address)) {
    if (!co_await backend->connect(address))
      throw PrinterTransportException(
          QStringLiteral("Could not connect to the Bluetooth printer. Is it powered on and in range?"));
  }
  if (!co_await backend->write(std::move(bytes)))
    throw PrinterTransportException(
        QStringLiteral("Bluetooth write rejected \u2014 printer off, out of range, or out of paper."));
}

QCoro::Task<> sendTcp(std::shared_ptr<KavroBridge> bridge, QString host, quint16 port, QByteArray bytes) {
  std::exception_ptr failure;
  try {
    co_await bridge->sendToPrinter(host, port, bytes);
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (failure)
    throw PrinterTransportException(QStringLiteral("TCP send to ") + host + QLatin1Char(':') +
                                    QString::number(port) + QStringLiteral(" failed: ") +
                                    describeException(failure));
}

}  // namespace

PrinterTransportException::PrinterTransportException(const QString& message)
    : std::runtime_error(("PrinterTransportException: " + message).toStdString()), message_(message) {}

QString PrinterTransportException::toString() const {
  return QStringLiteral("PrinterTransportException: ") + message_;
}

BluetoothPrinterTransport::BluetoothPrinterTransport(std::shared_ptr<BtBackend> backend, QString address)
    : backend_(std::move(backend)), address_(std::move(address)) {}

QCoro::Task<> BluetoothPrinterTransport::send(QByteArray bytes) {
  return sendBluetooth(backend_, address_, std::move(bytes));
}

TcpPrinterTransport::TcpPrinterTransport(std::shared_ptr<KavroBridge> bridge, QString host, quint16 port)
    : bridge_(std::move(bridge)), host_(std::move(host)), port_(port) {}

QCoro::Task<> TcpPrinterTransport::send(QByteArray bytes) {
  return sendTcp(bridge_, host_, port_, std::move(bytes));
}

}  // namespace kavro
