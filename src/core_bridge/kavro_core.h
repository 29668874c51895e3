#pragma once
// The started core: starts the bridge once per process, creates a core instance from the
// configuration and opens realtime sessions. The boot sequence keeps one KavroCore for the life of
// the process; everything else reaches the core through its KavroBridge.

#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "core_bridge/generated/api/realtime.h"
#include "toolkit/stream.h"

namespace kavro {

class CoreBridge;
class KavroBridge;
class KavroConfig;
class NativeLibrary;

// An open subscription to the core's realtime feed: its messages and its alert commands. Both
// streams buffer until listened to; the core closes them when the subscription ends.
class RealtimeSession {
 public:
  RealtimeSession(std::shared_ptr<KavroBridge> bridge, Stream<RealtimeMessage> messages,
                  Stream<AlertCommand> alerts);

  Stream<RealtimeMessage>& messages() { return messages_; }
  Stream<AlertCommand>& alerts() { return alerts_; }
  // Ends the subscription in the core, which then closes both streams.
  void stop();

 private:
  std::shared_ptr<KavroBridge> bridge_;
  Stream<RealtimeMessage> messages_;
  Stream<AlertCommand> alerts_;
};

class KavroCore {
 public:
  // Starts the process bridge over the process image (once per process; a failed start leaves it
  // unstarted), creates a core instance and drops any realtime subscription an earlier instance
  // left in the core.
  static QCoro::Task<KavroCore> start(const KavroConfig& config);
  // The same on a given bridge and library (tests run bridges of their own).
  static QCoro::Task<KavroCore> start(CoreBridge& bridge,
                                      std::function<std::shared_ptr<NativeLibrary>()> library,
                                      const KavroConfig& config);

  const std::shared_ptr<KavroBridge>& bridge() const { return bridge_; }

  // Opens the realtime feed; fails with the core's KavroError, and then no session exists.
  QCoro::Task<RealtimeSession> startRealtime();

 private:
  explicit KavroCore(std::shared_ptr<KavroBridge> bridge) : bridge_(std::move(bridge)) {}
  std::shared_ptr<KavroBridge> bridge_;
};

// The stream of changed data areas ("*" for all), returned at once. A failure of the call itself
// ends the stream with that failure, so a watcher never waits on a subscription the core refused.
Stream<QStringList> watchTables(KavroBridge& bridge);

}  // namespace kavro
