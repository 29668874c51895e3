#include "simcore/runtime.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <list>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core_bridge/generated/codec/error.h"
#include "core_bridge/wire/failure.h"
#include "simcore/store.h"

namespace simcore {

// What work set aside gave a call, in the order its handler asked.
struct AsideGiven {
  QByteArray inputs;
  std::shared_ptr<void> value;
  std::exception_ptr error;
};

// One run of a handler: what the work of its earlier runs gave, and how often the call was put aside.
struct AsideRun {
  std::vector<AsideGiven> given;
  std::size_t rounds = 0;
  std::size_t asked = 0;
};

namespace {

constexpr uint8_t kActionValue = 0;
constexpr uint8_t kActionError = 1;
constexpr uint8_t kActionPanic = 3;

// The call whose handler runs on this thread.
thread_local Call* runningCall = nullptr;

struct RunningScope {
  explicit RunningScope(Call& call) : previous(std::exchange(runningCall, &call)) {}
  ~RunningScope() { runningCall = previous; }
  Call* previous;
};

// A call is put aside this many times at most; after that, what it asks for is done on the worker.
constexpr std::size_t kAsideRounds = 4;

thread_local AsideRun* asideRun = nullptr;

struct AsideScope {
  explicit AsideScope(AsideRun& run) : previous(std::exchange(asideRun, &run)) {}
  ~AsideScope() { asideRun = previous; }
  AsideRun* previous;
};

// Thrown through a handler by setAside; the runtime catches it and puts the call aside. Not a
// std::exception, so that nothing on the way mistakes it for a failure.
struct AsideNeeded {
  std::size_t index;
  QByteArray inputs;
  std::function<std::shared_ptr<void>()> work;
};

}  // namespace

std::shared_ptr<void> setAsideErased(const QByteArray& inputs, std::function<std::shared_ptr<void>()> work) {
  AsideRun* run = asideRun;
  if (run == nullptr || runningCall == nullptr || !runningCall->asynchronous()) return work();
  const std::size_t index = run->asked++;
  if (index < run->given.size() && run->given[index].inputs == inputs) {
    const AsideGiven& given = run->given[index];
    if (given.error) std::rethrow_exception(given.error);
    return given.value;
  }
  if (run->rounds >= kAsideRounds) return work();
  throw AsideNeeded{index, inputs, std::move(work)};
}

Instance::~Instance() = default;

Call::Call(int32_t operation, const uint8_t* args, qsizetype size, Instance* instance, int64_t port)
    : operation_(operation), args_(args, size, kavro::WireReader::Source::arguments), instance_(instance), port_(port) {}

Call::~Call() = default;

kavro::WireWriter& Call::begin(uint8_t action) {
  // Replies live in malloc'd memory: the release entry point frees them with free().
  reply_ = std::make_unique<kavro::WireWriter>(kavro::WireWriter::onHeap(64));
  action_ = action;
  reply_->writeU8(action);
  return *reply_;
}

kavro::WireWriter& Call::value() {
  return begin(kActionValue);
}
kavro::WireWriter& Call::error() {
  return begin(kActionError);
}
void Call::panic(const QString& message) {
  begin(kActionPanic).writeString(message);
}

DeferredReply Call::defer() {
  if (port_ < 0)
    throw kavro::StateFailure(QStringLiteral("operation %1: only an asynchronous call can answer later")
                                  .arg(operation_));
  if (deferred_) throw kavro::StateFailure(QStringLiteral("operation %1 deferred twice").arg(operation_));
  deferred_ = true;
  return DeferredReply(operation_, port_);
}

Call& Call::running() {
  if (runningCall == nullptr) throw kavro::StateFailure(QStringLiteral("no operation is running here"));
  return *runningCall;
}

DeferredReply::DeferredReply(int32_t operation, int64_t port)
    : reply_(std::make_unique<Call>(operation, nullptr, 0, nullptr)), port_(port) {}

DeferredReply::DeferredReply(DeferredReply&& other) noexcept
    : reply_(std::move(other.reply_)), port_(other.port_) {}

DeferredReply::~DeferredReply() {
  if (!reply_) return;
  try {
    reply_->panic(QStringLiteral("operation %1 gave no reply").arg(reply_->operation()));
    send();
  } catch (...) {
    // nothing may leave a destructor; the caller's own time limit ends its wait
  }
}

kavro::WireWriter& DeferredReply::value() {
  return reply_->value();
}

kavro::WireWriter& DeferredReply::error() {
  return reply_->error();
}

void DeferredReply::send() {
  if (!reply_) throw kavro::StateFailure(QStringLiteral("a deferred reply is sent once"));
  const std::unique_ptr<Call> call = std::move(reply_);
  const kavro::WireWriter::Finished reply = call->takeReply();
  Runtime::instance().deliver(call->operation(), port_, reply);
  std::free(reply.data);
}

bool Call::refuseUnreadArguments(const char* operation) {
  argumentsRead_ = true;
  if (args_.remaining() == 0) return false;
  panic(QStringLiteral("%1 left %2 argument bytes unread")
            .arg(QLatin1String(operation))
            .arg(args_.remaining()));
  return true;
}

kavro::WireWriter::Finished Call::takeReply() {
  if (!reply_) panic(QStringLiteral("operation %1 gave no reply").arg(operation_));
  return reply_->finish();
}

struct Runtime::Impl {
  struct Entry {
    std::unique_ptr<Instance> instance;
    int32_t count;
    // Of `count`, those taken for calls (retain) that no call has claimed yet.
    int32_t unclaimed = 0;
  };
  struct Job {
    int32_t operation;
    int64_t port;
    uint8_t* vector;
    int32_t length;
    std::function<void()> work;  // instead of a call: what Runtime::later was given
    const void* holds = nullptr;  // the instance whose count the call holds, claimed as it was queued
  };

