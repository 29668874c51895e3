/* The native entry points of the core, shared by the front-end (which finds them by name in the
 * process image) and simcore (which exports them). Plain C so any core build can implement it.
 *
 * Every symbol carries the ABI version in its name: a core built against another revision of this
 * header fails the lookup instead of being called with the wrong signature. */
#ifndef KAVRO_CORE_ABI_H
#define KAVRO_CORE_ABI_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A byte message the core posts to a port: an asynchronous reply or a stream item. The host copies
 * the bytes before the post function returns, so the core may free them right after. */
typedef struct KavroCoreMessage {
  const uint8_t* data;
  int32_t length;
} KavroCoreMessage;

/* The host's posting function: true when the port is open and the message was queued for it. Safe
 * to call from any thread. */
typedef bool (*KavroCorePostFn)(int64_t port, const KavroCoreMessage* message);

/* What the host tells the core about itself at start. */
typedef struct KavroCoreHostApi {
  uint32_t struct_size; /* sizeof(KavroCoreHostApi) on the host side */
  uint32_t abi_version; /* KAVRO_CORE_ABI_VERSION of the host */
} KavroCoreHostApi;

/* A synchronous reply: core memory, handed back through kavro_core_v1_release_reply once decoded. */
typedef struct KavroCoreReply {
  uint8_t* data;
  int32_t length;
} KavroCoreReply;

/* Called once with no token when the host's event loop shuts down. */
typedef void (*KavroCoreShutdownFn)(void* token);

#define KAVRO_CORE_ABI_VERSION 1u

/* Symbol names, for the host's lookup. */
#define KAVRO_CORE_SYM_REGISTER_POST "kavro_core_v1_register_post"
#define KAVRO_CORE_SYM_INIT_HOST_API "kavro_core_v1_init_host_api"
#define KAVRO_CORE_SYM_SHUTDOWN_CALLBACK "kavro_core_v1_shutdown_callback"
#define KAVRO_CORE_SYM_CONTENT_HASH "kavro_core_v1_content_hash"
#define KAVRO_CORE_SYM_DISPATCH_ASYNC "kavro_core_v1_dispatch_async"
#define KAVRO_CORE_SYM_DISPATCH_SYNC "kavro_core_v1_dispatch_sync"
#define KAVRO_CORE_SYM_NEW_VECTOR "kavro_core_v1_new_vector"
#define KAVRO_CORE_SYM_RESIZE_VECTOR "kavro_core_v1_resize_vector"
#define KAVRO_CORE_SYM_RELEASE_REPLY "kavro_core_v1_release_reply"
#define KAVRO_CORE_SYM_RETAIN_INSTANCE "kavro_core_v1_retain_instance"
#define KAVRO_CORE_SYM_RELEASE_INSTANCE "kavro_core_v1_release_instance"

/* Entry point signatures, in the order of their roles. */
typedef void (*KavroCoreRegisterPostFn)(KavroCorePostFn post);
typedef intptr_t (*KavroCoreInitHostApiFn)(const KavroCoreHostApi* host);
typedef KavroCoreShutdownFn (*KavroCoreShutdownCallbackFn)(void);
typedef int32_t (*KavroCoreContentHashFn)(void);
/* Both dispatch entry points take ownership of the byte vector. */
typedef void (*KavroCoreDispatchAsyncFn)(int32_t operation, int64_t port, uint8_t* vector, int32_t capacity,
                                         int32_t length);
typedef KavroCoreReply (*KavroCoreDispatchSyncFn)(int32_t operation, uint8_t* vector, int32_t capacity,
                                                  int32_t length);
typedef uint8_t* (*KavroCoreNewVectorFn)(int32_t capacity);
typedef uint8_t* (*KavroCoreResizeVectorFn)(uint8_t* vector, int32_t old_capacity, int32_t new_capacity);
typedef void (*KavroCoreReleaseReplyFn)(KavroCoreReply reply);
typedef void (*KavroCoreInstanceCountFn)(const void* instance);

#ifdef __cplusplus
}
#endif

#endif /* KAVRO_CORE_ABI_H */
