// Start-up of the bridge against the fake core: order of the registrations, a second start, a
// content hash that differs, missing entry points, and the shutdown callback made once.
#include <gtest/gtest.h>

#include <kavro/core_content_hash.h>

#include <memory>

#include "core_bridge/bridge_exception.h"
#include "core_bridge/core_bridge.h"
#include "test_support/fake_core.h"
#include "core_bridge/reply_ports.h"

namespace kavro {
namespace {

// Starts a CoreBridge on a FakeCore that records, in order, the entry points the start calls, and
// checks that record together with the bridge's state. A start reads the content hash, registers
// the post function, hands over the host table and makes the shutdown callback; a failure on the
// way leaves the bridge unstarted. The ShutdownWatcher lies outside the bridge, so several bridges
// can share one.
class CoreBridgeTest : public ::testing::Test {
 protected:
  std::shared_ptr<test::FakeCore> fake = std::make_shared<test::FakeCore>();
  ShutdownWatcher watcher;
  // Declared after the watcher it is given, so it is also destroyed before it.
  CoreBridge bridge{watcher};
};

TEST_F(CoreBridgeTest, StartsWithHashTestThenRegistrations) {
  bridge.init(fake);
  EXPECT_TRUE(bridge.isStarted());
  // The hash comes first so that a core that does not match is turned away before it holds
  // anything of this process. The whole list is compared, so an extra call fails the test as well.
  const QStringList expected{QStringLiteral("content_hash"), QStringLiteral("register_post"),
                             QStringLiteral("init_host_api"), QStringLiteral("shutdown_callback")};
  EXPECT_EQ(fake->calls, expected);
  EXPECT_EQ(fake->registeredPost, &ReplyPorts::postFromCore);
  EXPECT_EQ(fake->hostApi.abi_version, KAVRO_CORE_ABI_VERSION);
  EXPECT_EQ(fake->hostApi.struct_size, sizeof(KavroCoreHostApi));
  EXPECT_TRUE(watcher.exists());
  // Starting uses entry points of its own and runs no operation.
  EXPECT_TRUE(fake->dispatches.isEmpty());
}

TEST_F(CoreBridgeTest, SecondStartFailsAndKeepsTheFirst) {
  bridge.init(fake);
  // The address is kept to show later that the refused start did not replace the call layer.
  CallLayer* first = &bridge.callLayer();
  // Emptied so that the last check sees only what the second start called.
  fake->calls.clear();
  try {
    bridge.init(fake);
    FAIL() << "second start accepted";
  } catch (const StateFailure& e) {
    EXPECT_EQ(e.message(), QStringLiteral("The core bridge must not be initialised twice."));
  }
  EXPECT_EQ(&bridge.callLayer(), first);
  EXPECT_TRUE(fake->calls.isEmpty());
}

TEST_F(CoreBridgeTest, HashMismatchLeavesTheBridgeUnstarted) {
  // The value 7 only has to differ from KAVRO_CORE_CONTENT_HASH; it comes back in the message
  // below.
  fake->contentHash = 7;
  try {
    bridge.init(fake);
    FAIL() << "mismatch accepted";
  } catch (const StateFailure& e) {
    EXPECT_EQ(e.message(),
              QStringLiteral("Content hash of the call layer (%1) differs from the core's (7): the two "
                             "sides are out of sync and must be rebuilt together.")
                  .arg(KAVRO_CORE_CONTENT_HASH));
  }
  EXPECT_FALSE(bridge.isStarted());
  EXPECT_EQ(fake->calls, QStringList{QStringLiteral("content_hash")});  // nothing registered
  // After a failed start the bridge answers as if it had never been started.
  EXPECT_THROW(bridge.callLayer(), BridgeNotInitialised);

  // A later start runs the whole sequence again.
  fake->contentHash = KAVRO_CORE_CONTENT_HASH;
  // A failed start does not count as the first one, so this call is not refused as a second.
  bridge.init(fake);
  EXPECT_TRUE(bridge.isStarted());
}

TEST_F(CoreBridgeTest, NotInitialisedMessage) {
  try {
    bridge.callLayer();
    FAIL();
  } catch (const BridgeNotInitialised& e) {
    EXPECT_EQ(
        e.message(),
        QStringLiteral("The core bridge has not been initialised: await its initialisation before calling "
                       "the core."));
  }
}

struct MissingCase {
  const char* name;
  const char* symbol;
  bool saysNotLoaded;  // the start's first entry points add that the core may not be linked in
};

class MissingEntryPoint : public CoreBridgeTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingEntryPoint, FailsTheStartNamingTheSymbol) {
  // Removed before init, because these symbols are looked up during the start.
  fake->remove(GetParam().symbol);
  try {
    bridge.init(fake);
    FAIL() << "start succeeded";
  } catch (const ArgumentFailure& e) {
    const QString plain =
        QStringLiteral("Failed to look up symbol '%1'.").arg(QLatin1String(GetParam().symbol));
    if (GetParam().saysNotLoaded) {
      // Further text follows the line break, so only the beginning is compared; the other rows
      // must match in full.
      EXPECT_TRUE(e.message().startsWith(
          plain + QStringLiteral(" The core library may not be loaded correctly (library: fake core).\n")))
          << e.what();
    } else {
      EXPECT_EQ(e.message(), plain);
    }
  }
  EXPECT_FALSE(bridge.isStarted());
}

INSTANTIATE_TEST_SUITE_P(Symbols, MissingEntryPoint,
                         ::testing::Values(MissingCase{"ContentHash", KAVRO_CORE_SYM_CONTENT_HASH, true},
                                           MissingCase{"RegisterPost", KAVRO_CORE_SYM_REGISTER_POST, true},
                                           MissingCase{"InitHostApi", KAVRO_CORE_SYM_INIT_HOST_API, false},
                                           MissingCase{"ShutdownCallback", KAVRO_CORE_SYM_SHUTDOWN_CALLBACK,
                                                       false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoreBridgeTest, OtherEntryPointsFailAtFirstUse) {
  // The start does not look this symbol up, so init below still succeeds.
  fake->remove(KAVRO_CORE_SYM_DISPATCH_ASYNC);
  bridge.init(fake);
  try {
    // The failure comes from the call itself, as the task is never awaited.
    auto task = bridge.callLayer().executor().callAsync(1, [](WireWriter&) {});
    FAIL() << "dispatched without the entry point";
  } catch (const ArgumentFailure& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Failed to look up symbol 'kavro_core_v1_dispatch_async'."));
  }
  EXPECT_EQ(fake->liveVectors(), 0) << "looked up before any vector is made";
}

TEST_F(CoreBridgeTest, ShutdownCallbackIsMadeOnceAndCalledOnce) {
  bridge.init(fake);
  // Whether a bridge has started is its own state, so a second bridge may start on the same core.
  // It finds the shared watcher already holding a callback and makes no other.
  CoreBridge another(watcher);
  another.init(fake);
  EXPECT_EQ(fake->calls.count(QStringLiteral("shutdown_callback")), 1);
  watcher.fire();
  // Firing again does nothing: the core's callback runs for the first call only.
  watcher.fire();
  EXPECT_EQ(fake->shutdownCalls, 1);
}

}  // namespace
}  // namespace kavro
