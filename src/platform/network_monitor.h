#pragma once
// The operating system's network-change events. Every event is treated alike: only its firing on a
// change of network is relied on.

#include <QObject>

#include "platform/event_source.h"

namespace kavro {

class NetworkMonitor : public EventSource<> {
 protected:
  NetworkMonitor() : EventSource("network change") {}
};

// Qt's network information. When no backend loads on this platform it never fires.
class QtNetworkMonitor final : public NetworkMonitor {
 public:
  QtNetworkMonitor();

 private:
  QObject context_;  // ends the connections with the monitor
};

}  // namespace kavro
