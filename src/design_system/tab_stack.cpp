/*
 * Gives each tab its own navigator and picks the one a page should be pushed on. A single
 * process-wide pointer names the active stack's navigator; setActive writes it and the destructor
 * clears it. Lookup climbs the parent widgets first and reads that pointer only for a context
 * outside every stack.
 */
#include "design_system/tab_stack.h"

#include "toolkit/failure.h"

namespace kavro {

namespace {

// The navigator of the stack that is active now; a QPointer, so a stack that goes leaves none.
QPointer<Navigator>& activeKey() {
  static QPointer<Navigator> key;
  return key;
}

}  // namespace

class KavroTabStack::Observer final : public NavigatorObserver {
 public:
  explicit Observer(std::function<void()> changed) : changed_(std::move(changed)) {}
  void didPush(Route*, Route*) override { changed(); }
  void didPop(Route*, Route*) override { changed(); }
  void didRemove(Route*, Route*) override { changed(); }
  void didReplace(Route*, Route*) override { changed(); }

 private:
  void changed() {
    if (changed_) callReported(changed_, "tab stack change");
  }
  std::function<void()> changed_;
};

KavroTabStack::KavroTabStack(QWidget* root, bool active, std::function<void()> onStackChanged,
                             QWidget* parent)
    : QWidget(parent), navigator_(new Navigator(this)), root_(root) {
  setObjectName(QStringLiteral("kavro.tabStack"));
  // The root page is there at once: a tab shows its screen without a slide.
  Route::Settings first;
  first.forwardDuration = Millis{0};
  navigator_->pushRoute(std::make_unique<PageRoute>([root] { return root; }, first));
  // Heard only from here on: the first page is not a change.
  observer_ = std::make_unique<Observer>(std::move(onStackChanged));
  navigator_->addObserver(observer_.get());
  setActive(active);
}

KavroTabStack::~KavroTabStack() {
  // The observer is a member and goes before the navigator, a child widget deleted later by
  // ~QWidget, so it must be unregistered here.
  navigator_->removeObserver(observer_.get());
  if (activeKey() == navigator_) activeKey() = nullptr;
}

void KavroTabStack::setActive(bool active) {
  active_ = active;
  // Only the stack that still holds the key clears it, so a tab switch works in either order:
  // activating B and then deactivating A leaves B's navigator in place.
  if (active) {
    activeKey() = navigator_;
  } else if (activeKey() == navigator_) {
    activeKey() = nullptr;
  }
}

Navigator* KavroTabStack::activeNavigator() {
  return activeKey().data();
}

KavroTabStack* KavroTabStack::of(const QWidget* widget) {
  // The climb starts at the parent, so a stack passed in itself is not its own holder; null gives
  // null.
  for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (auto* stack = dynamic_cast<KavroTabStack*>(w)) return stack;
  }
  return nullptr;
}

void KavroTabStack::resizeEvent(QResizeEvent*) {
  navigator_->setGeometry(rect());
}

Navigator* KavroPages::navigatorOf(const QWidget* context) {
  // A page in a background tab stays with its own navigator, whichever tab is active.
  if (KavroTabStack::of(context)) return Navigator::maybeOf(context);
  if (Navigator* active = KavroTabStack::activeNavigator()) return active;
  return Navigator::maybeOf(context);
}

std::unique_ptr<Route> KavroPages::pageRoute(std::function<QWidget*()> builder, const QString& name) {
  Route::Settings settings;
  settings.name = name;
  return std::make_unique<PageRoute>(std::move(builder), std::move(settings));
}

}  // namespace kavro
