#pragma once
// Decides when to ask the core whether the cloud service is reachable: on network changes, on
// coming to the foreground, on reported offline or transient errors, and on a timer while offline
// or while outbox items wait. After each check it pulses; when the core is back online it asks for
// realtime to be armed again. One per state container, created and wired by the ready scope.

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "platform/app_lifecycle.h"
#include "platform/network_monitor.h"
#include "toolkit/alive.h"
#include "toolkit/clock.h"

namespace kavro {

class KavroBridge;

struct ConnectivityCallbacks {
  std::function<void()> onNetworkEvent;  // every network change and every resume
  std::function<void()> onPulse;         // after a check step
  std::function<void()> onBackOnline;    // a check found the core online after it had been offline
};

class ConnectivityService {
 public:
  static constexpr Millis kDebounce{3000};
  static constexpr Millis kOfflineReprobe{20000};
  static constexpr Millis kOutboxReprobe{60000};

  ConnectivityService(std::shared_ptr<KavroBridge> core, ConnectivityCallbacks callbacks,
                      std::unique_ptr<NetworkMonitor> monitor, std::unique_ptr<AppLifecycle> lifecycle);
  ~ConnectivityService();
  ConnectivityService(const ConnectivityService&) = delete;
  ConnectivityService& operator=(const ConnectivityService&) = delete;

  // Listens to the lifecycle and the network, then probes at once.
  void start();
  // A probe that respects the debounce (what features reach through connectivityRefreshProvider).
  void refresh();
  void didChangeAppLifecycleState(AppLifecycleState state);
  // For ever: a check awaiting the core finishes its await and then stops without any callback.
  void dispose();

  bool online() const { return online_; }
  bool inFlight() const { return inFlight_; }
  bool disposed() const { return disposed_; }

 private:
  void onNetworkEvent();
  void probe(bool force);
  QCoro::Task<> runCheck();
  QCoro::Task<> check();
  void schedule();
  // Runs a callback; false when the service went or was disposed meanwhile.
  bool run(const std::function<void()>& callback, const AliveToken& alive);

  std::shared_ptr<KavroBridge> core_;
  ConnectivityCallbacks callbacks_;
  std::unique_ptr<NetworkMonitor> monitor_;
  std::unique_ptr<AppLifecycle> lifecycle_;
  bool online_ = true;
  bool inFlight_ = false;
  bool disposed_ = false;
  std::optional<Millis> lastProbeAt_;
  Timer reprobe_;
  AliveGuard guard_;
};

}  // namespace kavro
