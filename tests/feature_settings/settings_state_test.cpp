// The settings state: the label functions, a load replacing the whole state, writes that fail and
// still read back, the address refused on a bad port, writes of one setting one at a time, the
// refused and accepted sign-out, and the test print.
#include <gtest/gtest.h>

#include <vector>

#include "app_core/shell_state.h"
#include "feature_settings/settings_fakes.h"
#include "feature_settings/settings_state.h"
#include "feature_settings/sync_fakes.h"
#include "test_support/fake_core.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

using test::deviceConfigOf;

// ---- labels --------------------------------------------------------------------------------------------

struct LabelCase {
  // `summary` is written in text keys because the fake core answers a key with the key itself, so
  // a row shows which texts were picked and in what order.
  const char* name;
  DeviceConfigView config;
  QString summary;
  QString address;
};

class SettingsLabels : public ::testing::TestWithParam<LabelCase> {};

// The labels are worked out from the record and a core for the texts alone, so no container or
// settings holder is needed.
TEST_P(SettingsLabels, ReadTheRecord) {
  test::SettingsCore core;
  EXPECT_EQ(printerSummary(core, GetParam().config), GetParam().summary);
  EXPECT_EQ(printerAddressOf(GetParam().config), GetParam().address);
}

// The rows pin the defaults. With no paper width, Bluetooth reads as 58 and the network as 80; a
// width of 512 also reads as 80. No brand reads as epson and no transport as lan. A host of spaces
// is no printer, even with a port. Port 9101 is kept in the address, while 9100 is dropped.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsLabels,
    ::testing::Values(
        LabelCase{"StarOnBluetooth",
                  deviceConfigOf(std::nullopt, std::nullopt, QStringLiteral("bluetooth"), QStringLiteral("AA:BB"),
                                 std::nullopt, std::nullopt, true, false, QStringLiteral("star")),
                  "settings.printer_star · settings.printer_bluetooth · settings.printer_paper_58", ""},
        LabelCase{"BlankHostIsNoPrinter", deviceConfigOf(QStringLiteral("   "), 9101),
                  "settings.printer_none", ""},
        LabelCase{"OddWidthReadsEighty",
                  deviceConfigOf(QStringLiteral("10.0.0.9"), 9101, QStringLiteral("lan"), std::nullopt,
                                 std::nullopt, 512),
                  "settings.printer_epson · settings.printer_lan · settings.printer_paper_80", "10.0.0.9:9101"},
        LabelCase{"DefaultPortLeftOut", deviceConfigOf(QStringLiteral("10.0.0.9"), 9100),
                  "settings.printer_epson · settings.printer_lan · settings.printer_paper_80", "10.0.0.9"}),
    [](const auto& info) { return std::string(info.param.name); });

// A role with a text of its own gives its key, underscore and all. One without is spelled out from
// its code, the underscore turned into a space, so "shift_lead" reads "shift lead".
TEST(SettingsLabels, RolesByKeyOrSpelledOut) {
  test::SettingsCore core;
  EXPECT_EQ(roleLabel(core, QStringLiteral("teller")), QStringLiteral("role.teller"));
  EXPECT_EQ(roleLabel(core, QStringLiteral("branch_manager")), QStringLiteral("role.branch_manager"));
  EXPECT_EQ(roleLabel(core, QStringLiteral("shift_lead")), QStringLiteral("shift lead"));
}

// ---- the holder ----------------------------------------------------------------------------------------

class SettingsActs : public ::testing::Test {
 protected:
  // The order of these members matters: each is initialised from those above it, and they are
  // destroyed in reverse, so the subscription ends before the container and the container before
  // the clock.
  ScopedFakeClock clock;
  test::SettingsScope scope;
  test::SettingsCore& core = *scope.core;
  ProviderContainer& c = scope.container;
  // By the time a test's body runs, the state is built and has read the device record once. Tests
  // that compare the whole call list therefore clear `calls` first.
  Subscription watching = c.listen(settingsProvider, [](const SettingsState&) {});
  SettingsNotifier& settings = c.notifier(settingsProvider);
  // Returned by value, so a state kept in a variable stays as it was when later acts change the
  // holder's.
  SettingsState state() { return c.read(settingsProvider); }
  // For acts that can finish in one flush. An act waiting on a held call cannot, so tests that
  // hold calls keep the task and flush the clock themselves.
  template <class T>
  T run(QCoro::Task<T> task) {
    clock.flush();
    return test::takeResult(task);
  }
};