  // Held around every handler but a read's: one handler runs at a time. Recursive: simcore's own
  // work may run an operation's code. The outermost of simcore's locks (see runtime.h).
  std::recursive_mutex lock;
  // Held briefly around the table, the instances and the test controls, never while waiting for
  // `lock`, so that a read finds its operation and instance while a handler runs. A leaf.
  mutable std::mutex tableLock;
  std::unordered_map<int32_t, Operation> table;
  std::unordered_map<const void*, Entry> instances;
  std::atomic<KavroCorePostFn> post{nullptr};
  std::atomic<Fault> fault{Fault::none};

  // Throws once where a test injected a fault.
  void faultPoint(Fault here) {
    Fault expected = here;
    if (fault.compare_exchange_strong(expected, Fault::none))
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "injected fault");
  }
  // Guarded by `tableLock`.
  std::unordered_map<int32_t, Interception> interceptions;
  struct Held {
    int64_t port;
    QByteArray reply;
  };
  std::vector<Held> held;

  // The worker's queue of asynchronous calls, in dispatch order. A leaf.
  std::mutex queueLock;
  std::condition_variable wake;
  std::condition_variable idle;
  std::deque<Job> queue;
  bool busy = false;
  bool stopping = false;
  std::thread worker;
  // Threads of runAside; finished ones are joined by the next runAside or by shutdown().
  struct Aside {
    std::thread thread;
    bool done = false;
  };
  std::list<Aside> aside;
  int asideRunning = 0;
  // Threads waiting in drain(): the worker tells them when it goes idle, and nobody else.
  int draining = 0;

  bool idleNow() const { return queue.empty() && !busy && asideRunning == 0; }

  // Drops one count; the instance goes with the last, under the handlers' lock, since its state is
  // what handlers use.
  void dropCount(const void* address) {
    std::unique_ptr<Instance> gone;
    {
      std::lock_guard held(tableLock);
      auto it = instances.find(address);
      if (it == instances.end()) return;  // not ours: ignore rather than touch unknown memory
      if (--it->second.count > 0) return;
      gone = std::move(it->second.instance);
      instances.erase(it);
    }
    std::lock_guard guard(lock);
    gone.reset();
  }

  // The count a call on the instance at `address` holds for its run: one taken for it, else one of its
  // own. Guarded by `tableLock`. Null when no such instance lives.
  Instance* claimCount(const void* address) {
    auto it = instances.find(address);
    if (it == instances.end()) return nullptr;
    if (it->second.unclaimed > 0)
      --it->second.unclaimed;
    else
      ++it->second.count;
    return it->second.instance.get();
  }

