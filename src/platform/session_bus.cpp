#include "platform/session_bus.h"

#include <QDBusConnection>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThreadPool>

namespace kavro {

namespace {

const char* const kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";

}  // namespace

void connectSessionBusAhead() {
  QThreadPool::globalInstance()->start([] { (void)QDBusConnection::sessionBus(); });
}

bool sessionBusUnreachable(const SessionBusLookup& lookup) {
  if (!lookup.env(kAddressVariable).isEmpty()) return false;
  // libdbus's own fallbacks, in its order: the per-user bus of the login session, then dbus-launch,
  // first from where libdbus was installed, then from the search path.
  const QString runtime = lookup.env("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && lookup.fileExists(runtime + QStringLiteral("/bus"))) return false;
  return !lookup.fileExists(QStringLiteral("/usr/bin/dbus-launch")) && !lookup.canRun(QStringLiteral("dbus-launch"));
}

bool settleUnreachableSessionBus() {
  const SessionBusLookup system{
      [](const char* name) { return qEnvironmentVariable(name); },
      [](const QString& path) { return QFileInfo::exists(path); },
      [](const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); },
  };
  if (!sessionBusUnreachable(system)) return true;
  // An address no transport accepts: the connection fails at once, as the fork's would have.
  qputenv(kAddressVariable, "disabled:");
  return false;
}

}  // namespace kavro
