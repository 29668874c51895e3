/*
 * Implements the fake core as plain functions that the host finds by symbol name through lookup(),
 * just as it would in a real library. Such functions carry no instance, so they reach the one live
 * FakeCore through a global pointer and record their calls there. Memory is tracked in both
 * directions: vectors stay in live_ from creation until a dispatch takes them, and replies stay in
 * outstanding_ until the host releases them.
 */
#include "test_support/fake_core.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace kavro::test {

namespace {
FakeCore* g_current = nullptr;
}

struct FakeEntryPoints {
  static FakeCore& fake() { return FakeCore::current(); }

  static void registerPost(KavroCorePostFn post) {
    fake().calls.append(QStringLiteral("register_post"));
    fake().registeredPost = post;
  }
  static intptr_t initHostApi(const KavroCoreHostApi* host) {
    fake().calls.append(QStringLiteral("init_host_api"));
    // Copies the whole table, so the test can call the host's functions later without relying on
    // the host's pointer.
    fake().hostApi = *host;
    return 0;
  }
  // Adds to a counter and not to `calls`, which lists start-up entry points.
  static void shutdown(void*) { ++fake().shutdownCalls; }
  static KavroCoreShutdownFn shutdownCallback() {
    fake().calls.append(QStringLiteral("shutdown_callback"));
    return &shutdown;
  }
  static int32_t contentHash() {
    fake().calls.append(QStringLiteral("content_hash"));
    return fake().contentHash;
  }

  // Takes a vector the host hands over, checking it is one of ours.
  static QByteArray takeVector(uint8_t* vector, int32_t capacity, int32_t length) {
    // A dispatch hands the vector's ownership to the core. The entry leaves live_ here, so
    // dispatching the same pointer again fails the check, and the bytes are copied out before the
    // buffer is freed.
    auto& live = fake().live_;
    auto it = live.find(vector);
    EXPECT_NE(it, live.end()) << "dispatched a vector the core never made";
    if (it != live.end()) {
      EXPECT_EQ(it->second, capacity);
      live.erase(it);
    }
    EXPECT_LE(length, capacity);
    QByteArray bytes(reinterpret_cast<const char*>(vector), length);
    std::free(vector);
    return bytes;
  }

  static void dispatchAsync(int32_t operation, int64_t port, uint8_t* vector, int32_t capacity,
                            int32_t length) {
    fake().dispatches.append({operation, port, takeVector(vector, capacity, length), capacity});
  }
  static KavroCoreReply dispatchSync(int32_t operation, uint8_t* vector, int32_t capacity, int32_t length) {
    FakeCore& f = fake();
    f.dispatches.append({operation, 0, takeVector(vector, capacity, length), capacity});
    // The dispatch is recorded first, so the test's syncReply receives the complete entry, bytes
    // included, and can choose its answer from it.
    const QByteArray reply = f.syncReply(f.dispatches.last());
    // Asks for at least one byte, because malloc(0) may return null and empty replies could then
    // not be told apart in outstanding_.
    auto* data = static_cast<uint8_t*>(std::malloc(reply.size() > 0 ? reply.size() : 1));
    std::memcpy(data, reply.constData(), reply.size());
    f.outstanding_.insert(data);
    return {data, static_cast<int32_t>(reply.size())};
  }
  static uint8_t* newVector(int32_t capacity) {
    fake().createdCapacities.append(capacity);
    auto* data = static_cast<uint8_t*>(std::malloc(capacity));
    fake().live_[data] = capacity;
    return data;
  }
  static uint8_t* resizeVector(uint8_t* vector, int32_t oldCapacity, int32_t newCapacity) {
    fake().resizes.append({oldCapacity, newCapacity});
    auto& live = fake().live_;
    EXPECT_EQ(live[vector], oldCapacity);
    // The old address is dropped before realloc, which may free it or return the same one. Erasing
    // afterwards could remove the entry just added for the grown vector.
    live.erase(vector);
    auto* grown = static_cast<uint8_t*>(std::realloc(vector, newCapacity));
    live[grown] = newCapacity;
    return grown;
  }
  static void releaseReply(KavroCoreReply reply) {
    FakeCore& f = fake();
    // Erasing from the set returns 1 the first time and 0 for a pointer that is unknown or already
    // released.
    EXPECT_EQ(f.outstanding_.erase(reply.data), 1u) << "released a reply twice or one never handed out";
    // The contents are copied before the free so that a test can still compare what was released.
    f.releasedReplies.append(QByteArray(reinterpret_cast<const char*>(reply.data), reply.length));
    std::free(reply.data);
  }
  static void retain(const void* instance) { fake().retained.append(instance); }
  static void release(const void* instance) { fake().released.append(instance); }
};

