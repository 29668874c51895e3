#include "platform/network_monitor.h"

#include <QNetworkInformation>

namespace kavro {

QtNetworkMonitor::QtNetworkMonitor() {
  if (QNetworkInformation::instance() == nullptr) QNetworkInformation::loadDefaultBackend();
  QNetworkInformation* info = QNetworkInformation::instance();
  if (info == nullptr) return;
  QObject::connect(info, &QNetworkInformation::reachabilityChanged, &context_, [this] { notify(); });
  QObject::connect(info, &QNetworkInformation::transportMediumChanged, &context_, [this] { notify(); });
}

}  // namespace kavro
