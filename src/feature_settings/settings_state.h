#pragma once
// This device's settings as the core keeps them, and the only writer of them: every write goes to the
// core and the record is read back after it, so the sheets show the core's copy. Beside the record:
// the recent log lines, the unsent outbox count, whether the floor has tables, the test print and the
// paired Bluetooth printers of the last scan. Also the settings' sign-out (refused while the user's
// till is open) and the test print through the active printer.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <optional>

#include "app_core/receipt_printing.h"
#include "core_bridge/generated/api/device.h"
#include "core_bridge/generated/api/printing.h"
#include "core_bridge/generated/api/sync.h"
#include "core_bridge/uitext.h"
#include "platform/bluetooth_printer.h"
#include "state/copy_with.h"
#include "state/provider.h"

namespace kavro {

class KavroBridge;

struct SettingsState {
  DeviceConfigView config;
  PrinterBrand brand{};
  QList<DiagLogView> diagnostics = {};
  PrintState printState = PrintState::idle;
  std::optional<PrintFault> printFault = {};  // why the last test print failed, when the printer said
  // What the network printer said of itself after the last test print; none while printing, for another
  // transport, or when it could not be asked.
  std::optional<PrinterStatusView> printerCheck = {};
  QList<BtDevice> pairedDevices = {};
  bool scanningBt = false;
  std::optional<UiText> error = {};       // the refused sign-out
  std::optional<UiText> writeError = {};  // why the last device write failed or was refused

  // A copy with the given fields replaced; the Change (each field above as a `Given`) is written from
  // them. Only writeError is cleared through a change; error clears only with a load.
  struct Change;
  SettingsState with(const Change& change) const;

  // Set by a load, never through a change.
  quint32 pendingOutbox = 0;
  bool hasFloorTables = true;  // also when the floor could not be read
  bool operator==(const SettingsState&) const = default;
};

class SettingsNotifier : public Notifier<SettingsState> {
 public:
  SettingsState build(Ref& ref) override;
  // Replaces the whole state: errors cleared, the scan and the test print forgotten.
  QCoro::Task<> load();

  // Writes of one setting go one at a time, the newest value replacing one still waiting, each
  // followed by the read-back; so typing an address never leaves a prefix of it stored.
  QCoro::Task<> setTransport(QString transport);
  // The address field as typed; a port outside 1-65535 is refused and nothing is written.
  QCoro::Task<> persistPrinter(QString address, std::optional<PrinterBrand> brand = std::nullopt);
  QCoro::Task<> setPaperDots(quint32 dots);
  QCoro::Task<> selectBtDevice(BtDevice device);
  QCoro::Task<> loadPairedDevices();
  QCoro::Task<> setReceiptStub(bool on);
  QCoro::Task<> setReceiptGetKavro(bool on);
  QCoro::Task<> setLanHub(QString hub);
  // The code as one deliberate act (the sheet's save), synchronous: false, with the core's refusal in
  // `writeError`, when it was not kept (a till open on this device).
  bool setDeviceCode(const QString& code);
  QCoro::Task<> clearDiagnostics();
  SettingsState clearWriteError();
  // False, with the refusal in `error`, while the user's till is open.
  QCoro::Task<bool> signOut();
  // Through the active printer, the record's brand, at most the print limit; then a network printer is
  // asked what it says of itself (`printerCheck`).
  QCoro::Task<> testPrint();

 private:
  enum class Setting { transport, printer, paper, bluetooth, stub, getApp, lanHub };
  using Write = std::function<QCoro::Task<>()>;
  struct Lane {
    bool running = false;
    Write waiting;
  };
  QCoro::Task<> serialWrite(Setting setting, Write write);
  QCoro::Task<bool> guardedWrite(const Write& write);
  void readBack();
  std::map<Setting, Lane> lanes_;
};
extern NotifierProvider<SettingsNotifier> settingsProvider;

// The test receipt: one line, no money, the staff name when someone is signed in.
ReceiptView testReceipt(std::optional<QString> staffName, const QString& line, const QString& createdAt);

// ---- labels ------------------------------------------------------------------------------------------

// "settings.printer_none", or brand · transport · paper.
QString printerSummary(KavroBridge& core, const DeviceConfigView& config);
quint32 effectivePaperDots(const DeviceConfigView& config);
// The address field as it starts: the host, with ":" and the port only when not 9100.
QString printerAddressOf(const DeviceConfigView& config);
// The six known roles by their key's text; any other role spelled out with spaces.
QString roleLabel(KavroBridge& core, const QString& role);

}  // namespace kavro

// The Change of the states above, written from their fields.
#include "feature_settings/settings_state_change.h"
