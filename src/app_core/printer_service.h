#pragma once
// The printer service: which printer the device's configuration names (Bluetooth or network), and
// the sending of printer bytes to it. Made afresh whenever the core interface changes; it reads the
// configuration on every call.

#include <QByteArray>
#include <QList>

#include <QCoro/QCoroTask>

#include <memory>

#include "platform/bluetooth_printer.h"
#include "platform/printer_transport.h"
#include "state/provider.h"

namespace kavro {

class KavroBridge;
class DeviceConfigView;

// unconfirmed: bytes reached the printer, which did not confirm them.
enum class PrintOutcome { printed, noPrinter, failed, unconfirmed };

class PrinterService {
 public:
  PrinterService(std::shared_ptr<KavroBridge> bridge, std::shared_ptr<BtBackend> backend);

  // The printer the configuration names, or none (no printer set up, a Bluetooth printer without an
  // address, a blank network host). Made afresh on every call.
  std::unique_ptr<PrinterTransport> activeTransport() const;
  // No printer: noPrinter at once; a delivery failure: failed, or unconfirmed where bytes went out. Other
  // failures reach the caller.
  QCoro::Task<PrintOutcome> printBytes(QByteArray bytes) const;
  // The paired printers to choose from; empty while Bluetooth is off.
  QCoro::Task<QList<BtDevice>> listPairedDevices() const;
  // Before another Bluetooth printer is chosen.
  QCoro::Task<> disconnectBluetooth() const;
  // Nothing to ask on this platform.
  QCoro::Task<bool> ensureBluetoothPermission() const;

  // The transport a configuration names (what activeTransport() reads from the core).
  static std::unique_ptr<PrinterTransport> transportFor(const DeviceConfigView& config,
                                                        const std::shared_ptr<KavroBridge>& bridge,
                                                        const std::shared_ptr<BtBackend>& backend);

 private:
  std::shared_ptr<KavroBridge> bridge_;
  std::shared_ptr<BtBackend> backend_;
};

// The process-wide Bluetooth backend; tests put one over a fake link in its place.
extern Provider<std::shared_ptr<BtBackend>> btBackendProvider;
// A new service whenever the core interface changes.
extern Provider<std::shared_ptr<PrinterService>> printerServiceProvider;

}  // namespace kavro
