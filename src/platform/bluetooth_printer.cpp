/*
 * Puts a thin coroutine layer over a Bluetooth printer link: status and connect calls pass
 * straight through, while writing cuts a job into pieces and listing filters the paired devices by
 * name. The backend keeps no state besides its pointer to the link, so users of the shared backend
 * also share its one connection.
 */
#include "platform/bluetooth_printer.h"

namespace kavro {

BtBackend::BtBackend(std::shared_ptr<BluetoothPrinterLink> link) : link_(std::move(link)) {}

std::shared_ptr<BtBackend> BtBackend::shared() {
  static const std::shared_ptr<BtBackend> backend = std::make_shared<BtBackend>(systemBluetoothPrinterLink());
  return backend;
}

// Each coroutine holds its own reference to the link: a backend dropped mid-call leaves it working.

QCoro::Task<bool> BtBackend::isEnabled() {
  const std::shared_ptr<BluetoothPrinterLink> link = link_;
  co_return co_await link->isEnabled();
}

QCoro::Task<bool> BtBackend::isConnected() {
  const std::shared_ptr<BluetoothPrinterLink> link = link_;
  co_return (co_await link->connectedAddress()).has_value();
}

QCoro::Task<std::optional<QString>> BtBackend::connectedAddress() {
  const std::shared_ptr<BluetoothPrinterLink> link = link_;
  co_return co_await link->connectedAddress();
}

QCoro::Task<bool> BtBackend::connect(QString address) {
  const std::shared_ptr<BluetoothPrinterLink> link = link_;
  co_return co_await link->connectTo(std::move(address));
}

QCoro::Task<bool> BtBackend::write(QByteArray bytes, Cancellation cancel) {
  const std::shared_ptr<BluetoothPrinterLink> link = link_;
  // A job of 10000 bytes goes out as 4096, 4096 and 1808, as mid() clamps the last piece.
  // Cancellation is looked at before each piece, the first included; an empty job skips the loop
  // and so returns true even when cancelled.
  for (qsizetype at = 0; at < bytes.size(); at += kChunkSize) {
    if (cancel.isCancelled()) {
      co_await link->disconnect();
      throw Cancelled();
    }
    if (!co_await link->write(bytes.mid(at, kChunkSize))) co_return false;
  }
  co_return true;
}

bool BtBackend::looksLikePrinter(const QString& name) {
  // Entries must be lower case, since they are searched for in the lowered name: "XP-58" becomes
  // "xp-58" and hits "xp-".
  static const char* const kFragments[] = {
      "print", "pos",     "receipt",  "thermal", "xprinter", "xp-",   "p300",   "p323",
      "rpp",   "mpt",     "mtp",      "ppt",     "spp-r",    "bixolon", "gprinter", "goojprt",
      "zjiang", "sunmi",  "btp",      "znt",     "escpos",   "esc/pos",
  };
  const QString lower = name.toLower();
  for (const char* fragment : kFragments) {
    if (lower.contains(QLatin1String(fragment))) return true;
  }
  return false;
}

QCoro::Task<QList<BtDevice>> BtBackend::listPairedPrinters() {
  const std::shared_ptr<BluetoothPrinterLink> link = link_;
  const QList<PairedBluetoothDevice> paired = co_await link->pairedDevices();
  QList<PairedBluetoothDevice> chosen;
  for (const PairedBluetoothDevice& d : paired) {
    if (looksLikePrinter(d.name)) chosen.append(d);
  }
  // Devices without a name match no fragment, so they appear only through this fallback, under
  // their address.
  if (chosen.isEmpty()) chosen = paired;
  QList<BtDevice> out;
  out.reserve(chosen.size());
  for (const PairedBluetoothDevice& d : chosen) out.append(BtDevice{d.name.isEmpty() ? d.address : d.name, d.address});
  co_return out;
}

QCoro::Task<> BtBackend::disconnect() {
  const std::shared_ptr<BluetoothPrinterLink> link = link_;
  if ((co_await link->connectedAddress()).has_value()) co_await link->disconnect();
}

}  // namespace kavro
