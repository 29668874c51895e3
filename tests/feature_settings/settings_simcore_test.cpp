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
#include "toolkit/async.h"
#include "toolkit/fake_clock.h"

namespace kavro {
namespace {

class TestPrintThroughSimcore : public ::testing::TestWithParam<PrinterBrand> {};

TEST_P(TestPrintThroughSimcore, ReachesTheLoopbackPrinterAsTheTestReceipt) {
  ScopedFakeClock clock;
  test::SimcoreCore sim;
  ProviderContainer c({coreProvider.overrideWithValue(sim.core()),
                       btBackendProvider.overrideWithValue(
                           std::make_shared<BtBackend>(std::make_shared<test::FakeBluetoothLink>())),
                       realtimeArmerProvider.overrideWithValue([] {})});
  const auto pump = [&] {
    for (int i = 0; i < 20; ++i) {
      clock.flush();
      test::deliver();
    }
  };
  auto signIn = sim.bridge().signIn(LoginRequest(
      {.mode = LoginMode::pin, .pin = QStringLiteral("1111"), .branchId = QStringLiteral("br-olaya")}));
  test::deliver();
  const SessionSnapshot session = test::takeResult(signIn);
  c.notifier(shellProvider).refresh();

  test::LoopbackPrinter printer;
  ASSERT_TRUE(printer.isListening());
  Subscription held = c.listen(settingsProvider, [](const SettingsState&) {});
  SettingsNotifier& settings = c.notifier(settingsProvider);
  launch(settings.load());
  pump();
  // The address as a person types it, and the brand, through the same writes the sheet makes.
  const QString address = printer.address();
  launch(settings.persistPrinter(address, GetParam()));
  pump();
  ASSERT_EQ(settings.state().config.printerPort(), std::optional<quint16>(printer.port()));

  launch(settings.testPrint());
  pump();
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
  EXPECT_TRUE(has(sim.bridge().tr(QStringLiteral("settings.test_receipt_line"))));
  EXPECT_TRUE(has(sim.bridge().formatMoney(0, session.currency(), false))) << "a total of nothing";

  launch(settings.persistPrinter(QString()));
  pump();
}

INSTANTIATE_TEST_SUITE_P(Brands, TestPrintThroughSimcore, ::testing::Values(PrinterBrand::epson, PrinterBrand::star),
                         [](const auto& info) {
                           return info.param == PrinterBrand::star ? std::string("Star") : std::string("Epson");
                         });

}  // namespace
}  // namespace kavro
