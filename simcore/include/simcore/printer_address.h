#pragma once
// Where a network printer may be: the shop's own network only.

#include <QHostAddress>

#include "simcore/export.h"

namespace simcore {

// A loopback, private (10/8, 172.16/12, 192.168/16, fc00::/7) or link-local address, IPv4 mapped into
// IPv6 included.
SIMCORE_EXPORT bool printerOnLocalNetwork(QHostAddress address);

}  // namespace simcore