// Each field is first dirtied by its own act: the refused sign-out sets `error`, the failed hub
// write sets `writeError`, a print without a printer sets `printState`, and the scan fills
// `pairedDevices`.
TEST_F(SettingsActs, ALoadReplacesTheWholeState) {
  core.ownTill = test::ownTillOf(QStringLiteral("till-1"));
  c.notifier(shellProvider).refresh();
  EXPECT_FALSE(run(settings.signOut()));
  core.failing = {QStringLiteral("setDeviceLanHub")};
  run(settings.setLanHub(QStringLiteral("10.0.0.1")));
  run(settings.testPrint());
  scope.link->paired = {{QStringLiteral("Pocket"), QStringLiteral("AA:BB")}};
  run(settings.loadPairedDevices());
  // Without these checks the later ones could pass on fields that had never been set.
  ASSERT_TRUE(state().error && state().writeError);
  ASSERT_EQ(state().printState, PrintState::noPrinter);
  ASSERT_EQ(state().pairedDevices.size(), 1);

  core.logs = {DiagLogView(QStringLiteral("08:00"), QStringLiteral("error"), QStringLiteral("printer offline"))};
  // The floor's read now fails, yet the load must still finish and bring in the rest, such as the
  // one log entry.
  core.tables = std::nullopt;
  run(settings.load());
  const SettingsState loaded = state();
  EXPECT_FALSE(loaded.error);
  EXPECT_FALSE(loaded.writeError);
  EXPECT_EQ(loaded.printState, PrintState::idle);
  EXPECT_TRUE(loaded.pairedDevices.isEmpty());
  EXPECT_EQ(loaded.pendingOutbox, 4u);
  EXPECT_EQ(loaded.diagnostics.size(), 1);
  EXPECT_TRUE(loaded.hasFloorTables) << "an unread floor raises no hint";
  core.tables = QList<FloorTableStateView>();
  run(settings.load());
  EXPECT_FALSE(state().hasFloorTables);
}

// The failure is held as an exception pointer so that the core's own error type and a standard
// exception can share a table and still be rethrown with their real types.
struct FailCase {
  const char* name;
  std::exception_ptr failure;
  QString text;  // as the banner shows it
};

// `WithParamInterface` is used because the fixture already derives from `::testing::Test`;
// `TestWithParam` would bring in that base a second time.
class SettingsWriteFails : public SettingsActs, public ::testing::WithParamInterface<FailCase> {};

TEST_P(SettingsWriteFails, ShowWhyAndReadTheRecordBack) {
  core.config = deviceConfigOf(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                               true, false, std::nullopt, QStringLiteral("10.0.0.1:47800"));
  core.failing = {QStringLiteral("setDeviceLanHub")};
  core.failure = GetParam().failure;
  core.calls.clear();
  run(settings.setLanHub(QStringLiteral(" 10.0.0.2 ")));
  // The fake records a call before it throws, so the failed write is listed, with its spaces
  // trimmed. The read that follows is what puts the record's hub back on show in place of the
  // typed one.
  EXPECT_EQ(core.calls, (QStringList{"setDeviceLanHub 10.0.0.2", "deviceConfig"}));
  ASSERT_TRUE(state().writeError);
  EXPECT_EQ(state().writeError->of(core), GetParam().text);
  EXPECT_EQ(state().config.lanHub(), std::optional<QString>(QStringLiteral("10.0.0.1:47800")));

  // The next write that goes through clears it.
  core.failing.clear();
  // An empty address is a real write that removes the hub, recorded as "none".
  run(settings.setLanHub(QString()));
  EXPECT_FALSE(state().writeError);
  EXPECT_EQ(core.callsOf(QStringLiteral("setDeviceLanHub")).last(), QStringLiteral("setDeviceLanHub none"));
}

// The core's refusal is expected in whatever words `UiText` gives it, so the row holds if the
// wording changes. Any other exception shows the generic text, and its own message, "socket",
// stays out of the banner.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsWriteFails,
    ::testing::Values(FailCase{"CoreRefusal",
                               std::make_exception_ptr(KavroError::validation(QStringLiteral("hub"), QStringLiteral("bad hub"))),
                               UiText::fromError(KavroError::validation(QStringLiteral("hub"), QStringLiteral("bad hub")))
                                   .of(*std::make_shared<test::SettingsCore>())},
                      FailCase{"OtherFailure", std::make_exception_ptr(std::runtime_error("socket")), "err.generic"}),
    [](const auto& info) { return std::string(info.param.name); });