  // The instance a queued call names: the handle at the start of its vector.
  const void* namedInstance(int32_t number, const uint8_t* vector, int32_t length) {
    auto it = table.find(number);
    if (it == table.end() || it->second.receiver != Receiver::Instance || length < 8) return nullptr;
    kavro::WireReader head(vector, length);
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(head.readU64()));
  }

  // A call put aside (setAside) while its work runs on a thread of its own: it holds a count of its
  // instance and a copy of its arguments, and runs again on the worker with what the work gave. If it
  // never does (the runtime shut down first), its caller hears a panic and the count is dropped.
  struct Waiting {
    Impl* impl;
    int32_t operation;
    int64_t port;
    QByteArray args;
    const void* address;
    AsideRun run;
    bool resumed = false;

    void resume() {
      resumed = true;
      const kavro::WireWriter::Finished reply = impl->run(
          operation, reinterpret_cast<const uint8_t*>(args.constData()), int32_t(args.size()), port, &run, address);
      if (reply.data != nullptr) impl->deliver(operation, port, reply);
      std::free(reply.data);
    }
    ~Waiting() {
      if (resumed) return;
      try {
        Call call(operation, nullptr, 0, nullptr);
        call.panic(QStringLiteral("operation %1 stopped before it could go on").arg(operation));
        const kavro::WireWriter::Finished reply = call.takeReply();
        impl->deliver(operation, port, reply);
        std::free(reply.data);
        if (address != nullptr) impl->dropCount(address);
      } catch (...) {
        // nothing may leave a destructor; the caller's own time limit ends its wait
      }
    }
  };

  // Puts a call aside for `needed`: the work on a thread of its own, then the call again on the worker.
  // False when it could not be (no memory): the call has not been answered.
  bool putAside(int32_t number, const uint8_t* args, int32_t length, int64_t port, const void* address,
                const AsideRun& run, AsideNeeded needed) {
    std::shared_ptr<Waiting> waiting;
    try {
      waiting = std::make_shared<Waiting>();
      waiting->impl = this;
      waiting->operation = number;
      waiting->port = port;
      waiting->args = QByteArray(reinterpret_cast<const char*>(args), length);
      waiting->address = nullptr;
      waiting->run.given = run.given;
      waiting->run.given.resize(needed.index);
      waiting->run.rounds = run.rounds + 1;
    } catch (...) {
      return false;
    }
    if (address != nullptr) {
      std::lock_guard held(tableLock);
      auto it = instances.find(address);
      if (it != instances.end()) {
        ++it->second.count;
        waiting->address = address;
      }
    }
    try {
      Runtime::instance().runAside([waiting, needed = std::move(needed)]() mutable {
        AsideGiven given{needed.inputs, {}, {}};
        try {
          given.value = needed.work();
        } catch (...) {
          given.error = std::current_exception();
        }
        needed.work = nullptr;
        waiting->run.given.push_back(std::move(given));
        Runtime::instance().later([waiting] { waiting->resume(); });
      });
    } catch (...) {
      // no thread for the work: the waiting call answers with a panic as it goes
    }
    return true;
  }

  // A deferred call gives no reply here (null data): its DeferredReply posts it, as a call put aside
  // gives it when it runs again. `resumed`: what its work gave a call put aside. `held`: the instance
  // whose count the call already holds (claimed as it was queued), which it drops when done.
  kavro::WireWriter::Finished run(int32_t number, const uint8_t* args, int32_t length, int64_t port = -1,
                                  const AsideRun* resumed = nullptr, const void* held = nullptr) {
    std::optional<Operation> found;
    {
      std::lock_guard held(tableLock);
      auto it = this->table.find(number);
      if (it != this->table.end()) found = it->second;
    }
    if (!found) {
      if (held != nullptr) dropCount(held);
      Call call(number, nullptr, 0, nullptr);
      call.panic(QStringLiteral("unknown operation %1").arg(number));
      return call.takeReply();
    }
    const Operation& op = *found;
    // A read runs beside whatever handler holds the lock; everything else waits its turn.
    std::unique_lock turn(lock, std::defer_lock);
    std::optional<Store::Reading> reading;
    if (op.mode == Mode::Read)
      reading.emplace();
    else
      turn.lock();
    kavro::WireReader head(args, length);
    const void* address = nullptr;
    Instance* instance = nullptr;
    if (op.receiver == Receiver::Instance) {
      if (head.remaining() < 8) {
        Call call(number, nullptr, 0, nullptr);
        call.panic(QStringLiteral("%1: the call carries no core instance").arg(QLatin1String(op.name)));
        return call.takeReply();
      }
      address = reinterpret_cast<const void*>(static_cast<uintptr_t>(head.readU64()));
      std::lock_guard guard(tableLock);
      if (held == address) {
        auto known = instances.find(address);
        instance = known == instances.end() ? nullptr : known->second.instance.get();
      } else {
        instance = claimCount(address);
      }
      // Only a count this call holds is dropped when it is done.
      if (instance == nullptr) address = nullptr;
    }
    Call call(number, args + head.offset(), length - head.offset(), instance, port);
    if (op.receiver == Receiver::Instance && instance == nullptr) {
      call.panic(QStringLiteral("%1: unknown core instance").arg(QLatin1String(op.name)));
      return call.takeReply();
    }
    AsideRun aside;
    if (resumed != nullptr) aside = *resumed;
    bool putAsideNow = false;
    if (answerIntercepted(call)) {
      // the test controls answered instead of the handler
    } else
      try {
        const RunningScope running(call);
        const AsideScope asking(aside);
        op.handler(call);
        if (call.deferred()) {
          // the reply goes out when the work set aside sends it
        } else if (!call.replied()) {
          call.panic(QStringLiteral("%1 gave no reply").arg(QLatin1String(op.name)));
        } else if (!call.panicked()) {
          call.refuseUnreadArguments(op.name);
        }
      } catch (AsideNeeded& needed) {
        putAsideNow = putAside(number, args, length, port, address, aside, std::move(needed));
        if (!putAsideNow) call.panic(QStringLiteral("%1: no memory to put the call aside").arg(QLatin1String(op.name)));
      } catch (const kavro::TextFailure& e) {
        qWarning("simcore: %s refused: %s", op.name, qPrintable(e.message()));
        if (!call.replied() && op.errors == Errors::Typed) {
          // Text the caller sent that no text can be: its input is refused, the core is fine. Where in
          // the arguments it was is for the log; the caller gets the core's message for it.
          kavro::codec::encodeKavroError(
              call.error(), kavro::KavroError::validation(kavro::refusedField(call.args().argument()),
                                                          QString::fromLatin1(kTextRefused)));
        } else {
          call.panic(QStringLiteral("%1: %2").arg(QLatin1String(op.name), e.message()));
        }
      } catch (const kavro::KavroError& e) {
        // Only an operation without a typed error gets here (the glue answers the others' errors).
        call.panic(QStringLiteral("%1: %2").arg(QLatin1String(op.name), e.message()));
      } catch (const kavro::Failure& e) {
        // Bytes that do not decode as the operation's arguments (a count or a read past their end, a
        // tag or index without a value): a malformed frame, said as one.
        const bool decoding = dynamic_cast<const kavro::RangeFailure*>(&e) != nullptr ||
                              dynamic_cast<const kavro::FormatFailure*>(&e) != nullptr ||
                              dynamic_cast<const kavro::UnimplementedFailure*>(&e) != nullptr;
        if (decoding && !call.argumentsRead())
          call.panic(QStringLiteral("%1: malformed arguments: %2").arg(QLatin1String(op.name), e.message()));
        else
          call.panic(QStringLiteral("%1: %2").arg(QLatin1String(op.name), e.message()));
      } catch (const std::exception& e) {
        call.panic(QStringLiteral("%1: %2").arg(QLatin1String(op.name), QString::fromUtf8(e.what())));
      }
    reading.reset();
    if (call.deferred() || putAsideNow) {
      if (address != nullptr) dropCount(address);
      return {nullptr, 0, 0};
    }
    kavro::WireWriter::Finished reply = call.takeReply();
    if (address != nullptr) dropCount(address);  // the count the call carried
    return reply;
  }

  // Drops the count held by a call that will never run.
  void dropJob(const Job& job) {
    if (job.work) return;
    if (job.holds != nullptr) dropCount(job.holds);
    std::free(job.vector);
  }

  // A chosen error or panic in place of the handler's answer.
  bool answerIntercepted(Call& call) {
    std::lock_guard guard(tableLock);
    auto it = interceptions.find(call.operation());
    if (it == interceptions.end()) return false;
    const Interception& i = it->second;
    if (i.kind == Interception::Kind::Fail) {
      kavro::WireWriter& w = call.error();
      for (char byte : i.payload) w.writeU8(static_cast<uint8_t>(byte));
      return true;
    }
    if (i.kind == Interception::Kind::Panic) {
      call.panic(QString::fromUtf8(i.payload));
      return true;
    }
    return false;
  }

  // What happens to an asynchronous reply once its call has run: nothing special, dropped or held.
  std::optional<Interception::Kind> afterRun(int32_t number) {
    std::lock_guard guard(tableLock);
    auto it = interceptions.find(number);
    if (it == interceptions.end()) return std::nullopt;
    return it->second.kind;
  }

  void workLoop() {
    std::unique_lock queued(queueLock);
    for (;;) {
      wake.wait(queued, [this] { return stopping || !queue.empty(); });
      if (stopping) return;
      Job job = std::move(queue.front());
      queue.pop_front();
      busy = true;
      queued.unlock();
      if (job.work) {
        runLater(job.work);
      } else {
        const kavro::WireWriter::Finished reply =
            run(job.operation, job.vector, job.length, job.port, nullptr, job.holds);
        std::free(job.vector);
        if (reply.data != nullptr) deliver(job.operation, job.port, reply);
        std::free(reply.data);
      }
      queued.lock();
      busy = false;
      if (draining > 0 && idleNow()) idle.notify_all();
    }
  }

  void runLater(const std::function<void()>& work) {
    std::lock_guard guard(lock);
    try {
      work();
    } catch (...) {
      // nobody waits for it: what it leaves undone is done by the next call that needs it
    }
  }

  void deliver(int32_t operation, int64_t port, const kavro::WireWriter::Finished& reply) {
    const std::optional<Interception::Kind> kind = afterRun(operation);
    if (kind == Interception::Kind::Hold) {
      std::lock_guard guard(tableLock);
      held.push_back({port, QByteArray(reinterpret_cast<const char*>(reply.data), reply.length)});
    } else if (kind == Interception::Kind::Drop) {
      // the caller never hears back, as if the core had lost the call
    } else if (KavroCorePostFn poster = post.load()) {
      const KavroCoreMessage message{reply.data, reply.length};
      poster(port, &message);  // a closed port (caller gone) just refuses it
    }
  }

  // Takes the finished aside threads out of the list, to be joined without the queue lock.
  std::list<Aside> takeFinishedAside() {
    std::list<Aside> finished;
    for (auto it = aside.begin(); it != aside.end();) {
      auto next = std::next(it);
      if (it->done) finished.splice(finished.end(), aside, it);
      it = next;
    }
    return finished;
  }
};

