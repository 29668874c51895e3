#pragma once
// Asynchronous providers: their state is an AsyncValue that loads, then holds a value or an error.
// A build watches what it needs before its first co_await (the Ref only records watches while the
// build runs synchronously).

#include <QCoro/QCoroTask>

#include "state/async_value.h"
#include "state/provider.h"
#include "toolkit/async.h"

namespace kavro {
namespace detail {

// Runs `build` (synchronously up to its first co_await, so its watches count) and hands the outcome
// to `sink` unless `alive` went dead meanwhile.
template <class T>
QCoro::Task<> runBuild(std::function<QCoro::Task<T>()> build, AliveToken alive,
                       std::function<void(std::optional<T>, std::exception_ptr)> sink) {
  std::optional<T> value;
  std::exception_ptr error;
  try {
    value.emplace(co_await build());
  } catch (...) {
    error = std::current_exception();
  }
  if (alive) sink(std::move(value), error);
}

// Publishes loading (keeping what was known), then the build's value or error, provided no newer
// build started meanwhile. `state` and `generation` belong to the owner that `alive` guards.
template <class T>
void startBuild(std::function<QCoro::Task<T>()> build, const std::optional<AsyncValue<T>>* state,
                const quint64* generation, AliveToken alive, std::function<void(AsyncValue<T>)> publish) {
  const quint64 started = *generation;
  publish(*state ? (*state)->asLoading() : AsyncValue<T>::loading());
  auto sink = [state, generation, started, publish](std::optional<T> value,
                                                    std::exception_ptr error) mutable {
    if (*generation != started) return;
    if (error) {
      publish(AsyncValue<T>::error(error, *state ? (*state)->valueOrNone() : std::nullopt));
    } else {
      publish(AsyncValue<T>::data(std::move(*value)));
    }
  };
  launch(runBuild<T>(std::move(build), alive, std::move(sink)), "provider build");
}

template <class T>
class FutureElement final : public Element {
 public:
  explicit FutureElement(std::function<QCoro::Task<T>(Ref&)> create) : create_(std::move(create)) {}

 protected:
  void performBuild(Ref& ref) override {
    ++generation_;
    startBuild<T>([this, &ref] { return create_(ref); }, &value_, &generation_, guard_.token(),
                  [this](AsyncValue<T> next) { publish(std::move(next)); });
  }
  bool hasState() const override { return value_.has_value(); }
  const void* state() const override { return &*value_; }
  // An invalidated build's late result is dropped.
  void releaseInstance() override { ++generation_; }

 private:
  void publish(AsyncValue<T> next) {
    if (!value_) {
      value_.emplace(std::move(next));
    } else if (statesDiffer(*value_, next)) {
      std::optional<AsyncValue<T>> previous = std::exchange(value_, std::move(next));
      notifyChanged(&*previous, &*value_);
    }
  }
  std::function<QCoro::Task<T>(Ref&)> create_;
  std::optional<AsyncValue<T>> value_;
  quint64 generation_ = 0;
  AliveGuard guard_;
};

template <class N>
class AsyncNotifierElement final : public NotifierElementBase<N> {
 public:
  using NotifierElementBase<N>::NotifierElementBase;
  using Value = typename N::Value;

 protected:
  void performBuild(Ref& ref) override {
    N& n = this->instance();
    ++generation_;
    startBuild<Value>([&n, &ref] { return n.build(ref); }, &n.state_, &generation_, n.alive(),
                      [&n](AsyncValue<Value> next) { n.publish(std::move(next)); });
  }

 private:
  quint64 generation_ = 0;
};

}  // namespace detail

// A state holder whose first state comes from an asynchronous build.
template <class T>
class AsyncNotifier : public StatefulNotifier<AsyncValue<T>> {
 public:
  using Value = T;
  template <class N>
  using ElementFor = detail::AsyncNotifierElement<N>;
  virtual QCoro::Task<T> build(Ref& ref) = 0;
};

template <class T>
class FutureProvider final : public detail::ProviderBase, public Handle<AsyncValue<T>> {
 public:
  using Create = std::function<QCoro::Task<T>(Ref&)>;
  explicit FutureProvider(Create create, Lifetime lifetime = Lifetime::keepAlive)
      : ProviderBase(lifetime), Handle<AsyncValue<T>>{{this, nullptr}}, create_(std::move(create)) {}

  std::unique_ptr<detail::Element> createElement(const detail::KeyBase*) const override {
    return std::make_unique<detail::FutureElement<T>>(create_);
  }
  Override overrideWith(Create create) const {
    return Override(*this, [create](const detail::KeyBase*) {
      return std::make_unique<detail::FutureElement<T>>(create);
    });
  }

 private:
  Create create_;
};

template <class T, class K>
class FutureFamily final : public detail::ProviderBase {
 public:
  using Create = std::function<QCoro::Task<T>(Ref&, const K&)>;
  explicit FutureFamily(Create create, Lifetime lifetime = Lifetime::keepAlive)
      : ProviderBase(lifetime), create_(std::move(create)) {}

  Handle<AsyncValue<T>> operator()(K key) const {
    return {{this, std::make_shared<detail::KeyOf<K>>(std::move(key))}};
  }
  std::unique_ptr<detail::Element> createElement(const detail::KeyBase* key) const override {
    return std::make_unique<detail::FutureElement<T>>(
        [create = create_, k = detail::keyValue<K>(key)](Ref& ref) { return create(ref, k); });
  }

 private:
  Create create_;
};

// The provider of an AsyncNotifier is a NotifierProvider; this name reads better at declarations.
template <class N>
using AsyncNotifierProvider = NotifierProvider<N>;

}  // namespace kavro
