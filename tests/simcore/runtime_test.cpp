// simcore's runtime through its own entry points, looked up in the process image as the front-end
// does: the dispatch table, panics, instance counts and the worker's order.
#include <gtest/gtest.h>

#include <kavro/core_abi.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

#include "core_bridge/native_library.h"
#include "simcore/runtime.h"

namespace kavro {
namespace {

template <typename Fn>
Fn entry(const char* symbol) {
  // The cast is unchecked: `Fn` must be the function type that belongs to `symbol`, or the call
  // goes through the wrong signature.
  return reinterpret_cast<Fn>(lookupEntryPoint(ProcessImage(), symbol));
}

// Builds a call's vector the way the core expects it: from its own allocator.
struct Vector {
  // Dispatch takes the buffer over, so the tests do not free it and build a new vector for each
  // call. The capacity travels with it because dispatch asks for it as well as the length.
  uint8_t* data;
  int32_t capacity;
  int32_t length;
};
Vector vectorOf(const QByteArray& bytes) {
  const auto make = entry<KavroCoreNewVectorFn>(KAVRO_CORE_SYM_NEW_VECTOR);
  // At least 8 bytes are asked for, so a call without arguments still has a real buffer. Only
  // `length` tells how much of it is arguments: 4 bytes give capacity 8 and length 4.
  const int32_t capacity = qMax<int32_t>(8, static_cast<int32_t>(bytes.size()));
  uint8_t* data = make(capacity);
  std::memcpy(data, bytes.constData(), bytes.size());
  return {data, capacity, static_cast<int32_t>(bytes.size())};
}

QByteArray callSync(int32_t operation, const QByteArray& args) {
  const Vector v = vectorOf(args);
  const KavroCoreReply reply =
      entry<KavroCoreDispatchSyncFn>(KAVRO_CORE_SYM_DISPATCH_SYNC)(operation, v.data, v.capacity, v.length);
  // This constructor copies the bytes, which has to happen before the reply is released on the
  // next line.
  const QByteArray bytes(reinterpret_cast<const char*>(reply.data), reply.length);
  entry<KavroCoreReleaseReplyFn>(KAVRO_CORE_SYM_RELEASE_REPLY)(reply);
  return bytes;
}

QByteArray panicReply(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  // A panic reply is the byte 3, the text's length as 4 bytes in the machine's own order, then the
  // text in UTF-8. "throws: broken" has 14 bytes, so its reply has 19.
  QByteArray out(1, '\x03');
  const qint32 n = static_cast<qint32>(utf8.size());
  out.append(reinterpret_cast<const char*>(&n), 4);
  return out + utf8;
}

QByteArray handleBytes(const void* instance) {
  // Widened to 64 bits first, so that a handle takes 8 bytes whatever the size of a pointer.
  const quint64 address = reinterpret_cast<quintptr>(instance);
  return QByteArray(reinterpret_cast<const char*>(&address), 8);
}

// Test operations, at numbers the core does not use.
constexpr int32_t kEcho = 9001;
constexpr int32_t kThrows = 9002;
constexpr int32_t kLeavesArgs = 9003;
constexpr int32_t kSilent = 9004;
constexpr int32_t kOnInstance = 9005;
constexpr int32_t kLater = 9006;
constexpr int32_t kForgets = 9007;
constexpr int32_t kDefersSync = 9008;

// ACallSetAsideKeepsItsInstance also registers kSetsAside + 100, so a new operation must keep
// clear of 9109 too.
constexpr int32_t kSetsAside = 9009;
constexpr int32_t kSetsAsideSync = 9010;

// What kLater's work waits for before it answers.
std::shared_future<void> g_laterGate;
// What kSetsAside's work waits for, and how often its handler ran.
std::shared_future<void> g_asideGate;
// Atomic because the handler can run on the worker while the test's own thread resets and reads
// the count.
std::atomic<int> g_asideRuns{0};

void echo(simcore::Call& call) {
  // value() opens a successful reply, whose first byte is 0, before the argument is read. The
  // ShortArguments row shows that a read failing after that point still answers with a panic.
  call.value().writeI32(call.args().readI32());
}
void throws(simcore::Call&) {
  throw std::runtime_error("broken");
}
void leavesArgs(simcore::Call& call) {
  // Opens a valid empty reply, so that the unread arguments are the only thing wrong with the
  // call.
  call.value();
}
void silent(simcore::Call&) {}
void onInstance(simcore::Call& call) {
  // The handle is not read here: for Receiver::Instance the runtime takes it off the front of the
  // arguments before the handler runs.
  call.value().writeBool(call.instance() != nullptr);
}
void later(simcore::Call& call) {
  // Shared, so that every copy of the lambda below refers to the one reply.
  auto reply = std::make_shared<simcore::DeferredReply>(call.defer());
  // Read before the work is handed over, so the work needs nothing from `call`, which it may
  // outlive.
  const qint32 value = call.args().readI32();
  simcore::Runtime::instance().runAside([reply, value] {
    g_laterGate.wait();
    reply->value().writeI32(value);
    reply->send();
  });
  call.value();  // dropped: the deferred reply answers
}
void forgets(simcore::Call& call) {
  auto reply = std::make_shared<simcore::DeferredReply>(call.defer());
  // The work's lambda ends up as the reply's only owner, so destroying it drops the reply without
  // `send` having been called.
  simcore::Runtime::instance().runAside([reply] {});
}
void defersSync(simcore::Call& call) {
  (void)call.defer();
}
// Doubles its argument in work set aside; a negative one makes the work fail.
void setsAside(simcore::Call& call) {
  // Whatever stands before setAside runs twice in an asynchronous call, so it has to bear
  // repeating. The counter relies on this to show the number of runs.
  ++g_asideRuns;
  const qint32 value = call.args().readI32();
  // In an asynchronous call the first run goes no further than this. The second run gets the
  // doubled value here, or the exception the work threw. A synchronous call gets its result in its
  // single run.
  const qint32 doubled = simcore::setAside<qint32>(QByteArray::number(value), [value] {
    // Waiting on a shared_future without a state is undefined, and the SetAside rows run with no
    // gate set.
    if (g_asideGate.valid()) g_asideGate.wait();
    if (value < 0) throw std::runtime_error("no memory");
    return value * 2;
  });
  call.value().writeI32(doubled);
}

class SimcoreRuntime : public ::testing::Test {
 protected:
  // The suites derived from this fixture inherit it, so in one process the same numbers are
  // registered again for each suite.
  static void SetUpTestSuite() {
    auto& rt = simcore::Runtime::instance();
    using simcore::Mode;
    using simcore::Receiver;
    rt.registerOperation({kEcho, "echo", Mode::Async, Receiver::None, &echo});
    rt.registerOperation({kThrows, "throws", Mode::Sync, Receiver::None, &throws});
    rt.registerOperation({kLeavesArgs, "leavesArgs", Mode::Sync, Receiver::None, &leavesArgs});
    rt.registerOperation({kSilent, "silent", Mode::Sync, Receiver::None, &silent});
    rt.registerOperation({kOnInstance, "onInstance", Mode::Sync, Receiver::Instance, &onInstance});
    rt.registerOperation({kLater, "later", Mode::Async, Receiver::None, &later});
    rt.registerOperation({kForgets, "forgets", Mode::Async, Receiver::None, &forgets});
    rt.registerOperation({kDefersSync, "defersSync", Mode::Sync, Receiver::None, &defersSync});
    rt.registerOperation({kSetsAside, "setsAside", Mode::Async, Receiver::None, &setsAside});
    // The same handler as kSetsAside under the other mode, which lets the tests compare how
    // setAside behaves in each.
    rt.registerOperation({kSetsAsideSync, "setsAsideSync", Mode::Sync, Receiver::None, &setsAside});
  }
};

struct PanicCase {
  const char* name;
  int32_t operation;
  QByteArray args;
  const char* text;
};

class SimcorePanics : public SimcoreRuntime, public ::testing::WithParamInterface<PanicCase> {};

TEST_P(SimcorePanics, AnswerWithAPanicReply) {
  // Compared as hex so that a mismatch in the leading byte or the length can be read in the
  // failure message.
  EXPECT_EQ(callSync(GetParam().operation, GetParam().args).toHex(),
            panicReply(QString::fromUtf8(GetParam().text)).toHex());
}

// The operation names in the expected texts come from registerOperation, not from the constants.
// The two handle rows differ in length: 4 bytes are too few for a handle, while 8 bytes form one
// that names no adopted instance.
INSTANTIATE_TEST_SUITE_P(
    Calls, SimcorePanics,
    ::testing::Values(
        PanicCase{"UnknownNumber", 9999, {}, "unknown operation 9999"},
        PanicCase{"HandlerThrows", kThrows, {}, "throws: broken"},
        PanicCase{"ArgumentsLeftUnread", kLeavesArgs, QByteArray(3, 'x'),
                  "leavesArgs left 3 argument bytes unread"},
        PanicCase{"NoReply", kSilent, {}, "silent gave no reply"},
        PanicCase{"NoHandle", kOnInstance, QByteArray(4, '\0'),
                  "onInstance: the call carries no core instance"},
        PanicCase{"UnknownInstance", kOnInstance, QByteArray(8, '\x01'), "onInstance: unknown core instance"},
        PanicCase{"SyncCallDefers", kDefersSync, {},
                  "defersSync: operation 9008: only an asynchronous call can answer later"},
        PanicCase{"ShortArguments", 9001, QByteArray(2, '\0'),
                  "echo: malformed arguments: Reading 4 bytes at offset 0 runs past the end of the arguments (2 bytes)."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimcoreRuntime, CallCarriesOneCountAndDropsIt) {
  auto& rt = simcore::Runtime::instance();
  simcore::Instance* instance = rt.adoptInstance(std::make_unique<simcore::Instance>());
  EXPECT_EQ(rt.instanceCount(instance), 1);
  // The extra count is the one the coming call uses up. Without it the call would drop the only
  // count, and the instance would be gone before the checks below.
  entry<KavroCoreInstanceCountFn>(KAVRO_CORE_SYM_RETAIN_INSTANCE)(instance);
  EXPECT_EQ(rt.instanceCount(instance), 2);
  // The first byte, 00, marks success, and 01 is the handler's `true`: it was given an instance.
  EXPECT_EQ(callSync(kOnInstance, handleBytes(instance)).toHex(), QByteArray("0001"));
  EXPECT_EQ(rt.instanceCount(instance), 1);
  entry<KavroCoreInstanceCountFn>(KAVRO_CORE_SYM_RELEASE_INSTANCE)(instance);
  EXPECT_EQ(rt.instanceCount(instance), 0);  // gone with the last count
  // A count for an address the core does not know is ignored.
  entry<KavroCoreInstanceCountFn>(KAVRO_CORE_SYM_RELEASE_INSTANCE)(instance);
}

// Records what the worker posts, in order.
struct Posted {
  std::mutex lock;
  std::condition_variable arrived;
  QList<std::pair<int64_t, QByteArray>> messages;

  // Waits for the worker to post `count` messages (a guard against a hang, not a delay).
  QList<std::pair<int64_t, QByteArray>> waitFor(qsizetype count) {
    std::unique_lock guard(lock);
    // On a timeout this returns whatever has arrived, so callers must check the size before they
    // index into the list.
    arrived.wait_for(guard, std::chrono::seconds(10), [&] { return messages.size() >= count; });
    return messages;
  }
};
// The posting function is a plain function pointer with no room for context, so it finds the
// current test's record through this global.
Posted* g_posted = nullptr;
bool recordPost(int64_t port, const KavroCoreMessage* m) {
  std::lock_guard guard(g_posted->lock);
  // Copied, so that the record does not depend on how long the message's buffer lives.
  g_posted->messages.append({port, QByteArray(reinterpret_cast<const char*>(m->data), m->length)});
  g_posted->arrived.notify_all();
  return true;
}

// Takes simcore's posting function for the test and gives it back after.
class SimcoreWorker : public SimcoreRuntime {
 protected:
  void SetUp() override {
    // Set before recordPost is installed, which uses the pointer without checking it.
    g_posted = &posted;
    previous = simcore::Runtime::instance().setPost(&recordPost);
  }
  void TearDown() override {
    // The order matters: draining first lets outstanding work post while recordPost still has its
    // record. Clearing g_posted earlier would leave a late post with a null pointer.
    simcore::Runtime::instance().drain();
    simcore::Runtime::instance().setPost(previous);
    g_posted = nullptr;
  }
  Posted posted;
  KavroCorePostFn previous = nullptr;
  simcore::Runtime& rt = simcore::Runtime::instance();
  KavroCoreDispatchAsyncFn dispatch = entry<KavroCoreDispatchAsyncFn>(KAVRO_CORE_SYM_DISPATCH_ASYNC);
};

TEST_F(SimcoreWorker, RunsAsyncCallsInDispatchOrder) {
  constexpr int kCalls = 200;
  for (int i = 0; i < kCalls; ++i) {
    const Vector v = vectorOf(QByteArray(reinterpret_cast<const char*>(&i), 4));
    // Every third call has an unknown number, so panics and ordinary answers are mixed in one
    // queue and must keep their order. The port, 1000 + i, identifies the call in its answer.
    dispatch(i % 3 == 0 ? 9999 : kEcho, 1000 + i, v.data, v.capacity, v.length);
  }
  rt.drain();
  // Stops the test on a wrong size, since the loop below indexes up to kCalls - 1. After the drain
  // the list is read without its lock.
  ASSERT_EQ(posted.messages.size(), kCalls);
  for (int i = 0; i < kCalls; ++i) {
    EXPECT_EQ(posted.messages[i].first, 1000 + i);
    if (i % 3 == 0) {
      EXPECT_EQ(posted.messages[i].second, panicReply(QStringLiteral("unknown operation 9999")));
    } else {
      EXPECT_EQ(posted.messages[i].second,
                QByteArray(1, '\0') + QByteArray(reinterpret_cast<const char*>(&i), 4));
    }
  }
}

QByteArray i32Bytes(qint32 value) {
  return QByteArray(reinterpret_cast<const char*>(&value), 4);
}

TEST_F(SimcoreWorker, DeferredCallAnswersLaterWithoutHoldingUpTheNext) {
  // If an assertion ends the test early, destroying this promise also makes the future ready, so
  // the waiting work finishes and the drain in TearDown does not hang.
  std::promise<void> gate;
  g_laterGate = gate.get_future().share();
  Vector v = vectorOf(i32Bytes(7));
  dispatch(kLater, 1, v.data, v.capacity, v.length);
  v = vectorOf(i32Bytes(8));
  dispatch(kEcho, 2, v.data, v.capacity, v.length);
  // The echo is answered while the deferred call still waits.
  const auto first = posted.waitFor(1);
  ASSERT_EQ(first.size(), 1);
  EXPECT_EQ(first[0].first, 2);
  gate.set_value();
  rt.drain();  // waits for the work set aside too
  ASSERT_EQ(posted.messages.size(), 2);
  EXPECT_EQ(posted.messages[1].first, 1);
  // The value was captured before the handler returned, and the answer still goes to the first
  // call's port.
  EXPECT_EQ(posted.messages[1].second, QByteArray(1, '\0') + i32Bytes(7));
}

// Work set aside runs beside the worker: the next call is answered while it runs, then the handler
// runs again from its start and answers with what the work gave.
TEST_F(SimcoreWorker, WorkSetAsideLetsTheNextCallAnswerFirst) {
  std::promise<void> gate;
  g_asideGate = gate.get_future().share();
  // The counter is global and keeps its value between tests, so each test that checks it starts by
  // resetting it.
  g_asideRuns = 0;
  Vector v = vectorOf(i32Bytes(21));
  dispatch(kSetsAside, 1, v.data, v.capacity, v.length);
  v = vectorOf(i32Bytes(8));
  dispatch(kEcho, 2, v.data, v.capacity, v.length);
  const auto first = posted.waitFor(1);
  ASSERT_EQ(first.size(), 1);
  EXPECT_EQ(first[0].first, 2);
  gate.set_value();
  rt.drain();
  g_asideGate = {};
  ASSERT_EQ(posted.messages.size(), 2);
  EXPECT_EQ(posted.messages[1].first, 1);
  EXPECT_EQ(posted.messages[1].second, QByteArray(1, '\0') + i32Bytes(42));
  // One run that put the work aside and one that answered with its result, 21 x 2 = 42.
  EXPECT_EQ(g_asideRuns, 2);
}

struct AsideCase {
  const char* name;
  int32_t operation;
  qint32 value;
  QByteArray reply;
  int runs;
};

class SetAside : public SimcoreWorker, public ::testing::WithParamInterface<AsideCase> {};

TEST_P(SetAside, Answers) {
  const AsideCase& c = GetParam();
  g_asideRuns = 0;
  // A synchronous reply comes back from the call itself, while an asynchronous one is found among
  // the posted messages once the worker has drained.
  if (c.operation == kSetsAsideSync) {
    EXPECT_EQ(callSync(c.operation, i32Bytes(c.value)), c.reply);
  } else {
    const Vector v = vectorOf(i32Bytes(c.value));
    dispatch(c.operation, 5, v.data, v.capacity, v.length);
    rt.drain();
    ASSERT_EQ(posted.messages.size(), 1);
    EXPECT_EQ(posted.messages[0].second, c.reply);
  }
  EXPECT_EQ(g_asideRuns, c.runs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetAside,
    testing::Values(
        // A synchronous call cannot wait: its work runs in place, in one run.
        AsideCase{"SyncRunsInPlace", kSetsAsideSync, 4, QByteArray(1, '\0') + i32Bytes(8), 1},
        // What the work threw comes out of the handler's second run: here a panic.
        AsideCase{"WorkThatFails", kSetsAside, -1, panicReply(QStringLiteral("setsAside: no memory")), 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A call put aside holds its instance until it has run again.
TEST_F(SimcoreWorker, ACallSetAsideKeepsItsInstance) {
  std::promise<void> gate;
  g_asideGate = gate.get_future().share();
  simcore::Instance* instance = rt.adoptInstance(std::make_unique<simcore::Instance>());
  // Registered here rather than in SetUpTestSuite, because only this test needs setsAside with an
  // instance as its receiver.
  rt.registerOperation({kSetsAside + 100, "setsAsideOnInstance", simcore::Mode::Async, simcore::Receiver::Instance,
                        &setsAside});
  entry<KavroCoreInstanceCountFn>(KAVRO_CORE_SYM_RETAIN_INSTANCE)(instance);  // the count the call carries
  // The handle must come first. The runtime takes it off, so setsAside reads 3 as its argument in
  // both runs.
  Vector v = vectorOf(handleBytes(instance) + i32Bytes(3));
  dispatch(kSetsAside + 100, 6, v.data, v.capacity, v.length);
  entry<KavroCoreInstanceCountFn>(KAVRO_CORE_SYM_RELEASE_INSTANCE)(instance);  // the front-end lets go
  v = vectorOf(i32Bytes(1));
  dispatch(kEcho, 7, v.data, v.capacity, v.length);
  ASSERT_EQ(posted.waitFor(1).size(), 1);  // the call was put aside before the echo ran
  // Adopting gave one count, the retain made it two and the release brought it back to one. What
  // is left belongs to the call, so the instance outlives the front-end's interest in it.
  EXPECT_EQ(rt.instanceCount(instance), 1) << "the waiting call's count";
  gate.set_value();
  rt.drain();
  g_asideGate = {};
  ASSERT_EQ(posted.messages.size(), 2);
  EXPECT_EQ(posted.messages[1].second, QByteArray(1, '\0') + i32Bytes(6));
  // The second run is over, so the call has dropped its count, which was the last one.
  EXPECT_EQ(rt.instanceCount(instance), 0);
}

TEST_F(SimcoreWorker, DeferredReplyDroppedUnsentAnswersWithAPanic) {
  const Vector v = vectorOf({});
  dispatch(kForgets, 3, v.data, v.capacity, v.length);
  rt.drain();
  ASSERT_EQ(posted.messages.size(), 1);
  // This text names the operation by number alone, unlike the panics from a handler, which start
  // with its registered name.
  EXPECT_EQ(posted.messages[0].second, panicReply(QStringLiteral("operation 9007 gave no reply")));
}

TEST_F(SimcoreWorker, StartsAgainAfterShutdown) {
  const int value = 5;
  Vector v = vectorOf(QByteArray(reinterpret_cast<const char*>(&value), 4));
  dispatch(kEcho, 1, v.data, v.capacity, v.length);
  // The entry point returns the callback, which is then called with a null argument. Shutting down
  // must not be final: the dispatch after it has to start a worker again.
  entry<KavroCoreShutdownCallbackFn>(KAVRO_CORE_SYM_SHUTDOWN_CALLBACK)()(nullptr);
  v = vectorOf(QByteArray(reinterpret_cast<const char*>(&value), 4));
  dispatch(kEcho, 2, v.data, v.capacity, v.length);
  rt.drain();
  ASSERT_FALSE(posted.messages.isEmpty());
  // Only the last message is checked, so the test does not depend on whether the call queued
  // before the shutdown was answered.
  EXPECT_EQ(posted.messages.last().first, 2);
}

// A worker that cannot start leaves the call unqueued: its vector freed once, its caller told, and the
// next call served as usual.
TEST_F(SimcoreWorker, AWorkerThatCannotStartAnswersWithAPanic) {
  // The worker is stopped first so that the next dispatch has to start one; with a worker already
  // running, the fault would have nothing to hit.
  entry<KavroCoreShutdownCallbackFn>(KAVRO_CORE_SYM_SHUTDOWN_CALLBACK)()(nullptr);
  rt.injectFault(simcore::Runtime::Fault::workerStart);
  Vector v = vectorOf(i32Bytes(4));
  EXPECT_NO_THROW(dispatch(kEcho, 1, v.data, v.capacity, v.length));
  v = vectorOf(i32Bytes(5));
  // The fault is not cleared in between, so this call succeeding shows that an injected fault
  // strikes only once.
  dispatch(kEcho, 2, v.data, v.capacity, v.length);
  rt.drain();
  ASSERT_EQ(posted.messages.size(), 2);
  EXPECT_EQ(posted.messages[0].first, 1);
  EXPECT_EQ(posted.messages[0].second, panicReply(QStringLiteral("simcore could not start its worker")));
  EXPECT_EQ(posted.messages[1].first, 2);
  EXPECT_EQ(posted.messages[1].second, QByteArray(1, '\0') + i32Bytes(5));
}

struct EntryFault {
  const char* name;
  simcore::Runtime::Fault fault;
  // A plain function pointer is enough, because the rows' lambdas capture nothing.
  void (*call)();
};

class FaultAtEntry : public SimcoreRuntime, public ::testing::WithParamInterface<EntryFault> {
 protected:
  // Reads the current posting function by way of setPost, which returns the one it replaces: the
  // inner call clears it, and the outer call puts it straight back.
  void SetUp() override { simcore::Runtime::instance().setPost(previous = simcore::Runtime::instance().setPost(nullptr)); }
  void TearDown() override {
    // Clears a fault that the call did not use up, so that it cannot strike in a later test. The
    // posting function is put back because the RegisterPost row replaces it with null.
    simcore::Runtime::instance().injectFault(simcore::Runtime::Fault::none);
    simcore::Runtime::instance().setPost(previous);
  }
  KavroCorePostFn previous = nullptr;
};

// What the system refuses inside an entry point stays there: C callers cannot take an exception.
TEST_P(FaultAtEntry, NothingUnwindsIntoTheCaller) {
  simcore::Runtime::instance().injectFault(GetParam().fault);
  EXPECT_NO_THROW(GetParam().call());
}

// Each fault must belong to the entry point its row calls, or the row would pass without meeting
// it. The null arguments carry no meaning of their own.
INSTANTIATE_TEST_SUITE_P(
    EntryPoints, FaultAtEntry,
    ::testing::Values(
        EntryFault{"RegisterPost", simcore::Runtime::Fault::registerPost,
                   [] { entry<KavroCoreRegisterPostFn>(KAVRO_CORE_SYM_REGISTER_POST)(nullptr); }},
        EntryFault{"RetainInstance", simcore::Runtime::Fault::retain,
                   [] { entry<KavroCoreInstanceCountFn>(KAVRO_CORE_SYM_RETAIN_INSTANCE)(nullptr); }},
        EntryFault{"ReleaseInstance", simcore::Runtime::Fault::release,
                   [] { entry<KavroCoreInstanceCountFn>(KAVRO_CORE_SYM_RELEASE_INSTANCE)(nullptr); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavro
