// The fallback helpers: the core's answered failures give the fallback quietly; a panic, an unusable
// reply or a fault on this side gives it too, but reaches the reporter.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "core_bridge/bridge_exception.h"
#include "core_bridge/fallback.h"
#include "harness/report_capture.h"
#include "test_support/fake_core.h"

namespace kavro {
namespace {

// Runs each kind of failure through readOr and awaitOr and counts what reaches the reporter. Both
// must return the fallback every time; only a KavroError, the core's own answer, stays unreported.
struct FallbackCase {
  const char* name;
  std::function<void()> fail;
  bool reported;
};

class Fallback : public testing::TestWithParam<FallbackCase> {};

TEST_P(Fallback, QuietOnlyOnTheCoresAnswer) {
  const FallbackCase& c = GetParam();
  {
    // Each mode has a capture of its own, so its count is 0 or 1 and the two never add up.
    test::ReportCapture reports;
    // The failure is thrown before the 1 is returned, so 7 can only be the fallback.
    EXPECT_EQ(readOr(7, [&] { c.fail(); return 1; }, "read"), 7);
    EXPECT_EQ(reports.reports.size(), c.reported ? 1u : 0u);
  }
  {
    test::ReportCapture reports;
    // The co_return makes the lambda a coroutine, so the failure travels in its task and is met
    // when awaitOr awaits it.
    QCoro::Task<int> task = awaitOr(7, [&]() -> QCoro::Task<int> { c.fail(); co_return 1; }, "await");
    EXPECT_EQ(test::takeResult(task), 7);
    EXPECT_EQ(reports.reports.size(), c.reported ? 1u : 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bridge, Fallback,
    testing::Values(FallbackCase{"core_error", [] { throw KavroError::offline(QStringLiteral("no network")); }, false},
                    FallbackCase{"core_panic", [] { throw CorePanic(QStringLiteral("index out of bounds")); }, true},
                    FallbackCase{"unusable_reply", [] { throw ReplyFailure(QStringLiteral("bad tag")); }, true},
                    FallbackCase{"released_handle", [] { throw HandleDisposed(QStringLiteral("Cart")); }, true},
                    FallbackCase{"fault_here", [] { throw std::logic_error("empty optional"); }, true}),
    [](const testing::TestParamInfo<FallbackCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavro
