#pragma once
// The device of the checkout's printing tests: a branch with its receipt printer on the network (or
// without one), printing the product stub under receipts unless told otherwise; and a core that renders
// receipts for it, logging each step.

#include <QStringList>

#include "core_bridge/generated/api/all.h"
#include "test_support/fake_kavro_bridge.h"
#include "toolkit/async.h"

namespace kavro::test {

inline DeviceConfigView lanPrinterDevice(bool printer = true, bool stub = true, bool downloadBlock = false) {
  return DeviceConfigView(
      {.branchId = QStringLiteral("br-1"),
       .branchName = QStringLiteral("Olaya"),
       .printerHost = printer ? std::optional<QString>(QStringLiteral("10.0.0.7")) : std::nullopt,
       .printerTransport = printer ? std::optional<QString>(QStringLiteral("lan")) : std::nullopt,
       .receiptStub = stub,
       .receiptGetKavro = downloadBlock});
}

// Logs "render <order id>", "drawer" and "send <bytes>"; while `holdSends`, a send waits for `release`; with
// `refuseSends`, a send fails with that error.
class ReceiptPrinterCore : public FakeKavroBridge {
 public:
  QStringList calls;
  bool holdSends = false;
  std::optional<KavroError> refuseSends;
  Completer<> release;

  ReceiptPrinterCore() {
    onTr = [](const QString& key) { return QStringLiteral("<%1>").arg(key); };
    onCurrentSession = [] { return std::optional<SessionSnapshot>(); };
    onDeviceConfig = [] { return lanPrinterDevice(); };
    onRenderReceipt = [this](const ReceiptView& r, const QString&, const QString&, qint32, PrinterBrand) {
      calls << QStringLiteral("render ") + r.orderId().wire();
      return QByteArray("receipt");
    };
    onCashDrawerKick = [this](PrinterBrand) {
      calls << QStringLiteral("drawer");
      return QByteArray("kick");
    };
  }
  ~ReceiptPrinterCore() override { release.complete(); }

  QCoro::Task<void> sendToPrinter(const QString&, quint16, const QByteArray& bytes) override {
    calls << QStringLiteral("send ") + QString::fromLatin1(bytes);
    if (holdSends) co_await release.future();
    if (refuseSends) throw *refuseSends;
  }
};

}  // namespace kavro::test
