/*
 * Builds the printer sheet and its Bluetooth picker as views over one settings state. The controls
 * are created once with empty texts, and rebuild() gives them labels, values and visibility. A
 * choice launches a call on the settings notifier, and what that changes in the state comes back
 * through the selections in rebuild(), so the handlers set no control themselves. The address text
 * is the exception: host_ holds it, it is seeded once, and rebuild() does not write to it.
 */
#include "feature_settings/printer_sheet.h"

#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "app_core/receipt_printing.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/field.h"
#include "design_system/list_row.h"
#include "design_system/sheet.h"
#include "feature_settings/page_pieces.h"
#include "feature_settings/settings_sheet_pieces.h"
#include "feature_settings/settings_state.h"
#include "records/device_rules.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/keyed_children.h"

namespace kavro {

namespace {

// The wire words serve directly as the values of the transport choice, so a tap passes
// setTransport the chosen word without a mapping. rebuild() must select with these same strings.
const QString kLan = wireText(PrinterTransportKind::lan);
const QString kBluetooth = wireText(PrinterTransportKind::bluetooth);

// The prefix keeps the segment names of different switches apart: "printer.stub" gives
// "printer.stub.on" and "printer.stub.off".
QList<KavroSegmentItem<bool>> onOff(KavroBridge& core, const QString& prefix) {
  return {{true, trKey(core, QStringLiteral("toggle.on")), prefix + QStringLiteral(".on"), {}},
          {false, trKey(core, QStringLiteral("toggle.off")), prefix + QStringLiteral(".off"), {}}};
}

// A paired printer's row: a hairline above all but the first.
class PairedRow : public QWidget {
 public:
  PairedRow() {
    auto* column = pageColumn(this, 0);
    line_ = new KavroHairline();
    row_ = new KavroListRow({.variant = KavroListRowVariant::pick});
    column->addWidget(line_);
    column->addWidget(row_);
  }
  // Replaces the row's whole data, tap included, so a row kept from an earlier scan acts on the
  // device given now. The hairline depends on position, so it has to be set again whenever the
  // order may have changed.
  void set(const BtDevice& device, bool selected, bool first, std::function<void()> onTap) {
    line_->setVisible(!first);
    row_->setData({.variant = KavroListRowVariant::pick,
                   .title = device.name,
                   .onTap = std::move(onTap),
                   .selected = selected,
                   .showChevron = false});
  }
  KavroListRow* row() const { return row_; }

 private:
  KavroHairline* line_;
  KavroListRow* row_;
};

}  // namespace

// ---- the Bluetooth picker ----------------------------------------------------------------------------

BluetoothPicker::BluetoothPicker(QWidget* parent) : QWidget(parent), ref_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("printer.bluetooth"));
  auto* column = pageColumn(this, 12);
  scan_ = new KavroButton(
      QString(), [this] { launch(ref_.notifier(settingsProvider).loadPairedDevices(), "scan printers"); },
      KavroButtonVariant::secondary, KavroButtonSize::compact);
  scan_->setObjectName(QStringLiteral("printer.bt_scan"));
  scan_->setGlyph(KavroGlyph::refresh);
  none_ = new SettingsCaption();
  none_->setObjectName(QStringLiteral("printer.bt_none"));
  // The card wraps rows_, so hiding the card hides the list with it, while the keyed rows inside
  // can change without the card being rebuilt.
  rows_ = new KeyedChildren(0);
  card_ = new KavroCard(rows_);
  card_->setFlush(true);
  card_->setObjectName(QStringLiteral("printer.bt_list"));
  stored_ = new KavroSummaryLine({});
  stored_->setObjectName(QStringLiteral("printer.bt_stored"));
  column->addWidget(scan_, 0, Qt::AlignLeading);
  column->addWidget(none_);
  column->addWidget(card_);
  column->addWidget(stored_);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