Runtime::Runtime() : impl_(std::make_unique<Impl>()) {}

Runtime::~Runtime() {
  shutdown();
}

Runtime& Runtime::instance() {
  static Runtime runtime;
  return runtime;
}

void Runtime::registerOperation(const Operation& op) {
  std::lock_guard guard(impl_->tableLock);
  impl_->table.insert_or_assign(op.number, op);
}

const Operation* Runtime::operation(int32_t number) const {
  std::lock_guard guard(impl_->tableLock);
  auto it = impl_->table.find(number);
  return it == impl_->table.end() ? nullptr : &it->second;
}

Instance* Runtime::adoptInstance(std::unique_ptr<Instance> instance) {
  Instance* address = instance.get();
  std::lock_guard guard(impl_->tableLock);
  impl_->instances.emplace(address, Impl::Entry{std::move(instance), 1});
  return address;
}

int32_t Runtime::instanceCount(const void* address) const {
  std::lock_guard guard(impl_->tableLock);
  auto it = impl_->instances.find(address);
  return it == impl_->instances.end() ? 0 : it->second.count;
}

int32_t Runtime::liveInstances() const {
  std::lock_guard guard(impl_->tableLock);
  return static_cast<int32_t>(impl_->instances.size());
}

KavroCorePostFn Runtime::setPost(KavroCorePostFn post) {
  impl_->faultPoint(Fault::registerPost);
  return impl_->post.exchange(post);
}

