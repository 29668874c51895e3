#pragma once
// A network printer on the loopback address, run by a thread of its own so that it answers as a printer
// does, on its own, while the core's send blocks and while the test waits on the core: it takes one
// connection after another, reads each job until the sender has closed its side, and closes (a printer that
// printed the job). It answers the real-time status requests of both command sets (ESC/POS DLE EOT n, Star
// ESC ACK SOH) at once, wherever they come in the stream, and prints none of their bytes. A script makes it
// a faulty printer: one that resets the connection after so many bytes (jammed or lost power mid-job), one
// that reads slowly, one that stops reading until told to go on, one that resets a while after the job,
// one out of paper or with its cover open (it prints nothing), one that never answers its status, one
// whose answers come late; or another device on the printer's port, answering what it answers.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace kavro::test {

enum class LoopbackPrinterCondition { ready, paperOut, coverOpen };

// What makes a LoopbackPrinter a faulty one; a printer that does everything right by default.
struct LoopbackPrinterScript {
  qsizetype resetAfter = -1;            // reset the connection once that many job bytes are read; -1: never
  qsizetype readSize = 64 * 1024;       // bytes taken at a time
  std::chrono::milliseconds pause{0};   // between two reads: a slow printer
  qsizetype stallAfter = -1;            // stop reading after that many job bytes until goOn(); -1: never
  int receiveBuffer = 0;                // the connection's receive buffer (SO_RCVBUF); 0: the system's
  bool answers = true;                  // answers its status requests
  LoopbackPrinterCondition condition = LoopbackPrinterCondition::ready;  // anything but ready prints nothing
  qsizetype paperOutAfter = -1;         // runs out of paper once that many job bytes are printed; -1: never
  // Once the sender has closed its side: reset the connection after this long, instead of closing it.
  std::optional<std::chrono::milliseconds> resetAfterEnd = std::nullopt;
  // A printer that takes nothing: reads nothing (or, answering, only what it needs to answer), and drops the
  // connection with a reset this long after taking it.
  std::optional<std::chrono::milliseconds> dropAfter = std::nullopt;
  QByteArray sendsFirst = {};           // sent before each answer: what a printer sends on its own
  // Each answer sent this long after its request came (a printer over a busy network), telling the
  // printer's condition when the request came; 0: at once.
  std::chrono::milliseconds answerDelay{0};
  std::optional<QByteArray> repliesWith = std::nullopt;  // not a printer: sent in place of each answer
};

class LoopbackPrinter {
 public:
  using Script = LoopbackPrinterScript;
  using Condition = LoopbackPrinterCondition;
  // One connection: what was printed, whether the sender ended it with a reset, how many job bytes it
  // received (printed or not) and how many status requests it was sent.
  struct Job {
    QByteArray bytes;
    bool resetBySender = false;
    qsizetype received = 0;
    int statusAsked = 0;
  };

  explicit LoopbackPrinter(Script script = {}) : script_(script) { listen(); }
  ~LoopbackPrinter() {
    stop();
    ::close(wake_);
  }
  LoopbackPrinter(const LoopbackPrinter&) = delete;
  LoopbackPrinter& operator=(const LoopbackPrinter&) = delete;

  bool isListening() const { return server_ >= 0; }
  // 0 when it is not listening.
  quint16 port() const { return port_; }
  QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

  // The jobs whose connection has ended since the last call, without waiting. A job is on record before
  // its connection ends, so a print the core reports done is here. A connection that only asked the
  // printer's status is no job.
  QList<QByteArray> jobs() {
    std::lock_guard lock(mutex_);
    QList<QByteArray> out;
    for (Job& job : finished_)
      if (job.received > 0 || job.statusAsked == 0) out << std::move(job.bytes);
    finished_.clear();
    return out;
  }
  // The next job whose connection ends, waiting at most `limit` for it.
  std::optional<Job> nextJob(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    if (!jobArrived_.wait_for(lock, limit, [this] { return !finished_.empty(); })) return std::nullopt;
    Job job = std::move(finished_.front());
    finished_.pop_front();
    return job;
  }

  // A stalled printer reads again.
  void goOn() {
    goOn_ = true;
    wake();
  }

