#include "toolkit/navigator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "toolkit/curves.h"
#include "toolkit/keyboard_focus.h"
#include "toolkit/media.h"
#include "toolkit/overlay.h"

namespace kavro {
namespace {

using Status = AnimationStatus;

class ModalBarrier final : public QWidget {
 public:
  ModalBarrier(ModalRoute* route, QWidget* page) : route_(route), page_(page) {
    page->setParent(this);
    setAccessibleName(route->barrier().label);
    setFocusPolicy(Qt::ClickFocus);
    // A see-through barrier (the overlays dim with a scrim of their own) has nothing to repaint as
    // its route moves; repainting it would repaint the whole window beneath every frame.
    if (route->barrier().color.alpha() != 0)
      connect(route, &Route::animationChanged, this, qOverload<>(&QWidget::update));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QColor color = route_->barrier().color;
    if (color.alpha() == 0) return;
    color.setAlphaF(color.alphaF() * std::clamp(route_->animationValue(), 0.0, 1.0));
    QPainter(this).fillRect(rect(), color);
  }
  void resizeEvent(QResizeEvent*) override {
    if (page_) page_->setGeometry(rect());
  }
  // It draws no focus: taking or losing it repaints nothing (QWidget's own handlers would repaint the
  // whole barrier, and the window beneath with it).
  void focusInEvent(QFocusEvent*) override {}
  void focusOutEvent(QFocusEvent*) override {}
  // Every press that reaches the barrier stops here: nothing below sees it.
  void mousePressEvent(QMouseEvent* e) override {
    e->accept();
    if (e->button() == Qt::LeftButton && route_->barrier().dismissible && route_->isCurrent()) {
      // The pop runs the route's willPop/didPop, the observers and whoever hears the stack change.
      runReported("barrier press", [&] { route_->navigator()->maybePop(); });
    }
  }
  void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
  void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
  void wheelEvent(QWheelEvent* e) override { e->accept(); }

 private:
  ModalRoute* route_;
  QPointer<QWidget> page_;
};

bool isBackRequest(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* e = static_cast<QKeyEvent*>(event);
    return (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) ||
           (e->key() == Qt::Key_Left && e->modifiers() == Qt::AltModifier);
  }
  if (event->type() == QEvent::MouseButtonPress)
    return static_cast<QMouseEvent*>(event)->button() == Qt::BackButton;
  return false;
}

// Hands back requests anywhere in the application to the navigators of the window they arrive in.
// It also notes why focus last moved, which focusChanged does not say.
class BackKeys final : public QObject {
 public:
  static Qt::FocusReason& lastFocusReason() {
    static Qt::FocusReason reason = Qt::OtherFocusReason;
    return reason;
  }
  static void ensure() {
    static BackKeys* keys = [] {
      auto* k = new BackKeys;
      qApp->installEventFilter(k);
      return k;
    }();
    Q_UNUSED(keys)
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) lastFocusReason() = static_cast<QFocusEvent*>(event)->reason();
    if (!watched->isWidgetType() || !isBackRequest(event)) return false;
    // A back request that failed half-way was still acted on: nothing else receives it.
    bool taken = true;
    runReported("back key", [&] { taken = Navigator::handleBack(static_cast<QWidget*>(watched)->window()); });
    return taken;
  }
};

bool isTabStop(const QWidget* w) {
  return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

// The widgets of `root` that Tab reaches, in tab order.
QList<QWidget*> focusables(QWidget* root) {
  QList<QWidget*> out;
  QWidget* w = root;
  do {
    if (w != root && root->isAncestorOf(w) && isTabStop(w)) {
      if (!out.contains(w)) out.append(w);
    }
    w = w->nextInFocusChain();
  } while (w && w != root);
  return out;
}

}  // namespace

Route::Route(Settings settings)
    : settings_(std::move(settings)),
      animation_(new AnimationController(
          AnimationController::Config{settings_.forwardDuration, settings_.reverseDuration}, this)) {
  connect(animation_, &AnimationController::valueChanged, this, &Route::animationChanged);
  connect(animation_, &AnimationController::statusChanged, this, &Route::statusChanged);
}

Route::~Route() = default;

bool Route::isActive() const {
  return navigator_ && !exiting_;
}

bool Route::isCurrent() const {
  return isActive() && navigator_->top() == this;
}

