#pragma once
// A Bluetooth printer link for tests: what is paired and connected, which piece is refused; every call
// answers at once and is logged.

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>

#include "platform/bluetooth_printer.h"

namespace kavro::test {

class FakeBluetoothLink final : public BluetoothPrinterLink {
 public:
  bool enabled = true;
  std::optional<QString> connected;
  bool connectSucceeds = true;
  int refusePiece = -1;  // index of the first refused piece, -1 for none
  QList<PairedBluetoothDevice> paired;

  QStringList log;
  QList<QByteArray> pieces;

  QCoro::Task<bool> isEnabled() override { co_return enabled; }
  QCoro::Task<std::optional<QString>> connectedAddress() override { co_return connected; }
  QCoro::Task<bool> connectTo(QString address) override {
    log << QStringLiteral("connect ") + address;
    if (connectSucceeds) connected = address;
    co_return connectSucceeds;
  }
  QCoro::Task<bool> write(QByteArray piece) override {
    log << QStringLiteral("write %1").arg(piece.size());
    const bool accepted = pieces.size() != refusePiece;
    pieces << piece;
    co_return accepted;
  }
  QCoro::Task<> disconnect() override {
    log << QStringLiteral("disconnect");
    connected.reset();
    co_return;
  }
  QCoro::Task<QList<PairedBluetoothDevice>> pairedDevices() override { co_return paired; }
};

}  // namespace kavro::test
