/*
 * Fills the handler slots of a fake core with lambdas that answer from the object's own fields, so
 * settings tests run without a real core. The handlers read those fields at call time, so a test
 * can change the config, session or tables after construction, or replace a handler outright. Many
 * calls leave a line of text that tests compare, and several setters also rebuild the config, so
 * that the next read returns what was written. The lambdas hold this, so the object must not be
 * copied or moved.
 */
#include "feature_settings/settings_fakes.h"

namespace kavro::test {

SettingsCore::SettingsCore() {
  // Each key is its own translation, so tests compare keys such as settings.printer_none and do
  // not depend on wording.
  onTr = [](const QString& key) { return key; };
  onAppRoute = [] { return AppRoute::order; };
  onCurrentSession = [this] { return session; };
  onTillLock = [] { return freeTillLock(); };
  onOwnOpenTill = [this] { return ownTill; };
  // Every permission is granted, whatever is asked for.
  onCan = [](const QString&) { return true; };
  onDeviceConfig = [this] {
    calls << QStringLiteral("deviceConfig");
    return config;
  };
  onPendingOutboxCount = [this] { return step(QStringLiteral("pendingOutboxCount"), quint32(4)); };
  onRecentLogs = [this] { return step(QStringLiteral("recentLogs"), logs); };
  // Unset tables stand for no network and throw the offline error; a list that is set but empty is
  // a valid layout without tables.
  onFloorLayout = [this] {
    calls << QStringLiteral("floorLayout");
    if (!tables) throw KavroError::offline(QStringLiteral("no network"));
    return FloorLayoutView({}, *tables);
  };
  // The zero is only a filler: this handler returns nothing.
  onClearLogs = [this] { step(QStringLiteral("clearLogs"), 0); };
  // Only noted: the code that onDeviceCode returns stays as it was.
  onSetDeviceCode = [this](const QString& code) { calls << QStringLiteral("setDeviceCode ") + code; };
  onSetDevicePrinter = [this](const std::optional<QString>& host, const std::optional<quint16>& port,
                              const std::optional<QString>& brand) {
    // Absent values are spelled "none", so an emptied address with the star brand reads
    // "setDevicePrinter none 9100 star".
    step(QStringLiteral("setDevicePrinter %1 %2 %3")
             .arg(host.value_or(QStringLiteral("none")))
             .arg(port ? QString::number(*port) : QStringLiteral("none"))
             .arg(brand.value_or(QStringLiteral("none"))),
         0);
    // Rebuilt after the step, so a write that throws there leaves the old config standing. The
    // view is made anew with every field named; one left out would fall back to its default and
    // lose what was stored. A field added to the view therefore has to be added to all five of
    // these copies.
    config = DeviceConfigView({.branchId = config.branchId(),
                               .branchName = config.branchName(),
                               .auxText = config.auxText(),
                               .printerHost = host,
                               .printerPort = port,
                               .printerBrand = brand,
                               .printerTransport = config.printerTransport(),
                               .printerBtAddress = config.printerBtAddress(),
                               .printerBtName = config.printerBtName(),
                               .paperDots = config.paperDots(),
                               .reconfiguring = config.reconfiguring(),
                               .lanHub = config.lanHub(),
                               .scannerCamera = config.scannerCamera(),
                               .receiptStub = config.receiptStub(),
                               .receiptGetKavro = config.receiptGetKavro(),
                               .auxFlag = config.auxFlag()});
  };
  // Only the transport changes. The network address and the Bluetooth device both stay, so
  // switching back finds the earlier address.
  onSetDevicePrinterTransport = [this](const QString& transport) {
    step(QStringLiteral("setDevicePrinterTransport ") + transport, 0);
    config = DeviceConfigView({.branchId = config.branchId(),
                               .branchName = config.branchName(),
                               .auxText = config.auxText(),
                               .printerHost = config.printerHost(),
                               .printerPort = config.printerPort(),
                               .printerBrand = config.printerBrand(),
                               .printerTransport = transport,
                               .printerBtAddress = config.printerBtAddress(),
                               .printerBtName = config.printerBtName(),
                               .paperDots = config.paperDots(),
                               .reconfiguring = config.reconfiguring(),
                               .lanHub = config.lanHub(),
                               .scannerCamera = config.scannerCamera(),
                               .receiptStub = config.receiptStub(),
                               .receiptGetKavro = config.receiptGetKavro(),
                               .auxFlag = config.auxFlag()});
  };
  // A missing address or name is noted as empty text, but goes into the config as absent, which is
  // how a stored device is cleared.
  onSetDevicePrinterBt = [this](const std::optional<QString>& address, const std::optional<QString>& name) {
    step(QStringLiteral("setDevicePrinterBt %1 %2").arg(address.value_or(QString()), name.value_or(QString())), 0);
    config = DeviceConfigView({.branchId = config.branchId(),
                               .branchName = config.branchName(),
                               .auxText = config.auxText(),
                               .printerHost = config.printerHost(),
                               .printerPort = config.printerPort(),
                               .printerBrand = config.printerBrand(),
                               .printerTransport = config.printerTransport(),
                               .printerBtAddress = address,
                               .printerBtName = name,
                               .paperDots = config.paperDots(),
                               .reconfiguring = config.reconfiguring(),
                               .lanHub = config.lanHub(),
                               .scannerCamera = config.scannerCamera(),
                               .receiptStub = config.receiptStub(),
                               .receiptGetKavro = config.receiptGetKavro(),
                               .auxFlag = config.auxFlag()});
  };
  // The width is noted, with 0 for none, but the config keeps its old paper width.
  onSetDevicePrinterPaper = [this](const std::optional<quint32>& dots) {
    step(QStringLiteral("setDevicePrinterPaper %1").arg(dots.value_or(0)), 0);
  };
  onSetDeviceReceiptStub = [this](bool on) {
    // The flag is written as 1 or 0, so switching off reads "setDeviceReceiptStub 0".
    step(QStringLiteral("setDeviceReceiptStub %1").arg(on), 0);
    config = DeviceConfigView({.branchId = config.branchId(),
                               .branchName = config.branchName(),
                               .auxText = config.auxText(),
                               .printerHost = config.printerHost(),
                               .printerPort = config.printerPort(),
                               .printerBrand = config.printerBrand(),
                               .printerTransport = config.printerTransport(),
                               .printerBtAddress = config.printerBtAddress(),
                               .printerBtName = config.printerBtName(),
                               .paperDots = config.paperDots(),
                               .reconfiguring = config.reconfiguring(),
                               .lanHub = config.lanHub(),
                               .scannerCamera = config.scannerCamera(),
                               .receiptStub = on,
                               .receiptGetKavro = config.receiptGetKavro(),
                               .auxFlag = config.auxFlag()});
  };
  // Unlike the stub, this choice is only noted; a later read of the config still gives the earlier
  // value.
  onSetDeviceReceiptGetKavro = [this](bool on) { step(QStringLiteral("setDeviceReceiptGetKavro %1").arg(on), 0); };
  // No hub clears the stored one and is noted as "none".
  onSetDeviceLanHub = [this](const std::optional<QString>& hub) {
    step(QStringLiteral("setDeviceLanHub ") + hub.value_or(QStringLiteral("none")), 0);
    config = DeviceConfigView({.branchId = config.branchId(),
                               .branchName = config.branchName(),
                               .auxText = config.auxText(),
                               .printerHost = config.printerHost(),
                               .printerPort = config.printerPort(),
                               .printerBrand = config.printerBrand(),
                               .printerTransport = config.printerTransport(),
                               .printerBtAddress = config.printerBtAddress(),
                               .printerBtName = config.printerBtName(),
                               .paperDots = config.paperDots(),
                               .reconfiguring = config.reconfiguring(),
                               .lanHub = hub,
                               .scannerCamera = config.scannerCamera(),
                               .receiptStub = config.receiptStub(),
                               .receiptGetKavro = config.receiptGetKavro(),
                               .auxFlag = config.auxFlag()});
  };
  onUnsubscribeRealtime = [this] { calls << QStringLiteral("unsubscribeRealtime"); };
  onLanStop = [this] { step(QStringLiteral("lanStop"), 0); };
  // The session is dropped only after the step, so a logout that throws there leaves the person
  // signed in. Afterwards onCurrentSession has no session to give.
  onLogout = [this](bool flag) {
    step(QStringLiteral("logout %1").arg(flag), 0);
    session.reset();
  };
  onRenderReceipt = [this](const ReceiptView& receipt, const QString& branch, const QString& currency, qint32 width,
                           PrinterBrand brand) {
    // The receipt is kept so that a test can look at what was to be printed; the bytes returned
    // are the same for every receipt, width and brand.
    rendered = receipt;
    return step(QStringLiteral("renderReceipt %1 %2 %3 %4")
                    .arg(branch, currency)
                    .arg(width)
                    .arg(brand == PrinterBrand::star ? QStringLiteral("star") : QStringLiteral("epson")),
                QByteArray("receipt"));
  };
  onDeviceCode = [this] { return deviceCode; };
  onLanStatus = [this] {
    calls << QStringLiteral("lanStatus");
    return lan;
  };
  // Taken from the same status that onLanStatus returns, so the two cannot disagree; the peer
  // count below is a separate field.
  onLanActive = [this] { return lan.active(); };
  onLanPeerCount = [this] { return peers; };
  onVersion = [] { return QStringLiteral("1.4.0"); };
  onBaseUrl = [this] { return baseUrl; };
  onEnvironment = [] { return QStringLiteral("prod"); };
  onClockSkewMinutes = [this] { return skew; };
  // Answers yes even after unsubscribeRealtime, which is only noted.
  onIsRealtimeSubscribed = [this] {
    calls << QStringLiteral("isRealtimeSubscribed");
    return true;
  };
  onKitchenRoutingMode = [this] { return routing; };
  onSendToPrinter = [this](const QString& host, quint16 port, const QByteArray&) {
    printed << QStringLiteral("%1:%2").arg(host).arg(port);
  };
}

}  // namespace kavro::test
