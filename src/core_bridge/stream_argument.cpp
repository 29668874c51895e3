/*
 * Sorts a stream port's messages into items, a plain end or an error, and opens and closes the
 * port they arrive on.
 */
#include "core_bridge/stream_argument.h"

#include "core_bridge/bridge_exception.h"
#include "core_bridge/reply_ports.h"

namespace kavro {

namespace {

// A stream's error payload is the core's message, raised as a CoreFailure.
void raiseCoreFailure(WireReader& r) {
  throw CoreFailure(r.readString());
}

}  // namespace

void detail::StreamPortBase::handle(const QByteArray& message, ValueSink onItem,
                                    FunctionRef<void(std::exception_ptr)> onEnd) {
  try {
    decodeReply(reinterpret_cast<const uint8_t*>(message.constData()), message.size(), onItem,
                &raiseCoreFailure);
  } catch (const StreamClosed&) {
    onEnd(nullptr);
  } catch (...) {
    // This also catches what `onItem` throws, so an item that fails to decode ends the stream with
    // that failure.
    onEnd(std::current_exception());
  }
}

void detail::StreamPortBase::closePort(qint64 port) {
  // Zero is a port that was not opened; ReplyPorts numbers from 1.
  if (port != 0) ReplyPorts::instance().close(port);
}

qint64 detail::StreamPortBase::openPort(std::function<void(const QByteArray&)> handler) {
  // Use::Many keeps the port accepting after its first message; a Single port would refuse the
  // second item.
  return ReplyPorts::instance().open(std::move(handler), ReplyPorts::Use::Many);
}

void detail::StreamPortBase::notReady() {
  throw StateFailure(QStringLiteral(
      "The stream is not ready: pass the stream argument to a core operation before reading it."));
}

void detail::StreamPortBase::alreadyTaken() {
  throw StateFailure(QStringLiteral("The stream has already been listened to."));
}

}  // namespace kavro
