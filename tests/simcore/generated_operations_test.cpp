// simcore's generated operations through the real entry points: what it does not implement yet
// answers KavroError.internal naming the operation, never made-up data.
#include <gtest/gtest.h>

#include "core_bridge/bridge_exception.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/api/metrics.h"
#include "simcore_fixture.h"

namespace kavro {
namespace {

using SimcoreGeneratedOperations = test::SimcoreFixture;

TEST_F(SimcoreGeneratedOperations, AnImplementedOperationAnswers) {
  EXPECT_FALSE(core->version().isEmpty());
}

// The metrics operations are among the last simcore will answer; when it does, pick others.
TEST_F(SimcoreGeneratedOperations, AFallibleOperationNotImplementedYetFailsWithInternalNamingIt) {
  auto task = core->posMetrics(QStringLiteral("today"), std::nullopt, std::nullopt);
  try {
    settled(task);
    FAIL() << "posMetrics answered";
  } catch (const KavroError& error) {
    ASSERT_EQ(error.tag(), KavroError::Tag::internal);
    EXPECT_TRUE(error.asInternal()->detail.contains(QStringLiteral("posMetrics")))
        << error.toString().toStdString();
  }
}

TEST_F(SimcoreGeneratedOperations, AnOperationWithoutTypedErrorSeesAnUnusableReply) {
  try {
    core->posMetricsPresets();
    FAIL() << "posMetricsPresets answered";
  } catch (const ReplyFailure& failure) {
    EXPECT_TRUE(failure.message().contains(QStringLiteral("error reply"))) << failure.message().toStdString();
  }
}

}  // namespace
}  // namespace kavro
