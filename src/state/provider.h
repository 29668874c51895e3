#pragma once
// The reactive state container: providers, families, notifiers, refs and the container itself.
// Rules: README.md beside this file.

#include <QObject>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "state/element.h"
#include "toolkit/alive.h"

namespace kavro {

// A state only notifies when it differs; types without == always count as changed.
template <class T>
bool statesDiffer(const T& a, const T& b) {
  if constexpr (std::equality_comparable<T>) {
    return !(a == b);
  } else {
    return true;
  }
}

// What watch/read/listen take: a provider or one member of a family. V is the state seen by readers,
// N the notifier class (void for providers without one).
template <class V, class N = void>
struct Handle {
  detail::ProviderId id;
};

// Replaces a provider's default creation in one container.
class Override {
 public:
  Override(const detail::ProviderBase& provider, detail::ElementFactory factory)
      : provider_(&provider), factory_(std::move(factory)) {}

  // Which provider it replaces.
  const detail::ProviderBase& provider() const { return *provider_; }

 private:
  friend class ProviderContainer;
  const detail::ProviderBase* provider_;
  detail::ElementFactory factory_;
};

namespace detail {

template <class V, class F>
RawListener typedListener(F fn) {
  return [fn = std::move(fn)](const void* previous, const void* next) mutable {
    const V& n = *static_cast<const V*>(next);
    if constexpr (std::is_invocable_v<F&, const V*, const V&>) {
      fn(static_cast<const V*>(previous), n);
    } else {
      fn(n);
    }
  };
}

// A listener that reports only when sel(state) changes.
template <class V, class Sel>
auto selectingFilter(Sel sel, const V& now) {
  using R = std::decay_t<std::invoke_result_t<Sel&, const V&>>;
  auto last = std::make_shared<R>(sel(now));
  return std::pair{*last, [sel = std::move(sel), last](const void* next) mutable {
                     R value = sel(*static_cast<const V*>(next));
                     if (!statesDiffer(*last, value)) return false;
                     *last = std::move(value);
                     return true;
                   }};
}

template <class V>
V readState(ContainerImpl& container, const ProviderId& id) {
  return *static_cast<const V*>(container.element(id).current());
}
template <class N>
N& readNotifier(ContainerImpl& container, const ProviderId& id) {
  return *static_cast<N*>(container.element(id).notifierObject());
}

}  // namespace detail

// Given to a provider's build: reads other providers and ties this provider's life to them.
class Ref {
 public:
  explicit Ref(detail::Element& self) : self_(&self) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  // Only during a build: returns the state and rebuilds this provider when it changes.
  template <class V, class N>
  V watch(const Handle<V, N>& p) {
    return *static_cast<const V*>(watchRaw(p.id, nullptr));
  }
  // Only during a build: like watch, but rebuilds only when sel(state) changes.
  template <class V, class N, class Sel>
  auto select(const Handle<V, N>& p, Sel sel) {
    const auto& state = *static_cast<const V*>(self_->container().element(p.id).current());
    auto [value, filter] = detail::selectingFilter<V>(std::move(sel), state);
    watchRaw(p.id, std::move(filter));
    return value;
  }
  // The current state, without any dependency.
  template <class V, class N>
  V read(const Handle<V, N>& p) {
    return detail::readState<V>(live().container(), p.id);
  }
  template <class V, class N>
  requires(!std::is_void_v<N>) N& notifier(const Handle<V, N>& p) {
    return detail::readNotifier<N>(live().container(), p.id);
  }
  // Only during a build: fn(next) or fn(previous*, next) on every change until the next rebuild.
  template <class V, class N, class F>
  void listen(const Handle<V, N>& p, F fn, bool fireImmediately = false) {
    listenRaw(p.id, detail::typedListener<V>(std::move(fn)), fireImmediately);
  }

  // Runs before the next rebuild and when the provider is disposed, in the order registered.
  void onDispose(std::function<void()> fn);
  template <class V, class N>
  void invalidate(const Handle<V, N>& p) {
    live().container().invalidate(p.id);
  }
  // Every member of a family (or a plain provider).
  void invalidate(const detail::ProviderBase& provider) { live().container().invalidateAll(&provider); }
  void invalidateSelf();

 private:
  detail::Element& live() const;
  const void* watchRaw(const detail::ProviderId& id, std::function<bool(const void*)> filter);
  void listenRaw(const detail::ProviderId& id, detail::RawListener fn, bool fireImmediately);
  detail::Element* self_;
};

// Keeps a listener on a provider until it is closed or destroyed; safe after the container is gone.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  Subscription(std::weak_ptr<detail::ContainerImpl> container, detail::Element* source, quint64 id)
      : container_(std::move(container)), source_(source), id_(id) {}
  ~Subscription() { close(); }
  Subscription(Subscription&& other) noexcept { *this = std::move(other); }
  Subscription& operator=(Subscription&& other) noexcept;
  void close();
  bool isOpen() const { return source_ != nullptr && !container_.expired(); }

