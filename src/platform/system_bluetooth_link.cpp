// The printer link over the system's Bluetooth: the paired devices and the radio's state from BlueZ
// on the system bus, the printer connection as an RFCOMM socket to the serial-port service.

#include <QBluetoothAddress>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include "platform/bluez_objects.h"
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

// Sockets go through the event loop: one may be dropped from inside its own signal.
struct DeleteLater {
  void operator()(QObject* object) const { object->deleteLater(); }
};

class SystemBluetoothPrinterLink final : public BluetoothPrinterLink {
 public:
  SystemBluetoothPrinterLink() {
    qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
    qDBusRegisterMetaType<BluezObjects>();
  }

  QCoro::Task<bool> isEnabled() override { co_return bluezPowered(co_await managedObjects()); }

  QCoro::Task<std::optional<QString>> connectedAddress() override {
    if (!socket_ || socket_->state() != QBluetoothSocket::SocketState::ConnectedState) co_return std::nullopt;
    co_return socket_->peerAddress().toString();
  }

  QCoro::Task<bool> connectTo(QString address) override {
    socket_.reset(new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol));
    QPointer<QBluetoothSocket> socket = socket_.get();
    Completer<bool> done;
    QObject::connect(socket, &QBluetoothSocket::connected, socket, [done]() mutable { done.complete(true); });
    QObject::connect(socket, &QBluetoothSocket::errorOccurred, socket, [done]() mutable { done.complete(false); });
    QObject::connect(socket, &QBluetoothSocket::disconnected, socket, [done]() mutable { done.complete(false); });
    socket->connectToService(QBluetoothAddress(address),
                             QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
    Future<bool> answer = done.future();
    const bool connected = (co_await waitAtMost(kConnectLimit, std::move(answer))).value_or(false);
    // Another connect may have replaced this socket meanwhile: only the newest one counts.
    if (!socket || socket_.get() != socket.get()) co_return false;
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    if (!connected) socket_.reset();
    co_return connected;
  }

  QCoro::Task<bool> write(QByteArray piece) override {
    QPointer<QBluetoothSocket> socket = socket_.get();
    if (!socket || socket->state() != QBluetoothSocket::SocketState::ConnectedState) co_return false;
    if (socket->write(piece) != piece.size()) co_return false;
    if (socket->bytesToWrite() == 0) co_return true;
    Completer<bool> done;
    QBluetoothSocket* raw = socket.get();
    const QMetaObject::Connection written =
        QObject::connect(raw, &QIODevice::bytesWritten, raw, [raw, done]() mutable {
          if (raw->bytesToWrite() == 0) done.complete(true);
        });
    const QMetaObject::Connection failed =
        QObject::connect(raw, &QBluetoothSocket::errorOccurred, raw, [done]() mutable { done.complete(false); });
    const QMetaObject::Connection closed =
        QObject::connect(raw, &QBluetoothSocket::disconnected, raw, [done]() mutable { done.complete(false); });
    Future<bool> answer = done.future();
    const bool ok = (co_await waitAtMost(kPieceLimit, std::move(answer))).value_or(false);
    if (socket) {
      QObject::disconnect(written);
      QObject::disconnect(failed);
      QObject::disconnect(closed);
    }
    co_return ok;
  }

  QCoro::Task<> disconnect() override {
    if (socket_) {
      socket_->disconnectFromService();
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

  std::unique_ptr<QBluetoothSocket, DeleteLater> socket_;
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
