#pragma once
// The widget side of the container: a widget watches providers through its WidgetRef member and
// its rebuild() runs once in the next frame after any of them changed. The WidgetRef counts as a
// listener of everything it watches for as long as it lives.
//
//   class CartColumn : public QWidget {
//     kavro::WidgetRef ref_{this, [this] { rebuild(); }};
//     void rebuild() { const CartState cart = ref_.watch(cartProvider(tableId_)); ... }
//   public:
//     explicit CartColumn(QWidget* parent) : QWidget(parent) { ref_.rebuildNow(); }
//   };

#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

#include "state/provider.h"
#include "toolkit/clock.h"

class QWidget;

namespace kavro {

// Makes `container` the one found by widgets at or below `scope` (the nearest one wins). The scope
// does not own it.
void provideContainer(QWidget* scope, ProviderContainer& container);
// The container provided at `widget` or its nearest ancestor, or null.
std::shared_ptr<detail::ContainerImpl> containerFor(const QWidget* widget);

class WidgetRef {
 public:
  // Finds its container above `owner` on first use.
  WidgetRef(QWidget* owner, std::function<void()> rebuild);
  WidgetRef(ProviderContainer& container, std::function<void()> rebuild);
  ~WidgetRef();
  WidgetRef(const WidgetRef&) = delete;
  WidgetRef& operator=(const WidgetRef&) = delete;

  // The state now; a change schedules a rebuild.
  template <class V, class N>
  V watch(const Handle<V, N>& p) {
    V value = detail::readState<V>(container(), p.id);
    keep(p.id, std::type_index(typeid(void)), nullptr);
    return value;
  }
  // Schedules a rebuild only when sel(state) changes. One selector per provider and call site.
  template <class V, class N, class Sel>
  auto select(const Handle<V, N>& p, Sel sel) {
    auto [value, filter] = detail::selectingFilter<V>(sel, detail::readState<V>(container(), p.id));
    keep(p.id, std::type_index(typeid(Sel)), std::move(filter));
    return value;
  }
  template <class V, class N>
  V read(const Handle<V, N>& p) {
    return detail::readState<V>(container(), p.id);
  }
  template <class V, class N>
  requires(!std::is_void_v<N>) N& notifier(const Handle<V, N>& p) {
    return detail::readNotifier<N>(container(), p.id);
  }
  // fn(next) or fn(previous*, next) on every change, for the life of this WidgetRef.
  template <class V, class N, class F>
  void listen(const Handle<V, N>& p, F fn, bool fireImmediately = false) {
    listeners_.push_back(ProviderContainer::subscribe(
        containerPtr(), p.id, detail::typedListener<V>(std::move(fn)), fireImmediately));
  }

  // Dies with this WidgetRef (and so with its widget): a coroutine started for the widget copies it
  // before its first co_await and returns when it is dead after each.
  AliveToken alive() const { return guard_.token(); }

  // Runs rebuild now; watches that this rebuild no longer makes are dropped afterwards. Asked for
  // during a rebuild (something it changed asks again), it runs once that one has ended.
  void rebuildNow();
  bool rebuildPending() const { return pending_.isActive(); }

 private:
  struct Watch;
  detail::ContainerImpl& container() { return *containerPtr(); }
  std::shared_ptr<detail::ContainerImpl> containerPtr();
  void keep(const detail::ProviderId& id, std::type_index kind, std::function<bool(const void*)> filter);
  void scheduleRebuild();

  QWidget* owner_ = nullptr;
  std::weak_ptr<detail::ContainerImpl> container_;
  std::function<void()> rebuild_;
  std::vector<Watch> watches_;
  std::vector<Subscription> listeners_;
  quint64 epoch_ = 0;
  bool rebuilding_ = false;
  bool rebuildAgain_ = false;
  Timer pending_;
  AliveGuard guard_;
};

}  // namespace kavro
