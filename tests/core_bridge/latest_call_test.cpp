// Only the newest answer counts: previews, recipes and quotes whose answers come back out of order,
// through the generated calls against the fake core.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

#include "core_bridge/core_bridge.h"
#include "core_bridge/core_handle.h"
#include "test_support/fake_core.h"
#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/codec/catalog.h"
#include "core_bridge/generated/kavro_bridge_impl.h"
#include "core_bridge/latest_call.h"
#include "core_bridge/reply_ports.h"

namespace kavro {
namespace {

using codec::encodeComputedRecipeLineView;
using codec::encodeLinePreviewView;

// Starts overlapping calls through LatestCall, answers them by hand in a chosen order, and checks
// that a call overtaken by a newer one ends with an empty optional whatever its reply held. A test
// starts its calls first, and the fake core records a dispatch with a reply port for each. Then
// answer() posts encoded bytes to one of those ports and runs the queued Qt events, so the
// matching task has its result when the next line looks at it. The fixture holds the fake, the
// bridge and the generated call layer that these steps share.
constexpr quint64 kInstance = 0x0102030405060708ull;

// Builds a success reply: a zero byte, then the value as the generated encoder writes it.
// kErrorReply begins with 01 instead. The bytes are copied because the writer dies with this
// function.
template <typename T>
QByteArray valueReply(void (*encode)(WireWriter&, const T&), const T& value) {
  WireWriter w = WireWriter::onHeap();
  encode(w, value);
  return QByteArray(1, '\0') + QByteArray(reinterpret_cast<const char*>(w.data()), w.length());
}

LinePreviewView preview(qint64 unit) {
  return LinePreviewView({.unitMinor = unit, .totalMinor = unit, .qty = 1, .baseMinor = unit});
}

// Gives a list the plain encoder signature that valueReply takes, since the generated encoder
// handles one line only.
void encodeRecipe(WireWriter& w, const QList<ComputedRecipeLineView>& lines) {
  w.writeList(lines, &encodeComputedRecipeLineView);
}

QList<ComputedRecipeLineView> recipe(const char* name) {
  return {ComputedRecipeLineView({.name = QString::fromLatin1(name),
                                  .unit = QStringLiteral("ml"),
                                  .quantity = 220,
                                  .tag = QStringLiteral("milk")})};
}

// KavroError.internal("late")
const QByteArray kErrorReply = QByteArray::fromHex("01" "06000000" "04000000" "6c617465");

// Members are built from top to bottom and destroyed in reverse, so watcher exists before the
// bridge built on it, and core goes before the bridge it was given.
class LatestCallTest : public ::testing::Test {
 protected:
  std::shared_ptr<test::FakeCore> fake = std::make_shared<test::FakeCore>();
  ShutdownWatcher watcher;
  CoreBridge bridge{watcher};
  std::unique_ptr<KavroBridgeImpl> core;

