// Call execution against the fake core: every reply action, release of synchronous replies, the
// wrapping of encoding failures, and asynchronous replies through the port registry.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <memory>

#include "core_bridge/bridge_exception.h"
#include "core_bridge/call_executor.h"
#include "core_bridge/core_bridge.h"
#include "test_support/fake_core.h"
#include "core_bridge/reply_ports.h"

namespace kavro {
namespace {

// Runs CallExecutor against a FakeCore whose replies are written as hex texts: the first byte is
// the action (00 value, 01 error, 02 stream closed, 03 panic) and the rest its payload. A
// synchronous call takes its reply from the fake's syncReply hook. An asynchronous one is answered
// by posting to the port its dispatch recorded, and its task is ready only after deliverPosted has
// run. The port registry is one instance shared by the tests, while the fake and the call layer
// are made anew for each test.
QByteArray hex(const char* h) {
  return QByteArray::fromHex(h);
}

// Sends the queued MetaCall events of this thread's objects at once, so a test decides when a
// posted reply is delivered and needs no running event loop.
void deliverPosted() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// Stands in for the generated `KavroError`: any BridgeException the error decoder throws.
class TestError : public BridgeException {
 public:
  using BridgeException::BridgeException;
};
// Reads what follows the action byte as one string: 03000000 626164 gives "bad".
void raiseTestError(WireReader& r) {
  throw TestError(r.readString());
}
// Breaks the rule that an error decoder must throw; the executor has to notice the normal return
// itself.
void returnWithoutRaising(WireReader&) {}

class CallExecutorTest : public ::testing::Test {
 protected:
  // The order of these three matters: members are built top down, the layer takes the fake, and
  // exec refers into the layer.
  std::shared_ptr<test::FakeCore> fake = std::make_shared<test::FakeCore>();
  CallLayer layer{fake};
  CallExecutor& exec = layer.executor();

  void SetUp() override {
    // Replies are posted through the host's function, as after start-up.
    fake->registeredPost = &ReplyPorts::postFromCore;
  }

