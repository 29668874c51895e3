// The port registry: single use, closing, unknown ports, and posting order from other threads.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <thread>

#include "core_bridge/reply_ports.h"
#include "toolkit/failure.h"

namespace kavro {
namespace {

// Opens ports on the process-wide registry, posts bytes to them and checks which messages are
// accepted and which reach the handler. Posting only queues a message; the handler runs later,
// when this function flushes Qt's queued calls. The tests use that gap to close a port or post
// again between the two steps. Since the registry outlives each test, ports that stay open are
// closed before the locals their handlers refer to go away.
void deliverPosted() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// Returns whether the port accepted the message, which does not yet mean that a handler has seen
// it.
bool postText(qint64 port, const QByteArray& text) {
  return ReplyPorts::instance().post(port, reinterpret_cast<const uint8_t*>(text.constData()), text.size());
}

TEST(ReplyPorts, SingleUsePortClosesOnItsFirstMessage) {
  QList<QByteArray> got;
  const qint64 port =
      ReplyPorts::instance().open([&](const QByteArray& m) { got.append(m); }, ReplyPorts::Use::Single);
  EXPECT_TRUE(postText(port, "one"));
  // The port is already closed before delivery: accepting the message uses it up, so a second post
  // is refused while the first is still queued.
  EXPECT_FALSE(ReplyPorts::instance().isOpen(port));
  EXPECT_FALSE(postText(port, "two"));
  deliverPosted();
  EXPECT_EQ(got, QList<QByteArray>{"one"});
}

TEST(ReplyPorts, ClosedAndUnknownPortsRefuse) {
  QList<QByteArray> got;
  const qint64 port =
      ReplyPorts::instance().open([&](const QByteArray& m) { got.append(m); }, ReplyPorts::Use::Many);
  EXPECT_TRUE(postText(port, "in flight"));
  ReplyPorts::instance().close(port);
  EXPECT_FALSE(postText(port, "late"));
  // A number far from the one just opened stands for a port that nobody holds.
  EXPECT_FALSE(postText(port + 1000000, "nobody"));
  const KavroCoreMessage message{nullptr, 0};
  EXPECT_FALSE(ReplyPorts::postFromCore(port, &message));
  EXPECT_FALSE(ReplyPorts::postFromCore(port, nullptr));
  // The core calls it through a C pointer: it may not throw.
  static_assert(noexcept(ReplyPorts::postFromCore(0, nullptr)));
  deliverPosted();
  EXPECT_TRUE(got.isEmpty()) << "a message still on its way to a closed port is dropped";
}

// Both messages are queued before the first is handled. Closing from inside the handler must
// therefore also drop the second, and the count stays at 1.
TEST(ReplyPorts, HandlerMayCloseItsOwnPort) {
  int calls = 0;
  // Declared before open so that the handler can capture it; the handler first runs in
  // deliverPosted, when the number has been assigned.
  qint64 port = 0;
  port = ReplyPorts::instance().open(
      [&](const QByteArray&) {
        ++calls;
        ReplyPorts::instance().close(port);
      },
      ReplyPorts::Use::Many);
  postText(port, "a");
  postText(port, "b");
  deliverPosted();
  EXPECT_EQ(calls, 1);
}

// The first message makes the handler throw. The reporter must receive it under the name "reply
// port", and the second message must still arrive, so one failure does not close the port.
TEST(ReplyPorts, HandlerFailureIsReportedNotThrownIntoTheEventLoop) {
  QStringList reported;
  const UnhandledReporter previous = setUnhandledReporter([&](std::exception_ptr e, const char* where) {
    reported << QLatin1String(where) + QLatin1Char(':') + describeException(e);
  });
  int calls = 0;
  const qint64 port = ReplyPorts::instance().open(
      [&](const QByteArray&) {
        if (++calls == 1) throw std::runtime_error("bad item");
      },
      ReplyPorts::Use::Many);
  postText(port, "a");
  postText(port, "b");
  deliverPosted();
  // Put back before the test ends, because the reporter writes to a local list.
  setUnhandledReporter(previous);
  ReplyPorts::instance().close(port);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(reported, QStringList{QStringLiteral("reply port:bad item")});
}

TEST(ReplyPorts, MessagesFromOtherThreadsArriveInPostingOrderPerPort) {
  constexpr int kCount = 500;
  QList<int> fromA;
  QList<int> fromB;
  QList<QByteArray> shared;
  // Skips the one-letter thread tag, so "a12" gives 12.
  auto number = [](const QByteArray& m) { return m.mid(1).toInt(); };
  const qint64 portA = ReplyPorts::instance().open([&](const QByteArray& m) { fromA.append(number(m)); },
                                                   ReplyPorts::Use::Many);
  const qint64 portB = ReplyPorts::instance().open([&](const QByteArray& m) { fromB.append(number(m)); },
                                                   ReplyPorts::Use::Many);
  const qint64 both =
      ReplyPorts::instance().open([&](const QByteArray& m) { shared.append(m); }, ReplyPorts::Use::Many);
  // Each message goes to the thread's own port and to the shared one, giving 1000 posts per thread
  // and 2000 in all.
  auto poster = [&](char tag, qint64 own) {
    for (int i = 0; i < kCount; ++i) {
      const QByteArray m = tag + QByteArray::number(i);
      postText(own, m);
      postText(both, m);
    }
  };
  std::thread a(poster, 'a', portA);
  std::thread b(poster, 'b', portB);
  // Both threads finish before delivery, so a single flush sees every message, and the unlocked
  // lists are read only afterwards.
  a.join();
  b.join();
  deliverPosted();
  ASSERT_EQ(fromA.size(), kCount);
  ASSERT_EQ(fromB.size(), kCount);
  ASSERT_EQ(shared.size(), 2 * kCount);
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(fromA[i], i);
    EXPECT_EQ(fromB[i], i);
  }
  // On the shared port each thread's messages keep their order.
  int nextA = 0;
  int nextB = 0;
  for (const QByteArray& m : shared) {
    // Keeps one expected number per thread: the two sequences may interleave freely, but neither
    // may skip or go back.
    int& next = m.startsWith('a') ? nextA : nextB;
    EXPECT_EQ(number(m), next++);
  }
  for (qint64 p : {portA, portB, both}) ReplyPorts::instance().close(p);
}

}  // namespace
}  // namespace kavro
