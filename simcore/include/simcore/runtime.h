#pragma once
// simcore's call runtime: the dispatch table by operation number, the instances with their counts,
// and the worker thread that runs asynchronous operations in dispatch order and posts their replies.
//
// An operation is a handler registered under its number. The runtime reads the handle (for
// operations on an instance), gives the handler the argument cursor and takes the reply it writes:
//
//   void version(simcore::Call& call) { call.value().writeString(QStringLiteral("simcore 0.1.0")); }
//   Runtime::instance().registerOperation({311, "version", Mode::Sync, Receiver::Instance, &version});
//
// Synchronous operations run on the caller's thread, asynchronous ones on the worker thread; either
// way one handler runs at a time (the runtime's lock is held around it), so handlers need no locks
// of their own. A read (Mode::Read) is the exception: a synchronous operation that runs beside the
// handler that holds the lock, reading the store's read side (Store::Reading), so that the caller's
// thread never waits for a running write; its handler reads only the store and state that is safe
// to read from any thread, and cannot write. The schema says which synchronous operations are reads.
// A handler that throws answers with a panic reply carrying the exception's text; one that leaves
// arguments unread, or writes no reply, answers with a panic as well (the generated handlers check
// their arguments before they act). A number without a handler answers with a panic. The runtime
// knows no operation of its own: the library's entry (entry_points.cpp) puts simcore's operations
// into the table when the library loads, before any call can come.
//
// simcore's locks, in the one order they are taken (a thread holding one takes only those below it):
//   1. the runtime's handler lock: one handler at a time (a read takes none);
//   2. a store's write lock: a write's transaction (Store::write; a read of ":memory:" takes it too);
//   3. a store's read-side lock: one reader at a time (Store::Reading);
//   4. the device side's lock: the LAN link and the signed-in role (DeviceSync);
//   5. the leaves, which take none of these while held: the session's, the runtime's table and queue
//      locks, the feeds', the clock's, the open sites', the online orders' schedule, the secrets'.
// So a read, which holds 3 (and 2 on ":memory:") and at most 4 under it, never waits for a write on a
// lock the write holds while it waits for the read.

#include <QByteArray>
#include <QString>

#include <kavro/core_abi.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "core_bridge/wire/bounds.h"
#include "core_bridge/wire/wire_reader.h"
#include "core_bridge/wire/wire_writer.h"
#include "simcore/export.h"

namespace simcore {

// The core's message for a text argument that no stored text can be (a NUL, bad UTF-8): the answer,
// as KavroError.validation, of any call whose arguments hold one that can answer an error (the
// front-end has a sentence for it).
using kavro::kTextRefused;

// A core instance. It lives while any count is held: the front-end's own, and one carried by each
// call in flight. A call claims one count that was taken for it (retain) and drops it when done; a
// frame that names the instance with no such count pending holds one of its own for its run instead,
// so that it never takes another's. Subclasses hold the instance's state.
class SIMCORE_EXPORT Instance {
 public:
  explicit Instance(int32_t externalSize = 0) : externalSize_(externalSize) {}
  virtual ~Instance();
  // Native memory reported to the front-end with the handle.
  int32_t externalSize() const { return externalSize_; }

 private:
  int32_t externalSize_;
};

class DeferredReply;

class SIMCORE_EXPORT Call {
 public:
  int32_t operation() const { return operation_; }
  // The arguments after the handle.
  kavro::WireReader& args() { return args_; }
  // The instance the call was made on; null for an operation that takes no handle.
  Instance* instance() const { return instance_; }

  // Start the reply: each writes the action byte and returns the writer for the payload. A value
  // reply of an operation without a result writes nothing more. A later start replaces an earlier
  // reply.
  kavro::WireWriter& value();
  kavro::WireWriter& error();
  void panic(const QString& message);

  // Answers with a panic naming `operation` when argument bytes are left unread; true when it did.
  // Marks the arguments as read: a wire failure after it is no longer the caller's malformed frame.
  bool refuseUnreadArguments(const char* operation);
  bool argumentsRead() const { return argumentsRead_; }

  bool replied() const { return reply_ != nullptr; }
  bool panicked() const { return action_ == 3; }
  // Whether the caller waits for the reply on a port (an asynchronous call).
  bool asynchronous() const { return port_ >= 0; }

  // Lets an asynchronous call answer after its handler returned (work that blocks, done on a thread
  // of its own through Runtime::runAside): the reply goes out when the DeferredReply is sent, and
  // whatever the handler writes afterwards is dropped. A StateFailure for a synchronous call.
  DeferredReply defer();
  bool deferred() const { return deferred_; }
  // The call whose handler runs on this thread; a StateFailure outside a handler.
  static Call& running();

  // `port` is where an asynchronous call's reply goes (-1 for a synchronous call).
  Call(int32_t operation, const uint8_t* args, qsizetype size, Instance* instance, int64_t port = -1);
  ~Call();
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  // Hands over the reply bytes (malloc'd): what the runtime returns or posts.
  kavro::WireWriter::Finished takeReply();

 private:
  kavro::WireWriter& begin(uint8_t action);

