/*
 * Resolves the core's entry points by name and hands out writers over byte vectors the core
 * allocates. Each accessor passes its own pointer slot to resolveOnce, which goes to the library
 * through lookupEntryPoint only while that slot is null. newWriter gives its writer two callbacks
 * with the binding as their context: growVector enlarges a vector through the core, and
 * keepAbandoned puts a dropped one into spares_, where the next newWriter looks first. Slots and
 * spares_ carry no lock, so calls on one binding must not overlap between threads.
 */
#include "core_bridge/native_library.h"

#include <dlfcn.h>

#include <utility>

#include "core_bridge/wire/failure.h"

namespace kavro {

QString ProcessImage::label() const {
  return QStringLiteral("process image");
}

void* ProcessImage::lookup(const char* symbol) const {
  // dlsym sees dynamic symbols only, so a core function that is linked in but not exported gives
  // null here.
  return dlsym(RTLD_DEFAULT, symbol);
}

void* lookupEntryPoint(const NativeLibrary& library, const char* symbol) {
  void* address = library.lookup(symbol);
  if (address == nullptr)
    throw ArgumentFailure(QStringLiteral("Failed to look up symbol '%1'.").arg(QLatin1String(symbol)));
  return address;
}

NativeBinding::NativeBinding(std::shared_ptr<const NativeLibrary> library) : library_(std::move(library)) {}

NativeBinding::~NativeBinding() = default;

namespace {
// Looks the entry point up on first use and holds it from then on.
template <typename Fn>
Fn resolveOnce(Fn& slot, const NativeLibrary& library, const char* symbol) {
  // A failed lookup throws before the assignment, so the slot stays null and the next call looks
  // again.
  if (slot == nullptr) slot = reinterpret_cast<Fn>(lookupEntryPoint(library, symbol));
  return slot;
}
}  // namespace

KavroCoreRegisterPostFn NativeBinding::registerPost() {
  return resolveOnce(registerPost_, *library_, KAVRO_CORE_SYM_REGISTER_POST);
}
KavroCoreInitHostApiFn NativeBinding::initHostApi() {
  return resolveOnce(initHostApi_, *library_, KAVRO_CORE_SYM_INIT_HOST_API);
}
KavroCoreShutdownCallbackFn NativeBinding::shutdownCallback() {
  return resolveOnce(shutdownCallback_, *library_, KAVRO_CORE_SYM_SHUTDOWN_CALLBACK);
}
KavroCoreContentHashFn NativeBinding::contentHash() {
  return resolveOnce(contentHash_, *library_, KAVRO_CORE_SYM_CONTENT_HASH);
}
KavroCoreDispatchAsyncFn NativeBinding::dispatchAsync() {
  return resolveOnce(dispatchAsync_, *library_, KAVRO_CORE_SYM_DISPATCH_ASYNC);
}
KavroCoreDispatchSyncFn NativeBinding::dispatchSync() {
  return resolveOnce(dispatchSync_, *library_, KAVRO_CORE_SYM_DISPATCH_SYNC);
}
KavroCoreNewVectorFn NativeBinding::newVector() {
  return resolveOnce(newVector_, *library_, KAVRO_CORE_SYM_NEW_VECTOR);
}
KavroCoreResizeVectorFn NativeBinding::resizeVector() {
  return resolveOnce(resizeVector_, *library_, KAVRO_CORE_SYM_RESIZE_VECTOR);
}
KavroCoreReleaseReplyFn NativeBinding::releaseReply() {
  return resolveOnce(releaseReply_, *library_, KAVRO_CORE_SYM_RELEASE_REPLY);
}

uint8_t* NativeBinding::growVector(void* context, uint8_t* data, int32_t oldCapacity, int32_t newCapacity) {
  auto* self = static_cast<NativeBinding*>(context);
  uint8_t* grown = self->resizeVector()(data, oldCapacity, newCapacity);
  if (grown == nullptr)
    throw StateFailure(QStringLiteral("The core could not grow a byte vector to %1 bytes.").arg(newCapacity));
  return grown;
}

void NativeBinding::keepAbandoned(void* context, uint8_t* data, int32_t capacity) {
  static_cast<NativeBinding*>(context)->spares_.push_back({data, capacity});
}

WireWriter NativeBinding::newWriter() {
  // The writer's callbacks get this binding as a raw pointer, so the binding must outlive the
  // writers it hands out.
  const WireWriter::Storage storage{&NativeBinding::growVector, &NativeBinding::keepAbandoned, this};
  if (!spares_.empty()) {
    // A spare keeps the capacity it was abandoned with: one recorded at 64 bytes starts the next
    // writer at 64, not 8. It leaves the list here, so a later call cannot take the same entry.
    const Spare spare = spares_.back();
    spares_.pop_back();
    return WireWriter(storage, spare.data, spare.capacity);
  }
  constexpr int32_t kInitialCapacity = 8;
  uint8_t* data = newVector()(kInitialCapacity);
  if (data == nullptr) throw StateFailure(QStringLiteral("The core could not create a byte vector."));
  return WireWriter(storage, data, kInitialCapacity);
}

CoreBridgeWire::CoreBridgeWire(std::shared_ptr<const NativeLibrary> library) : library_(std::move(library)) {}

KavroCoreInstanceCountFn CoreBridgeWire::retainInstance() {
  return resolveOnce(retain_, *library_, KAVRO_CORE_SYM_RETAIN_INSTANCE);
}

KavroCoreInstanceCountFn CoreBridgeWire::releaseInstance() {
  return resolveOnce(release_, *library_, KAVRO_CORE_SYM_RELEASE_INSTANCE);
}

}  // namespace kavro
