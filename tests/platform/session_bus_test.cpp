// When the session bus cannot be reached, the address says so before libdbus forks to look for it;
// wherever libdbus could still find one, nothing is changed.
#include <gtest/gtest.h>

#include <QSet>
#include <QString>

#include "platform/session_bus.h"

namespace kavro {
namespace {

struct BusCase {
  const char* name;
  QString address;
  QString runtimeDir;
  QSet<QString> files;
  bool dbusLaunchOnPath;
  bool unreachable;
};

class SessionBusReach : public testing::TestWithParam<BusCase> {};

TEST_P(SessionBusReach, OnlyWhenLibdbusHasNothingLeftToTry) {
  const BusCase& c = GetParam();
  const SessionBusLookup lookup{
      [&](const char* name) {
        if (QLatin1String(name) == QLatin1String("DBUS_SESSION_BUS_ADDRESS")) return c.address;
        if (QLatin1String(name) == QLatin1String("XDG_RUNTIME_DIR")) return c.runtimeDir;
        return QString();
      },
      [&](const QString& path) { return c.files.contains(path); },
      [&](const QString& program) { return c.dbusLaunchOnPath && program == QLatin1String("dbus-launch"); },
  };
  EXPECT_EQ(sessionBusUnreachable(lookup), c.unreachable);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionBusReach,
    testing::Values(
        BusCase{"AddressGiven", "unix:path=/run/user/1000/bus", "", {}, false, false},
        BusCase{"PerUserSocket", "", "/run/user/1000", {"/run/user/1000/bus"}, false, false},
        BusCase{"RuntimeDirWithoutSocket", "", "/run/user/1000", {}, false, true},
        BusCase{"LauncherInstalled", "", "", {"/usr/bin/dbus-launch"}, false, false},
        BusCase{"LauncherOnPath", "", "", {}, true, false},
        BusCase{"NothingAtAll", "", "", {}, false, true},
        // A socket path without a runtime folder is not where libdbus looks.
        BusCase{"SocketButNoRuntimeDir", "", "", {"/bus"}, false, true}),
    [](const testing::TestParamInfo<BusCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavro
