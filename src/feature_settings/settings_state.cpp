/*
 * Reads this device's settings from the core, writes them back one setting at a time and runs the
 * test print, with the outcome held in one SettingsState. A setter packs its arguments into a
 * Write closure and hands it to serialWrite, which sends it through guardedWrite and then copies
 * the core's record into the state with readBack. A failed write ends as writeError, while reads
 * that may fail go through quietCall and fall back to a default. Coroutines that touch the
 * notifier after a co_await take an AliveToken first and test it on resuming, because the notifier
 * may be gone by then.
 */
#include "feature_settings/settings_state.h"

#include <QDateTime>

#include <utility>

#include "app_core/chrome_state.h"
#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "app_core/printer_service.h"
#include "app_core/shell_state.h"
#include "app_core/sign_out.h"
#include "core_bridge/bridge_exception.h"
#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/api/floor.h"
#include "core_bridge/generated/api/orders.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "feature_settings/quiet_call.h"
#include "platform/printer_transport.h"
#include "records/device_rules.h"
#include "records/printing_rules.h"
#include "toolkit/async.h"

namespace kavro {

NotifierProvider<SettingsNotifier> settingsProvider;

namespace {

// What a printer's reason says of its status; none for one that stopped answering or is no printer.
std::optional<PrinterProblem> printerProblemOf(PrintFault fault) {
  // There is no default case, so a compiler that warns about unhandled enumerators points here
  // when PrintFault gains one.
  switch (fault) {
    case PrintFault::paperOut: return PrinterProblem::paperOut;
    case PrintFault::coverOpen: return PrinterProblem::coverOpen;
    case PrintFault::offline: return PrinterProblem::offline;
    case PrintFault::error: return PrinterProblem::error;
    case PrintFault::stoppedAnswering:
    case PrintFault::notAPrinter: break;
  }
  return std::nullopt;
}

SettingsState stateOf(DeviceConfigView config) {
  // The brand has to be taken before the next line moves config away.
  const PrinterBrand brand = printing::printerBrandOf(config.printerBrand());
  return SettingsState{.config = std::move(config), .brand = brand};
}

}  // namespace

// Gives a first state without waiting: only the record and the brand are real. The log lines, the
// outbox count and the floor flag keep their defaults until load() has run.
SettingsState SettingsNotifier::build(Ref& ref) {
  return stateOf(localizedBridge(ref)->deviceConfig());
}

// Collects everything in a local state and publishes it once at the end, so a watcher does not see
// the new record beside old counts. The three calls run one after another, and a notifier that
// goes away during one of them stops the rest.
QCoro::Task<> SettingsNotifier::load() {
  const AliveToken alive = this->alive();
  Ref* ref = &this->ref();
  const std::shared_ptr<KavroBridge> core = ref->read(bridgeProvider);
  SettingsState next = stateOf(core->deviceConfig());
  // The lambdas here capture core by reference, which holds because the shared_ptr lives in this
  // coroutine's frame across the awaits.
  const std::optional<quint32> pending = co_await quietCall(ref, alive, [&] { return core->pendingOutboxCount(); });
  if (!alive) co_return;
  const std::optional<QList<DiagLogView>> logs = co_await quietCall(ref, alive, [&] { return core->recentLogs(); });
  if (!alive) co_return;
  const std::optional<FloorLayoutView> floor = co_await quietCall(ref, alive, [&] { return core->floorLayout(); });
  if (!alive) co_return;
  next.pendingOutbox = pending.value_or(0);
  next.diagnostics = logs.value_or(QList<DiagLogView>());
  // Only a floor that was read and has no tables gives false. No answer gives true, and so does a
  // floor with three tables.
  next.hasFloorTables = !floor || !floor->tables().isEmpty();
  setState(next);
}

// ---- writes --------------------------------------------------------------------------------------------

QCoro::Task<bool> SettingsNotifier::guardedWrite(const Write& write) {
  // True means the write went through and the notifier is still there. False stands for a failed
  // write and also for a notifier that is gone, so a caller that goes on needs its own token to
  // tell them apart.
  const AliveToken alive = this->alive();
  std::optional<UiText> failed;
  try {
    co_await write();
  } catch (const std::logic_error&) {
    // This handler must stand before the one for std::exception, from which std::logic_error
    // derives. Otherwise a programming error would be shown to the user as err.generic.
    throw;
  } catch (const KavroError& error) {
    if (alive) ref().notifier(connectivityRefreshProvider).reportError(error);
    failed = UiText::fromError(error);
  } catch (const std::exception& error) {
    if (alive) ref().notifier(connectivityRefreshProvider).reportError(error);
    failed = UiText::fromKey(QStringLiteral("err.generic"));
  }
  // Comes before any use of state(), also on the failure path: with the notifier gone there is
  // nowhere to put the error.
  if (!alive) co_return false;
  if (failed) {
    setState(state().with({.writeError = failed}));
    co_return false;
  }
  // The state is set only when there is an error to take away, so an ordinary successful write
  // causes no extra change here. The empty optional is given explicitly, as a field left out of
  // the change keeps its value.
  if (state().writeError) setState(state().with({.writeError = std::optional<UiText>()}));
  co_return true;
}

// Replaces the record alone and leaves brand as last chosen. serialWrite calls this after a failed
// write too, so the sheet returns to the value the core still holds while writeError says why.
void SettingsNotifier::readBack() {
  setState(state().with({.config = ref().read(bridgeProvider)->deviceConfig()}));
}

// The first caller for a setting becomes its runner, and a later one parks its write and returns
// at once, before its value is stored. If A is running when B and then C arrive, C replaces B and
// the core gets A, then C. Different settings have separate lanes and do not wait for each other.
QCoro::Task<> SettingsNotifier::serialWrite(Setting setting, Write write) {
  Lane& lane = lanes_[setting];
  if (lane.running) {
    // The newest value replaces one that has not gone yet; the running write picks it up.
    lane.waiting = std::move(write);
    co_return;
  }
  lane.running = true;
  const AliveToken alive = this->alive();
  // Removes the lane however this frame ends, also when a logic_error passes through. A lane left
  // with running set would park every later write of that setting with nobody to run it. The token
  // is tested because lanes_ goes away with the notifier.
  ClearOnExit clear([this, alive, setting] {
    if (alive) lanes_.erase(setting);
  });
  // Each write stays in this frame while it runs; the core may read its arguments until it answers.
  Write current = std::move(write);
  while (current) {
    co_await guardedWrite(current);
    if (!alive) co_return;
    readBack();
    // Takes the parked write and empties the slot, so the loop ends when nothing new came in. No
    // co_await lies between this line and the removal of the lane, so another coroutine on this
    // thread cannot park a write that would be missed.
    current = std::exchange(lanes_[setting].waiting, nullptr);
  }
}

QCoro::Task<> SettingsNotifier::setTransport(QString transport) {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  // Named: GCC 12 destroys a temporary of a co_await expression twice.
  Write write = [core, transport] { return core->setDevicePrinterTransport(transport); };
  co_await serialWrite(Setting::transport, std::move(write));
  if (!alive) co_return;
  // Reached whether or not the write was accepted, since guardedWrite keeps the failure in
  // writeError instead of throwing it.
  if (transport == PrinterTransportKind::bluetooth) co_await loadPairedDevices();
}

QCoro::Task<> SettingsNotifier::persistPrinter(QString address, std::optional<PrinterBrand> brand) {
  // Set before the address is parsed, so the chosen brand stays visible even if the address is
  // refused below.
  if (brand) setState(state().with({.brand = *brand}));
  const device::ParsedPrinterAddress parsed = device::parsePrinterAddress(address);
  // A port of 70000 gives portOutOfRange and the port message; any other parse failure gets the
  // address message. The lane is not touched, so an earlier valid write still runs to its end.
  if (!parsed.address) {
    // Refused, never wrapped into another port: nothing is written until the field parses again.
    const QString key = parsed.error == device::PrinterAddressError::portOutOfRange
                            ? QStringLiteral("settings.printer_port_invalid")
                            : QStringLiteral("settings.printer_address_invalid");
    setState(state().with({.writeError = std::optional(UiText::fromKey(key))}));
    co_return;
  }
  // Read from the state and not from the argument, so a call without a brand sends the one last
  // chosen. Any brand other than star is written as epson.
  const QString word = state().brand == PrinterBrand::star ? QStringLiteral("star") : QStringLiteral("epson");
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  const device::PrinterAddress a = *parsed.address;
  // The arguments live in the closure as the call takes them: a coroutine call may read them late.
  Write write = [core, host = a.host, port = std::optional<quint16>(a.port), brand = std::optional<QString>(word)] {
    return core->setDevicePrinter(host, port, brand);
  };
  co_await serialWrite(Setting::printer, std::move(write));
}

QCoro::Task<> SettingsNotifier::setPaperDots(quint32 dots) {
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  // The optional is built inside the closure, as in persistPrinter, so that it is still there if
  // the call reads it late.
  Write write = [core, dots = std::optional<quint32>(dots)] { return core->setDevicePrinterPaper(dots); };
  co_await serialWrite(Setting::paper, std::move(write));
}

QCoro::Task<> SettingsNotifier::selectBtDevice(BtDevice device) {
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  const std::shared_ptr<PrinterService> printer = ref().read(printerServiceProvider);
  // This lambda is itself a coroutine, and its captures live in the closure object, which
  // serialWrite keeps in its frame until the write is done. The disconnect comes first: if it
  // throws, the new device is not stored and guardedWrite reports the failure.
  Write write = [core, printer, device]() -> QCoro::Task<> {
    co_await printer->disconnectBluetooth();
    const std::optional<QString> address = device.address;
    const std::optional<QString> name = device.name;
    co_await core->setDevicePrinterBt(address, name);
  };
  co_await serialWrite(Setting::bluetooth, std::move(write));
}

QCoro::Task<> SettingsNotifier::loadPairedDevices() {
  const AliveToken alive = this->alive();
  Ref* ref = &this->ref();
  const std::shared_ptr<PrinterService> printer = ref->read(printerServiceProvider);
  setState(state().with({.scanningBt = true}));
  const std::optional<QList<BtDevice>> found =
      co_await quietCall(ref, alive, [&] { return printer->listPairedDevices(); });
  if (!alive) co_return;
  // The list and the end of the scan go out in one change. A listing that failed gives an empty
  // list and still ends the scan.
  setState(state().with({.pairedDevices = found.value_or(QList<BtDevice>()), .scanningBt = false}));
}

QCoro::Task<> SettingsNotifier::setReceiptStub(bool on) {
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  Write write = [core, on] { return core->setDeviceReceiptStub(on); };
  co_await serialWrite(Setting::stub, std::move(write));
}

QCoro::Task<> SettingsNotifier::setReceiptGetKavro(bool on) {
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  Write write = [core, on] { return core->setDeviceReceiptGetKavro(on); };
  co_await serialWrite(Setting::getApp, std::move(write));
}

QCoro::Task<> SettingsNotifier::setLanHub(QString hub) {
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  // Worked out at the call, so a write that has to wait in the lane sends the text this call was
  // given.
  const std::optional<QString> argument = device::lanHubArgument(hub);
  Write write = [core, argument] { return core->setDeviceLanHub(argument); };
  co_await serialWrite(Setting::lanHub, std::move(write));
}

// Runs outside the lanes because the core answers at once. Only a KavroError becomes false with a
// message; any other exception goes on to the caller.
bool SettingsNotifier::setDeviceCode(const QString& code) {
  try {
    ref().read(bridgeProvider)->setDeviceCode(code);
  } catch (const KavroError& error) {
    setState(state().with({.writeError = std::optional(UiText::fromError(error))}));
    return false;
  }
  if (state().writeError) setState(state().with({.writeError = std::optional<UiText>()}));
  // The top bar shows the code.
  ref().invalidate(deviceCodeProvider);
  return true;
}

QCoro::Task<> SettingsNotifier::clearDiagnostics() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  co_await quietCall(&ref(), alive, [&] { return core->clearLogs(); });
  if (!alive) co_return;
  // The result of the call is not looked at: the shown list is emptied either way, and the next
  // load() brings whatever lines the core has.
  setState(state().with({.diagnostics = QList<DiagLogView>()}));
}

