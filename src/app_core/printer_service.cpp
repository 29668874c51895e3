/*
 * Chooses a printer transport from the device config, sends bytes through it and turns the result
 * into a PrintOutcome. printBytes asks activeTransport for a new transport on each job, and that
 * goes through the static transportFor, which can also be used with a config of the caller's
 * choice. The Bluetooth calls go to the shared backend directly. The coroutines copy what they
 * need into locals, so they do not reach back into the service after suspending.
 */
#include "app_core/printer_service.h"

#include "app_core/core_access.h"
#include "records/device_rules.h"
#include "core_bridge/generated/api/device.h"
#include "core_bridge/generated/kavro_bridge.h"

namespace kavro {

PrinterService::PrinterService(std::shared_ptr<KavroBridge> bridge, std::shared_ptr<BtBackend> backend)
    : bridge_(std::move(bridge)), backend_(std::move(backend)) {}

std::unique_ptr<PrinterTransport> PrinterService::transportFor(const DeviceConfigView& config,
                                                               const std::shared_ptr<KavroBridge>& bridge,
                                                               const std::shared_ptr<BtBackend>& backend) {
  // A Bluetooth printer without an address is no printer: there is no falling back to the network.
  switch (device::activePrinter(config)) {
    case device::ActivePrinter::none:
      return nullptr;
    case device::ActivePrinter::bluetooth:
      // Dereferencing the address relies on activePrinter answering bluetooth only when the config
      // has one; the network host below relies on it in the same way.
      return std::make_unique<BluetoothPrinterTransport>(backend, config.printerBtAddress()->trimmed());
    case device::ActivePrinter::network:
      break;
  }
  return std::make_unique<TcpPrinterTransport>(bridge, config.printerHost()->trimmed(),
                                               config.printerPort().value_or(device::kDefaultPrinterPort));
}

std::unique_ptr<PrinterTransport> PrinterService::activeTransport() const {
  // The config is read for each job, not kept, so a changed printer setting applies from the next
  // print.
  return transportFor(bridge_->deviceConfig(), bridge_, backend_);
}

QCoro::Task<PrintOutcome> PrinterService::printBytes(QByteArray bytes) const {
  // The transport holds what the send needs, so the service may go while it runs.
  const std::unique_ptr<PrinterTransport> transport = activeTransport();
  if (!transport) co_return PrintOutcome::noPrinter;
  PrintOutcome outcome = PrintOutcome::printed;
  try {
    co_await transport->send(std::move(bytes));
  } catch (const PrinterTransportException& e) {
    // An unconfirmed send is kept apart from a failure because the paper may already be out.
    // Exceptions of other types are not caught and reach the awaiting caller.
    outcome = e.sentUnconfirmed() ? PrintOutcome::unconfirmed : PrintOutcome::failed;
  }
  co_return outcome;
}

QCoro::Task<QList<BtDevice>> PrinterService::listPairedDevices() const {
  // This copy keeps the backend alive across the awaits, even if the service is destroyed
  // meanwhile.
  const std::shared_ptr<BtBackend> backend = backend_;
  co_await ensureBluetoothPermission();
  // Bluetooth switched off gives an empty list, which the caller cannot tell from having no paired
  // printers.
  if (!co_await backend->isEnabled()) co_return QList<BtDevice>();
  co_return co_await backend->listPairedPrinters();
}

QCoro::Task<> PrinterService::disconnectBluetooth() const {
  const std::shared_ptr<BtBackend> backend = backend_;
  if (co_await backend->isConnected()) co_await backend->disconnect();
}

QCoro::Task<bool> PrinterService::ensureBluetoothPermission() const {
  co_return true;
}

Provider<std::shared_ptr<BtBackend>> btBackendProvider([](Ref&) { return BtBackend::shared(); });

// Watching both providers builds a new service when the bridge or the backend is replaced; a print
// already running keeps its own transport.
Provider<std::shared_ptr<PrinterService>> printerServiceProvider([](Ref& ref) {
  return std::make_shared<PrinterService>(ref.watch(bridgeProvider), ref.watch(btBackendProvider));
});

}  // namespace kavro
