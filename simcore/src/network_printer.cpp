// Sending printer bytes to a network printer (raw TCP, as receipt printers take them on port 9100).
// The connection blocks, so it runs on a thread of its own and the call answers when it is done:
// a printer that does not answer never holds up the other calls.

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>

#include <atomic>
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
#include "simcore/network_printer.h"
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

constexpr int kConnectMs = 5000;
// After the job, how long a printer that keeps the connection open has to say it failed (a reset).
constexpr int kSettleMs = 1000;
// How often the send queue is looked at while the printer takes the bytes.
constexpr int kStepMs = 10;

std::atomic<qint64> stallMs{5000};

// The connection's own failure (a reset), or 0.
int socketError(int fd) {
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
  return error;
}

bool isReset(int error) {
  return error == ECONNRESET || error == EPIPE || error == ENOTCONN;
}

// How a job ended: 0 when printed, else the error; whether every byte had left this side, and whether
// the printer had stopped taking them.
struct JobEnd {
  int error = 0;
  bool allWritten = false;
  bool stalled = false;
};

// Writes the job and waits until the printer has acknowledged every byte. A slow printer takes a
// large job a little at a time, so there is no deadline for the whole job: it fails only once the
// printer has taken nothing for the stall window (a byte more into the send queue, or a byte fewer
// waiting in it, is taken).
JobEnd writeJob(int fd, const QByteArray& bytes, qint64 stall) {
  qsizetype written = 0;
  int waiting = -1;
  QDeadlineTimer stalled(stall);
  for (;;) {
    if (const int error = socketError(fd)) return {error, written == bytes.size()};
    bool taken = false;
    while (written < bytes.size()) {
      const ssize_t sent = ::send(fd, bytes.constData() + written, size_t(bytes.size() - written),
                                  MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent > 0) {
        written += sent;
        taken = true;
      } else if (sent < 0 && errno == EINTR) {
        continue;
      } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        break;
      } else {
        return {sent < 0 ? errno : EPIPE, false};
      }
    }
    int queued = 0;
    if (::ioctl(fd, SIOCOUTQ, &queued) != 0) return {errno, written == bytes.size()};
    if (written == bytes.size() && queued == 0) return {0, true};
    if (waiting >= 0 && queued < waiting) taken = true;
    waiting = queued;
    if (taken) {
      stalled.setRemainingTime(stall);
    } else if (stalled.hasExpired()) {
      return {ETIMEDOUT, written == bytes.size(), true};
    }
    // Wakes when the queue has room again while bytes are left, else on an error or a hang-up only.
    pollfd watch{fd, short(written < bytes.size() ? POLLOUT : 0), 0};
    ::poll(&watch, 1, int(qBound<qint64>(0, stalled.remainingTime(), qint64(kStepMs))));
  }
}

// Written is not printed: a printer that jams or loses power mid-job resets the connection, dropping
// what it had not printed. Once the printer has acknowledged every byte, this side says it is done
// (half-close) and the job counts when the connection then ends cleanly: the printer's own close, or
// no reset within a short while (many printers keep the connection open). Returns the error that
// ended it, else 0.
int settleJob(int fd) {
  if (::shutdown(fd, SHUT_WR) != 0) return errno;
  const QDeadlineTimer settled(kSettleMs);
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

// A job given up on is cut off: closed with a reset, so that what still waits in the send queue is
// dropped instead of going out to the printer after its failure was reported.
void resetConnection(int fd) {
  const linger now{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
}

QString failureText(const QString& where, const JobEnd& end, qint64 stall) {
  if (end.stalled)
    return QStringLiteral("the printer at %1 stopped taking the bytes: none taken for %2 ms").arg(where).arg(stall);
  if (!end.allWritten)
    return QStringLiteral("the printer at %1 did not take the bytes: %2")
        .arg(where, isReset(end.error) ? QStringLiteral("the printer closed the connection")
                                       : QString::fromLocal8Bit(std::strerror(end.error)));
  return QStringLiteral("the printer at %1 did not take the whole job: %2")
      .arg(where, isReset(end.error) ? QStringLiteral("the printer reset the connection")
                                     : QString::fromLocal8Bit(std::strerror(end.error)));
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
  const int fd = int(socket.socketDescriptor());
  const qint64 stall = stallMs.load();
  JobEnd end = writeJob(fd, bytes, stall);
  if (end.error == 0) end.error = settleJob(fd);
  if (end.error != 0) {
    resetConnection(fd);
    socket.abort();
    throw KavroError::transient(failureText(where, end, stall));
  }
  socket.abort();
}

}  // namespace

std::chrono::milliseconds NetworkPrinter::stallTimeout() {
  return std::chrono::milliseconds(stallMs.load());
}

void NetworkPrinter::setStallTimeout(std::chrono::milliseconds timeout) {
  stallMs = timeout.count();
}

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
