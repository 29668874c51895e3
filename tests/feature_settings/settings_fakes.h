#pragma once
// A recording fake core for the settings state and sheets: the device record lives in `config`, each
// device write changes it as the core would and names itself in `calls`, a write named in `failing`
// throws `failure` and changes nothing, and held calls wait until the test releases them. The
// Bluetooth side is a fake link.

#include <QStringList>

#include <memory>
#include <optional>

#include "app_core/app_state_support.h"
#include "app_core/core_access.h"
#include "app_core/fake_bluetooth_link.h"
#include "app_core/printer_service.h"
#include "core_bridge/generated/api/all.h"
#include "state/provider.h"
#include "test_support/fake_kavro_bridge.h"
#include "test_support/held_calls.h"

namespace kavro::test {

inline DeviceConfigView deviceConfigOf(std::optional<QString> host = std::nullopt,
                                       std::optional<quint16> port = std::nullopt,
                                       std::optional<QString> transport = std::nullopt,
                                       std::optional<QString> btAddress = std::nullopt,
                                       std::optional<QString> btName = std::nullopt,
                                       std::optional<quint32> paper = std::nullopt, bool stub = true,
                                       bool getApp = false, std::optional<QString> brand = std::nullopt,
                                       std::optional<QString> hub = std::nullopt) {
  return DeviceConfigView({.branchId = QStringLiteral("br-1"),
                           .branchName = QStringLiteral("Olaya"),
                           .printerHost = std::move(host),
                           .printerPort = port,
                           .printerBrand = std::move(brand),
                           .printerTransport = std::move(transport),
                           .printerBtAddress = std::move(btAddress),
                           .printerBtName = std::move(btName),
                           .paperDots = paper,
                           .lanHub = std::move(hub),
                           .receiptStub = stub,
                           .receiptGetKavro = getApp});
}

class SettingsCore : public FakeKavroBridge, public HeldCalls {
 public:
  QStringList calls;
  QSet<QString> failing;
  std::exception_ptr failure = std::make_exception_ptr(KavroError::validation(QStringLiteral("hub"), QStringLiteral("bad hub")));
  DeviceConfigView config = deviceConfigOf();
  std::optional<SessionSnapshot> session;
  std::optional<TillView> ownTill;
  QList<DiagLogView> logs;
  std::optional<QList<FloorTableStateView>> tables = QList<FloorTableStateView>();  // none: the read fails
  QStringList printed;  // "host:port" of each send
  QString deviceCode = QStringLiteral("TILL-1");
  LanStatusView lan{LanStatusView::Fields{}};
  quint32 peers = 0;
  qint32 skew = 0;
  QString baseUrl = QStringLiteral("https://api.kavro.example/v1");
  std::optional<QString> routing;

  // Its hooks are defined in settings_fakes.cpp, compiled once for all the tests that use it.
  SettingsCore();
  std::optional<ReceiptView> rendered;

  QCoro::Task<void> setDevicePrinter(const std::optional<QString>& host, const std::optional<quint16>& port,
                                     const std::optional<QString>& brand) override {
    co_await gate(QStringLiteral("setDevicePrinter"));
    co_await FakeKavroBridge::setDevicePrinter(host, port, brand);
  }
  QCoro::Task<void> sendToPrinter(const QString& host, quint16 port, const QByteArray& bytes) override {
    co_await gate(QStringLiteral("sendToPrinter"));
    co_await FakeKavroBridge::sendToPrinter(host, port, bytes);
  }
  QStringList callsOf(const QString& op) const {
    QStringList out;
    for (const QString& c : calls)
      if (c.section(QLatin1Char(' '), 0, 0) == op) out << c;
    return out;
  }

 private:
  template <class T>
  T step(const QString& call, T value) {
    calls << call;
    if (failing.contains(call.section(QLatin1Char(' '), 0, 0))) std::rethrow_exception(failure);
    return value;
  }
};

// A container over a SettingsCore and a fake Bluetooth link.
struct SettingsScope {
  std::shared_ptr<SettingsCore> core = std::make_shared<SettingsCore>();
  std::shared_ptr<FakeBluetoothLink> link = std::make_shared<FakeBluetoothLink>();
  ProviderContainer container{{bridgeProvider.overrideWithValue(std::static_pointer_cast<KavroBridge>(core)),
                               btBackendProvider.overrideWithValue(std::make_shared<BtBackend>(link))}};
};

// The core speaks the language last set: each text is its key, "@" and the language's code, and
// Arabic reads right to left. `language` is the test's, and must outlive the core's use of it.
template <class Core>
void speakTheLanguageSet(Core& core, QString& language) {
  core.onSetLocale = [&language](const QString& code) { language = code; };
  core.onLocale = [&language] { return language; };
  core.onIsRtl = [&language] { return language == QStringLiteral("ar"); };
  core.onTr = [&language](const QString& key) { return key + QLatin1Char('@') + language; };
}

}  // namespace kavro::test
