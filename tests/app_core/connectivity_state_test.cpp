// The online flag as the core's sync status reports it, reread on every connectivity pulse.
#include <gtest/gtest.h>

#include "app_core/app_state_support.h"
#include "app_core/connectivity_state.h"
#include "harness/report_capture.h"
#include "test_support/sync_status.h"

namespace kavro {
namespace {

// The status callback captures `online` by reference, so each step changes only what the next
// reread will find; the flag itself moves only with a pulse.
TEST(ConnectivityProvider, StartsOnlineWhenUnreadableAndAFailedRereadKeepsTheLastAnswer) {
  test::FakeCoreScope scope;
  std::optional<bool> online;  // none: the status cannot be read
  scope.fake->onSyncStatus = [&] {
    if (!online) throw KavroError::internal(QStringLiteral("sync status unreadable"));
    return test::syncStatusOf(0, 0, *online);
  };
  auto& c = scope.container;
  // No status has ever been read here, so the thrown error leaves the starting value, true.
  EXPECT_TRUE(c.read(connectivityProvider).online);

  online = false;
  EXPECT_TRUE(c.read(connectivityProvider).online) << "read again only on a pulse";
  c.notifier(connectivityPulseProvider).bump();
  EXPECT_FALSE(c.read(connectivityProvider).online);

  // The last good answer is now false, the opposite of the starting value, so this step tells
  // keeping the last answer apart from falling back to online.
  online.reset();
  c.notifier(connectivityPulseProvider).bump();
  EXPECT_FALSE(c.read(connectivityProvider).online);

  online = true;
  c.notifier(connectivityPulseProvider).bump();
  EXPECT_TRUE(c.read(connectivityProvider).online);
}

TEST(ConnectivityProvider, AFaultOnThisSideIsReportedAndCountsAsUnreadable) {
  // Declared before the scope, so it is destroyed after it and still captures while the scope is
  // torn down.
  test::ReportCapture capture;
  test::FakeCoreScope scope;
  // A plain std::logic_error stands for the fault on this side. The flag still starts online, and
  // exactly one report must come out: the prefix followed by the exception's text.
  scope.fake->onSyncStatus = []() -> SyncStatusView { throw std::logic_error("status broke"); };
  EXPECT_TRUE(scope.container.read(connectivityProvider).online);
  EXPECT_EQ(capture.reports, std::vector<std::string>{"connectivity status: status broke"});
}

}  // namespace
}  // namespace kavro
