#pragma once
// A network printer on the loopback address, run by a thread of its own so that it answers as a printer
// does, on its own, while the core's send blocks and while the test waits on the core: it takes one
// connection after another, reads each job until the sender has closed its side, and closes (a printer that
// printed the job). A script makes it a faulty printer: one that resets the connection after so many bytes
// (jammed or lost power mid-job), one that reads slowly, one that stops reading until told to go on.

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
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace kavro::test {

// What makes a LoopbackPrinter a faulty one; a printer that does everything right by default.
struct LoopbackPrinterScript {
  qsizetype resetAfter = -1;            // reset the connection once that many bytes are read; -1: never
  qsizetype readSize = 64 * 1024;       // bytes taken at a time
  std::chrono::milliseconds pause{0};   // between two reads: a slow printer
  qsizetype stallAfter = -1;            // stop reading after that many bytes until goOn(); -1: never
  int receiveBuffer = 0;                // the connection's receive buffer (SO_RCVBUF); 0: the system's
};

class LoopbackPrinter {
 public:
  using Script = LoopbackPrinterScript;
  // One connection: what was read, and whether the sender ended it with a reset.
  struct Job {
    QByteArray bytes;
    bool resetBySender = false;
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
  // its connection ends, so a print the core reports done is here.
  QList<QByteArray> jobs() {
    std::lock_guard lock(mutex_);
    QList<QByteArray> out;
    for (Job& job : finished_) out << std::move(job.bytes);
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
      const Woke woke = waitFor(server_, -1);
      if (woke == Woke::stopped) return;
      if (woke != Woke::readable) continue;
      const int peer = ::accept4(server_, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer >= 0) serve(peer);
    }
  }

  bool stalled(qsizetype read) const { return script_.stallAfter >= 0 && read >= script_.stallAfter && !goOn_; }

  void serve(int peer) {
    Job job;
    char buffer[64 * 1024];
    for (;;) {
      if (stalled(job.bytes.size())) {
        const Woke woke = waitFor(-1, kGiveUpMs);
        if (woke == Woke::stopped || woke == Woke::timedOut) break;
        continue;
      }
      qsizetype want = qMin(qsizetype(sizeof buffer), script_.readSize);
      if (script_.resetAfter >= 0) want = qMin(want, script_.resetAfter - job.bytes.size());
      if (script_.stallAfter >= 0 && !goOn_) want = qMin(want, script_.stallAfter - job.bytes.size());
      if (want <= 0) break;
      const Woke woke = waitFor(peer, kGiveUpMs);
      if (woke == Woke::stopped || woke == Woke::timedOut) break;
      if (woke == Woke::woken) continue;
      const ssize_t got = ::recv(peer, buffer, size_t(want), MSG_DONTWAIT);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got < 0) {
        job.resetBySender = errno == ECONNRESET;
        break;
      }
      if (got == 0) break;  // the sender closed its side
      job.bytes.append(buffer, got);
      if (script_.pause.count() > 0 && waitFor(-1, int(script_.pause.count())) == Woke::stopped) break;
    }
    if (script_.resetAfter >= 0) {
      const linger reset{1, 0};
      ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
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
  std::thread thread_;
};

}  // namespace kavro::test
