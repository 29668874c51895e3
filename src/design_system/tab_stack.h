#pragma once
// One navigation stack per tab, so switching tabs keeps where the user was in each, and the push that
// finds the right stack: the one of the tab holding the caller or, from outside every tab (a sheet on
// the root navigator, the chrome), the active tab's.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "toolkit/navigator.h"

namespace kavro {

// A tab's navigator whose first page is the tab's root screen. Every push, pop, removal and
// replacement in it calls `onStackChanged` once.
class KavroTabStack : public QWidget {
 public:
  KavroTabStack(QWidget* root, bool active, std::function<void()> onStackChanged, QWidget* parent = nullptr);
  ~KavroTabStack() override;

  Navigator* navigator() const { return navigator_; }
  QWidget* root() const { return root_; }
  bool isActive() const { return active_; }
  // The selected tab's stack is the active one; its navigator is where pushes from outside every tab
  // land.
  void setActive(bool active);

  // The active stack's navigator, while one is active and alive.
  static Navigator* activeNavigator();
  // The tab stack holding `widget`, if any.
  static KavroTabStack* of(const QWidget* widget);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Observer;

  Navigator* navigator_;
  QPointer<QWidget> root_;
  bool active_ = false;
  std::unique_ptr<Observer> observer_;
};

struct KavroPages {
  // Inside a tab stack: the nearest navigator of `context` (the tab's own, or one nested in its page).
  // Outside every tab stack: the active stack's navigator, else the nearest navigator of `context`.
  static Navigator* navigatorOf(const QWidget* context);

  // Pushes a full-screen page built by `builder` on navigatorOf(context) and waits for its result;
  // nothing when there is no navigator.
  template <class T>
  static QCoro::Task<std::optional<T>> push(const QWidget* context, std::function<QWidget*()> builder) {
    Navigator* navigator = navigatorOf(context);
    if (!navigator) co_return std::nullopt;
    auto route = pageRoute(std::move(builder));
    co_return co_await navigator->push<T>(std::move(route));
  }

  // The standard full-screen page route showing what `builder` makes.
  static std::unique_ptr<Route> pageRoute(std::function<QWidget*()> builder, const QString& name = {});
};

}  // namespace kavro
