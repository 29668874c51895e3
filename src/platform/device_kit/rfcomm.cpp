// The printer connection: an RFCOMM socket through Qt Bluetooth.
#include <QBluetoothAddress>
#include <QBluetoothSocket>
#include <QBluetoothUuid>

#include <vector>

#include "platform/device_kit/parts.h"

namespace kavro::device_kit {
namespace {

class BluetoothSocket final : public RfcommSocket {
 public:
  ~BluetoothSocket() override { drop(); }

  void connectTo(const QString& address, std::function<void(bool)> done) override {
    // Lets go of any earlier connection, whose unanswered callbacks then stay silent.
    drop();
    socket_ = new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol);
    // Must come before answerOnce(), which ties the callback to the current token.
    live_ = std::make_shared<bool>(true);
    // The three signals share one answer and the first wins: an error followed by a disconnect
    // reports false once, and a disconnect after a successful connection reports nothing.
    const auto answer = answerOnce(std::move(done));
    QObject::connect(socket_, &QBluetoothSocket::connected, socket_, [answer] { answer(true); });
    QObject::connect(socket_, &QBluetoothSocket::errorOccurred, socket_, [answer] { answer(false); });
    QObject::connect(socket_, &QBluetoothSocket::disconnected, socket_, [answer] { answer(false); });
    socket_->connectToService(QBluetoothAddress(address),
                              QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
  }

  bool isConnected() const override {
    return socket_ != nullptr && socket_->state() == QBluetoothSocket::SocketState::ConnectedState;
  }

  QString peerAddress() const override { return socket_ ? socket_->peerAddress().toString() : QString(); }

  void write(const QByteArray& piece, std::function<void(bool)> done) override {
    // A piece accepted only in part counts as a failure.
    if (!isConnected() || socket_->write(piece) != piece.size()) return done(false);
    if (socket_->bytesToWrite() == 0) return done(true);
    QBluetoothSocket* raw = socket_;
    // Shared because finish has to undo connections that are made only after it is created.
    auto connections = std::make_shared<std::vector<QMetaObject::Connection>>();
    const auto finish = [connections, answer = answerOnce(std::move(done))](bool ok) {
      for (const QMetaObject::Connection& c : *connections) QObject::disconnect(c);
      answer(ok);
    };
    connections->push_back(QObject::connect(raw, &QIODevice::bytesWritten, raw, [raw, finish] {
      // One piece may go out in several steps: of 1000 bytes, a first report of 600 leaves 400
      // waiting, and only the report that empties the buffer finishes.
      if (raw->bytesToWrite() == 0) finish(true);
    }));
    connections->push_back(
        QObject::connect(raw, &QBluetoothSocket::errorOccurred, raw, [finish] { finish(false); }));
    connections->push_back(QObject::connect(raw, &QBluetoothSocket::disconnected, raw, [finish] { finish(false); }));
  }

  void disconnect() override {
    if (socket_) socket_->disconnectFromService();
    drop();
  }

 private:
  // `done` once, and only while this socket is the one it was asked of.
  std::function<void(bool)> answerOnce(std::function<void(bool)> done) {
    // Held by pointer so that every copy of the returned function sees the same callback and its
    // use.
    auto pending = std::make_shared<std::function<void(bool)>>(std::move(done));
    return [pending, live = std::weak_ptr<bool>(live_)](bool ok) {
      if (live.expired() || !*pending) return;
      // The callback is taken out before it is called, so a signal raised from inside it finds
      // nothing left to call.
      std::exchange(*pending, nullptr)(ok);
    };
  }

  // Through the event loop: the socket may be dropped from inside its own signal.
  void drop() {
    // Ending the token first silences callbacks at once, although the socket itself lives until
    // the event loop deletes it.
    live_.reset();
    if (socket_) socket_->deleteLater();
    socket_ = nullptr;
  }

  // Has no Qt parent; drop() is what releases it.
  QBluetoothSocket* socket_ = nullptr;
  std::shared_ptr<bool> live_;
};

}  // namespace

std::unique_ptr<RfcommSocket> rfcommSocket() {
  return std::make_unique<BluetoothSocket>();
}

}  // namespace kavro::device_kit
