#pragma once
// Bluetooth thermal printers: the platform's printer link (one printer connection at a time, paired
// devices, the radio's state) and the backend the printer transports use over it, which cuts jobs
// into pieces and picks the printers out of the paired devices.

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include "toolkit/async.h"

#include <memory>
#include <optional>

namespace kavro {

// A device paired with this machine, as the system reports it (its name may be empty).
struct PairedBluetoothDevice {
  QString name;
  QString address;
  bool operator==(const PairedBluetoothDevice&) const = default;
};

// A paired printer offered for choice: its name, or its address when it reports none.
struct BtDevice {
  QString name;
  QString address;
  bool operator==(const BtDevice&) const = default;
};

// The system's Bluetooth printer facility. Every operation answers asynchronously and reports a
// refusal in its answer rather than by throwing.
class BluetoothPrinterLink {
 public:
  virtual ~BluetoothPrinterLink() = default;
  virtual QCoro::Task<bool> isEnabled() = 0;
  // The hardware address of the printer connected now; none when nothing is connected.
  virtual QCoro::Task<std::optional<QString>> connectedAddress() = 0;
  // True once connected to the printer at `address`.
  virtual QCoro::Task<bool> connectTo(QString address) = 0;
  // True when the connected printer took the whole piece.
  virtual QCoro::Task<bool> write(QByteArray piece) = 0;
  virtual QCoro::Task<> disconnect() = 0;
  virtual QCoro::Task<QList<PairedBluetoothDevice>> pairedDevices() = 0;
};

// The link the application uses: BlueZ (over the system bus) and RFCOMM sockets.
std::shared_ptr<BluetoothPrinterLink> systemBluetoothPrinterLink();

class BtBackend {
 public:
  // A printer's buffer takes a job in pieces of at most this many bytes, one piece at a time.
  static constexpr qsizetype kChunkSize = 4096;

  explicit BtBackend(std::shared_ptr<BluetoothPrinterLink> link);
  // The process-wide backend over the system's link: made on first use, never released.
  static std::shared_ptr<BtBackend> shared();

  QCoro::Task<bool> isEnabled();
  QCoro::Task<bool> isConnected();
  QCoro::Task<std::optional<QString>> connectedAddress();
  QCoro::Task<bool> connect(QString address);
  // Writes the bytes piece by piece; the first refused piece ends it (false) and the rest is not
  // sent. No bytes at all: true. Cancelled between pieces, it closes the connection (the printer
  // drops the half job) and throws Cancelled.
  QCoro::Task<bool> write(QByteArray bytes, Cancellation cancel = Cancellation());
  // The paired devices whose names look like a printer's; all of them when none does.
  QCoro::Task<QList<BtDevice>> listPairedPrinters();
  // Disconnects when a printer is still connected.
  QCoro::Task<> disconnect();

  // Whether a device of this name looks like a receipt printer.
  static bool looksLikePrinter(const QString& name);

 private:
  std::shared_ptr<BluetoothPrinterLink> link_;
};

}  // namespace kavro