  // Operation 42 and the argument 7 are only filler, since the fake gives the same reply whatever
  // is dispatched. The reply is captured by value because the hook stays in the fake after this
  // method returns.
  QString callWithReply(const QByteArray& reply, ErrorDecoder onError = nullptr) {
    fake->syncReply = [reply](const test::FakeCore::Dispatch&) { return reply; };
    return exec.callSync<QString>(
        42, [](WireWriter& w) { w.writeU64(7); }, &readString, onError);
  }
};

// One reply and its expected outcome. An empty check means that the call must return "hello";
// otherwise check receives the failure raised.
struct ReplyCase {
  const char* name;
  const char* reply;
  bool withErrorDecoder;
  std::function<void(const std::exception_ptr&)> check;
};

// Builds a check that rethrows the stored failure to learn its type. The handler for E stands
// first because handlers are tried in order, and the std::exception one would otherwise catch an E
// derived from it.
template <typename E>
std::function<void(const std::exception_ptr&)> raises(QString message) {
  return [message](const std::exception_ptr& raised) {
    try {
      std::rethrow_exception(raised);
    } catch (const E& e) {
      EXPECT_EQ(e.message(), message);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "wrong failure: " << e.what();
    }
  };
}

// The same reply through both modes: synchronous (released once) and asynchronous (posted).
class ReplyActions : public CallExecutorTest, public ::testing::WithParamInterface<ReplyCase> {};

// Runs `call` and checks its outcome against the row: the value "hello" or the row's failure.
void expectOutcome(const ReplyCase& c, const std::function<QString()>& call) {
  // The failure is kept rather than judged in the handler, so that a missing failure and an
  // unexpected one are both seen below.
  std::exception_ptr raised;
  try {
    EXPECT_EQ(call(), QStringLiteral("hello"));
  } catch (...) {
    raised = std::current_exception();
  }
  if (c.check) {
    ASSERT_TRUE(raised) << "no failure raised";
    c.check(raised);
  } else {
    EXPECT_FALSE(raised);
  }
}

TEST_P(ReplyActions, Sync) {
  const ReplyCase& c = GetParam();
  expectOutcome(c,
                [&] { return callWithReply(hex(c.reply), c.withErrorDecoder ? &raiseTestError : nullptr); });
  // The reply goes back exactly once on every row, also on those where reading it raised a
  // failure.
  ASSERT_EQ(fake->releasedReplies.size(), 1);
  EXPECT_EQ(fake->releasedReplies[0], hex(c.reply));
  EXPECT_EQ(fake->outstandingReplies(), 0);
}

TEST_P(ReplyActions, Async) {
  const ReplyCase& c = GetParam();
  QCoro::Task<QString> task = exec.callAsync<QString>(
      42, [](WireWriter& w) { w.writeU64(7); }, &readString, c.withErrorDecoder ? &raiseTestError : nullptr);
  ASSERT_EQ(fake->dispatches.size(), 1);
  const qint64 port = fake->dispatches[0].port;
  EXPECT_TRUE(fake->post(port, hex(c.reply)));
  // The second post is refused before the first has been delivered, so the port stops taking
  // messages on arrival, not on delivery.
  EXPECT_FALSE(fake->post(port, hex(c.reply))) << "a reply port takes one message";
  deliverPosted();
  ASSERT_TRUE(task.isReady());
  // The task's failure is raised by takeResult, which therefore has to run inside expectOutcome's
  // try block.
  expectOutcome(c, [&] { return test::takeResult(task); });
}

// The value row reads as action 00, the little-endian length 05000000, then the five bytes of
// "hello". In the row without a decoder the message lists the whole reply in decimal, action byte
// included: 01 02000000 68 becomes [1, 2, 0, 0, 0, 104].
INSTANTIATE_TEST_SUITE_P(
    Codes, ReplyActions,
    ::testing::Values(
        ReplyCase{"Value",
                  "00"
                  "0500000068656c6c6f",
                  false, nullptr},
        ReplyCase{"ErrorDecoded",
                  "01"
                  "03000000626164",
                  true, raises<TestError>(QStringLiteral("bad"))},
        ReplyCase{
            "ErrorWithoutDecoder",
            "01"
            "0200000068",
            false,
            raises<ReplyFailure>(QStringLiteral(
                "An error reply arrived for an operation without an error decoder: [1, 2, 0, 0, 0, 104]"))},
        ReplyCase{"StreamClosed", "02", false,
                  raises<StreamClosed>(QStringLiteral("The core closed the stream."))},
        ReplyCase{"Panic",
                  "03"
                  "04000000626f6f6d",
                  false, raises<CorePanic>(QStringLiteral("boom"))},
        ReplyCase{"UnknownAction", "07", false,
                  raises<ReplyFailure>(QStringLiteral("Unsupported message (action=7)"))}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows whose message is the codec's own: only the kind matters.
TEST_F(CallExecutorTest, DecodingFailuresReleaseTheReplyOnce) {
  // An empty reply lacks even the action byte.
  EXPECT_THROW(callWithReply(QByteArray()), RangeFailure);
  // The length 2 is honest, but c0 af is not valid UTF-8, so the failure is one of format and not
  // of range.
  EXPECT_THROW(callWithReply(hex("00"
                                 "02000000c0af")),
               FormatFailure);
  // The length reads as 2147483647 with no bytes behind it.
  EXPECT_THROW(callWithReply(hex("00"
                                 "ffffff7f")),
               RangeFailure);
  EXPECT_EQ(fake->releasedReplies.size(), 3);
  EXPECT_EQ(fake->outstandingReplies(), 0);
}

TEST_F(CallExecutorTest, ErrorDecoderThatRaisesNothingIsAnUnusableReply) {
  EXPECT_THROW(callWithReply(hex("0100"), &returnWithoutRaising), ReplyFailure);
}

TEST_F(CallExecutorTest, SyncDispatchCarriesOperationAndArguments) {
  fake->syncReply = [](const test::FakeCore::Dispatch&) {
    return hex(
        "00"
        "2a000000");
  };
  const qint32 value = exec.callSync<qint32>(
      305,
      [](WireWriter& w) {
        // Integers go out lowest byte first, so this one starts with 88. With the string's length
        // (4 bytes) and its one character the arguments take 8 + 4 + 1 = 13 bytes, in a vector of
        // capacity 16.
        w.writeU64(0x1122334455667788ULL);
        w.writeString(QStringLiteral("k"));
      },
      &readI32);
  EXPECT_EQ(value, 42);
  ASSERT_EQ(fake->dispatches.size(), 1);
  EXPECT_EQ(fake->dispatches[0].operation, 305);
  EXPECT_EQ(fake->dispatches[0].bytes, hex("8877665544332211"
                                           "010000006b"));
  EXPECT_EQ(fake->dispatches[0].capacity, 16);
  // The argument vector goes with the dispatch; after an encoding failure, by contrast, one stays
  // behind for reuse.
  EXPECT_EQ(fake->liveVectors(), 0);
}

TEST_F(CallExecutorTest, NothingResultAcceptsAnEmptyValue) {
  fake->syncReply = [](const test::FakeCore::Dispatch&) { return hex("00"); };
  EXPECT_NO_THROW(exec.callSync(309, [](WireWriter& w) { w.writeU64(1); }));
}

TEST_F(CallExecutorTest, SyncEncodingFailures) {
  // A bridge failure passes unchanged.
  EXPECT_THROW(exec.callSync(1, [](WireWriter&) { throw HandleDisposed(QStringLiteral("KavroBridgeImpl")); }),
               HandleDisposed);
  // Anything else becomes a panic that says where it came from.
  try {
    exec.callSync(1, [](WireWriter& w) {
      // Four bytes are already written when the failure comes, so the vector is given up half
      // filled.
      w.writeI32(1);
      throw RangeFailure(QStringLiteral("too long"));
    });
    FAIL() << "no failure";
  } catch (const CorePanic& e) {
    // Only the start is compared, because more text follows the original message.
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("EXECUTE_SYNC_ABORT too long "))) << e.what();
  }
  EXPECT_TRUE(fake->dispatches.isEmpty());
  // The vectors were kept for reuse, not leaked: one was ever made.
  EXPECT_EQ(fake->createdCapacities.size(), 1);
}

TEST_F(CallExecutorTest, AsyncDispatchesBeforeReturning) {
  QCoro::Task<QString> task = [&] {
    const QString key = QStringLiteral("temporary");  // gone before the task is awaited
    return exec.callAsync<QString>(
        305, [&](WireWriter& w) { w.writeString(key); }, &readString);
  }();
  ASSERT_EQ(fake->dispatches.size(), 1);
  EXPECT_EQ(fake->dispatches[0].operation, 305);
  // The nine characters of "temporary" arrive whole: the arguments are encoded during the call,
  // while the captured key still exists.
  EXPECT_EQ(fake->dispatches[0].bytes, hex("0900000074656d706f72617279"));
  const qint64 port = fake->dispatches[0].port;
  EXPECT_TRUE(ReplyPorts::instance().isOpen(port));
  deliverPosted();
  EXPECT_FALSE(task.isReady()) << "no reply, no completion";
  fake->post(port, hex("00"
                       "020000006f6b"));
  deliverPosted();
  EXPECT_EQ(test::takeResult(task), QStringLiteral("ok"));
  EXPECT_FALSE(ReplyPorts::instance().isOpen(port));
}

TEST_F(CallExecutorTest, AsyncRepliesCompleteInArrivalOrder) {
  QCoro::Task<qint32> first = exec.callAsync<qint32>(
      1, [](WireWriter&) {}, &readI32);
  QCoro::Task<void> second = exec.callAsync(2, [](WireWriter&) {});
  // The later call is answered first; each reply finds its task by its port, so the first call
  // stays pending.
  fake->post(fake->dispatches[1].port, hex("00"));
  deliverPosted();
  EXPECT_TRUE(second.isReady());
  EXPECT_FALSE(first.isReady());
  fake->post(fake->dispatches[0].port, hex("00"
                                           "05000000"));
  deliverPosted();
  EXPECT_EQ(test::takeResult(first), 5);
}

TEST_F(CallExecutorTest, AsyncEncodingFailureReachesTheCallerAndClosesThePort) {
  // Opened and closed only to learn the registry's latest number. Numbers are given in sequence,
  // so the failing call below would get before + 1.
  const qint64 before = ReplyPorts::instance().open([](const QByteArray&) {}, ReplyPorts::Use::Single);
  ReplyPorts::instance().close(before);
  // The task is never awaited here, so the failure has to come out of callAsync itself.
  EXPECT_THROW(
      {
        auto task = exec.callAsync<QString>(
            3, [](WireWriter&) { throw RangeFailure(QStringLiteral("no")); }, &readString);
      },
      RangeFailure);
  EXPECT_FALSE(ReplyPorts::instance().isOpen(before + 1));
  EXPECT_FALSE(fake->post(before + 1, hex("00")));
  EXPECT_TRUE(fake->dispatches.isEmpty());
  EXPECT_EQ(fake->liveVectors(), 1);  // kept for the next call
}

}  // namespace
}  // namespace kavro