bool Route::isFirst() const {
  if (!isActive()) return false;
  const QList<Route*> routes = navigator_->routes();
  return !routes.isEmpty() && routes.first() == this;
}

Route* Route::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    auto* nav = qobject_cast<Navigator*>(w->parentWidget());
    if (!nav) continue;
    for (const auto& r : nav->routes_) {
      if (r->view_ == w) return r.get();
    }
  }
  return nullptr;
}

QWidget* Route::buildView(QWidget* page) {
  return page;
}

void Route::layoutView(const QRect& area, double) {
  view_->setGeometry(area);
}

bool Route::willPop(const std::any&) {
  return true;
}

void Route::addPopGuard(QObject* owner, std::function<bool()> allows) {
  popGuards_.emplace_back(owner, std::move(allows));
}

bool Route::popAllowed() const {
  for (const auto& [owner, allows] : popGuards_)
    if (owner && !allows()) return false;
  return true;
}

void Route::didPop(const std::any&) {}

PageRoute::PageRoute(Builder builder, Settings settings, Curve slide)
    : Route(std::move(settings)), builder_(std::move(builder)), slide_(std::move(slide)) {}

void PageRoute::layoutView(const QRect& area, double t) {
  // Slides in from the end side of the reading direction.
  const int travel = static_cast<int>(std::lround((1.0 - slide_(t)) * area.width()));
  const int dx = navigator()->layoutDirection() == Qt::RightToLeft ? -travel : travel;
  view()->setGeometry(area.translated(dx, 0));
}

ModalRoute::ModalRoute(Builder builder, Barrier barrier, Settings settings)
    : Route([&] {
        settings.opaque = false;
        return std::move(settings);
      }()),
      builder_(std::move(builder)),
      barrier_(std::move(barrier)) {}

QWidget* ModalRoute::buildView(QWidget* page) {
  return new ModalBarrier(this, page);
}

Navigator::Navigator(QWidget* parent) : QWidget(parent) {
  BackKeys::ensure();
  KeyboardFocus::ensure();
  connect(qApp, &QApplication::focusChanged, this, &Navigator::trapFocus);
}

QWidget* Navigator::openModalView() const {
  if (!isVisible()) return nullptr;
  Route* route = top();
  if (route == nullptr || !route->isModal() || route->view() == nullptr || !route->view()->isVisible()) return nullptr;
  return route->view();
}

Navigator::~Navigator() {
  // Children go after this body: their focus changes must not reach a half-destroyed navigator.
  disconnect(qApp, nullptr, this, nullptr);
  // Whoever still waits on a route hears that it ended without a result.
  for (auto& r : routes_) {
    if (!r->result_.isCompleted()) complete(r.get(), {});
  }
}

Navigator* Navigator::maybeOf(const QWidget* widget) {
  for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (auto* nav = qobject_cast<Navigator*>(w)) return nav;
  }
  return nullptr;
}

Navigator* Navigator::rootOf(const QWidget* widget) {
  Navigator* root = nullptr;
  for (Navigator* nav = maybeOf(widget); nav; nav = maybeOf(nav)) root = nav;
  return root;
}

bool Navigator::handleBack(QWidget* window) {
  if (!window) return false;
  // Navigators directly inside `view` (not inside another navigator in it), preferring the one
  // that holds the focus.
  auto nestedIn = [](Navigator* owner, QWidget* view) -> Navigator* {
    Navigator* pick = nullptr;
    QWidget* focus = QApplication::focusWidget();
    for (Navigator* n : view->findChildren<Navigator*>()) {
      if (maybeOf(n) != owner || !n->isVisibleTo(view)) continue;
      if (focus && n->isAncestorOf(focus)) return n;
      if (!pick) pick = n;
    }
    return pick;
  };
  Navigator* root = qobject_cast<Navigator*>(window);
  if (!root) {
    for (Navigator* n : window->findChildren<Navigator*>()) {
      if (!maybeOf(n) && n->isVisibleTo(window)) {
        root = n;
        break;
      }
    }
  }
  std::vector<Navigator*> chain;
  for (Navigator* nav = root; nav;
       nav = nav->top() && nav->top()->view() ? nestedIn(nav, nav->top()->view()) : nullptr) {
    chain.push_back(nav);
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if ((*it)->canPop()) return (*it)->maybePop();
  }
  return false;
}