  void SetUp() override {
    bridge.init(fake);
    // Replies from the fake go into the real port registry, so the tests cover the true delivery
    // path.
    fake->registeredPost = &ReplyPorts::postFromCore;
    // The handle has eight different bytes so that a dispatch shows their order:
    // 0x0102030405060708 must appear as 0807060504030201.
    core = std::make_unique<KavroBridgeImpl>(
        bridge, std::make_shared<CoreHandle>(kInstance, 0, [](const void*) {}));
  }
  // The lambda holds qty by reference, so run has to invoke it before previewOf returns. The first
  // test sees this: both dispatches are there right after the two calls.
  QCoro::Task<std::optional<LinePreviewView>> previewOf(LatestCall& calls, qint64 qty) {
    return calls.run([&] { return core->previewConfiguredLine(QStringLiteral("it-latte"), std::nullopt, {}, {}, qty); });
  }
  int64_t portOf(int dispatch) const { return fake->dispatches.at(dispatch).port; }
  // The dispatch index follows the order in which calls started, from zero. A failed assertion
  // here leaves only this helper, and the test goes on.
  void answer(int dispatch, const QByteArray& reply) {
    ASSERT_TRUE(fake->post(portOf(dispatch), reply));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  }
};

TEST_F(LatestCallTest, PreviewsAnsweredInReverseOrderShowOnlyTheNewest) {
  LatestCall previews;
  auto first = previewOf(previews, 1);
  auto second = previewOf(previews, 2);
  ASSERT_EQ(fake->dispatches.size(), 2);
  EXPECT_EQ(fake->dispatches[0].operation, 211);
  // The handle, the item, no size, no add-ons, no optionals, the quantity.
  EXPECT_EQ(fake->dispatches[0].bytes, QByteArray::fromHex("0807060504030201"
                                                           "08000000" "69742d6c61747465"
                                                           "00"
                                                           "00000000"
                                                           "00000000"
                                                           "0100000000000000"));

  // The newest call must finish at once, without waiting for the older one still open.
  answer(1, valueReply(&encodeLinePreviewView, preview(2800)));
  ASSERT_TRUE(second.isReady());
  EXPECT_EQ(test::takeResult(second), preview(2800));
  answer(0, valueReply(&encodeLinePreviewView, preview(1400)));
  ASSERT_TRUE(first.isReady());
  EXPECT_EQ(test::takeResult(first), std::nullopt);
}

// The older answer comes while the newer call is still running and is dropped all the same:
// starting a newer call decides it, not the arrival of a newer answer.
TEST_F(LatestCallTest, InOrderAnswersStillDropTheOlder) {
  LatestCall previews;
  auto first = previewOf(previews, 1);
  auto second = previewOf(previews, 2);
  answer(0, valueReply(&encodeLinePreviewView, preview(1400)));
  EXPECT_EQ(test::takeResult(first), std::nullopt);
  answer(1, valueReply(&encodeLinePreviewView, preview(2800)));
  EXPECT_EQ(test::takeResult(second), preview(2800));
}

// An error reply to an overtaken call is swallowed and gives an empty optional, so a stale failure
// never reaches the caller.
TEST_F(LatestCallTest, OnlyTheNewestFailureIsThrown) {
  LatestCall previews;
  auto first = previewOf(previews, 1);
  auto second = previewOf(previews, 2);
  answer(0, kErrorReply);
  EXPECT_EQ(test::takeResult(first), std::nullopt);
  answer(1, kErrorReply);
  EXPECT_THROW(test::takeResult(second), KavroError);
}

TEST_F(LatestCallTest, TheNewestRecipeWinsNotTheLastToArrive) {
  LatestCall recipes;
  const auto start = [&](const char* size) {
    return recipes.run(
        [&] { return core->computeRecipe(QStringLiteral("it-latte"), QString::fromLatin1(size), {}, {}); });
  };
  auto small = start("Small");
  auto large = start("Large");
  answer(1, valueReply(&encodeRecipe, recipe("Large milk")));
  answer(0, valueReply(&encodeRecipe, recipe("Small milk")));
  EXPECT_EQ(test::takeResult(small), std::nullopt);
  EXPECT_EQ(test::takeResult(large), recipe("Large milk"));
}

TEST_F(LatestCallTest, DroppedCallsAndAGoneOwner) {
  auto calls = std::make_unique<LatestCall>();
  auto dropped = previewOf(*calls, 1);
  // No newer call exists here, so dropAll alone must make the running one stale.
  calls->dropAll();
  answer(0, valueReply(&encodeLinePreviewView, preview(1400)));
  EXPECT_EQ(test::takeResult(dropped), std::nullopt);

  // The owner may go while its call runs: the answer still arrives safely.
  auto orphan = previewOf(*calls, 3);
  // Destroying the owner differs from dropAll: the pending call was still the newest, so it keeps
  // its value.
  calls.reset();
  answer(1, valueReply(&encodeLinePreviewView, preview(4200)));
  EXPECT_EQ(test::takeResult(orphan), preview(4200));
}

}  // namespace
}  // namespace kavro