// Runs for every change of the selected state, so it sets each widget completely and relies on
// nothing left from the run before.
void BluetoothPicker::rebuild() {
  const auto [devices, scanning] = ref_.select(settingsProvider, [](const SettingsState& s) {
    return std::pair(s.pairedDevices, s.scanningBt);
  });
  const DeviceConfigView config = ref_.select(settingsProvider, [](const SettingsState& s) { return s.config; });
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const std::optional<QString> stored = config.printerBtAddress();
  scan_->setLabel(trKey(*core, QStringLiteral("settings.printer_bt_scan")));
  scan_->setBusy(scanning);
  none_->setText(trKey(*core, QStringLiteral("settings.printer_bt_none")));
  // Shown only when there is really nothing to list. A running scan may still find printers, and a
  // stored printer gets its own line below, so either one suppresses this caption.
  none_->setVisible(devices.isEmpty() && !scanning && !stored);

  QList<KeyedChild> children;
  // Rows are keyed by address, as two printers may carry the same name. The loop below finds each
  // row by the same key, and its cast holds because this factory makes nothing but PairedRow;
  // change key or type in both places.
  for (const BtDevice& device : devices)
    children << KeyedChild{QStringLiteral("printer.bt.") + device.address, [] { return new PairedRow(); }};
  rows_->setChildren(children);
  // Tracks whether the stored printer appears in the scan. With B stored and A, B scanned, the
  // second pass selects B and sets this, so the separate line stays hidden. With only A scanned it
  // stays false and the line shows B.
  bool storedListed = false;
  for (qsizetype i = 0; i < devices.size(); ++i) {
    const BtDevice& device = devices[i];
    const bool selected = stored && device.address == *stored;
    storedListed = storedListed || selected;
    // The tap captures the device by value, because the list it comes from is local to this
    // rebuild and is gone when the user taps.
    static_cast<PairedRow*>(rows_->childFor(QStringLiteral("printer.bt.") + device.address))
        ->set(device, selected, i == 0, [this, device] {
          launch(ref_.notifier(settingsProvider).selectBtDevice(device), "choose printer");
        });
  }
  card_->setVisible(!devices.isEmpty());
  stored_->setVisible(stored.has_value() && !storedListed);
  // A stored printer without a recorded name is shown by its address, so the line has a value in
  // either case.
  if (stored)
    stored_->setData({.label = trKey(*core, QStringLiteral("settings.printer_bluetooth")),
                      .value = config.printerBtName().value_or(*stored)});
}

// ---- the sheet -----------------------------------------------------------------------------------------

