#pragma once
// How the call layer reaches the core: a library in which entry points are looked up by name, and a
// binding that resolves each entry point on its first use and holds it from then on. Tests put a
// table of fake functions in place of the process image.

#include <QString>

#include <kavro/core_abi.h>

#include <memory>
#include <vector>

#include "core_bridge/wire/wire_writer.h"

namespace kavro {

class NativeLibrary {
 public:
  virtual ~NativeLibrary() = default;
  // Short name used only in lookup failure messages.
  virtual QString label() const = 0;
  // The address of `symbol`, or null when the library lacks it.
  virtual void* lookup(const char* symbol) const = 0;
};

// The running process with everything linked into it: the core is linked into the application.
class ProcessImage final : public NativeLibrary {
 public:
  QString label() const override;
  void* lookup(const char* symbol) const override;
};

// The eleven entry points of one library. Each accessor looks its symbol up on first use and raises
// an ArgumentFailure naming the symbol when the library lacks it.
class NativeBinding {
 public:
  explicit NativeBinding(std::shared_ptr<const NativeLibrary> library);
  ~NativeBinding();
  NativeBinding(const NativeBinding&) = delete;
  NativeBinding& operator=(const NativeBinding&) = delete;

  const NativeLibrary& library() const { return *library_; }

  KavroCoreRegisterPostFn registerPost();
  KavroCoreInitHostApiFn initHostApi();
  KavroCoreShutdownCallbackFn shutdownCallback();
  KavroCoreContentHashFn contentHash();
  KavroCoreDispatchAsyncFn dispatchAsync();
  KavroCoreDispatchSyncFn dispatchSync();
  KavroCoreNewVectorFn newVector();
  KavroCoreResizeVectorFn resizeVector();
  KavroCoreReleaseReplyFn releaseReply();

  // A writer over a fresh core-owned byte vector of capacity 8 that grows through the core's resize
  // entry point. A vector whose writer is dropped unfinished (its encoding failed) cannot go back
  // to the core, so the binding keeps it and hands it to the next writer instead of leaking it.
  WireWriter newWriter();

 private:
  static uint8_t* growVector(void* context, uint8_t* data, int32_t oldCapacity, int32_t newCapacity);
  static void keepAbandoned(void* context, uint8_t* data, int32_t capacity);

  std::shared_ptr<const NativeLibrary> library_;
  KavroCoreRegisterPostFn registerPost_ = nullptr;
  KavroCoreInitHostApiFn initHostApi_ = nullptr;
  KavroCoreShutdownCallbackFn shutdownCallback_ = nullptr;
  KavroCoreContentHashFn contentHash_ = nullptr;
  KavroCoreDispatchAsyncFn dispatchAsync_ = nullptr;
  KavroCoreDispatchSyncFn dispatchSync_ = nullptr;
  KavroCoreNewVectorFn newVector_ = nullptr;
  KavroCoreResizeVectorFn resizeVector_ = nullptr;
  KavroCoreReleaseReplyFn releaseReply_ = nullptr;
  struct Spare {
    uint8_t* data;
    int32_t capacity;
  };
  std::vector<Spare> spares_;
};

// The core instance's own two entry points, the reference count (increment, decrement), resolved
// on first use and held for the life of the process. The decrement pointer doubles as the native
// finaliser of a core handle.
class CoreBridgeWire {
 public:
  explicit CoreBridgeWire(std::shared_ptr<const NativeLibrary> library);

  KavroCoreInstanceCountFn retainInstance();
  KavroCoreInstanceCountFn releaseInstance();

 private:
  std::shared_ptr<const NativeLibrary> library_;
  KavroCoreInstanceCountFn retain_ = nullptr;
  KavroCoreInstanceCountFn release_ = nullptr;
};

// Looks `symbol` up in `library`; an ArgumentFailure naming the symbol when it is missing.
void* lookupEntryPoint(const NativeLibrary& library, const char* symbol);

}  // namespace kavro
