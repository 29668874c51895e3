// Sending printer bytes to a network printer (raw TCP, as receipt printers take them on port 9100).
// The connection blocks, so it runs on a thread of its own and the call answers when it is done:
// a printer that does not answer never holds up the other calls.

#include <QDeadlineTimer>
#include <QTcpSocket>

#include <memory>

#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/codec/error.h"
#include "printing_operations.h"
#include "simcore/runtime.h"

namespace simcore {

namespace {

// The front-end gives a print 15 s; the core answers within that: 5 s to connect, 9 s to write.
constexpr int kConnectMs = 5000;
constexpr int kWriteMs = 9000;

void deliver(const QString& host, quint16 port, const QByteArray& bytes) {
  const QString where = host + QLatin1Char(':') + QString::number(port);
  QTcpSocket socket;
  socket.connectToHost(host, port);
  if (!socket.waitForConnected(kConnectMs))
    throw KavroError::transient(
        QStringLiteral("could not reach the printer at %1: %2").arg(where, socket.errorString()));
  const QDeadlineTimer deadline(kWriteMs);
  if (socket.write(bytes) != bytes.size())
    throw KavroError::transient(
        QStringLiteral("the printer at %1 did not take the bytes: %2").arg(where, socket.errorString()));
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
      throw KavroError::transient(
          QStringLiteral("the printer at %1 did not take the bytes: %2").arg(where, socket.errorString()));
  }
  socket.disconnectFromHost();
  if (socket.state() != QAbstractSocket::UnconnectedState)
    socket.waitForDisconnected(int(qMax<qint64>(deadline.remainingTime(), 0)));
}

}  // namespace

void PrintingOperations::sendToPrinter(Instance&, const QString& host, quint16 port,
                                       const QByteArray& printerBytes) {
  if (host.trimmed().isEmpty())
    throw KavroError::validation(QStringLiteral("host"), QStringLiteral("no printer configured for this device"));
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
