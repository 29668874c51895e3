// The core's native entry points, as the front-end finds them by name in the process image. Nothing
// may unwind through them: every failure becomes a panic reply or is dropped.

#include <kavro/core_abi.h>
#include <kavro/core_content_hash.h>

#include <cstdlib>
#include <cstring>

#include "operations.h"
#include "simcore/export.h"
#include "simcore/runtime.h"

namespace {

// The library's entry puts simcore's operations into the runtime's table as the library loads, so the
// table is full before any entry point (or a test's own registration, which replaces one) can run.
[[maybe_unused]] const bool operationsRegistered = (simcore::registerBuiltinOperations(simcore::Runtime::instance()), true);

void onHostShutdown(void*) {
  simcore::Runtime::instance().shutdown();
}

// The smallest reply that says what happened, for when not even a reply could be built.
KavroCoreReply panicReply(const char* text = "simcore failed to build a reply") {
  const auto n = static_cast<int32_t>(std::strlen(text));
  auto* data = static_cast<uint8_t*>(std::malloc(1 + 4 + size_t(n)));
  if (data == nullptr) return {nullptr, 0};
  data[0] = 3;
  std::memcpy(data + 1, &n, 4);
  std::memcpy(data + 5, text, size_t(n));
  return {data, 1 + 4 + n};
}

}  // namespace

extern "C" {

SIMCORE_EXPORT void kavro_core_v1_register_post(KavroCorePostFn post) {
  try {
    simcore::Runtime::instance().setPost(post);
  } catch (...) {
    // replies then go nowhere, and the front-end's own time limits end its waits
  }
}

SIMCORE_EXPORT intptr_t kavro_core_v1_init_host_api(const KavroCoreHostApi* host) {
  if (host == nullptr || host->struct_size < sizeof(KavroCoreHostApi)) return -1;
  return host->abi_version == KAVRO_CORE_ABI_VERSION ? 0 : -1;
}

SIMCORE_EXPORT KavroCoreShutdownFn kavro_core_v1_shutdown_callback(void) {
  return &onHostShutdown;
}

SIMCORE_EXPORT int32_t kavro_core_v1_content_hash(void) {
  return KAVRO_CORE_CONTENT_HASH;
}

SIMCORE_EXPORT void kavro_core_v1_dispatch_async(int32_t operation, int64_t port, uint8_t* vector, int32_t,
                                                 int32_t length) {
  try {
    simcore::Runtime::instance().dispatchAsync(operation, port, vector, length);
  } catch (...) {
    // Not queued (the queue holds the vector only once the worker runs): ours to free, and the caller
    // hears that the call failed rather than waiting on it.
    std::free(vector);
    try {
      const KavroCoreReply reply = panicReply("simcore could not start its worker");
      if (reply.data != nullptr) simcore::Runtime::instance().post(port, reply.data, reply.length);
      std::free(reply.data);
    } catch (...) {
      // nothing more to tell
    }
  }
}

SIMCORE_EXPORT KavroCoreReply kavro_core_v1_dispatch_sync(int32_t operation, uint8_t* vector, int32_t,
                                                          int32_t length) {
  KavroCoreReply reply;
  try {
    const kavro::WireWriter::Finished out =
        simcore::Runtime::instance().dispatchSync(operation, vector, length);
    reply = {out.data, out.length};
  } catch (...) {
    reply = panicReply();
  }
  std::free(vector);
  return reply;
}

SIMCORE_EXPORT uint8_t* kavro_core_v1_new_vector(int32_t capacity) {
  return static_cast<uint8_t*>(std::malloc(capacity > 0 ? static_cast<size_t>(capacity) : 1));
}

SIMCORE_EXPORT uint8_t* kavro_core_v1_resize_vector(uint8_t* vector, int32_t, int32_t new_capacity) {
  if (new_capacity <= 0) return nullptr;
  return static_cast<uint8_t*>(std::realloc(vector, static_cast<size_t>(new_capacity)));
}

SIMCORE_EXPORT void kavro_core_v1_release_reply(KavroCoreReply reply) {
  std::free(reply.data);
}

SIMCORE_EXPORT void kavro_core_v1_retain_instance(const void* instance) {
  try {
    simcore::Runtime::instance().retain(instance);
  } catch (...) {
    // the count stays as it was: the instance lives on rather than going early
  }
}

SIMCORE_EXPORT void kavro_core_v1_release_instance(const void* instance) {
  try {
    simcore::Runtime::instance().release(instance);
  } catch (...) {
    // kept a little longer rather than unwinding into the caller
  }
}

}  // extern "C"
