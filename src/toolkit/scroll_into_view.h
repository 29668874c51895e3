#pragma once
// Scrolling a scroll area to a widget inside it: the value that puts the widget at a share of the
// viewport's height, an animated move of the scroll bar there (at once under reduced motion), and the
// depth-first search that finds the widget.

#include <QObject>
#include <QPointer>

#include <functional>

#include "toolkit/animation_controller.h"

class QAbstractScrollArea;
class QScrollBar;
class QWidget;

namespace kavro {

// The first widget below `root` (children in order, depth first, `root` itself first) that passes
// `test`; none when nothing does.
QWidget* firstWidgetWhere(QWidget* root, const std::function<bool(const QWidget*)>& test);

// The nearest scroll area `widget` lies in (its viewport's content), or none.
QAbstractScrollArea* enclosingScrollArea(const QWidget* widget);

// The vertical scroll value that puts the top of `target` at `alignment` of the viewport's height
// (0 the top, 1 the bottom), within the bar's range.
int scrollValueFor(const QAbstractScrollArea& area, const QWidget& target, double alignment);

// Moves a scroll bar to a value over a duration and curve; a new move replaces the running one.
// Honours reduced motion as `scope` sees it.
class ScrollBarAnimation : public QObject {
 public:
  explicit ScrollBarAnimation(const QWidget* scope, QObject* parent = nullptr);
  void animate(QScrollBar* bar, int target, Millis duration, Curve curve);
  bool isRunning() const { return t_.isAnimating(); }

 private:
  QPointer<QScrollBar> bar_;
  int from_ = 0;
  int to_ = 0;
  AnimationController t_;
};

// Scrolls the area that holds `target` so that it sits at `alignment`; nothing without one.
void scrollIntoView(ScrollBarAnimation& animation, QWidget* target, double alignment, Millis duration, Curve curve);

}  // namespace kavro
