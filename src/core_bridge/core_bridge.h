#pragma once
// Start-up of the call layer: binds the core's entry points, proves the core is the build this side
// was generated against (content hash), and registers what the core needs to post replies back.
// Once per process; there is no way back to unstarted.

#include <kavro/core_abi.h>

#include <memory>

#include "core_bridge/call_executor.h"
#include "core_bridge/native_library.h"

namespace kavro {

// Tells the core once when the UI event loop shuts down. The process-wide watcher fires from
// QCoreApplication's destructor; tests make their own and fire it by hand.
class ShutdownWatcher {
 public:
  ShutdownWatcher() = default;
  static ShutdownWatcher& process();

  bool exists() const { return callback_ != nullptr; }
  // Takes the core's shutdown callback; only the first is kept.
  void attach(KavroCoreShutdownFn callback);
  // Calls the callback (with no token) once.
  void fire();

 private:
  KavroCoreShutdownFn callback_ = nullptr;
  bool fired_ = false;
  bool registered_ = false;
  bool isProcessWatcher_ = false;
};

// What every operation wrapper runs on: the executor, the instance's count entry points and the
// binding, all over one library.
class CallLayer {
 public:
  explicit CallLayer(std::shared_ptr<const NativeLibrary> library);

  CallExecutor& executor() { return executor_; }
  CoreBridgeWire& wire() { return wire_; }
  NativeBinding& binding() { return binding_; }

 private:
  NativeBinding binding_;
  CallExecutor executor_;
  CoreBridgeWire wire_;
};

class CoreBridge {
 public:
  // The process-wide bridge; its shutdown watcher is the process one.
  static CoreBridge& instance();

  // A separate bridge, for tests, with its own watcher.
  explicit CoreBridge(ShutdownWatcher& watcher);
  ~CoreBridge();
  CoreBridge(const CoreBridge&) = delete;
  CoreBridge& operator=(const CoreBridge&) = delete;

  // Starts against `library` (the process image in the application). Fails with a StateFailure when
  // already started or when the core's content hash differs, and with an ArgumentFailure when an
  // entry point is missing; a failed start leaves the bridge unstarted.
  void init(std::shared_ptr<const NativeLibrary> library);

  bool isStarted() const { return started_ != nullptr; }
  // The started call layer; BridgeNotInitialised before a successful init.
  CallLayer& callLayer();

 private:
  ShutdownWatcher& watcher_;
  std::unique_ptr<CallLayer> started_;
};

}  // namespace kavro
