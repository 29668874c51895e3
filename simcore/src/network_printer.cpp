// Sending printer bytes to a network printer (raw TCP, as receipt printers take them on port 9100).
// The connection blocks, so it runs on a thread of its own and the call answers when it is done:
// a printer that does not answer never holds up the other calls.

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>

#include <cerrno>
#include <cstring>
#include <memory>

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/codec/error.h"
#include "printing_operations.h"
#include "simcore/printer_address.h"
#include "simcore/runtime.h"

namespace simcore {

// Printers live on the shop's own network: bytes never go to an address on the internet, whatever the
// configuration names.
bool printerOnLocalNetwork(QHostAddress address) {
  bool mapped = false;
  const quint32 v4 = address.toIPv4Address(&mapped);
  if (mapped) address = QHostAddress(v4);
  if (address.isLoopback() || address.isLinkLocal() || address.isUniqueLocalUnicast()) return true;
  if (address.protocol() != QAbstractSocket::IPv4Protocol) return false;
  for (const char* net : {"10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16"}) {
    if (address.isInSubnet(QHostAddress::parseSubnet(QString::fromLatin1(net)))) return true;
  }
  return false;
}

namespace {

// The front-end gives a print 15 s; the core answers within that: 5 s to connect, 9 s to write.
constexpr int kConnectMs = 5000;
constexpr int kWriteMs = 9000;
// After the job, how long a printer that keeps the connection open has to say it failed (a reset).
constexpr int kSettleMs = 1000;
// How often the send queue is looked at while the printer takes the last bytes.
constexpr int kDrainStepMs = 10;

// The connection's own failure (a reset), or 0.
int socketError(int fd) {
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
  return error;
}

QString resetText(int error) {
  if (error == ECONNRESET || error == EPIPE || error == ENOTCONN)
    return QStringLiteral("the printer reset the connection");
  return QString::fromLocal8Bit(std::strerror(error));
}

// Written is not printed: the bytes may still wait in this side's send queue, and a printer that jams
// or loses power mid-job resets the connection, dropping what it had not printed. The job counts only
// once the printer has acknowledged every byte (the queue is empty), this side has said it is done
// (half-close), and the connection then ended cleanly: the printer's own close, or no reset within a
// short while (many printers keep the connection open). Returns the error that ended it, else 0.
int settleJob(int fd, const QDeadlineTimer& deadline) {
  for (;;) {
    if (const int error = socketError(fd)) return error;
    int queued = 0;
    if (::ioctl(fd, SIOCOUTQ, &queued) != 0) return errno;
    if (queued == 0) break;
    if (deadline.hasExpired()) return ETIMEDOUT;
    pollfd watch{fd, 0, 0};  // wakes on an error or a hang-up only
    ::poll(&watch, 1, int(qMin<qint64>(kDrainStepMs, qMax<qint64>(deadline.remainingTime(), 0))));
  }
  if (::shutdown(fd, SHUT_WR) != 0) return errno;
  const QDeadlineTimer settled(qMin<qint64>(kSettleMs, qMax<qint64>(deadline.remainingTime(), 0)));
  for (;;) {
    pollfd watch{fd, POLLIN, 0};
    const int ready = ::poll(&watch, 1, int(qMax<qint64>(settled.remainingTime(), 0)));
    if (ready == 0) return socketError(fd);  // no word within the wait: printed
    if (ready < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    char discard[512];
    const ssize_t got = ::recv(fd, discard, sizeof discard, MSG_DONTWAIT);
    if (got == 0) return 0;  // the printer closed its side: printed
    if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return errno;
    // What a printer says back (status bytes) is not read here.
  }
}

// Why a write to a connected printer failed: once the printer has dropped the connection, Qt's own
// text only says the socket is gone.
QString writeFailure(const QTcpSocket& socket) {
  if (socket.error() == QAbstractSocket::RemoteHostClosedError ||
      socket.state() != QAbstractSocket::ConnectedState)
    return QStringLiteral("the printer closed the connection");
  return socket.errorString();
}

KavroError notLocal(const QString& host) {
  return KavroError::validation(QStringLiteral("host"),
                                QStringLiteral("the printer %1 is not on the local network").arg(host));
}

// The address to connect to: the host itself when it is one, else the first address it resolves to;
// refused unless every address it gives is on the local network.
QHostAddress localAddressOf(const QString& host) {
  if (QHostAddress literal; literal.setAddress(host)) {
    if (!printerOnLocalNetwork(literal)) throw notLocal(host);
    return literal;
  }
  const QHostInfo info = QHostInfo::fromName(host);
  if (info.addresses().isEmpty())
    throw KavroError::transient(QStringLiteral("could not find the printer %1: %2").arg(host, info.errorString()));
  for (const QHostAddress& address : info.addresses()) {
    if (!printerOnLocalNetwork(address)) throw notLocal(host);
  }
  return info.addresses().first();
}

void deliver(const QString& host, quint16 port, const QByteArray& bytes) {
  const QString where = host + QLatin1Char(':') + QString::number(port);
  // Connected to the address that was checked, not to the name again.
  const QHostAddress address = localAddressOf(host);
  QTcpSocket socket;
  socket.connectToHost(address, port);
  if (!socket.waitForConnected(kConnectMs))
    throw KavroError::transient(
        QStringLiteral("could not reach the printer at %1: %2").arg(where, socket.errorString()));
  const QDeadlineTimer deadline(kWriteMs);
  if (socket.write(bytes) != bytes.size())
    throw KavroError::transient(
        QStringLiteral("the printer at %1 did not take the bytes: %2").arg(where, writeFailure(socket)));
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
      throw KavroError::transient(
          QStringLiteral("the printer at %1 did not take the bytes: %2").arg(where, writeFailure(socket)));
  }
  if (const int error = settleJob(int(socket.socketDescriptor()), deadline))
    throw KavroError::transient(
        QStringLiteral("the printer at %1 did not take the whole job: %2").arg(where, resetText(error)));
  socket.abort();
}

}  // namespace

void PrintingOperations::sendToPrinter(Instance&, const QString& host, quint16 port,
                                       const QByteArray& printerBytes) {
  if (host.trimmed().isEmpty())
    throw KavroError::validation(QStringLiteral("host"), QStringLiteral("no printer configured for this device"));
  if (port == 0) throw KavroError::validation(QStringLiteral("port"), QStringLiteral("no printer port configured"));
  if (QHostAddress literal; literal.setAddress(host.trimmed()) && !printerOnLocalNetwork(literal)) throw notLocal(host.trimmed());
  auto reply = std::make_shared<DeferredReply>(Call::running().defer());
  Runtime::instance().runAside([reply, host = host.trimmed(), port, printerBytes] {
    try {
      deliver(host, port, printerBytes);
      reply->value();
    } catch (const KavroError& error) {
      kavro::codec::encodeKavroError(reply->error(), error);
    }
    reply->send();
  });
}

}  // namespace simcore
