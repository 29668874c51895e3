#include "core_bridge/reply_ports.h"

#include <QCoreApplication>
#include <QObject>

#include <exception>
#include <mutex>
#include <unordered_map>

#include "toolkit/failure.h"

namespace kavro {

struct ReplyPorts::Impl {
  // Guarded by `mutex`: the ports that still take messages. Posting happens on the core's threads.
  mutable std::mutex mutex;
  std::unordered_map<qint64, Use> accepting;
  // UI thread only: where each port's messages go. A single-use port stops accepting on its first
  // message but keeps its handler until that message is delivered.
  struct Entry {
    Handler handler;
    Use use;
  };
  std::unordered_map<qint64, Entry> handlers;
  qint64 next = 1;
  QObject receiver;  // lives in the UI thread; queued deliveries run there

  void deliver(qint64 port, QByteArray&& message) {
    auto it = handlers.find(port);
    if (it == handlers.end()) return;  // closed while the message was on its way
    Handler handler;
    if (it->second.use == Use::Single) {
      handler = std::move(it->second.handler);
      handlers.erase(it);
    } else {
      handler = it->second.handler;  // a copy: the handler may close its own port
    }
    // Nothing may unwind into the event loop; handlers are expected to catch their own failures.
    try {
      handler(std::move(message));
    } catch (...) {
      reportUnhandled(std::current_exception(), "reply port");
    }
  }
};

ReplyPorts::ReplyPorts() : impl_(new Impl) {
  if (QCoreApplication* app = QCoreApplication::instance()) impl_->receiver.moveToThread(app->thread());
}

ReplyPorts::~ReplyPorts() {
  delete impl_;
}

ReplyPorts& ReplyPorts::instance() {
  // Never destroyed: the core may still post while the process exits.
  static ReplyPorts* const ports = new ReplyPorts;
  return *ports;
}

qint64 ReplyPorts::open(Handler handler, Use use) {
  const qint64 port = impl_->next++;
  impl_->handlers.emplace(port, Impl::Entry{std::move(handler), use});
  std::lock_guard lock(impl_->mutex);
  impl_->accepting.emplace(port, use);
  return port;
}

void ReplyPorts::close(qint64 port) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->accepting.erase(port);
  }
  impl_->handlers.erase(port);
}

bool ReplyPorts::isOpen(qint64 port) const {
  std::lock_guard lock(impl_->mutex);
  return impl_->accepting.find(port) != impl_->accepting.end();
}

bool ReplyPorts::post(qint64 port, const uint8_t* data, qsizetype size) {
  if (size < 0 || (size > 0 && data == nullptr)) return false;
  {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->accepting.find(port);
    if (it == impl_->accepting.end()) return false;
    if (it->second == Use::Single) impl_->accepting.erase(it);
  }
  // Copied and queued outside the lock, so posters to other ports (and the UI thread opening and
  // closing ports) do not wait for the event queue. One thread's posts reach the queue in its order;
  // a port closed meanwhile drops the message when it arrives.
  Impl* impl = impl_;
  QMetaObject::invokeMethod(
      &impl_->receiver,
      [impl, port, message = QByteArray(reinterpret_cast<const char*>(data), size)]() mutable {
        impl->deliver(port, std::move(message));
      },
      Qt::QueuedConnection);
  return true;
}

bool ReplyPorts::postFromCore(int64_t port, const KavroCoreMessage* message) noexcept {
  // Called by the core from its own threads through a C pointer: nothing may unwind into it. A message
  // that cannot be taken (no memory for its copy) is refused as a closed port's would be.
  if (message == nullptr) return false;
  try {
    return instance().post(port, message->data, message->length);
  } catch (...) {
    return false;
  }
}

}  // namespace kavro
