/*
 * Keeps an online flag current by asking the core in two steps, a probe and then a refresh, and
 * reports through the callbacks. Network changes, resumes, refresh() and a one-shot timer all lead
 * to probe(), which lets one check run at a time; a check that reaches its end decides whether to
 * arm the timer again. A callback or an await may outlast or dispose the service, so the alive
 * token and disposed_ are tested before the check goes on.
 */
#include "app/connectivity_service.h"

#include "core_bridge/fallback.h"
#include "core_bridge/generated/api/sync.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "toolkit/async.h"

namespace kavro {

ConnectivityService::ConnectivityService(std::shared_ptr<KavroBridge> core, ConnectivityCallbacks callbacks,
                                         std::unique_ptr<NetworkMonitor> monitor,
                                         std::unique_ptr<AppLifecycle> lifecycle)
    : core_(std::move(core)),
      callbacks_(std::move(callbacks)),
      monitor_(std::move(monitor)),
      lifecycle_(std::move(lifecycle)) {}

ConnectivityService::~ConnectivityService() {
  dispose();
}

void ConnectivityService::start() {
  lifecycle_->setListener([this](AppLifecycleState state) { didChangeAppLifecycleState(state); });
  monitor_->setListener([this] { onNetworkEvent(); });
  probe(true);
}

void ConnectivityService::refresh() {
  probe(false);
}

void ConnectivityService::didChangeAppLifecycleState(AppLifecycleState state) {
  if (state == AppLifecycleState::resumed) onNetworkEvent();
}

void ConnectivityService::dispose() {
  disposed_ = true;
  lifecycle_->setListener({});
  monitor_->setListener({});
  reprobe_.cancel();
}

void ConnectivityService::onNetworkEvent() {
  if (disposed_ || !run(callbacks_.onNetworkEvent, guard_.token())) return;
  probe(true);
}

void ConnectivityService::probe(bool force) {
  if (disposed_) return;
  const Millis now = clock().now();
  // With the 3000 ms debounce, an unforced probe 2000 ms after the last stamp is dropped without
  // moving the stamp; one at 3000 ms passes.
  if (!force && lastProbeAt_ && now - *lastProbeAt_ < kDebounce) return;
  // Stamped before the single-flight test: a dropped probe still delays the next unforced one.
  lastProbeAt_ = now;
  if (inFlight_) return;
  inFlight_ = true;
  launch(runCheck(), "connectivity check");
}

QCoro::Task<> ConnectivityService::runCheck() {
  const AliveToken alive = guard_.token();
  std::exception_ptr failure;
  try {
    co_await check();
  } catch (...) {
    failure = std::current_exception();
  }
  // Cleared after a failure too, or one throwing check would block every later one.
  if (alive) inFlight_ = false;
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> ConnectivityService::check() {
  const AliveToken alive = guard_.token();
  // A local owner keeps the core alive across the awaits even if the service is destroyed
  // meanwhile.
  const std::shared_ptr<KavroBridge> core = core_;
  const bool wasOnline = online_;

  const bool probed = co_await awaitOr(
      false, [&] { return core->probeConnectivity(); }, "connectivity probe");
  if (!alive || disposed_) co_return;
  if (probed) {
    online_ = true;
    if (!run(callbacks_.onPulse, alive)) co_return;
    if (!wasOnline && !run(callbacks_.onBackOnline, alive)) co_return;
  }

  const bool refreshed = co_await awaitOr(
      false, [&] { return core->refreshConnectivity(); }, "connectivity refresh");
  if (!alive || disposed_) co_return;
  // The refresh has the last word: a probe that answered true and a refresh that answers false
  // leave the service offline.
  online_ = refreshed;
  if (!run(callbacks_.onPulse, alive)) co_return;
  // One check announces the return at most once.
  if (!wasOnline && online_ && !probed && !run(callbacks_.onBackOnline, alive)) co_return;
  schedule();
}

void ConnectivityService::schedule() {
  reprobe_.cancel();
  const std::optional<SyncStatusView> status = readOr<std::optional<SyncStatusView>>(
      std::nullopt, [&] { return core_->syncStatus(); }, "outbox status");
  const quint32 pending = status ? status->pendingCount() : 0;
  const quint32 failed = status ? status->failedCount() : 0;
  std::optional<Millis> delay;
  // With 3 items pending the next probe comes after 20 s offline or 60 s online; online with
  // nothing pending or failed, no timer is armed.
  if (!online_) {
    delay = kOfflineReprobe;
  } else if (pending > 0 || failed > 0) {
    delay = kOutboxReprobe;
  }
  if (delay) reprobe_ = clock().after(*delay, [this] { probe(true); });
}

bool ConnectivityService::run(const std::function<void()>& callback, const AliveToken& alive) {
  if (callback) callback();
  return alive && !disposed_;
}

}  // namespace kavro
