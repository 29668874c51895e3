/*
 * Brings up a core instance and opens its streams. Starting initialises the bridge if needed,
 * awaits a new instance and clears old realtime state before handing the core out. Each stream
 * begins as an argument object whose port goes to the core and whose stream end goes to the
 * caller.
 */
#include "core_bridge/kavro_core.h"

#include "core_bridge/core_bridge.h"
#include "core_bridge/generated/api/bridge.h"
#include "core_bridge/generated/codec/realtime.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/generated/kavro_bridge_impl.h"
#include "core_bridge/native_library.h"
#include "core_bridge/stream_argument.h"

namespace kavro {

RealtimeSession::RealtimeSession(std::shared_ptr<KavroBridge> bridge, Stream<RealtimeMessage> messages,
                                 Stream<AlertCommand> alerts)
    : bridge_(std::move(bridge)), messages_(std::move(messages)), alerts_(std::move(alerts)) {}

void RealtimeSession::stop() {
  bridge_->unsubscribeRealtime();
}

QCoro::Task<KavroCore> KavroCore::start(const KavroConfig& config) {
  return start(
      CoreBridge::instance(), [] { return std::make_shared<ProcessImage>(); }, config);
}

// The coroutine keeps bridge and config by reference, so the caller must keep both alive until the
// task completes.
QCoro::Task<KavroCore> KavroCore::start(CoreBridge& bridge,
                                        std::function<std::shared_ptr<NativeLibrary>()> library,
                                        const KavroConfig& config) {
  // The library factory runs only for an unstarted bridge, since a second init throws.
  if (!bridge.isStarted()) bridge.init(library());
  std::shared_ptr<KavroBridge> instance = co_await KavroBridgeImpl::newInstance(bridge, config);
  instance->unsubscribeRealtime();
  co_return KavroCore(std::move(instance));
}

QCoro::Task<RealtimeSession> KavroCore::startRealtime() {
  StreamArgument<RealtimeMessage> messages(&codec::decodeRealtimeMessage);
  StreamArgument<AlertCommand> alerts(&codec::decodeAlertCommand);
  std::shared_ptr<KavroBridge> bridge = bridge_;  // the session keeps the core alive
  // The streams are taken only after this succeeds; an exception here leaves before a session is
  // built.
  co_await bridge->startRealtime(messages.port(), alerts.port());
  co_return RealtimeSession(std::move(bridge), messages.stream(), alerts.stream());
}

namespace {

QStringList decodeChanges(WireReader& r) {
  return r.readStringList();
}

// Inside a coroutine, so that a failure raised before dispatch (not started) lands in the task too.
QCoro::Task<void> callWatchTables(KavroBridge& bridge, qint64 port) {
  co_await bridge.watchTables(port);
}

}  // namespace

Stream<QStringList> watchTables(KavroBridge& bridge) {
  StreamArgument<QStringList> changes(&decodeChanges);
  const qint64 port = changes.port();
  // The task is handed over rather than awaited, which lets the stream be returned at once.
  return changes.detach(callWatchTables(bridge, port));
}

}  // namespace kavro
