#pragma once
// The untyped engine under the providers: one Element per provider (and family key) in a container.
// Only the typed headers of this folder include it.

#include <QHashFunctions>
#include <QtGlobal>

#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <type_traits>
#include <utility>
#include <vector>

namespace kavro {

class Ref;
class ProviderContainer;

enum class Lifetime {
  keepAlive,    // lives as long as its container
  autoDispose,  // disposed once nothing has listened to it for a turn of the event loop
};

namespace detail {

class ContainerImpl;
class Element;

// ---- family keys ---------------------------------------------------------------------------------

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsTuple : std::false_type {};
template <class... T>
struct IsTuple<std::tuple<T...>> : std::true_type {};
template <class A, class B>
struct IsTuple<std::pair<A, B>> : std::true_type {};

template <class K>
size_t keyHash(const K& key) {
  if constexpr (IsOptional<K>::value) {
    return key ? keyHash(*key) * 31u + 1u : 0u;
  } else if constexpr (IsTuple<K>::value) {
    return std::apply(
        [](const auto&... part) {
          size_t h = 17;
          ((h = h * 31u + keyHash(part)), ...);
          return h;
        },
        key);
  } else if constexpr (std::is_enum_v<K>) {
    return keyHash(static_cast<std::underlying_type_t<K>>(key));
  } else {
    // Qt's own overloads stay in view when a namespace of ours declares a qHash before this file.
    using ::qHash;
    return qHash(key, 0);
  }
}

struct KeyBase {
  virtual ~KeyBase() = default;
  virtual size_t hash() const = 0;
  // Only compared with keys of the same family, so of the same type.
  virtual bool equals(const KeyBase& other) const = 0;
};

template <class K>
struct KeyOf final : KeyBase {
  explicit KeyOf(K k) : key(std::move(k)) {}
  size_t hash() const override { return keyHash(key); }
  bool equals(const KeyBase& other) const override { return key == static_cast<const KeyOf&>(other).key; }
  K key;
};

template <class K>
const K& keyValue(const KeyBase* key) {
  return static_cast<const KeyOf<K>*>(key)->key;
}

// ---- providers -----------------------------------------------------------------------------------

class ProviderBase {
 public:
  explicit ProviderBase(Lifetime lifetime) : lifetime_(lifetime) {}
  virtual ~ProviderBase() = default;
  ProviderBase(const ProviderBase&) = delete;
  ProviderBase& operator=(const ProviderBase&) = delete;

  Lifetime lifetime() const { return lifetime_; }
  // `key` is null for a plain provider and the member's key for a family.
  virtual std::unique_ptr<Element> createElement(const KeyBase* key) const = 0;

 private:
  Lifetime lifetime_;
};

// Identifies one entry of a container: a provider, or a family and a key.
struct ProviderId {
  const ProviderBase* provider = nullptr;
  std::shared_ptr<const KeyBase> key;
};

using ElementFactory = std::function<std::unique_ptr<Element>(const KeyBase* key)>;

// ---- elements ------------------------------------------------------------------------------------

// Called with pointers to the previous (null when firing at once) and the new state.
using RawListener = std::function<void(const void* previous, const void* next)>;

class Element {
 public:
  Element();
  virtual ~Element();
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  // The current state, built (or rebuilt) first if needed. Throws what the build threw.
  const void* current();
  virtual void* notifierObject() { return nullptr; }

  ContainerImpl& container() const { return *container_; }
  bool disposed() const { return disposed_; }
  Ref& ref() { return *ref_; }

  // Fires the listeners and marks watchers dirty. Elements call it when their state changed.
  void notifyChanged(const void* previous, const void* next);

 protected:
  // Computes the state with `ref`; calls notifyChanged when a rebuilt state differs.
  virtual void performBuild(Ref& ref) = 0;
  // Has the state's value (never true before the first build).
  virtual bool hasState() const = 0;
  virtual const void* state() const = 0;
  // Ends the current instance (a notifier is marked disposed); the next build makes a fresh one.
  virtual void releaseInstance() {}

 private:
  friend class ContainerImpl;
  friend class ::kavro::Ref;

  void build();
  void runDisposeCallbacks();

  ContainerImpl* container_ = nullptr;
  ProviderId id_;
  Lifetime lifetime_ = Lifetime::keepAlive;
  std::unique_ptr<Ref> ref_;
  std::map<quint64, RawListener> listeners_;         // in registration order
  std::vector<std::pair<Element*, quint64>> holds_;  // listeners this element keeps on others
  std::vector<std::function<void()>> onDispose_;
  std::exception_ptr buildError_;
  quint64 buildOrder_ = 0;
  bool built_ = false;
  bool dirty_ = false;
  bool building_ = false;
  bool disposed_ = false;
};

struct ProviderIdHash {
  size_t operator()(const ProviderId& id) const {
    return std::hash<const void*>()(id.provider) ^ (id.key ? id.key->hash() * 1099511628211u : 0u);
  }
};
struct ProviderIdEqual {
  bool operator()(const ProviderId& a, const ProviderId& b) const {
    if (a.provider != b.provider) return false;
    if (!a.key || !b.key) return !a.key && !b.key;
    return a.key->equals(*b.key);
  }
};

class ContainerImpl : public std::enable_shared_from_this<ContainerImpl> {
 public:
  explicit ContainerImpl(std::unordered_map<const ProviderBase*, ElementFactory> overrides);
  ~ContainerImpl();
  ContainerImpl(const ContainerImpl&) = delete;
  ContainerImpl& operator=(const ContainerImpl&) = delete;

  // The entry for `id`, created (not yet built) on first use.
  Element& element(const ProviderId& id);
  quint64 addListener(Element& source, RawListener fn);
  void removeListener(Element* source, quint64 listenerId);
  void markDirty(Element& element);
  void invalidate(const ProviderId& id);
  void invalidateAll(const ProviderBase* provider);
  quint64 nextBuildOrder() { return ++buildCounter_; }
  void releaseLater(std::shared_ptr<void> instance);

 private:
  void scheduleDisposeCheck(Element& element);
  void checkDisposals();
  void flush();
  void disposeElement(Element& element);
  void invalidateElement(Element& element);
  bool isLive(Element* element) const { return live_.count(element) != 0; }

  std::unordered_map<ProviderId, std::unique_ptr<Element>, ProviderIdHash, ProviderIdEqual> elements_;
  std::unordered_set<Element*> live_;
  std::unordered_map<const ProviderBase*, ElementFactory> overrides_;
  std::vector<Element*> dirty_;
  std::vector<Element*> disposeCandidates_;
  quint64 nextListenerId_ = 0;
  quint64 buildCounter_ = 0;
  bool flushScheduled_ = false;
  bool disposeCheckScheduled_ = false;
  bool tearingDown_ = false;
};

}  // namespace detail
}  // namespace kavro
