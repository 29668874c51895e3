#pragma once
// A stack of routes in a widget: full-screen pages and modal routes over a barrier. Push returns the
// route's result to await; routes animate in and out, keep their state while covered and may refuse a
// polite pop. The navigator of the window is the root one; tabs and side panels nest their own, and
// any widget finds its navigator by walking up its parents. Escape, Alt+Left and the mouse back
// button ask the top-most navigator that can pop to maybe-pop.

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "toolkit/async.h"
#include "toolkit/clock.h"
#include "toolkit/curves.h"
#include "toolkit/animation_controller.h"
#include "toolkit/modal_scope.h"

namespace kavro {

class Navigator;

class Route : public QObject {
  Q_OBJECT

 public:
  struct Settings {
    QString name;        // found again by popUntil and owned pages
    bool opaque = true;  // once shown, the routes below are hidden (their widgets and state kept)
    Millis forwardDuration{220};
    Millis reverseDuration{220};
  };
  explicit Route(Settings settings);
  ~Route() override;

  const QString& name() const { return settings_.name; }
  bool isOpaque() const { return settings_.opaque; }
  virtual bool isModal() const { return false; }

  Navigator* navigator() const { return navigator_; }
  // The content the route was built with; the view is what the navigator holds (the page itself, or
  // the barrier around it).
  QWidget* page() const { return page_; }
  QWidget* view() const { return view_; }
  // In its navigator's stack (pushed, not yet popped or removed).
  bool isActive() const;
  bool isCurrent() const;
  bool isFirst() const;

  // 0 while off screen, 1 when shown; its status tells an entrance from an exit.
  const AnimationController& animation() const { return *animation_; }
  double animationValue() const { return animation_->value(); }

  // The route whose page holds `widget`, the nearest one when navigators nest.
  static Route* of(const QWidget* widget);

  // A guard over polite pops (back key, barrier press, maybe-pop): while any guard says no, such a
  // pop does nothing. A guard lapses with its owner. Direct pops and removals do not ask.
  void addPopGuard(QObject* owner, std::function<bool()> allows);
  bool popAllowed() const;

 Q_SIGNALS:
  void animationChanged(double value);
  void statusChanged(kavro::AnimationStatus status);

 protected:
  virtual QWidget* buildPage() = 0;
  // Wraps the page in what the navigator holds; the default holds the page itself.
  virtual QWidget* buildView(QWidget* page);
  // Places the view in the navigator's area at transition value `t`.
  virtual void layoutView(const QRect& area, double t);
  // A polite pop (back key, barrier, maybe-pop) asks first; false refuses it, and the route may close
  // itself its own way (a sheet slides down, then pops with `result`).
  virtual bool willPop(const std::any& result);
  virtual void didPush() {}
  virtual void didPop(const std::any& result);

 private:
  friend class Navigator;
  Settings settings_;
  Navigator* navigator_ = nullptr;
  QPointer<QWidget> page_;
  QPointer<QWidget> view_;
  QPointer<QWidget> opener_;  // what had the focus when it came: it gets it back when it leaves
  AnimationController* animation_;
  Completer<std::any> result_;
  bool exiting_ = false;
  std::vector<std::pair<QPointer<QObject>, std::function<bool()>>> popGuards_;
};

// A full-screen page that slides in from the end side.
class PageRoute : public Route {
 public:
  using Builder = std::function<QWidget*()>;
  // `slide` eases the page in from the end side.
  explicit PageRoute(Builder builder, Settings settings = {}, Curve slide = curves::easeOut());

 protected:
  QWidget* buildPage() override { return builder_(); }
  void layoutView(const QRect& area, double t) override;

 private:
  Builder builder_;
  Curve slide_;
};

// A route over a barrier that keeps every press from what lies below. A dismissible barrier pops the
// route politely when pressed. It never hides the routes below; its content draws its own entrance
// from the route's animation.
class ModalRoute : public Route {
 public:
  using Builder = std::function<QWidget*()>;
  struct Barrier {
    bool dismissible = true;
    QColor color = Qt::transparent;  // faded in with the route
    QString label;                   // what assistive technology announces for the barrier
  };
  ModalRoute(Builder builder, Barrier barrier, Settings settings = {});
  bool isModal() const override { return true; }
  const Barrier& barrier() const { return barrier_; }