 private:
  std::weak_ptr<detail::ContainerImpl> container_;
  detail::Element* source_ = nullptr;
  quint64 id_ = 0;
};

class ProviderContainer {
 public:
  explicit ProviderContainer(std::vector<Override> overrides = {});
  ~ProviderContainer();  // disposes every provider, dependents before what they depend on
  ProviderContainer(const ProviderContainer&) = delete;
  ProviderContainer& operator=(const ProviderContainer&) = delete;

  template <class V, class N>
  V read(const Handle<V, N>& p) {
    return detail::readState<V>(*impl_, p.id);
  }
  template <class V, class N>
  requires(!std::is_void_v<N>) N& notifier(const Handle<V, N>& p) {
    return detail::readNotifier<N>(*impl_, p.id);
  }
  // fn(next) or fn(previous*, next) on every change while the subscription is open.
  template <class V, class N, class F>
  Subscription listen(const Handle<V, N>& p, F fn, bool fireImmediately = false) {
    return subscribe(impl_, p.id, detail::typedListener<V>(std::move(fn)), fireImmediately);
  }
  template <class V, class N>
  void invalidate(const Handle<V, N>& p) {
    impl_->invalidate(p.id);
  }
  void invalidate(const detail::ProviderBase& provider) { impl_->invalidateAll(&provider); }

  const std::shared_ptr<detail::ContainerImpl>& impl() const { return impl_; }
  static Subscription subscribe(const std::shared_ptr<detail::ContainerImpl>& container,
                                const detail::ProviderId& id, detail::RawListener fn, bool fireImmediately);

 private:
  std::shared_ptr<detail::ContainerImpl> impl_;
};

// ---- plain value providers -----------------------------------------------------------------------

namespace detail {

template <class V>
class ValueElement final : public Element {
 public:
  explicit ValueElement(std::function<V(Ref&)> create) : create_(std::move(create)) {}

 protected:
  void performBuild(Ref& ref) override {
    V next = create_(ref);
    if (!value_) {
      value_.emplace(std::move(next));
    } else if (statesDiffer(*value_, next)) {
      std::optional<V> previous = std::exchange(value_, std::move(next));
      notifyChanged(&*previous, &*value_);
    }
  }
  bool hasState() const override { return value_.has_value(); }
  const void* state() const override { return &*value_; }

 private:
  std::function<V(Ref&)> create_;
  std::optional<V> value_;
};

}  // namespace detail

// A value computed from other providers; recomputed when a watched one changes.
template <class T>
class Provider final : public detail::ProviderBase, public Handle<T> {
 public:
  using Create = std::function<T(Ref&)>;
  explicit Provider(Create create, Lifetime lifetime = Lifetime::keepAlive)
      : ProviderBase(lifetime), Handle<T>{{this, nullptr}}, create_(std::move(create)) {}

  std::unique_ptr<detail::Element> createElement(const detail::KeyBase*) const override {
    return std::make_unique<detail::ValueElement<T>>(create_);
  }
  Override overrideWith(Create create) const {
    return Override(*this, [create](const detail::KeyBase*) {
      return std::make_unique<detail::ValueElement<T>>(create);
    });
  }
  Override overrideWithValue(T value) const {
    return overrideWith([value](Ref&) { return value; });
  }

 private:
  Create create_;
};

template <class T, class K>
class ProviderFamily final : public detail::ProviderBase {
 public:
  using Create = std::function<T(Ref&, const K&)>;
  explicit ProviderFamily(Create create, Lifetime lifetime = Lifetime::keepAlive)
      : ProviderBase(lifetime), create_(std::move(create)) {}

  Handle<T> operator()(K key) const { return {{this, std::make_shared<detail::KeyOf<K>>(std::move(key))}}; }
  std::unique_ptr<detail::Element> createElement(const detail::KeyBase* key) const override {
    return std::make_unique<detail::ValueElement<T>>(
        [create = create_, k = detail::keyValue<K>(key)](Ref& ref) { return create(ref, k); });
  }

 private:
  Create create_;
};

// ---- notifiers -----------------------------------------------------------------------------------

namespace detail {
template <class N>
class NotifierElementBase;
template <class N>
class NotifierElement;
template <class N>
class AsyncNotifierElement;
}  // namespace detail

// A state holder: one instance per provider entry, kept across rebuilds and replaced by invalidate.
class NotifierBase : public QObject {
 public:
  // Out of line, with the vtable: every notifier's file would compile them again.
  ~NotifierBase() override;
  bool disposed() const { return disposed_; }
  // Copy before the first co_await; after each, return when it is dead.
  AliveToken alive() const { return guard_.token(); }

 protected:
  NotifierBase();
  // The provider's ref; valid until the notifier is disposed.
  Ref& ref() const;
  detail::Element* boundElement() const { return disposed_ ? nullptr : element_; }

 private:
  template <class N>
  friend class detail::NotifierElementBase;
  void markDisposed() {
    disposed_ = true;
    guard_.kill();
  }
  detail::Element* element_ = nullptr;
  AliveGuard guard_;
  bool disposed_ = false;
};

