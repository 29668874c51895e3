#pragma once
// A network printer on the loopback address, run by a thread of its own so that it answers while the
// core's send blocks: it takes one connection, reads, and ends it as told. `closeAfterAll` reads until
// the sender has closed its side, then closes (a printer that printed the whole job); `resetAfter`
// reads that many bytes, then resets the connection (a printer that jammed or lost power mid-job).

#include <QByteArray>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace kavro::test {

class ScriptedPrinter {
 public:
  enum class Ending { closeAfterAll, resetAfter };

  explicit ScriptedPrinter(Ending ending, qsizetype resetAfterBytes = 0) {
    server_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(server_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(server_, 1) != 0) return;
    socklen_t size = sizeof at;
    ::getsockname(server_, reinterpret_cast<sockaddr*>(&at), &size);
    port_ = ntohs(at.sin_port);
    thread_ = std::thread([this, ending, resetAfterBytes] { serve(ending, resetAfterBytes); });
  }
  ~ScriptedPrinter() {
    if (thread_.joinable()) thread_.join();
    if (server_ >= 0) ::close(server_);
  }
  ScriptedPrinter(const ScriptedPrinter&) = delete;
  ScriptedPrinter& operator=(const ScriptedPrinter&) = delete;

  // 0 when the listener could not be set up.
  quint16 port() const { return port_; }
  // What it read, once it has ended the connection (or given up waiting for one, after 10 s).
  QByteArray received() {
    if (thread_.joinable()) thread_.join();
    return received_;
  }

 private:
  void serve(Ending ending, qsizetype resetAfterBytes) {
    pollfd incoming{server_, POLLIN, 0};
    if (::poll(&incoming, 1, 10'000) != 1) return;
    const int peer = ::accept(server_, nullptr, nullptr);
    if (peer < 0) return;
    char buffer[64 * 1024];
    for (;;) {
      qsizetype want = qsizetype(sizeof buffer);
      if (ending == Ending::resetAfter) want = qMin(want, resetAfterBytes - received_.size());
      if (want <= 0) break;
      pollfd readable{peer, POLLIN, 0};
      if (::poll(&readable, 1, 10'000) != 1) break;
      const ssize_t got = ::recv(peer, buffer, size_t(want), 0);
      if (got <= 0) break;  // the sender closed its side (or failed)
      received_.append(buffer, got);
    }
    if (ending == Ending::resetAfter) {
      const linger reset{1, 0};
      ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    ::close(peer);
  }

  int server_ = -1;
  quint16 port_ = 0;
  QByteArray received_;
  std::thread thread_;
};

}  // namespace kavro::test
