// simcore's generated operations through the real entry points: what it does not implement yet
// answers KavroError.internal naming the operation, never made-up data.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

#include "core_bridge/bridge_exception.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/core_handle.h"
#include "core_bridge/fake_core.h"
#include "core_bridge/generated/api/metrics.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/kavro_bridge_impl.h"
#include "simcore/runtime.h"

namespace kavro {
namespace {

class SimcoreGeneratedOperations : public ::testing::Test {
protected:
    ShutdownWatcher watcher;  // not the process one: firing it would stop simcore's worker
    CoreBridge bridge{watcher};
    std::unique_ptr<KavroBridgeImpl> core;

    void SetUp() override {
        bridge.init(std::make_shared<ProcessImage>());
        simcore::Instance *instance =
            simcore::Runtime::instance().adoptInstance(std::make_unique<simcore::Instance>());
        auto handle = std::make_shared<CoreHandle>(reinterpret_cast<quintptr>(instance), 0,
                                                   bridge.callLayer().wire().releaseInstance());
        core = std::make_unique<KavroBridgeImpl>(bridge, std::move(handle));
    }

    template <typename T>
    T settled(QCoro::Task<T> &task) {
        simcore::Runtime::instance().drain();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        return test::takeResult(task);
    }
};

TEST_F(SimcoreGeneratedOperations, AnImplementedOperationAnswers) {
    EXPECT_FALSE(core->version().isEmpty());
}

// The metrics operations are among the last simcore will answer; when it does, pick others.
TEST_F(SimcoreGeneratedOperations, AFallibleOperationNotImplementedYetFailsWithInternalNamingIt) {
    auto task = core->posMetrics(QStringLiteral("today"), std::nullopt, std::nullopt);
    try {
        settled(task);
        FAIL() << "posMetrics answered";
    } catch (const KavroError &error) {
        ASSERT_EQ(error.tag(), KavroError::Tag::internal);
        EXPECT_TRUE(error.asInternal()->detail.contains(QStringLiteral("posMetrics"))) << error.toString().toStdString();
    }
}

TEST_F(SimcoreGeneratedOperations, AnOperationWithoutTypedErrorSeesAnUnusableReply) {
    try {
        core->posMetricsPresets();
        FAIL() << "posMetricsPresets answered";
    } catch (const ReplyFailure &failure) {
        EXPECT_TRUE(failure.message().contains(QStringLiteral("error reply"))) << failure.message().toStdString();
    }
}

}  // namespace
}  // namespace kavro
