#pragma once
// The device reset the ready scope stores, for the screens that offer one.

#include <functional>
#include <optional>

#include "app_core/value_notifiers.h"
#include "state/provider.h"

namespace kavro {

class DeviceResetNotifier : public SettableNotifier<std::optional<std::function<void()>>> {
 public:
  // The stored reset, or a refresh of the shell state before the ready scope stored one.
  void reset();
};
extern NotifierProvider<DeviceResetNotifier> deviceResetProvider;

}  // namespace kavro
