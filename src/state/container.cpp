/*
 * Keeps one lazily built entry per provider and key, and rebuilds or disposes of entries as their
 * sources and listeners change. A read finds or creates the element, and current() builds it if
 * needed; during that build, watching a source puts a listener on it that marks the watcher dirty.
 * Dirty marks and disposal candidates are gathered and handled in microtasks, so several changes
 * in one turn share a flush. Elements point at each other with raw pointers, so the queues and
 * removeListener check live_ before following one.
 */
#include <algorithm>
#include <stdexcept>

#include "state/provider.h"
#include "toolkit/clock.h"
#include "toolkit/failure.h"

namespace kavro {
namespace detail {

// ---- Element -------------------------------------------------------------------------------------

Element::Element() = default;
Element::~Element() = default;

// A failed build counts as built: its error is kept and thrown again on each read until the
// element is next marked dirty, with no retry in between.
const void* Element::current() {
  if (disposed_) throw std::logic_error("provider read after it was disposed");
  if (!built_ || dirty_) build();
  if (buildError_) std::rethrow_exception(buildError_);
  return state();
}

void Element::build() {
  // If A first builds by watching B, and B watches A, A's second current() lands here instead of
  // recursing without end.
  if (building_) throw std::logic_error("provider depends on itself");
  building_ = true;
  // Cleared before performBuild, so a mark that arrives during the build stays and leads to
  // another one.
  dirty_ = false;
  // Dropped before the new build watches again; the container disposes a source only after this turn,
  // so a source watched again is kept.
  for (auto [source, id] : std::exchange(holds_, {})) container_->removeListener(source, id);
  // After an invalidation the callbacks have already run and the list is empty, so they do not run
  // twice.
  if (built_) runDisposeCallbacks();
  buildError_ = nullptr;
  try {
    performBuild(*ref_);
  } catch (...) {
    buildError_ = std::current_exception();
  }
  if (!hasState() && !buildError_)
    buildError_ = std::make_exception_ptr(std::logic_error("provider built no state"));
  building_ = false;
  // Numbered when the first build ends, so a source built inside it gets the lower number: source
  // 1, dependent 2. Rebuilds keep the number; 0 means never built.
  if (!built_) {
    built_ = true;
    buildOrder_ = container_->nextBuildOrder();
  }
}

void Element::runDisposeCallbacks() {
  // The list is taken out first, so each callback runs once and may register another without
  // upsetting the loop. One that throws is reported and the rest still run.
  for (auto& fn : std::exchange(onDispose_, {})) {
    try {
      fn();
    } catch (...) {
      reportUnhandled(std::current_exception(), "provider onDispose");
    }
  }
}

void Element::notifyChanged(const void* previous, const void* next) {
  // Listeners may add or remove others while they run, so the ids are fixed up front: one removed
  // meanwhile is skipped, one added waits for the next change.
  std::vector<quint64> ids;
  ids.reserve(listeners_.size());
  for (const auto& [id, fn] : listeners_) ids.push_back(id);
  for (quint64 id : ids) {
    auto it = listeners_.find(id);
    if (it == listeners_.end()) continue;
    RawListener fn = it->second;  // a copy: the listener may close itself
    try {
      fn(previous, next);
    } catch (...) {
      reportUnhandled(std::current_exception(), "provider listener");
    }
  }
}

// ---- ContainerImpl -------------------------------------------------------------------------------

ContainerImpl::ContainerImpl(std::unordered_map<const ProviderBase*, ElementFactory> overrides)
    : overrides_(std::move(overrides)) {}

ContainerImpl::~ContainerImpl() {
  // From here element() throws, so a dispose callback cannot create entries during the teardown.
  tearingDown_ = true;
  // Dependents were built after what they depend on: dispose in reverse build order.
  std::vector<Element*> order;
  order.reserve(elements_.size());
  for (auto& [id, e] : elements_) order.push_back(e.get());
  // Build orders 1, 2 and 0 are disposed of as 0, 2, 1.
  std::sort(order.begin(), order.end(), [](Element* a, Element* b) {
    // Never built ones (build order 0) have nothing depending on them; they go first.
    const quint64 oa = a->buildOrder_ ? a->buildOrder_ : ~quint64{0};
    const quint64 ob = b->buildOrder_ ? b->buildOrder_ : ~quint64{0};
    return oa > ob;
  });
  // Notifier instances are marked disposed and deleted with their entries.
  for (Element* e : order) {
    e->runDisposeCallbacks();
    e->disposed_ = true;
  }
  for (Element* e : order) e->holds_.clear();
}

// The returned reference survives growth of the map, which holds the elements by pointer.
// Overrides are looked up by provider alone, so one on a family covers all its keys, and the
// lifetime still comes from the original provider.
Element& ContainerImpl::element(const ProviderId& id) {
  if (tearingDown_) throw std::logic_error("provider read while its container is being disposed");
  auto it = elements_.find(id);
  if (it != elements_.end()) return *it->second;
  auto ov = overrides_.find(id.provider);
  std::unique_ptr<Element> created =
      ov != overrides_.end() ? ov->second(id.key.get()) : id.provider->createElement(id.key.get());
  Element& e = *created;
  e.container_ = this;
  e.id_ = id;
  e.lifetime_ = id.provider->lifetime();
  e.ref_ = std::make_unique<Ref>(e);
  live_.insert(&e);
  elements_.emplace(id, std::move(created));
  // A read with nobody listening still gets one turn before an auto-dispose entry goes.
  if (e.lifetime_ == Lifetime::autoDispose) scheduleDisposeCheck(e);
  return e;
}

quint64 ContainerImpl::addListener(Element& source, RawListener fn) {
  // Ids rise across the whole container, which keeps each listener map in registration order.
  const quint64 id = ++nextListenerId_;
  source.listeners_.emplace(id, std::move(fn));
  return id;
}

void ContainerImpl::removeListener(Element* source, quint64 listenerId) {
  // `source` may already be deleted, so its address is looked up before use. Should a new element
  // sit at that address, the id is not among its listeners and erases nothing.
  if (!isLive(source)) return;
  source->listeners_.erase(listenerId);
  if (source->listeners_.empty() && source->lifetime_ == Lifetime::autoDispose) scheduleDisposeCheck(*source);
}

void ContainerImpl::markDirty(Element& e) {
  // The flag also keeps an element from being queued twice. Only the direct watcher is marked; its
  // own watchers follow if its rebuild notifies them.
  if (e.dirty_ || e.disposed_) return;
  e.dirty_ = true;
  dirty_.push_back(&e);
  if (flushScheduled_) return;
  flushScheduled_ = true;
  clock().microtask([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->flush();
  });
}

// Rebuilds what is dirty and listened to; the rest rebuilds when next read.
void ContainerImpl::flush() {
  flushScheduled_ = false;
  // Rebuilding can mark more elements, so this runs until none are left. An element skipped for
  // want of listeners stays dirty, and current() rebuilds it before subscribe or watchRaw adds a
  // listener.
  while (!dirty_.empty()) {
    auto batch = std::exchange(dirty_, {});
    for (Element* e : batch) {
      if (isLive(e) && e->dirty_ && !e->disposed_ && !e->listeners_.empty()) e->build();
    }
  }
}

void ContainerImpl::invalidate(const ProviderId& id) {
  auto it = elements_.find(id);
  if (it != elements_.end()) invalidateElement(*it->second);
}

void ContainerImpl::invalidateAll(const ProviderBase* provider) {
  // Gathered first, because the dispose callbacks run by an invalidation may add entries to the
  // map being walked.
  std::vector<Element*> members;
  for (auto& [id, e] : elements_) {
    if (id.provider == provider) members.push_back(e.get());
  }
  for (Element* e : members) invalidateElement(*e);
}

void ContainerImpl::invalidateElement(Element& e) {
  if (e.disposed_) return;
  // The old instance ends now, so work still running for it stops; the new one is built when
  // someone listens or reads.
  e.runDisposeCallbacks();
  // build() later finds the watches and callbacks already gone, so neither is released twice.
  for (auto [source, id] : std::exchange(e.holds_, {})) removeListener(source, id);
  e.releaseInstance();
  markDirty(e);
}

void ContainerImpl::releaseLater(std::shared_ptr<void> instance) {
  // The empty task only owns the instance, so code of it still running in this turn can finish
  // before it is destroyed.
  clock().microtask([instance = std::move(instance)] {});
}

void ContainerImpl::scheduleDisposeCheck(Element& e) {
  // Checked later rather than now, so a listener added before the check keeps the entry.
  disposeCandidates_.push_back(&e);
  if (disposeCheckScheduled_) return;
  disposeCheckScheduled_ = true;
  clock().microtask([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->checkDisposals();
  });
}

void ContainerImpl::checkDisposals() {
  disposeCheckScheduled_ = false;
  // Disposing of an element can queue its sources, which the same loop then takes: if C watches B
  // and B watches A, all auto-dispose, losing C's last listener can release all three.
  while (!disposeCandidates_.empty()) {
    auto batch = std::exchange(disposeCandidates_, {});
    for (Element* e : batch) {
      // An element may be queued more than once; after its disposal, isLive stops the stale
      // pointer.
      if (isLive(e) && e->listeners_.empty() && !e->building_) disposeElement(*e);
    }
  }
}

void ContainerImpl::disposeElement(Element& e) {
  e.runDisposeCallbacks();
  e.releaseInstance();
  // Set after the callbacks, so they can still use their Ref, which throws from here on.
  e.disposed_ = true;
  // Releasing what it watched may make those sources candidates in turn.
  for (auto [source, id] : std::exchange(e.holds_, {})) removeListener(source, id);
  live_.erase(&e);
  auto it = elements_.find(e.id_);
  // Deletes `e`, so this must stay last.
  if (it != elements_.end()) elements_.erase(it);
}

}  // namespace detail

// ---- Ref -----------------------------------------------------------------------------------------

detail::Element& Ref::live() const {
  if (self_->disposed()) throw std::logic_error("ref used after its provider was disposed");
  return *self_;
}

const void* Ref::watchRaw(const detail::ProviderId& id, std::function<bool(const void*)> filter) {
  detail::Element& self = live();
  if (!self.building_) throw std::logic_error("watch is only allowed while a provider builds");
  detail::Element& source = self.container().element(id);
  // Read before the listener is added, so a rebuild of the source here does not mark this watcher
  // dirty.
  const void* value = source.current();
  detail::Element* watcher = &self;
  const quint64 lid = self.container().addListener(
      source, [watcher, filter = std::move(filter)](const void*, const void* next) mutable {
        if (!filter || filter(next)) watcher->container().markDirty(*watcher);
      });
  // build(), invalidation and disposal drop the listener through this record, which keeps the raw
  // `watcher` pointer from outliving its element.
  self.holds_.emplace_back(&source, lid);
  return value;
}

void Ref::listenRaw(const detail::ProviderId& id, detail::RawListener fn, bool fireImmediately) {
  detail::Element& self = live();
  if (!self.building_) throw std::logic_error("listen is only allowed while a provider builds");
  detail::Element& source = self.container().element(id);
  const void* value = source.current();
  // Unlike a later notification, whose exception is only reported, one thrown here goes up into
  // the running build.
  if (fireImmediately) fn(nullptr, value);
  self.holds_.emplace_back(&source, self.container().addListener(source, std::move(fn)));
}

void Ref::onDispose(std::function<void()> fn) {
  // Allowed outside a build too. The callback runs at the next rebuild, invalidation or disposal,
  // whichever comes first.
  live().onDispose_.push_back(std::move(fn));
}

void Ref::invalidateSelf() {
  live().container().invalidate(self_->id_);
}

NotifierBase::NotifierBase() = default;
NotifierBase::~NotifierBase() = default;

// ---- Subscription and ProviderContainer ----------------------------------------------------------

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    // The old listener is removed before its handle is overwritten; the null source left in
    // `other` makes its close() do nothing.
    close();
    container_ = std::move(other.container_);
    source_ = std::exchange(other.source_, nullptr);
    id_ = other.id_;
  }
  return *this;
}

void Subscription::close() {
  // The container is held weakly, so a subscription may outlive it, and closing twice is harmless.
  if (auto c = container_.lock(); c && source_) c->removeListener(source_, id_);
  source_ = nullptr;
  container_.reset();
}

ProviderContainer::ProviderContainer(std::vector<Override> overrides) {
  std::unordered_map<const detail::ProviderBase*, detail::ElementFactory> map;
  // When a provider is overridden twice, the later override wins.
  for (auto& o : overrides) map[o.provider_] = std::move(o.factory_);
  impl_ = std::make_shared<detail::ContainerImpl>(std::move(map));
}

ProviderContainer::~ProviderContainer() = default;

Subscription ProviderContainer::subscribe(const std::shared_ptr<detail::ContainerImpl>& container,
                                          const detail::ProviderId& id, detail::RawListener fn,
                                          bool fireImmediately) {
  detail::Element& source = container->element(id);
  // If the build fails this throws before anything is registered, so no subscription is left
  // behind.
  const void* value = source.current();
  if (fireImmediately) fn(nullptr, value);
  return Subscription(container, &source, container->addListener(source, std::move(fn)));
}

}  // namespace kavro