 protected:
  QWidget* buildPage() override { return builder_(); }
  QWidget* buildView(QWidget* page) override;

 private:
  Builder builder_;
  Barrier barrier_;
};

class NavigatorObserver {
 public:
  virtual ~NavigatorObserver() = default;
  // `previous` is the route that was on top before (push), or is on top after (pop, remove).
  virtual void didPush(Route* /*route*/, Route* /*previous*/) {}
  virtual void didPop(Route* /*route*/, Route* /*previous*/) {}
  virtual void didRemove(Route* /*route*/, Route* /*previous*/) {}
  virtual void didReplace(Route* /*newRoute*/, Route* /*oldRoute*/) {}
};

class Navigator : public QWidget, public ModalScope {
  Q_OBJECT

 public:
  explicit Navigator(QWidget* parent = nullptr);
  ~Navigator() override;

  QWidget* openModalView() const override;

  // The nearest navigator above `widget` (not `widget` itself).
  static Navigator* maybeOf(const QWidget* widget);
  // The outermost navigator above `widget`: the window's.
  static Navigator* rootOf(const QWidget* widget);
  // Gives a back request (Escape, Alt+Left, the mouse back button) to the top-most navigator of
  // `window` that can pop, searching from the innermost visible one outwards. Returns whether one
  // took it.
  static bool handleBack(QWidget* window);

  // Pushes and returns the route (owned by the navigator from now on).
  Route* pushRoute(std::unique_ptr<Route> route);
  // Pushes and waits for the route's result: nothing when it was popped without one (or the navigator
  // went away). A result of another type than T throws std::bad_any_cast.
  template <class T>
  QCoro::Task<std::optional<T>> push(std::unique_ptr<Route> route) {
    return resultOf<T>(pushRoute(std::move(route))->result_.future());
  }
  template <class T>
  static QCoro::Task<std::optional<T>> resultOf(Future<std::any> future) {
    std::any value = co_await future;
    if (!value.has_value()) co_return std::nullopt;
    co_return std::any_cast<T>(std::move(value));
  }
  // The top route leaves with `result`. The first route never pops: returns false.
  bool pop(std::any result = {});
  // Pops unless the top route refuses; returns false only when nothing could pop.
  bool maybePop(std::any result = {});
  bool canPop() const;
  // Pops until `predicate` holds for the top route or only the first route remains.
  void popUntil(const std::function<bool(const Route&)>& predicate);
  // Takes a route out of the stack at once, wherever it is, and completes it with `result`.
  void removeRoute(Route* route, std::any result = {});
  // Puts `replacement` in place of `route` at once; `route` completes with no result.
  Route* replaceRoute(Route* route, std::unique_ptr<Route> replacement);

  Route* top() const;
  // Active routes, first to top.
  QList<Route*> routes() const;

  void addObserver(NavigatorObserver* observer);
  void removeObserver(NavigatorObserver* observer);

 Q_SIGNALS:
  // After every push, pop, removal and replacement.
  void stackChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class Route;
  void install(Route* route);
  void startExit(Route* route, std::any result);
  void finishExit(Route* route);
  void complete(Route* route, std::any result);
  void dispose(Route* route);
  void relayout(Route* route);
  void restack();
  void updateVisibility();
  // Keeps the focus in the top route; `leaving` gives it back to what opened it.
  void focusTop(Route* leaving = nullptr);
  void trapFocus(QWidget* old, QWidget* now);
  void run(Route* route, bool in);
  template <class Fn>
  void notify(Fn fn);

  std::vector<std::unique_ptr<Route>> routes_;  // active and exiting, bottom to top
  std::vector<NavigatorObserver*> observers_;
};

}  // namespace kavro
