#pragma once
// The device of the checkout's printing tests: a branch with its receipt printer on the network.

#include "core_bridge/generated/api/all.h"

namespace kavro::test {

inline DeviceConfigView lanPrinterDevice() {
  return DeviceConfigView(QStringLiteral("br-1"), QStringLiteral("Olaya"), std::nullopt, QStringLiteral("10.0.0.7"),
                          std::nullopt, std::nullopt, QStringLiteral("lan"), std::nullopt, std::nullopt, std::nullopt,
                          false, std::nullopt, std::nullopt, true, false, false);
}

}  // namespace kavro::test