namespace detail {

// Shared by synchronous and asynchronous notifier entries.
template <class N>
class NotifierElementBase : public Element {
 public:
  explicit NotifierElementBase(std::function<std::unique_ptr<N>()> factory) : factory_(std::move(factory)) {}
  ~NotifierElementBase() override {
    if (instance_) static_cast<NotifierBase&>(*instance_).markDisposed();
  }
  void* notifierObject() override {
    current();
    return instance_.get();
  }

 protected:
  // A fresh instance starts from the state its predecessor left, so readers keep seeing it while the
  // new one builds and are notified only if the new build differs.
  N& instance() {
    if (!instance_) {
      instance_ = factory_();
      static_cast<NotifierBase&>(*instance_).element_ = this;
      instance_->state_ = std::exchange(retired_, std::nullopt);
    }
    return *instance_;
  }
  bool hasState() const override { return instance_ && instance_->state_.has_value(); }
  const void* state() const override { return &*instance_->state_; }
  void releaseInstance() override {
    if (!instance_) return;
    static_cast<NotifierBase&>(*instance_).markDisposed();
    retired_ = instance_->state_;
    // Deleted later: invalidate may be called from inside one of its own methods.
    container().releaseLater(std::shared_ptr<N>(std::move(instance_)));
  }

 private:
  std::function<std::unique_ptr<N>()> factory_;
  std::unique_ptr<N> instance_;
  std::optional<typename N::State> retired_;
};

template <class N>
class NotifierElement final : public NotifierElementBase<N> {
 public:
  using NotifierElementBase<N>::NotifierElementBase;

 protected:
  void performBuild(Ref& ref) override {
    N& n = this->instance();
    n.publish(n.build(ref));
  }
};

}  // namespace detail

// Holds and publishes a state; the base of Notifier and AsyncNotifier.
template <class S>
class StatefulNotifier : public NotifierBase {
 public:
  using State = S;

  // Throws before the first build has produced a state.
  const S& state() const {
    if (!state_) throw std::logic_error("notifier state read before its build finished");
    return *state_;
  }

 protected:
  // Publishes `next` when it differs from the current state. Ignored once disposed.
  void setState(S next) {
    if (!disposed()) publish(std::move(next));
  }

 private:
  template <class N>
  friend class detail::NotifierElementBase;
  template <class N>
  friend class detail::NotifierElement;
  template <class N>
  friend class detail::AsyncNotifierElement;
  void publish(S next) {
    if (!state_) {
      state_.emplace(std::move(next));
      return;
    }
    if (!statesDiffer(*state_, next)) return;
    std::optional<S> previous = std::exchange(state_, std::move(next));
    if (auto* e = boundElement()) e->notifyChanged(&*previous, &*state_);
  }
  std::optional<S> state_;
};

// A synchronous state holder: build() gives the first state; methods call setState().
template <class S>
class Notifier : public StatefulNotifier<S> {
 public:
  template <class N>
  using ElementFor = detail::NotifierElement<N>;
  virtual S build(Ref& ref) = 0;
};

// The provider of a Notifier or an AsyncNotifier.
template <class N>
class NotifierProvider final : public detail::ProviderBase, public Handle<typename N::State, N> {
 public:
  using Factory = std::function<std::unique_ptr<N>()>;
  explicit NotifierProvider(Lifetime lifetime = Lifetime::keepAlive)
      : NotifierProvider([] { return std::make_unique<N>(); }, lifetime) {}
  explicit NotifierProvider(Factory factory, Lifetime lifetime = Lifetime::keepAlive)
      : ProviderBase(lifetime), Handle<typename N::State, N>{{this, nullptr}}, factory_(std::move(factory)) {}

  std::unique_ptr<detail::Element> createElement(const detail::KeyBase*) const override {
    return std::make_unique<Entry>(factory_);
  }
  Override overrideWith(Factory factory) const {
    return Override(*this, [factory](const detail::KeyBase*) { return std::make_unique<Entry>(factory); });
  }

 private:
  using Entry = typename N::template ElementFor<N>;
  Factory factory_;
};

template <class N, class K>
class NotifierFamily final : public detail::ProviderBase {
 public:
  using Factory = std::function<std::unique_ptr<N>(const K&)>;
  explicit NotifierFamily(Factory factory, Lifetime lifetime = Lifetime::keepAlive)
      : ProviderBase(lifetime), factory_(std::move(factory)) {}

  Handle<typename N::State, N> operator()(K key) const {
    return {{this, std::make_shared<detail::KeyOf<K>>(std::move(key))}};
  }
  std::unique_ptr<detail::Element> createElement(const detail::KeyBase* key) const override {
    return std::make_unique<typename N::template ElementFor<N>>(
        [factory = factory_, k = detail::keyValue<K>(key)] { return factory(k); });
  }

 private:
  Factory factory_;
};

// ---- inline definitions --------------------------------------------------------------------------

inline Ref& NotifierBase::ref() const {
  if (disposed_ || !element_) throw std::logic_error("notifier used after it was disposed");
  return element_->ref();
}

}  // namespace kavro