Route* Navigator::pushRoute(std::unique_ptr<Route> owned) {
  Route* previous = top();
  Route* route = owned.get();
  // What opened it: the control just tapped (a tap takes no focus), else what holds the focus.
  QWidget* focus = KeyboardFocus::pressedControl();
  if (focus == nullptr || focus->window() != window()) focus = QApplication::focusWidget();
  if (focus != nullptr && focus->window() == window()) route->opener_ = focus;
  routes_.push_back(std::move(owned));
  install(route);
  restack();
  relayout(route);
  route->didPush();
  run(route, true);
  updateVisibility();
  notify([&](NavigatorObserver* o) { o->didPush(route, previous); });
  Q_EMIT stackChanged();
  focusTop();
  return route;
}

void Navigator::install(Route* route) {
  route->navigator_ = this;
  route->page_ = route->buildPage();
  route->view_ = route->buildView(route->page_);
  route->view_->setParent(this);
  // Placed before it shows: a view shown at a new widget's default size repaints that area of the
  // window once more in the next frame.
  relayout(route);
  route->view_->show();
  connect(route->animation_, &AnimationController::valueChanged, this, [this, route] { relayout(route); });
  connect(route->animation_, &AnimationController::statusChanged, this, [this, route](Status status) {
    if (status == Status::completed) updateVisibility();
    if (status == Status::dismissed && route->exiting_) finishExit(route);
  });
}

bool Navigator::pop(std::any result) {
  if (!canPop()) return false;
  Route* route = top();
  startExit(route, std::move(result));
  notify([&](NavigatorObserver* o) { o->didPop(route, top()); });
  Q_EMIT stackChanged();
  // Runs last: with no time to take, the exit ends here.
  run(route, false);
  return true;
}

bool Navigator::maybePop(std::any result) {
  Route* route = top();
  if (!route || !canPop()) return false;
  if (!route->popAllowed()) return true;  // guarded: nothing happens
  if (!route->willPop(result)) return true;  // refused: the route closes itself its own way
  return pop(std::move(result));
}

bool Navigator::canPop() const {
  int active = 0;
  for (const auto& r : routes_) active += r->exiting_ ? 0 : 1;
  return active > 1;
}

void Navigator::popUntil(const std::function<bool(const Route&)>& predicate) {
  for (Route* route = top(); route && !predicate(*route) && pop(); route = top()) {
  }
}

void Navigator::removeRoute(Route* route, std::any result) {
  if (!route || route->navigator_ != this || route->exiting_) return;
  route->exiting_ = true;
  complete(route, std::move(result));
  route->view_->hide();
  updateVisibility();
  notify([&](NavigatorObserver* o) { o->didRemove(route, top()); });
  Q_EMIT stackChanged();
  focusTop(route);
  finishExit(route);
}

Route* Navigator::replaceRoute(Route* route, std::unique_ptr<Route> replacement) {
  auto at = std::find_if(routes_.begin(), routes_.end(), [&](const auto& r) { return r.get() == route; });
  if (at == routes_.end() || route->exiting_) return nullptr;
  Route* fresh = replacement.get();
  routes_.insert(at, std::move(replacement));
  install(fresh);
  fresh->animation_->setValue(1.0);
  route->exiting_ = true;
  complete(route, {});
  route->view_->hide();
  restack();
  relayout(fresh);
  fresh->didPush();
  updateVisibility();
  notify([&](NavigatorObserver* o) { o->didReplace(fresh, route); });
  Q_EMIT stackChanged();
  focusTop();
  finishExit(route);
  return fresh;
}

void Navigator::startExit(Route* route, std::any result) {
  route->exiting_ = true;
  // A leaving route no longer takes presses; what lies below is already live again.
  if (route->view_) route->view_->setAttribute(Qt::WA_TransparentForMouseEvents);
  route->didPop(result);
  complete(route, std::move(result));
  updateVisibility();
  focusTop(route);
}

void Navigator::finishExit(Route* route) {
  // Later, never inside the handler or animation callback that ended the route.
  clock().microtask([self = QPointer<Navigator>(this), route] {
    if (self) self->dispose(route);
  });
}

void Navigator::complete(Route* route, std::any result) {
  // Waiters resume after the navigator has finished changing its stack.
  clock().microtask(
      [done = route->result_, value = std::move(result)]() mutable { done.complete(std::move(value)); });
}

