#pragma once
// Realtime as the shell runs it: the armer's seam and whether the connection is up.

#include <functional>

#include "app_core/value_notifiers.h"
#include "state/provider.h"

namespace kavro {

// Asks the realtime armer to make sure realtime runs as the session now requires.
extern Provider<std::function<void()>> realtimeArmerProvider;

class RealtimeConnectedNotifier : public SettableNotifier<bool> {
 public:
  RealtimeConnectedNotifier() : SettableNotifier(true) {}
};
extern NotifierProvider<RealtimeConnectedNotifier> realtimeConnectedProvider;

}  // namespace kavro
