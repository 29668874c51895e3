// The real adapters behind the platform seams: what the application's lifecycle signal becomes, and a
// network monitor that is safe to make and drop where no backend reports anything.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QNetworkInformation>

#include <vector>

#include "platform/app_lifecycle.h"
#include "platform/network_monitor.h"

namespace kavro {
namespace {

TEST(QtAppLifecycle, ReportsTheApplicationsStatesAndStopsWithItsListener) {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  std::vector<AppLifecycleState> seen;
  {
    QtAppLifecycle lifecycle;
    lifecycle.setListener([&](AppLifecycleState state) { seen.push_back(state); });
    Q_EMIT app->applicationStateChanged(Qt::ApplicationActive);
    Q_EMIT app->applicationStateChanged(Qt::ApplicationInactive);
    Q_EMIT app->applicationStateChanged(Qt::ApplicationHidden);
    Q_EMIT app->applicationStateChanged(Qt::ApplicationSuspended);
    lifecycle.setListener({});
    Q_EMIT app->applicationStateChanged(Qt::ApplicationActive);
  }
  Q_EMIT app->applicationStateChanged(Qt::ApplicationActive);  // after it is gone: nothing to call
  EXPECT_EQ(seen, (std::vector<AppLifecycleState>{AppLifecycleState::resumed, AppLifecycleState::inactive,
                                                  AppLifecycleState::hidden, AppLifecycleState::paused}));
}

TEST(QtNetworkMonitor, EveryChangeOfTheBackendIsOneEvent) {
  int events = 0;
  {
    QtNetworkMonitor monitor;
    monitor.setListener([&] { ++events; });
    QNetworkInformation* info = QNetworkInformation::instance();
    if (info == nullptr) GTEST_SKIP() << "no network information backend on this machine";
    Q_EMIT info->reachabilityChanged(QNetworkInformation::Reachability::Disconnected);
    Q_EMIT info->transportMediumChanged(QNetworkInformation::TransportMedium::Ethernet);
    EXPECT_EQ(events, 2);
  }
  Q_EMIT QNetworkInformation::instance()->reachabilityChanged(QNetworkInformation::Reachability::Online);
  EXPECT_EQ(events, 2) << "a dropped monitor still reported";
}

}  // namespace
}  // namespace kavro
