#pragma once
// A stream argument of a core operation: a receive port whose number goes to the core as decimal
// text, and the single-listener item stream its messages turn into. Each message is a reply (value,
// error, stream closed, panic); a value is an item, a close ends the stream, and any failure is
// delivered once as the stream's error and ends it. Items are buffered until someone listens.
//
//   StreamArgument<RealtimeMessage> messages(&decodeRealtimeMessage);
//   co_await bridge.startRealtime(messages.port(), ...);   // sets the port up
//   Stream<RealtimeMessage> s = messages.stream();           // once
//
// The port closes when the stream ends, when its listener cancels, or when the argument goes away
// without its stream having been taken (the call failed, nobody can listen any more).

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <utility>

#include "core_bridge/call_executor.h"
#include "core_bridge/function_ref.h"
#include "toolkit/stream.h"

namespace kavro {

namespace detail {

// The type-free half of a stream argument.
struct StreamPortBase {
  qint64 port = 0;
  // Turns one port message into an item, or ends the stream: `onEnd` with null for a close, with the
  // failure otherwise.
  static void handle(const QByteArray& message, ValueSink onItem,
                     FunctionRef<void(std::exception_ptr)> onEnd);
  static void closePort(qint64 port);
  static qint64 openPort(std::function<void(const QByteArray&)> handler);
  [[noreturn]] static void notReady();
  [[noreturn]] static void alreadyTaken();
};

}  // namespace detail

template <class T>
class StreamArgument {
 public:
  using Decode = T (*)(WireReader&);

  explicit StreamArgument(Decode decode) : decode_(decode) {}
  StreamArgument(StreamArgument&& other) noexcept
      : decode_(other.decode_), sink_(std::move(other.sink_)), taken_(other.taken_) {}
  StreamArgument& operator=(StreamArgument&&) = delete;
  StreamArgument(const StreamArgument&) = delete;
  ~StreamArgument() {
    if (sink_ && !taken_) sink_->finish(nullptr);
  }

  // The number of the port the core posts to; sets the argument up on first use.
  qint64 port() {
    if (!sink_) setUp();
    return sink_->port;
  }
  bool isSetUp() const { return sink_ != nullptr; }

  // The item stream, once: a StateFailure before the argument went to the core, and when taken twice.
  Stream<T> stream() {
    if (!sink_) detail::StreamPortBase::notReady();
    if (taken_) detail::StreamPortBase::alreadyTaken();
    taken_ = true;
    return sink_->controller.stream();
  }

  // Ends the stream with `error` (the call that carried the argument failed) and closes the port.
  void fail(std::exception_ptr error) {
    if (sink_) sink_->finish(std::move(error));
  }

  // Hands the stream out now and watches `call`, the operation that carries this argument: when the
  // call fails, the failure becomes the stream's error, so a listener never waits on a refused
  // subscription.
  Stream<T> detach(QCoro::Task<void> call) {
    Stream<T> out = stream();
    watch(sink_, std::move(call));
    return out;
  }

 private:
  struct Sink : detail::StreamPortBase {
    StreamController<T> controller;
    void finish(std::exception_ptr error) {
      if (error) controller.addError(std::move(error));
      controller.close();
      closePort(port);  // drops the port's handler, and with it this sink
    }
  };

  void setUp() {
    auto sink = std::make_shared<Sink>();
    const Decode decode = decode_;
    // The port's handler owns the sink: it lives while messages can arrive.
    sink->port = detail::StreamPortBase::openPort([sink, decode](const QByteArray& message) {
      Sink& s = *sink;
      detail::StreamPortBase::handle(
          message, [&](WireReader& r) { s.controller.add(decode(r)); },
          [&](std::exception_ptr error) { s.finish(std::move(error)); });
    });
    const qint64 port = sink->port;
    sink->controller.onCancel([port] { detail::StreamPortBase::closePort(port); });
    sink_ = std::move(sink);
  }

  static QCoro::Task<void> watch(std::shared_ptr<Sink> sink, QCoro::Task<void> call) {
    try {
      co_await std::move(call);
    } catch (...) {
      sink->finish(std::current_exception());
    }
  }

  Decode decode_;
  std::shared_ptr<Sink> sink_;
  bool taken_ = false;
};

}  // namespace kavro
