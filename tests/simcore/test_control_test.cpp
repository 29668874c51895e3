// simcore's test controls through the real entry points: a chosen error or panic, held and dropped
// replies, and the pushed feeds (connection, alerts, table changes) arriving in stream arguments.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

#include "core_bridge/bridge_exception.h"
#include "core_bridge/core_bridge.h"
#include "test_support/fake_core.h"
#include "core_bridge/stream_argument.h"
#include "simcore/feeds.h"
#include "simcore/runtime.h"
#include "simcore/test_control.h"

namespace kavro {
namespace {

using simcore::TestControl;

// The tests run one async operation that returns its string argument, and steer its outcome by
// handing this same number to TestControl. A control is set first, the call is made through the
// bridge's executor, and deliver() then carries the reply back.
constexpr qint32 kEcho = 9030;

void echo(simcore::Call& call) {
  call.value().writeString(call.args().readString());
}

// Drains the runtime first, so that whatever it has posted is already queued when the events are
// sent. Only MetaCall events go out; other posted kinds stay in the queue.
void deliver() {
  simcore::Runtime::instance().drain();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// The error payload as text: "tag:first:second".
struct SeenError : std::exception {
  QString text;
};
// Never returns: the decoded error leaves as a thrown SeenError, which the first test catches.
// Fields are read in wire order, and only tags 2 and 3 carry a second string.
void decodeError(WireReader& r) {
  SeenError e;
  const qint32 tag = r.readI32();
  e.text = QString::number(tag) + QLatin1Char(':') + r.readString();
  if (tag == 2 || tag == 3) e.text += QLatin1Char(':') + r.readString();
  throw e;
}

class TestControls : public testing::Test {
 protected:
  void SetUp() override {
    bridge.init(std::make_shared<ProcessImage>());
    // Runtime is shared by the whole process, so each test registers the same number again.
    simcore::Runtime::instance().registerOperation(
        {kEcho, "echo", simcore::Mode::Async, simcore::Receiver::None, &echo});
  }
  // Controls outlast the fixture: the delayed-reply test ends with replies still dropped, which
  // would starve the next test's calls.
  void TearDown() override { TestControl::reset(); }

  // The writer borrows text, often a temporary made from a literal, so it has to run before the
  // caller's statement ends.
  QCoro::Task<QString> call(const QString& text) {
    return bridge.callLayer().executor().callAsync<QString>(
        kEcho, [&](WireWriter& w) { w.writeString(text); }, &readString, &decodeError);
  }

  // Declared before bridge, which is built from it and destroyed first.
  ShutdownWatcher watcher;
  CoreBridge bridge{watcher};
};

TEST_F(TestControls, ChosenErrorThenPanicThenBackToNormal) {
  TestControl::failWith(kEcho, simcore::CoreError::forbidden("TILL_FORCE_CLOSE", "Managers only."));
  auto failed = call("a");
  deliver();
  try {
    test::takeResult(failed);
    FAIL() << "the call should fail";
  } catch (const SeenError& e) {
    EXPECT_EQ(e.text, QLatin1String("2:TILL_FORCE_CLOSE:Managers only."));
  }
  // No reset in between: the panic has to win over anything failWith left set.
  TestControl::panicWith(kEcho, "core fell over");
  auto panicked = call("b");
  deliver();
  EXPECT_THROW(test::takeResult(panicked), CorePanic);
  TestControl::reset();
  auto normal = call("c");
  deliver();
  EXPECT_EQ(test::takeResult(normal), QLatin1String("c"));
}

TEST_F(TestControls, DelayedRepliesWaitForReleaseAndDroppedOnesNeverCome) {
  TestControl::delayReplies(kEcho);
  auto first = call("1");
  auto second = call("2");
  deliver();
  EXPECT_FALSE(first.isReady());
  // Two calls were held, so two are released; their replies still need the next deliver().
  EXPECT_EQ(TestControl::releaseDelayed(), 2);
  deliver();
  EXPECT_EQ(test::takeResult(first), QLatin1String("1"));
  EXPECT_EQ(test::takeResult(second), QLatin1String("2"));

  TestControl::dropReplies(kEcho);
  auto dropped = call("3");
  deliver();
  // Zero shows that a dropped reply is not kept among the held ones.
  EXPECT_EQ(TestControl::releaseDelayed(), 0);
  deliver();
  EXPECT_FALSE(dropped.isReady());
}

QString decodeConnection(WireReader& r) {
  const qint32 tag = r.readI32();
  return tag == 1 ? QStringLiteral("connected:%1").arg(r.readBool()) : QStringLiteral("event");
}

QString decodeAlert(WireReader& r) {
  switch (r.readI32()) {
    case 0:
      return QStringLiteral("ping");
    case 1: {
      // Read into locals because the evaluation order of function arguments is unspecified; only
      // the last read may sit inside arg().
      const QString title = r.readString();
      const QString body = r.readString();
      return QStringLiteral("notify:%1/%2/%3").arg(title, body, r.readString());
    }
    default:
      return QStringLiteral("haptic");
  }
}

TEST_F(TestControls, FeedsReachTheirStreams) {
  // Only the address serves as the key.
  int owner = 0;  // stands for an instance
  StreamArgument<QString> messages(&decodeConnection);
  StreamArgument<QString> alerts(&decodeAlert);
  StreamArgument<QStringList> tables(&readStringList);
  auto& feeds = simcore::Feeds::instance();
  feeds.subscribeRealtime(&owner, messages.port(), alerts.port());
  feeds.watchTables(&owner, tables.port());
  EXPECT_TRUE(feeds.isRealtimeSubscribed(&owner));

  // Filled by reference from the listeners, so declared ahead of the streams.
  QStringList seenMessages, seenAlerts;
  QList<QStringList> seenTables;
  bool messagesEnded = false, alertsEnded = false;
  Stream<QString> m = messages.stream();
  Stream<QString> a = alerts.stream();
  Stream<QStringList> t = tables.stream();
  m.listen([&](const QString& v) { seenMessages << v; }, {}, [&] { messagesEnded = true; });
  a.listen([&](const QString& v) { seenAlerts << v; }, {}, [&] { alertsEnded = true; });
  t.listen([&](const QStringList& v) { seenTables << v; });

  TestControl::setOffline(true);
  TestControl::pushAlert({simcore::Alert::Kind::Notify, "New order", "", "order-17"});
  TestControl::pushAlert({simcore::Alert::Kind::Ping, {}, {}, {}});
  TestControl::pushTableChange({"tickets", "floor"});
  deliver();
  // The test pushes no "connected:1": it comes from subscribing, and setOffline(true) adds
  // "connected:0".
  EXPECT_EQ(seenMessages, (QStringList{"connected:1", "connected:0"}));
  // The empty body leaves nothing between the two slashes.
  EXPECT_EQ(seenAlerts, (QStringList{"notify:New order//order-17", "ping"}));
  EXPECT_EQ(seenTables, (QList<QStringList>{{"tickets", "floor"}}));

  feeds.unsubscribeRealtime(&owner);
  deliver();
  EXPECT_TRUE(messagesEnded);
  EXPECT_TRUE(alertsEnded);
  EXPECT_FALSE(feeds.isRealtimeSubscribed(&owner));

  t.cancel();
  TestControl::pushTableChange({"menu"});
  deliver();
  EXPECT_EQ(seenTables.size(), 1) << "a cancelled watcher hears nothing more";
  // Feeds outlives this local, so its address is withdrawn before it goes out of scope.
  feeds.dropInstance(&owner);
}

}  // namespace
}  // namespace kavro
