#pragma once
// The device of the checkout's printing tests: a branch with its receipt printer on the network (or
// without one), printing the product stub under receipts unless told otherwise.

#include "core_bridge/generated/api/all.h"

namespace kavro::test {

inline DeviceConfigView lanPrinterDevice(bool printer = true, bool stub = true, bool downloadBlock = false) {
  return DeviceConfigView(QStringLiteral("br-1"), QStringLiteral("Olaya"), std::nullopt,
                          printer ? std::optional<QString>(QStringLiteral("10.0.0.7")) : std::nullopt, std::nullopt,
                          std::nullopt, printer ? std::optional<QString>(QStringLiteral("lan")) : std::nullopt,
                          std::nullopt, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, stub,
                          downloadBlock, false);
}

}  // namespace kavro::test