SettingsState SettingsNotifier::clearWriteError() {
  setState(state().with({.writeError = std::optional<UiText>()}));
  return state();
}

QCoro::Task<bool> SettingsNotifier::signOut() {
  if (ref().read(shellProvider).ownTill) {
    setState(state().with({.error = std::optional(UiText::fromKey(QStringLiteral("settings.sign_out_shift_open")))}));
    co_return false;
  }
  // Nothing of this notifier is touched after the co_await, so no AliveToken is needed here.
  co_await signOutSession(ref().read(bridgeProvider), ref().notifier(shellProvider));
  co_return true;
}

// ---- the test print ------------------------------------------------------------------------------------

ReceiptView testReceipt(std::optional<QString> staffName, const QString& line, const QString& createdAt) {
  // The line's text and the time are passed in, so equal arguments give an equal receipt.
  const ReceiptLineView only({.name = line, .qty = 1, .kind = wireText(ItemKind::item)});
  return ReceiptView({.orderId = OrderId(QStringLiteral("test-print")),
                      .lines = {only},
                      .methodLabel = QStringLiteral("\u2014"),
                      .staffName = std::move(staffName),
                      .createdAt = createdAt});
}

// Publishes in two steps: first the outcome of the print, then, for a TCP printer, its status. The
// user sees the result without waiting for the second answer.
QCoro::Task<> SettingsNotifier::testPrint() {
  const AliveToken alive = this->alive();
  const std::shared_ptr<KavroBridge> core = ref().read(bridgeProvider);
  const std::shared_ptr<PrinterTransport> transport = ref().read(printerServiceProvider)->activeTransport();
  if (!transport) {
    setState(state().with({.printState = PrintState::noPrinter}));
    co_return;
  }
  setState(state().with({.printState = PrintState::printing,
                          .printFault = std::optional<PrintFault>(),
                          .printerCheck = std::optional<PrinterStatusView>()}));
  const std::optional<SessionSnapshot> session = ref().read(shellProvider).session;
  PrintResult outcome = PrintState::failed;
  try {
    const DeviceConfigView config = core->deviceConfig();
    const std::optional<QString> staff = session ? std::optional(session->displayName()) : std::nullopt;
    const ReceiptView receipt = testReceipt(staff, trKey(*core, QStringLiteral("settings.test_receipt_line")),
                                            QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    // Named, not temporaries of the co_await: GCC 12 mishandles those.
    const QString branch = config.branchName().value_or(QString());
    const QString currency = session ? session->currency() : QString();
    // Taken from the core's record and not from state().brand, which persistPrinter can change
    // before, or without, a write being stored.
    const PrinterBrand brand = printing::printerBrandOf(config.printerBrand());
    QCoro::Task<QByteArray> render = core->renderReceipt(receipt, branch, currency, 32, brand);
    const QByteArray bytes = co_await std::move(render);
    // If the notifier went away during rendering, nothing is sent to the printer.
    if (!alive) co_return;
    outcome = co_await sendWithinLimit(transport, bytes);
  } catch (const std::logic_error&) {
    throw;
  } catch (const std::exception&) {
    outcome = PrintState::failed;
  }
  if (!alive) co_return;
  setState(state().with({.printState = outcome.state, .printFault = outcome.fault}));
  // Which kind of printer this is, and what keeps it from printing when it says so.
  const auto* tcp = dynamic_cast<const TcpPrinterTransport*>(transport.get());
  if (!tcp) co_return;
  if (outcome.fault) {
    // Said on the job's own connection: a printer that gave a reason answers its status. Asked again on a
    // new connection, one that stopped answering mid-job would seem one that never does.
    std::optional<QString> problem;
    // coverOpen puts its wire text into problem, while stoppedAnswering leaves it empty. Either
    // way the check is filled without another call to the printer.
    if (const std::optional<PrinterProblem> said = printerProblemOf(*outcome.fault)) problem = wireText(*said);
    setState(state().with({.printerCheck = std::optional(PrinterStatusView(true, problem))}));
    co_return;
  }
  std::optional<PrinterStatusView> check;
  try {
    const QString host = tcp->host();
    QCoro::Task<PrinterStatusView> asked = core->printerStatus(host, tcp->port());
    check = co_await std::move(asked);
  } catch (const std::logic_error&) {
    throw;
  } catch (const std::exception&) {
    // Not reached: the outcome line says enough.
  }
  if (!alive) co_return;
  // check is still empty when the question threw, and printerCheck then stays without a value.
  setState(state().with({.printerCheck = check}));
}

// ---- labels --------------------------------------------------------------------------------------------

QString printerSummary(KavroBridge& core, const DeviceConfigView& config) {
  // printerSummaryKeys decides which parts there are and their order. A single key gives its text
  // alone, with no separator.
  QStringList parts;
  for (const QString& key : device::printerSummaryKeys(config)) parts << trKey(core, key);
  return parts.join(QStringLiteral(" · "));
}

quint32 effectivePaperDots(const DeviceConfigView& config) {
  return device::effectivePaperDots(config);
}

QString printerAddressOf(const DeviceConfigView& config) {
  return device::printerAddressText(config);
}

QString roleLabel(KavroBridge& core, const QString& role) {
  static const QStringList known{QStringLiteral("waiter"),    QStringLiteral("teller"),
                                 QStringLiteral("branch_manager"), QStringLiteral("org_admin"),
                                 QStringLiteral("super_admin"), QStringLiteral("kitchen")};
  // Only listed roles are looked up: branch_manager asks for role.branch_manager, while an
  // unlisted shift_lead becomes "shift lead".
  if (known.contains(role)) return trKey(core, QStringLiteral("role.") + role);
  return QString(role).replace(QLatin1Char('_'), QLatin1Char(' '));
}

}  // namespace kavro
