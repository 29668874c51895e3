// Sending printer bytes to a network printer (raw TCP, as receipt printers take them on port 9100), and
// asking it its status. The connection blocks, so it runs on a thread of its own and the call answers
// when it is done: a printer that does not answer never holds up the other calls.

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/codec/error.h"
#include "core_bridge/generated/codec/printing.h"
#include "printer_status.h"
#include "printing_operations.h"
#include "sim_instance.h"
#include "simcore/device_store.h"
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

using kavro::PrinterBrand;
using kavro::PrinterProblem;

constexpr int kConnectMs = 5000;
// After a printer confirmed the job, how long its own close is awaited, so that the job is behind it
// when the call answers.
constexpr int kSettleMs = 1000;
// How often the send queue is looked at while the printer takes the bytes.
constexpr int kStepMs = 10;

std::atomic<qint64> stallMs{5000};
// Before and after the job, how long a printer has to answer a status request. A receipt printer answers
// at once, but over a busy shop network its answer can take seconds; a printer that never answers costs
// each job this wait before its bytes go.
std::atomic<qint64> answerMs{3000};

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

// How a job ended: 0 when every byte was acknowledged, else the error; whether every byte had left this
// side, whether the printer had stopped taking them, and whether any byte may have reached it.
struct JobEnd {
  int error = 0;
  bool allWritten = false;
  bool stalled = false;
  bool reached = false;
};

// Writes the job and waits until the printer has acknowledged every byte. A slow printer takes a
// large job a little at a time, so there is no deadline for the whole job: it fails only once the
// printer has taken nothing for the stall window (a byte more into the send queue, or a byte fewer
// waiting in it, is taken).
JobEnd writeJob(int fd, const QByteArray& bytes, qint64 stall) {
  qsizetype written = 0;
  int waiting = -1;
  // Once bytes were written, a reset may have come after the printer took some of them (the queue it
  // cuts says nothing more); a stall reached it only where the queue was seen to give some up.
  const auto reached = [&] { return written > 0; };
  const auto reachedBeforeStall = [&] { return written > 0 && (waiting < 0 || waiting < written); };
  QDeadlineTimer stalled(stall);
  for (;;) {
    if (const int error = socketError(fd)) return {error, written == bytes.size(), false, reached()};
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
        const int error = sent < 0 ? errno : EPIPE;
        return {error, false, false, reached()};
      }
    }
    int queued = 0;
    if (::ioctl(fd, SIOCOUTQ, &queued) != 0) return {errno, written == bytes.size(), false, reached()};
    if (written == bytes.size() && queued == 0) return {0, true, false, true};
    if (waiting >= 0 && queued < waiting) taken = true;
    waiting = queued;
    if (taken) {
      stalled.setRemainingTime(stall);
    } else if (stalled.hasExpired()) {
      return {ETIMEDOUT, written == bytes.size(), true, reachedBeforeStall()};
    }
    // Wakes when the queue has room again while bytes are left, else on an error or a hang-up only.
    pollfd watch{fd, short(written < bytes.size() ? POLLOUT : 0), 0};
    ::poll(&watch, 1, int(qBound<qint64>(0, stalled.remainingTime(), qint64(kStepMs))));
  }
}

// What a printer said to the latest status request: read until its answer is whole, the connection ends
// or the wait is over.
struct Asked {
  enum class Kind { answered, silent, closed, failed, foreign } kind = Kind::silent;
  std::optional<PrinterProblem> problem;
  int error = 0;  // when failed
};

bool sendAll(int fd, const QByteArray& bytes) {
  for (qsizetype sent = 0; sent < bytes.size();) {
    const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += n;
  }
  return true;
}