  int32_t operation_;
  kavro::WireReader args_;
  Instance* instance_;
  std::unique_ptr<kavro::WireWriter> reply_;
  uint8_t action_ = 0;
  int64_t port_;
  bool deferred_ = false;
  bool argumentsRead_ = false;
};

// The reply of a deferred call. value() or error() start it (as on a Call), send() posts it from any
// thread, once. Dropped unsent, it answers with a panic, so the caller is never left waiting.
class SIMCORE_EXPORT DeferredReply {
 public:
  DeferredReply(DeferredReply&&) noexcept;
  DeferredReply& operator=(DeferredReply&&) = delete;
  ~DeferredReply();

  kavro::WireWriter& value();
  kavro::WireWriter& error();
  void send();

 private:
  friend class Call;
  DeferredReply(int32_t operation, int64_t port);
  std::unique_ptr<Call> reply_;  // only its writers are used
  int64_t port_;
};

// Work too slow for the worker that a handler needs before it can go on: a memory-hard derivation of
// a typed PIN. In an asynchronous call the first time a handler asks, the call is put aside: `work`
// runs on a thread of its own while the worker answers other calls, then the handler runs again from
// its start and is given the result here (or what `work` threw, thrown again). So a handler asks
// before it writes anything, and `work` uses only what it captured, which `inputs` describes: when a
// later run asks with other inputs (the store changed in between), the work is done again. Anywhere
// else (a synchronous call, simcore's own work, a test that calls an area) `work` runs here and now.
template <class R>
R setAside(const QByteArray& inputs, std::function<R()> work);

SIMCORE_EXPORT std::shared_ptr<void> setAsideErased(const QByteArray& inputs,
                                                    std::function<std::shared_ptr<void>()> work);

template <class R>
R setAside(const QByteArray& inputs, std::function<R()> work) {
  const std::shared_ptr<void> done =
      setAsideErased(inputs, [work = std::move(work)]() -> std::shared_ptr<void> { return std::make_shared<R>(work()); });
  return *static_cast<const R*>(done.get());
}

using Handler = void (*)(Call& call);
enum class Mode : uint8_t { Sync, Async, Read };
enum class Receiver : uint8_t { Instance, None };
// Whether the operation declares KavroError: one that does not is never answered with an error reply
// (the front-end could not read it); what would have been one is a panic.
enum class Errors : uint8_t { Typed, None };

struct Operation {
  int32_t number;
  const char* name;
  Mode mode;
  Receiver receiver;  // Instance: the handle comes first in the arguments
  Handler handler;
  Errors errors = Errors::Typed;
};

class SIMCORE_EXPORT Runtime {
 public:
  static Runtime& instance();

  // Puts `op` under its number, replacing what was there.
  void registerOperation(const Operation& op);
  // The operation under `number`, or null.
  const Operation* operation(int32_t number) const;

  // Takes a new instance with one count (the front-end's) and returns its address, which is the
  // handle the front-end sends.
  Instance* adoptInstance(std::unique_ptr<Instance> instance);
  // Counts of the instance at `address`, 0 once it is gone (for tests and diagnostics).
  int32_t instanceCount(const void* address) const;
  // How many instances live now (for tests and diagnostics).
  int32_t liveInstances() const;

  // The entry points' side of the runtime. setPost returns the function it replaces.
  KavroCorePostFn setPost(KavroCorePostFn post);
  void retain(const void* address);
  void release(const void* address);
  kavro::WireWriter::Finished dispatchSync(int32_t operation, const uint8_t* args, int32_t length);
  // Takes the vector (freed once the call is done).
  void dispatchAsync(int32_t operation, int64_t port, uint8_t* vector, int32_t length);
  // Posts a message to one of the front-end's ports (stream items); false when the port is closed.
  bool post(int64_t port, const uint8_t* data, int32_t length);
  // Runs `work` on a thread of its own: the blocking part of a deferred call, which must not hold
  // up the worker or the handlers' lock. drain() and shutdown() wait for it.
  void runAside(std::function<void()> work);

  // Runs `work` while no handler runs (under the handlers' lock): what simcore does on its own, on
  // its clock, touches the same store.
  void exclusive(void (*work)());
  // Runs `work` on the worker after the calls already queued, as a handler would run (what a read
  // leaves to be written). Whatever it throws is dropped.
  void later(std::function<void()> work);

  // Test controls (not on the wire): what calls of operation `number` do from now on instead of
  // their handler's answer, until cleared. Drop and Hold apply to asynchronous operations only.
  struct Interception {
    enum class Kind { Fail, Panic, Drop, Hold };
    Kind kind;
    QByteArray payload;  // Fail: the error payload; Panic: the message as UTF-8
  };
  void intercept(int32_t number, Interception interception);
  void clearInterceptions();
  // Posts every held reply, in the order the calls were made; returns how many.
  int releaseHeld();
  // The next call of this entry point's work throws std::system_error, as a thread or lock the
  // system refuses would: for testing that nothing unwinds through the C entry points.
  enum class Fault { none, workerStart, registerPost, retain, release };
  void injectFault(Fault fault);

  // Stops the worker and drops the calls it had not started; a later dispatch starts it again.
  void shutdown();
  // Blocks until every asynchronous call dispatched so far has been run and its reply posted
  // (deferred replies included).
  void drain();

  ~Runtime();

 private:
  friend class DeferredReply;
  // An asynchronous reply on its way out, after the test controls had their say.
  void deliver(int32_t operation, int64_t port, const kavro::WireWriter::Finished& reply);

  Runtime();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace simcore
