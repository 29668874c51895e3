#pragma once
// Where printer bytes go: a paired Bluetooth printer, or a network printer that the core sends to.

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include "platform/print_fault.h"
#include "toolkit/async.h"

#include <memory>
#include <optional>
#include <stdexcept>

namespace kavro {

class BtBackend;
class KavroBridge;

// The bytes could not be delivered, or (`sentUnconfirmed`) went out without the printer confirming them.
// Its text form is "PrinterTransportException: " and the message.
class PrinterTransportException : public std::runtime_error {
 public:
  explicit PrinterTransportException(const QString& message, std::optional<PrintFault> fault = std::nullopt,
                                     bool sentUnconfirmed = false);
  const QString& message() const { return message_; }
  // The printer's reason, when it gave one.
  std::optional<PrintFault> fault() const { return fault_; }
  // Bytes of the job reached the printer and it did not confirm them: it may have printed, in part or
  // whole, so this is no failure to print again at once.
  bool sentUnconfirmed() const { return sentUnconfirmed_; }
  QString toString() const;

 private:
  QString message_;
  std::optional<PrintFault> fault_;
  bool sentUnconfirmed_ = false;
};

// The printer's reason in the core's failure of a network send: the core's whole message, compared exactly.
std::optional<PrintFault> printFaultOfCoreMessage(const QString& detail);
// Whether the core's failure of a network send says the job went out unconfirmed ("sent, not confirmed: "
// and the reason); the reason is put in `reason`.
bool sentUnconfirmedOfCoreMessage(const QString& detail, QString* reason);

class PrinterTransport {
 public:
  virtual ~PrinterTransport() = default;
  // Completes once the bytes are handed to the printer's channel; PrinterTransportException when
  // they cannot be delivered. Jobs to one printer go out whole, one after another, in the order sent.
  // A cancelled job that has not started never starts; one under way stops at its next piece
  // (Cancelled).
  virtual QCoro::Task<> send(QByteArray bytes, Cancellation cancel) = 0;
  QCoro::Task<> send(QByteArray bytes) { return send(std::move(bytes), Cancellation()); }
};

// A paired Bluetooth printer, by hardware address. The connection belongs to the backend and stays
// open after a send.
class BluetoothPrinterTransport final : public PrinterTransport {
 public:
  BluetoothPrinterTransport(std::shared_ptr<BtBackend> backend, QString address);
  const QString& address() const { return address_; }
  using PrinterTransport::send;
  QCoro::Task<> send(QByteArray bytes, Cancellation cancel) override;

 private:
  std::shared_ptr<BtBackend> backend_;
  QString address_;
};

// A network printer: the core opens the connection and writes the bytes.
class TcpPrinterTransport final : public PrinterTransport {
 public:
  TcpPrinterTransport(std::shared_ptr<KavroBridge> bridge, QString host, quint16 port);
  const QString& host() const { return host_; }
  quint16 port() const { return port_; }
  using PrinterTransport::send;
  QCoro::Task<> send(QByteArray bytes, Cancellation cancel) override;

 private:
  std::shared_ptr<KavroBridge> bridge_;
  QString host_;
  quint16 port_;
};

}  // namespace kavro