// Reads what the printer sends until `take` makes an end of it (or, with none, until the connection ends)
// or the deadline passes.
template <typename Take>
Asked readUntil(int fd, const QDeadlineTimer& deadline, Take take) {
  for (;;) {
    pollfd watch{fd, POLLIN, 0};
    const int ready = ::poll(&watch, 1, int(qMax<qint64>(deadline.remainingTime(), 0)));
    if (ready == 0) {
      if (const int error = socketError(fd)) return {Asked::Kind::failed, std::nullopt, error};
      return {};
    }
    if (ready < 0) {
      if (errno == EINTR) continue;
      return {Asked::Kind::failed, std::nullopt, errno};
    }
    char got[512];
    const ssize_t n = ::recv(fd, got, sizeof got, MSG_DONTWAIT);
    if (n > 0) {
      if (std::optional<Asked> done = take(got, qsizetype(n))) return *done;
      continue;
    }
    if (n == 0) return {Asked::Kind::closed, std::nullopt, 0};
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
    return {Asked::Kind::failed, std::nullopt, errno};
  }
}

Asked readToTheEnd(int fd, const QDeadlineTimer& deadline) {
  return readUntil(fd, deadline, [](const char*, qsizetype) { return std::optional<Asked>(); });
}

// The status talk of one connection. A printer answers its status requests one answer each, in the order
// they came, however late: each answer is matched to its request by counting, so a late answer to the
// request before the job is never taken for the answer to the one after it.
class StatusTalk {
 public:
  StatusTalk(int fd, PrinterBrand brand) : fd_(fd), brand_(brand), answer_(brand) {}

  // Asks, then waits at most `waitMs` for the answer to this request. With `thenDone` this side then
  // says it is done (half-close), which a printer that waits for the end of the job before it closes needs.
  Asked ask(qint64 waitMs, bool thenDone) {
    const QDeadlineTimer deadline(waitMs);
    if (!sendAll(fd_, printerStatusRequest(brand_))) return {Asked::Kind::failed, std::nullopt, errno ? errno : EPIPE};
    ++owed_;
    if (thenDone && ::shutdown(fd_, SHUT_WR) != 0) return {Asked::Kind::failed, std::nullopt, errno};
    return awaitLatest(deadline);
  }
  // The answers already in, without waiting: what a printer said while the job went.
  void readWaiting() {
    if (owed_ > 0) awaitLatest(QDeadlineTimer(0));
  }
  // Whether the printer answered any request.
  bool answered() const { return answered_; }
  // The latest problem an answer to an earlier request named.
  std::optional<PrinterProblem> earlierProblem() const { return earlierProblem_; }

 private:
  Asked awaitLatest(const QDeadlineTimer& deadline) {
    return readUntil(fd_, deadline, [this](const char* data, qsizetype size) { return take(data, size); });
  }
  std::optional<Asked> take(const char* data, qsizetype size) {
    // Nothing owed: what comes is the printer's own (or an answer counted already) and is passed over.
    for (qsizetype at = 0; at < size && owed_ > 0;) {
      qsizetype used = 0;
      const bool whole = answer_.take(data + at, size - at, &used);
      at += used;
      if (answer_.foreign()) return Asked{Asked::Kind::foreign, std::nullopt, 0};
      if (!whole) break;
      answered_ = true;
      const std::optional<PrinterProblem> problem = answer_.problem();
      answer_ = PrinterStatusAnswer(brand_);
      if (--owed_ == 0) return Asked{Asked::Kind::answered, problem, 0};
      earlierProblem_ = problem;
    }
    return std::nullopt;
  }

  int fd_;
  PrinterBrand brand_;
  PrinterStatusAnswer answer_;
  int owed_ = 0;  // requests sent and not yet answered
  bool answered_ = false;
  std::optional<PrinterProblem> earlierProblem_;
};

// What the printer said, in the words the front-end knows: the whole message, nothing added.
QString problemText(PrinterProblem problem) {
  switch (problem) {
    case PrinterProblem::paperOut: return QStringLiteral("the printer is out of paper");
    case PrinterProblem::coverOpen: return QStringLiteral("the printer's cover is open");
    case PrinterProblem::offline: return QStringLiteral("the printer is offline");
    case PrinterProblem::error: return QStringLiteral("an error stopped the printer");
  }
  return QStringLiteral("an error stopped the printer");
}