// The scan does not depend on the write: the paired device is listed and the scanning flag is down
// again, while the write's error stays on show.
TEST_F(SettingsActs, ChoosingBluetoothScansEvenWhenTheWriteFails) {
  scope.link->paired = {{QStringLiteral("Pocket"), QStringLiteral("AA:BB")}};
  core.failing = {QStringLiteral("setDevicePrinterTransport")};
  run(settings.setTransport(QStringLiteral("bluetooth")));
  EXPECT_TRUE(state().writeError);
  EXPECT_EQ(state().pairedDevices, (QList<BtDevice>{{QStringLiteral("Pocket"), QStringLiteral("AA:BB")}}));
  EXPECT_FALSE(state().scanningBt);
}

// A `brand` of none leaves the choice to the record, which has none here, so "epson" is written.
struct AddressCase {
  const char* name;
  const char* typed;
  std::optional<PrinterBrand> brand;
  const char* written;  // none: refused
};

class SettingsAddress : public SettingsActs, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(SettingsAddress, WritesTheParsedAddressOrRefusesIt) {
  const AddressCase& row = GetParam();
  core.calls.clear();
  run(settings.persistPrinter(QString::fromLatin1(row.typed), row.brand));
  if (row.written) {
    EXPECT_EQ(core.callsOf(QStringLiteral("setDevicePrinter")), QStringList{QString::fromLatin1(row.written)});
    EXPECT_FALSE(state().writeError);
  } else {
    // The port is checked before the core is reached, so a refusal makes no call at all, not even
    // the read-back that follows a failed write.
    EXPECT_TRUE(core.calls.isEmpty()) << "nothing written";
    ASSERT_TRUE(state().writeError);
    EXPECT_EQ(state().writeError->of(core), QStringLiteral("settings.printer_port_invalid"));
  }
}

