#include "platform/session_bus.h"

#include <QDBusConnection>
#include <QThreadPool>

namespace kavro {

void connectSessionBusAhead() {
  QThreadPool::globalInstance()->start([] { (void)QDBusConnection::sessionBus(); });
}

}  // namespace kavro
