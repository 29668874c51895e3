#pragma once
// The one place that decides which background links run for the session signed in on this device.
// Every arming makes them match: with a session the core's realtime feed stays open (its messages
// drive the realtime-connected flag, its alerts the alert signal) and the branch's LAN link with its
// discovery runs; without one the LAN side stops. The table-change watcher runs either way. Its
// background gate drops the realtime feed while the application is in the background.
//
// One per ready-scope container: `realtimeArmerFor(core, ref)` builds it inside the provider of the
// arming function and disposes it with that provider.

#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "app/lan_discovery.h"
#include "app_core/table_change_watcher.h"
#include "app_core/ticks.h"
#include "core_bridge/kavro_core.h"
#include "platform/app_lifecycle.h"
#include "platform/dns_sd.h"
#include "toolkit/alive.h"

namespace kavro {

class Ref;

// Suspends on `paused` and resumes on the `resumed` that follows it; every other state, and a
// repeated one, does nothing.
class BackgroundRealtimeGate {
 public:
  BackgroundRealtimeGate(AppLifecycle& lifecycle, std::function<void()> onPause,
                         std::function<void()> onResume);
  ~BackgroundRealtimeGate() { detach(); }
  BackgroundRealtimeGate(const BackgroundRealtimeGate&) = delete;
  BackgroundRealtimeGate& operator=(const BackgroundRealtimeGate&) = delete;

  void didChangeAppLifecycleState(AppLifecycleState state);
  // Stops hearing the lifecycle.
  void detach();
  bool paused() const { return paused_; }

 private:
  AppLifecycle* lifecycle_;
  std::function<void()> onPause_;
  std::function<void()> onResume_;
  bool paused_ = false;
};

// Calls `call`, then lets `reread` reread if its gap allows.
std::function<void()> resumeWith(std::function<void()> call, ResumeReread& reread);

// What the armer uses of the core.
struct RealtimeLinks {
  std::shared_ptr<KavroBridge> bridge;  // the session and the LAN link
  std::function<QCoro::Task<RealtimeSession>()> startRealtime;
  std::function<Stream<QStringList>()> watchTables;

  static RealtimeLinks of(const KavroCore& core);
};

// What the armer changes in the application.
struct RealtimeEffects {
  std::function<void(bool connected)> setConnected;
  std::function<void(const AlertCommand&)> alert;
  std::function<void(const QStringList& tables)> applyTables;

  // Through the application-wide providers; `ref` must outlive the armer.
  static RealtimeEffects of(Ref& ref);
};

class RealtimeArmer {
 public:
  // Every table tick but the catalog's.
  static const QStringList resumeTables;

  RealtimeArmer(RealtimeLinks links, RealtimeEffects effects, std::unique_ptr<AppLifecycle> lifecycle,
                std::shared_ptr<DnsSd> dnsSd);
  ~RealtimeArmer() { dispose(); }
  RealtimeArmer(const RealtimeArmer&) = delete;
  RealtimeArmer& operator=(const RealtimeArmer&) = delete;

  // Arms: returns at once, the work goes on.
  void operator()();
  // Stops what it owns; the core's realtime subscription is left to the sign-out.
  void dispose();

  bool realtimeOn() const { return session_.has_value(); }
  bool starting() const { return starting_; }
  const BackgroundRealtimeGate& gate() const { return gate_; }
  const TableChangeWatcher& tables() const { return tables_; }
  const LanRetrier& lan() const { return lan_; }
  const LanBonjour& bonjour() const { return bonjour_; }

 private:
  QCoro::Task<> ensure();
  void attach(RealtimeSession session);
  void onEvent(const RealtimeMessage& message);
  void suspend();
  static void stopQuietly(RealtimeSession& session);

  RealtimeLinks links_;
  RealtimeEffects effects_;
  std::unique_ptr<AppLifecycle> lifecycle_;
  ResumeReread reread_;
  BackgroundRealtimeGate gate_;
  std::optional<RealtimeSession> session_;  // dropping it cancels both listeners
  bool starting_ = false;
  quint64 signOuts_ = 0;  // armings without a session, so a start that outlived one is dropped
  bool disposed_ = false;
  LanBonjour bonjour_;
  LanRetrier lan_;
  TableChangeWatcher tables_;
  AliveGuard guard_;
};

// Builds the ready scope's armer on the core and the platform's lifecycle and DNS-SD, registers its
// dispose with `ref`'s provider and returns its arming function.
std::function<void()> realtimeArmerFor(const KavroCore& core, Ref& ref);

}  // namespace kavro
