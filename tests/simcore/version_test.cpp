// `version` end to end: the real entry points of simcore, found in the process image.
#include <gtest/gtest.h>

#include <memory>

#include "core_bridge/bridge_exception.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/version_op.h"
#include "simcore/runtime.h"

namespace kavro {
namespace {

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
  simcore::Instance* instance = runtime.adoptInstance(std::make_unique<simcore::Instance>());
  const quint64 handle = reinterpret_cast<quintptr>(instance);

  EXPECT_EQ(coreApiBridgeKavroBridgeVersion(bridge.callLayer(), handle), QStringLiteral(KAVRO_VERSION));
  EXPECT_EQ(runtime.instanceCount(instance), 1) << "the call's count was dropped by the core";

  runtime.release(instance);
  EXPECT_THROW(coreApiBridgeKavroBridgeVersion(bridge.callLayer(), handle), CorePanic);
}

}  // namespace
}  // namespace kavro
