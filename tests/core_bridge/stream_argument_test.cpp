// Stream arguments: buffering before a listener, one listener, close, errors of every kind, cancel,
// and the failure of the call that carries a detached stream.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <stdexcept>

#include "core_bridge/bridge_exception.h"
#include "core_bridge/reply_ports.h"
#include "core_bridge/stream_argument.h"
#include "toolkit/async.h"

namespace kavro {
namespace {

// Plays the core's side of a stream by posting hand-built messages to the port of a
// StreamArgument, and records what a listener on the matching stream receives. The order is fixed:
// port() sets the argument up, stream() or detach() then hands out the stream once, and a listener
// is attached to it. Posted messages reach the stream only when this function flushes the queued
// Qt calls. Closing, a failure, cancelling and dropping an untaken argument must each leave the
// port closed.
void deliverPosted() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// Lays out a message as the action byte, a four-byte count and the text. On a little-endian
// machine item("a") is 00 01000000 61.
QByteArray withString(quint8 action, const QByteArray& text) {
  QByteArray out(1, char(action));
  const qint32 n = qint32(text.size());
  out.append(reinterpret_cast<const char*>(&n), 4);
  return out + text;
}
QByteArray item(const QByteArray& text) {
  return withString(0, text);
}
// The end message is its action byte alone, without count or text.
QByteArray closeMessage() {
  return QByteArray(1, char(2));
}

bool post(qint64 port, const QByteArray& message) {
  return ReplyPorts::instance().post(port, reinterpret_cast<const uint8_t*>(message.constData()),
                                     message.size());
}

// What a listener saw: items, then at most one error text, then whether the end came.
struct Seen {
  QStringList items;
  QString error;
  // Counted apart from the text, because a second error would overwrite the first and go
  // unnoticed.
  int errors = 0;
  bool ended = false;
};

// The callbacks hold seen by reference, so it must be alive whenever an event is delivered.
void listenTo(Stream<QString>& s, Seen& seen) {
  s.listen([&](const QString& v) { seen.items.append(v); },
           [&](std::exception_ptr e) {
             ++seen.errors;
             // An exception_ptr does not show its type, so it is thrown again and the matching
             // handler puts the type's name before the message. The tests can then compare both as
             // one text.
             try {
               std::rethrow_exception(e);
             } catch (const CoreFailure& f) {
               seen.error = QStringLiteral("CoreFailure:") + f.message();
             } catch (const CorePanic& f) {
               seen.error = QStringLiteral("CorePanic:") + f.message();
             } catch (const ReplyFailure& f) {
               seen.error = QStringLiteral("ReplyFailure:") + f.message();
             } catch (const RangeFailure& f) {
               seen.error = QStringLiteral("RangeFailure:") + f.message();
             }
           },
           [&] { seen.ended = true; });
}

TEST(StreamArgument, ItemsPostedBeforeListeningArriveInOrderThenTheCloseEndsIt) {
  StreamArgument<QString> arg(&readString);
  const qint64 port = arg.port();
  EXPECT_EQ(arg.port(), port) << "set up once";
  ASSERT_TRUE(post(port, item("a")));
  ASSERT_TRUE(post(port, item("b")));
  deliverPosted();
  Stream<QString> s = arg.stream();
  Seen seen;
  listenTo(s, seen);
  // Nothing is flushed after listenTo, so these two items must come from the buffer as the
  // listener attaches.
  EXPECT_EQ(seen.items, (QStringList{"a", "b"}));
  post(port, item("c"));
  post(port, closeMessage());
  deliverPosted();
  EXPECT_EQ(seen.items, (QStringList{"a", "b", "c"}));
  EXPECT_TRUE(seen.ended);
  EXPECT_EQ(seen.errors, 0);
  EXPECT_FALSE(ReplyPorts::instance().isOpen(port));
}

TEST(StreamArgument, ReadingBeforeSetUpOrTwiceIsRefused) {
  StreamArgument<QString> arg(&readString);
  EXPECT_THROW(arg.stream(), StateFailure);
  // Sets the argument up; the same stream() call that was refused above now works, but only once.
  arg.port();
  Stream<QString> s = arg.stream();
  EXPECT_THROW(arg.stream(), StateFailure);
  Seen seen;
  listenTo(s, seen);
  EXPECT_THROW(s.listen([](const QString&) {}), std::logic_error) << "a second listener on the same stream";
}

struct FailureCase {
  const char* name;
  QByteArray message;
  const char* expected;  // type name fragment and message
};

class StreamArgumentFailure : public testing::TestWithParam<FailureCase> {};

// All three messages are posted before any is delivered. The one behind the failure must still be
// dropped, so an error is final even for messages already queued.
TEST_P(StreamArgumentFailure, IsDeliveredOnceAndEndsTheStream) {
  StreamArgument<QString> arg(&readString);
  const qint64 port = arg.port();
  Stream<QString> s = arg.stream();
  Seen seen;
  listenTo(s, seen);
  post(port, item("before"));
  post(port, GetParam().message);
  post(port, item("after"));
  deliverPosted();
  EXPECT_EQ(seen.items, QStringList{"before"});
  EXPECT_EQ(seen.errors, 1);
  EXPECT_TRUE(seen.error.contains(QLatin1String(GetParam().expected))) << seen.error.toStdString();
  EXPECT_TRUE(seen.ended);
  EXPECT_FALSE(ReplyPorts::instance().isOpen(port));
}

// BadItem has the item action but only two of the four count bytes, so the reader runs out while
// decoding. Its length is given as 3 because the bytes contain zeros, which would end a plain C
// string. UnknownAction uses 9, and that number must appear in the error text.
INSTANTIATE_TEST_SUITE_P(
    Messages, StreamArgumentFailure,
    testing::Values(FailureCase{"CoreError", withString(1, "feed refused"), "CoreFailure:feed refused"},
                    FailureCase{"Panic", withString(3, "boom"), "CorePanic:boom"},
                    FailureCase{"UnknownAction", QByteArray(1, char(9)),
                                "ReplyFailure:Unsupported message (action=9)"},
                    FailureCase{"BadItem", QByteArray("\0\1\0", 3), "RangeFailure"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(StreamArgument, CancellingClosesThePort) {
  StreamArgument<QString> arg(&readString);
  const qint64 port = arg.port();
  {
    Stream<QString> s = arg.stream();
    Seen seen;
    listenTo(s, seen);
  }  // dropping the stream cancels it
  EXPECT_FALSE(ReplyPorts::instance().isOpen(port));
}

// Nobody took the stream here, so no stream can close the port by being cancelled, and the
// argument has to do it when it goes.
TEST(StreamArgument, AnArgumentDroppedWithItsStreamUntakenClosesThePort) {
  qint64 port = 0;
  {
    StreamArgument<QString> arg(&readString);
    port = arg.port();
  }
  EXPECT_FALSE(ReplyPorts::instance().isOpen(port));
}

// Turns a future into the task that detach takes. The future is passed by value so that it lives
// in the coroutine's frame for as long as the wait lasts.
QCoro::Task<void> awaitCall(Future<void> f) {
  co_await f;
}

TEST(StreamArgument, DetachedStreamEndsWithTheFailureOfItsCall) {
  StreamArgument<QString> arg(&readString);
  const qint64 port = arg.port();
  Completer<> call;
  Stream<QString> s = arg.detach(awaitCall(call.future()));
  Seen seen;
  listenTo(s, seen);
  post(port, item("tables"));
  deliverPosted();
  // No flush follows, so the call's failure must reach the listener directly, not through the
  // port. The item delivered earlier stays.
  call.fail(std::make_exception_ptr(CorePanic(QStringLiteral("refused"))));
  EXPECT_EQ(seen.items, QStringList{"tables"});
  EXPECT_EQ(seen.errors, 1);
  EXPECT_TRUE(seen.error.contains(QLatin1String("CorePanic:refused")));
  EXPECT_TRUE(seen.ended);
  EXPECT_FALSE(ReplyPorts::instance().isOpen(port));
}

TEST(StreamArgument, DetachedStreamOutlivesASuccessfulCall) {
  StreamArgument<QString> arg(&readString);
  const qint64 port = arg.port();
  Completer<> call;
  Stream<QString> s = arg.detach(awaitCall(call.future()));
  // The call succeeds before anyone listens. Success must neither end the stream nor close the
  // port, as items may come long after the call has returned.
  call.complete();
  Seen seen;
  listenTo(s, seen);
  post(port, item("menu"));
  deliverPosted();
  EXPECT_EQ(seen.items, QStringList{"menu"});
  EXPECT_FALSE(seen.ended);
  EXPECT_TRUE(ReplyPorts::instance().isOpen(port));
}

}  // namespace
}  // namespace kavro
