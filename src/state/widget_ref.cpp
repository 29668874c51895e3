#include "state/widget_ref.h"

#include <QWidget>

#include <stdexcept>

#include "toolkit/failure.h"

namespace kavro {
namespace {

// A child object of the scope widget that names its container.
class ContainerAnchor final : public QObject {
 public:
  ContainerAnchor(QWidget* scope, std::weak_ptr<detail::ContainerImpl> container)
      : QObject(scope), container(std::move(container)) {}
  std::weak_ptr<detail::ContainerImpl> container;
};

ContainerAnchor* anchorOf(const QWidget* widget) {
  for (QObject* child : widget->children()) {
    if (auto* anchor = dynamic_cast<ContainerAnchor*>(child)) return anchor;
  }
  return nullptr;
}

}  // namespace

void provideContainer(QWidget* scope, ProviderContainer& container) {
  if (ContainerAnchor* anchor = anchorOf(scope)) {
    anchor->container = container.impl();
  } else {
    new ContainerAnchor(scope, container.impl());
  }
}

std::shared_ptr<detail::ContainerImpl> containerFor(const QWidget* widget) {
  for (; widget; widget = widget->parentWidget()) {
    if (ContainerAnchor* anchor = anchorOf(widget)) return anchor->container.lock();
  }
  return nullptr;
}

struct WidgetRef::Watch {
  detail::ProviderId id;
  std::type_index kind;
  Subscription subscription;
  quint64 epoch;
};

WidgetRef::WidgetRef(QWidget* owner, std::function<void()> rebuild)
    : owner_(owner), rebuild_(std::move(rebuild)) {}

WidgetRef::WidgetRef(ProviderContainer& container, std::function<void()> rebuild)
    : container_(container.impl()), rebuild_(std::move(rebuild)) {}

WidgetRef::~WidgetRef() = default;

std::shared_ptr<detail::ContainerImpl> WidgetRef::containerPtr() {
  if (auto c = container_.lock()) return c;
  if (owner_) {
    if (auto c = containerFor(owner_)) {
      container_ = c;
      return c;
    }
  }
  throw std::logic_error("widget watches providers with no container above it");
}

void WidgetRef::keep(const detail::ProviderId& id, std::type_index kind,
                     std::function<bool(const void*)> filter) {
  const detail::ProviderIdEqual same;
  for (Watch& w : watches_) {
    if (w.kind == kind && same(w.id, id)) {
      w.epoch = epoch_;
      // A selector may capture values of this rebuild: take the new one.
      if (filter)
        w.subscription = ProviderContainer::subscribe(
            containerPtr(), id,
            [this, filter](const void*, const void* next) {
              if (filter(next)) scheduleRebuild();
            },
            false);
      return;
    }
  }
  auto listener = [this, filter = std::move(filter)](const void*, const void* next) {
    if (!filter || filter(next)) scheduleRebuild();
  };
  watches_.push_back(
      Watch{id, kind, ProviderContainer::subscribe(containerPtr(), id, std::move(listener), false), epoch_});
}

void WidgetRef::scheduleRebuild() {
  if (pending_.isActive()) return;
  pending_ = clock().nextFrame([this](Millis) { rebuildNow(); });
}

void WidgetRef::rebuildNow() {
  pending_.cancel();
  // Inside the rebuild it would build over a half-built widget and drop the watches the outer one made.
  if (rebuilding_) {
    rebuildAgain_ = true;
    return;
  }
  rebuilding_ = true;
  // A build that keeps asking for another (its look follows a size its look changes) settles in a few
  // passes; what is still asked for then waits for the next frame.
  for (int pass = 0; pass < 3; ++pass) {
    rebuildAgain_ = false;
    const quint64 epoch = ++epoch_;
    try {
      rebuild_();
    } catch (...) {
      reportUnhandled(std::current_exception(), "widget rebuild");
    }
    // Closing may let auto-dispose providers go at the end of this turn.
    std::erase_if(watches_, [epoch](const Watch& w) { return w.epoch != epoch; });
    if (!rebuildAgain_) break;
  }
  rebuilding_ = false;
  if (rebuildAgain_) scheduleRebuild();
}

}  // namespace kavro
