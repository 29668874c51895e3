/*
 * Finds a widget, finds the scroll area around it and animates that area's vertical bar until the
 * widget sits at a chosen height. The animation runs from 0 to 1 and is mapped onto the bar's
 * start and target values.
 */
#include "toolkit/scroll_into_view.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kavro {

QWidget* firstWidgetWhere(QWidget* root, const std::function<bool(const QWidget*)>& test) {
  if (!root) return nullptr;
  if (test(root)) return root;
  for (QObject* child : root->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    // A child window, such as a dialog, is skipped with everything in it.
    if (!w || w->isWindow()) continue;
    if (QWidget* found = firstWidgetWhere(w, test)) return found;
  }
  return nullptr;
}

QAbstractScrollArea* enclosingScrollArea(const QWidget* widget) {
  for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
    auto* area = qobject_cast<QAbstractScrollArea*>(w);
    // The viewport must hold the widget, because scrollValueFor maps the widget's position to it.
    if (area && area->viewport()->isAncestorOf(widget)) return area;
  }
  return nullptr;
}

int scrollValueFor(const QAbstractScrollArea& area, const QWidget& target, double alignment) {
  const QScrollBar* bar = area.verticalScrollBar();
  const int top = target.mapTo(area.viewport(), QPoint(0, 0)).y();
  // With the bar at 100, the target's top 250 down a viewport 400 high and an alignment of 0.5,
  // this is 100 + 250 - 200 = 150.
  const int wanted = bar->value() + top - int(std::lround(alignment * area.viewport()->height()));
  return std::clamp(wanted, bar->minimum(), bar->maximum());
}

ScrollBarAnimation::ScrollBarAnimation(const QWidget* scope, QObject* parent) : QObject(parent) {
  t_.setMotionScope(scope);
  connect(&t_, &AnimationController::valueChanged, this, [this](double t) {
    if (bar_) bar_->setValue(int(std::lround(from_ + (to_ - from_) * t)));
  });
}

void ScrollBarAnimation::animate(QScrollBar* bar, int target, Millis duration, Curve curve) {
  bar_ = bar;
  from_ = bar->value();
  to_ = target;
  if (from_ == to_) {
    t_.stop();
    return;
  }
  t_.setValue(0.0);
  t_.animateTo(1.0, duration, std::move(curve));
}

void scrollIntoView(ScrollBarAnimation& animation, QWidget* target, double alignment, Millis duration, Curve curve) {
  QAbstractScrollArea* area = enclosingScrollArea(target);
  if (!area) return;
  animation.animate(area->verticalScrollBar(), scrollValueFor(*area, *target, alignment), duration, std::move(curve));
}

}  // namespace kavro