// A port must lie in 1 to 65535. Cut down to 16 bits, 70000 would become 4464, so it has to be
// refused and not narrowed. In "fe80::1" the last colon does not start a port: the whole text is
// the host, on 9100. An emptied field writes no host but still carries the port and brand.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsAddress,
    ::testing::Values(AddressCase{"HostAlone", "192.168.1.50", std::nullopt, "setDevicePrinter 192.168.1.50 9100 epson"},
                      AddressCase{"TrimmedWithPort", " 192.168.1.50:9101 ", std::nullopt,
                                  "setDevicePrinter 192.168.1.50 9101 epson"},
                      AddressCase{"StarCarriesTheField", "host:9101", PrinterBrand::star,
                                  "setDevicePrinter host 9101 star"},
                      AddressCase{"Emptied", "", std::nullopt, "setDevicePrinter none 9100 epson"},
                      AddressCase{"BareV6OnDefaultPort", "fe80::1", std::nullopt, "setDevicePrinter fe80::1 9100 epson"},
                      AddressCase{"PortTooLarge", "10.0.0.9:70000", std::nullopt, nullptr},
                      AddressCase{"PortZero", "10.0.0.9:0", std::nullopt, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// "1" goes out at once and is held. "10", "10." and "10.0" arrive meanwhile, and each takes the
// place of the one waiting, so after the release only "10.0" is sent and the two between never
// reach the core.
TEST_F(SettingsActs, KeystrokesWriteOneAtATimeAndTheNewestWins) {
  core.hold(QStringLiteral("setDevicePrinter"));
  std::vector<QCoro::Task<>> typing;
  for (const char* text : {"1", "10", "10.", "10.0"}) typing.push_back(settings.persistPrinter(QString::fromLatin1(text)));
  clock.flush();
  EXPECT_EQ(core.waiting(QStringLiteral("setDevicePrinter")), 1) << "one write in flight";
  core.release(QStringLiteral("setDevicePrinter"));
  clock.flush();
  ASSERT_EQ(core.waiting(QStringLiteral("setDevicePrinter")), 1) << "the newest waited and goes next";
  core.release(QStringLiteral("setDevicePrinter"));
  clock.flush();
  // All four tasks must finish, including the two whose text was overtaken.
  for (QCoro::Task<>& t : typing) test::takeResult(t);
  EXPECT_EQ(core.callsOf(QStringLiteral("setDevicePrinter")),
            (QStringList{"setDevicePrinter 1 9100 epson", "setDevicePrinter 10.0 9100 epson"}));
  EXPECT_EQ(state().config.printerHost(), std::optional<QString>(QStringLiteral("10.0")));
  EXPECT_EQ(core.callsOf(QStringLiteral("deviceConfig")).size(), 1 + 2) << "built, then one read-back per write";
}

TEST_F(SettingsActs, SignOutIsRefusedWhileTheTillIsOpenAndOtherwiseSignsOutInOrder) {
  core.ownTill = test::ownTillOf(QStringLiteral("till-1"));
  c.notifier(shellProvider).refresh();
  // Cleared after the refresh, so that the list holds only what `signOut` itself does.
  core.calls.clear();
  EXPECT_FALSE(run(settings.signOut()));
  EXPECT_TRUE(core.calls.isEmpty());
  ASSERT_TRUE(state().error);
  EXPECT_EQ(state().error->of(core), QStringLiteral("settings.sign_out_shift_open"));

  core.ownTill.reset();
  c.notifier(shellProvider).refresh();
  // Stopping the LAN fails here, and the sign-out must go on to the logout and still report
  // success. The order is checked as a whole: realtime first, then the LAN, then the logout.
  core.failing = {QStringLiteral("lanStop")};
  core.failure = std::make_exception_ptr(KavroError::offline(QStringLiteral("down")));
  core.calls.clear();
  EXPECT_TRUE(run(settings.signOut()));
  EXPECT_EQ(core.calls, (QStringList{"unsubscribeRealtime", "lanStop", "logout 0"}));
}

TEST_F(SettingsActs, TestPrintGoesToTheActivePrinterWithTheRecordsBrand) {
  core.calls.clear();
  run(settings.testPrint());
  EXPECT_EQ(state().printState, PrintState::noPrinter);
  EXPECT_TRUE(core.callsOf(QStringLiteral("renderReceipt")).isEmpty());

  // The record changes in the core alone and no `load` follows, yet the print must use the new
  // host, port and brand.
  core.config = deviceConfigOf(QStringLiteral("10.0.0.9"), 9101, QStringLiteral("lan"), std::nullopt, std::nullopt,
                               std::nullopt, true, false, QStringLiteral("star"));
  core.session = SessionSnapshot({.userId = QStringLiteral("stf-1"),
                                  .displayName = QStringLiteral("Sara"),
                                  .role = QStringLiteral("teller"),
                                  .currency = QStringLiteral("SAR"),
                                  .taxRate = 0.15,
                                  .taxInclusive = true,
                                  .online = true});
  c.notifier(shellProvider).refresh();
  run(settings.testPrint());
  EXPECT_EQ(state().printState, PrintState::printed);
  EXPECT_EQ(core.callsOf(QStringLiteral("renderReceipt")), QStringList{"renderReceipt Olaya SAR 32 star"});
  EXPECT_EQ(core.printed, QStringList{"10.0.0.9:9101"});
  ASSERT_TRUE(core.rendered);
  // The receipt is a made-up sale: a fixed order id, one line, a dash for the payment method and a
  // total of zero, under the signed-in teller's name.
  EXPECT_EQ(core.rendered->orderId(), OrderId(QStringLiteral("test-print")));
  EXPECT_EQ(core.rendered->staffName(), std::optional<QString>(QStringLiteral("Sara")));
  ASSERT_EQ(core.rendered->lines().size(), 1);
  EXPECT_EQ(core.rendered->lines()[0].name(), QStringLiteral("settings.test_receipt_line"));
  EXPECT_EQ(core.rendered->methodLabel(), QStringLiteral("\u2014"));
  EXPECT_EQ(core.rendered->totalMinor(), 0);

  // A slow printer is waited for while the core sends; the core's giving up on it is failed.
  core.hold(QStringLiteral("sendToPrinter"));
  // Started without `run`, because the send is held and the task cannot finish yet.
  QCoro::Task<> slow = settings.testPrint();
  clock.advance(kPrintLimit * 2);
  clock.flush();
  EXPECT_EQ(state().printState, PrintState::printing);
  // The hook is replaced while the send waits at its gate. The fake reaches it only after the
  // release, so this is the throw that the waiting print meets, and it must end as a state.
  core.onSendToPrinter = [](const QString&, quint16, const QByteArray&) {
    throw KavroError::transient(QStringLiteral("the printer stopped taking bytes"));
  };
  core.release(QStringLiteral("sendToPrinter"));
  clock.flush();
  test::takeResult(slow);
  EXPECT_EQ(state().printState, PrintState::failed);
}

}  // namespace
}  // namespace kavro