void Runtime::injectFault(Fault fault) {
  impl_->fault.store(fault);
}

void Runtime::retain(const void* address) {
  impl_->faultPoint(Fault::retain);
  std::lock_guard guard(impl_->tableLock);
  auto it = impl_->instances.find(address);
  if (it == impl_->instances.end()) return;
  ++it->second.count;
  ++it->second.unclaimed;
}

void Runtime::release(const void* address) {
  impl_->faultPoint(Fault::release);
  impl_->dropCount(address);
}

kavro::WireWriter::Finished Runtime::dispatchSync(int32_t operation, const uint8_t* args, int32_t length) {
  return impl_->run(operation, args, length);
}

void Runtime::dispatchAsync(int32_t operation, int64_t port, uint8_t* vector, int32_t length) {
  // The count the call carries is claimed now, in the order calls come, not when it runs.
  const void* holds = nullptr;
  {
    std::lock_guard guard(impl_->tableLock);
    const void* named = impl_->namedInstance(operation, vector, length);
    if (named != nullptr && impl_->claimCount(named) != nullptr) holds = named;
  }
  try {
    std::lock_guard queued(impl_->queueLock);
    // The worker first: if it cannot start, the call was never queued and its caller keeps the vector.
    // While a shutdown is under way the call waits in the queue and is dropped with the rest.
    if (!impl_->stopping && !impl_->worker.joinable()) {
      impl_->faultPoint(Fault::workerStart);
      impl_->worker = std::thread([impl = impl_.get()] { impl->workLoop(); });
    }
    impl_->queue.push_back({operation, port, vector, length, {}, holds});
  } catch (...) {
    if (holds != nullptr) impl_->dropCount(holds);
    throw;
  }
  // Woken once the lock is free: woken under it, the worker ran only to sleep again on the lock.
  impl_->wake.notify_one();
}

