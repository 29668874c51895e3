// `version` end to end: the real entry points of simcore, found in the process image.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

#include "test_support/fake_core.h"

#include "core_bridge/bridge_exception.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/generated/wrappers/session.h"
#include "simcore/runtime.h"

namespace kavro {
namespace {

// EXPECT rather than ASSERT lets the loop go on after a miss, so one run names each symbol that
// does not resolve.
TEST(SimcoreEntryPoints, AllElevenResolveInTheProcessImage) {
  const ProcessImage image;
  for (const char* symbol :
       {KAVRO_CORE_SYM_REGISTER_POST, KAVRO_CORE_SYM_INIT_HOST_API, KAVRO_CORE_SYM_SHUTDOWN_CALLBACK,
        KAVRO_CORE_SYM_CONTENT_HASH, KAVRO_CORE_SYM_DISPATCH_ASYNC, KAVRO_CORE_SYM_DISPATCH_SYNC,
        KAVRO_CORE_SYM_NEW_VECTOR, KAVRO_CORE_SYM_RESIZE_VECTOR, KAVRO_CORE_SYM_RELEASE_REPLY,
        KAVRO_CORE_SYM_RETAIN_INSTANCE, KAVRO_CORE_SYM_RELEASE_INSTANCE})
    EXPECT_NE(image.lookup(symbol), nullptr) << symbol;
}

TEST(SimcoreEntryPoints, VersionRunsThroughTheRealEntryPoints) {
  ShutdownWatcher watcher;  // not the process one: firing it here would stop simcore's worker
  CoreBridge bridge(watcher);
  bridge.init(std::make_shared<ProcessImage>());
  auto& runtime = simcore::Runtime::instance();
  // The runtime takes ownership here and the raw pointer serves as the handle; the count it holds
  // from adoption is the 1 checked after the call.
  simcore::Instance* instance = runtime.adoptInstance(std::make_unique<simcore::Instance>());
  const quint64 handle = reinterpret_cast<quintptr>(instance);

  EXPECT_EQ(coreApiBridgeKavroBridgeVersion(bridge.callLayer(), handle), QStringLiteral(KAVRO_VERSION));
  EXPECT_EQ(runtime.instanceCount(instance), 1) << "the call's count was dropped by the core";

  // This drops the last count, so the same handle now names no instance and the call must end in a
  // panic.
  runtime.release(instance);
  EXPECT_THROW(coreApiBridgeKavroBridgeVersion(bridge.callLayer(), handle), CorePanic);
}

void echoText(simcore::Call& call) {
  call.value().writeString(call.args().readString());
}

TEST(SimcoreEntryPoints, AsyncReplyCrossesFromTheWorkerToTheCoroutine) {
  ShutdownWatcher watcher;
  CoreBridge bridge(watcher);
  bridge.init(std::make_shared<ProcessImage>());
  constexpr qint32 kEchoText = 9010;
  // Registration has to come before the call. Receiver::None means no instance handle leads the
  // frame, so the text is the first thing echoText reads.
  simcore::Runtime::instance().registerOperation(
      {kEchoText, "echoText", simcore::Mode::Async, simcore::Receiver::None, &echoText});
  QCoro::Task<QString> task = bridge.callLayer().executor().callAsync<QString>(
      kEchoText, [](WireWriter& w) { w.writeString(QStringLiteral("\u0645\u0631\u062d\u0628\u0627")); },
      &readString);
  // drain() waits for the worker, not for this thread: the reply is now only a posted event, which
  // is why the task is still not ready.
  simcore::Runtime::instance().drain();  // the worker has posted the reply
  EXPECT_FALSE(task.isReady()) << "replies are handed over on the UI thread's event loop";
  // Delivers the queued calls by hand, since no event loop runs in this test; without it the
  // coroutine would never resume.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  ASSERT_TRUE(task.isReady());
  EXPECT_EQ(test::takeResult(task), QStringLiteral("\u0645\u0631\u062d\u0628\u0627"));
}

}  // namespace
}  // namespace kavro
