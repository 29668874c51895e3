// The fake KavroBridge that state-holder tests use: hooks answer, unset hooks fail loudly.
#include <gtest/gtest.h>

#include "test_support/fake_core.h"
#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/error.h"
#include "test_support/fake_kavro_bridge.h"

namespace kavro::test {
namespace {

// Checks the hook-driven FakeKavroBridge: a call passes its arguments to the matching on... hook
// and returns what the hook gives. Synchronous calls answer or throw directly, while asynchronous
// ones carry the value or failure in a task that takeResult opens.
TEST(FakeKavroBridge, HooksAnswerSynchronousAndAsynchronousCalls) {
  FakeKavroBridge fake;
  QString askedKey;
  fake.onCan = [&](const QString& key) {
    askedKey = key;
    return true;
  };
  fake.onCartTotals = [](const std::optional<CartId>& cartId) {
    // The count depends on the id, so 2 shows that the id reached the hook.
    return CartTotals(
        {.itemCount = cartId ? 2 : 1, .subtotalMinor = 1000, .taxMinor = 150, .totalMinor = 1150});
  };
  EXPECT_TRUE(fake.can(QStringLiteral("till.open")));
  EXPECT_EQ(askedKey, QStringLiteral("till.open"));

  auto task = fake.cartTotals(CartId(QStringLiteral("table-1")));
  EXPECT_EQ(takeResult(task).itemCount(), 2);
}

TEST(FakeKavroBridge, AHookThatThrowsFailsTheTask) {
  FakeKavroBridge fake;
  fake.onCartClear = [](const std::optional<CartId>&) { throw KavroError::offline(QStringLiteral("down")); };
  // The hook's failure does not leave this call; it stays in the task until takeResult raises it.
  auto task = fake.cartClear(std::nullopt);
  EXPECT_THROW(takeResult(task), KavroError);
}

TEST(FakeKavroBridge, AnUnsetHookFailsWithInternalNamingTheOperation) {
  FakeKavroBridge fake;
  try {
    fake.tr(QStringLiteral("common.ok"));
    FAIL() << "an unset hook answered";
  } catch (const KavroError& error) {
    // Asserted, not just expected, because the next line dereferences asInternal().
    ASSERT_EQ(error.tag(), KavroError::Tag::internal);
    EXPECT_TRUE(error.asInternal()->detail.contains(QStringLiteral("tr")));
  }
  // The same rule for an asynchronous call: the failure is awaited from the task.
  auto task = fake.cartLines(std::nullopt);
  try {
    takeResult(task);
    FAIL() << "an unset hook answered";
  } catch (const KavroError& error) {
    EXPECT_TRUE(error.asInternal()->detail.contains(QStringLiteral("cartLines")));
  }
}

}  // namespace
}  // namespace kavro::test