PrinterSheet::PrinterSheet(QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), host_(new KavroTextController(QString(), this)) {
  setObjectName(QStringLiteral("printer-sheet"));
  // Gives this widget the layout that layout() returns further down, so it has to come before the
  // frame is added.
  pageColumn(this, 0);
  {
    // The options are empty and kLan is only a starting value; rebuild() supplies the segments and
    // the recorded transport. The other choices below start the same way.
    transport_ = new SettingsChoice<QString>({}, kLan, [this](const QString& t) {
      launch(ref_.notifier(settingsProvider).setTransport(t), "printer transport");
    });
    transport_->setObjectName(QStringLiteral("printer.transport"));
    // Each reported change of the text launches its own write, so there is no save button and
    // nothing left to store when the sheet closes.
    address_ = new KavroField(host_, {.kind = KavroFieldKind::url,
                                      .glyph = KavroGlyph::printer,
                                      .onChanged = [this](const QString& text) {
                                        launch(ref_.notifier(settingsProvider).persistPrinter(text), "printer address");
                                      }});
    address_->setObjectName(QStringLiteral("printer.address"));
    bluetooth_ = new BluetoothPicker();
    paper_ = new SettingsChoice<quint32>({}, device::kPaperDots80, [this](const quint32& dots) {
      launch(ref_.notifier(settingsProvider).setPaperDots(dots), "printer paper");
    });
    paper_->setObjectName(QStringLiteral("printer.paper"));
    brand_ = new SettingsChoice<PrinterBrand>({}, PrinterBrand::epson, [this](const PrinterBrand& brand) {
      // The brand's write carries the address field as it is now, even while it is hidden.
      launch(ref_.notifier(settingsProvider).persistPrinter(host_->text(), brand), "printer brand");
    });
    brand_->setObjectName(QStringLiteral("printer.brand"));
    stub_ = new SettingsChoice<bool>({}, true, [this](const bool& on) {
      launch(ref_.notifier(settingsProvider).setReceiptStub(on), "receipt stub");
    });
    stub_->setObjectName(QStringLiteral("printer.stub"));
    getApp_ = new SettingsChoice<bool>({}, false, [this](const bool& on) {
      launch(ref_.notifier(settingsProvider).setReceiptGetKavro(on), "receipt get the app");
    });
    getApp_->setObjectName(QStringLiteral("printer.get_app"));
    test_ = new KavroButton(
        QString(), [this] { launch(ref_.notifier(settingsProvider).testPrint(), "test print"); },
        KavroButtonVariant::secondary);
    test_->setObjectName(QStringLiteral("printer.test"));
    test_->setGlyph(KavroGlyph::printer);
    outcome_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textMuted);
    outcome_->setObjectName(QStringLiteral("printer.outcome"));
    problem_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::danger);
    problem_->setObjectName(QStringLiteral("printer.problem"));
    kind_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textMuted);
    kind_->setObjectName(QStringLiteral("printer.kind"));
    // The order of this list is the order handed to the frame. Both the address field and the
    // Bluetooth picker are in it, and rebuild() shows one of them at a time.
    frame_ = new SettingsSheetFrame(QStringLiteral("settings.printer"), {transport_, address_, bluetooth_, paper_, brand_,
                                                                        stub_, getApp_, test_, outcome_, problem_, kind_});
    layout()->addWidget(frame_);
  }
  whenPlaced(this, [this] {
    // Seeded once from the core's record; what the user types then stays until the next opening.
    host_->setText(printerAddressOf(ref_.read(bridgeProvider)->deviceConfig()));
    ref_.rebuildNow();
  });
}