// A printer that answered its status and then stopped: stopped reading the job, or stopped answering
// after it.
const QString kStoppedAnswering = QStringLiteral("the printer stopped answering");

// Something answered on the printer's port, but not as a printer: the job is not sent to it, nor counted
// printed by how it ends the connection.
const QString kNotAPrinter = QStringLiteral("the device at the printer's address does not answer as a printer");

// A printer that never answers its status and did not end the connection once it had the job.
const QString kNoEnd = QStringLiteral("the printer did not end the connection");

// A printer that answers its status and closed the connection without answering after the job.
const QString kClosedUnanswered = QStringLiteral("the printer closed the connection without answering");

// A job cut off is closed with a reset, so that what still waits in the send queue is dropped instead
// of going out to the printer after its end was reported.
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

// A connection to the printer at `where`, made to the address that was checked, not to the name again.
struct Connection {
  QTcpSocket socket;
  int fd = -1;
  Connection(const QString& host, quint16 port, const QString& where) {
    socket.connectToHost(localAddressOf(host), port);
    if (!socket.waitForConnected(kConnectMs))
      throw KavroError::transient(
          QStringLiteral("could not reach the printer at %1: %2").arg(where, socket.errorString()));
    fd = int(socket.socketDescriptor());
  }
  // Cut off: what still waits in the send queue is dropped. Nothing of the job can have printed.
  [[noreturn]] void fail(const QString& why) {
    resetConnection(fd);
    socket.abort();
    throw KavroError::transient(why);
  }
  // Cut off as well, but bytes of the job reached the printer and it did not confirm them: a reprint may
  // print it twice, so the person checks the printer first.
  [[noreturn]] void unconfirmed(const QString& why) {
    resetConnection(fd);
    socket.abort();
    throw KavroError::transient(QString(kSentNotConfirmed) + why);
  }
};

// Three verdicts. Printed: the printer said so after the job's last byte, or one that never answers its
// status took every byte and then ended the connection cleanly. Failed: nothing of the job can have
// printed (it was not sent: the printer said before it that it cannot print, or no byte reached it).
// Otherwise sent, not confirmed, with the reason where there is one.
void deliver(const QString& host, quint16 port, const QByteArray& bytes, PrinterBrand brand) {
  const QString where = host + QLatin1Char(':') + QString::number(port);
  Connection c(host, port, where);
  StatusTalk talk(c.fd, brand);
  const qint64 answerWait = answerMs.load();
  const Asked before = talk.ask(answerWait, false);
  if (before.kind == Asked::Kind::answered && before.problem)
    c.fail(problemText(*before.problem));  // nothing was sent
  if (before.kind == Asked::Kind::foreign) c.fail(kNotAPrinter);  // nothing was sent
  if (before.kind == Asked::Kind::closed || before.kind == Asked::Kind::failed)
    c.fail(failureText(where, {before.error ? before.error : ECONNRESET, false}, 0));

  const qint64 stall = stallMs.load();
  const JobEnd end = writeJob(c.fd, bytes, stall);
  if (end.error != 0) {
    if (!end.reached) c.fail(failureText(where, end, stall));
    // A late answer may say why it stopped taking the job.
    talk.readWaiting();
    if (const std::optional<PrinterProblem> problem = talk.earlierProblem()) c.unconfirmed(problemText(*problem));
    // One that answers and now takes nothing has stopped answering.
    if (end.stalled && talk.answered()) c.unconfirmed(kStoppedAnswering);
    c.unconfirmed(failureText(where, end, stall));
  }

  const Asked after = talk.ask(answerWait, true);
  const std::optional<PrinterProblem> earlier = talk.earlierProblem();
  switch (after.kind) {
    case Asked::Kind::answered:
      if (after.problem) c.unconfirmed(problemText(*after.problem));
      // Printed. The printer's own close is awaited for a while, so the job is behind it when this
      // answers; a reset now changes nothing.
      readToTheEnd(c.fd, QDeadlineTimer(kSettleMs));
      break;
    case Asked::Kind::silent:
      if (earlier) c.unconfirmed(problemText(*earlier));
      c.unconfirmed(talk.answered() ? kStoppedAnswering : kNoEnd);
    case Asked::Kind::closed:
      // A clean end is the verdict only of a printer that never answers.
      if (earlier) c.unconfirmed(problemText(*earlier));
      if (talk.answered()) c.unconfirmed(kClosedUnanswered);
      break;
    case Asked::Kind::failed:
      c.unconfirmed(failureText(where, {after.error, true}, stall));
    case Asked::Kind::foreign:
      c.unconfirmed(kNotAPrinter);
  }
  c.socket.abort();
}

