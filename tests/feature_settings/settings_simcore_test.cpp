// The settings state against simcore: the test print typed into the address field reaches a printer
// listening on the loopback, and its bytes read back as the test receipt.
#include <gtest/gtest.h>

#include "app_core/app_state_support.h"
#include "app_core/core_access.h"
#include "app_core/fake_bluetooth_link.h"
#include "app_core/printer_service.h"
#include "app_core/realtime_signals.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "feature_settings/settings_state.h"
#include "test_support/loopback_printer.h"
#include "test_support/printer_bytes.h"
#include "simcore/network_printer.h"
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

// The settings state over simcore, with the teller signed in and the settings loaded.
struct SettingsOnSimcore {
  ScopedFakeClock clock;
  test::SimcoreCore sim;
  ProviderContainer c{{coreProvider.overrideWithValue(sim.core()),
                       btBackendProvider.overrideWithValue(
                           std::make_shared<BtBackend>(std::make_shared<test::FakeBluetoothLink>())),
                       realtimeArmerProvider.overrideWithValue([] {})}};
  std::optional<SessionSnapshot> session;
  Subscription held;

  SettingsOnSimcore() {
    auto signIn = sim.bridge().signIn(LoginRequest(
        {.mode = LoginMode::pin, .pin = QStringLiteral("1111"), .branchId = QStringLiteral("br-olaya")}));
    test::deliver();
    session = test::takeResult(signIn);
    c.notifier(shellProvider).refresh();
    held = c.listen(settingsProvider, [](const SettingsState&) {});
    launch(settings().load());
    pump();
  }
  ~SettingsOnSimcore() {
    launch(settings().persistPrinter(QString()));
    pump();
  }
  SettingsNotifier& settings() { return c.notifier(settingsProvider); }
  void pump() {
    for (int i = 0; i < 20; ++i) {
      clock.flush();
      test::deliver();
    }
  }
  // The address as a person types it, and the brand, through the same writes the sheet makes.
  void usePrinter(const test::LoopbackPrinter& printer, PrinterBrand brand = PrinterBrand::epson) {
    launch(settings().persistPrinter(printer.address(), brand));
    pump();
    ASSERT_EQ(settings().state().config.printerPort(), std::optional<quint16>(printer.port()));
  }
};

class TestPrintThroughSimcore : public ::testing::TestWithParam<PrinterBrand> {};

TEST_P(TestPrintThroughSimcore, ReachesTheLoopbackPrinterAsTheTestReceipt) {
  SettingsOnSimcore scene;
  test::LoopbackPrinter printer;
  ASSERT_TRUE(printer.isListening());
  scene.usePrinter(printer, GetParam());
  SettingsNotifier& settings = scene.settings();

  launch(settings.testPrint());
  scene.pump();
  ASSERT_EQ(settings.state().printState, PrintState::printed);

  const QList<QByteArray> jobs = printer.jobs();
  ASSERT_EQ(jobs.size(), 1);
  const QByteArray& bytes = jobs.first();
  const bool star = GetParam() == PrinterBrand::star;
  const test::printer::Printout printout =
      test::printer::decode(bytes, star ? test::printer::Dialect::star : test::printer::Dialect::epson);
  EXPECT_TRUE(printout.error.isEmpty()) << printout.error.toStdString();
  EXPECT_TRUE(printout.cut);
  EXPECT_FALSE(printout.drawerKick) << "a test print opens no drawer";
  const QStringList lines = test::printer::texts(printout);
  const auto has = [&](const QString& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(text); });
  };
  EXPECT_TRUE(has(*settings.state().config.branchName())) << lines.join('\n').toStdString();
  EXPECT_TRUE(has(scene.sim.bridge().tr(QStringLiteral("settings.test_receipt_line"))));
  EXPECT_TRUE(has(scene.sim.bridge().formatMoney(0, scene.session->currency(), false))) << "a total of nothing";
}

INSTANTIATE_TEST_SUITE_P(Brands, TestPrintThroughSimcore, ::testing::Values(PrinterBrand::epson, PrinterBrand::star),
                         [](const auto& info) {
                           return info.param == PrinterBrand::star ? std::string("Star") : std::string("Epson");
                         });

// A printer that answers its status, then stops reading mid-job, serves no other connection until it goes
// on: the test print says it stopped answering, and its kind is what it showed on the job's connection,
// not the silence of a connection it never took.
TEST(TestPrintThroughSimcore, APrinterThatStallsMidJobStillReportsItsStatus) {
  const std::chrono::milliseconds saved = simcore::NetworkPrinter::stallTimeout();
  simcore::NetworkPrinter::setStallTimeout(std::chrono::milliseconds(300));
  {
    SettingsOnSimcore scene;
    test::LoopbackPrinter printer({.stallAfter = 64, .receiveBuffer = 4096});
    scene.usePrinter(printer);
    launch(scene.settings().testPrint());
    scene.pump();
    const SettingsState& state = scene.settings().state();
    // Part of the job reached it: not failed, and not printed either.
    EXPECT_EQ(state.printState, PrintState::unconfirmed);
    EXPECT_EQ(state.printFault, std::optional(PrintFault::stoppedAnswering));
    ASSERT_TRUE(state.printerCheck);
    EXPECT_TRUE(state.printerCheck->answers());
    printer.goOn();
    const std::optional<test::LoopbackPrinter::Job> job = printer.nextJob();
    ASSERT_TRUE(job);
    EXPECT_GT(job->statusAsked, 0);
  }
  simcore::NetworkPrinter::setStallTimeout(saved);
}

}  // namespace
}  // namespace kavro
