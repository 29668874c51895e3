// The device, diagnostics and legal sheets against a recording fake core: the device code rule, the
// server address without credentials, the clock line, the threshold's steps; the LAN lines and the
// periodic reread that keeps the fields; the health lines, the warnings cut, the orientation rows and
// the routing line; the legal address on the clipboard; and the sheets rendered for a person.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include "app_core/kitchen_routing.h"
#include "app_core/orientation.h"
#include "app_core/realtime_signals.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/field.h"
#include "design_system/format.h"
#include "design_system/list_row.h"
#include "design_system/sheet.h"
#include "feature_settings/device_sheets.h"
#include "feature_settings/settings_fakes.h"
#include "feature_settings/settings_scene.h"
#include "feature_settings/settings_sheet_pieces.h"
#include "feature_settings/settings_state.h"
#include "harness/screens.h"
#include "harness/shown.h"
#include "toolkit/async.h"

namespace kavro {
namespace {

using Scene = test::SettingsScene<test::SettingsScope>;

LanStatusView lanOf(bool active, std::optional<QString> error = std::nullopt, bool bonjour = false, bool mdns = false,
                    bool beacon = false, quint32 manual = 0) {
  return LanStatusView({.active = active,
                        .manualPeers = manual,
                        .lastError = std::move(error),
                        .port = active ? std::optional<quint16>(47800) : std::nullopt,
                        .beacon = beacon,
                        .mdns = mdns,
                        .bonjour = bonjour});
}

// ---- rules ---------------------------------------------------------------------------------------------

TEST(DeviceRules, TheCodeTakesLettersDigitsAndDashesUpTo32) {
  EXPECT_TRUE(acceptsDeviceCode(QStringLiteral("TILL-2")));
  EXPECT_TRUE(acceptsDeviceCode(QStringLiteral("till-2"))) << "upper-cased by the sheet";
  EXPECT_FALSE(acceptsDeviceCode(QStringLiteral("TILL 2")));
  EXPECT_FALSE(acceptsDeviceCode(QStringLiteral("صندوق")));
  EXPECT_FALSE(acceptsDeviceCode(QStringLiteral("T;DROP")));
  EXPECT_TRUE(acceptsDeviceCode(QString(32, QLatin1Char('A'))));
  EXPECT_FALSE(acceptsDeviceCode(QString(33, QLatin1Char('A'))));
  EXPECT_EQ(deviceCodeOf(QStringLiteral("till 2;x")), QStringLiteral("TILL2X"));
  EXPECT_EQ(deviceCodeOf(QString(40, QLatin1Char('b'))), QString(32, QLatin1Char('B')));
}

struct ServerCase {
  const char* name;
  const char* base;
  const char* shown;
};

class ServerAddress : public ::testing::TestWithParam<ServerCase> {};

TEST_P(ServerAddress, ShowsNoCredentialOrToken) {
  EXPECT_EQ(shownServerAddress(QString::fromLatin1(GetParam().base)), QString::fromUtf8(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ServerAddress,
    ::testing::Values(ServerCase{"Plain", "https://api.kavro.example/v1", "https://api.kavro.example/v1"},
                      ServerCase{"UserInfo", "https://ops:s3cret@api.kavro.example:8443/v1",
                                 "https://api.kavro.example:8443/v1"},
                      ServerCase{"QueryAndFragment", "https://api.kavro.example/v1?token=abc#frag",
                                 "https://api.kavro.example/v1"},
                      ServerCase{"NotAnAddress", "token=abc", "\u2014"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceRules, TheClockLineAndTheThresholdSteps) {
  test::SettingsCore core;
  EXPECT_EQ(clockLine(core, 0).text, QStringLiteral("settings.clock_ok"));
  const ClockLine behind = clockLine(core, -7);
  EXPECT_TRUE(behind.warns);
  // The text places the minutes itself ("label: {minutes}"); a text without the place says no figure.
  EXPECT_EQ(behind.text, QStringLiteral("settings.minutes_off"));
  EXPECT_FALSE(clockLine(core, 4).warns);
  EXPECT_DOUBLE_EQ(steppedThreshold(5.2, -0.5), 5.0);
  EXPECT_DOUBLE_EQ(steppedThreshold(9.5, 0.5), 10.0);
  EXPECT_DOUBLE_EQ(steppedThreshold(10.0, 0.5), 10.0);
  EXPECT_TRUE(legalPageAddress(QStringLiteral("/privacy-policy.html")).startsWith(QStringLiteral("https://")));
}

// ---- the device sheet ----------------------------------------------------------------------------------

struct LanCase {
  const char* name;
  LanStatusView lan;
  const char* link;
  std::optional<QString> discovery;  // none: no line
  bool discoveryMuted;
  bool lastError;
};

class DeviceSheetLan : public ::testing::TestWithParam<LanCase> {};

TEST_P(DeviceSheetLan, ShowsTheLink) {
  const LanCase& row = GetParam();
  Scene scene;
  scene.core.lan = row.lan;
  scene.core.peers = 2;
  auto* sheet = scene.show(new DeviceSheet());
  EXPECT_EQ(sheet->linkLine()->data().label, QString::fromLatin1(row.link));
  EXPECT_EQ(sheet->discoveryLine()->isVisible(), row.discovery.has_value());
  EXPECT_EQ(sheet->portLine()->isVisible(), row.discovery.has_value());
  if (row.discovery) {
    EXPECT_EQ(sheet->discoveryLine()->data().value, row.discovery);
    EXPECT_EQ(sheet->discoveryLine()->data().muted, row.discoveryMuted);
  }
  EXPECT_EQ(sheet->lastErrorLine()->isVisible(), row.lastError);
  EXPECT_EQ(sheet->retryingCaption()->isVisible(), row.lastError);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DeviceSheetLan,
    ::testing::Values(LanCase{"UpWithModesInOrder", lanOf(true, std::nullopt, true, true, false, 1), "settings.lan_active",
                              QStringLiteral("settings.lan_disc_bonjour · settings.lan_disc_mdns · settings.lan_disc_manual"),
                              false, false},
                      LanCase{"UpWithNoMode", lanOf(true), "settings.lan_active",
                              QStringLiteral("settings.lan_discovery_none"), true, false},
                      LanCase{"DownWithAnError", lanOf(false, QStringLiteral("address in use")), "settings.lan_offline",
                              std::nullopt, false, true},
                      LanCase{"DownWithoutError", lanOf(false), "settings.lan_offline", std::nullopt, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceSheet, RereadsTheLanEveryThreeSecondsKeepingTheFields) {
  Scene scene;
  scene.core.deviceCode = QStringLiteral("old code");  // stored before the rule: shown as it is
  auto* sheet = new DeviceSheet();
  QPointer<DeviceSheet> alive(sheet);
  scene.show(sheet);
  EXPECT_EQ(sheet->codeField()->text(), QStringLiteral("old code"));
  sheet->hubField()->input()->setFocus();
  QTest::keyClicks(sheet->hubField()->input(), QStringLiteral("10.0.0.5"));
  scene.settle();
  EXPECT_EQ(scene.core.callsOf(QStringLiteral("setDeviceLanHub")).last(), QStringLiteral("setDeviceLanHub 10.0.0.5"));
  EXPECT_TRUE(scene.core.callsOf(QStringLiteral("setDeviceCode")).isEmpty()) << "opening writes no code";
  scene.core.lan = lanOf(true);
  scene.core.calls.clear();
  scene.clock.advance(Millis{3000});
  EXPECT_EQ(scene.core.callsOf(QStringLiteral("lanStatus")).size(), 1);
  EXPECT_EQ(sheet->linkLine()->data().label, QStringLiteral("settings.lan_active"));
  EXPECT_EQ(sheet->hubField()->text(), QStringLiteral("10.0.0.5"));
  EXPECT_EQ(sheet->window()->focusWidget(), sheet->hubField()->input());

  // Typed in lower case, the code is shown in capitals and written only when saved, once.
  sheet->codeField()->input()->selectAll();
  QTest::keyClick(sheet->codeField()->input(), Qt::Key_Backspace);
  QTest::keyClicks(sheet->codeField()->input(), QStringLiteral("t2 x"));
  scene.settle();
  EXPECT_EQ(sheet->codeField()->text(), QStringLiteral("T2X"));
  EXPECT_TRUE(scene.core.callsOf(QStringLiteral("setDeviceCode")).isEmpty()) << "typing writes nothing";
  ASSERT_TRUE(sheet->saveCodeButton()->isButtonEnabled());
  test::tap(sheet->saveCodeButton(), scene.clock);
  scene.settle();
  EXPECT_EQ(scene.core.callsOf(QStringLiteral("setDeviceCode")), QStringList{"setDeviceCode T2X"});
  EXPECT_FALSE(sheet->saveCodeButton()->isButtonEnabled()) << "the code saved is the device's";

  delete sheet;  // the sheet closes
  ASSERT_TRUE(alive.isNull());
  scene.core.calls.clear();
  scene.clock.advance(Millis{9000});
  EXPECT_TRUE(scene.core.callsOf(QStringLiteral("lanStatus")).isEmpty()) << "the timer stops with the sheet";
}

// The core refuses a new code while a till is open here: the sheet says why and keeps the typed code to
// save again; the device keeps its code.
TEST(DeviceSheet, ARefusedCodeIsSaidAndKept) {
  Scene scene;
  scene.core.onSetDeviceCode = [&scene](const QString& code) {
    scene.core.calls << QStringLiteral("setDeviceCode ") + code;
    throw KavroError::validation(QStringLiteral("deviceCode"), QStringLiteral("a till is open on this device"));
  };
  auto* sheet = new DeviceSheet();
  scene.show(sheet);
  sheet->codeField()->input()->setFocus();
  QTest::keyClicks(sheet->codeField()->input(), QStringLiteral("-2"));
  QTest::keyClick(sheet->codeField()->input(), Qt::Key_Return);
  scene.settle();
  EXPECT_EQ(scene.core.callsOf(QStringLiteral("setDeviceCode")), QStringList{"setDeviceCode TILL-1-2"});
  auto* banner = sheet->findChild<NoticeBanner*>(QStringLiteral("settings.write_error"));
  ASSERT_NE(banner, nullptr);
  EXPECT_TRUE(banner->isVisibleTo(sheet));
  EXPECT_EQ(banner->text(), QStringLiteral("err.device_code_till_open"));
  EXPECT_EQ(sheet->codeField()->text(), QStringLiteral("TILL-1-2"));
  EXPECT_TRUE(sheet->saveCodeButton()->isButtonEnabled()) << "not saved: it can be tried again";
  delete sheet;

  // The refusal was this sheet's: the next sheet opened does not carry it.
  auto* legal = scene.show(new LegalSheet());
  scene.settle();
  auto* next = legal->findChild<NoticeBanner*>(QStringLiteral("settings.write_error"));
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(next->isVisibleTo(legal));
  delete legal;
}

// ---- the diagnostics sheet -----------------------------------------------------------------------------

TEST(DiagnosticsSheet, TheHealthLines) {
  Scene scene;
  scene.core.baseUrl = QStringLiteral("https://ops:s3cret@api.kavro.example/v1?token=abc");
  scene.core.skew = -7;
  scene.core.routing = QStringLiteral("off");
  scene.c().notifier(realtimeConnectedProvider).set(false);
  scene.core.tables = QList<FloorTableStateView>();
  QList<DiagLogView> logs;
  for (int i = 0; i < 20; ++i)
    logs << DiagLogView(QStringLiteral("08:%1").arg(i), i % 2 ? QStringLiteral("warn") : QStringLiteral("error"),
                        QStringLiteral("entry %1").arg(i));
  scene.core.logs = logs;
  OrientationController orientation;
  auto* sheet = scene.show(new DiagnosticsSheet(&orientation));
  launch(scene.c().notifier(settingsProvider).load());
  launch(scene.c().notifier(kitchenRoutingModeProvider).refresh());
  scene.settle();
  EXPECT_EQ(sheet->line(QStringLiteral("settings.server"))->data().value,
            std::optional<QString>(QStringLiteral("https://api.kavro.example/v1")));
  EXPECT_EQ(sheet->line(QStringLiteral("settings.clock"))->data().tone, std::optional(KavroTone::warning));
  EXPECT_EQ(sheet->line(QStringLiteral("settings.realtime"))->data().value,
            std::optional<QString>(QStringLiteral("settings.realtime_off")));
  EXPECT_FALSE(scene.core.calls.contains(QStringLiteral("isRealtimeSubscribed")));
  EXPECT_TRUE(sheet->line(QStringLiteral("settings.kitchen_routing"))->isVisible());
  EXPECT_TRUE(sheet->line(QStringLiteral("settings.kitchen_routing"))->data().muted);
  EXPECT_EQ(sheet->line(QStringLiteral("settings.pending"))->data().value, std::optional(KavroFormat::ltr(u"4")));
  EXPECT_TRUE(sheet->noFloorBanner()->isVisible());
  EXPECT_EQ(sheet->warningCount(), 15);

  test::tap(sheet->findChild<KavroButton*>(QStringLiteral("diagnostics.clear")), scene.clock);
  scene.settle();
  EXPECT_FALSE(sheet->warnings()->isVisible());
}

TEST(DiagnosticsSheet, NoRoutingModeNoLine) {
  Scene scene;
  OrientationController orientation;
  auto* sheet = scene.show(new DiagnosticsSheet(&orientation));
  EXPECT_FALSE(sheet->line(QStringLiteral("settings.kitchen_routing"))->isVisible());
}

struct FlipCase {
  const char* name;
  OrientationMode mode;
  bool tablet;
  bool flip;
};

class DiagnosticsFlip : public ::testing::TestWithParam<FlipCase> {};

TEST_P(DiagnosticsFlip, OnlyWhileLandscapeIsInForce) {
  Scene scene;
  OrientationController orientation;
  orientation.setDeviceClass(GetParam().tablet ? QSizeF(1180, 820) : QSizeF(390, 844));
  orientation.restoreMode(GetParam().mode);
  auto* sheet = scene.show(new DiagnosticsSheet(&orientation));
  EXPECT_EQ(sheet->flipRow()->isVisible(), GetParam().flip);
}

INSTANTIATE_TEST_SUITE_P(Rows, DiagnosticsFlip,
                         ::testing::Values(FlipCase{"FollowOnAPhone", OrientationMode::device, false, false},
                                           FlipCase{"FollowOnATablet", OrientationMode::device, true, true},
                                           FlipCase{"PortraitOnATablet", OrientationMode::portrait, true, false},
                                           FlipCase{"LandscapeOnAPhone", OrientationMode::landscape, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DiagnosticsSheet, TheThresholdStepsByHalfInchesWithinItsRange) {
  Scene scene;
  OrientationController orientation;
  orientation.restoreTabletThresholdInches(5.2);
  auto* sheet = scene.show(new DiagnosticsSheet(&orientation));
  TabletThresholdRow* row = sheet->thresholdRow();
  EXPECT_EQ(row->shown(), QStringLiteral("5.2\""));
  test::tap(row->minus(), scene.clock);
  scene.settle();
  EXPECT_DOUBLE_EQ(orientation.tabletThresholdInches(), 5.0) << "clamped, not 4.7";
  EXPECT_FALSE(row->minus()->isButtonEnabled());
  orientation.restoreTabletThresholdInches(9.5);
  scene.settle();
  test::tap(row->plus(), scene.clock);
  scene.settle();
  EXPECT_DOUBLE_EQ(orientation.tabletThresholdInches(), 10.0);
  EXPECT_FALSE(row->plus()->isButtonEnabled());
  EXPECT_EQ(row->shown(), QStringLiteral("10.0\""));
}

// ---- the legal sheet -----------------------------------------------------------------------------------

TEST(LegalSheet, ARowCopiesThePagesFullAddress) {
  Scene scene;
  auto* sheet = scene.show(new LegalSheet());
  test::tap(sheet->termsRow(), scene.clock);
  scene.settle();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), legalPageAddress(QStringLiteral("/terms-of-service.html")));
  EXPECT_FALSE(sheet->termsRow()->subtitlePiece().text().startsWith(QStringLiteral("https://")));
}

// ---- screens ---------------------------------------------------------------------------------------------

TEST(DeviceSheetScreens, RenderForAPerson) {
  for (const test::Look& look : test::kLooks) {
    for (const test::Device& device : {test::kPhone, test::kTablet}) {
      const QString suffix = QStringLiteral("%1_%2").arg(QString::fromLatin1(look.name), QString::fromLatin1(device.name));
      const QJsonObject texts = test::textsOf(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
      const auto tr = [&texts](const char* key) { return texts.value(QLatin1String(key)).toString(); };
      {
        Scene scene(look, device.size, test::SceneTexts::simcoreStrict);
        scene.core.lan = lanOf(true, std::nullopt, true, true, false, 1);
        scene.core.peers = 3;
        scene.page.show();
        launch(showDeviceSheet(scene.root));
        scene.settle();
        const test::Shown shown = test::Shown::render(&scene.page, QStringLiteral("device_sheet_up_") + suffix);
        EXPECT_TRUE(shown.whole({tr("settings.device")}, QStringLiteral("kavro.header.title"))) << suffix.toStdString();
        EXPECT_TRUE(shown.whole({tr("settings.lan_active"), tr("settings.lan_peers") + QStringLiteral(": 3")},
                                QStringLiteral("device.link")))
            << suffix.toStdString();
        EXPECT_TRUE(shown.whole({QStringLiteral("47800")}, QStringLiteral("device.port"))) << suffix.toStdString();
        EXPECT_TRUE(shown.whole({tr("settings.reconfigure")}, QStringLiteral("device.reconfigure"))) << suffix.toStdString();
      }
      {
        Scene scene(look, device.size, test::SceneTexts::simcoreStrict);
        scene.core.lan = lanOf(false, QStringLiteral("port 47800 is already in use"));
        scene.page.show();
        launch(showDeviceSheet(scene.root));
        scene.settle();
        const test::Shown shown = test::Shown::render(&scene.page, QStringLiteral("device_sheet_down_") + suffix);
        // Down: why, and that it tries again by itself.
        EXPECT_TRUE(shown.whole({tr("settings.lan_offline")}, QStringLiteral("device.link"))) << suffix.toStdString();
        EXPECT_TRUE(shown.whole({tr("settings.lan_last_error"), QStringLiteral("port 47800 is already in use")},
                                QStringLiteral("device.last_error")))
            << suffix.toStdString();
        EXPECT_TRUE(shown.whole({tr("settings.lan_retrying")}, QStringLiteral("device.retrying"))) << suffix.toStdString();
      }
      {
        Scene scene(look, device.size, test::SceneTexts::simcoreStrict);
        scene.core.tables = QList<FloorTableStateView>();
        scene.core.skew = 6;
        scene.core.lan = lanOf(true);
        scene.core.peers = 2;
        scene.core.routing = QStringLiteral("both");
        scene.core.logs = {DiagLogView(QStringLiteral("2026-12-14 08:02"), QStringLiteral("error"),
                                       QStringLiteral("printer 192.168.1.50 did not answer")),
                           DiagLogView(QStringLiteral("2026-12-14 07:55"), QStringLiteral("warn"),
                                       QStringLiteral("outbox item retried 3 times"))};
        OrientationController orientation;
        orientation.setDeviceClass(QSizeF(device.size));
        scene.page.show();
        launch(scene.c().notifier(settingsProvider).load());
        launch(scene.c().notifier(kitchenRoutingModeProvider).refresh());
        launch(showKavroSheet<bool>(scene.root, [&orientation] { return new DiagnosticsSheet(&orientation); },
                                    SheetOptions{.size = SheetSize::large}));
        scene.settle();
        const test::Shown shown = test::Shown::render(&scene.page, QStringLiteral("diagnostics_sheet_") + suffix);
        const std::pair<const char*, QStringList> figures[] = {
            {"diagnostics.no_floor", {tr("settings.no_floor_hint")}},
            {"settings.version", {tr("settings.version"), QStringLiteral("1.4.0")}},
            {"settings.server", {tr("settings.server")}},
            {"settings.clock", {tr("settings.clock"), QStringLiteral("6")}},
            {"settings.lan", {tr("settings.lan_peers") + QStringLiteral(": 2")}},
            {"settings.kitchen_routing", {tr("settings.kitchen_routing"), tr("settings.routing_both")}},
            {"settings.pending", {tr("settings.pending")}}};
        for (const auto& [within, says] : figures)
          EXPECT_TRUE(shown.whole(says, QLatin1String(within))) << suffix.toStdString();
      }
      {
        Scene scene(look, device.size, test::SceneTexts::simcoreStrict);
        scene.page.show();
        launch(showLegalSheet(scene.root));
        scene.settle();
        const test::Shown shown = test::Shown::render(&scene.page, QStringLiteral("legal_sheet_") + suffix);
        // The pages by name; their addresses may be cut on a phone (they are copied, not read).
        EXPECT_TRUE(shown.whole({tr("settings.legal_privacy")}, QStringLiteral("legal.privacy"))) << suffix.toStdString();
        EXPECT_TRUE(shown.whole({tr("settings.legal_terms")}, QStringLiteral("legal.terms"))) << suffix.toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace kavro