// Selects single parts of the settings state rather than the whole, then updates every control
// from them. It leaves host_ alone: writing the recorded address back here could overwrite text
// the user is still typing.
void PrinterSheet::rebuild() {
  const DeviceConfigView config = ref_.select(settingsProvider, [](const SettingsState& s) { return s.config; });
  const PrinterBrand brand = ref_.select(settingsProvider, [](const SettingsState& s) { return s.brand; });
  const PrintState print = ref_.select(settingsProvider, [](const SettingsState& s) { return s.printState; });
  const std::optional<PrintFault> fault =
      ref_.select(settingsProvider, [](const SettingsState& s) { return s.printFault; });
  const std::optional<PrinterStatusView> check =
      ref_.select(settingsProvider, [](const SettingsState& s) { return s.printerCheck; });
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const auto tr = [&](const char* key) { return trKey(*core, QString::fromLatin1(key)); };

  // One test decides three things: the selected transport segment, whether the address field
  // shows, and whether the Bluetooth picker shows. Exactly one of the two is visible. Keeping them
  // on the same value prevents a segment from disagreeing with the control under it.
  const bool bt = device::isBluetoothTransport(config);
  transport_->set(tr("settings.printer_transport"),
                  {{kLan, tr("settings.printer_lan"), QStringLiteral("printer.transport.lan"), {}, KavroGlyph::wifi},
                   {kBluetooth, tr("settings.printer_bluetooth"), QStringLiteral("printer.transport.bluetooth"), {}}},
                  bt ? kBluetooth : kLan);
  address_->setVisible(!bt);
  address_->setHint(tr("settings.printer_hint"));
  bluetooth_->setVisible(bt);
  // The values are dot counts, while the labels speak of paper widths. The selection goes through
  // effectivePaperDots instead of a raw config field.
  paper_->set(tr("settings.printer_paper"),
              {{device::kPaperDots58, tr("settings.printer_paper_58"), QStringLiteral("printer.paper.58"), {}},
               {device::kPaperDots80, tr("settings.printer_paper_80"), QStringLiteral("printer.paper.80"), {}}},
              effectivePaperDots(config));
  brand_->set(tr("settings.printer_brand"),
              {{PrinterBrand::epson, tr("settings.printer_epson"), QStringLiteral("printer.brand.epson"), {}},
               {PrinterBrand::star, tr("settings.printer_star"), QStringLiteral("printer.brand.star"), {}}},
              brand);
  stub_->set(tr("settings.printer_kavro_stub"), onOff(*core, QStringLiteral("printer.stub")), config.receiptStub());
  // The value is set even while the choice is hidden, so it is already right when the stub is
  // switched on and the choice appears.
  getApp_->set(tr("settings.printer_get_kavro"), onOff(*core, QStringLiteral("printer.get_app")),
               config.receiptGetKavro());
  getApp_->setVisible(config.receiptStub());
  test_->setLabel(tr("settings.printer_test"));
  test_->setBusy(print == PrintState::printing);

  // Pairs a text key with a pointer to a colour member of KavroColors. The label receives the role
  // and not a fixed colour, so no palette has to be looked up here.
  struct Outcome {
    const char* key;
    QColor KavroColors::*role;
  };
  // Stays empty for idle, which hides the line, so a sheet that has printed nothing shows no
  // outcome. An unconfirmed print is a warning rather than a failure.
  std::optional<Outcome> outcome;
  // There is no default case, so a compiler with enum warnings on can point here when a print
  // state is added; without a case, the new state would show no outcome.
  switch (print) {
    case PrintState::idle:
      break;
    case PrintState::printing:
      outcome = Outcome{"receipt.printing", &KavroColors::textMuted};
      break;
    case PrintState::printed:
      outcome = Outcome{"receipt.printed", &KavroColors::success};
      break;
    case PrintState::failed:
      outcome = Outcome{"receipt.print_failed", &KavroColors::danger};
      break;
    case PrintState::noPrinter:
      outcome = Outcome{"receipt.no_printer", &KavroColors::warning};
      break;
    case PrintState::unconfirmed:
      outcome = Outcome{"printing.unconfirmed", &KavroColors::warning};
      break;
  }
  outcome_->setVisible(outcome.has_value());
  if (outcome) {
    outcome_->setText(tr(outcome->key));
    outcome_->setRole(outcome->role);
  }
  // The job's own reason first: it is what the printer said of this job.
  const std::optional<QString> problem = check ? check->problem() : std::nullopt;
  // One line serves two sources. If the job left a fault and the check also names a problem, only
  // the fault is shown; with no fault, the check's problem is used; with neither, the line is
  // hidden.
  problem_->setVisible(fault.has_value() || problem.has_value());
  if (fault) {
    problem_->setText(trKey(*core, printFaultKey(*fault)));
  } else if (problem) {
    // A word this side does not know still stops the printer.
    const char* key = "settings.printer_error";
    // An unknown word becomes PrinterProblem::error, whose case keeps the general key set above.
    // The three known problems replace it with their own text.
    switch (printerProblemFromWire(*problem).value_or(PrinterProblem::error)) {
      case PrinterProblem::paperOut: key = "settings.printer_paper_out"; break;
      case PrinterProblem::coverOpen: key = "settings.printer_cover_open"; break;
      case PrinterProblem::offline: key = "settings.printer_offline"; break;
      case PrinterProblem::error: break;
    }
    problem_->setText(tr(key));
  }
  // Hidden until a check has been made, because without one it is not known whether the printer
  // answers.
  kind_->setVisible(check.has_value());
  if (check) kind_->setText(tr(check->answers() ? "settings.printer_answers" : "settings.printer_silent"));
}

QCoro::Task<> showPrinterSheet(QWidget* context) {
  // The sheet's optional bool is awaited and dropped. Choices are written as they are made, so
  // closing the sheet in any way has the same meaning to the caller.
  QCoro::Task<std::optional<bool>> shown =
      showKavroSheet<bool>(context, [] { return new PrinterSheet(); }, SheetOptions{.size = SheetSize::large});
  co_await std::move(shown);
}

}  // namespace kavro
