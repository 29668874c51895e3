#include "core_bridge/core_bridge.h"

#include <QCoreApplication>

#include <kavro/core_content_hash.h>

#include <utility>

#include "core_bridge/bridge_exception.h"
#include "core_bridge/reply_ports.h"
#include "toolkit/stack_trace.h"

namespace kavro {

namespace {

void fireProcessWatcher() {
  ShutdownWatcher::process().fire();
}

// Entry points 1 and 4 are the first the start needs: when they are missing the core is most
// likely not linked in at all, which the plain lookup failure does not say.
template <typename Fn>
Fn requireStartEntryPoint(Fn (NativeBinding::*get)(), NativeBinding& binding) {
  try {
    return (binding.*get)();
  } catch (const ArgumentFailure& e) {
    throw ArgumentFailure(QStringLiteral("%1 The core library may not be loaded correctly (library: %2).\n%3")
                              .arg(e.message(), binding.library().label(), currentStackTrace()));
  }
}

}  // namespace

ShutdownWatcher& ShutdownWatcher::process() {
  static ShutdownWatcher* const watcher = [] {
    auto* w = new ShutdownWatcher;  // lives until the process ends
    w->isProcessWatcher_ = true;
    return w;
  }();
  return *watcher;
}

void ShutdownWatcher::attach(KavroCoreShutdownFn callback) {
  if (callback_ != nullptr || callback == nullptr) return;
  callback_ = callback;
  if (isProcessWatcher_ && !registered_) {
    // Runs from QCoreApplication's destructor, when the UI event loop is gone for good.
    qAddPostRoutine(&fireProcessWatcher);
    registered_ = true;
  }
}

void ShutdownWatcher::fire() {
  if (callback_ == nullptr || fired_) return;
  fired_ = true;
  callback_(nullptr);
}

CallLayer::CallLayer(std::shared_ptr<const NativeLibrary> library)
    : binding_(library), executor_(binding_), wire_(std::move(library)) {}

CoreBridge& CoreBridge::instance() {
  static CoreBridge* const bridge = new CoreBridge(ShutdownWatcher::process());  // process lifetime
  return *bridge;
}

CoreBridge::CoreBridge(ShutdownWatcher& watcher) : watcher_(watcher) {}

CoreBridge::~CoreBridge() = default;

void CoreBridge::init(std::shared_ptr<const NativeLibrary> library) {
  if (started_) throw StateFailure(QStringLiteral("The core bridge must not be initialised twice."));

  auto layer = std::make_unique<CallLayer>(std::move(library));
  NativeBinding& binding = layer->binding();

  const int32_t ours = KAVRO_CORE_CONTENT_HASH;
  const int32_t theirs = requireStartEntryPoint(&NativeBinding::contentHash, binding)();
  if (ours != theirs)
    throw StateFailure(
        QStringLiteral("Content hash of the call layer (%1) differs from the core's (%2): the two "
                       "sides are out of sync and must be rebuilt together.")
            .arg(ours)
            .arg(theirs));

  // The ports exist on the UI thread before the core can post to them.
  ReplyPorts::instance();
  requireStartEntryPoint(&NativeBinding::registerPost, binding)(&ReplyPorts::postFromCore);
  static const KavroCoreHostApi host{sizeof(KavroCoreHostApi), KAVRO_CORE_ABI_VERSION};
  binding.initHostApi()(&host);
  if (!watcher_.exists()) watcher_.attach(binding.shutdownCallback()());

  started_ = std::move(layer);
}

CallLayer& CoreBridge::callLayer() {
  if (!started_) throw BridgeNotInitialised();
  return *started_;
}

}  // namespace kavro
