#include "platform/network_monitor.h"

#include <QNetworkInformation>

namespace kavro {

QtNetworkMonitor::QtNetworkMonitor() {
  // The platform's own backend first; where it cannot load (no NetworkManager on the bus) any backend
  // that reports reachability will do.
  if (QNetworkInformation::instance() == nullptr && !QNetworkInformation::loadDefaultBackend())
    QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
  QNetworkInformation* info = QNetworkInformation::instance();
  if (info == nullptr) return;
  QObject::connect(info, &QNetworkInformation::reachabilityChanged, &context_, [this] { notify(); });
  QObject::connect(info, &QNetworkInformation::transportMediumChanged, &context_, [this] { notify(); });
}

}  // namespace kavro
