// The generated facade and wrappers against the fake core: what each call dispatches (number, handle,
// arguments in wire order), the handle's count, and the failures before anything is dispatched.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

#include "core_bridge/bridge_exception.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/core_handle.h"
#include "test_support/fake_core.h"
#include "core_bridge/generated/api/bridge.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/api/orders.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/kavro_bridge_impl.h"
#include "core_bridge/reply_ports.h"

namespace kavro {
namespace {

// Calls the generated KavroBridgeImpl over a started CoreBridge and compares the bytes that the
// fake core records with the expected wire form, written as hex. A call on an instance sends the
// handle first and then its arguments in order; newInstance sends no handle and gets one from its
// reply. Asynchronous replies are posted to the recorded port and need deliverPosted before the
// result is taken. The fake's retained and released lists show how the handle's count moves.
QByteArray hex(const char* h) {
  return QByteArray::fromHex(h);
}

// Delivers the queued replies on this thread without an event loop.
void deliverPosted() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// All eight bytes differ, so the byte order shows: on the wire this is 8877665544332211.
constexpr quint64 kInstance = 0x1122334455667788ull;
const void* instancePointer() {
  return reinterpret_cast<const void*>(static_cast<quintptr>(kInstance));
}

class GeneratedCallsTest : public ::testing::Test {
 protected:
  std::shared_ptr<test::FakeCore> fake = std::make_shared<test::FakeCore>();
  ShutdownWatcher watcher;
  CoreBridge bridge{watcher};

