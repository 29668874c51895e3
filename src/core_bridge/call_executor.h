#pragma once
// Runs core operations by number: encodes the handle and arguments into a core-owned byte vector,
// dispatches it synchronously or with a single-use reply port, and decodes the reply into a value
// or raises one of the bridge's failures. There is no timeout: an asynchronous call completes only
// when the core answers.
//
// A wrapper per operation calls this with its number, an encode step, the value decoder of its
// result type and, for operations that declare `KavroError`, the error decoder:
//
//   QString version(CallExecutor& exec, ...) {
//     return exec.callSync<QString>(311, [&](WireWriter& w) { /* handle, arguments */ }, &readString);
//   }
//
// Encoders and decoders are plain functions, so one instantiation serves every operation with the
// same result type.

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

#include "core_bridge/function_ref.h"
#include "core_bridge/wire/wire_reader.h"
#include "core_bridge/wire/wire_writer.h"

namespace kavro {

class NativeBinding;

// Writes the handle and the arguments, in wire order.
using EncodeStep = FunctionRef<void(WireWriter&)>;
// Decodes the payload of a value reply into the caller's result.
using ValueSink = FunctionRef<void(WireReader&)>;
// Decodes the payload of an error reply and throws it (the generated `KavroError` decoder throws the
// decoded error). If it returns instead, the reply counts as unusable.
using ErrorDecoder = void (*)(WireReader&);

// Reply decoding shared by calls and streams: the action byte, then value, error, stream closed
// or panic. Decoding failures propagate unchanged.
void decodeReply(const uint8_t* data, qsizetype size, ValueSink onValue, ErrorDecoder onError);

// The reply of an asynchronous call: its open single-use port and, once posted, the message.
// Awaiting it yields the message on the UI thread. Dropping it before the message arrives closes
// the port.
class PendingReply {
 public:
  PendingReply(PendingReply&& other) noexcept;
  PendingReply& operator=(PendingReply&&) = delete;
  PendingReply(const PendingReply&) = delete;
  ~PendingReply();

  qint64 port() const { return port_; }

  struct Slot;
  class Awaiter {
   public:
    explicit Awaiter(Slot& slot) : slot_(slot) {}
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> waiter) noexcept;
    QByteArray await_resume();

   private:
    Slot& slot_;
  };
  Awaiter operator co_await() & { return Awaiter(*slot_); }

 private:
  friend class CallExecutor;
  PendingReply();
  qint64 port_ = 0;
  std::shared_ptr<Slot> slot_;
};

class CallExecutor {
 public:
  explicit CallExecutor(NativeBinding& binding);

  // Synchronous: holds the UI thread until the core answers. A BridgeException raised while
  // encoding passes unchanged; any other becomes a CorePanic "EXECUTE_SYNC_ABORT ...". The reply is
  // released exactly once, after decoding, whether decoding succeeded or not.
  void runSync(qint32 operation, EncodeStep encode, ValueSink onValue, ErrorDecoder onError);

  template <typename T>
  T callSync(qint32 operation, EncodeStep encode, T (*decode)(WireReader&), ErrorDecoder onError = nullptr) {
    std::optional<T> out;
    runSync(
        operation, encode, [&](WireReader& r) { out.emplace(decode(r)); }, onError);
    return std::move(*out);
  }
  // An operation whose result is nothing.
  void callSync(qint32 operation, EncodeStep encode, ErrorDecoder onError = nullptr) {
    runSync(
        operation, encode, [](WireReader&) {}, onError);
  }

  // Asynchronous, first half: opens a single-use reply port, encodes and dispatches at once. An
  // encoding failure is raised here, to the caller directly, after closing the port.
  PendingReply dispatchAsync(qint32 operation, EncodeStep encode);

  // Asynchronous: dispatches before returning (so the arguments may be temporaries), then the task
  // completes with the decoded value when the core posts the reply.
  template <typename T>
  QCoro::Task<T> callAsync(qint32 operation, EncodeStep encode, T (*decode)(WireReader&),
                           ErrorDecoder onError = nullptr) {
    return awaitReply<T>(dispatchAsync(operation, encode), decode, onError);
  }
  QCoro::Task<void> callAsync(qint32 operation, EncodeStep encode, ErrorDecoder onError = nullptr);

  NativeBinding& binding() { return binding_; }

 private:
  template <typename T>
  static QCoro::Task<T> awaitReply(PendingReply reply, T (*decode)(WireReader&), ErrorDecoder onError) {
    const QByteArray message = co_await reply;
    std::optional<T> out;
    decodeReply(
        reinterpret_cast<const uint8_t*>(message.constData()), message.size(),
        [&](WireReader& r) { out.emplace(decode(r)); }, onError);
    co_return std::move(*out);
  }
  static QCoro::Task<void> awaitNothing(PendingReply reply, ErrorDecoder onError);

  NativeBinding& binding_;
};

// Value decoders of the type words, for result types that are a bare type word.
bool readBool(WireReader& r);
qint32 readI32(WireReader& r);
quint16 readU16(WireReader& r);
quint32 readU32(WireReader& r);
qint64 readI64(WireReader& r);
quint64 readU64(WireReader& r);
double readF64(WireReader& r);
QString readString(WireReader& r);
QByteArray readBytes(WireReader& r);
QStringList readStringList(WireReader& r);
std::optional<QString> readOptString(WireReader& r);

}  // namespace kavro
