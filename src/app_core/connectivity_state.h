#pragma once
// What features see of connectivity: where they report quiet background errors, the pulse that
// makes connectivity-dependent readers reread, and the online flag as the core's sync status has it.

#include <exception>
#include <functional>
#include <optional>

#include "app_core/value_notifiers.h"
#include "state/provider.h"

namespace kavro {

// Holds the running connectivity service's refresh once the ready scope stored it.
class ConnectivityRefreshNotifier : public SettableNotifier<std::optional<std::function<void()>>> {
 public:
  // Only the core's offline and transient errors ask for a probe; anything else stays with the
  // feature that caught it.
  void reportError(const std::exception& error);
  // Asks for a probe (under the service's debounce) when a refresh is stored.
  void recheck();
};
extern NotifierProvider<ConnectivityRefreshNotifier> connectivityRefreshProvider;

using ConnectivityPulseNotifier = CounterNotifier;
extern NotifierProvider<ConnectivityPulseNotifier> connectivityPulseProvider;

struct ConnectivitySignal {
  bool online = true;
  bool operator==(const ConnectivitySignal&) const = default;
};

class ConnectivityNotifier : public Notifier<ConnectivitySignal> {
 public:
  // Online when the core cannot say.
  ConnectivitySignal build(Ref& ref) override;
  // A failed read keeps what was published.
  void refresh();
};
extern NotifierProvider<ConnectivityNotifier> connectivityProvider;

}  // namespace kavro