  std::shared_ptr<CoreHandle> handle() {
    // The release function captures nothing and so reaches the fake through FakeCore::current();
    // the pointers it records are compared with instancePointer().
    return std::make_shared<CoreHandle>(kInstance, 0,
                                        [](const void* p) { test::FakeCore::current().released.append(p); });
  }
  KavroBridgeImpl facade() { return KavroBridgeImpl(bridge, handle()); }
};

TEST_F(GeneratedCallsTest, NothingIsDispatchedBeforeTheBridgeStarts) {
  // Building the facade on an unstarted bridge is allowed; it is the calls that fail.
  KavroBridgeImpl core(bridge, handle());
  EXPECT_THROW(core.version(), BridgeNotInitialised);
  EXPECT_THROW(core.cartLines(std::nullopt), BridgeNotInitialised);
  const KavroConfig config({.baseUrl = QStringLiteral("u"),
                            .environment = QStringLiteral("prod"),
                            .dbPath = QStringLiteral("p"),
                            .locale = QStringLiteral("en")});
  EXPECT_THROW(KavroBridgeImpl::newInstance(bridge, config), BridgeNotInitialised);
  EXPECT_TRUE(fake->dispatches.isEmpty());
  // No count was taken for calls that never went out, so none has to be given back.
  EXPECT_TRUE(fake->retained.isEmpty());
}

TEST_F(GeneratedCallsTest, SynchronousCallSendsHandleThenArgumentsAndOneCount) {
  bridge.init(fake);
  fake->syncReply = [](const test::FakeCore::Dispatch&) {
    return hex(
        "00"
        "03000000"
        "2d3132");
  };
  KavroBridgeImpl core = facade();
  // The arguments have no bearing on the result, which is simply the fake's three characters.
  EXPECT_EQ(core.formatMoney(-1250, QStringLiteral("SAR"), true), QStringLiteral("-12"));
  ASSERT_EQ(fake->dispatches.size(), 1);
  const auto& d = fake->dispatches.first();
  EXPECT_EQ(d.operation, 131);
  // Port 0 marks a synchronous call; its reply comes back directly.
  EXPECT_EQ(d.port, 0);
  // The amount is a signed 64-bit number in two's complement, lowest byte first: -1250 is
  // fffffffffffffb1e, sent as 1efbffffffffffff.
  EXPECT_EQ(d.bytes, hex("8877665544332211"  // the handle
                         "1efbffffffffffff"  // amountMinor -1250
                         "03000000"
                         "534152"  // currency
                         "01"));   // signed
  // One count is taken for the one dispatch.
  EXPECT_EQ(fake->retained, QList<const void*>{instancePointer()});
}

TEST_F(GeneratedCallsTest, AbsentArgumentsAreSentInTheirPlace) {
  bridge.init(fake);
  fake->registeredPost = &ReplyPorts::postFromCore;
  KavroBridgeImpl core = facade();
  auto task = core.searchOrders(QStringLiteral("voided"), 1);
  ASSERT_EQ(fake->dispatches.size(), 1);
  const auto& d = fake->dispatches.first();
  EXPECT_EQ(d.operation, 252);
  EXPECT_NE(d.port, 0);
  // A present option is 01 followed by its value, an absent one a single 00. The four absent ones
  // still take their places, otherwise the page would be read from the wrong position.
  EXPECT_EQ(d.bytes, hex("8877665544332211"
                         "01"
                         "06000000"
                         "766f69646564"  // status
                         "00000000"      // four further options, absent
                         "01000000"));   // page
  // After the action 01 comes the error's tag, 6, which decodes to internal, then the length 11
  // and the text "not allowed".
  fake->post(d.port, hex("01"
                         "06000000"
                         "0b000000"
                         "6e6f7420616c6c6f776564"));
  deliverPosted();
  try {
    test::takeResult(task);
    FAIL() << "the error reply did not fail the call";
  } catch (const KavroError& error) {
    EXPECT_EQ(error.tag(), KavroError::Tag::internal);
    EXPECT_EQ(error.asInternal()->detail, QStringLiteral("not allowed"));
  }
}

TEST_F(GeneratedCallsTest, AnErrorReplyToAnOperationWithoutTypedErrorIsAReplyFailure) {
  bridge.init(fake);
  fake->syncReply = [](const test::FakeCore::Dispatch&) {
    // Tag 6 with an empty text would decode as a KavroError elsewhere, but this operation has no
    // error decoder.
    return hex(
        "01"
        "06000000"
        "00000000");
  };
  KavroBridgeImpl core = facade();
  EXPECT_THROW(core.can(QStringLiteral("till.open")), ReplyFailure);
}

TEST_F(GeneratedCallsTest, AReleasedHandleFailsBeforeDispatch) {
  bridge.init(fake);
  // The test and the facade share this handle, so releasing it here takes it from the facade too.
  auto h = handle();
  KavroBridgeImpl core(bridge, h);
  h->release();
  EXPECT_EQ(fake->released, QList<const void*>{instancePointer()});
  EXPECT_THROW(core.version(), HandleDisposed);
  EXPECT_TRUE(fake->dispatches.isEmpty());
  h->release();
  EXPECT_EQ(fake->released.size(), 1) << "the count goes back once";
}

TEST_F(GeneratedCallsTest, NewInstanceSendsNoHandleAndAdoptsTheInstance) {
  bridge.init(fake);
  fake->registeredPost = &ReplyPorts::postFromCore;
  const KavroConfig config({.baseUrl = QStringLiteral("u"),
                            .environment = QStringLiteral("prod"),
                            .dbPath = QStringLiteral("p"),
                            .locale = QStringLiteral("en")});
  auto task = KavroBridgeImpl::newInstance(bridge, config);
  ASSERT_EQ(fake->dispatches.size(), 1);
  const auto& d = fake->dispatches.first();
  EXPECT_EQ(d.operation, 195);
  // The bytes begin with the length and text of baseUrl, as there is no instance to name yet. The
  // other three texts follow in field order, and one 00 closes the config.
  EXPECT_EQ(d.bytes, hex("01000000"
                         "75"
                         "04000000"
                         "70726f64"
                         "01000000"
                         "70"
                         "02000000"
                         "656e"
                         "00"));
  EXPECT_TRUE(fake->retained.isEmpty());
  // The value holds the instance's address in eight bytes and its external size in four: 00100000
  // is 0x1000, that is 4096.
  fake->post(d.port, hex("00"
                         "8877665544332211"
                         "00100000"));
  deliverPosted();
  {
    // The inner block ends the life of the last owner before the release is checked below.
    std::shared_ptr<KavroBridge> core = test::takeResult(task);
    auto* impl = dynamic_cast<KavroBridgeImpl*>(core.get());
    ASSERT_NE(impl, nullptr);
    EXPECT_EQ(impl->handle()->address(), kInstance);
    EXPECT_EQ(impl->handle()->externalSize(), 4096);
    // Adopting the instance keeps the count that came with the reply.
    EXPECT_TRUE(fake->released.isEmpty());
  }
  EXPECT_EQ(fake->released, QList<const void*>{instancePointer()})
      << "dropping the last owner gives the count back";
}

TEST_F(GeneratedCallsTest, StreamOperationSendsPortNumbersAsDecimalText) {
  bridge.init(fake);
  KavroBridgeImpl core = facade();
  auto task = core.startRealtime(12, 345);
  ASSERT_EQ(fake->dispatches.size(), 1);
  EXPECT_EQ(fake->dispatches.first().operation, 279);
  // Each number goes as a string with its length: 12 as 02000000 3132 and 345 as 03000000 333435.
  EXPECT_EQ(fake->dispatches.first().bytes, hex("8877665544332211"
                                                "02000000"
                                                "3132"
                                                "03000000"
                                                "333435"));
}

}  // namespace
}  // namespace kavro
