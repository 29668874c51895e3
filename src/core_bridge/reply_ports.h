#pragma once
// Numbered ports to which the core posts byte messages from any thread. Messages are handed to the
// port's handler on the UI thread, in posting order per port. This registry is the one place on
// this side with a lock: posting happens on the core's threads.

#include <QByteArray>

#include <kavro/core_abi.h>

#include <functional>

namespace kavro {

class ReplyPorts {
 public:
  // Takes the message over: it was copied once from the core's memory and is moved from there on.
  using Handler = std::function<void(QByteArray message)>;
  enum class Use { Single, Many };

  // The process-wide registry; the first access must happen on the UI thread.
  static ReplyPorts& instance();

  // UI thread. Opens a port whose messages go to `handler`. A single-use port closes on its first
  // message: posting to it again returns false.
  qint64 open(Handler handler, Use use);
  // UI thread. Closes the port and drops its handler, and any message still on its way. Idempotent.
  void close(qint64 port);
  bool isOpen(qint64 port) const;

  // Any thread. Copies the message and queues it for the port's handler; false when the port is
  // closed or unknown. One poster's messages to a port arrive in the order it posted them.
  bool post(qint64 port, const uint8_t* data, qsizetype size);

  // The function the core is given to post with.
  static bool postFromCore(int64_t port, const KavroCoreMessage* message) noexcept;

  ~ReplyPorts();

 private:
  ReplyPorts();
  struct Impl;
  Impl* impl_;
};

}  // namespace kavro