  // Gone from its port: connections are refused. A connection being read ends.
  void stop() {
    if (!thread_.joinable()) return;
    stopping_ = true;
    wake();
    thread_.join();
    ::close(server_);
    server_ = -1;
    port_ = 0;
  }
  // Listening (again) on `port`, any free one when 0; false when the port cannot be had.
  bool listen(quint16 port = 0) {
    stop();
    stopping_ = false;
    server_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(server_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Set before listening, so the connections it accepts have it from their start.
    if (script_.receiveBuffer > 0)
      ::setsockopt(server_, SOL_SOCKET, SO_RCVBUF, &script_.receiveBuffer, sizeof script_.receiveBuffer);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(port);
    socklen_t size = sizeof at;
    if (::bind(server_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(server_, 8) != 0 ||
        ::getsockname(server_, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
      ::close(server_);
      server_ = -1;
      return false;
    }
    port_ = ntohs(at.sin_port);
    thread_ = std::thread([this] { run(); });
    return true;
  }

 private:
  using Clock = std::chrono::steady_clock;
  // How long it waits on a sender that neither sends nor closes, or for goOn(): a bound, never reached
  // by a test that passes.
  static constexpr int kGiveUpMs = 10'000;

  void wake() {
    const eventfd_t one = 1;
    ::eventfd_write(wake_, one);
  }
  enum class Woke { stopped, timedOut, woken, readable };
  // Waits for `fd` to be readable (or only for a wake when -1), at most `ms`.
  Woke waitFor(int fd, int ms) {
    pollfd watch[2]{{wake_, POLLIN, 0}, {fd, POLLIN, 0}};
    const int ready = ::poll(watch, fd < 0 ? 1 : 2, ms);
    if (watch[0].revents & POLLIN) {
      eventfd_t count = 0;
      ::eventfd_read(wake_, &count);
    }
    if (stopping_) return Woke::stopped;
    if (ready > 0 && fd >= 0 && watch[1].revents != 0) return Woke::readable;
    return ready == 0 ? Woke::timedOut : Woke::woken;
  }

  void run() {
    for (;;) {
      // A stop while a connection was served woke that wait, not this one: the wake is spent.
      if (stopping_) return;
      const Woke woke = waitFor(server_, -1);
      if (woke == Woke::stopped) return;
      if (woke != Woke::readable) continue;
      const int peer = ::accept4(server_, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer >= 0) serve(peer);
    }
  }

  // One connection's reading: the job bytes, the status requests answered in between.
  struct Reading {
    QByteArray pending;  // bytes that may still be the start of a status request
    qsizetype jobBytes = 0;
    qsizetype printedBytes = 0;
  };

  bool printing(const Reading& r) const {
    return script_.condition == Condition::ready &&
           (script_.paperOutAfter < 0 || r.printedBytes < script_.paperOutAfter);
  }
  Condition conditionNow(const Reading& r) const {
    if (script_.condition == Condition::ready && !printing(r)) return Condition::paperOut;
    return script_.condition;
  }

  void answer(int peer, bool star, char n, const Reading& r, Job& job) {
    ++job.statusAsked;
    if (!script_.answers) return;
    const Condition c = conditionNow(r);
    QByteArray out = script_.sendsFirst;
    if (script_.repliesWith) {
      out = *script_.repliesWith;
    } else if (star) {
      QByteArray status(9, '\0');
      status[0] = char(0x23);  // nine bytes
      status[1] = char(0x86);
      status[2] = char((c == Condition::coverOpen ? 0x20 : 0) | (c != Condition::ready ? 0x08 : 0));
      status[5] = char(c == Condition::paperOut ? 0x08 : 0);
      out += status;
    } else {
      char b = 0x12;
      if (n == 1 && c != Condition::ready) b |= 0x08;
      if (n == 2 && c == Condition::coverOpen) b |= 0x04;
      if (n == 2 && c == Condition::paperOut) b |= 0x20;
      if (n == 4 && c == Condition::paperOut) b |= 0x60;
      out += b;
    }
    if (script_.answerDelay.count() > 0) {
      late_.push_back({Clock::now() + script_.answerDelay, out});
      return;
    }
    ::send(peer, out.constData(), size_t(out.size()), MSG_NOSIGNAL);
  }

  // Late answers: those due are sent; the wait until the next one bounds `waitMs`.
  int sendDue(int peer, int waitMs) {
    while (!late_.empty() && late_.front().first <= Clock::now()) {
      ::send(peer, late_.front().second.constData(), size_t(late_.front().second.size()), MSG_NOSIGNAL);
      late_.pop_front();
    }
    if (late_.empty()) return waitMs;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(late_.front().first - Clock::now());
    return int(qBound<qint64>(0, qint64(left.count()) + 1, waitMs < 0 ? qint64(INT_MAX) : qint64(waitMs)));
  }
  // Every late answer sent, each at its time; false when stopped.
  bool sendAllLate(int peer) {
    while (!late_.empty()) {
      const int wait = sendDue(peer, -1);
      if (late_.empty()) break;
      if (waitFor(-1, wait) == Woke::stopped) return false;
    }
    return true;
  }

  // Takes what was read: status requests answered, the rest the job's; at the end every byte left.
  void take(int peer, Reading& r, Job& job, const char* data, qsizetype size, bool end) {
    r.pending.append(data, size);
    qsizetype i = 0;
    while (i < r.pending.size()) {
      const char b = r.pending.at(i);
      if (b == 0x10 || b == 0x1B) {
        if (r.pending.size() - i < 3 && !end) break;
        if (r.pending.size() - i >= 3) {
          const char second = r.pending.at(i + 1), third = r.pending.at(i + 2);
          if (b == 0x10 && second == 0x04 && third >= 1 && third <= 4) {
            answer(peer, false, third, r, job);
            i += 3;
            continue;
          }
          if (b == 0x1B && second == 0x06 && third == 0x01) {
            answer(peer, true, 0, r, job);
            i += 3;
            continue;
          }
        }
      }
      ++r.jobBytes;
      ++job.received;
      if (printing(r)) {
        job.bytes.append(b);
        ++r.printedBytes;
      }
      ++i;
    }
    r.pending.remove(0, i);
  }

  bool stalled(const Reading& r) const { return script_.stallAfter >= 0 && r.jobBytes >= script_.stallAfter && !goOn_; }

  static void reset(int peer) {
    const linger now{1, 0};
    ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &now, sizeof now);
  }

  // Waits `ms` unless stopped; false when stopped.
  bool hold(std::chrono::milliseconds ms) {
    const auto until = Clock::now() + ms;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      if (left.count() <= 0) return true;
      if (waitFor(-1, int(left.count())) == Woke::stopped) return false;
    }
  }

  void serve(int peer) {
    Job job;
    Reading r;
    char buffer[64 * 1024];
    const std::optional<Clock::time_point> dropAt =
        script_.dropAfter ? std::optional(Clock::now() + *script_.dropAfter) : std::nullopt;
    bool resetAtEnd = script_.resetAfter >= 0;
    for (;;) {
      int waitMs = kGiveUpMs;
      if (dropAt) {
        waitMs = int(qMax<qint64>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(*dropAt - Clock::now()).count()));
        if (waitMs == 0) {
          resetAtEnd = true;
          break;
        }
        if (!script_.answers) {
          // Takes nothing: waits for its time to drop the connection.
          if (waitFor(-1, waitMs) == Woke::stopped) break;
          continue;
        }
      }
      if (stalled(r)) {
        const bool owing = !late_.empty();
        const Woke woke = waitFor(-1, sendDue(peer, waitMs));
        sendDue(peer, waitMs);
        if (woke == Woke::stopped || (woke == Woke::timedOut && !dropAt && !owing)) break;
        continue;
      }
      qsizetype want = qMin(qsizetype(sizeof buffer), script_.readSize);
      if (script_.resetAfter >= 0) want = qMin(want, script_.resetAfter - r.jobBytes);
      if (script_.stallAfter >= 0 && !goOn_) want = qMin(want, script_.stallAfter - r.jobBytes);
      if (want <= 0) break;
      const bool owing = !late_.empty();
      const Woke woke = waitFor(peer, sendDue(peer, waitMs));
      sendDue(peer, waitMs);
      if (woke == Woke::stopped || (woke == Woke::timedOut && !dropAt && !owing)) break;
      if (woke != Woke::readable) continue;
      const ssize_t got = ::recv(peer, buffer, size_t(want), MSG_DONTWAIT);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got < 0) {
        job.resetBySender = errno == ECONNRESET;
        break;
      }
      if (got == 0) {  // the sender closed its side
        take(peer, r, job, buffer, 0, true);
        if (!sendAllLate(peer)) break;
        if (script_.resetAfterEnd) {
          hold(*script_.resetAfterEnd);
          resetAtEnd = true;
        }
        break;
      }
      take(peer, r, job, buffer, got, false);
      if (script_.pause.count() > 0 && waitFor(-1, int(script_.pause.count())) == Woke::stopped) break;
    }
    late_.clear();
    if (resetAtEnd) reset(peer);
    {
      std::lock_guard lock(mutex_);
      finished_.push_back(std::move(job));
    }
    jobArrived_.notify_all();
    ::close(peer);
  }

  const Script script_;
  int wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  int server_ = -1;
  quint16 port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> goOn_{false};
  std::mutex mutex_;
  std::condition_variable jobArrived_;
  std::deque<Job> finished_;
  std::deque<std::pair<Clock::time_point, QByteArray>> late_;  // answers not yet sent, by when they are due
  std::thread thread_;
};

}  // namespace kavro::test
