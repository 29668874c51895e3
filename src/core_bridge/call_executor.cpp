#include "core_bridge/call_executor.h"

#include <utility>

#include "core_bridge/bridge_exception.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/wire/bounds.h"
#include "core_bridge/native_library.h"
#include "core_bridge/reply_ports.h"
#include "toolkit/stack_trace.h"

namespace kavro {

namespace {

enum Action : quint8 { kValue = 0, kError = 1, kStreamClosed = 2, kPanic = 3 };

// Gives a synchronous reply back to the core exactly once, however decoding ends.
class ReplyRelease {
 public:
  ReplyRelease(KavroCoreReleaseReplyFn release, KavroCoreReply reply) : release_(release), reply_(reply) {}
  ~ReplyRelease() { release_(reply_); }
  ReplyRelease(const ReplyRelease&) = delete;
  ReplyRelease& operator=(const ReplyRelease&) = delete;

 private:
  KavroCoreReleaseReplyFn release_;
  KavroCoreReply reply_;
};

// Writes the arguments. A text that no UTF-8 can carry is the caller's input refused, in the words the
// core uses for a text it cannot take (a NUL), naming the argument that held it: KavroError.validation
// where the operation declares errors, else a panic, as the core answers such an operation.
void encodeArguments(EncodeStep encode, WireWriter& writer, bool fallible) {
  try {
    encode(writer);
  } catch (const TextFailure&) {
    if (fallible) throw KavroError::validation(refusedField(writer.argument()), QString::fromLatin1(kTextRefused));
    throw CorePanic(QString::fromLatin1(kTextRefused));
  }
}

}  // namespace

void decodeReply(const uint8_t* data, qsizetype size, ValueSink onValue, ErrorDecoder onError) {
  WireReader reader(data, size < 0 ? 0 : size);
  const quint8 action = reader.readU8();
  switch (action) {
    case kValue:
      onValue(reader);
      return;
    case kError:
      if (onError != nullptr) {
        onError(reader);
        throw ReplyFailure(QStringLiteral("The error decoder of an error reply raised nothing."));
      }
      // Only its size and action: the reply may hold names or phone numbers no scrubber can see in bytes.
      throw ReplyFailure(
          QStringLiteral("An error reply arrived for an operation without an error decoder (%1 bytes, action %2).")
              .arg(size)
              .arg(action));
    case kStreamClosed:
      throw StreamClosed();
    case kPanic:
      throw CorePanic(reader.readString());
    default:
      throw ReplyFailure(QStringLiteral("Unsupported message (action=%1)").arg(action));
  }
}

struct PendingReply::Slot {
  std::optional<QByteArray> message;
  std::coroutine_handle<> waiter;
};

namespace {
// A single-use port closes itself on its message: one that has delivered needs no closing.
bool delivered(const std::shared_ptr<PendingReply::Slot>& slot) {
  return slot && slot->message.has_value();
}
}  // namespace

PendingReply::PendingReply() = default;

PendingReply::PendingReply(PendingReply&& other) noexcept
    : port_(std::exchange(other.port_, 0)), slot_(std::move(other.slot_)) {}

PendingReply::~PendingReply() {
  if (port_ != 0 && !delivered(slot_)) ReplyPorts::instance().close(port_);
}

bool PendingReply::Awaiter::await_ready() const noexcept {
  return slot_.message.has_value();
}

void PendingReply::Awaiter::await_suspend(std::coroutine_handle<> waiter) noexcept {
  slot_.waiter = waiter;
}

QByteArray PendingReply::Awaiter::await_resume() {
  return std::move(*slot_.message);
}

CallExecutor::CallExecutor(NativeBinding& binding) : binding_(binding) {}

void CallExecutor::runSync(qint32 operation, EncodeStep encode, ValueSink onValue, ErrorDecoder onError) {
  KavroCoreReleaseReplyFn release = nullptr;
  KavroCoreReply reply{};
  try {
    // Both looked up before the vector exists, so a missing one strands neither vector nor reply.
    const KavroCoreDispatchSyncFn dispatch = binding_.dispatchSync();
    release = binding_.releaseReply();
    WireWriter writer = binding_.newWriter();
    encodeArguments(encode, writer, onError != nullptr);
    const WireWriter::Finished vector = writer.finish();
    reply = dispatch(operation, vector.data, vector.capacity, vector.length);
  } catch (const BridgeException&) {
    throw;
  } catch (const std::exception& e) {
    throw CorePanic(QStringLiteral("EXECUTE_SYNC_ABORT ") + QString::fromUtf8(e.what()) + QLatin1Char(' ') +
                    currentStackTrace());
  } catch (...) {
    throw CorePanic(QStringLiteral("EXECUTE_SYNC_ABORT unknown exception ") + currentStackTrace());
  }
  const ReplyRelease guard(release, reply);
  decodeReply(reply.data, reply.data == nullptr ? 0 : reply.length, onValue, onError);
}

PendingReply CallExecutor::dispatchAsync(qint32 operation, EncodeStep encode) {
  const KavroCoreDispatchAsyncFn dispatch = binding_.dispatchAsync();
  PendingReply reply;
  auto slot = std::make_shared<PendingReply::Slot>();
  reply.slot_ = slot;
  reply.port_ = ReplyPorts::instance().open(
      [slot](QByteArray message) {
        slot->message = std::move(message);
        if (std::coroutine_handle<> waiter = std::exchange(slot->waiter, {})) waiter.resume();
      },
      ReplyPorts::Use::Single);
  // On a failure here the reply's destructor closes the port and the writer's keeps the vector.
  WireWriter writer = binding_.newWriter();
  // Raised to the caller at once: the refusal of a text is the KavroError whatever the operation (an
  // asynchronous call's caller is handed a failure before any reply, where it catches the core's).
  encodeArguments(encode, writer, true);
  const WireWriter::Finished vector = writer.finish();
  dispatch(operation, reply.port_, vector.data, vector.capacity, vector.length);
  return reply;
}

QCoro::Task<void> CallExecutor::callAsync(qint32 operation, EncodeStep encode, ErrorDecoder onError) {
  return awaitNothing(dispatchAsync(operation, encode), onError);
}

QCoro::Task<void> CallExecutor::awaitNothing(PendingReply reply, ErrorDecoder onError) {
  const QByteArray message = co_await reply;
  decodeReply(
      reinterpret_cast<const uint8_t*>(message.constData()), message.size(), [](WireReader&) {}, onError);
}

bool readBool(WireReader& r) {
  return r.readBool();
}
qint32 readI32(WireReader& r) {
  return r.readI32();
}
quint16 readU16(WireReader& r) {
  return r.readU16();
}
quint32 readU32(WireReader& r) {
  return r.readU32();
}
qint64 readI64(WireReader& r) {
  return r.readI64();
}
quint64 readU64(WireReader& r) {
  return r.readU64();
}
double readF64(WireReader& r) {
  return r.readF64();
}
QString readString(WireReader& r) {
  return r.readString();
}
QByteArray readBytes(WireReader& r) {
  return r.readBytes();
}
QStringList readStringList(WireReader& r) {
  return r.readStringList();
}
std::optional<QString> readOptString(WireReader& r) {
  return r.readOptString();
}

}  // namespace kavro