FakeCore::FakeCore() {
  EXPECT_EQ(g_current, nullptr) << "one FakeCore at a time";
  g_current = this;
}

FakeCore::~FakeCore() {
  // Frees what the host never dispatched or released, so a test that stops halfway does not leak.
  // Tests that care about it check liveVectors() and outstandingReplies() beforehand.
  for (auto& [data, capacity] : live_) std::free(data);
  for (uint8_t* data : outstanding_) std::free(data);
  g_current = nullptr;
}

FakeCore& FakeCore::current() {
  // Needs a living FakeCore, so the looked-up functions must not be called once it is destroyed.
  return *g_current;
}

void* FakeCore::lookup(const char* symbol) const {
  // Built on the first lookup and shared by later fakes, which works because the functions find
  // their instance at call time.
  static const std::unordered_map<std::string, void*> table = {
      {KAVRO_CORE_SYM_REGISTER_POST, reinterpret_cast<void*>(&FakeEntryPoints::registerPost)},
      {KAVRO_CORE_SYM_INIT_HOST_API, reinterpret_cast<void*>(&FakeEntryPoints::initHostApi)},
      {KAVRO_CORE_SYM_SHUTDOWN_CALLBACK, reinterpret_cast<void*>(&FakeEntryPoints::shutdownCallback)},
      {KAVRO_CORE_SYM_CONTENT_HASH, reinterpret_cast<void*>(&FakeEntryPoints::contentHash)},
      {KAVRO_CORE_SYM_DISPATCH_ASYNC, reinterpret_cast<void*>(&FakeEntryPoints::dispatchAsync)},
      {KAVRO_CORE_SYM_DISPATCH_SYNC, reinterpret_cast<void*>(&FakeEntryPoints::dispatchSync)},
      {KAVRO_CORE_SYM_NEW_VECTOR, reinterpret_cast<void*>(&FakeEntryPoints::newVector)},
      {KAVRO_CORE_SYM_RESIZE_VECTOR, reinterpret_cast<void*>(&FakeEntryPoints::resizeVector)},
      {KAVRO_CORE_SYM_RELEASE_REPLY, reinterpret_cast<void*>(&FakeEntryPoints::releaseReply)},
      {KAVRO_CORE_SYM_RETAIN_INSTANCE, reinterpret_cast<void*>(&FakeEntryPoints::retain)},
      {KAVRO_CORE_SYM_RELEASE_INSTANCE, reinterpret_cast<void*>(&FakeEntryPoints::release)},
  };
  // Checked before the table, so a symbol taken out with remove() looks absent for this fake
  // alone.
  if (missing_.count(symbol) != 0) return nullptr;
  auto it = table.find(symbol);
  return it == table.end() ? nullptr : it->second;
}

bool FakeCore::post(int64_t port, const QByteArray& message) const {
  // Borrows the bytes of `message` without a copy; the pointer is good for the duration of the
  // call, and a receiver that needs the data longer has to copy it.
  const KavroCoreMessage m{reinterpret_cast<const uint8_t*>(message.constData()),
                           static_cast<int32_t>(message.size())};
  // False also when the host has not registered its post function yet.
  return registeredPost != nullptr && registeredPost(port, &m);
}

}  // namespace kavro::test