void Runtime::deliver(int32_t operation, int64_t port, const kavro::WireWriter::Finished& reply) {
  impl_->deliver(operation, port, reply);
}

void Runtime::runAside(std::function<void()> work) {
  std::list<Impl::Aside> finished;
  {
    std::lock_guard queued(impl_->queueLock);
    finished = impl_->takeFinishedAside();
    Impl::Aside& slot = impl_->aside.emplace_back();
    ++impl_->asideRunning;
    slot.thread = std::thread([impl = impl_.get(), &slot, work = std::move(work)]() mutable {
      try {
        work();
      } catch (...) {
        // the work answers its own call; a DeferredReply dropped on the way still answers with a panic
      }
      work = nullptr;  // what it holds (a DeferredReply) goes before the runtime hears it is done
      std::lock_guard done(impl->queueLock);
      slot.done = true;
      --impl->asideRunning;
      if (impl->idleNow()) impl->idle.notify_all();
    });
  }
  for (Impl::Aside& a : finished) a.thread.join();
}

bool Runtime::post(int64_t port, const uint8_t* data, int32_t length) {
  KavroCorePostFn poster = impl_->post.load();
  if (poster == nullptr) return false;
  const KavroCoreMessage message{data, length};
  return poster(port, &message);
}

void Runtime::exclusive(void (*work)()) {
  std::lock_guard guard(impl_->lock);
  work();
}

void Runtime::later(std::function<void()> work) {
  {
    std::lock_guard queued(impl_->queueLock);
    if (!impl_->stopping && !impl_->worker.joinable()) {
      impl_->faultPoint(Fault::workerStart);
      impl_->worker = std::thread([impl = impl_.get()] { impl->workLoop(); });
    }
    impl_->queue.push_back({0, -1, nullptr, 0, std::move(work)});
  }
  impl_->wake.notify_one();
}

void Runtime::intercept(int32_t number, Interception interception) {
  std::lock_guard guard(impl_->tableLock);
  impl_->interceptions.insert_or_assign(number, std::move(interception));
}

void Runtime::clearInterceptions() {
  std::lock_guard guard(impl_->tableLock);
  impl_->interceptions.clear();
}

int Runtime::releaseHeld() {
  std::vector<Impl::Held> held;
  {
    std::lock_guard guard(impl_->tableLock);
    held.swap(impl_->held);
  }
  for (const Impl::Held& h : held)
    post(h.port, reinterpret_cast<const uint8_t*>(h.reply.constData()), int32_t(h.reply.size()));
  return int(held.size());
}

void Runtime::shutdown() {
  std::thread worker;
  std::list<Impl::Aside> aside;
  {
    std::lock_guard queued(impl_->queueLock);
    aside.swap(impl_->aside);
    if (!impl_->worker.joinable()) {
      // no worker: only threads set aside may be left to finish
    } else {
      impl_->stopping = true;
      worker = std::move(impl_->worker);
    }
  }
  for (Impl::Aside& a : aside) a.thread.join();
  if (!worker.joinable()) return;
  impl_->wake.notify_all();
  worker.join();
  std::deque<Impl::Job> dropped;
  {
    std::lock_guard queued(impl_->queueLock);
    dropped.swap(impl_->queue);
    impl_->stopping = false;
  }
  for (const Impl::Job& job : dropped) impl_->dropJob(job);
  impl_->idle.notify_all();
}

void Runtime::drain() {
  std::unique_lock queued(impl_->queueLock);
  ++impl_->draining;
  impl_->idle.wait(queued, [this] { return impl_->idleNow(); });
  --impl_->draining;
}

}  // namespace simcore
