/*
 * Backs the sync tests with a scripted bridge and a container wired to it. The SyncCore
 * constructor installs handlers that read the public fields when they are called, so a test can
 * change an answer between two calls. Most sync handlers go through `step`, which logs the call
 * and then throws or answers. The four coroutine overrides wait at their gate before they reach
 * those handlers, so a held call is neither logged nor answered until it is released. SyncScope
 * puts the core behind `bridgeProvider`, so notifiers read from its container talk to the fake.
 */
#pragma once
// A recording fake core for the sync state and section: the outbox and status come from fields the
// test sets, every sync call names itself in `calls`, a call whose name is in `failing` throws
// `failure`, and a held call (HeldCalls) waits until the test releases it.

#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

#include "app_core/app_state_support.h"
#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "core_bridge/generated/api/all.h"
#include "state/provider.h"
#include "test_support/fake_kavro_bridge.h"
#include "test_support/held_calls.h"
#include "test_support/sync_status.h"
#include "toolkit/async.h"

namespace kavro::test {

// The defaults describe a plain waiting item: queued, not held, tried once, no error. The strings
// are copied into QStrings, so `id` may point into a temporary buffer.
inline OutboxItemView outboxItem(const char* id, const char* kind, const char* state = "queued", bool held = false,
                                 qint64 attempts = 1, std::optional<QString> lastError = std::nullopt) {
  return OutboxItemView({.itemId = QString::fromLatin1(id),
                         .kind = QString::fromLatin1(kind),
                         .state = QString::fromLatin1(state),
                         .attempts = attempts,
                         .lastError = std::move(lastError),
                         .queuedAt = QStringLiteral("2026-12-14T08:00:00Z"),
                         .held = held});
}

inline TillView ownTillOf(const QString& id) {
  return TillView({.tillId = id,
                   .tellerName = QStringLiteral("Sara"),
                   .openingFloatMinor = 10000,
                   .openedAt = QStringLiteral("2026-12-14T06:00:00Z"),
                   .status = QStringLiteral("open"),
                   .open = true});
}

class SyncCore : public FakeKavroBridge, public HeldCalls {
 public:
  // An operation with an argument is logged as name, space, argument, as in "discardOutboxItem x".
  QStringList calls;
  // Holds bare operation names without arguments. Only `syncStatus` and the handlers that use
  // `step` look here; naming any other call has no effect.
  QSet<QString> failing;
  // One exception serves all failing calls, and also `syncStatus` when `status` is empty. It must
  // not be null, since it is rethrown as it is.
  std::exception_ptr failure = std::make_exception_ptr(KavroError::offline(QStringLiteral("no network")));
  QList<OutboxItemView> outbox;
  // Empty makes `syncStatus` throw. Keep it set in tests that push or rebuild, because those
  // handlers dereference it.
  std::optional<SyncStatusView> status = syncStatusOf(0, 0, true);
  std::optional<TillView> ownTill;
  // The count `retryTillOutbox` answers with, whatever till id it is given.
  quint32 requeued = 3;
  bool lanOn = false;
  quint32 peers = 0;
  qint64 lanSkew = 0;
  qint32 deviceSkew = 0;
  bool realtime = true;

  SyncCore() {
    // Each text is its own key, so tests compare keys and depend on no language.
    onTr = [](const QString& key) { return key; };
    onAppRoute = [] { return AppRoute::order; };
    onCurrentSession = [] { return std::nullopt; };
    onTillLock = [] { return freeTillLock(); };
    onOwnOpenTill = [this] { return ownTill; };
    onCan = [](const QString&) { return true; };
    onFormatStamp = [](const QString&) { return QStringLiteral("08:00"); };
    onListOutbox = [this] { return step(QStringLiteral("listOutbox"), outbox); };
    // Does not use `step`, whose value argument would dereference an empty `status` before the
    // failure could be thrown.
    onSyncStatus = [this] {
      calls << QStringLiteral("syncStatus");
      if (failing.contains(QStringLiteral("syncStatus")) || !status) std::rethrow_exception(failure);
      return *status;
    };
    onRefreshConnectivity = [this] { return step(QStringLiteral("refreshConnectivity"), true); };
    onSyncNow = [this] { return step(QStringLiteral("syncNow"), *status); };
    onSyncFull = [this] { return step(QStringLiteral("syncFull"), *status); };
    // The 0 is thrown away; `step` is used here just to log the call and fail on request.
    onRefreshCatalog = [this] { step(QStringLiteral("refreshCatalog"), 0); };
    onDiscardOutboxItem = [this](const QString& id) { return step(QStringLiteral("discardOutboxItem ") + id, true); };
    onRetryTillOutbox = [this](const QString& id) { return step(QStringLiteral("retryTillOutbox ") + id, requeued); };
    onRetryOutbox = [this] { step(QStringLiteral("retryOutbox"), 0); };
    onLanActive = [this] { return lanOn; };
    onLanPeerCount = [this] { return peers; };
    onLanStatus = [this] { return LanStatusView({.active = lanOn, .clockSkewMinutes = lanSkew}); };
    onClockSkewMinutes = [this] { return deviceSkew; };
    onIsRealtimeSubscribed = [this] {
      calls << QStringLiteral("isRealtimeSubscribed");
      return realtime;
    };
  }

  // Compares the first word but returns whole entries, so a test can check the argument as well:
  // "retryTillOutbox" finds "retryTillOutbox till-1".
  QStringList callsOf(const QString& op) const {
    QStringList out;
    for (const QString& c : calls)
      if (c.section(QLatin1Char(' '), 0, 0) == op) out << c;
    return out;
  }

  // The gate comes first, so the answer holds the outbox as it stands at release, not as it stood
  // when the call was made.
  QCoro::Task<QList<OutboxItemView>> listOutbox() override {
    co_await gate(QStringLiteral("listOutbox"));
    co_return co_await FakeKavroBridge::listOutbox();
  }
  QCoro::Task<SyncStatusView> syncNow() override {
    co_await gate(QStringLiteral("syncNow"));
    co_return co_await FakeKavroBridge::syncNow();
  }
  QCoro::Task<SyncStatusView> syncFull() override {
    co_await gate(QStringLiteral("syncFull"));
    co_return co_await FakeKavroBridge::syncFull();
  }
  QCoro::Task<quint32> retryTillOutbox(const QString& id) override {
    co_await gate(QStringLiteral("retryTillOutbox"));
    co_return co_await FakeKavroBridge::retryTillOutbox(id);
  }

 private:
  // Logs before it throws, so a failed call still shows in `calls`. Arguments are cut off before
  // the lookup in `failing`, so one entry fails the operation for any id.
  template <class T>
  T step(const QString& call, T value) {
    calls << call;
    if (failing.contains(call.section(QLatin1Char(' '), 0, 0))) std::rethrow_exception(failure);
    return value;
  }
};

// A container over a SyncCore, with the connectivity service's probes counted.
struct SyncScope {
  // Declared before the container, which takes it as an override, and so destroyed after it.
  std::shared_ptr<SyncCore> core = std::make_shared<SyncCore>();
  int probes = 0;
  ProviderContainer container{{bridgeProvider.overrideWithValue(std::static_pointer_cast<KavroBridge>(core))}};
  SyncScope() {
    // The callback captures `this`, so a scope must stay where it was built.
    container.notifier(connectivityRefreshProvider).set(std::function<void()>([this] { ++probes; }));
  }
};

}  // namespace kavro::test
