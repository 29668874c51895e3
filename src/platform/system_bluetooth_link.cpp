// The printer link over the system's Bluetooth: the paired devices and the radio's state from BlueZ
// on the system bus, the printer connection as an RFCOMM socket to the serial-port service (from the
// device kit, loaded with the first connection).

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "platform/bluez_objects.h"
#include "platform/device_kit.h"
#include "toolkit/async.h"
#include "toolkit/clock.h"

namespace kavro {

namespace {

// The facility's own limits: a printer that does not answer is given up on.
constexpr Millis kConnectLimit{10000};
constexpr Millis kPieceLimit{10000};
constexpr int kBusTimeoutMs = 5000;

const QString kAdapter = QStringLiteral("org.bluez.Adapter1");
const QString kDevice = QStringLiteral("org.bluez.Device1");

class SystemBluetoothPrinterLink final : public BluetoothPrinterLink {
 public:
  SystemBluetoothPrinterLink() {
    qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
    qDBusRegisterMetaType<BluezObjects>();
  }

  QCoro::Task<bool> isEnabled() override { co_return bluezPowered(co_await managedObjects()); }

  QCoro::Task<std::optional<QString>> connectedAddress() override {
    if (!socket_ || !socket_->isConnected()) co_return std::nullopt;
    co_return socket_->peerAddress();
  }

  QCoro::Task<bool> connectTo(QString address) override {
    const device_kit::Kit* kit = device_kit::kit();
    if (kit == nullptr) co_return false;
    socket_ = kit->rfcommSocket();
    const quint64 attempt = ++attempts_;
    Completer<bool> done;
    socket_->connectTo(address, [done](bool connected) mutable { done.complete(connected); });
    Future<bool> answer = done.future();
    const bool connected = (co_await waitAtMost(kConnectLimit, std::move(answer))).value_or(false);
    // Another connect may have replaced this socket meanwhile: only the newest one counts.
    if (attempt != attempts_ || !socket_) co_return false;
    if (!connected) socket_.reset();
    co_return connected;
  }

  QCoro::Task<bool> write(QByteArray piece) override {
    if (!socket_ || !socket_->isConnected()) co_return false;
    Completer<bool> done;
    socket_->write(piece, [done](bool written) mutable { done.complete(written); });
    Future<bool> answer = done.future();
    co_return (co_await waitAtMost(kPieceLimit, std::move(answer))).value_or(false);
  }

  QCoro::Task<> disconnect() override {
    if (socket_) {
      socket_->disconnect();
      socket_.reset();
    }
    co_return;
  }

  QCoro::Task<QList<PairedBluetoothDevice>> pairedDevices() override {
    co_return bluezPairedDevices(co_await managedObjects());
  }

 private:
  // Everything BlueZ knows; nothing when it does not answer (no daemon, no system bus).
  static QCoro::Task<BluezObjects> managedObjects() {
    const QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
                                       QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                       QStringLiteral("GetManagedObjects"));
    const QDBusPendingCall pending = QDBusConnection::systemBus().asyncCall(call, kBusTimeoutMs);
    QDBusPendingCallWatcher watcher(pending);
    Completer<> done;
    // The watcher also reports a call that had finished before it was made.
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &watcher, [done]() mutable { done.complete(); });
    co_await done.future();
    const QDBusPendingReply<BluezObjects> reply = pending;
    if (reply.isError()) co_return BluezObjects();
    co_return reply.value();
  }

  std::unique_ptr<device_kit::RfcommSocket> socket_;
  quint64 attempts_ = 0;
};

}  // namespace

bool bluezPowered(const BluezObjects& objects) {
  for (const auto& interfaces : objects) {
    const auto adapter = interfaces.constFind(kAdapter);
    if (adapter != interfaces.constEnd() && adapter->value(QStringLiteral("Powered")).toBool()) return true;
  }
  return false;
}

QList<PairedBluetoothDevice> bluezPairedDevices(const BluezObjects& objects) {
  QList<PairedBluetoothDevice> out;
  for (const auto& interfaces : objects) {
    const auto device = interfaces.constFind(kDevice);
    if (device == interfaces.constEnd() || !device->value(QStringLiteral("Paired")).toBool()) continue;
    const QString address = device->value(QStringLiteral("Address")).toString();
    if (address.isEmpty()) continue;
    out.append({device->value(QStringLiteral("Name")).toString(), address});
  }
  return out;
}

std::shared_ptr<BluetoothPrinterLink> systemBluetoothPrinterLink() {
  return std::make_shared<SystemBluetoothPrinterLink>();
}

}  // namespace kavro
