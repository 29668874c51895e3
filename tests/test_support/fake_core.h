#pragma once
// A stand-in for the core's entry points: a table of fake functions that records every call, for
// tests of the call layer (and of generated wrappers) without simcore. One FakeCore at a time.

#include <QByteArray>
#include <QList>

#include <kavro/core_abi.h>
#include <kavro/core_content_hash.h>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "core_bridge/native_library.h"

namespace kavro::test {

class FakeCore final : public NativeLibrary {
 public:
  struct Dispatch {
    int32_t operation;
    int64_t port;  // 0 for a synchronous dispatch
    QByteArray bytes;
    int32_t capacity;
  };

  FakeCore();
  ~FakeCore() override;
  FakeCore(const FakeCore&) = delete;
  FakeCore& operator=(const FakeCore&) = delete;

  QString label() const override { return QStringLiteral("fake core"); }
  void* lookup(const char* symbol) const override;

  // Makes the library lack `symbol`.
  void remove(const char* symbol) { missing_.insert(symbol); }

  // What the core reports and answers.
  int32_t contentHash = KAVRO_CORE_CONTENT_HASH;
  // The reply to each synchronous dispatch; by default an empty value reply.
  std::function<QByteArray(const Dispatch&)> syncReply = [](const Dispatch&) { return QByteArray(1, '\0'); };

  // Posts a message to a port through the function the host registered, as the core does.
  bool post(int64_t port, const QByteArray& message) const;

  // What happened, in order.
  QList<Dispatch> dispatches;
  QList<int32_t> createdCapacities;
  QList<std::pair<int32_t, int32_t>> resizes;  // old, new capacity
  QList<QByteArray> releasedReplies;
  QList<const void*> retained;
  QList<const void*> released;
  QList<QString> calls;  // start-up entry points by name, in call order
  KavroCorePostFn registeredPost = nullptr;
  KavroCoreHostApi hostApi{};
  int shutdownCalls = 0;

  // Vectors created and not yet handed over by a dispatch.
  int liveVectors() const { return static_cast<int>(live_.size()); }
  // Replies handed out by synchronous dispatches and not yet released.
  int outstandingReplies() const { return static_cast<int>(outstanding_.size()); }

  static FakeCore& current();

 private:
  friend struct FakeEntryPoints;
  std::set<std::string> missing_;
  std::unordered_map<uint8_t*, int32_t> live_;
  std::set<uint8_t*> outstanding_;
};

// The result of a task that has completed, or its failure rethrown. (QCoro's waitFor never returns
// when the awaited task fails.)
template <typename T>
T takeResult(QCoro::Task<T>& task) {
  if (!task.isReady()) throw std::logic_error("the task has not completed");
  std::optional<T> out;
  std::exception_ptr failure;
  auto take = [](QCoro::Task<T>& t, std::optional<T>& o, std::exception_ptr& f) -> QCoro::Task<void> {
    try {
      o.emplace(co_await t);
    } catch (...) {
      f = std::current_exception();
    }
  };
  take(task, out, failure);
  if (failure) std::rethrow_exception(failure);
  return std::move(*out);
}

inline void takeResult(QCoro::Task<void>& task) {
  if (!task.isReady()) throw std::logic_error("the task has not completed");
  std::exception_ptr failure;
  auto take = [](QCoro::Task<void>& t, std::exception_ptr& f) -> QCoro::Task<void> {
    try {
      co_await t;
    } catch (...) {
      f = std::current_exception();
    }
  };
  take(task, failure);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kavro::test