PrinterStatusView statusOf(const QString& host, quint16 port, PrinterBrand brand) {
  const QString where = host + QLatin1Char(':') + QString::number(port);
  Connection c(host, port, where);
  const Asked asked = StatusTalk(c.fd, brand).ask(answerMs.load(), true);
  c.socket.abort();
  if (asked.kind != Asked::Kind::answered) return PrinterStatusView(false, std::nullopt);
  return PrinterStatusView(true, asked.problem ? std::optional<QString>(wireText(*asked.problem)) : std::nullopt);
}

PrinterBrand brandOf(Instance& instance) {
  const std::optional<QString> brand = DeviceStore(simInstance(instance).store()).config().printerBrand();
  return brand == QStringLiteral("star") ? PrinterBrand::star : PrinterBrand::epson;
}

void checkAddress(const QString& host, quint16 port) {
  if (host.trimmed().isEmpty())
    throw KavroError::validation(QStringLiteral("host"), QStringLiteral("no printer configured for this device"));
  if (port == 0) throw KavroError::validation(QStringLiteral("port"), QStringLiteral("no printer port configured"));
  if (QHostAddress literal; literal.setAddress(host.trimmed()) && !printerOnLocalNetwork(literal)) throw notLocal(host.trimmed());
}

// Runs `work` on a thread of its own and answers the call with what it returns, or its error.
template <typename Work>
void answerAside(Work work) {
  auto reply = std::make_shared<DeferredReply>(Call::running().defer());
  Runtime::instance().runAside([reply, work = std::move(work)] {
    try {
      work(*reply);
    } catch (const KavroError& error) {
      kavro::codec::encodeKavroError(reply->error(), error);
    }
    reply->send();
  });
}

}  // namespace

std::chrono::milliseconds NetworkPrinter::stallTimeout() {
  return std::chrono::milliseconds(stallMs.load());
}

void NetworkPrinter::setStallTimeout(std::chrono::milliseconds timeout) {
  stallMs = timeout.count();
}

std::chrono::milliseconds NetworkPrinter::answerTimeout() {
  return std::chrono::milliseconds(answerMs.load());
}

void NetworkPrinter::setAnswerTimeout(std::chrono::milliseconds timeout) {
  answerMs = timeout.count();
}

void PrintingOperations::sendToPrinter(Instance& instance, const QString& host, quint16 port,
                                       const QByteArray& printerBytes) {
  checkAddress(host, port);
  // The device's printers speak the command set its receipts are rendered in.
  answerAside([host = host.trimmed(), port, printerBytes, brand = brandOf(instance)](DeferredReply& reply) {
    deliver(host, port, printerBytes, brand);
    reply.value();
  });
}

PrinterStatusView PrintingOperations::printerStatus(Instance& instance, const QString& host, quint16 port) {
  checkAddress(host, port);
  answerAside([host = host.trimmed(), port, brand = brandOf(instance)](DeferredReply& reply) {
    kavro::codec::encodePrinterStatusView(reply.value(), statusOf(host, port, brand));
  });
  // Not sent: the deferred reply answers.
  return PrinterStatusView(false, std::nullopt);
}

}  // namespace simcore
