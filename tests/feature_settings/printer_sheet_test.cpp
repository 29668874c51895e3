// The printer sheet against a recording fake core: the address field seeded once, the Bluetooth
// picker's cases, the stub toggle, a stored width that matches no choice, the brand write carrying the
// address field, an emptied field, the write-error banner; and the sheet rendered for a person.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/field.h"
#include "design_system/list_row.h"
#include "feature_settings/printer_sheet.h"
#include "feature_settings/settings_fakes.h"
#include "feature_settings/settings_scene.h"
#include "feature_settings/settings_sheet_pieces.h"
#include "feature_settings/settings_state.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "toolkit/async.h"
#include "toolkit/keyed_children.h"

namespace kavro {
namespace {

using test::deviceConfigOf;
using Scene = test::SettingsScene<test::SettingsScope>;

// Replaces the text as a person would: select all, delete, then one key at a time. Typing "10.1"
// therefore takes the field through empty, "1", "10", "10." and "10.1", and each step can cause a
// write. With an empty text the field is simply left emptied.
void typeInto(KavroField* field, const QString& text) {
  field->input()->selectAll();
  QTest::keyClick(field->input(), Qt::Key_Backspace);
  QTest::keyClicks(field->input(), text);
}

// Taps the slot of a choice whose object name is `key`.
template <class T>
void choose(SettingsChoice<T>* choice, const QString& key, Scene& scene) {
  // The cast gives findChild a type that does not depend on T; called on the choice itself, it
  // would need the template keyword.
  QWidget* slot = static_cast<QWidget*>(choice)->findChild<QWidget*>(key);
  // A failed assertion returns from this helper only, so the calling test goes on with the choice
  // unchanged.
  ASSERT_NE(slot, nullptr) << key.toStdString();
  test::tap(slot, scene.clock);
  // The tap only starts the write; settling lets it finish before the caller looks at the recorded
  // calls.
  scene.settle();
}

TEST(PrinterSheet, TheFieldIsSeededOnceAndEveryKeystrokeIsWritten) {
  Scene scene;
  // The stored address has to be in place before the sheet is shown, because the field is filled
  // from it on opening.
  scene.core.config = deviceConfigOf(QStringLiteral("10.0.0.9"), 9101);
  auto* sheet = scene.show(new PrinterSheet());
  // Host and port are joined with a colon for the field and taken apart again for each write.
  EXPECT_EQ(sheet->addressField()->text(), QStringLiteral("10.0.0.9:9101"));
  EXPECT_TRUE(scene.core.callsOf(QStringLiteral("setDevicePrinter")).isEmpty()) << "opening writes nothing";
  scene.core.calls.clear();
  typeInto(sheet->addressField(), QStringLiteral("10.1"));
  scene.settle();
  // An address without a port is written with 9100, although 9101 was stored before. Only the last
  // call is compared, since the shorter prefixes were written on the way.
  EXPECT_EQ(scene.core.callsOf(QStringLiteral("setDevicePrinter")).last(), QStringLiteral("setDevicePrinter 10.1 9100 epson"));
  // The fake core now holds host 10.1 and port 9100, so filling the field from the config again
  // could add a port the person never typed.
  EXPECT_EQ(sheet->addressField()->text(), QStringLiteral("10.1")) << "a read-back does not reseed the field";

  // The brand's write carries the field as it is, even from Bluetooth where it is hidden.
  typeInto(sheet->addressField(), QStringLiteral("host:9101"));
  scene.settle();
  choose(sheet->transport(), QStringLiteral("printer.transport.bluetooth"), scene);
  // Without this the star check below would not prove that a hidden field is still read.
  ASSERT_FALSE(sheet->addressField()->isVisible());
  choose(sheet->brand(), QStringLiteral("printer.brand.star"), scene);
  // The core takes host, port and brand in one call and the fake replaces all three, so a brand
  // sent without the field's address would wipe the stored one.
  EXPECT_EQ(scene.core.callsOf(QStringLiteral("setDevicePrinter")).last(), QStringLiteral("setDevicePrinter host 9101 star"));

  // Emptied, the field stores no host and the summary reads no printer.
  choose(sheet->transport(), QStringLiteral("printer.transport.lan"), scene);
  // The network transport is chosen again first, so that the field is on show when the keys are
  // sent to it.
  typeInto(sheet->addressField(), QString());
  scene.settle();
  // Only the host goes: the port falls back to 9100 and the brand chosen earlier stays star.
  EXPECT_EQ(scene.core.callsOf(QStringLiteral("setDevicePrinter")).last(), QStringLiteral("setDevicePrinter none 9100 star"));
  // The summary is a text key here because the fake core translates each key to itself.
  EXPECT_EQ(printerSummary(scene.core, scene.c().read(settingsProvider).config), QStringLiteral("settings.printer_none"));
}

TEST(PrinterSheet, ABadPortIsSaidInTheBannerUntilTheFieldParses) {
  Scene scene;
  auto* sheet = scene.show(new PrinterSheet());
  NoticeBanner* banner = sheet->frame()->writeErrorBanner();
  scene.core.calls.clear();
  // A port must fit in 16 bits, at most 65535. Typed key by key, the ports 9, 99, 999 and 9999
  // parse; the fifth digit makes 99999, which does not.
  typeInto(sheet->addressField(), QStringLiteral("10.0.0.9:99999"));
  scene.settle();
  EXPECT_TRUE(banner->isVisible());
  EXPECT_EQ(banner->text(), QStringLiteral("settings.printer_port_invalid"));
  // The text that does not parse writes nothing, so the core is left with port 9999 from the
  // keystroke before.
  EXPECT_EQ(scene.core.callsOf(QStringLiteral("setDevicePrinter")).last(), QStringLiteral("setDevicePrinter 10.0.0.9 9999 epson"))
      << "the last prefix that parsed";
  // One backspace turns 99999 back into 9999, which is enough to clear the message.
  QTest::keyClick(sheet->addressField()->input(), Qt::Key_Backspace);
  scene.settle();
  EXPECT_FALSE(banner->isVisible());

  // A refused write shows the core's reason; a tap hides it.
  scene.core.failing = {QStringLiteral("setDeviceReceiptStub")};
  choose(sheet->stub(), QStringLiteral("printer.stub.off"), scene);
  // The banner must be up before the tap, or finding it hidden afterwards would prove nothing.
  ASSERT_TRUE(banner->isVisible());
  test::tap(banner, scene.clock);
  scene.settle();
  EXPECT_FALSE(banner->isVisible());
}

TEST(PrinterSheet, TheStubChoiceShowsTheGetTheAppChoice) {
  Scene scene;
  // The last three arguments are the paper width in dots, the stub switched off and the
  // get-the-app choice switched on. That last one is stored as true while its control is hidden,
  // which is what the end of the test relies on.
  scene.core.config = deviceConfigOf(QStringLiteral("10.0.0.9"), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                     512, false, true);
  auto* sheet = scene.show(new PrinterSheet());
  EXPECT_FALSE(sheet->getApp()->isVisible());
  // An unknown width leaves both segments unselected; it is not rounded to the nearest choice, so
  // the sheet does not claim a paper size that is not stored.
  EXPECT_EQ(sheet->paper()->segments()->selection(), (QList<bool>{false, false})) << "512 matches no choice";
  choose(sheet->stub(), QStringLiteral("printer.stub.on"), scene);
  EXPECT_TRUE(sheet->getApp()->isVisible());
  EXPECT_EQ(sheet->getApp()->segments()->value(), true) << "the stored value";
}

// One row of the picker table: the name, what is stored, what the link reports as paired and
// whether the scan button is tapped, followed by what the picker should then show.
struct PickerCase {
  const char* name;
  std::optional<QString> stored;
  QList<PairedBluetoothDevice> paired;
  bool scan;
  bool caption;
  bool storedLine;
  // One flag per listed device, in list order; empty means that no rows are listed.
  QList<bool> selected;
};

class BluetoothPickerCases : public ::testing::TestWithParam<PickerCase> {};

TEST_P(BluetoothPickerCases, ShowWhatIsStoredAndWhatWasFound) {
  const PickerCase& row = GetParam();
  Scene scene;
  // The stored name is given only together with an address, so a row with nothing stored has
  // neither.
  scene.core.config = deviceConfigOf(std::nullopt, std::nullopt, QStringLiteral("bluetooth"), row.stored,
                                     row.stored ? std::optional(QStringLiteral("Pocket")) : std::nullopt);
  // Set before the tap, because the scan is what brings the paired devices into the picker.
  scene.scope.link->paired = row.paired;
  auto* sheet = scene.show(new PrinterSheet());
  if (row.scan) {
    test::tap(sheet->bluetooth()->scanButton(), scene.clock);
    scene.settle();
  }
  BluetoothPicker* picker = sheet->bluetooth();
  EXPECT_EQ(picker->noneCaption()->isVisible(), row.caption);
  EXPECT_EQ(picker->storedLine()->isVisible(), row.storedLine);
  // The line's value counts only when the line is shown.
  if (row.storedLine) {
    EXPECT_EQ(picker->storedLine()->data().value, std::optional<QString>(QStringLiteral("Pocket")));
  }
  QList<bool> selected;
  // Collects the flags row by row, so this one comparison checks the number of rows, their order
  // and which one is selected.
  for (KavroListRow* r : picker->listCard()->findChildren<KavroListRow*>()) selected << r->data().selected;
  EXPECT_EQ(selected, row.selected);
}

// With nothing stored and nothing found, the caption shows. A stored printer that has not been
// scanned for gets its own line. Once the scan lists it, the row takes over from that line: AA:BB
// is the second device found, hence false, true. The names become part of the test names, where
// gtest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, BluetoothPickerCases,
    ::testing::Values(PickerCase{"NothingStoredNothingFound", std::nullopt, {}, true, true, false, {}},
                      PickerCase{"StoredNotScanned", QStringLiteral("AA:BB"), {}, false, false, true, {}},
                      PickerCase{"ScannedAndSelected", QStringLiteral("AA:BB"),
                                 {{QStringLiteral("Kitchen"), QStringLiteral("CC:DD")},
                                  {QStringLiteral("Pocket"), QStringLiteral("AA:BB")}},
                                 true, false, false, {false, true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrinterSheet, PickingAPairedPrinterStoresIt) {
  Scene scene;
  scene.core.config = deviceConfigOf(std::nullopt, std::nullopt, QStringLiteral("bluetooth"));
  scene.scope.link->paired = {{QStringLiteral("Pocket"), QStringLiteral("AA:BB")}};
  auto* sheet = scene.show(new PrinterSheet());
  test::tap(sheet->bluetooth()->scanButton(), scene.clock);
  scene.settle();
  auto* row = sheet->bluetooth()->listCard()->findChild<KavroListRow*>();
  ASSERT_NE(row, nullptr);
  test::tap(row, scene.clock);
  scene.settle();
  // The whole list is compared, so a second write for the same tap would fail too.
  EXPECT_EQ(scene.core.callsOf(QStringLiteral("setDevicePrinterBt")), QStringList{"setDevicePrinterBt AA:BB Pocket"});
  // The row is looked up again because the list may have been rebuilt after the write. It is
  // selected now because the fake put the address AA:BB into its config.
  EXPECT_TRUE(sheet->bluetooth()->listCard()->findChild<KavroListRow*>()->data().selected);
}

// ---- screens ---------------------------------------------------------------------------------------------

// After a test print a network printer is asked what it says of itself, unless the job's own failure
// already told: the sheet says which kind it is (one that reports its status, or one judged by the
// connection alone) and what stops it, in the person's words.
struct KindCase {
  const char* name;
  std::optional<PrinterStatusView> status;  // asked afresh; none: the printer could not be asked
  const char* sendFailure;                  // the core's message; null: the job printed
  bool asked;                               // whether it was asked afresh after the job
  // The text key of the outcome line: printed, failed, or sent without confirmation.
  const char* outcome;
  const char* problem;  // null: no problem line
  const char* kind;     // null: no kind line
};

class PrinterSheetKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(PrinterSheetKind, SaysWhatThePrinterSaid) {
  const KindCase& c = GetParam();
  Scene scene;
  scene.core.config = deviceConfigOf(QStringLiteral("192.168.1.50"));
  QStringList asked;
  scene.core.onPrinterStatus = [&](const QString& host, quint16 port) {
    // Noted before the throw, so an attempt that fails still counts as asked; the cannotBeAsked
    // case depends on it.
    asked << QStringLiteral("%1:%2").arg(host).arg(port);
    if (!c.status) throw KavroError::transient(QStringLiteral("could not reach the printer"));
    return *c.status;
  };
  // Without a message the fake's own handler stays in place, and it takes the job without
  // complaint.
  if (c.sendFailure)
    scene.core.onSendToPrinter = [&c](const QString&, quint16, const QByteArray&) {
      throw KavroError::transient(QString::fromLatin1(c.sendFailure));
    };
  auto* sheet = scene.show(new PrinterSheet());
  launch(scene.c().notifier(settingsProvider).testPrint());
  scene.settle();
  // The config has a host but no port, so the printer is asked on 9100.
  EXPECT_EQ(asked, c.asked ? QStringList{"192.168.1.50:9100"} : QStringList());
  EXPECT_EQ(sheet->outcome()->label().text(), QString::fromLatin1(c.outcome));
  // Visibility is taken relative to the sheet, so the answer does not depend on whether the sheet
  // itself is on screen.
  EXPECT_EQ(sheet->problem()->isVisibleTo(sheet), c.problem != nullptr);
  // The text is compared only when a line is expected; a null here means the line is hidden, not
  // empty.
  if (c.problem) {
    EXPECT_EQ(sheet->problem()->label().text(), QString::fromLatin1(c.problem));
  }
  EXPECT_EQ(sheet->kind()->isVisibleTo(sheet), c.kind != nullptr);
  if (c.kind) {
    EXPECT_EQ(sheet->kind()->label().text(), QString::fromLatin1(c.kind));
  }
}

// The core's message steers the result. "Out of paper" and "stopped answering" already tell the
// kind, so the printer is not asked again and the status in those rows goes unused:
// stoppedAnsweringMidJob carries false yet reads as one that answers. Other failures and printed
// jobs lead to a fresh question. A message that starts with "sent, not confirmed" gives the
// unconfirmed outcome instead of a failure. A status word the app does not know, ribbon_low,
// becomes the general printer error.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PrinterSheetKind,
    ::testing::Values(
        KindCase{"reportsReady", PrinterStatusView(true, std::nullopt), nullptr, true, "receipt.printed", nullptr,
                 "settings.printer_answers"},
        KindCase{"saysPaperOutOnTheJob", PrinterStatusView(true, QStringLiteral("paper_out")),
                 "the printer is out of paper", false, "receipt.print_failed", "settings.printer_paper_out",
                 "settings.printer_answers"},
        // A printer that stops answering mid-job would not serve a new connection either: what it said on the
        // job's own connection decides its kind.
        KindCase{"stoppedAnsweringMidJob", PrinterStatusView(false, std::nullopt), "the printer stopped answering",
                 false, "receipt.print_failed", "settings.printer_stopped_answering", "settings.printer_answers"},
        KindCase{"reportsAWordNotKnownHere", PrinterStatusView(true, QStringLiteral("ribbon_low")),
                 "the printer at 192.168.1.50:9100 did not take the whole job", true, "receipt.print_failed",
                 "settings.printer_error", "settings.printer_answers"},
        KindCase{"neverAnswers", PrinterStatusView(false, std::nullopt), nullptr, true, "receipt.printed", nullptr,
                 "settings.printer_silent"},
        KindCase{"cannotBeAsked", std::nullopt, "could not reach the printer at 192.168.1.50:9100", true,
                 "receipt.print_failed", nullptr, nullptr},
        // The job reached the printer and it did not confirm it: neither printed nor failed.
        KindCase{"sentNotConfirmedByOneThatStoppedAnswering", PrinterStatusView(false, std::nullopt),
                 "sent, not confirmed: the printer stopped answering", false, "printing.unconfirmed",
                 "settings.printer_stopped_answering", "settings.printer_answers"},
        KindCase{"sentNotConfirmedPaperOutAfterTheJob", PrinterStatusView(true, QStringLiteral("paper_out")),
                 "sent, not confirmed: the printer is out of paper", false, "printing.unconfirmed",
                 "settings.printer_paper_out", "settings.printer_answers"},
        KindCase{"sentNotConfirmedByOneThatNeverAnswers", PrinterStatusView(false, std::nullopt),
                 "sent, not confirmed: the printer did not end the connection", true, "printing.unconfirmed", nullptr,
                 "settings.printer_silent"}),
    [](const auto& info) { return std::string(info.param.name); });

// Goes through each look on a phone and on a tablet. Every block below builds its own scene, so
// the config, held calls and handlers of one do not carry over into the next.
TEST(PrinterSheetScreens, RenderForAPerson) {
  for (const test::Look& look : test::kLooks) {
    for (const test::Device& device : {test::kPhone, test::kTablet}) {
      // Look and device both go into the picture's name, so that no combination overwrites
      // another's.
      const QString suffix = QStringLiteral("%1_%2").arg(QString::fromLatin1(look.name), QString::fromLatin1(device.name));
      // Right-to-left looks are checked against the Arabic texts, the others against the English
      // ones.
      const QJsonObject texts = test::textsOf(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
      // Renders the sheet as it stands and checks its title and what it says besides.
      const auto shoot = [&](Scene& scene, const char* name, test::Shown::Sees sees) {
        // The expected list is taken by value, because the sheet's title is put in front of it for
        // every picture.
        const QString shot = QStringLiteral("printer_sheet_%1_").arg(QLatin1String(name)) + suffix;
        const test::Shown shown = test::Shown::render(&scene.page, shot);
        sees.insert(sees.begin(), {"kavro.header.title", "settings.printer"});
        EXPECT_TRUE(shown.whole(sees, texts)) << shot.toStdString();
      };
      {
        Scene scene(look, device.size, test::SceneTexts::simcoreStrict);
        scene.core.config = deviceConfigOf(QStringLiteral("192.168.1.50"), 9101);
        scene.page.show();
        launch(showPrinterSheet(scene.root));
        scene.settle();
        shoot(scene, "network", {{"printer.test", "settings.printer_test"}, {"printer.transport.lan", "settings.printer_lan"}});
        // Each outcome of the test print.
        scene.c().notifier(settingsProvider).persistPrinter(QStringLiteral("192.168.1.50:99999"));
        // The line above hands over the whole text at once, so unlike typing it leaves no shorter
        // port behind.
        scene.settle();
        shoot(scene, "write_error", {{"printer.test", "settings.printer_test"}, {"settings.write_error", "settings.printer_port_invalid"}});
        // The bad port was not stored, so the test print goes to the address configured at the
        // start and succeeds.
        launch(scene.c().notifier(settingsProvider).testPrint());
        scene.settle();
        shoot(scene, "printed", {{"printer.test", "settings.printer_test"}, {"printer.outcome", "receipt.printed"}});
      }
      {
        Scene scene(look, device.size, test::SceneTexts::simcoreStrict);
        scene.core.config = deviceConfigOf(std::nullopt, std::nullopt, QStringLiteral("bluetooth"), QStringLiteral("AA:BB"),
                                           QStringLiteral("Pocket printer"));
        scene.page.show();
        launch(showPrinterSheet(scene.root));
        scene.settle();
        shoot(scene, "bt_stored", {{"printer.bt_scan", "settings.printer_bt_scan"}, {"printer.bt_stored", "Pocket printer"}});
        // The paired devices are supplied only after the first picture, which needs the stored
        // printer without a scan.
        scene.scope.link->paired = {{QStringLiteral("Kitchen printer"), QStringLiteral("CC:DD")},
                                    {QStringLiteral("Pocket printer"), QStringLiteral("AA:BB")}};
        // Loads the devices through the notifier, the scan button not being what is tested here.
        launch(scene.c().notifier(settingsProvider).loadPairedDevices());
        launch(scene.c().notifier(settingsProvider).testPrint());
        scene.settle();
        // Each row is named by its address, so the stored AA:BB and the other device can be told
        // apart.
        shoot(scene, "bt_scanned", {{"printer.bt.CC:DD", "Kitchen printer"}, {"printer.bt.AA:BB", "Pocket printer"}});
      }
      {
        Scene scene(look, device.size, test::SceneTexts::simcoreStrict);
        scene.core.config = deviceConfigOf(QStringLiteral("192.168.1.50"));
        // The job is held at the core so that the passing "printing" state lasts long enough to be
        // rendered.
        scene.core.hold(QStringLiteral("sendToPrinter"));
        scene.page.show();
        launch(showPrinterSheet(scene.root));
        scene.settle();
        launch(scene.c().notifier(settingsProvider).testPrint());
        scene.settle();
        shoot(scene, "printing", {{"printer.outcome", "receipt.printing"}});
        // The handler is swapped while the job is still held, so that the job already under way is
        // the one that fails.
        scene.core.onSendToPrinter = [](const QString&, quint16, const QByteArray&) {
          throw KavroError::transient(QStringLiteral("the printer stopped taking bytes"));
        };
        scene.core.release(QStringLiteral("sendToPrinter"));
        scene.settle();
        shoot(scene, "failed", {{"printer.test", "settings.printer_test"}, {"printer.outcome", "receipt.print_failed"}});
        // The same error type as in the failure above; only the opening words of the message make
        // it unconfirmed.
        scene.core.onSendToPrinter = [](const QString&, quint16, const QByteArray&) {
          throw KavroError::transient(QStringLiteral("sent, not confirmed: the printer stopped answering"));
        };
        // The second job must run straight through, so holding is switched off before it starts.
        scene.core.unhold(QStringLiteral("sendToPrinter"));
        launch(scene.c().notifier(settingsProvider).testPrint());
        scene.settle();
        shoot(scene, "unconfirmed", {{"printer.test", "settings.printer_test"}, {"printer.outcome", "printing.unconfirmed"}});
      }
      {
        Scene scene(look, device.size, test::SceneTexts::simcoreStrict);
        // No config is set in this block, so the test print finds no printer to send to and says
        // so.
        scene.page.show();
        launch(showPrinterSheet(scene.root));
        scene.settle();
        launch(scene.c().notifier(settingsProvider).testPrint());
        scene.settle();
        shoot(scene, "no_printer", {{"printer.test", "settings.printer_test"}, {"printer.outcome", "receipt.no_printer"}});
      }
    }
  }
}

}  // namespace
}  // namespace kavro