void Navigator::dispose(Route* route) {
  auto at = std::find_if(routes_.begin(), routes_.end(), [&](const auto& r) { return r.get() == route; });
  if (at == routes_.end()) return;
  std::unique_ptr<Route> gone = std::move(*at);
  routes_.erase(at);
  delete gone->view_.data();
}

void Navigator::relayout(Route* route) {
  if (route->view_) route->layoutView(rect(), route->animation_->value());
}

void Navigator::restack() {
  // Raising a view repaints all of it (and the window beneath, for a see-through one): only the views
  // from the first one out of order on are raised, in order.
  const QObjectList& stack = children();
  qsizetype below = -1;
  bool inOrder = true;
  for (auto& r : routes_) {
    if (!r->view_) continue;
    const qsizetype at = stack.indexOf(r->view_.data());
    inOrder = inOrder && at > below;
    below = at;
    if (!inOrder) r->view_->raise();
  }
  if (Overlay* overlay = Overlay::existing(this)) overlay->restack();
}

void Navigator::updateVisibility() {
  bool covered = false;
  for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
    Route* r = it->get();
    if (!r->view_) continue;
    if (r->exiting_) continue;
    r->view_->setVisible(!covered);
    if (r->isOpaque() && r->animation_->status() == Status::completed) covered = true;
  }
}

void Navigator::focusTop(Route* leaving) {
  Route* route = top();
  if (!route || !route->view_) return;
  QWidget* focus = QApplication::focusWidget();
  if (focus && route->view_->isAncestorOf(focus)) return;
  // Back to what opened the route that left, when it is still there to take it.
  if (leaving != nullptr) {
    QWidget* opener = leaving->opener_;
    if (opener && route->view_->isAncestorOf(opener) && opener->isVisible() && opener->isEnabled() &&
        opener->focusPolicy() != Qt::NoFocus) {
      opener->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
  QList<QWidget*> candidates = focusables(route->view_);
  // Arriving is no reason to put a caret in a text field (on a touch screen that raises the keyboard):
  // a field that wants the focus takes it itself once its route has come in.
  candidates.removeIf([](const QWidget* w) { return w->testAttribute(Qt::WA_InputMethodEnabled); });
  if (!candidates.isEmpty()) {
    candidates.first()->setFocus(Qt::OtherFocusReason);
  } else if (route->view_->focusPolicy() != Qt::NoFocus) {
    route->view_->setFocus(Qt::OtherFocusReason);
  }
}

void Navigator::trapFocus(QWidget* /*old*/, QWidget* now) {
  if (!now || !isAncestorOf(now)) return;
  Route* route = top();
  if (!route || !route->isModal() || !route->view_) return;
  if (now == route->view_ || route->view_->isAncestorOf(now)) return;
  // Focus left the top modal route: bring it back in, wrapping around its ends.
  const QList<QWidget*> inside = focusables(route->view_);
  if (inside.isEmpty()) {
    route->view_->setFocus(Qt::OtherFocusReason);
  } else if (BackKeys::lastFocusReason() == Qt::BacktabFocusReason) {
    inside.last()->setFocus(Qt::BacktabFocusReason);
  } else {
    inside.first()->setFocus(Qt::TabFocusReason);
  }
}

void Navigator::run(Route* route, bool in) {
  // Under reduced motion a route is shown and removed at once, still reporting the end.
  if (motionReduced(this)) {
    route->animation_->setValue(in ? 1.0 : 0.0);
  } else if (in) {
    route->animation_->forward();
  } else {
    route->animation_->reverse();
  }
}

Route* Navigator::top() const {
  for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
    if (!(*it)->exiting_) return it->get();
  }
  return nullptr;
}

QList<Route*> Navigator::routes() const {
  QList<Route*> out;
  for (const auto& r : routes_) {
    if (!r->exiting_) out.append(r.get());
  }
  return out;
}

void Navigator::addObserver(NavigatorObserver* observer) {
  observers_.push_back(observer);
}

void Navigator::removeObserver(NavigatorObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

template <class Fn>
void Navigator::notify(Fn fn) {
  const auto observers = observers_;
  for (NavigatorObserver* o : observers) fn(o);
}

void Navigator::resizeEvent(QResizeEvent*) {
  // Each route lays out its own view.
  runReported("navigator layout", [&] {
    for (auto& r : routes_) relayout(r.get());
  });
}

}  // namespace kavro
